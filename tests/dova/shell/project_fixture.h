#pragma once

// The project and import commands over a recording boardcore (or the real
// one), the dispatcher and a recording tool host, with scripted file
// dialogs, boxes and modal runs in a temporary folder.

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/layers/folder_memory.h"
#include "export_fixture.h"
#include "fake_boardcore.h"
#include "recording_tool_host.h"
#include "services/ini_store.h"
#include "services/main_settings.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/files/project_commands.h"
#include "test_support.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace dova::test {

// Open and save dialogs answered from one list (an empty answer cancels);
// each request recorded as "caption | filter | name".
class scripted_file_dialogs final : public ui::file_dialogs {
public:
    std::deque<QString> answers;
    std::vector<std::string> asked;

    std::optional<QString> open_file(QWidget*, const QString& caption, const QString&, const QString& filter) override;
    std::optional<QStringList> open_files(QWidget*, const QString&, const QString&, const QString&) override;
    std::optional<QString> save_file(QWidget*, const QString& caption, const QString&, const QString& filter,
                                     const QString& file_name) override;
    std::optional<QString> choose_folder(QWidget*, const QString&, const QString&) override;

private:
    std::optional<QString> answer(const QString& caption);
};

class ProjectFixture : public ::testing::Test {
protected:
    // Over the recording boardcore unless a test gives another table.
    explicit ProjectFixture(const BoardcoreExportTable* core = nullptr);
    ~ProjectFixture() override;

    void* work() const { return work_handle; }
    std::string in_folder(const std::string& name) const { return (folder.path() / name).string(); }
    void choose(const std::string& path) { dialogs.answers.push_back(QString::fromStdString(path)); }
    void cancel_dialog() { dialogs.answers.push_back(QString()); }
    // The next info pop-up is closed with OK; recorded as "caption: text",
    // its picture saved under the name when one is given.
    void expect_popup(const std::string& screenshot = {});
    void run(int32_t id) { commands.DoCommand(id); }
    // The link steps of the journal, in order.
    std::vector<std::string> steps_named(const std::string& prefix) const;

    fake_boardcore& fake = fake_boardcore::instance();
    BoardcoreExportTable fake_table;
    const BoardcoreExportTable& core;
    int work_token = 0;
    void* work_handle = &work_token;
    main_settings settings;
    platform::temp_folder folder = make_test_folder();
    CIni ini;
    std::unique_ptr<folder_memory> folders;
    QWidget owner;
    call_journal journal;
    recording_tool_host host{&journal};
    recording_overlay overlay{&journal};
    tools::tool_manager tools{core, settings};
    std::unique_ptr<command_dispatcher> commands_owner;
    command_dispatcher& commands;
    project_links links;

    // What the links answer and record.
    std::string project;
    bool clear_answer = true;
    bool polarity = true;
    bool library_visible = false;
    bool edit_centre = false;
    std::vector<std::string> recent;
    int32_t layers = 0;  // the main window's records; -1: boardcore's count

    scripted_runner runner;
    ui::scoped_modal_runner use_runner{runner};
    recorded_boxes boxes;
    ui::scoped_message_box use_boxes{boxes};
    scripted_file_dialogs dialogs;
    ui::scoped_file_dialogs use_dialogs{dialogs};
    std::vector<std::string> popups;
};

}  // namespace dova::test

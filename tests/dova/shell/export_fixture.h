#pragma once

// The output commands over the recording boardcore: writers that record
// what they were handed (records included) and create their files, a
// scripted save dialog, message boxes and modal runs, all in a temporary
// folder.

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/layers/folder_memory.h"
#include "fake_boardcore.h"
#include "fs/fs.h"
#include "services/ini_store.h"
#include "services/main_settings.h"
#include "shell/output/export_links.h"
#include "test_support.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace dova::test {

// What the writers were handed, one line a call, and what they answer.
struct writer_script {
    std::vector<std::string> calls;
    std::deque<int32_t> results;  // one per writer call; empty: 1
    int32_t next_result() {
        if (results.empty()) return 1;
        const int32_t r = results.front();
        results.pop_front();
        return r;
    }
    std::string layer_text;               // the text layer's text
    bool has_layer_text = true;
    int32_t counts[4] = {0, 0, 0, 0};     // selected flashes, traces, texts, parts
    bool stop_in_writer = false;          // the user stops an output while it runs
    bool stop_after_writing = false;      // ... or only once it has written its file
};
writer_script& script();

// Save dialogs answered from a list; every request is recorded as
// "caption | folder | filter | name".
class scripted_save_dialogs final : public ui::file_dialogs {
public:
    std::deque<QString> answers;  // an empty name cancels
    std::vector<std::string> asked;
    std::deque<QString> folders;  // folder choices; an empty name cancels

    std::optional<QString> open_file(QWidget*, const QString&, const QString&, const QString&) override;
    std::optional<QStringList> open_files(QWidget*, const QString&, const QString&, const QString&) override;
    std::optional<QString> save_file(QWidget* parent, const QString& caption, const QString& folder,
                                     const QString& filter, const QString& file_name) override;
    std::optional<QString> choose_folder(QWidget*, const QString&, const QString&) override;
};

// Message boxes: questions answered from a list (an unscripted question
// fails the test), OK-only boxes answered OK; each recorded as
// "caption: text", with "owned " in front when the box has an owner.
class recorded_boxes final : public ui::message_box {
public:
    std::deque<int> answers;
    std::vector<std::string> shown;
    int show(QWidget* parent, const QString& text, const QString& caption, ui::box_buttons buttons) override;
};

// Runs a checking program (qpdf, python3) on a written file; its exit
// code, -1 (and a failure) when it is missing.
int run_tool(const std::string& program, const std::vector<std::string>& args);

class ExportFixture : public ::testing::Test {
protected:
    ExportFixture();
    ~ExportFixture() override;

    // A board of named layers in the fake's model; the second layer's item
    // count decides the laser jobs' question.
    void make_board(const std::vector<std::string>& names, bool modified = false);
    std::string in_folder(const std::string& name) const { return (folder.path() / name).string(); }
    // The next info pop-up is closed with its OK button; recorded as
    // "caption: text".
    void expect_popup(const std::string& screenshot = {});
    static std::string read(const std::string& path);
    static void write(const std::string& path, const std::string& bytes);

    fake_boardcore& fake = fake_boardcore::instance();
    BoardcoreExportTable table;
    int work_token = 0;
    main_settings settings;
    dova::platform::temp_folder folder = make_test_folder();
    CIni ini;
    std::unique_ptr<folder_memory> folders;
    QWidget owner;  // the main window's stand-in
    export_links links;
    int focus_count = 0;
    int refresh_count = 0;
    std::string project;

    scripted_runner runner;
    ui::scoped_modal_runner use_runner{runner};
    recorded_boxes boxes;
    ui::scoped_message_box use_boxes{boxes};
    scripted_save_dialogs dialogs;
    ui::scoped_file_dialogs use_dialogs{dialogs};
    std::vector<std::string> popups;
};

}  // namespace dova::test

#pragma once

// The dispatcher of the command family tests over the recording boardcore
// and a recording tool host, with a settings file in a temporary folder
// whose writes are counted and kept.
#include <gtest/gtest.h>

#include <QString>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fake_boardcore.h"
#include "fs/fs.h"
#include "recording_tool_host.h"
#include "services/ini_store.h"
#include "services/main_settings.h"
#include "shell/commands/command_dispatcher.h"
#include "test_support.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"

namespace dova::test {

// Message boxes with their owners and captions: "owned ERROR: text".
class box_recorder final : public ui::message_box {
public:
    int show(QWidget* parent, const QString& text, const QString& caption, ui::box_buttons) override {
        shown.push_back((parent ? "owned " : "") + caption.toStdString() + ": " + text.toStdString());
        return ui::id_ok;
    }
    std::vector<std::string> shown;
};

class command_family_fixture : public ::testing::Test {
protected:
    command_family_fixture() {
        fake.reset();
        fill_boardcore_table(table);
        std::ofstream(folder.path() / "env.ini").put('\n');
        ini.Load(folder.path() / "env.ini");
        ini.SetWriter([this](const std::filesystem::path&, std::string_view bytes) {
            ++saves;
            file_bytes = std::string(bytes);
            return true;
        });
        host.work = &work_token;
        tools.attach(host, overlay);
    }
    // boardcore's calls that start with the prefix.
    std::vector<std::string> log_of(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& l : fake.log())
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }

    fake_boardcore& fake = fake_boardcore::instance();
    BoardcoreExportTable table;
    main_settings settings;
    CIni ini;
    int saves = 0;
    std::string file_bytes;
    int work_token = 0;
    call_journal journal;
    recording_tool_host host{&journal};
    recording_overlay overlay{&journal};
    tools::tool_manager tools{table, settings};
    platform::temp_folder folder = make_test_folder();
    command_dispatcher commands{tools, folder.path() / "clip.bn"};
    box_recorder boxes;
    ui::scoped_message_box use_boxes{boxes};
};

}  // namespace dova::test

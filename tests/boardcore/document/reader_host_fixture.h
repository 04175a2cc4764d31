#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/work/pcb_work.h"
#include "document/reading/reader_host.h"
#include "document/reading/reader_host_table.h"
#include "document/reading/reader_plugin.h"
#include "document/work/settings.h"
#include "fake_reader_script.h"
#include "test_support.h"

namespace dova::test {

// A stand-in plug-in's absolute path.
inline std::string fake_reader_file(const std::string& name) { return test_module(name + ".so").string(); }

// The host's process-wide state as a fresh process has it, before and after
// each case; every type loads its real plug-in unless the case says.
class reader_host_case : public testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override {
        boardcore::cad_read_end();
        reset();
    }
    static void reset() {
        for (int32_t type : {1, 5, 6, 7, 10}) boardcore::use_reader_plugin_file(type, "");
        set_fake_reader_script(nullptr);
        boardcore::reader_state = boardcore::reader_idle;
        boardcore::dcode_keep_numbers = 0;
        boardcore::current_item_tag = 0;
        boardcore::host_step_chooser = nullptr;
        boardcore::reader_unit_scale = 1.0;
    }
    // Reads through the stand-in under the type with the script.
    int32_t read_with(const std::string& fake, int32_t type, fake_reader_script script, const void* path = "board",
                      void* options = nullptr, host_progress_fn progress = nullptr) {
        boardcore::use_reader_plugin_file(type, fake_reader_file(fake));
        set_fake_reader_script(std::move(script));
        return boardcore::read_with_plugin(*work, path, progress, type, options);
    }

    std::unique_ptr<boardcore::pcb_work> work = boardcore::pcb_work::init_detached();
};

}  // namespace dova::test

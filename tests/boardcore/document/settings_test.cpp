/*
 * Checks what the process-wide settings hold at the start and that their other names refer to the
 * same objects. The start values are read from the live settings, so a test run earlier in the
 * same process must have put back what it changed.
 */
#include <gtest/gtest.h>

#include "document/work/settings.h"
#include "dynlib/dynlib.h"
#include "fs/fs.h"

using namespace dova::boardcore;

namespace {

TEST(Settings, StartValues) {
    EXPECT_EQ(app_mode.load(), app_mode_main);
    EXPECT_EQ(program_dir, dova::platform::gbk_from_path(dova::platform::program_folder()));
    EXPECT_EQ(reader_state.load(), reader_idle);
    EXPECT_EQ(dcode_keep_numbers.load(), 0);
    EXPECT_EQ(current_item_tag.load(), 0);
    EXPECT_EQ(current_draw_mode.load(), DRAW_FILLED);
    EXPECT_EQ(text_outline_callback.load(), nullptr);
    EXPECT_EQ(flash_label_callback.load(), nullptr);
}

// Every other name is the same setting, not a copy that could drift.
TEST(Settings, OtherNamesAreTheSameSettings) {
    EXPECT_EQ(&worker_count, &worker_thread_count);
    EXPECT_EQ(&calc_thread_count, &worker_thread_count);
    EXPECT_EQ(&progress_callback, &host_progress_callback);
    EXPECT_EQ(&keep_dcode_numbers, &dcode_keep_numbers);
    EXPECT_EQ(&host_text_callback, &flash_label_callback);
    calc_thread_count = 0;
    // A count of 0 becomes 1, and the correction is stored as well as returned: worker_count reads
    // 1 afterwards.
    EXPECT_EQ(worker_threads_for_polycalc(), 1);
    EXPECT_EQ(worker_count.load(), 1);
}

}  // namespace

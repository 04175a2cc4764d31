// Qt Print Support is a library of printing alone: the window, its board and
// its first picture come up without it, and the first print loads it. A
// program of its own, so that nothing printed before the case begins.
#include <link.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "print_road.h"

namespace {

using dova::test::PrintRoad;

bool print_support_mapped() {
    int found = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "libQt6PrintSupport.so") != nullptr)
                *static_cast<int*>(data) = 1;
            return 0;
        },
        &found);
    return found != 0;
}

TEST_F(PrintRoad, QtPrintSupportLoadsAtTheFirstPrintNotWithTheWindow) {
    // The window shows the board: drawn, fitted, events handled.
    ASSERT_FALSE(dlg.board_view()->screen_image().isNull());
    EXPECT_FALSE(print_support_mapped());

    pdf = folder.path() / "board.pdf";
    commands.DoCommand(print_command);
    ASSERT_NE(dialog(), nullptr);
    dova::test::click(*dialog(), CDialog_print_setting::id_print);
    EXPECT_EQ(dialog()->last_result(), print_job_result::printed);
    EXPECT_TRUE(print_support_mapped());
    EXPECT_GT(std::filesystem::file_size(pdf), 0u);
}

}  // namespace

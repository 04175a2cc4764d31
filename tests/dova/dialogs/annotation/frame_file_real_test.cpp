// Frame files read onto the outline layer through the built boardcore.so:
// a Gerber frame lands there, and a file that cannot be read keeps what the
// outline layer held and gives the message.
#include <gtest/gtest.h>

#include <fstream>

#include "built_boardcore.h"
#include "common/plugin_contract.h"
#include "dialogs/annotation/frame_generator.h"
#include "test_support.h"

namespace {

using namespace dova::dialogs::annotation;
using dova::test::built_library;

// A board of one pad, and a frame: a 2 x 1 inch rectangle drawn with a
// thin round aperture, as four draws.
constexpr const char* board_gerber =
    "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0500*%\nD10*\nX10000Y10000D03*\nM02*\n";
constexpr const char* frame_gerber =
    "%FSLAX24Y24*%\n%MOIN*%\n%ADD11C,0.0100*%\nD11*\nX0Y0D02*\nX20000Y0D01*\nX20000Y10000D01*\n"
    "X0Y10000D01*\nX0Y0D01*\nM02*\n";

TEST(FrameFileRealBoardcore, GerberFrameLandsAndAnUnreadableFileKeepsIt) {
    ASSERT_TRUE(built_library().ok());
    dova::test::built_document document(400, 300);
    void* work = document.handle();
    ASSERT_NE(work, nullptr);
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    std::ofstream(folder.path() / "board.gtl", std::ios::binary) << board_gerber;
    std::ofstream(folder.path() / "frame.gbr", std::ios::binary) << frame_gerber;
    ASSERT_NE(built_library().read_board_file(work, folder.path() / "board.gtl"), 0);

    BoardcoreExportTable core{};
    core._readGerbData_tolay = built_library().entry<boardcore_export::_readGerbData_tolay>();
    core._add_file_to_lays = built_library().entry<boardcore_export::_add_file_to_lays>();
    const auto layer_count = built_library().entry<boardcore_export::_getLayerNum>();
    const auto layer_items = built_library().entry<boardcore_export::_getLayerObjN>();
    const int32_t board_layers = layer_count(work);
    // The outline layer is made behind the board's layers.
    const auto outline_items = [&] { return layer_items(work, board_layers); };

    GerberReadOptions options;
    EXPECT_EQ(ReadFrameFile(core, work, folder.path(), "frame.gbr", &options, 0, nullptr, outline_items), "");
    EXPECT_EQ(layer_count(work), board_layers + 1) << "the read layer does not stay";
    const int32_t framed = outline_items();
    EXPECT_GE(framed, 1);

    const std::string message = ReadFrameFile(core, work, folder.path(), "missing.gbr", &options, 0, nullptr,
                                              outline_items);
    EXPECT_EQ(message, "Cannot read frame file " + (folder.path() / "missing.gbr").string());
    EXPECT_EQ(outline_items(), framed) << "the frame read before stays";
    EXPECT_EQ(layer_count(work), board_layers + 1);
}

void no_host_sections(void*, project_block_write_fn) {}

TEST(FrameFileRealBoardcore, ProjectFrameMergesItsItemsAndAnEmptyOneKeepsTheOutline) {
    ASSERT_TRUE(built_library().ok());
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    std::ofstream(folder.path() / "board.gtl", std::ios::binary) << board_gerber;
    std::ofstream(folder.path() / "frame.gbr", std::ios::binary) << frame_gerber;
    const auto save = built_library().entry<boardcore_export::_saveLLHfile>();
    {
        dova::test::built_document frame(400, 300);
        ASSERT_NE(built_library().read_board_file(frame.handle(), folder.path() / "frame.gbr"), 0);
        ASSERT_EQ(save(frame.handle(), (folder.path() / "frame.dova").c_str(), 0, &no_host_sections), 0);
        dova::test::built_document empty(400, 300);
        ASSERT_EQ(save(empty.handle(), (folder.path() / "empty.dova").c_str(), 0, &no_host_sections), 0);
    }

    dova::test::built_document document(400, 300);
    void* work = document.handle();
    ASSERT_NE(built_library().read_board_file(work, folder.path() / "board.gtl"), 0);
    BoardcoreExportTable core{};
    core._readGerbData_tolay = built_library().entry<boardcore_export::_readGerbData_tolay>();
    core._add_file_to_lays = built_library().entry<boardcore_export::_add_file_to_lays>();
    const auto layer_count = built_library().entry<boardcore_export::_getLayerNum>();
    const auto layer_items = built_library().entry<boardcore_export::_getLayerObjN>();
    const int32_t board_layers = layer_count(work);
    const auto outline_items = [&] { return layer_items(work, board_layers); };

    EXPECT_EQ(ReadFrameFile(core, work, folder.path(), "frame.dova", nullptr, 0, nullptr, outline_items), "");
    const int32_t framed = outline_items();
    EXPECT_EQ(framed, 4) << "the frame's four draws";
    // An empty project changes nothing; the message names it only while
    // the outline layer is empty (it held the frame here).
    EXPECT_EQ(ReadFrameFile(core, work, folder.path(), "empty.dova", nullptr, 0, nullptr, outline_items), "");
    EXPECT_EQ(outline_items(), framed);
}

}  // namespace


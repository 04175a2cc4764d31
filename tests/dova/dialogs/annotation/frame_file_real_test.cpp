// Frame files read onto the outline layer through the built boardcore.so:
// a Gerber frame lands there and, drawn alone, matches gerbv's rendering of
// the file; a file that cannot be read keeps what the outline layer held
// and gives the message.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <fstream>

#include "built_boardcore.h"
#include "built_view.h"
#include "common/plugin_contract.h"
#include "dialogs/annotation/frame_generator.h"
#include "test_support.h"

namespace {

using namespace dova::dialogs::annotation;
using dova::test::built_library;

// A board of one pad, and a frame: a 2 x 1 inch rectangle drawn with a
// round aperture, as four draws.
constexpr const char* board_gerber =
    "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0500*%\nD10*\nX10000Y10000D03*\nM02*\n";
constexpr const char* frame_gerber =
    "%FSLAX24Y24*%\n%MOIN*%\n%ADD11C,0.0400*%\nD11*\nX0Y0D02*\nX20000Y0D01*\nX20000Y10000D01*\n"
    "X0Y10000D01*\nX0Y0D01*\nM02*\n";

// The process keeps one draw object, made at its first document's size:
// every document here asks for the same canvas, so that the drawing case
// draws whole whichever case ran first in the process.
constexpr int32_t canvas_px = 1000;

// A document holding the board file, with the frame reads bound and the
// outline layer's item count (the layer is made behind the board's).
struct board_document {
    explicit board_document(const std::filesystem::path& board) : document(canvas_px, canvas_px) {
        read_ok = built_library().read_board_file(work(), board) != 0;
        core._readGerbData_tolay = built_library().entry<boardcore_export::_readGerbData_tolay>();
        core._add_file_to_lays = built_library().entry<boardcore_export::_add_file_to_lays>();
        board_layers = layers();
    }
    void* work() const { return document.handle(); }
    int32_t layers() const { return built_library().entry<boardcore_export::_getLayerNum>()(work()); }
    int32_t outline_items() const {
        return built_library().entry<boardcore_export::_getLayerObjN>()(work(), board_layers);
    }
    std::string read(const std::filesystem::path& folder, std::string_view name, void* options) const {
        return ReadFrameFile(core, work(), folder, name, options, 0, nullptr, [this] { return outline_items(); });
    }

    dova::test::built_document document;
    BoardcoreExportTable core{};
    bool read_ok = false;
    int32_t board_layers = 0;
};

TEST(FrameFileRealBoardcore, GerberFrameLandsAndAnUnreadableFileKeepsIt) {
    ASSERT_TRUE(built_library().ok());
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    std::ofstream(folder.path() / "board.gtl", std::ios::binary) << board_gerber;
    std::ofstream(folder.path() / "frame.gbr", std::ios::binary) << frame_gerber;
    const board_document doc(folder.path() / "board.gtl");
    ASSERT_TRUE(doc.read_ok);

    GerberReadOptions options;
    EXPECT_EQ(doc.read(folder.path(), "frame.gbr", &options), "");
    EXPECT_EQ(doc.layers(), doc.board_layers + 1) << "the read layer does not stay";
    const int32_t framed = doc.outline_items();
    EXPECT_GE(framed, 1);

    EXPECT_EQ(doc.read(folder.path(), "missing.gbr", &options),
              "Cannot read frame file " + (folder.path() / "missing.gbr").string());
    EXPECT_EQ(doc.outline_items(), framed) << "the frame read before stays";
    EXPECT_EQ(doc.layers(), doc.board_layers + 1);
}

// The share of the inked pixels, edges left out, that may differ from gerbv's.
constexpr double max_differing_share = 0.01;

TEST(FrameFileRealBoardcore, AGerberFrameDrawnAloneMatchesGerbv) {
    ASSERT_TRUE(built_library().ok());
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    std::ofstream(folder.path() / "board.gtl", std::ios::binary) << board_gerber;
    const std::filesystem::path frame = folder.path() / "frame.gbr";
    std::ofstream(frame, std::ios::binary) << frame_gerber;
    const board_document doc(folder.path() / "board.gtl");
    ASSERT_TRUE(doc.read_ok);
    GerberReadOptions options;
    ASSERT_EQ(doc.read(folder.path(), "frame.gbr", &options), "");

    const auto show = built_library().entry<boardcore_export::_setLayerDraw>();
    for (int32_t i = 0; i < doc.layers(); ++i) show(doc.work(), i, i == doc.board_layers ? 1 : 0);
    const geo_rect drawn{-0.02, -0.02, 2.02, 1.02};  // the rectangle and half the aperture
    const dova::test::render_window win = dova::test::window_around(drawn, canvas_px);
    const dova::test::ink_mask ours = dova::test::draw_view(doc.work(), win);
    const std::filesystem::path png = folder.path() / "gerbv.png";
    std::string error;
    ASSERT_TRUE(dova::test::render_with_gerbv(frame, dova::test::centred_on_canvas_pixels(win), png, &error)) << error;
    const QImage theirs(QString::fromStdString(png.string()));
    const dova::test::image_difference d =
        dova::test::compare_masks(ours, dova::test::mask_of(theirs, qRgb(255, 255, 255)));
    std::printf("frame against gerbv: %ld inked, %ld differ\n", d.inked, d.differing);
    EXPECT_TRUE(d.same_size);
    EXPECT_GT(d.inked, 5000) << "the frame's strokes compared";
    EXPECT_LE(d.share(), max_differing_share) << d.differing << " of " << d.inked << " inked pixels differ";
}

void no_host_sections(void*, project_block_write_fn) {}

TEST(FrameFileRealBoardcore, ProjectFrameMergesItsItemsAndAnEmptyOneKeepsTheOutline) {
    ASSERT_TRUE(built_library().ok());
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    std::ofstream(folder.path() / "board.gtl", std::ios::binary) << board_gerber;
    std::ofstream(folder.path() / "frame.gbr", std::ios::binary) << frame_gerber;
    const auto save = built_library().entry<boardcore_export::_saveLLHfile>();
    {
        dova::test::built_document frame(canvas_px, canvas_px);
        ASSERT_NE(built_library().read_board_file(frame.handle(), folder.path() / "frame.gbr"), 0);
        ASSERT_EQ(save(frame.handle(), (folder.path() / "frame.dova").c_str(), 0, &no_host_sections), 0);
        dova::test::built_document empty(canvas_px, canvas_px);
        ASSERT_EQ(save(empty.handle(), (folder.path() / "empty.dova").c_str(), 0, &no_host_sections), 0);
    }

    const board_document doc(folder.path() / "board.gtl");
    ASSERT_TRUE(doc.read_ok);
    EXPECT_EQ(doc.read(folder.path(), "frame.dova", nullptr), "");
    const int32_t framed = doc.outline_items();
    EXPECT_EQ(framed, 4) << "the frame's four draws";
    // An empty project changes nothing; the message names it only while
    // the outline layer is empty (it held the frame here).
    EXPECT_EQ(doc.read(folder.path(), "empty.dova", nullptr), "");
    EXPECT_EQ(doc.outline_items(), framed);
}

}  // namespace


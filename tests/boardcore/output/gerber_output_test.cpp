// Board Gerber output through the built polycalc: every layer alone and the
// selection of the visible layers, in inches and millimetres, read back by
// gerbv and laid over the board as boardpaint draws it; then the cases of
// selections, names and indices on the file's text.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <string>

#include "board_pictures.h"
#include "fixture_board.h"
#include "fs/fs.h"
#include "output/calc_switches.h"
#include "output/writers/gerber_writer.h"
#include "test_support.h"

using namespace dova::boardcore;
using namespace dova::test;
namespace fs = std::filesystem;

namespace {

constexpr double max_differing_share = 0.01;

std::string text_of(const fs::path& file) { return dova::platform::read_file(file).value_or(std::string()); }

struct unit_case {
    const char* name;
    bool metric;
    int32_t int_digits, dec_digits;
};
const unit_case units[] = {{"inch_2_4", false, 2, 4}, {"mm_3_5", true, 3, 5}};

// gerbv's picture of the file against boardpaint's of the layers shown;
// the probes: the clear circle's centre is background, the rectangle
// around it dark.
void expect_like_board(pcb_work& w, const fs::path& file, const render_window& win, const std::string& name,
                       bool probes) {
    const QImage ours = board_picture(w, win);
    const fs::path png = file.parent_path() / (file.stem().string() + ".png");
    std::string error;
    ASSERT_TRUE(render_with_gerbv(file, win, png, &error)) << error;
    const QImage theirs(QString::fromStdString(png.string()));
    const image_difference d = compare_masks(mask_of(ours, qRgb(0, 0, 0)), mask_of(theirs, qRgb(255, 255, 255)));
    EXPECT_TRUE(d.same_size);
    EXPECT_GT(d.inked, 500) << "nothing drawn";
    EXPECT_LE(d.share(), max_differing_share) << d.differing << " of " << d.inked << " inked pixels differ";
    save_screenshot(theirs, "gerber_" + name + ".png");
    if (!probes) return;
    const QPoint hole = pixel_of(win, fixture_places::clear_centre), dark = pixel_of(win, fixture_places::dark_around);
    EXPECT_EQ(theirs.pixel(hole) & 0xffffff, 0xffffffu) << "the clear circle is inked";
    EXPECT_EQ(theirs.pixel(dark) & 0xffffff, 0u) << "the rectangle around the clear circle is not dark";
}

class GerberUnits : public ::testing::TestWithParam<unit_case> {};

TEST_P(GerberUnits, EachLayerAndTheSelectionDrawLikeTheBoard) {
    const unit_case& u = GetParam();
    fixture_board board;
    pcb_work& w = *board;
    ASSERT_NE(w.draw_obj, nullptr) << "boardpaint not bound";
    const dova::platform::temp_folder folder;
    const render_window win = window_over(w.compute_extents(), canvas_px);
    // One file per layer, the hidden one too.
    for (int32_t index : {0, board.copper, board.hidden}) {
        SCOPED_TRACE(index);
        const fs::path file = folder.path() / (std::string(u.name) + "_" + std::to_string(index) + ".gbr");
        const gerber_record rec(file.string(), u.metric, u.int_digits, u.dec_digits);
        ASSERT_EQ(w.write_gerber(index, &rec.params, 0, plain_gerber_coords, 0), 1);
        show_only(w, {index});
        expect_like_board(w, file, win, std::string(u.name) + "_layer" + std::to_string(index), index == board.copper);
    }
    // Everything selected; the hidden layer's selection stays out.
    show_only(w, {0, 1, board.copper});
    for (const layer_ptr& l : w.layers) l->select_all();
    const fs::path file = folder.path() / (std::string(u.name) + "_selected.gbr");
    const gerber_record rec(file.string(), u.metric, u.int_digits, u.dec_digits);
    ASSERT_EQ(w.write_gerber(-1, &rec.params, 0, plain_gerber_coords, 3), 1);
    for (const layer_ptr& l : w.layers) l->clear_selection();
    expect_like_board(w, file, win, std::string(u.name) + "_selected", true);
}

INSTANTIATE_TEST_SUITE_P(InchesAndMillimetres, GerberUnits, ::testing::ValuesIn(units),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GerberOutput, ArcPolygonsStayArcsWhateverTheSwitch) {
    fixture_board board(true);
    const dova::platform::temp_folder folder;
    for (bool flatten : {false, true}) {
        SCOPED_TRACE(flatten);
        const calc_switch_guard guard(calc_flatten_arcs, flatten);
        const fs::path file = folder.path() / (flatten ? "flat.gbr" : "arcs.gbr");
        const gerber_record rec(file.string(), false, 2, 4);
        ASSERT_EQ(board->write_gerber(board.copper, &rec.params, 0, plain_gerber_coords, 0), 1);
        const std::string text = text_of(file);
        // The rounded rectangle runs counter-clockwise: four quarter arcs.
        size_t arcs = 0;
        for (size_t at = text.find("G03"); at != std::string::npos; at = text.find("G03", at + 1)) ++arcs;
        EXPECT_GE(arcs, 4u) << text;
    }
}

// The file's text for the cases of the selection, the indices and the name.
TEST(GerberOutput, SelectionsIndicesAndNamesAsTheFileShows) {
    fixture_board board(true);
    pcb_work& w = *board;
    const dova::platform::temp_folder folder;
    const auto write = [&](int32_t index, const std::string& name, int32_t mode = 0) {
        const fs::path file = folder.path() / name;
        const gerber_record rec(file.string(), false, 2, 4);
        const int32_t r = w.write_gerber(index, &rec.params, 0, plain_gerber_coords, mode);
        return std::make_pair(r, fs::exists(file) ? text_of(file) : std::string("no file"));
    };

    // Nothing selected: header and end, no object.
    auto [r, text] = write(-1, "none.gbr");
    EXPECT_EQ(r, 1);
    EXPECT_NE(text.find("%FS"), std::string::npos);
    EXPECT_NE(text.find("M02*"), std::string::npos);
    EXPECT_EQ(text.find("D01*"), std::string::npos) << text;
    EXPECT_EQ(text.find("D03*"), std::string::npos) << text;

    // The hidden layer's selection is left out; the pads layer, visible but
    // without selection, gets no segment; the copper layer's clear circle
    // is written clear within its segment, after its dark items.
    w.layer(board.hidden)->select_all();
    w.layer(board.copper)->select_all();
    std::tie(r, text) = write(-1, "segments.gbr");
    EXPECT_EQ(r, 1);
    const size_t top = text.find("%LNtop*%");
    ASSERT_NE(top, std::string::npos) << text;
    EXPECT_EQ(text.find("%LNhidden"), std::string::npos);
    EXPECT_EQ(text.find("%LNPADS"), std::string::npos);
    const size_t clear = text.find("%LPC*%", top);
    ASSERT_NE(clear, std::string::npos) << text;
    EXPECT_NE(text.rfind("D03*", clear), std::string::npos) << "no dark flash before the clear one";
    EXPECT_NE(text.find("D03*", clear), std::string::npos) << "the clear circle is not flashed";

    // Mode 1 takes the selection only: the selected copper layer gives as
    // much as all of it, the pads layer without selection nothing.
    const auto objects = [](const std::string& text) {
        size_t n = 0;
        for (size_t at = text.find("D0"); at != std::string::npos; at = text.find("D0", at + 1)) ++n;
        return n;
    };
    const size_t all = objects(write(board.copper, "all.gbr").second);
    EXPECT_GT(all, 10u);
    EXPECT_EQ(objects(write(board.copper, "selected.gbr", 1).second), all);
    EXPECT_EQ(write(0, "pads_selected.gbr", 1).second.find("D03*"), std::string::npos);
    EXPECT_NE(write(0, "pads_all.gbr", 2).second.find("D03*"), std::string::npos);

    // Indices outside the list: 0 and no file.
    for (int32_t index : {w.layer_count(), -2, 1 << 30}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(write(index, "outside.gbr"), std::make_pair(0, std::string("no file")));
    }

    // A layer's file is named after the path.
    fs::create_directory(folder.path() / "out");
    std::tie(r, text) = write(board.copper, "out/top.art.gbr");
    EXPECT_EQ(r, 1);
    EXPECT_NE(text.find("%LNtop.art*%"), std::string::npos) << text.substr(0, 300);
}

TEST(GerberOutput, LayerNamesFromPaths) {
    const struct {
        const char* path;
        const char* name;
    } rows[] = {{"out/top.art.gbr", "top.art"}, {"d:\\out\\top.art.gbr", "top.art"}, {"plain", "plain"},
                {"dir/.hidden", ""},           {"", ""},                           {"a.b/c", "c"}};
    for (const auto& row : rows) EXPECT_EQ(gerber_layer_name_from_path(row.path), row.name) << row.path;
}

}  // namespace

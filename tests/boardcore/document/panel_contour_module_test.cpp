// The pads-from-image Gerber output and the two-up panel end to end
// through the built boardcore.so, bound by name and called as the two
// windows will call them: op 131 of _d_select_netobj_s on generated pads
// and a generated control grid, its file read by gerbv; _get_lay_conf_tb
// on a real board's copper, mask, paste, silkscreen, outline and drill
// layers, drawn through the library's own view.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "built_boardcore.h"
#include "document/work/pcb_work.h"
#include "fs/fs.h"
#include "image_compare.h"
#include "test_support.h"

namespace {

using namespace dova;
namespace fs = std::filesystem;

// Runs the built library through its exported entries and checks the outcome from outside the
// calls: in the document's fields, in drawn pixels and in a gerbv rendering of the written file.
// One test loads ten board files, hands the library tables of their layer indices, and compares
// the panel's names, item counts and extents with values taken before the call. The other makes
// its own pads on a stretched grid and checks that they land on the regular one. Each test has its
// own document, and files must be loaded before an index can refer to them.
constexpr int32_t contour_gerber_op = 131;
constexpr int32_t add_round_by_radius = 3;
constexpr int canvas_w = 1600, canvas_h = 800;

// Each test asserts ok() on this before it calls an entry.
const test::built_boardcore& lib() { return test::built_library(); }
// The library's document, its fields only read (its code is the library's).
const boardcore::pcb_work& fields(void* doc) { return *static_cast<const boardcore::pcb_work*>(doc); }
// Starts from the empty box, so a layer without items gives that back.
geo_rect bounds_of(const boardcore::gbr_layer& l) {
    geo_rect box = geo_rect_empty;
    for (const auto& sub : l.sublayers)
        for (const auto& item : sub->items) boardcore::unite_box(box, item->bounds);
    return box;
}
// Counts across sublayers, so the result doesn't depend on how the items are divided among them.
size_t items_of(const boardcore::gbr_layer& l) {
    size_t n = 0;
    for (const auto& sub : l.sublayers) n += sub->items.size();
    return n;
}

// The callback the library uses to write a coordinate pair. Each value is scaled, rounded to the
// nearest integer and padded with zeros to the sum of both digit counts. With 2 and 6 digits,
// scale 1 and multiplier 1000000, 0.225 becomes 00225000. A minus sign takes up one place of that
// width.
int32_t plain_coords(char* out, int32_t int_digits, int32_t dec_digits, const double* p, double scale,
                     int32_t multiplier) {
    const auto one = [&](double v) {
        return static_cast<long long>(std::llround(v * scale * multiplier));
    };
    std::snprintf(out, gerber_coord_text_size, "X%0*lldY%0*lld", int_digits + dec_digits, one(p[0]),
                  int_digits + dec_digits, one(p[1]));
    return 1;
}

void save_screenshot(const QImage& image, const std::string& name) {
    const fs::path folder = fs::path(DOVA_SCREENSHOTS_DIR) / "panel";
    fs::create_directories(folder);
    EXPECT_TRUE(image.save(QString::fromStdString((folder / name).string())));
}

// The panel's document is made first, so the process's draw object is of
// the canvas size.
TEST(PanelContourModule, ClockblockTwoUpPanel) {
    ASSERT_TRUE(lib().ok());
    const test::built_document doc(canvas_w, canvas_h);
    const fs::path board = test::fixture("gerber/boards/clockblock");
    for (const char* f : {"clockblock-F_Cu.gbr", "clockblock-B_Cu.gbr", "clockblock-F_Mask.gbr", "clockblock-B_Mask.gbr",
                          "clockblock-F_Paste.gbr", "clockblock-F_SilkS.gbr", "clockblock-B_SilkS.gbr",
                          "clockblock-Edge_Cuts.gbr", "clockblock.drl", "clockblock-NPTH.drl"})
        ASSERT_EQ(lib().read_board_file(doc.handle(), board / f), 1) << f;
    const boardcore::pcb_work& w = fields(doc.handle());
    // Ten files were read and the document already had two layers, so the board's layers start at
    // index 2.
    ASSERT_EQ(w.layers.size(), 12u);
    // Taken before the panel call, which changes these layers; the extents and the outline's item
    // count are the reference for the checks after it.
    geo_rect content = geo_rect_empty;
    for (size_t i = 2; i < 12; ++i) boardcore::unite_box(content, bounds_of(*w.layers[i]));
    const size_t outline_items = items_of(*w.layers[9]);

    // Layers 2.. as read: F_Cu B_Cu F_Mask B_Mask F_Paste F_SilkS B_SilkS
    // Edge_Cuts drl NPTH. The back paste is missing: the panel makes it.
    std::vector<int32_t> pairs(116, 0), others(112, 0);
    // Top and bottom alternate, and -1 marks the missing back paste at position 5.
    const int32_t pair_entries[] = {2, 3, 4, 5, 6, -1, 7, 8};
    std::copy(std::begin(pair_entries), std::end(pair_entries), pairs.begin());
    others[0] = 9;
    others[1] = 10;
    others[2] = 11;
    // Read back below as the colour of the first panel layer.
    pairs[100] = 0x0000ff;
    const char* names[] = {"GTL", "GBL", "GTS", "GBS", "GTP", "GBP", "GTO", "GBO"};
    constexpr double gap = 0.2;
    ASSERT_EQ(lib().entry<boardcore_export::_get_lay_conf_tb>()(doc.handle(), pairs.data(), 8, others.data(), 3, gap,
                                                                1, 0, 0, names),
              1);
    // Indices 0 to 11 were in use, so the added layer gets 12.
    EXPECT_EQ(pairs[5], 12) << "the made back paste's index is written back";

    // The top layers move to the front, so GTL, GTS, GTP and GTO take places 2 to 5, followed by
    // the outline and both drill layers. The remaining four of the 13 layers aren't checked by
    // name.
    const std::vector<std::string> head{"PADS", "ReadyPads", "GTL", "GTS", "GTP", "GTO", "gko", "drl", "drl1"};
    ASSERT_EQ(w.layers.size(), 13u);
    for (size_t i = 0; i < head.size(); ++i) EXPECT_EQ(w.layers[i]->name, head[i]) << i;
    EXPECT_EQ(w.layers[2]->colour, 0x0000ffu);
    EXPECT_EQ(w.layers[7]->kind, 50u);
    // Twice the items: the board's own outline and its mirrored copy.
    EXPECT_EQ(items_of(*w.layers[6]), 2 * outline_items);
    // The mirrored image stands the gap right of the board.
    geo_rect panel = geo_rect_empty;
    for (size_t i = 2; i < w.layers.size(); ++i) boardcore::unite_box(panel, bounds_of(*w.layers[i]));
    // The left edge stays put and the height is unchanged, while the width becomes two boards and
    // the gap: a board 2 wide would give 4.2.
    EXPECT_NEAR(panel.x1, content.x1, 1e-9);
    EXPECT_NEAR(panel.x2 - panel.x1, 2 * (content.x2 - content.x1) + gap, 1e-9);
    EXPECT_NEAR(panel.y2 - panel.y1, content.y2 - content.y1, 1e-9);

    // The panel as the library draws it, top layers only.
    for (int32_t i = 0; i < static_cast<int32_t>(w.layers.size()); ++i) lib().entry<boardcore_export::_setLayerDraw>()(doc.handle(), i, i >= 2 && i <= 8);
    // The smaller ratio is taken so that the panel and its margin fit both ways.
    const double margin = 0.1, scale = std::min(canvas_w / (panel.x2 - panel.x1 + 2 * margin),
                                                  canvas_h / (panel.y2 - panel.y1 + 2 * margin));
    // The box starts at the margin's lower left corner and is extended to the canvas's
    // proportions, so the scale is the same in x and y.
    const double box[] = {panel.x1 - margin, panel.y1 - margin, panel.x1 - margin + canvas_w / scale,
                          panel.y1 - margin + canvas_h / scale};
    lib().entry<boardcore_export::_zoom_areas>()(doc.handle(), box);
    // A black background lets the count below take any pixel that isn't zero as drawn.
    lib().entry<boardcore_export::_setBackColor>()(doc.handle(), 0);
    lib().entry<boardcore_export::_clearImage>()(doc.handle());
    lib().entry<boardcore_export::_draw>()(doc.handle(), 0, nullptr);
    // Three bytes per pixel and no padding between rows, matching the stride of canvas_w * 3
    // passed to _display.
    std::vector<uint8_t> buffer(static_cast<size_t>(canvas_w) * canvas_h * 3);
    lib().entry<boardcore_export::_display>()(doc.handle(), buffer.data(), nullptr, 3, canvas_w * 3);
    QImage image(canvas_w, canvas_h, QImage::Format_RGB32);
    long left_ink = 0, right_ink = 0;
    for (int r = 0; r < canvas_h; ++r)
        for (int c = 0; c < canvas_w; ++c) {
            const uint8_t* p = &buffer[(static_cast<size_t>(r) * canvas_w + c) * 3];
            // The buffer has blue first, so the bytes are swapped round for qRgb.
            image.setPixel(c, r, qRgb(p[2], p[1], p[0]));
            // The conditional yields one of the two counters itself, and the increment applies to
            // that one.
            if (p[0] | p[1] | p[2]) ++(c < canvas_w / 2 ? left_ink : right_ink);
        }
    EXPECT_GT(left_ink, 10000);
    EXPECT_GT(right_ink, 10000) << "no mirrored image drawn";
    save_screenshot(image, "clockblock_two_up.png");
}

TEST(PanelContourModule, ImagePadsThroughOp131) {
    ASSERT_TRUE(lib().ok());
    const test::built_document doc(canvas_w, canvas_h);
    const fs::path board = test::fixture("gerber/boards/clockblock");
    ASSERT_EQ(lib().read_board_file(doc.handle(), board / "clockblock-Edge_Cuts.gbr"), 1);
    // Pads found on an image, on a grid 1 % too large, and the grid.
    constexpr double pitch = 0.05;
    const geo_point ref{0.2, 0.3};
    // Holds x and y in turn, row by row: 6 rows of 8 points make 48 points and 96 numbers.
    std::vector<double> grid;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 8; ++c) {
            grid.push_back(ref.x + c * pitch * 1.01);
            grid.push_back(ref.y + r * pitch * 1.01);
            // A pad goes in the middle of each cell, and the last row and column of points start
            // no cell, which leaves 5 * 7 = 35 pads.
            if (r < 5 && c < 7) {
                const double g[] = {ref.x + (c + 0.5) * pitch * 1.01, ref.y + (r + 0.5) * pitch * 1.01, 0.01};
                lib().entry<boardcore_export::_EDIT_add>()(doc.handle(), 0, 0, g, 0, add_round_by_radius);
            }
        }
    ASSERT_EQ(items_of(*fields(doc.handle()).layers[0]), 35u);

    const platform::temp_folder folder;
    const fs::path file = folder.path() / "image_pads.gbr";
    const std::string path = file.string();
    // The struct stores bare pointers into path, so the string must outlive the call.
    const gerber_out_params params{path.c_str(), path.c_str(), 1, 0, 0, 2, 6, 0};
    const gerber_coord_formatter formatter = plain_coords;
    double word = 0;
    // The formatter's address travels in the bits of a double argument. Copying the bytes keeps
    // them exact, where a numeric conversion would change them; this needs function pointers the
    // size of a double.
    std::memcpy(&word, &formatter, sizeof word);
    const int32_t points = static_cast<int32_t>(grid.size() / 2);
    // The point count is passed as 48.1, which conversion to an integer cuts to 48. pitch is the
    // true spacing, not the stretched one, so the pads must be moved: the last column lies 0.32825
    // from ref on the input and belongs at 0.325.
    EXPECT_EQ(lib().entry<boardcore_export::_d_select_netobj_s>()(doc.handle(), 0, const_cast<gerber_out_params*>(&params),
                                                                  contour_gerber_op, grid.data(), points + 0.1, pitch,
                                                                  0.0, word),
              1);
    // gerbv reads it: 35 pads of 0.02 in on the regular grid.
    test::render_window win;
    // 500 pixels at 1000 dpi cover half an inch, enough for the 0.35 by 0.25 grid with 0.05 to
    // spare at the left and bottom.
    win.dpi = 1000;
    win.origin_x = ref.x - 0.05;
    win.origin_y = ref.y - 0.05;
    win.width_px = win.height_px = 500;
    std::string error;
    const fs::path png = folder.path() / "image_pads.png";
    ASSERT_TRUE(test::render_with_gerbv(file, win, png, &error)) << error;
    const QImage theirs(QString::fromStdString(png.string()));
    const test::ink_mask ink = test::mask_of(theirs, qRgb(255, 255, 255));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 7; ++c) {
            const int x = static_cast<int>(((c + 0.5) * pitch + 0.05) * win.dpi);
            // Image rows count downwards while y grows upwards, so the row is flipped: the first
            // pad is about 75 pixels from the bottom, near row 424.
            const int y = win.height_px - 1 - static_cast<int>(((r + 0.5) * pitch + 0.05) * win.dpi);
            EXPECT_TRUE(ink.at(x, y)) << "no pad at cell " << r << "," << c;
        }
    long inked = 0;
    for (bool b : ink.ink) inked += b;
    // About 314 pixels for a pad of radius 0.01, so some 11000 for all 35. The total catches pads
    // of the wrong size and stray ink, which the checks at the pad centres would miss.
    const double pad_px = M_PI * 0.01 * 0.01 * win.dpi * win.dpi;
    EXPECT_NEAR(static_cast<double>(inked), 35 * pad_px, 35 * pad_px * 0.05);
    save_screenshot(theirs, "image_pads_gerbv.png");

    // A grid of rows that differ: 2 and no file.
    const fs::path refused = folder.path() / "refused.gbr";
    const std::string refused_path = refused.string();
    // Uses a path of its own, so the file written above can't be mistaken for output of this call.
    const gerber_out_params refused_params{refused_path.c_str(), refused_path.c_str(), 1, 0, 0, 2, 6, 0};
    // With one point fewer, 47 remain: five rows of 8 and a last row of 7.
    EXPECT_EQ(lib().entry<boardcore_export::_d_select_netobj_s>()(doc.handle(), 0,
                                                                  const_cast<gerber_out_params*>(&refused_params),
                                                                  contour_gerber_op, grid.data(), points - 1 + 0.1,
                                                                  pitch, 0.0, word),
              2);
    EXPECT_FALSE(fs::exists(refused));
}

}  // namespace

// boardpaint as boardcore sees it: the built module, bound by name.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <vector>

#include "common/boardpaint_api.h"
#include "common/raster_canvas.h"
#include "common/shape_records.h"
#include "dynlib/dynlib.h"
#include "test_support.h"

using dova::platform::bind_slot;
using dova::platform::dynamic_library;

namespace {

// Every slot starts null and is filled by name through the binding table in the test. The types
// come from boardpaint_api.h, so the compiler checks the calls against that header but cannot
// check them against the loaded module.
struct boardpaint_entries {
    boardpaint_api::getVersion_fn getVersion = nullptr;
    boardpaint_api::getDrawObj_fn getDrawObj = nullptr;
    boardpaint_api::DestroyDrawObj_fn destroy = nullptr;
    boardpaint_api::getimgwidth_fn width = nullptr;
    boardpaint_api::getimgheight_fn height = nullptr;
    boardpaint_api::setLogicRec_fn setLogicRec = nullptr;
    boardpaint_api::setBkColor_fn setBkColor = nullptr;
    boardpaint_api::clearImage_fn clear = nullptr;
    boardpaint_api::setC_fn setC = nullptr;
    boardpaint_api::drawObjFlash_fn flash = nullptr;
    boardpaint_api::drawObjINTS_fn ints = nullptr;
    boardpaint_api::getWinBmp_fn getWinBmp = nullptr;
    boardpaint_api::saveToBmpFile_fn save = nullptr;
    boardpaint_api::text_01_angleFirst_fn text = nullptr;
    boardpaint_api::drawObjText_rec_fn text_rec = nullptr;
};

}  // namespace

TEST(BoardpaintModule, DrawsThroughItsExports) {
    dynamic_library lib;
    boardpaint_entries api;
    const dova::platform::entry_binding table[] = {
        bind_slot("_getVersion", api.getVersion),       bind_slot("_draw_getDrawObj", api.getDrawObj),
        bind_slot("_draw_DestroyDrawObj", api.destroy), bind_slot("_draw_getimgwidth", api.width),
        bind_slot("_draw_getimgheight", api.height),    bind_slot("_draw_setLogicRec", api.setLogicRec),
        bind_slot("_draw_setBkColor", api.setBkColor),  bind_slot("_draw_clearImage", api.clear),
        bind_slot("_draw_setC", api.setC),              bind_slot("_draw_drawObjFlash", api.flash),
        bind_slot("_draw_drawObjINTS", api.ints),       bind_slot("_draw_getWinBmp", api.getWinBmp),
        bind_slot("_draw_saveToBmpFile", api.save),     bind_slot("_draw_text_01_angleFirst", api.text),
        bind_slot("_draw_drawObjText_rec", api.text_rec),
    };
    // An assertion, not an expectation, because everything below calls through these pointers. The
    // library object lives to the end of the test, so the bound code stays loaded for all the
    // calls.
    ASSERT_EQ(dova::platform::load_and_bind(lib, "boardpaint.so", table), 0);

    const std::string folder = dova::platform::program_folder().string();
    EXPECT_EQ(api.getVersion(folder.c_str()), 0);
    EXPECT_EQ(api.getDrawObj(0, 0), nullptr);  // loads the raster library
    EXPECT_EQ(api.getDrawObj(100, 0), nullptr);
    EXPECT_EQ(api.getDrawObj(-5, 100), nullptr);
    // Each side has to be positive by itself: a check of the product alone would accept this pair,
    // since -8 times -8 is 64.
    EXPECT_EQ(api.getDrawObj(-8, -8), nullptr);
    // A request this small comes back larger, 5 by 5 for 3 by 3, so the real size has to be read
    // from the object.
    boardpaint_api::draw_handle tiny = api.getDrawObj(3, 3);
    ASSERT_NE(tiny, nullptr);
    EXPECT_EQ(api.width(tiny), 5);
    EXPECT_EQ(api.height(tiny), 5);
    api.destroy(tiny);
    api.destroy(nullptr);

    boardpaint_api::draw_handle o = api.getDrawObj(200, 100);
    ASSERT_NE(o, nullptr);
    // Two units over 200 pixels make 0.01 per pixel with the origin at the lower left, so the
    // point (0.5, 0.5) falls on row 50, column 50 of the canvas.
    api.setLogicRec(o, 0, 0, 2, 1);
    api.setBkColor(o, 0);
    api.clear(o);
    api.setC(o, 0x0000ff);
    // The diameter of 0.4 covers 40 pixels: about columns 30 to 70 for the flash and 130 to 170
    // for the array, which leaves column 100 between them as background.
    shape_circle c{0, 0, 0.4};
    const shape_entry e{SHAPE_CIRCLE, 0, &c};
    const geo_point at{0.5, 0.5};
    api.flash(o, &e, &at);
    ints_item items[100];
    // All hundred items place the same circle at the same point, so together they ink a single
    // disc.
    for (int i = 0; i < 100; ++i) items[i] = {&e, {1.5, 0.5}, 1};
    api.ints(o, items, 100, 0);
    const geo_point text_at{0.1, 0.05};
    api.text(o, "R12", 0, &text_at, 0.2, 0, nullptr, 0);

    raster_canvas* canvas = api.getWinBmp(o);
    ASSERT_EQ(canvas, api.getWinBmp(o));
    EXPECT_NE(canvas->row_table[50][50], 0);   // the flash
    EXPECT_NE(canvas->row_table[50][150], 0);  // the array
    EXPECT_EQ(canvas->row_table[50][100], 0);
    int text_pixels = 0;
    // The text starts at pixel (10, 5), and the window spans 30 columns by 15 rows from there. The
    // threshold shows that something was inked, not that the glyphs are right.
    for (int y = 5; y < 20; ++y)
        for (int x = 10; x < 40; ++x) text_pixels += canvas->row_table[y][x] != 0;
    EXPECT_GT(text_pixels, 20);

    auto dir = dova::test::make_test_folder();
    const std::string bmp = (dir.path() / "view.bmp").string();
    EXPECT_EQ(api.save(o, bmp.c_str()), 1);
    EXPECT_TRUE(std::ifstream(bmp).good());
    // The folder "missing" is never created, so the file cannot be opened and the export reports 0
    // instead of 1.
    EXPECT_EQ(api.save(o, (dir.path() / "missing" / "view.bmp").string().c_str()), 0);

    // The fitted-text extent draws nothing and needs no draw object.
    text_record record{1, 1, 0, 0, 0, 0, 0, 0, "R12", 0};
    // The 9 in the first element would fail the negative check below if the call left it
    // unwritten.
    double extent[4] = {9, 9, 9, 9};
    api.text_rec(nullptr, &record, &extent[0], &extent[1], &extent[2], &extent[3]);
    EXPECT_LT(extent[0], 0);
    EXPECT_GT(extent[2], 0);
    // A zero character width must write zeros over the extent left by the previous call.
    record.char_width = 0;
    api.text_rec(nullptr, &record, &extent[0], &extent[1], &extent[2], &extent[3]);
    EXPECT_EQ(extent[0], 0);
    EXPECT_EQ(extent[3], 0);
    api.destroy(o);
}

// The raster binding through the built libraries of the program folder,
// and the in-place adapters.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "draw_object.h"
#include "painters.h"
#include "dynlib/dynlib.h"
#include "raster_binding.h"
#include "test_support.h"

using namespace dova::paint;
using dova::platform::program_folder;

TEST(RasterBinding, BindsAllEntriesOfTheBuiltRasterLibrary) {
    raster_entry_table table;
    ASSERT_EQ(load_raster_file(program_folder() / "rasterpaint.so", table), 0);
    EXPECT_TRUE(table.complete());
    auto o = make_draw_object(table, 40, 30);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->canvas->width, 40);
    EXPECT_EQ(o->canvas->height, 30);
    destroy_draw_object(std::move(o));
}

TEST(RasterBinding, ALibraryLackingAnEntryIsRefusedAsAWhole) {
    raster_entry_table table;
    EXPECT_EQ(load_raster_file(dova::test::test_module("raster_without_xxe.so"), table), 1);
    EXPECT_FALSE(table.complete());
    EXPECT_EQ(table._version, nullptr);  // no slot of the partial library was kept
    EXPECT_EQ(make_draw_object(table, 40, 30), nullptr);

    // A refused reload leaves the library bound before in use.
    ASSERT_EQ(load_raster_file(program_folder() / "rasterpaint.so", table), 0);
    const auto bound = table._solidR;
    EXPECT_EQ(load_raster_file(dova::test::test_module("raster_without_xxe.so"), table), 1);
    EXPECT_EQ(table._solidR, bound);
    EXPECT_EQ(load_raster_file(program_folder() / "no_such_raster.so", table), 1);
    EXPECT_TRUE(table.complete());
}

TEST(RasterBinding, ModesChooseTheLibraryFile) {
    EXPECT_STREQ(raster_library_name(0), "rasterpaint.so");
    EXPECT_STREQ(raster_library_name(8), "rasterpaint.so");
    EXPECT_STREQ(raster_library_name(7), "rasterpaint.so");
    EXPECT_STREQ(raster_library_name(1), "monopaint.so");
    EXPECT_STREQ(raster_library_name(1024), "rasterpaintalt.so");
}

TEST(RasterAdapters, PointsBecomeTruncatedIntPairsInPlace) {
    geo_point p[4] = {{-2.7, 3.9}, {10.99, -0.5}, {1e12, -1e12}, {}};
    const int32_t* ints = points_to_ints(p, 3);
    int32_t got[6];
    std::memcpy(got, ints, sizeof got);
    EXPECT_EQ(got[0], -2);
    EXPECT_EQ(got[1], 3);
    EXPECT_EQ(got[2], 10);
    EXPECT_EQ(got[3], 0);
    // Far beyond the canvas stays far beyond it, with its sign.
    EXPECT_GT(got[4], 100000000);
    EXPECT_LT(got[5], -100000000);
}

TEST(RasterAdapters, ArcRecordsBecomeRasterArcsInPlace) {
    arc_vertex a[1] = {{5.9, 10.2, -3.5, 20.0, 0.0, 90.0}};
    const raster_arc* r = arcs_to_raster(a, 1);
    raster_arc got;
    std::memcpy(&got, r, sizeof got);
    EXPECT_EQ(got.width, 5);
    EXPECT_EQ(got.x, 10);
    EXPECT_EQ(got.y, -3);
    EXPECT_EQ(got.diameter, 20);
    EXPECT_EQ(got.start, 0.0);
    EXPECT_EQ(got.end, 90.0);
}

TEST(PointBuffers, GrowOnlyWhenNeededAndStartZeroed) {
    raster_entry_table table;
    ASSERT_EQ(load_raster_file(program_folder() / "rasterpaint.so", table), 0);
    auto o = make_draw_object(table, 20, 20);
    ASSERT_TRUE(o);
    geo_point* first = o->points.points.data();
    EXPECT_EQ(o->points.points.size(), 1024u);
    EXPECT_EQ(grow_points(*o, 1020), first);
    first[5] = {7, 7};
    geo_point* grown = grow_points(*o, 1021);
    EXPECT_EQ(o->points.capacity, 1021);
    EXPECT_EQ(o->points.points.size(), 1031u);
    EXPECT_EQ(grown[5].x, 0.0);
    geo_point* thread = grow_thread_points(*o, 3, 10);
    EXPECT_EQ(thread, o->thread_points[3].points.data());
    EXPECT_EQ(o->thread_points[3].points.size(), 20u);
    destroy_draw_object(std::move(o));

    // The canvas takes the memory as its block and releases it with itself.
    void* memory = std::calloc(1, 1064 + 8 * 8);
    auto ex = make_draw_object(table, 8, 8, memory);
    ASSERT_TRUE(ex);
    EXPECT_EQ(ex->points.capacity, 1022);
    EXPECT_EQ(ex->view.scale, 0.25);  // the 2 x 2 rectangle on 8 pixels
    destroy_draw_object(std::move(ex));
}

TEST(RasterBinding, PaintersDrawPixelsThroughTheBuiltLibrary) {
    raster_entry_table table;
    ASSERT_EQ(load_raster_file(program_folder() / "rasterpaint.so", table), 0);
    auto o = make_draw_object(table, 200, 100);
    ASSERT_TRUE(o);
    set_logic_rect(*o, 0, 0, 2, 1);  // 0.01 per pixel, origin at the bottom-left
    table._setBkC(o->canvas, 0);
    table._eraseAll(o->canvas);
    table._setC(o->canvas, 0x0000ff);
    shape_center_rect r{0, 0, 0.4, 0.2};
    draw_flash_shape(*o, {SHAPE_CENTER_RECT, 0, &r}, {1.0, 0.5});
    auto pixel = [&](int x, int y) { return o->canvas->row_table[y][x]; };
    EXPECT_NE(pixel(100, 50), 0);
    EXPECT_NE(pixel(81, 41), 0);
    EXPECT_EQ(pixel(78, 50), 0);
    EXPECT_EQ(pixel(100, 38), 0);

    std::vector<uint8_t> bgr(100 * 200 * 3);
    copy_bgr(*o, bgr.data(), 3, 200 * 3);
    // Top row first: canvas row 50 is output row 49, in red.
    const uint8_t* centre = &bgr[(49 * 200 + 100) * 3];
    EXPECT_EQ(centre[2], 0xff);
    EXPECT_EQ(centre[0], 0);
    destroy_draw_object(std::move(o));
}

TEST(RasterBinding, ArcShapesFillThroughTheBuiltLibrary) {
    raster_entry_table table;
    ASSERT_EQ(load_raster_file(program_folder() / "rasterpaint.so", table), 0);
    // A "D" whose round side has a pixel radius of 50 (sent whole) or 49
    // (sent as chords): both fill the cap and nothing beyond it.
    for (int radius_px : {50, 49}) {
        SCOPED_TRACE(radius_px);
        auto o = make_draw_object(table, 300, 200);
        ASSERT_TRUE(o);
        set_logic_rect_exact(*o, 0, 0, 3, 2);  // 0.01 per pixel
        o->view.ox = o->view.oy = 0;
        table._setC(o->canvas, 0x00ff00);
        const double r = radius_px * 0.01;
        std::vector<arc_vertex> v{{0, 0, 0, 0, 0, 0}, {0, 1, r, 2 * r, -90, 90}, {0, 0, 2 * r, 0, 0, 0}};
        shape_arc_polygon d{3, 0, v.data()};
        draw_line_shape(*o, {SHAPE_ARC_POLYGON, 0, &d});
        auto pixel = [&](int x, int y) { return o->canvas->row_table[y][x]; };
        EXPECT_NE(pixel(50, radius_px), 0);
        EXPECT_NE(pixel(100 + radius_px - 3, radius_px), 0);
        EXPECT_EQ(pixel(100 + radius_px + 3, radius_px), 0);

        // A stroked arc: its band is filled, its centre is not.
        shape_arc a{0.1, 2, 1, 1, 0, 180};
        draw_line_shape(*o, {SHAPE_ARC, 0, &a});
        EXPECT_NE(pixel(200, 150), 0);
        EXPECT_EQ(pixel(200, 100), 0);
        destroy_draw_object(std::move(o));
    }
}

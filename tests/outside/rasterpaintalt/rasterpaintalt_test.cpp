/*
 * Draws one sample picture through two raster libraries and requires the resulting canvases to
 * match byte for byte. Both are driven through the same table of entries, so draw_sample makes
 * identical calls on each. A last check expects a library that is absent to fail to bind and leave
 * its entry null.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dynlib/dynlib.h"
#include "raster_api.h"

using namespace dova::test;

namespace {

// The library is bound on the first call and kept for the life of the process, so the returned
// entries stay valid.
const raster_api& alt() {
    static dova::platform::dynamic_library lib;
    static raster_api api;
    static const int32_t code = api.bind(lib, "rasterpaintalt.so");
    EXPECT_EQ(code, dova::platform::bind_ok) << lib.error();
    return api;
}

// One picture of every kind of primitive.
void draw_sample(const raster_api& api, raster_canvas* c) {
    api.setC(c, 0x00FF00);
    int32_t poly[] = {5, 5, 60, 10, 30, 50, 0, 0};
    api.solidP(c, poly, 3);
    int32_t line[] = {2, 60, 70, 40};
    api.solidLineC(c, line, 2, 7);
    api.setC(c, 0x0000FF);
    raster_arc a = arc(40, 40, 30, 10, 200, 5);
    api.solidonlyarc(c, &a);
    raster_arc path[] = {vertex(50, 5), vertex(75, 5), arc(62, 5, 26, 0, 180)};
    api.solidarcPol(c, path, 3);
    api.sideC(c, 20, 20, 9);
}

}  // namespace

// The image writers create, draw and destroy their canvas through the
// alternative library: it must draw the same canvas record and pixels.
TEST(RasterPaintAlt, BindsTheSameEntriesAndDrawsTheSamePicture) {
    const auto& a = alt();
    ASSERT_NE(a.createObj, nullptr);
    // Differing versions show that two libraries are compared, not one with itself.
    EXPECT_NE(std::string(a.version()), std::string(raster().version()));
    test_canvas mine(80, 64, raster()), theirs(80, 64, a);
    draw_sample(raster(), mine);
    draw_sample(a, theirs);
    // Two blank canvases would also be equal, so something must have been drawn.
    EXPECT_GT(mine.count(), 0);
    EXPECT_EQ(mine.bytes(), theirs.bytes());
    EXPECT_EQ(theirs->stride, 80);
    EXPECT_EQ(theirs->bits, theirs->info + 1064);
    EXPECT_EQ(std::memcmp(mine->info, theirs->info, 1064), 0) << "same header and palette";
}

TEST(RasterPaintAlt, MonochromeLibraryIsNotShipped) {
    dova::platform::dynamic_library lib;
    raster_api api;
    EXPECT_EQ(api.bind(lib, "monopaint.so"), dova::platform::bind_library_missing);
    EXPECT_EQ(api.createObj, nullptr);
}

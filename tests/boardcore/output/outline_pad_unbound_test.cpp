#include <gtest/gtest.h>

#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "geometry/shape_list.h"
#include "output/outline_pad_record.h"

using namespace dova::boardcore;

// This program runs from a folder whose polycalc.so is a stand-in lacking a
// required entry, so every binding fails.

namespace {

TEST(OutlinePadUnbound, FailedBindingKeepsTheRecordAndGivesNoPath) {
    ASSERT_EQ(bind_polycalc(), 2);
    outline_pad_record filled;
    filled.width = 2.0;
    filled.height = 1.0;
    filled.angle = 30.0;
    filled.centre = {3, 4};
    filled.area = 1.84;
    filled.reference = {3.01, 4.02};
    filled.points = {{-1, -0.5}, {1, -0.5}, {1, 0.5}, {-1, 0.5}};
    filled.kind = pad_kind_polygon;
    const outline_pad_record before = filled;

    Tbase_shapeEx outline;
    outline.add_rect({0, 0}, {1, 0.5});
    EXPECT_FALSE(outline_to_pad_record(outline, filled));
    EXPECT_TRUE(filled == before);
    std::vector<geo_point> path = {{1, 1}};
    EXPECT_FALSE(outline_path_points(outline, path));
    EXPECT_TRUE(path.empty());
}

}  // namespace

/*
 * Checks the geometry of a row of pads laid out around a click point, from the count, width, gap
 * and angle to the points of each pad. The numbers are doubles that stand for whole values, so the
 * cases probe how counts, angles and shape codes are made whole. The sizes remembered for each
 * shape button and the wrapping step buttons are covered as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dialogs/annotation/image_pad_rows.h"

namespace {

// Averages the points that define a pad's middle: four corners for kind 6, the two stroke ends for
// kind 5, and for other kinds just the first point, which is a circle's centre.
geo_point Centre(const image_pad& pad) {
    double x = 0, y = 0;
    const std::size_t n = pad.kind == 6 ? 4 : pad.kind == 5 ? 2 : 1;
    for (std::size_t i = 0; i < n; ++i) {
        x += pad.data[2 * i];
        y += pad.data[2 * i + 1];
    }
    return {x / double(n), y / double(n)};
}

TEST(ImagePadRow, CountsAndOffsets) {
    struct row {
        const char* name;
        double count;
        double width;
        double gap;
        std::vector<double> xs;
    };
    // The pitch is the width plus gap_total divided by the number of pads: 0.1 + 0.2 / 4 = 0.15
    // for four, 0.1 + 0.3 / 3 = 0.2 for three. The row is centred on the click, so an even count
    // leaves no pad on it.
    const std::vector<row> rows = {
        {"1.1 is one pad on the click", 1.1, 0.1, 0.1, {1.0}},
        {"0 is one pad", 0, 0.1, 0.1, {1.0}},
        {"1.8 rounds to two", 1.8, 0.1, 0.2, {1.0 - 0.1, 1.0 + 0.1}},
        {"four pads, pitch 0.15", 4, 0.1, 0.2, {1 - 0.225, 1 - 0.075, 1 + 0.075, 1 + 0.225}},
        {"three pads, pitch 0.2", 3, 0.1, 0.3, {0.8, 1.0, 1.2}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        image_pad_params p;
        p.width = r.width;
        p.height = 0.05;
        p.count = r.count;
        p.gap_total = r.gap;
        p.shape_code = 1.1;
        const auto pads = ImagePadRow(p, {1.0, 2.0});
        ASSERT_EQ(pads.size(), r.xs.size());
        for (std::size_t i = 0; i < pads.size(); ++i) {
            EXPECT_EQ(pads[i].kind, 6);
            EXPECT_EQ(pads[i].count, 4);
            EXPECT_NEAR(Centre(pads[i]).x, r.xs[i], 1e-12);
            EXPECT_NEAR(Centre(pads[i]).y, 2.0, 1e-12);
            EXPECT_NEAR(pads[i].data[4] - pads[i].data[0], r.width, 1e-12);  // (W/2, H/2) - (-W/2, -H/2)
            EXPECT_NEAR(pads[i].data[3] - pads[i].data[1], 0.05, 1e-12);
        }
    }
}

TEST(ImagePadRow, AnglesInWholeDegrees) {
    struct row { double angle; double degrees; };
    // Angles are not rounded to the nearest degree: 12.7 gives 12. A value just under a whole one
    // still reaches it, so 44.95 gives 45 and -0.05 gives 0.
    for (const row& r : {row{44.95, 45}, row{12.7, 12}, row{90, 90}, row{-0.05, 0}}) {
        SCOPED_TRACE(r.angle);
        image_pad_params p;
        p.width = 0.1;
        p.height = 0.1;
        p.gap_total = 0.1;
        p.count = 2;
        p.angle = r.angle;
        p.shape_code = 3.1;
        const auto pads = ImagePadRow(p, {0, 0});
        ASSERT_EQ(pads.size(), 2u);
        // The pitch here is 0.1 + 0.1 / 2 = 0.15, which puts the two pads 0.075 either side of the
        // click.
        const double a = r.degrees * M_PI / 180;
        // The second pad sits at +p/2 = 0.075 along the turned row.
        EXPECT_NEAR(pads[1].data[0], 0.075 * std::cos(a), 1e-9);
        EXPECT_NEAR(pads[1].data[1], 0.075 * std::sin(a), 1e-9);
        EXPECT_EQ(pads[1].kind, 1);
        EXPECT_NEAR(pads[1].data[3] - pads[1].data[1], 0.05, 1e-12);  // circle point at + (0, W/2)
        EXPECT_DOUBLE_EQ(pads[1].data[2], pads[1].data[0]);
    }
}

TEST(ImagePadRow, ObroundStrokes) {
    struct row { double w, h; double x1, y1, x2, y2, stroke; };
    // The stroke is as wide as the shorter side and runs along the longer one. For 0.3 by 0.1 the
    // ends lie at (0.3 - 0.1) / 2 = 0.1 either side of the centre; equal sides give a stroke of no
    // length.
    for (const row& r : {row{0.3, 0.1, -0.1, 0, 0.1, 0, 0.1}, row{0.1, 0.3, 0, -0.1, 0, 0.1, 0.1},
                         row{0.2, 0.2, 0, 0, 0, 0, 0.2}}) {
        image_pad_params p;
        p.width = r.w;
        p.height = r.h;
        p.shape_code = 2.1;
        const auto pads = ImagePadRow(p, {0, 0});
        ASSERT_EQ(pads.size(), 1u);
        EXPECT_EQ(pads[0].kind, 5);
        // Three pairs: both stroke ends, then the stroke width stored twice.
        EXPECT_EQ(pads[0].count, 3);
        const std::vector<double> want = {r.x1, r.y1, r.x2, r.y2, r.stroke, r.stroke};
        ASSERT_EQ(pads[0].data.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(pads[0].data[i], want[i], 1e-12) << i;
    }
    image_pad_params p;
    // A code outside the three drawn shapes yields no pads.
    p.shape_code = 4.1;
    EXPECT_TRUE(ImagePadRow(p, {0, 0}).empty());
}

TEST(ImagePadRow, ShapeButtonsAndRememberedSizes) {
    const pad_size_keys keys = PadSizeKeys(11);
    EXPECT_EQ(keys.width, u"WW11");
    EXPECT_EQ(keys.height, u"HH11");
    const image_pad_params p = PadParamsForShape(11, 600, keys.default_width, keys.default_height);
    EXPECT_DOUBLE_EQ(p.width, 0.1);
    EXPECT_DOUBLE_EQ(p.height, 0.05);
    EXPECT_DOUBLE_EQ(p.gap_total, 0.1);
    EXPECT_DOUBLE_EQ(p.count, 1.1);
    EXPECT_EQ(int(p.shape_code + 0.1), 1);
    // Sizes are remembered in whole pixels: 0.1 * 600 = 60 and 0.05 * 600 = 30.
    EXPECT_EQ(RememberedPadSize(p, 600), (std::array<int, 2>{60, 30}));
    EXPECT_EQ(PadSizeKeys(13).default_width, 35);
    EXPECT_EQ(PadSizeKeys(12).height, u"HH12");
    // Button 14 has no keys to remember a size under, but it still has a default.
    EXPECT_TRUE(PadSizeKeys(14).width.empty());
    EXPECT_EQ(PadSizeKeys(14).default_width, 20);
}

TEST(ImagePadRow, StepButtonsWrap) {
    int index = 0;
    std::vector<double> shown;
    // The index advances before the value is read, so entry 0 (0.5) is seen last, after the wrap.
    for (int i = 0; i < 5; ++i) {
        index = NextStepIndex(index, move_steps.size());
        shown.push_back(move_steps[std::size_t(index)]);
    }
    EXPECT_EQ(shown, (std::vector<double>{1, 3, 8, 16, 0.5}));
    index = 0;
    std::vector<int> turns;
    for (int i = 0; i < 3; ++i) {
        index = NextStepIndex(index, rotate_steps.size());
        turns.push_back(rotate_steps[std::size_t(index)]);
    }
    EXPECT_EQ(turns, (std::vector<int>{45, 1, 90}));
}

}  // namespace

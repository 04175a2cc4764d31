// Fitting, zooming, panning and the coordinate transforms of a draw object.

#include <gtest/gtest.h>

#include "draw_object.h"
#include "recording_raster.h"

using namespace dova::paint;
using dova::test::recording_object;

namespace {

// The transform overwrites the points it is given, so the helper works on a local one and hands
// back whole canvas pixels.
geo_point to_canvas(const draw_object& o, double x, double y) {
    geo_point p{x, y};
    logical_to_canvas(o.view, &p, 1);
    return p;
}

}  // namespace

// The scale is logical units per pixel. The ratios are 10 / 1000 = 0.01 and 10 / 500 = 0.02, and
// the larger one wins so that both directions fit. The square then takes 500 of the 1000 columns,
// and half of the 500 left over becomes ox = 250.
TEST(ViewFit, FitsTheWiderRatioAndCentresTheRectangle) {
    recording_object o(1, 1000, 500);
    set_logic_rect(*o, 0, 0, 10, 10);
    EXPECT_DOUBLE_EQ(o->view.scale, 0.02);
    EXPECT_EQ(o->view.ox, 250);
    EXPECT_EQ(o->view.oy, 0);
    const geo_point p = to_canvas(*o, 5, 5);
    EXPECT_EQ(p.x, 500);
    EXPECT_EQ(p.y, 250);
    EXPECT_EQ(o->exact_zoom, 1);
}

// On a canvas 1000 pixels wide, a rectangle 5000 wide needs scale 5.0. The clamped fit stops at
// 1.01, the exact one keeps 5.0. Both have the floor 0.000001, which also covers an empty
// rectangle, whose ratio would be 0.
TEST(ViewFit, ClampedAndExactScales) {
    struct row {
        const char* name;
        double w;
        bool exact;
        double scale;
    } rows[] = {
        {"large clamped", 5000, false, 1.01},
        {"tiny clamped", 0.001, false, 0.000001},
        {"large exact", 5000, true, 5.0},
        {"tiny exact", 0.001, true, 0.000001},
        {"empty clamped", 0, false, 0.000001},
        {"empty exact falls back to the minimum", 0, true, 0.000001},
    };
    recording_object o(1, 1000, 1000);
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        r.exact ? set_logic_rect_exact(*o, 0, 0, r.w, r.w) : set_logic_rect(*o, 0, 0, r.w, r.w);
        EXPECT_NEAR(o->view.scale, r.scale, 1e-15);
        EXPECT_EQ(o->view.scale_x, o->view.scale);
    }
    // The first value is cut to whole millionths, 12.3456 to 12. The next two lie below 0.00001
    // and drop straight to the minimum: 9.9 millionths become 1, not 9.
    EXPECT_NEAR(clamp_scale(0.0000123456), 0.000012, 1e-15);
    EXPECT_NEAR(clamp_scale(0.0000099), 0.000001, 1e-15);
    EXPECT_NEAR(clamp_scale(0.000005), 0.000001, 1e-15);
}

TEST(ViewTransform, RoundsHalfAwayFromZero) {
    recording_object o(0.5);
    const geo_point a = to_canvas(*o, 5.25, -5.25);  // 10.5 and -10.5 pixels
    EXPECT_EQ(a.x, 11);
    EXPECT_EQ(a.y, -11);
    // 1.25 / 0.5 is 2.5 pixels and gives 3. Rounding halves to even would give 2 here and 10 for
    // the point above.
    EXPECT_EQ(to_pixel_length(o->view, 1.25), 3);
    EXPECT_EQ(round_half_away(2.5), 3);
    EXPECT_EQ(round_half_away(-2.5), -3);
    EXPECT_EQ(round_half_away(0), 0);
}

TEST(ViewTransform, WindowRoundTripStaysWithinAPixel) {
    recording_object o(1, 900, 700);
    set_logic_rect(*o, -3, 2, 7, 4);
    set_view_size(*o, 501, 333);
    // Window coordinates are whole pixels, so a round trip may lose up to one pixel, which is
    // view.scale in logical units. The odd view size also covers a centre that falls between
    // pixels.
    for (geo_point p : {geo_point{0, 0}, geo_point{1.234, 5.678}, geo_point{-2.5, 3.3}}) {
        geo_point q = p;
        logical_to_window(o->view, &q, 1);
        window_to_logical(o->view, &q, 1);
        EXPECT_NEAR(q.x, p.x, o->view.scale);
        EXPECT_NEAR(q.y, p.y, o->view.scale);
    }
    // Window rows run downwards: a higher logical point has a smaller row.
    geo_point low{0, 0}, high{0, 1};
    logical_to_window(o->view, &low, 1);
    logical_to_window(o->view, &high, 1);
    EXPECT_LT(high.y, low.y);
}

TEST(ViewSize, IsClampedToFiveAndTheCanvas) {
    recording_object o(1, 1000, 800);
    // A depth set by hand stands in for earlier zoom steps: a new view size must drop them, since
    // they were made for the old one.
    o->zoom_depth = 3;
    set_view_size(*o, 3, 100000);
    EXPECT_EQ(o->view.view_width, 5);
    EXPECT_EQ(o->view.view_height, 800);
    EXPECT_EQ(o->zoom_depth, 0);
}

TEST(ViewPan, MovesOffsetsAndCentresPoints) {
    recording_object o(0.01, 1000, 800);
    // The second argument picks the axis, 1 for ox and 2 for oy. The third is added in canvas
    // pixels, whatever the scale.
    move_offset(*o, 1, 10);
    move_offset(*o, 2, -4);
    EXPECT_EQ(o->view.ox, 10);
    EXPECT_EQ(o->view.oy, -4);
    move_to_middle(*o, 1.0, 2.0);
    const geo_point p = to_canvas(*o, 1.0, 2.0);
    EXPECT_EQ(p.x, 500);
    EXPECT_EQ(p.y, 400);
}

// A factor above 1 enlarges the scale and so shows more of the drawing. The opposite step must
// bring back the stored view itself, offsets included, because multiplying by 0.5 and rounding
// again could shift it by a pixel.
TEST(ViewZoom, StepsAtTheCentreAreUndoneByTheOppositeStep) {
    recording_object o(1, 1000, 800);
    set_logic_rect(*o, 0, 0, 10, 8);
    zoom(*o, 2.0, 500, 400);
    const view_transform first = o->view;
    EXPECT_EQ(o->zoom_depth, 1);
    zoom(*o, 2.0, 500, 400);
    EXPECT_EQ(o->zoom_depth, 2);
    // One pixel off the centre (500, 400) still counts as the centre, so this undoes the last step
    // instead of recentring the view.
    zoom(*o, 0.5, 501, 399);
    EXPECT_EQ(o->zoom_depth, 1);
    EXPECT_EQ(o->view.scale, first.scale);
    EXPECT_EQ(o->view.ox, first.ox);
    EXPECT_EQ(o->view.oy, first.oy);
}

TEST(ViewZoom, AwayFromTheCentreThePointUnderTheCursorMovesToTheCentre) {
    recording_object o(1, 1000, 800);
    set_logic_rect(*o, 0, 0, 10, 8);
    // The logical point must be taken before zooming, as the zoom changes the transform that finds
    // it.
    geo_point under{600, 400};
    window_to_logical(o->view, &under, 1);
    zoom(*o, 0.5, 600, 400);
    EXPECT_EQ(o->zoom_depth, 1);
    const geo_point p = to_canvas(*o, under.x, under.y);
    EXPECT_NEAR(p.x, 500, 1);
    EXPECT_NEAR(p.y, 400, 1);
}

TEST(ViewZoom, LimitsAndCommands) {
    recording_object o(1, 1000, 1000);
    set_logic_rect(*o, 0, 0, 5000, 5000);  // scale 1.01
    // At the centre the limit of 1.01 holds, and a step that changes nothing must leave no entry
    // in the history.
    zoom(*o, 2.0, 500, 500);
    EXPECT_EQ(o->view.scale, 1.01);
    EXPECT_EQ(o->zoom_depth, 0);
    zoom(*o, 2.0, 100, 100);  // away from the centre, exact after fitting
    EXPECT_DOUBLE_EQ(o->view.scale, 2.02);
    zoom(*o, 0, -2, -2);
    set_logic_rect(*o, 0, 0, 5000, 5000);
    // The position (-2, -2) marks a command rather than a zoom step. After it the same off-centre
    // step is held at 1.01 instead of reaching 2.02. It is given again after the refit so that it
    // applies to the freshly fitted view.
    zoom(*o, 0, -2, -2);
    zoom(*o, 2.0, 100, 100);
    EXPECT_DOUBLE_EQ(o->view.scale, 1.01);

    // The position (-1, -1) makes the first argument the scale itself and puts the origin at
    // canvas pixel (0, 0). The next step multiplies it without the limit: 3.5 * 1.5 = 5.25.
    zoom(*o, 3.5, -1, -1);
    EXPECT_EQ(o->view.scale, 3.5);
    EXPECT_EQ(o->view.ox, 0);
    EXPECT_EQ(o->view.oy, 0);
    zoom(*o, 1.5, 100, 100);
    EXPECT_EQ(o->view.scale, 5.25);
}

TEST(ViewZoom, AFullHistoryDropsItsOldestStep) {
    recording_object o(1, 1000, 1000);
    set_logic_rect(*o, 0, 0, 1, 1);
    // The fit gives scale 0.001, and 41 steps of 1.1 raise it to about 0.05, well under 1.01, so
    // the limit stops none of the steps and each one enters the history.
    for (int i = 0; i < 41; ++i) zoom(*o, 1.1, 500, 500);
    EXPECT_EQ(o->zoom_depth, zoom_history_size);
    const double newest = o->view.scale;
    EXPECT_EQ(o->zoom_history[zoom_history_size - 1].scale, newest);
    zoom(*o, 0.9, 500, 500);  // undo goes back to the step before the newest
    EXPECT_EQ(o->zoom_depth, zoom_history_size - 1);
    EXPECT_EQ(o->view.scale, o->zoom_history[zoom_history_size - 2].scale);
}

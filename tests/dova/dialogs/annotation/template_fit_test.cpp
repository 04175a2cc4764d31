// The template's pixels snapped onto synthetic 600-DPI pictures whose
// black pixels are the template's own, moved or turned by a known amount.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "dialogs/annotation/template_fit.h"

namespace {

constexpr int dpi = 600;
constexpr int side = 400;  // picture [pixels]

struct fit_picture {
    pad_picture picture;
    std::vector<pixel_point> points;  // the template's pixels
    geo_point origin{};               // the template origin [inches]

    // A white picture with a template rectangle of w x h pixels about
    // (cx, cy) drawn into the mask and collected.
    fit_picture(int cx, int cy, int w, int h) {
        picture.image = image24::make(side, side);
        std::fill(picture.image->bytes.begin(), picture.image->bytes.end(), 255);
        picture.dpi = dpi;
        EXPECT_TRUE(picture.PreparePadMask());
        const std::array<int, 2> corners[] = {
            {cx - w / 2, cy - h / 2}, {cx + w / 2, cy - h / 2}, {cx + w / 2, cy + h / 2}, {cx - w / 2, cy + h / 2}};
        picture.DrawMaskPolygon(corners);
        points = CollectTemplatePixels(*picture.mask, picture.box);
        origin = {double(cx) / dpi, double(side - cy) / dpi};
    }
    // The template's pixels painted black in the picture, moved or turned first.
    void paint(int dx, int dy, double turn = 0.0) {
        std::vector<pixel_point> p = points;
        RotatePixelPoints(origin.x * dpi, side - origin.y * dpi, p, turn);
        for (const pixel_point& q : p) {
            std::uint8_t* px = picture.image->pixel(q[0] + dx, q[1] + dy);
            px[0] = px[1] = px[2] = 0;
        }
    }
    template_fit_frame frame(geo_point cursor, double angle = 0.0) const {
        return {&*picture.image, dpi, origin, cursor, angle};
    }
};

TEST(TemplatePixels, TheCopyKeepsAtMost30000PixelsAndGreysEveryOne) {
    fit_picture f(150, 150, 20, 10);
    EXPECT_EQ(f.points.size(), 200u);
    EXPECT_EQ(f.picture.mask->pixel(150, 150)[0], 128);

    fit_picture big(200, 200, 210, 200);
    EXPECT_EQ(big.points.size(), template_pixel_cap);
    int grey = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) grey += big.picture.mask->pixel(x, y)[0] == 128;
    EXPECT_EQ(grey, 210 * 200);
}

TEST(TemplatePixels, TurnsRoundToTheNearestPixelWithoutShrinking) {
    std::vector<pixel_point> p{{13, 10}, {10, 12}};
    RotatePixelPoints(10.5, 10.5, p, 90.0);
    EXPECT_EQ(p[0], (pixel_point{11, 13}));
    EXPECT_EQ(p[1], (pixel_point{9, 10}));
    // A degree moves points 20 pixels out by a third of a pixel: they stay.
    std::vector<pixel_point> q{{30, 10}, {-10, 10}};
    RotatePixelPoints(10.0, 10.0, q, 1.0);
    EXPECT_EQ(q[0], (pixel_point{30, 10}));
    EXPECT_EQ(q[1], (pixel_point{-10, 10}));
    std::vector<pixel_point> r{{13, 10}};
    RotatePixelPoints(10.5, 10.5, r, 1e-5);
    EXPECT_EQ(r[0], (pixel_point{13, 10}));
}

TEST(ShiftFit, RecoversTheTemplatesOffsetOnThePicture) {
    fit_picture f(200, 200, 40, 20);
    // The picture's pad lies 4 columns right of and 1 row above the copy,
    // and the cursor half a pixel below it: the first trials landing there
    // are 3.5 columns and -2 rows.
    f.paint(4, -1);
    const geo_point cursor{f.origin.x, f.origin.y - 0.5 / dpi};
    const shift_fit_result r = ShiftFit(f.frame(cursor), f.points);
    EXPECT_EQ(r.l, 3.5);
    EXPECT_EQ(r.j, -2.0);
    EXPECT_EQ(r.count, int(f.points.size()));
    EXPECT_NEAR(r.position.x, f.origin.x + 3.5 / dpi, 1e-12);
    EXPECT_NEAR(r.position.y, f.origin.y + 1.5 / dpi, 1e-12);

    // Beyond 11 pixels the pad is not reached: the best is what overlaps.
    fit_picture far(200, 200, 40, 20);
    far.paint(30, 0);
    const shift_fit_result none = ShiftFit(far.frame(far.origin), far.points);
    EXPECT_EQ(none.l, 10.5);  // 10.5 and 11 both shift by 11: the first wins
    EXPECT_LT(none.count, int(far.points.size()));
}

TEST(ShiftFit, AnUnmarkedPictureKeepsTheCursorAndTheAngle) {
    fit_picture f(200, 200, 40, 20);
    const geo_point cursor{f.origin.x + 0.01, f.origin.y - 0.02};
    const shift_fit_result s = ShiftFit(f.frame(cursor, 12.0), f.points);
    EXPECT_EQ(s.l, 0.0);
    EXPECT_EQ(s.j, 0.0);
    EXPECT_EQ(s.count, 0);
    EXPECT_NEAR(s.position.x, cursor.x, 1e-12);
    EXPECT_NEAR(s.position.y, cursor.y, 1e-12);
    const turn_fit_result t = TurnFit(f.frame(cursor, 12.0), f.points);
    EXPECT_EQ(t.j, 0);
    EXPECT_EQ(t.angle, 12.0);
}

TEST(TurnFit, RecoversTheTurnOfThePictureWithinItsRange) {
    struct turn_case {
        double template_angle;
        double picture_turn;   // of the template's pixels, as the fit turns them
        double expected_angle;  // the template angle after the fit
    };
    // The trials turn by -60 to 60 less the template angle: with 30, from -90 to 30.
    const turn_case cases[] = {{0.0, -7.0, 7.0}, {30.0, -85.0, 85.0}, {30.0, 25.0, -25.0}, {0.0, 40.0, -40.0}};
    for (const turn_case& c : cases) {
        fit_picture f(200, 200, 80, 30);
        f.paint(0, 0, c.picture_turn);
        const turn_fit_result r = TurnFit(f.frame(f.origin, c.template_angle), f.points);
        EXPECT_EQ(r.angle, c.expected_angle) << "picture turned by " << c.picture_turn;
        EXPECT_EQ(r.best, int(f.points.size()) - 0) << "picture turned by " << c.picture_turn;
    }
    // 45 lies outside -90..30: the fit ends somewhere else.
    fit_picture f(200, 200, 80, 30);
    f.paint(0, 0, 45.0);
    EXPECT_NE(TurnFit(f.frame(f.origin, 30.0), f.points).angle, -45.0);
}

TEST(TurnFit, FindsAPadDrawnTurnedSevenDegreesCounterClockwise) {
    fit_picture f(200, 200, 80, 30);
    // The pad filled as a polygon turned 7 degrees on the board (rows count down).
    pad_picture scratch;
    scratch.image = image24::make(side, side);
    ASSERT_TRUE(scratch.PreparePadMask());
    const double a = 7.0 * 3.141592653589793 / 180.0;
    std::vector<std::array<int, 2>> corners;
    for (auto [dx, dy] : {std::pair{-40.0, -15.0}, {40.0, -15.0}, {40.0, 15.0}, {-40.0, 15.0}})
        corners.push_back({int(std::lround(200 + std::cos(a) * dx + std::sin(a) * dy)),
                           int(std::lround(200 - std::sin(a) * dx + std::cos(a) * dy))});
    scratch.DrawMaskPolygon(corners);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (scratch.mask->pixel(x, y)[0] == 255) std::fill_n(f.picture.image->pixel(x, y), 3, 0);
    const turn_fit_result r = TurnFit(f.frame(f.origin), f.points);
    EXPECT_NEAR(r.angle, 7.0, 1.0);
}

}  // namespace

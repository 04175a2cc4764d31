// Search similar over synthetic 600-DPI pictures of chip pads: the template
// drawn into the pad mask as the window draws the selection, the picture's
// pads black (with speckles), and the places found checked against the
// pads drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "dialogs/annotation/region_search.h"

namespace {

constexpr int dpi = 600;
constexpr int pad_long = 36;   // 0.06 in
constexpr int pad_short = 18;  // 0.03 in
constexpr int pad_gap = 24;    // 0.04 in between the two pads of a pair

// Pixel rectangle, columns x0..x1 and rows y0..y1 inclusive.
struct pixel_rect {
    int x0, y0, x1, y1;
    double cx() const { return (x0 + x1) / 2.0; }
    double cy() const { return (y0 + y1) / 2.0; }
};

// A chip's two pads about (cx, cy): upright pads side by side, or (turned)
// lying pads one above the other.
std::array<pixel_rect, 2> chip(int cx, int cy, bool turned) {
    const int reach = pad_gap / 2 + pad_short;
    if (!turned)
        return {pixel_rect{cx - reach, cy - pad_long / 2, cx - reach + pad_short - 1, cy + pad_long / 2 - 1},
                pixel_rect{cx + pad_gap / 2, cy - pad_long / 2, cx + reach - 1, cy + pad_long / 2 - 1}};
    return {pixel_rect{cx - pad_long / 2, cy - reach, cx + pad_long / 2 - 1, cy - reach + pad_short - 1},
            pixel_rect{cx - pad_long / 2, cy + pad_gap / 2, cx + pad_long / 2 - 1, cy + reach - 1}};
}

class SearchSimilarPicture : public ::testing::Test {
protected:
    pad_picture picture;
    std::vector<pixel_rect> board;  // objects on the board, drawn in step 6

    void make(int w, int h) {
        picture.image = image24::make(w, h);
        std::fill(picture.image->bytes.begin(), picture.image->bytes.end(), 255);
        picture.dpi = dpi;
        ASSERT_TRUE(picture.PreparePadMask());
    }
    void black(const pixel_rect& r) {
        for (int y = r.y0; y <= r.y1; ++y)
            for (int x = r.x0; x <= r.x1; ++x) std::fill_n(picture.image->pixel(x, y), 3, 0);
    }
    // Into the mask as board polygons are: through the corners of the
    // pixels' outline, filling the pixels whose centres lie inside.
    void draw(const pixel_rect& r) {
        const std::array<int, 2> corners[] = {{r.x0, r.y0}, {r.x1 + 1, r.y0}, {r.x1 + 1, r.y1 + 1}, {r.x0, r.y1 + 1}};
        picture.DrawMaskPolygon(corners);
    }
    // The selection: drawn as the template and kept as a board object.
    void select(const pixel_rect& r) {
        draw(r);
        board.push_back(r);
    }
    similar_search search() {
        return SearchSimilar(picture, [&] {
            for (const pixel_rect& r : board) draw(r);
        });
    }
    // White speckles inside the pads and lone black pixels around them;
    // answers how many of each were made.
    std::array<int, 2> speckle(unsigned seed, int count) {
        std::array<int, 2> made{};
        std::mt19937 random(seed);
        image24& im = *picture.image;
        std::uniform_int_distribution<int> xs(8, im.width - 9), ys(8, im.height - 9);
        for (int i = 0; i < count; ++i) {
            const int x = xs(random), y = ys(random);
            std::uint8_t* p = im.pixel(x, y);
            if (p[0] == 0) {
                // Inside a pad only, where the hole closing fills it again.
                bool inner = true;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) inner = inner && im.pixel(x + dx, y + dy)[0] == 0;
                if (inner) std::fill_n(p, 3, 255), ++made[0];
                continue;
            }
            bool lone = true;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) lone = lone && im.pixel(x + dx, y + dy)[0] != 0;
            if (lone) std::fill_n(p, 3, 0), ++made[1];
        }
        return made;
    }
    static geo_point board_point(double cx, double cy, int height) { return {cx / dpi, (height - cy - 1) / dpi}; }
};

TEST_F(SearchSimilarPicture, ChipPairsAtBothTurnsAreFoundByATwoPadTemplate) {
    make(900, 500);
    std::vector<std::array<pixel_rect, 2>> chips;
    for (int i = 0; i < 5; ++i) {
        chips.push_back(chip(100 + 150 * i, 120, false));
        chips.push_back(chip(100 + 150 * i, 330, true));
    }
    for (const auto& c : chips)
        for (const pixel_rect& r : c) black(r);
    // The pair marked by hand, with its board pads over it.
    const auto own = chip(820, 440, false);
    for (const pixel_rect& r : own) {
        black(r);
        select(r);
    }
    const std::array<int, 2> specks = speckle(7, 6000);
    EXPECT_GT(specks[0], 50);
    EXPECT_GT(specks[1], 1000);

    const similar_search s = search();
    EXPECT_EQ(s.template_regions, 2);
    ASSERT_EQ(s.places.size(), 33u) << "the template's triple and ten places";
    const geo_point ref = board_point((own[0].cx() + own[1].cx()) / 2, own[0].cy(), 500);
    EXPECT_NEAR(s.places[0], ref.x, 0.5 / dpi);
    EXPECT_NEAR(s.places[1], ref.y, 0.5 / dpi);
    EXPECT_NEAR(s.places[2], 0.0, 0.5);
    for (const auto& c : chips) {
        const bool turned = c[0].x0 == c[1].x0;
        const geo_point want = board_point((c[0].cx() + c[1].cx()) / 2, (c[0].cy() + c[1].cy()) / 2, 500);
        int hits = 0;
        for (std::size_t i = 3; i < s.places.size(); i += 3) {
            if (std::abs(s.places[i] - want.x) > 0.5 / dpi || std::abs(s.places[i + 1] - want.y) > 0.5 / dpi) continue;
            ++hits;
            const double a = s.places[i + 2];
            if (turned) EXPECT_NEAR(std::fmod(a, 180.0), 90.0, 0.5) << a;
            else EXPECT_TRUE(std::abs(a) <= 0.5 || std::abs(a - 180.0) <= 0.5) << a;
        }
        EXPECT_EQ(hits, 1) << "the chip at " << want.x << ", " << want.y;
    }
    // Again with the copies on the board: nothing is left to find.
    for (const auto& c : chips) board.insert(board.end(), c.begin(), c.end());
    ASSERT_TRUE(picture.PreparePadMask());
    for (const pixel_rect& r : own) draw(r);
    EXPECT_EQ(search().found(), 0);
}

TEST_F(SearchSimilarPicture, AOnePadTemplateFindsEverySinglePadWithItsTurn) {
    make(600, 300);
    std::vector<pixel_rect> pads;
    for (int i = 0; i < 3; ++i) {
        for (const pixel_rect& r : chip(80 + 150 * i, 90, false)) pads.push_back(r);
        for (const pixel_rect& r : chip(80 + 150 * i, 210, true)) pads.push_back(r);
    }
    for (const pixel_rect& r : pads) black(r);
    select(pads[0]);
    const similar_search s = search();
    ASSERT_EQ(s.found(), int(pads.size()) - 1);
    for (std::size_t k = 1; k < pads.size(); ++k) {
        const geo_point want = board_point(pads[k].cx(), pads[k].cy(), 300);
        const bool lying = pads[k].x1 - pads[k].x0 > pads[k].y1 - pads[k].y0;
        int hits = 0;
        for (std::size_t i = 3; i < s.places.size(); i += 3) {
            if (std::abs(s.places[i] - want.x) > 0.5 / dpi || std::abs(s.places[i + 1] - want.y) > 0.5 / dpi) continue;
            ++hits;
            const double quarter = std::remainder(s.places[i + 2], 180.0);
            EXPECT_NEAR(std::abs(quarter), lying ? 90.0 : 0.0, 0.5) << s.places[i + 2];
        }
        EXPECT_EQ(hits, 1) << "pad " << k;
    }
}

TEST_F(SearchSimilarPicture, OnePlaceIsAPlaceAndThreeTemplateShapesAreNone) {
    make(300, 200);
    const pixel_rect a{40, 40, 40 + pad_short - 1, 40 + pad_long - 1}, b{200, 100, 200 + pad_short - 1, 100 + pad_long - 1};
    black(a);
    black(b);
    select(a);
    const similar_search one = search();
    EXPECT_EQ(one.found(), 1);

    ASSERT_TRUE(picture.PreparePadMask());
    board.clear();
    select(a);
    select(b);
    select({100, 150, 130, 170});
    const similar_search three = search();
    EXPECT_EQ(three.template_regions, 3);
    EXPECT_TRUE(three.places.empty());

    ASSERT_TRUE(picture.PreparePadMask());
    board.clear();
    EXPECT_EQ(search().template_regions, 0);
}

TEST_F(SearchSimilarPicture, RegionsAtTheBorderAndLonePixelsAreNoRegions) {
    make(200, 200);
    const pixel_rect own{60, 60, 60 + pad_short - 1, 60 + pad_long - 1};
    black(own);
    select(own);
    // A pad within five pixels of the left border, another just inside it.
    black({0, 20, 4, 20 + pad_long - 1});
    black({120, 120, 120 + pad_short - 1, 120 + pad_long - 1});
    std::fill_n(picture.image->pixel(150, 40), 3, 0);
    std::fill_n(picture.image->pixel(30, 150), 3, 0);
    const similar_search s = search();
    ASSERT_EQ(s.found(), 1);
    EXPECT_NEAR(s.places[3], (120 + 120 + pad_short - 1) / 2.0 / dpi, 1e-9);

    // Tracing alone: the lone pixel's outline is one point, a 3 x 2 block's six.
    image24& m = *picture.mask;
    std::fill(m.bytes.begin(), m.bytes.end(), 0);
    std::fill_n(m.pixel(50, 50), 3, mask_candidate);
    for (int y = 100; y < 102; ++y)
        for (int x = 100; x < 103; ++x) std::fill_n(m.pixel(x, y), 3, mask_candidate);
    picture.box = {5, 195, 5, 195};
    std::vector<contour> found;
    FindMaskRegions(picture, true, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].size(), 6u);
    EXPECT_EQ(found[0][0], (pixel_point{102, 100}));
    EXPECT_EQ(m.pixel(102, 101)[0], 255) << "the outline itself is painted, so it is traced once";
}

TEST(RegionShapes, ALongContourIsMeasuredOnItsHull) {
    // A 30-degree bar whose outline holds more points than the smallest
    // rectangle takes whole.
    contour c;
    for (int i = 0; i < 3000; ++i) c.push_back({i / 2, i / 4});
    for (int i = 3000; i-- > 0;) c.push_back({i / 2 - 3, i / 4 + 5});
    ASSERT_GT(c.size(), 5000u);
    const RegionShape r = DescribeRegion(c);
    EXPECT_NEAR(std::remainder(r.angle, 180.0), std::atan2(750.0, 1500.0) * 57.29577951308232, 1.0);
    EXPECT_GT(r.long_side, 1600.0);
    EXPECT_LT(r.short_side, 10.0);
}

TEST(RegionShapes, LargerRegionsJoinInLaterRounds) {
    RegionShape t;
    t.area = 100.0;
    t.long_side = 20.0;
    t.short_side = 5.0;
    std::vector<RegionShape> templates{t};
    RegionShape larger = t;
    larger.area = 120.0;  // 20 % more area: within 26 %, not 13 %
    larger.long_side = 21.0;
    larger.short_side = 5.2;
    RegionShape wide = t;
    wide.short_side = 6.2;  // sides 24 % off join in round 3
    std::vector<RegionShape> candidates{larger, wide};
    GroupSimilarRegions(templates, candidates, 1);
    EXPECT_TRUE(templates[0].members.empty());
    GroupSimilarRegions(templates, candidates, 2);
    ASSERT_EQ(templates[0].members.size(), 1u);
    EXPECT_EQ(templates[0].members[0].level, 2);
    EXPECT_FALSE(templates[0].members[0].matched);
    EXPECT_TRUE(candidates[0].matched);
    GroupSimilarRegions(templates, candidates, 3);
    ASSERT_EQ(templates[0].members.size(), 2u);
    EXPECT_EQ(templates[0].members[1].level, 3);
}

TEST(RegionShapes, PairsWithinSixPercentOfTheDistanceAndTheirAngles) {
    const auto member = [](double x, double y) {
        RegionShape r;
        r.centre = {x, y};
        r.level = 1;
        return r;
    };
    std::vector<RegionShape> templates(2);
    const double d = 40.0;
    const double tilt = -0.3 * 3.141592653589793 / 180.0;
    const double turn = 200.0 * 3.141592653589793 / 180.0;
    templates[0].members = {member(100, 100), member(300, 100), member(500, 100)};
    templates[1].members = {member(100 + d * 1.07, 100),  // 7 % off: not paired
                            member(100 + d * std::cos(tilt), 100 + d * std::sin(tilt)),
                            member(300 + d * std::cos(turn), 100 + d * std::sin(turn))};
    std::vector<double> out;
    PairRegionMatches(templates, d, 0.0, 1000, dpi, out, 1);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[2], 0.0) << "359.7 degrees is unturned";
    EXPECT_NEAR(out[5], 200.0, 1e-9);
    EXPECT_NEAR(out[0], (200 + d * std::cos(tilt)) / 2 / dpi, 1e-12);
    EXPECT_NEAR(out[1], (1000 - (200 + d * std::sin(tilt)) / 2 - 1) / dpi, 1e-12);
    EXPECT_FALSE(templates[1].members[0].matched);
    // Members of a later round wait for it.
    templates[0].members[2].level = 2;
    templates[1].members[0] = member(500 + d, 100);
    templates[1].members[0].level = 2;
    PairRegionMatches(templates, d, 0.0, 1000, dpi, out, 1);
    EXPECT_EQ(out.size(), 6u);
    PairRegionMatches(templates, d, 0.0, 1000, dpi, out, 2);
    EXPECT_EQ(out.size(), 9u);
}

}  // namespace

// The pad pattern search over pads laid out in code, outlines compared
// through the built polycalc, at the tolerances the placement-guided
// extraction sets (0.01 mm, 0.01 mm, 0.02 mm).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <sstream>

#include "geometry/pad_recognition.h"
#include "model/trace_signature.h"
#include "output/cad/pad_pattern_search.h"
#include "output/polycalc_operations.h"
#include "pad_layouts.h"

using namespace dova::boardcore;
using dova::test::pad_def;
using dova::test::pad_form;
using dova::test::place;
using dova::test::placed_centre;
using dova::test::plain_items;

namespace {

// Item coordinates are in inches, so the 0.01 mm is converted once here.
constexpr double search_tolerance = 0.01 / 25.4;

// The tolerances are shared by the whole program. The fixture saves three of them, sets those of
// the extraction for one test and puts the old ones back, so that tests do not depend on their
// order.
class PadPatternSearch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(bind_polycalc_operations(), 0);
        // The old values have to be read before set_pattern_tolerances overwrites them below.
        size_ = shape_match_tolerance();
        position_ = match_position_tolerance;
        area_ = match_area_tolerance;
        set_pattern_tolerances(search_tolerance);
    }
    void TearDown() override {
        set_shape_match_tolerance(size_);
        match_position_tolerance = position_;
        match_area_tolerance = area_;
    }

    // Runs the search of the template among the candidates.
    pad_pattern_matcher& search(const item_list& templ, const item_list& candidates) {
        // A fresh matcher drops the placements and classes of an earlier search, as some tests
        // search more than once.
        m = pad_pattern_matcher{};
        // The matcher gets plain pointers, so both item lists must stay alive as long as its
        // results are looked into.
        m.template_items = plain_items(templ);
        m.candidate_items = plain_items(candidates);
        m.run();
        return m;
    }

    pad_pattern_matcher m;

private:
    double size_ = 0, position_ = 0, area_ = 0;
};

double turn_difference(double a, double b) {
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d < -180.0) d += 360.0;
    return std::fabs(d);
}

// Compares items by identity: the order in which they were matched, and an item listed twice, make
// no difference.
std::set<const gbr_item*> as_set(const std::vector<gbr_item*>& items) { return {items.begin(), items.end()}; }

// Every found placement puts each template pad centre on a matched pad
// centre: the rotation and translation say where the template lies.
void expect_placements_map_template(const pad_pattern_matcher& m, const std::vector<pad_def>& pads) {
    for (int32_t k = 0; k < m.placement_count(); ++k) {
        for (const pad_def& p : pads) {
            // The template is only turned here, because placed_centre takes its shift in
            // millimetres while translation(k) is in inches; the next line adds that. Without
            // placements the loop checks nothing, so callers test the count first.
            geo_point c = placed_centre(p, m.rotation(k), 0, 0);
            c = {c.x + m.translation(k).x, c.y + m.translation(k).y};
            const bool hit = std::any_of(m.matched_items.begin(), m.matched_items.end(), [&](const gbr_item* i) {
                // The middle of the bounds is the pad's centre only because rectangles, rounds and
                // obrounds are symmetric about it at any angle. An L-shaped pad could not be
                // checked this way.
                const geo_rect& b = i->bounds;
                return std::fabs((b.x1 + b.x2) / 2 - c.x) < 1e-6 && std::fabs((b.y1 + b.y2) / 2 - c.y) < 1e-6;
            });
            EXPECT_TRUE(hit) << "placement " << k << ": no matched pad at the template pad (" << p.x << ", " << p.y
                             << ")";
        }
    }
}

TEST_F(PadPatternSearch, OneRoundPadFindsEveryFreeCandidateOfItsSize) {
    const std::vector<pad_def> templ{{pad_form::round, 0, 0, 1.0, 1.0}};
    item_list t, c;
    place(templ, 0, 0, 0, t);
    place(templ, 0, 5, 0, c);
    place(templ, 0, 5, 7, c);
    place(templ, 0, -3, 2, c);
    place({{pad_form::round, 0, 0, 1.05, 1.05}}, 0, 9, 9, c);  // beyond the size tolerance
    place({{pad_form::rect, 0, 0, 1.0, 1.0}}, 0, 12, 0, c);    // another form
    search(t, c);
    ASSERT_EQ(m.placement_count(), 3);
    // A round pad looks the same at any angle, so its placements are expected with no turn.
    for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(m.rotation(k), 0.0);
    EXPECT_EQ(as_set(m.matched_items), (std::set<const gbr_item*>{c[0].get(), c[1].get(), c[2].get()}));
    EXPECT_EQ(c[3]->mark, 0);
    EXPECT_EQ(c[0]->mark, 1) << "matched in the first pass";
}

TEST_F(PadPatternSearch, TranslatedRectanglesGiveOnePlacementInTheFirstPass) {
    const std::vector<pad_def> templ{{pad_form::rect, 0, 0, 1.2, 0.8}, {pad_form::rect, 3, 0, 1.2, 0.8}};
    item_list t, c;
    place(templ, 0, 0, 0, t);
    place(templ, 0, 10, 4, c);
    m.template_items = plain_items(t);
    m.candidate_items = plain_items(c);
    // The two steps of the first pass are called by hand to see their result before the second
    // pass. The classes have to be prepared before the translations are searched.
    m.prepare_by_shape_and_angle();
    ASSERT_EQ(m.classes.size(), 1u) << "two equal pads: one class";
    m.search_translations();
    ASSERT_EQ(m.placement_count(), 1);
    EXPECT_EQ(m.rotation(0), 0.0);
    EXPECT_NEAR(m.translation(0).x, 10 / 25.4, 1e-12);
    EXPECT_NEAR(m.translation(0).y, 4 / 25.4, 1e-12);
    // A placement takes three entries in placements, so index 2 is the last entry of the first
    // one.
    EXPECT_EQ(m.placements[2].x, m.translation(0).x) << "the reference pair repeats the translation";

    // The same items go through a full search, although the first pass may have left marks on
    // them; the copy must still be found just once.
    search(t, c);
    EXPECT_EQ(m.placement_count(), 1) << "the second pass finds nothing more";
}

TEST_F(PadPatternSearch, TurnedCandidatesAreFoundOnlyByTheSecondPass) {
    const std::vector<pad_def> templ{{pad_form::rect, 0, 0, 1.6, 0.8}, {pad_form::rect, 2.5, 0.4, 1.0, 0.6},
                                     {pad_form::round, 1, 2, 0.7, 0.7}};
    for (const double angle : {0.1, 0.5, 30.0, 90.0, 135.25, 200.0, 359.8}) {
        SCOPED_TRACE(angle);
        item_list t, c;
        place(templ, 0, 0, 0, t);
        place(templ, angle, 7, -3, c);
        m = pad_pattern_matcher{};
        m.template_items = plain_items(t);
        m.candidate_items = plain_items(c);
        m.prepare_by_shape_and_angle();
        m.search_translations();
        // The first pass groups pads by shape and angle. The round pad may still fit, but the
        // turned rectangles do not, so no whole template is found.
        EXPECT_EQ(m.placement_count(), 0) << "angles differ by 0.1 degree or more";
        search(t, c);
        ASSERT_EQ(m.placement_count(), 1);
        // Angles are compared modulo a full turn, as 359.8 and -0.2 are equally good answers.
        EXPECT_LT(turn_difference(m.rotation(0), angle), 1e-6);
        EXPECT_EQ(as_set(m.matched_items), as_set(plain_items(c)));
        expect_placements_map_template(m, templ);
    }
}

TEST_F(PadPatternSearch, TheTemplateTwiceGivesTwoPlacements) {
    const std::vector<pad_def> templ{{pad_form::rect, 0, 0, 1.6, 0.8}, {pad_form::obround, 0, 3, 2.0, 0.9}};
    item_list t, c;
    place(templ, 0, 0, 0, t);
    place(templ, 0, 10, 0, c);
    place(templ, 90, -10, 5, c);
    search(t, c);
    // Three entries for each of two placements. One copy is unturned and the other turned by 90
    // degrees, so a single search has to report both kinds.
    EXPECT_EQ(m.placements.size(), 6u);
    EXPECT_EQ(m.placement_count(), 2);
    EXPECT_EQ(as_set(m.matched_items), as_set(plain_items(c)));
}

TEST_F(PadPatternSearch, SizeBeyondTheToleranceJoinsNoClass) {
    const std::vector<pad_def> templ{{pad_form::rect, 0, 0, 1.6, 0.8}, {pad_form::rect, 3, 0, 1.6, 0.8}};
    // 0.011 mm lies just beyond the 0.01 mm size tolerance and tests the limit closely; the other
    // steps are plainly outside.
    for (const double grow : {0.011, 0.02, 0.1}) {
        SCOPED_TRACE(grow);
        std::vector<pad_def> wider = templ;
        wider[1].w += grow;
        item_list t, c;
        place(templ, 0, 0, 0, t);
        place(wider, 0, 5, 5, c);
        search(t, c);
        EXPECT_EQ(m.placement_count(), 0);
        ASSERT_EQ(m.classes.size(), 1u);
        // Only the second pad is widened, so one candidate still joins the class. The template
        // needs two pads of that class, hence no placement.
        EXPECT_EQ(m.classes[0].candidates.size(), 1u) << "only the pad of equal size";
    }
}

// Pads whose measures agree (size, angle, area, flags) but whose outlines
// do not: an L-shaped pad and its mirror image. Only the outline
// comparison tells them apart.
TEST_F(PadPatternSearch, OutlinesDecideBetweenPadsOfEqualMeasures) {
    const auto l_pad = [](double x, double y, bool mirrored) {
        std::vector<geo_point> p{{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 2}, {0, 2}};
        // Mirroring comes before the shift, so both forms fill the same 3 x 2 box with an area of
        // 4. Turning one cannot give the other.
        for (geo_point& q : p) q = {dova::test::mm_in((mirrored ? 3 - q.x : q.x) + x), dova::test::mm_in(q.y + y)};
        Tbase_shapeEx shapes;
        shapes.add_polygon(p.data(), static_cast<int32_t>(p.size()));
        item_list out;
        take_shapes_as_traces(shapes, out);
        return out.front();
    };
    item_list t{l_pad(0, 0, false), l_pad(6, 0, false)};
    // Both pairs stand 6 mm apart like the template, so spacing does not rule out the mirrored
    // pair either.
    item_list c{l_pad(20, 0, false), l_pad(26, 0, false), l_pad(20, 10, true), l_pad(26, 10, true)};
    search(t, c);
    ASSERT_EQ(m.placement_count(), 1);
    EXPECT_EQ(as_set(m.matched_items), (std::set<const gbr_item*>{c[0].get(), c[1].get()}));
}

// Land patterns placed at known offsets turned by quarter turns and 30
// degrees among decoys: exactly those are found; a copy with one pad
// 0.05 mm off, and a mirrored copy of a pattern without mirror symmetry,
// are not.
TEST_F(PadPatternSearch, LandPatternsAtKnownPlacesAmongDecoys) {
    struct row {
        const char* name;
        std::vector<pad_def> pads;
        // Set where the mirror image is a different pattern. The other patterns equal their own
        // mirror image, so a mirrored copy would rightly be found.
        bool chiral;
    };
    std::vector<pad_def> row_pair;
    // Two columns at x = -2.7 and 2.7 with a pitch of 1.27, centred on the origin: y runs -1.905,
    // -0.635, 0.635, 1.905.
    for (int i = 0; i < 4; ++i) {
        row_pair.push_back({pad_form::rect, -2.7, -1.905 + 1.27 * i, 1.55, 0.6});
        row_pair.push_back({pad_form::rect, 2.7, -1.905 + 1.27 * i, 1.55, 0.6});
    }
    const row rows[] = {
        {"4-pad land pattern",
         {{pad_form::rect, 0, 0, 1.0, 1.5}, {pad_form::rect, 2.5, 0, 1.0, 1.5}, {pad_form::rect, 0.4, 4, 3.0, 1.0},
          {pad_form::round, 3.5, 3, 0.8, 0.8}},
         true},
        {"3-pad package of two pad shapes",
         {{pad_form::rect, -0.95, -1.0, 0.6, 0.7}, {pad_form::rect, 0.95, -1.0, 0.6, 0.7},
          {pad_form::rect, 0, 1.0, 1.0, 0.7}},
         false},
        {"2-pad chip", {{pad_form::rect, -0.8, 0, 0.9, 1.0}, {pad_form::rect, 0.8, 0, 0.9, 1.0}}, false},
        {"8-pin row pair", row_pair, false},
    };
    struct placement {
        double angle, dx, dy;
    };
    const placement at[] = {{0, 20, 0}, {90, 40, 5}, {180, 0, 30}, {270, 25, 35}, {30, 50, 40}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        item_list t, c;
        place(r.pads, 0, 0, 0, t);
        std::set<const gbr_item*> expected;
        for (const placement& p : at) {
            // Remembers where this copy starts in c, so that only its own pads are added to the
            // expected ones.
            const size_t first = c.size();
            place(r.pads, p.angle, p.dx, p.dy, c);
            for (size_t i = first; i < c.size(); ++i) expected.insert(c[i].get());
        }
        // Decoys: the template's pad shapes alone, scattered.
        for (size_t i = 0; i < r.pads.size(); ++i) {
            pad_def alone = r.pads[i];
            // The pad's own centre is cleared so that the decoy lands exactly at the offset given
            // below, 4 mm from the one before.
            alone.x = alone.y = 0;
            place({alone}, 15.0 * static_cast<double>(i), 70 + 4.0 * static_cast<double>(i), -20, c);
        }
        // One pad 0.05 mm off.
        std::vector<pad_def> off = r.pads;
        off.back().x += 0.05;
        place(off, 0, -40, -40, c);
        // The mirrored pattern.
        if (r.chiral) {
            std::vector<pad_def> mirrored = r.pads;
            // Negating the centres is enough, since the pads of the chiral pattern are unturned
            // rectangles and rounds, which are their own mirror images.
            for (pad_def& p : mirrored) p.x = -p.x;
            place(mirrored, 0, -40, 40, c);
            // The turned copy can be mistaken only by the second pass, the unturned one already by
            // the first, so both are put to the test.
            place(mirrored, 90, -70, 40, c);
        }
        search(t, c);
        // The chip and the row pair fit onto themselves after half a turn, yet each copy may count
        // only once.
        EXPECT_EQ(m.placement_count(), static_cast<int32_t>(std::size(at)));
        EXPECT_EQ(as_set(m.matched_items), expected);
        expect_placements_map_template(m, r.pads);
    }
}

// Random templates of 2 to 6 pads at random offsets and quarter turns among
// random other pads: found at exactly their placements, nothing else.
TEST_F(PadPatternSearch, RandomTemplatesAreFoundAtTheirPlacements) {
    // The fixed seed repeats the same trials on each run with one standard library; the
    // distributions may differ between libraries.
    std::mt19937 random(128);
    const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    for (int trial = 0; trial < 60; ++trial) {
        const int n = std::uniform_int_distribution<int>(2, 6)(random);
        std::vector<pad_def> pads;
        // Distinct sizes keep the template without symmetry, so that its
        // rotation is one.
        for (int i = 0; i < n; ++i) {
            const pad_form form = static_cast<pad_form>(std::uniform_int_distribution<int>(0, 2)(random));
            // Widths of neighbouring pads lie in ranges at least 0.05 mm apart, such as 0.5 to 0.7
            // and 0.75 to 0.95. That is five times the size tolerance, so no two pads of a
            // template are alike.
            const double w = 0.5 + 0.25 * i + uniform(0, 0.2);
            // The height stays below the width, which pad_trace needs for an obround, as its track
            // runs along the width.
            const double h = form == pad_form::round ? w : w * uniform(0.4, 0.8);
            pads.push_back({form, uniform(-4, 4), uniform(-4, 4), w, h, 0});
        }
        std::ostringstream trace;
        trace << "trial " << trial << ": {";
        for (const pad_def& p : pads)
            trace << "{" << static_cast<int>(p.form) << ", " << p.x << ", " << p.y << ", " << p.w << ", " << p.h
                  << "}, ";
        trace << "}";
        SCOPED_TRACE(trace.str());

        item_list t, c;
        place(pads, 0, 0, 0, t);
        const int copies = std::uniform_int_distribution<int>(1, 3)(random);
        std::vector<double> angles;
        std::set<const gbr_item*> expected;
        for (int k = 0; k < copies; ++k) {
            const double angle = 90.0 * std::uniform_int_distribution<int>(0, 3)(random);
            angles.push_back(angle);
            const size_t first = c.size();
            // Copies stand 30 mm apart while pad centres lie within 4 mm of the template's origin
            // along each axis, so pads of different copies cannot be mixed up.
            place(pads, angle, 30.0 * (k + 1), uniform(-5, 5), c);
            for (size_t i = first; i < c.size(); ++i) expected.insert(c[i].get());
        }
        for (int k = 0; k < 20; ++k) {
            const pad_form form = static_cast<pad_form>(std::uniform_int_distribution<int>(0, 2)(random));
            // Such a pad may happen to match a template pad in size; alone it gives no placement,
            // as a template has at least two pads.
            const double w = uniform(0.3, 2.5);
            place({{form, 0, 0, w, form == pad_form::round ? w : w * uniform(0.3, 1.0), uniform(0, 180)}}, 0,
                  uniform(-20, 120), uniform(-40, 40), c);
        }
        search(t, c);
        ASSERT_EQ(m.placement_count(), copies);
        EXPECT_EQ(as_set(m.matched_items), expected);
        // Multisets, because two copies may have the same angle and both must be counted.
        std::multiset<double> found, wanted;
        for (int32_t k = 0; k < m.placement_count(); ++k) {
            // Brings the angle into 0 to 360, so -90 becomes 270. A value just under 360 rounds to
            // 360 and is folded to 0 when inserted, which makes the exact comparison with angles
            // possible.
            const double r = std::fmod(std::fmod(m.rotation(k), 360.0) + 360.0, 360.0);
            const double quarter = 90.0 * std::round(r / 90.0);
            EXPECT_LT(std::fabs(r - quarter), 1e-6);
            found.insert(std::fmod(quarter, 360.0));
        }
        for (const double a : angles) wanted.insert(a);
        EXPECT_EQ(found, wanted);
        expect_placements_map_template(m, pads);
    }
}

}  // namespace

/*
 * Checks the geometry a measurement flag is built into: arrowheads, lines and label strokes as
 * polylines, then the board entries that draw them. Most tests fill a measure_flag_input, call
 * Build and compare the results with numbers worked out by hand. The label's letters come from a
 * process-wide source, so the fixture swaps in a plain stroke of known width and clears it
 * afterwards. The later tests clear that source themselves to reach the default letters, and one
 * of them also replaces the text outline service's entry points for the length of a single Build.
 */
#include "tools/measure_flag.h"

#include "tools/text_outlines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using dova::tools::FlagLabel;
using dova::tools::FlagValueText;
using dova::tools::measure_flag_input;
using dova::tools::MeasureFlag;
using dova::tools::font_face_entry;

constexpr double tol = 1e-9;

// Letters as one stroke across a box of width ratio x height 1, drawn from
// its lower left to its upper right corner, so placement and turning show.
template <int ratio>
std::vector<std::vector<geo_point>> box_letters(std::u16string_view) {
    // The stroke starts at (10, 20) rather than the origin, so a label is only placed right if the
    // letters' own offset is taken out first. The text is ignored: ratio alone sets the width.
    return {{{10.0, 20.0}, {10.0 + ratio, 21.0}}};
}
std::vector<std::vector<geo_point>> no_letters(std::u16string_view) { return {}; }

// The letter source is shared by the whole process, so TearDown has to put back nullptr; otherwise
// a later test that expects the default letters would get box strokes.
class MeasureFlagTest : public ::testing::Test {
protected:
    void SetUp() override { dova::tools::SetFlagLabelSource(&box_letters<1>); }
    void TearDown() override { dova::tools::SetFlagLabelSource(nullptr); }

    // Fields not set here keep their defaults, and the expected values rely on that: arrow and
    // text scale of 1, and a value text in two decimals after multiplying by 25.4.
    static measure_flag_input input(geo_point a, geo_point b, geo_point label) {
        measure_flag_input in;
        in.first = a;
        in.second = b;
        in.label = label;
        in.marker_size = 0.02;
        return in;
    }
    // The construction lines (after the two arrowheads): the zero-length
    // lines at the measured points.
    static geo_point zero_line(const MeasureFlag& flag, std::size_t i) {
        const auto& line = flag.polylines().at(2 + i);
        EXPECT_EQ(line.size(), 2u);
        EXPECT_NEAR(line[0].x, line[1].x, tol);
        EXPECT_NEAR(line[0].y, line[1].y, tol);
        return line[0];
    }
};

// Only the 0.65 row lands between the limits, giving 0.1; 0.01 is raised to the lower limit and
// 10.0 is cut to the upper one. Two equal points are valid input: Build succeeds with length 0 and
// the smallest base.
TEST_F(MeasureFlagTest, BaseSizeFollowsTheLengthWithinItsLimits) {
    struct row {
        double length, base;
    } rows[] = {{0.01, 0.007874015748031498}, {10.0, 0.1968503937007874}, {0.65, 0.1}, {0.0, 0.007874015748031498}};
    for (const row& r : rows) {
        MeasureFlag flag;
        ASSERT_TRUE(flag.Build(input({1.0, 1.0}, {1.0 + r.length, 1.0}, {1.2, 2.0})));
        EXPECT_NEAR(flag.base(), r.base, 1e-15) << r.length;
        EXPECT_NEAR(flag.measured_length(), r.length, 1e-12);
    }
    measure_flag_input in = input({0.0, 0.0}, {0.65, 0.0}, {0.3, 1.0});
    MeasureFlag flag;
    ASSERT_TRUE(flag.Build(in));
    EXPECT_NEAR(flag.arrow_length(), 0.1, 1e-15);
    EXPECT_NEAR(flag.arrow_half_width(), 0.1 * 5.0 / 29.0, 1e-15);
    EXPECT_NEAR(flag.text_height(), 0.1, 1e-15);
    // The two scales act separately on the same base of 0.1: arrows 0.1 * 2 = 0.2, text 0.1 * 0.5
    // = 0.05.
    in.arrow_scale = 2.0;
    in.text_scale = 0.5;
    ASSERT_TRUE(flag.Build(in));
    EXPECT_NEAR(flag.arrow_length(), 0.2, 1e-15);
    EXPECT_NEAR(flag.text_height(), 0.05, 1e-15);
}

// Layout 2 measures the horizontal distance, 1 the vertical and 3 the straight one. For the line
// rising at 30 degrees with length 2 these are 2 * cos 30 = 1.732, 2 * sin 30 = 1 and 2, and the
// direction from the line's middle to the label decides which is taken. A label exactly on a
// horizontal line counts as below it, so it is mirrored. Some rows give the points in reverse to
// show that their order does not matter.
TEST_F(MeasureFlagTest, LabelPointChoosesLayoutSideAndMeasure) {
    const double c30 = std::cos(std::numbers::pi / 6.0), s30 = std::sin(std::numbers::pi / 6.0);
    const geo_point r0{1.0, 1.0}, r1{1.0 + 2.0 * c30, 1.0 + 2.0 * s30};  // rising at 30 degrees, length 2
    const geo_point mid{(r0.x + r1.x) / 2.0, (r0.y + r1.y) / 2.0};
    const geo_point f0{0.0, 2.0}, f1{2.0, 1.0};  // falling
    struct row {
        const char* name;
        geo_point a, b, label;
        int32_t layout;
        bool mirrored;
        double length;
    } rows[] = {
        {"horizontal, label above", {0.0, 0.0}, {1.0, 0.0}, {0.5, 0.3}, 2, false, 1.0},
        {"horizontal, label on the line", {1.0, 0.0}, {0.0, 0.0}, {0.5, 0.0}, 2, true, 1.0},
        {"horizontal, label below", {0.0, 0.0}, {1.0, 0.0}, {0.5, -0.3}, 2, true, 1.0},
        {"vertical, label right", {0.0, 0.0}, {0.0, 1.5}, {0.4, 0.7}, 1, false, 1.5},
        {"vertical, label left", {0.0, 1.5}, {0.0, 0.0}, {-0.4, 0.7}, 1, false, 1.5},
        {"rising, far on the upper-left perpendicular", r0, r1, {mid.x - 50.0 * s30, mid.y + 50.0 * c30}, 3, false,
         2.0},
        {"rising, far on the lower-right perpendicular", r0, r1, {mid.x + 50.0 * s30, mid.y - 50.0 * c30}, 3, true,
         2.0},
        {"rising, far straight above the middle", r0, r1, {mid.x, mid.y + 50.0}, 2, false, 2.0 * c30},
        {"rising, far right", r1, r0, {mid.x + 50.0, mid.y + 0.2}, 1, false, 2.0 * s30},
        {"rising, far below", r0, r1, {mid.x, mid.y - 50.0}, 2, true, 2.0 * c30},
        {"falling, far above", f0, f1, {1.0, 50.0}, 2, false, 2.0},
        {"falling, far left", f0, f1, {-50.0, 1.5}, 1, false, 1.0},
        {"falling, on the upper-right perpendicular", f0, f1, {1.0 + 10.0, 1.5 + 20.0}, 3, false, std::sqrt(5.0)},
        {"falling, on the lower-left perpendicular", f0, f1, {1.0 - 10.0, 1.5 - 20.0}, 3, true, std::sqrt(5.0)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        MeasureFlag flag;
        ASSERT_TRUE(flag.Build(input(r.a, r.b, r.label)));
        EXPECT_EQ(flag.layout_kind(), r.layout);
        EXPECT_EQ(flag.text_mirrored(), r.mirrored);
        EXPECT_NEAR(flag.measured_length(), r.length, 1e-9);
        // Turned back to the board, the zero-length lines sit on the
        // measured points and the extension lines end at them (plus a gap).
        const geo_point z0 = zero_line(flag, 0), z1 = zero_line(flag, 1);
        // Build may take the two points in either order, so the first zero line decides which
        // input point it is compared with. If it sits on neither, p becomes b and the checks below
        // fail.
        const bool direct = std::hypot(z0.x - r.a.x, z0.y - r.a.y) < 1e-9;
        const geo_point p = direct ? r.a : r.b, q = direct ? r.b : r.a;
        EXPECT_NEAR(z0.x, p.x, 1e-9);
        EXPECT_NEAR(z0.y, p.y, 1e-9);
        EXPECT_NEAR(z1.x, q.x, 1e-9);
        EXPECT_NEAR(z1.y, q.y, 1e-9);
        // The label stroke keeps running from lower left to upper right:
        // the text reads upright however the flag is turned.
        const auto& letters = flag.polylines().back();
        ASSERT_EQ(letters.size(), 2u);
        // Only the horizontal layout has its text along the x axis, so only there do both
        // coordinates have to grow, in the mirrored rows too.
        if (r.layout == 2) {
            EXPECT_GT(letters[1].x, letters[0].x);
            EXPECT_GT(letters[1].y, letters[0].y);
        }
    }
}

// How the rows come about, with 0.65 between the points: ratio 1 gives tw 0.087, which fits beside
// two arrows of 0.1. Ratio 7 gives 0.567, which fits between the points but not together with the
// arrows (0.767), so the arrows move out. Ratio 10 gives 0.807, too wide for the span, so the text
// goes beyond the right point while the arrows stay. At arrow scale 4 the arrows need 0.8 as well,
// so both go outside.
TEST_F(MeasureFlagTest, ArrowsAndTextGoInsideOrOutsideByTheRoomLeft) {
    // D 0.65, base 0.1: arrows 0.1 long; tw = 0.08 * ratio + 0.1 / 15.
    struct row {
        const char* name;
        dova::tools::flag_label_source letters;
        double arrow_scale;
        bool arrows_inside;
        double text_centre_x;  // label box centre
        int further_lines;
    } rows[] = {
        {"all inside", &box_letters<1>, 1.0, true, 0.325, 2},
        {"arrows outside, text between", &box_letters<7>, 1.0, false, 0.325, 2},
        {"arrows inside, text beyond", &box_letters<10>, 1.0, true, 0.65 + 0.1 + (0.8 + 0.1 / 15.0) / 2.0, 3},
        {"all outside", &box_letters<10>, 4.0, false, 0.65 + 0.4 + 0.1 + (0.8 + 0.1 / 15.0) / 2.0, 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        dova::tools::SetFlagLabelSource(r.letters);
        measure_flag_input in = input({0.0, 0.0}, {0.65, 0.0}, {0.3, 0.5});
        in.arrow_scale = r.arrow_scale;
        MeasureFlag flag;
        ASSERT_TRUE(flag.Build(in));
        const double al = 0.1 * r.arrow_scale, aw = al * 5.0 / 29.0;
        const auto& left = flag.polylines()[0];
        const auto& right = flag.polylines()[1];
        ASSERT_EQ(left.size(), 3u);
        ASSERT_EQ(right.size(), 3u);
        // Signed distance from an arrow's tip to its back edge. The tips stay on the extension
        // lines at 0 and 0.65; a negative value puts the back edge outside the span, so the head
        // points inwards. The right head uses the same value with the opposite sign.
        const double lb = r.arrows_inside ? al : -al;
        EXPECT_NEAR(left[0].x, 0.0, tol);
        EXPECT_NEAR(left[0].y, 0.5, tol);
        EXPECT_NEAR(left[1].x, lb, tol);
        EXPECT_NEAR(left[1].y, 0.5 + aw, tol);
        EXPECT_NEAR(left[2].y, 0.5 - aw, tol);
        EXPECT_NEAR(right[0].x, 0.65, tol);
        EXPECT_NEAR(right[2].x, 0.65 - lb, tol);
        // Extension lines from above the points to over the dimension line.
        EXPECT_NEAR(flag.polylines()[4][0].y, 0.08, tol);
        // The dimension line runs at the label's y of 0.5 and the extension lines pass it by 0.05.
        // These heights are the same in all four rows, so the arrow scale does not move them.
        EXPECT_NEAR(flag.polylines()[5][1].y, 0.55, tol);
        // Arrowheads, zero lines, extension lines, the case's lines, one letter stroke.
        EXPECT_EQ(flag.polylines().size(), 6u + r.further_lines + 1u);
        const auto& letters = flag.polylines().back();
        EXPECT_NEAR((letters[0].x + letters[1].x) / 2.0, r.text_centre_x, tol);
        EXPECT_NEAR((letters[0].y + letters[1].y) / 2.0, 0.5, tol);
        EXPECT_NEAR(letters[1].y - letters[0].y, 0.08, tol);  // letters 0.8 of the text height
    }
}

TEST_F(MeasureFlagTest, ValueTextRoundsOnceToTheCallersDecimals) {
    EXPECT_EQ(FlagValueText(1.234 / 25.4, 25.4, 2), "1.23");
    EXPECT_EQ(FlagValueText(1.231 / 25.4, 25.4, 2), "1.23");  // not rounded up
    EXPECT_EQ(FlagValueText(1.236 / 25.4, 25.4, 2), "1.24");
    // The sign is dropped and trailing zeros are kept, so the text has as many decimals as asked
    // for.
    EXPECT_EQ(FlagValueText(-0.5, 1.0, 3), "0.500");
    EXPECT_EQ(FlagValueText(0.0485827, 25.4, 2), "1.23");
    EXPECT_EQ(FlagLabel("1.24", "0.05"), u"1.24\u00b10.05");

    measure_flag_input in = input({0.0, 0.0}, {1.234 / 25.4, 0.0}, {0.0, 1.0});
    MeasureFlag flag;
    ASSERT_TRUE(flag.Build(in));
    EXPECT_EQ(flag.value_text(), "1.23");
    in.decimals = 3;
    ASSERT_TRUE(flag.Build(in));
    EXPECT_EQ(flag.value_text(), "1.234");
    // A value text given by the caller replaces the computed one, and decimals no longer has a
    // say.
    in.value_text = "7.5";
    ASSERT_TRUE(flag.Build(in));
    EXPECT_EQ(flag.value_text(), "7.5");
}

TEST_F(MeasureFlagTest, EntriesCarryBaseMarkersAndLines) {
    measure_flag_input in = input({2.0, 1.0}, {0.0, 1.0}, {1.0, 2.0});
    in.base_entries.resize(1);
    in.base_entries[0].kind = 4;
    MeasureFlag flag;
    ASSERT_TRUE(flag.Build(in));
    const auto& e = flag.entries();
    // The order is fixed: the caller's base entries, two markers, then one entry for each polyline
    // in the same order. With one base entry the lines start at 1 + 2 = 3.
    ASSERT_EQ(flag.first_line_entry(), 3u);
    ASSERT_EQ(e.size(), 3u + flag.polylines().size());
    EXPECT_EQ(e[0].kind, 4);
    EXPECT_EQ(e[1].kind, 1);  // round markers at the points as given
    EXPECT_DOUBLE_EQ(e[1].x1, 2.0);
    EXPECT_DOUBLE_EQ(e[2].x1, 0.0);
    EXPECT_DOUBLE_EQ(e[2].size, 0.02);
    for (std::size_t i = 3; i < e.size(); ++i) {
        const auto& line = flag.polylines()[i - 3];
        // Entries 3 and 4 are the two arrowheads, which have their own kind; the remaining lines
        // share the other.
        EXPECT_EQ(e[i].kind, i < 5 ? 13 : 11) << i;
        // Copied out: the packed record's pointer may sit at any address.
        const geo_point* points = e[i].points;
        // The entry points into the flag's own polyline instead of holding a copy, so entries must
        // be used before the flag is built again or destroyed.
        EXPECT_EQ(points, line.data());
        EXPECT_EQ(e[i].count, static_cast<int32_t>(line.size()));
        EXPECT_DOUBLE_EQ(e[i].size, 0.000001);
    }

    in.base_entries.clear();
    in.marker_kind = 2;
    ASSERT_TRUE(flag.Build(in));
    EXPECT_EQ(flag.entries()[0].kind, 2);  // square by its corners
    // Without base entries the markers start at index 0. The square reaches half the marker size
    // to each side of (2, 1): 2 - 0.01 = 1.99 and 1 + 0.01 = 1.01.
    EXPECT_DOUBLE_EQ(flag.entries()[0].x1, 1.99);
    EXPECT_DOUBLE_EQ(flag.entries()[0].y2, 1.01);
}

TEST_F(MeasureFlagTest, NonFiniteInputFailsAndLeavesNoEntries) {
    MeasureFlag flag;
    // A good build comes first so that there are results to lose: a failed Build has to clear
    // them, or a caller could draw the previous flag.
    ASSERT_TRUE(flag.Build(input({0.0, 0.0}, {1.0, 0.0}, {0.5, 1.0})));
    const double bad[] = {std::nan(""), INFINITY};
    for (double v : bad) {
        EXPECT_FALSE(flag.Build(input({v, 0.0}, {1.0, 0.0}, {0.5, 1.0})));
        EXPECT_TRUE(flag.entries().empty());
        EXPECT_FALSE(flag.Build(input({0.0, 0.0}, {1.0, 0.0}, {0.5, v})));
        measure_flag_input in = input({0.0, 0.0}, {1.0, 0.0}, {0.5, 1.0});
        in.text_scale = v;
        EXPECT_FALSE(flag.Build(in));
        EXPECT_TRUE(flag.polylines().empty());
    }
}

TEST_F(MeasureFlagTest, LabelWithoutLettersIsOnlyItsMargin) {
    dova::tools::SetFlagLabelSource(&no_letters);
    MeasureFlag flag;
    ASSERT_TRUE(flag.Build(input({0.0, 0.0}, {0.65, 0.0}, {0.3, 1.0})));
    // The text height is 0.1 and the margin a fifteenth of it, which is all that remains when the
    // letters add no width.
    EXPECT_NEAR(flag.label_width(), 0.1 / 15.0, tol);
    EXPECT_EQ(flag.polylines().size(), 8u);  // no letter strokes
}

TEST_F(MeasureFlagTest, StrokeFontWritesTheValue) {
    dova::tools::SetFlagLabelSource(nullptr);
    MeasureFlag flag;
    // Small letters on a long flag: two lines beside the text, so the
    // letters start at the ninth line.
    measure_flag_input in = input({0.0, 0.0}, {1.3, 0.0}, {0.6, 1.0});
    in.text_scale = 0.2;
    in.tolerance_text = "0.05";
    ASSERT_TRUE(flag.Build(in));
    ASSERT_GT(flag.polylines().size(), 10u);
    double lo = 1e9, hi = -1e9;
    for (std::size_t i = 8; i < flag.polylines().size(); ++i)
        for (geo_point p : flag.polylines()[i]) lo = std::min(lo, p.y), hi = std::max(hi, p.y);
    // The letters' full height: 0.8 of a text height that is 0.2 of the base, about 0.0315.
    EXPECT_NEAR(hi - lo, 0.8 * 0.2 * dova::tools::flag_base_max, 1e-9);  // base at its upper limit
    EXPECT_GT(flag.label_width(), 0.1);  // "33.02±0.05" is several letters wide
}

}  // namespace

namespace {

// A text outline service that records its call: one point-list record
// 2 wide and 1 high, and a filled record the flag must leave out.
struct service_call {
    // The starting values differ from what the test expects, so a service that is never called
    // fails the checks.
    int32_t face = -1;
    double height = 0.0;
    bool filled = true;
    std::u16string text;
} last_call;
geo_point service_points[2] = {{0.0, 0.0}, {2.0, 1.0}};
// Were these points counted, the letters' box would be about as wide as high and the label width
// would come out near 0.087 instead of 0.167.
geo_point filled_points[2] = {{0.0, 0.0}, {50.0, 50.0}};
host_primitive service_records[2];
const font_face_entry faces[2] = {};

// Two faces are reported so that index 1, the one the flag asks for, exists.
const font_face_entry* two_faces(int32_t& count) {
    count = 2;
    return faces;
}
host_primitive* recording_service(int32_t face, double height, double, const char16_t* const* text, int32_t,
                                  int32_t* out_count, bool filled) {
    // The text is copied into a string of its own, so it can still be compared after the caller's
    // buffer is gone.
    last_call = {face, height, filled, text[0]};
    service_records[0] = {};
    service_records[0].kind = host_kind_point_list;
    service_records[0].points = service_points;
    service_records[0].count = 2;
    service_records[1] = {};
    service_records[1].kind = 4;
    service_records[1].points = filled_points;
    service_records[1].count = 2;
    *out_count = 2;
    return service_records;
}

TEST(MeasureFlagLabels, SystemFaceOneAtSizeEightyWhenTheServiceIsThere) {
    auto& entry = dova::tools::TextOutlineEntryPoints();
    const auto old_faces = entry.face_list.load();
    const auto old_text = entry.text.load();
    entry.face_list = &two_faces;
    entry.text = &recording_service;
    dova::tools::SetFlagLabelSource(nullptr);
    MeasureFlag flag;
    measure_flag_input in;
    in.second = {0.65, 0.0};
    in.label = {0.3, 1.0};
    in.value_text = "9.87";  // a label no other test used, so it is not cached
    in.tolerance_text = "0.1";
    // EXPECT rather than ASSERT: a failed build must still reach the two lines that restore the
    // shared entry points, or later tests would run with this service.
    EXPECT_TRUE(flag.Build(in));
    entry.face_list = old_faces;
    entry.text = old_text;
    EXPECT_EQ(last_call.face, 1);
    EXPECT_EQ(last_call.height, 80.0);
    EXPECT_FALSE(last_call.filled);
    EXPECT_EQ(last_call.text, u"9.87\u00b10.1");
    // Only the point-list record: letters 2 : 1, so tw = 1.6 th + th / 15.
    EXPECT_NEAR(flag.label_width(), 0.1 * (1.6 + 1.0 / 15.0), 1e-12);
}

}  // namespace

namespace {

// Goes through the free function instead of calling Build on the flag. The label lies above a
// horizontal pair of points one unit apart, which gives the horizontal layout and a length of 1.
TEST(MeasureFlagBuilder, TheProgramBuilderBuildsTheFlag) {
    MeasureFlag flag;
    measure_flag_input in;
    in.second = {1.0, 0.0};
    in.label = {0.5, 1.0};
    in.value_text = "1";
    EXPECT_TRUE(dova::tools::BuildMeasureFlag(flag, in));
    EXPECT_EQ(flag.layout_kind(), dova::tools::flag_layout_horizontal);
    EXPECT_DOUBLE_EQ(flag.measured_length(), 1.0);
}

}  // namespace

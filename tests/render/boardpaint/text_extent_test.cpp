// The extent of a text's outline fitted into a record's box.

#include <gtest/gtest.h>

#include <cmath>

#include "text_extent.h"

using namespace dova::paint;

namespace {

// Takes just the fields that the tests vary. The remaining ones, among them the position, stay 0,
// so a measured extent should lie about the origin.
text_record record(const char* text, double height, double width, double spacing, double angle) {
    return {height, width, spacing, 0, 0, 0, 0, angle, text, 0};
}

// Compares exactly: a text with nothing to fit must give plain zeros, not merely a very small box.
bool zero(const geo_rect& r) { return r.x1 == 0 && r.y1 == 0 && r.x2 == 0 && r.y2 == 0; }
double w(const geo_rect& r) { return r.x2 - r.x1; }
double h(const geo_rect& r) { return r.y2 - r.y1; }

}  // namespace

// In the last row two characters of width 1 and one gap of -2 give a box width of 2 * 1 + 1 * -2 =
// 0, which counts as no box at all.
TEST(TextExtent, NothingToFitGivesZeros) {
    struct row {
        const char* name;
        text_record r;
    } rows[] = {
        {"empty text", record("", 1, 1, 0, 0)},
        {"no text", record(nullptr, 1, 1, 0, 0)},
        {"zero width", record("AB", 1, 0, 0, 0)},
        {"zero height", record("AB", 0, 1, 0, 0)},
        {"spaces only", record("   ", 1, 1, 0, 0)},
        {"spacing cancels the widths", record("AB", 1, 1, -2, 0)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(zero(measure_text_in_rect(&r.r)));
    }
    EXPECT_TRUE(zero(measure_text_in_rect(nullptr)));
}

TEST(TextExtent, FillsTheBoxWithAMarginAboutTheCentre) {
    const text_record r = record("R12 C3", 2, 1, 0.5, 0);
    const geo_rect e = measure_text_in_rect(&r);
    ASSERT_FALSE(zero(e));
    // Six characters, the space included, have five gaps between them: 5 * 0.5 + 6 * 1.0 = 8.5.
    // With the margin the extent may be at most 8.5 / 1.05, about 8.095, wide and 2 / 1.05, about
    // 1.905, high.
    const double target_w = 5 * 0.5 + 6 * 1.0;
    // The tighter direction is filled to 1 / 1.05, the other stays inside.
    EXPECT_LE(w(e), target_w / 1.05 + 1e-9);
    EXPECT_LE(h(e), 2 / 1.05 + 1e-9);
    // One scale serves both directions, so just one of them needs to reach its limit. Which one it
    // is depends on the glyph shapes, hence the either-or.
    EXPECT_TRUE(std::fabs(w(e) - target_w / 1.05) < 1e-9 || std::fabs(h(e) - 2 / 1.05) < 1e-9);
    EXPECT_NEAR(e.x1 + e.x2, 0, 1e-9);
    EXPECT_NEAR(e.y1 + e.y2, 0, 1e-9);
}

TEST(TextExtent, AnglesTurnTheExtentClockwise) {
    const text_record flat = record("WIDE TEXT", 1, 1, 0, 0);
    const text_record full = record("WIDE TEXT", 1, 1, 0, 360);
    const text_record tiny = record("WIDE TEXT", 1, 1, 0, 1e-6);
    const text_record up = record("WIDE TEXT", 1, 1, 0, 90);
    const geo_rect a = measure_text_in_rect(&flat), b = measure_text_in_rect(&full), c = measure_text_in_rect(&tiny),
                   d = measure_text_in_rect(&up);
    EXPECT_GT(w(a), 3 * h(a));
    // Exact equality is wanted here: a full turn and an angle as small as 1e-6 must give the very
    // numbers of the unturned text, without rounding from a rotation.
    EXPECT_EQ(a.x2, b.x2);
    EXPECT_EQ(a.y1, c.y1);
    EXPECT_GT(h(d), 3 * w(d));
    EXPECT_NEAR(h(d), w(a), 1e-9);
}

// Spacing counts per gap, and one character has none: 0 * 5 adds nothing to the box, so both
// records must give identical extents.
TEST(TextExtent, SpacingIsIgnoredForOneCharacter) {
    const text_record plain = record("A", 1, 1, 0, 0);
    const text_record spaced = record("A", 1, 1, 5, 0);
    const geo_rect a = measure_text_in_rect(&plain), b = measure_text_in_rect(&spaced);
    ASSERT_FALSE(zero(a));
    EXPECT_EQ(a.x1, b.x1);
    EXPECT_EQ(a.y2, b.y2);
}

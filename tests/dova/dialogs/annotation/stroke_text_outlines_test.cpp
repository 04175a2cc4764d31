// Stroke-font outlines of text lines: placement of the lines, the measuring
// "gH" strokes, and fonts whose "gH" or whose strokes differ from the
// shipped one.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "common/stroke_glyphs.h"
#include "dialogs/annotation/stroke_text_outlines.h"
#include "test_support.h"
#include "tools/stroke_text_writer.h"

namespace {

using dova::strokefont::find_stroke_glyph;
using dova::tools::StrokeTextWriter;

constexpr double f = 0.1;  // line pitch [inches]
constexpr double eps = 1e-9;

std::vector<std::vector<geo_point>> build(StrokeTextWriter& w, std::vector<std::string> lines, double height = f) {
    stroke_text_outlines b;
    std::vector<std::vector<geo_point>> out;
    for (const host_primitive& r : b.Build(w, height, 0.01, lines)) {
        // Packed records: their fields are read by value.
        const int32_t kind = r.kind;
        const double size = r.size;
        const geo_point* const points = r.points;
        EXPECT_EQ(kind, 11);
        EXPECT_EQ(size, 0.01);
        out.emplace_back(points, points + r.count);
    }
    return out;
}

geo_rect box(const std::vector<std::vector<geo_point>>& polylines) {
    geo_rect b{1e300, 1e300, -1e300, -1e300};
    for (const auto& pl : polylines)
        for (const geo_point& p : pl) {
            b.x1 = std::min(b.x1, p.x);
            b.y1 = std::min(b.y1, p.y);
            b.x2 = std::max(b.x2, p.x);
            b.y2 = std::max(b.y2, p.y);
        }
    return b;
}

int strokes_of(const char* text) {
    int n = 0;
    for (const char* c = text; *c; ++c) n += find_stroke_glyph(static_cast<unsigned char>(*c))->count;
    return n;
}

// A font file of the given stroke records (0xFF after each).
std::filesystem::path write_font(const std::filesystem::path& folder, const std::vector<std::vector<uint8_t>>& records) {
    const auto path = folder / "strokefont.so";
    std::ofstream out(path, std::ios::binary);
    for (const auto& r : records) {
        out.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size()));
        out.put(static_cast<char>(0xFF));
    }
    return path;
}

TEST(StrokeTextOutlines, LinesGoDownFromTheTopLeftCorner) {
    StrokeTextWriter w;
    const auto ab_c = build(w, {"AB", "C"});
    // The strokes of A, B and C; none of the measuring "gH".
    ASSERT_EQ(ab_c.size(), static_cast<std::size_t>(strokes_of("ABC")));
    const geo_rect all = box(ab_c);
    EXPECT_GE(all.x1, -eps);
    EXPECT_LE(all.y2, eps);
    // The capitals reach the top of the "gH" band: the block starts at y 0.
    EXPECT_NEAR(all.y2, 0.0, 1e-6);

    // The same line twice: the second one pitch lower, point for point.
    const auto twice = build(w, {"C", "C"});
    ASSERT_EQ(twice.size(), 2u);
    ASSERT_EQ(twice[0].size(), twice[1].size());
    for (std::size_t i = 0; i < twice[0].size(); ++i) {
        EXPECT_NEAR(twice[1][i].x, twice[0][i].x, eps);
        EXPECT_NEAR(twice[1][i].y, twice[0][i].y - f, eps);
    }
    // An empty line between them still moves the last one down.
    const auto gap = build(w, {"C", "", "C"});
    ASSERT_EQ(gap.size(), 2u);
    EXPECT_NEAR(gap[1][0].y, gap[0][0].y - 2 * f, eps);
    // An empty first line moves the text down too: the block's top stays
    // the first line's.
    const auto below = build(w, {"", "C"});
    const auto alone = build(w, {"C"});
    ASSERT_EQ(below.size(), alone.size());
    EXPECT_LT(box(below).y2, box(alone).y2 - 0.3 * f);
}

TEST(StrokeTextOutlines, CharactersFillThreeFifthsOfThePitch) {
    StrokeTextWriter w;
    // "Hg" spans what "gH" spans: capital to descender.
    const geo_rect b = box(build(w, {"Hg"}));
    EXPECT_NEAR(b.y2 - b.y1, 0.6 * f, 1e-9);
    // Heights outside the limits are limited.
    const geo_rect huge = box(build(w, {"Hg"}, 1e6));
    EXPECT_NEAR(huge.y2 - huge.y1, 0.6 * stroke_text_height_max, 1e-6);
    const geo_rect tiny = box(build(w, {"Hg"}, 0.0));
    EXPECT_NEAR(tiny.y2 - tiny.y1, 0.6 * stroke_text_height_min, 1e-12);
}

TEST(StrokeTextOutlines, EmptyInputsGiveNothing) {
    StrokeTextWriter w;
    EXPECT_TRUE(build(w, {}).empty());
    EXPECT_TRUE(build(w, {"", ""}).empty());
    EXPECT_TRUE(build(w, {"   "}).empty());  // spaces write no stroke
    StrokeTextWriter none("/nonexistent/strokefont.so");
    EXPECT_TRUE(build(none, {"AB"}).empty());
}

// A font whose "g" strokes are stored empty: "gH" writes three strokes, and
// exactly three go from each line, not a fixed five.
TEST(StrokeTextOutlines, DropsAsManyStrokesAsTheFontsGHWrites) {
    const StrokeTextWriter shipped;
    std::vector<std::vector<uint8_t>> records = shipped.strokes();
    const auto* g = find_stroke_glyph('g');
    for (int s = 0; s < g->count; ++s) records[static_cast<std::size_t>(g->first + s)].clear();
    auto folder = dova::test::make_test_folder();
    StrokeTextWriter w(write_font(folder.path(), records));
    const auto out = build(w, {"AB", "C"});
    EXPECT_EQ(out.size(), static_cast<std::size_t>(strokes_of("ABC")));
    // "g" itself now writes nothing, and "H" still does.
    EXPECT_EQ(build(w, {"gH"}).size(), static_cast<std::size_t>(strokes_of("H")));
    EXPECT_EQ(build(w, {"g"}).size(), 0u);
}

// Strokes longer than the first (4096 points) and the later (1024 points)
// buffers come back whole, and the strokes after them too.
TEST(StrokeTextOutlines, LongStrokesGetALargerBuffer) {
    const StrokeTextWriter shipped;
    std::vector<std::vector<uint8_t>> records = shipped.strokes();
    const auto* a = find_stroke_glyph('A');
    ASSERT_EQ(a->count, 3);
    auto zigzag = [](std::size_t points) {
        std::vector<uint8_t> r;
        for (std::size_t i = 0; i < points; ++i) {
            r.push_back(static_cast<uint8_t>(i % 20));
            r.push_back(static_cast<uint8_t>(11 + i % 21));
        }
        return r;
    };
    records[static_cast<std::size_t>(a->first)] = zigzag(5000);
    records[static_cast<std::size_t>(a->first + 1)] = zigzag(2000);
    auto folder = dova::test::make_test_folder();
    StrokeTextWriter w(write_font(folder.path(), records));
    const auto out = build(w, {"AA"});
    ASSERT_EQ(out.size(), 6u);
    for (std::size_t k : {0u, 3u}) {
        EXPECT_EQ(out[k].size(), 5000u);
        EXPECT_EQ(out[k + 1].size(), 2000u);
        EXPECT_EQ(out[k + 2].size(), records[static_cast<std::size_t>(a->first + 2)].size() / 2);
    }
}

TEST(StrokeTextOutlines, TextsSplitAtTheirLineFeeds) {
    struct row {
        std::string text;
        std::vector<std::string> lines;
    };
    const row rows[] = {
        {"AB\nC", {"AB", "C"}},
        {"AB\r\nC", {"AB\r", "C"}},
        {"AB\n", {"AB", ""}},
        {"", {""}},
    };
    for (const row& r : rows) EXPECT_EQ(SplitStrokeTextLines(r.text), r.lines) << r.text;
}

}  // namespace

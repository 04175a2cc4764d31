// The stroke font file, text layout and the text painters.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dynlib/dynlib.h"
#include "recording_raster.h"
#include "stroke_text.h"

using namespace dova::paint;
using dova::test::clear_recorded_calls;
using dova::test::recorded_calls;
using dova::test::recording_object;
using ::testing::ElementsAre;

namespace {

using bytes = std::vector<uint8_t>;

// A font whose record r is the single point (r % 200, 11 + r % 50): every
// glyph stroke can be told apart by its point.
stroke_font numbered_font(int records = stroke_record_count) {
    bytes b;
    for (int r = 0; r < records; ++r) {
        b.push_back(static_cast<uint8_t>(r % 200));
        b.push_back(static_cast<uint8_t>(11 + r % 50));
        b.push_back(0xFF);
    }
    return stroke_font::from_bytes(b);
}

std::vector<std::vector<stroke_point>> lay_out(const stroke_font& f, const std::string& text, int32_t value,
                                               int* last = nullptr) {
    stroke_layout l(f, text, value);
    std::vector<std::vector<stroke_point>> out;
    std::vector<stroke_point> pts;
    int got;
    while ((got = l.next(pts)) > 0) out.push_back(pts);
    if (last) *last = got;
    return out;
}

std::vector<std::vector<int32_t>> drawn_strokes() {
    std::vector<std::vector<int32_t>> out;
    for (const auto& c : recorded_calls("_solidLineC")) out.push_back(c.points);
    return out;
}

}  // namespace

TEST(StrokeFontFile, RecordsEndAtTheMarkerAndTheLastByteIsNeverRead) {
    struct row {
        const char* name;
        bytes file;
        std::vector<bytes> records;
    } rows[] = {
        {"two records", {1, 2, 3, 4, 0xFF, 5, 6, 0xFF}, {{1, 2, 3, 4}, {5, 6}}},
        {"no final marker", {1, 2, 3, 4, 0xFF, 5, 6}, {{1, 2, 3, 4}, {5}}},
        {"leading marker", {0xFF, 1, 2, 0xFF}, {{}, {1, 2}}},
        {"empty record between", {1, 2, 0xFF, 0xFF, 3, 4, 0xFF}, {{1, 2}, {}, {3, 4}}},
        {"empty file", {}, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(stroke_font::from_bytes(r.file).records(), r.records);
    }
    EXPECT_TRUE(stroke_font::from_file("/nonexistent/strokefont.so").records().empty());
}

TEST(StrokeFontLayout, GlyphsUseTheirRecordsAndAdvance) {
    const stroke_font f = numbered_font();
    // 'A' at size 1: k = 25000, records 63, 64 and 65.
    EXPECT_EQ(stroke_size_value(1.0) / 4, 25000);
    auto a = lay_out(f, "A", stroke_size_value(1.0));
    ASSERT_EQ(a.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a[i][0].x, (63 + i) * 25000);
        EXPECT_EQ(a[i][0].y, (63 + i) % 50 * 25000);
    }
    auto ab = lay_out(f, "AB", 100000);
    ASSERT_EQ(ab.size(), 6u);
    EXPECT_EQ(ab[3][0].x, 66 * 25000 + 28 * 25000);  // 'B' starts at record 66, pen at 28 units

    // Bytes without a glyph advance 25 units: the at sign, and each byte of a
    // double-byte character.
    auto at_a = lay_out(f, "@a", 4);
    auto two_byte = lay_out(f, "\xb0\xa1" "a", 4);
    auto plain_a = lay_out(f, "a", 4);
    EXPECT_EQ(at_a[0][0].x, plain_a[0][0].x + 25);
    EXPECT_EQ(two_byte[0][0].x, plain_a[0][0].x + 50);
    EXPECT_EQ(two_byte.size(), plain_a.size());
}

TEST(StrokeFontLayout, DamagedFontsNeverReadBeyondTheirRecords) {
    // Records only up to 'A': later glyphs draw nothing but still advance.
    const stroke_font f = numbered_font(65);
    auto strokes = lay_out(f, "AB", 4);
    EXPECT_EQ(strokes.size(), 2u);  // records 63 and 64 only
    EXPECT_TRUE(lay_out(stroke_font{}, "ABC", 4).empty());

    // A record over 1024 bytes stops the text at that stroke.
    bytes b;
    for (int r = 0; r < stroke_record_count; ++r) {
        const int len = r == 64 ? 1026 : 2;
        for (int i = 0; i < len; ++i) b.push_back(20);
        b.push_back(0xFF);
    }
    int last = 0;
    auto stopped = lay_out(stroke_font::from_bytes(b), "AA", 4, &last);
    EXPECT_EQ(stopped.size(), 1u);
    EXPECT_EQ(last, 1024 - 1026);
}

TEST(StrokeFontFile, TheGeneratedFontHasEveryGlyphsStrokes) {
    const stroke_font f = stroke_font::from_file(dova::platform::program_folder() / "strokefont.so");
    ASSERT_EQ(f.records().size(), static_cast<std::size_t>(stroke_record_count));
    for (const stroke_glyph& g : stroke_glyph_table()) {
        SCOPED_TRACE(std::string(1, g.ch));
        for (int s = 0; s < g.count; ++s) {
            const auto& r = f.records()[g.first + s];
            EXPECT_GE(r.size(), 4u);  // a stroke of at least two points
            EXPECT_EQ(r.size() % 2, 0u);
        }
        // Ink stays within two advances of the pen.
        for (int s = 0; s < g.count; ++s)
            for (std::size_t i = 0; i < f.records()[g.first + s].size(); i += 2)
                EXPECT_LE(f.records()[g.first + s][i], 2 * g.advance + 10);
    }
    // The cap height of 'H' is about 29 units above the baseline.
    int top = 0;
    for (int s = 0; s < 3; ++s)
        for (std::size_t i = 1; i < f.records()[find_stroke_glyph('H')->first + s].size(); i += 2)
            top = std::max(top, int(f.records()[find_stroke_glyph('H')->first + s][i]) - stroke_baseline_byte);
    EXPECT_NEAR(top, 29, 1);
}

TEST(StrokeText, InkBoxCornerLandsOnThePosition) {
    // One record: the point (12, 35) for every stroke.
    bytes b;
    for (int r = 0; r < stroke_record_count; ++r) b.insert(b.end(), {12, 35, 14, 35, 0xFF});
    const stroke_font f = stroke_font::from_bytes(b);
    auto a = lay_out(f, "A", stroke_size_value(1.0));
    EXPECT_DOUBLE_EQ(a[0][0].x / layout_units_per_logical, 0.25);
    EXPECT_DOUBLE_EQ(a[0][0].y / layout_units_per_logical, 0.5);

    recording_object o(0.01);
    draw_stroke_text(*o, f, "A", {1, 2}, 1.0, 0, 0);
    const auto plain = drawn_strokes();
    ASSERT_EQ(plain.size(), 3u);
    EXPECT_THAT(plain[0], ElementsAre(100, 200, 104, 200));
    EXPECT_EQ(recorded_calls("_solidLineC")[0].ints[1], 0);  // width 0

    clear_recorded_calls();
    draw_stroke_text(*o, f, " A", {1, 2}, 1.0, 0, 0);
    EXPECT_EQ(drawn_strokes(), plain);  // leading spaces do not move the text

    clear_recorded_calls();
    draw_stroke_text(*o, f, "A", {1, 2}, 1.0, 90, 0);
    EXPECT_THAT(drawn_strokes()[0], ElementsAre(100, 200, 100, 204));  // turned about the corner

    clear_recorded_calls();
    draw_stroke_text(*o, numbered_font(), "AB", {1, 2}, 1.0, 0, 1);
    for (const auto& s : drawn_strokes()) EXPECT_LE(s[1], 200);  // mirrored: hangs below

    clear_recorded_calls();
    text_record r{1.0, 0.0, 0, 0, 1, 2, 0, 0, "A", 0};
    draw_text_record(*o, &r, nullptr);
    r.char_width = 1;
    r.text = "";
    draw_text_record(*o, &r, nullptr);
    draw_text_record(*o, nullptr, nullptr);
    EXPECT_TRUE(recorded_calls().empty());
}

namespace {
std::vector<std::vector<double>> fitted;
void collect_lines(const double* p, int32_t n, double w) {
    fitted.push_back(std::vector<double>(p, p + 2 * n));
    fitted.back().push_back(w);
}
struct segment {
    float x1, y1, x2, y2, w;
};
std::vector<segment> segments;
void collect_segment(float x1, float y1, float x2, float y2, float w) { segments.push_back({x1, y1, x2, y2, w}); }
}  // namespace

TEST(StrokeText, FittedTextsRunAlongTheLongerSide) {
    const stroke_font f = stroke_font::from_file(dova::platform::program_folder() / "strokefont.so");
    auto extent = [](bool along_x) {
        float lo = 1e9f, hi = -1e9f;
        for (const segment& s : segments) {
            const float a = along_x ? s.x1 : s.y1, b = along_x ? s.x2 : s.y2;
            lo = std::min({lo, a, b});
            hi = std::max({hi, a, b});
        }
        return hi - lo;
    };
    segments.clear();
    EXPECT_EQ(stroke_text_segments(f, "R12", 2, {0, 0}, 1, collect_segment), 0);
    ASSERT_FALSE(segments.empty());
    EXPECT_GT(extent(true), extent(false));
    segments.clear();
    stroke_text_segments(f, "R12", 1, {0, 0}, 2, collect_segment);
    EXPECT_GT(extent(false), extent(true));  // b > a: turned by 90 degrees
    segments.clear();
    stroke_text_segments(f, "R12", 1, {0, 0}, 1, collect_segment);
    EXPECT_GT(extent(true), extent(false));  // equal sides: not turned

    fitted.clear();
    EXPECT_EQ(stroke_text_lines(f, "C3", 1, {5, 5}, 1, 0, 0, collect_lines), 0);
    EXPECT_FALSE(fitted.empty());
    // No ink (spaces only) or no text: nothing is reported.
    fitted.clear();
    segments.clear();
    EXPECT_EQ(stroke_text_lines(f, "   ", 1, {0, 0}, 1, 0, 0, collect_lines), 0);
    EXPECT_EQ(stroke_text_segments(f, "", 1, {0, 0}, 1, collect_segment), 0);
    EXPECT_TRUE(fitted.empty());
    EXPECT_TRUE(segments.empty());
}

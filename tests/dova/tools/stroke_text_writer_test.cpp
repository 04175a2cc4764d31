// The stroke writer on the font file the build generates, and on damaged
// copies of it.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <vector>

#include "common/stroke_glyphs.h"
#include "test_support.h"
#include "tools/stroke_text_writer.h"

namespace dova::tools {
namespace {

using strokefont::find_stroke_glyph;

constexpr int32_t scale = 15;

struct stroke_out {
    int points;
    std::vector<int32_t> values;
};

stroke_out next(StrokeTextWriter& w, std::size_t capacity = 1024) {
    std::vector<int32_t> buf(capacity);
    const int n = w.NextStroke(buf);
    buf.resize(n > 0 ? static_cast<std::size_t>(2 * n) : 0);
    return {n, buf};
}

// The values a stroke record gives with the pen at (pen_x, 0).
std::vector<int32_t> expected(const std::vector<uint8_t>& record, int32_t pen_x) {
    std::vector<int32_t> v;
    for (std::size_t i = 0; i + 1 < record.size(); i += 2) {
        v.push_back(record[i] * scale + pen_x);
        v.push_back((record[i + 1] - strokefont::stroke_baseline_byte) * scale);
    }
    return v;
}

TEST(StrokeTextWriter, WritesGlyphStrokesAndAdvancesThePen) {
    StrokeTextWriter w;
    ASSERT_EQ(w.strokes().size(), static_cast<std::size_t>(strokefont::stroke_record_count));
    w.Begin("A!", scale, 0, 0);
    const auto* a = find_stroke_glyph('A');
    const auto* bang = find_stroke_glyph('!');
    for (int s = 0; s < a->count; ++s) {
        SCOPED_TRACE(s);
        const stroke_out o = next(w);
        EXPECT_EQ(o.values, expected(w.strokes()[a->first + s], 0));
    }
    for (int s = 0; s < bang->count; ++s) {
        SCOPED_TRACE(s);
        const stroke_out o = next(w);
        EXPECT_EQ(o.values, expected(w.strokes()[bang->first + s], 28 * scale));
    }
    EXPECT_EQ(next(w).points, 0);
    EXPECT_EQ(next(w).points, 0);
}

TEST(StrokeTextWriter, ByteWithoutGlyphMovesThePenOnly) {
    StrokeTextWriter& w = SharedStrokeTextWriter();
    const auto first_b_x = [&](const char* text) {
        w.Begin(text, scale, 100, -40);
        for (int s = 0; s < find_stroke_glyph('a')->count; ++s) next(w);
        const stroke_out o = next(w);
        EXPECT_EQ(o.values[1], (w.strokes()[find_stroke_glyph('b')->first][1] - 11) * scale - 40);
        return o.values[0];
    };
    EXPECT_EQ(first_b_x("a\x40" "b") - first_b_x("ab"), 25 * scale);
    EXPECT_EQ(&w, &SharedStrokeTextWriter());
}

TEST(StrokeTextWriter, ShortBufferGetsTheShortfallAndTheSameStrokeAgain) {
    StrokeTextWriter w;
    w.Begin("O", scale, 0, 0);
    const std::vector<uint8_t>& o = w.strokes()[find_stroke_glyph('O')->first];
    ASSERT_GT(o.size(), 4u);
    std::array<int32_t, 4> small{};
    EXPECT_EQ(w.NextStroke(small), 4 - static_cast<int>(o.size()));
    EXPECT_EQ(w.NextStroke(small), 4 - static_cast<int>(o.size()));
    const stroke_out whole = next(w);
    EXPECT_EQ(whole.points, static_cast<int>(o.size() / 2));
    EXPECT_EQ(whole.values, expected(o, 0));
    EXPECT_EQ(next(w).points, 0);
}

TEST(StrokeTextWriter, MissingOrCutFontsEndOnlyAtTheEndOfTheText) {
    StrokeTextWriter none("/nonexistent/strokefont.so");
    EXPECT_TRUE(none.strokes().empty());
    none.Begin("A!x", scale, 0, 0);
    EXPECT_EQ(next(none).points, 0);
    EXPECT_EQ(none.char_index, 3);
    EXPECT_EQ(none.pen_x, (28 + 12 + 24) * scale);

    // The first ten strokes of the real font, then the file ends: "!" has
    // records 0 and 1, "A" none, "#" (records 4 to 7) all of its four.
    const StrokeTextWriter full;
    const platform::temp_folder dir = test::make_test_folder();
    const auto cut = dir.path() / "strokefont.so";
    {
        std::ofstream out(cut, std::ios::binary);
        for (int r = 0; r < 10; ++r) {
            out.write(reinterpret_cast<const char*>(full.strokes()[r].data()),
                      static_cast<std::streamsize>(full.strokes()[r].size()));
            out.put(static_cast<char>(0xFF));
        }
    }
    StrokeTextWriter w(cut);
    ASSERT_EQ(w.strokes().size(), 10u);
    w.Begin("!A#", scale, 0, 0);
    int strokes = 0;
    while (next(w).points > 0) ++strokes;
    EXPECT_EQ(strokes, 2 + 4);
    EXPECT_EQ(w.char_index, 3);
}

TEST(StrokeTextWriter, ReadsEveryMarkerEndedRunAndATrailingOne) {
    struct row {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<std::vector<uint8_t>> strokes;
    };
    const row rows[] = {
        {"empty file", {}, {}},
        {"one stroke", {1, 2, 0xFF}, {{1, 2}}},
        {"trailing run without marker", {1, 2, 0xFF, 3, 4}, {{1, 2}, {3, 4}}},
        {"empty strokes count", {0xFF, 0xFF, 5, 6, 0xFF}, {{}, {}, {5, 6}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(read_font_strokes(r.bytes), r.strokes);
    }
}

TEST(StrokeTextWriter, EmptyAndOddStrokesNeverEndTheTextEarly) {
    // '!' is records 0 and 1: an empty record and one of three bytes; each
    // '!' gives one point, and only the end of the text gives 0.
    const platform::temp_folder dir = test::make_test_folder();
    const auto file = dir.path() / "strokefont.so";
    {
        std::ofstream out(file, std::ios::binary);
        const uint8_t bytes[] = {0xFF, 3, 20, 7, 0xFF};
        out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    StrokeTextWriter w(file);
    w.Begin("!!", 1, 0, 0);
    std::array<int32_t, 2> exact{};
    EXPECT_EQ(w.NextStroke(exact), 1);  // the odd byte is dropped
    EXPECT_EQ(exact, (std::array<int32_t, 2>{3, 9}));
    EXPECT_EQ(w.NextStroke(exact), 1);
    EXPECT_EQ(exact, (std::array<int32_t, 2>{15, 9}));
    EXPECT_EQ(w.NextStroke(exact), 0);
}

}  // namespace
}  // namespace dova::tools

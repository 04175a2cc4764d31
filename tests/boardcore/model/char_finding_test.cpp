// Character finding, glyph learning and word grouping on synthetic
// silkscreen layers, through the built polycalc (regions, word groups) and
// boardpaint (the result pictures, read back with QImage).
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "document/bindings/boardpaint_binding.h"
#include "document/bindings/polycalc_binding.h"
#include "document/work/settings.h"
#include "model/char_search.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_text.h"
#include "model/gbr_layer.h"
#include "test_support.h"

using namespace dova::boardcore;
namespace fs = std::filesystem;

namespace {

// Passed to each search below as the character size, the x of the limits tested: 1.5 x is 0.15,
// 1.3 x is 0.13 and x / 150 about 0.00067.
constexpr double char_size = 0.1;

using outline_points = std::vector<geo_point>;

// Character-like shapes, lower left corner at the origin, within 0.1 x 0.1.
const outline_points shape_l{{0, 0}, {0.06, 0}, {0.06, 0.02}, {0.02, 0.02}, {0.02, 0.08}, {0, 0.08}};
const outline_points shape_t{{0.02, 0}, {0.04, 0}, {0.04, 0.06}, {0.06, 0.06}, {0.06, 0.08}, {0, 0.08}, {0, 0.06},
                             {0.02, 0.06}};
const outline_points shape_tri{{0, 0}, {0.07, 0}, {0, 0.05}};
outline_points square(double side) { return {{0, 0}, {side, 0}, {side, side}, {0, side}}; }

// A search runs from source to work: the outline of the shapes on source is stored on the work
// layer, which looks for characters in it and receives the found names as texts. The glyph library
// belongs to the fixture, so each test begins without glyphs.
struct char_search_test : ::testing::Test {
    gbr_dcode_table table;
    gbr_layer source{"silk", &table};
    gbr_layer work{"get_X/Y", &table};
    glyph_library glyphs;
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    fs::path pictures = folder.path() / "tmps";

    void SetUp() override {
        ASSERT_EQ(bind_polycalc(), 0);
        ASSERT_EQ(bind_boardpaint(), 0);
        work.kind = 8;
    }

    static void add_shape(gbr_layer& layer, const outline_points& shape, geo_point at) {
        outline_points p = shape;
        for (geo_point& q : p) q = {q.x + at.x, q.y + at.y};
        layer.first_sublayer().add_polygon(polarity_dark, p.data(), static_cast<int32_t>(p.size()));
    }
    // The outline of the source layer searched on the work layer, as the
    // document does it.
    std::span<char_hit> search(gbr_layer& from) {
        // Emptied first, so that a second search in a test sees the given layer's outline alone.
        work.merged_outline.clear();
        from.get_outline(work.merged_outline);
        // The -1 shows whether the call writes n: a null result with n left at -1 fails the check
        // below, and std::max keeps a negative n from turning into a huge span.
        int32_t n = -1;
        // Constness is cast away because the tests name results by writing to text and first;
        // show_glyph_library and learn_glyphs then work from those edits. The span does not own
        // the results, so take it anew after another search.
        char_hit* hits = const_cast<char_hit*>(work.find_characters(char_size, n, glyphs, pictures));
        EXPECT_EQ(hits == nullptr, n == 0);
        return {hits, static_cast<size_t>(std::max(n, 0))};
    }
    std::span<char_hit> search() { return search(source); }
    // A glyph learned from a layer holding one shape.
    void add_glyph(const outline_points& shape, const char* name) {
        // The layer goes away when the helper returns, so the library has to keep the shape by
        // itself. The shape sits at the origin, which makes later match offsets equal to the
        // places searched.
        gbr_layer g("glyph", &table);
        add_shape(g, shape, {0, 0});
        g.select_all();
        ASSERT_TRUE(g.add_selection_as_glyph(glyphs, name));
    }
    std::vector<std::string> texts_on_work() const {
        std::vector<gbr_item*> items;
        work.collect_items(items);
        std::vector<std::string> out;
        for (gbr_item* i : items)
            if (i->kind() == item_kind_text) out.push_back(static_cast<gbr_item_text*>(i)->text);
        std::sort(out.begin(), out.end());
        return out;
    }
};

// The result whose box starts at x.
char_hit& result_at(std::span<char_hit> hits, double x) {
    for (char_hit& h : hits)
        if (std::abs(h.x1 - x) < 1e-6) return h;
    // Needs at least one result: a miss is reported as a failure, but the reference returned then
    // is to hits[0].
    ADD_FAILURE() << "no result at x " << x;
    return hits[0];
}

TEST_F(char_search_test, three_equal_regions_give_one_unnamed_result_and_one_picture_of_the_shape) {
    for (double x : {0.0, 0.5, 1.0}) add_shape(source, square(0.05), {x, 0.2});
    const std::span<char_hit> hits = search();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].count, 3);
    EXPECT_EQ(hits[0].first, 0);
    EXPECT_STREQ(hits[0].text, "");
    EXPECT_EQ(hits[0].index, 0);
    EXPECT_NEAR(hits[0].x2 - hits[0].x1, 0.05, 1e-9);
    // boundary counts the unnamed results, which stand before the glyph hits; here the single
    // result is unnamed.
    EXPECT_EQ(char_search().boundary, 1);
    EXPECT_FALSE(fs::exists(pictures / "ac2.bmp"));

    const fs::path picture = char_picture_path(pictures, 1);
    EXPECT_EQ(picture, pictures / "ac1.bmp");
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(picture.string())));
    fs::create_directories(DOVA_SCREENSHOTS_DIR);
    fs::copy_file(picture, fs::path(DOVA_SCREENSHOTS_DIR) / "char_result_square.bmp",
                  fs::copy_options::overwrite_existing);
    EXPECT_EQ(image.width(), char_picture_size);
    EXPECT_EQ(image.height(), char_picture_size);
    EXPECT_EQ(image.depth(), 8);
    // The square fills the middle; a sixth of its size is left free around it.
    const QRgb background = image.pixel(0, 0);
    // Image rows run downwards from the top left, so (10, 27) is near the square's lower left
    // corner and inside it, while (2, 19) and (19, 36) fall in the free margin at the left and the
    // bottom.
    EXPECT_NE(image.pixel(19, 19), background);
    EXPECT_NE(image.pixel(10, 27), background);
    EXPECT_EQ(image.pixel(2, 19), background);
    EXPECT_EQ(image.pixel(19, 36), background);
}

// Outlines with as many vertices share their keys; only one shape in two
// places is one result. An L, a mirrored L and a smaller L (all six
// vertices) stay three results, their copies counted with them.
TEST_F(char_search_test, regions_of_equal_vertex_counts_are_one_result_only_when_one_shape) {
    outline_points mirrored = shape_l;
    // x becomes 0.06 - x, which keeps the L in its 0.06 wide box but reverses the direction its
    // vertices run round.
    for (geo_point& q : mirrored) q.x = 0.06 - q.x;
    outline_points small = shape_l;
    for (geo_point& q : small) q = {q.x / 2, q.y / 2};
    add_shape(source, shape_l, {0, 0});
    add_shape(source, mirrored, {0.5, 0});
    add_shape(source, small, {1.0, 0});
    add_shape(source, shape_l, {1.5, 0});
    add_shape(source, mirrored, {2.0, 0});
    const std::span<char_hit> hits = search();
    ASSERT_EQ(hits.size(), 3u);
    // A result's box is that of one of its places.
    const auto count_at = [&](std::initializer_list<double> xs) {
        int32_t n = 0;
        // Which of its places a result stands at is left open, so both are tried: the L may report
        // x = 0.0 or 1.5. Two separate results of count 1 would also add up to 2, but the size
        // check above rules that out.
        for (const char_hit& h : hits)
            for (const double x : xs) n += std::abs(h.x1 - x) < 1e-6 ? h.count : 0;
        return n;
    };
    EXPECT_EQ(count_at({0.0, 1.5}), 2) << "the L";
    EXPECT_EQ(count_at({0.5, 2.0}), 2) << "the mirrored L";
    EXPECT_EQ(count_at({1.0}), 1) << "the small L";
}

TEST_F(char_search_test, size_limits_of_shapes_and_results) {
    struct row {
        const char* name;
        std::vector<std::pair<outline_points, geo_point>> shapes;
        size_t results;
        double width;  // of the first result
    };
    const outline_points bar{{0, 0}, {0.3, 0}, {0.3, 0.02}, {0, 0.02}};
    // With x = 0.1 the bar's 0.3 is over 1.5 x = 0.15. The 0.12 square is under that limit but
    // wider than x, so it gives no result. x / 150 is about 0.00067, between the sides 0.0006 and
    // 0.001.
    const row rows[] = {
        // The bar (wider than 1.5 x) leaves the outline, so the square it
        // touches is a region of its own.
        {"a shape over 1.5 x leaves the outline", {{bar, {0, 0}}, {square(0.05), {0.1, 0.02}}}, 1, 0.05},
        {"a shape over 1.5 x alone", {{bar, {0, 0}}}, 0, 0},
        {"a region wider than x", {{square(0.12), {0, 0}}}, 0, 0},
        {"a region below x / 150", {{square(0.0006), {0, 0}}}, 0, 0},
        {"a region of x / 100", {{square(0.001), {0, 0}}}, 1, 0.001},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        source.clear();
        for (const auto& [shape, at] : r.shapes) add_shape(source, shape, at);
        const std::span<char_hit> hits = search();
        ASSERT_EQ(hits.size(), r.results);
        if (r.results) {
            EXPECT_NEAR(hits[0].x2 - hits[0].x1, r.width, 1e-9);
        }
    }
}

TEST_F(char_search_test, a_glyph_found_at_two_places_gives_one_hit_of_count_two) {
    add_glyph(shape_l, "L");
    add_shape(source, shape_l, {1.0, 1.0});
    add_shape(source, shape_l, {2.0, 1.0});
    const std::span<char_hit> hits = search();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(char_search().boundary, 0);
    EXPECT_EQ(hits[0].count, 2);
    // For a glyph hit, index is the glyph's place in the library and first is the first character
    // of its name.
    EXPECT_EQ(hits[0].index, 0);
    EXPECT_EQ(hits[0].first, 'L');
    EXPECT_STREQ(hits[0].text, "L");
    ASSERT_EQ(glyph_match_list().size(), 1u);
    // The matches are grouped by glyph: one entry with a translation for each place. Their order
    // is left open, hence the sort on a copy.
    std::vector<geo_point> offsets = glyph_match_list()[0].translations;
    ASSERT_EQ(offsets.size(), 2u);
    std::sort(offsets.begin(), offsets.end(), [](geo_point a, geo_point b) { return a.x < b.x; });
    EXPECT_NEAR(offsets[0].x, 1.0, 1e-9);
    EXPECT_NEAR(offsets[0].y, 1.0, 1e-9);
    EXPECT_NEAR(offsets[1].x, 2.0, 1e-9);
    // The hit's picture follows the unnamed ones.
    EXPECT_TRUE(fs::exists(pictures / "ac1.bmp"));
    EXPECT_EQ(texts_on_work(), (std::vector<std::string>{"L", "L"}));
}

TEST_F(char_search_test, glyphs_larger_than_1_3_times_the_character_size_are_not_looked_for) {
    struct row {
        const char* name;
        double side;
        size_t hits;
    };
    // 1.3 x is 0.13. Both squares are wider than x and so give no unnamed result, which means a
    // hit can come from the glyph alone; 0.14 is still under 1.5 x and stays in the outline, so
    // its row tests the glyph limit and nothing else.
    for (const row& r : {row{"1.2 x", 0.12, 1}, row{"1.4 x", 0.14, 0}}) {
        SCOPED_TRACE(r.name);
        glyphs.clear();
        source.clear();
        add_glyph(square(r.side), "O");
        add_shape(source, square(r.side), {1.0, 1.0});
        const std::span<char_hit> hits = search();
        EXPECT_EQ(hits.size(), r.hits);
    }
}

TEST_F(char_search_test, an_empty_outline_gives_no_results) {
    int32_t n = -1;
    // The work layer's merged outline was not filled here, unlike in search(). n must still be
    // set, to 0.
    EXPECT_EQ(work.find_characters(char_size, n, glyphs, pictures), nullptr);
    EXPECT_EQ(n, 0);
}

TEST_F(char_search_test, a_picture_that_cannot_be_written_leaves_its_result_without_picture) {
    // The temporary stream is closed at the end of the statement, so the file exists when a folder
    // is asked for beneath it. No folder can be made under a plain file, which makes the write
    // fail whatever the permissions.
    std::ofstream(folder.path() / "plain_file") << "x";
    pictures = folder.path() / "plain_file" / "tmps";
    add_shape(source, square(0.05), {0, 0});
    const std::span<char_hit> hits = search();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].count, 1);
}

// Search, name, show, learn, search again.
TEST_F(char_search_test, named_results_become_glyphs_that_a_later_search_finds) {
    add_shape(source, shape_l, {0.0, 0.0});
    add_shape(source, shape_t, {0.3, 0.0});
    add_shape(source, square(0.05), {0.6, 0.0});
    add_shape(source, shape_tri, {0.9, 0.0});
    std::span<char_hit> hits = search();
    ASSERT_EQ(hits.size(), 4u);
    std::strcpy(result_at(hits, 0.0).text, "A");
    std::strcpy(result_at(hits, 0.3).text, "2B");
    result_at(hits, 0.6).first = 'X';  // the first character alone: shown, not learned
    std::strcpy(result_at(hits, 0.9).text, "#1");  // punctuation first: not learned

    // Showing comes first here because learning empties the names it takes.
    work.show_glyph_library(glyphs);
    // "2B" is a number read backwards.
    EXPECT_EQ(texts_on_work(), (std::vector<std::string>{"#1", "A", "B2", "X"}));

    // Learning keeps the name as typed, so the library holds 2B although the layer showed B2. It
    // empties the text of a result it took and leaves #1 alone.
    work.learn_glyphs(glyphs);
    ASSERT_EQ(glyphs.size(), 2u);
    std::vector<std::string> names{glyphs[0].name, glyphs[1].name};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"2B", "A"}));
    EXPECT_STREQ(result_at(hits, 0.0).text, "");
    EXPECT_STREQ(result_at(hits, 0.9).text, "#1");
    work.learn_glyphs(glyphs);  // names are consumed: nothing more
    EXPECT_EQ(glyphs.size(), 2u);

    gbr_layer copies("silk2", &table);
    add_shape(copies, shape_l, {1.0, 0.5});
    add_shape(copies, shape_l, {1.5, 0.5});
    hits = search(copies);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].count, 2);
    const size_t a = glyphs[0].name == "A" ? 0 : 1;
    EXPECT_EQ(hits[0].index, static_cast<int32_t>(a));
    EXPECT_STREQ(hits[0].text, "A");
    EXPECT_EQ(texts_on_work(), (std::vector<std::string>{"A", "A"}));

    // Renaming the hit renames its glyph.
    std::strcpy(hits[0].text, "Q");
    work.show_glyph_library(glyphs);
    EXPECT_EQ(glyphs[a].name, "Q");
    EXPECT_EQ(texts_on_work(), (std::vector<std::string>{"Q", "Q"}));
    work.learn_glyphs(glyphs);
    EXPECT_EQ(glyphs[a].use_count, 2);
}

TEST_F(char_search_test, an_empty_selection_adds_no_glyph) {
    add_shape(source, square(0.05), {0, 0});
    EXPECT_FALSE(source.add_selection_as_glyph(glyphs, "O"));
    EXPECT_TRUE(glyphs.empty());
}

// Word grouping: texts whose discs overlap join in reading order.
struct word_test : char_search_test {
    void add_text(const char* text, geo_point at) {
        // The tests set characters 0.06 apart along a row and 0.09 up a column, near enough for
        // these sizes to join; separate groups are about 1 apart or more.
        text_record r;
        r.height = 0.08;
        r.char_width = 0.05;
        r.gap = 0.001;
        r.size4 = 0.001;
        r.x = at.x;
        r.y = at.y;
        r.text = text;
        r.style = 1;
        work.first_sublayer().add_text(r);
    }
    std::vector<std::pair<std::string, double>> words() const {
        std::vector<gbr_item*> items;
        work.collect_items(items);
        std::vector<std::pair<std::string, double>> out;
        for (gbr_item* i : items) {
            // Each item left must be a text, so this also shows that grouping took the line away;
            // the if below keeps the cast off other kinds.
            EXPECT_EQ(i->kind(), item_kind_text);
            if (i->kind() == item_kind_text)
                out.emplace_back(static_cast<gbr_item_text*>(i)->text, static_cast<gbr_item_text*>(i)->angle);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

// The row is added as 2, R, 1 but reads R12 by position. 1 below 2 reads downwards as 21 at -90
// degrees, while C below 3 reads upwards as C3 at 90. Z has no neighbour and is removed, as is the
// line.
TEST_F(word_test, characters_join_into_words_and_lone_characters_go) {
    add_text("2", {0.12, 0});
    add_text("R", {0, 0});
    add_text("1", {0.06, 0});
    add_text("2", {2, 0.09});  // upright, starting with a digit: read from its top
    add_text("1", {2, 0});
    add_text("C", {3, 0});
    add_text("3", {3, 0.09});
    add_text("Z", {5, 5});
    work.first_sublayer().add_line(0, polarity_dark, {4, 4}, {4.01, 4});
    work.group_characters_into_words();
    const std::vector<std::pair<std::string, double>> expected{{"21", -90.0}, {"C3", 90.0}, {"R12", 0.0}};
    EXPECT_EQ(words(), expected);
}

// One text has nothing to join, so grouping changes nothing: the lone Z and the line stay, where
// the test above loses both.
TEST_F(word_test, a_single_text_is_left_alone) {
    add_text("Z", {0, 0});
    work.first_sublayer().add_line(0, polarity_dark, {4, 4}, {4.01, 4});
    work.group_characters_into_words();
    EXPECT_EQ(work.item_count(), 2);
}

}  // namespace

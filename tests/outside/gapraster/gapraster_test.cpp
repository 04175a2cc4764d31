// gapraster through the built module, bound the way polycalc binds it.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "common/gapraster_api.h"
#include "dynlib/dynlib.h"

namespace {

using namespace gapraster_api;
using dova::platform::bind_slot;
using pair_list = std::vector<std::pair<uint64_t, uint64_t>>;

// The context is the fixture's pair list, so the tests see the pairs in the order they were
// reported, stored id first.
int32_t collect(void* context, uint64_t stored, uint64_t drawn) {
    static_cast<pair_list*>(context)->push_back({stored, drawn});
    return 1;
}

// Gives each test its own 200 x 100 grid with collect registered on it. The tests then set a mode,
// draw shapes under ids and compare the collected pairs.
class gapraster_module : public ::testing::Test {
protected:
    void SetUp() override {
        const dova::platform::entry_binding table[] = {
            bind_slot("_SPCcreateObj", create),    bind_slot("_SPCdesObj", destroy),
            bind_slot("_SPCbkfunid", set_callback), bind_slot("_SPCaddtypechange", set_mode),
            bind_slot("_SPCsolidLineC", band_round), bind_slot("_SPCsolidLineR", band_square),
            bind_slot("_SPCcolidC", disc),         bind_slot("_SPCsolidR", rect),
            bind_slot("_SPCsolidP", polygon),      bind_slot("_SPCcmpdis", set_distance),
            bind_slot("_saveBp", save),            bind_slot("_getBpBuf", buffer),
        };
        ASSERT_EQ(dova::platform::load_and_bind(lib, "gapraster.so", table), dova::platform::bind_ok) << lib.error();
        g = create(200, 100);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(set_callback(g, collect, &pairs, 0), 1);
    }
    void TearDown() override { destroy(g); }

    // Must stay loaded until TearDown has called destroy, since the pointers below lead into it.
    dova::platform::dynamic_library lib;
    create_fn create = nullptr;
    destroy_fn destroy = nullptr;
    set_callback_fn set_callback = nullptr;
    set_mode_fn set_mode = nullptr;
    band_fn band_round = nullptr;
    band_fn band_square = nullptr;
    disc_fn disc = nullptr;
    rect_fn rect = nullptr;
    polygon_fn polygon = nullptr;
    set_distance_fn set_distance = nullptr;
    save_fn save = nullptr;
    buffer_fn buffer = nullptr;
    grid g = nullptr;
    pair_list pairs;
};

TEST_F(gapraster_module, stored_object_is_reported_first_and_report_only_objects_never_pair) {
    set_mode(g, store_only);
    disc(1, g, 50, 50, 10);
    EXPECT_TRUE(pairs.empty());
    set_mode(g, report_only);
    // The centres are 15 apart and the radii add up to 20, so 2 overlaps 1; disc 3, at 18, does
    // too.
    disc(2, g, 65, 50, 10);
    disc(3, g, 68, 50, 10);  // overlaps 2, but both are report-only
    EXPECT_EQ(pairs, (pair_list{{1, 2}, {1, 3}}));
}

TEST_F(gapraster_module, store_and_report_finds_pairs_within_one_set) {
    set_mode(g, store_and_report);
    const int32_t line[4] = {10, 10, 60, 10};
    // The band covers y 8 to 12 and the rectangle starts at y = 12, so the two share just the
    // cells along that line. The triangle is 30 cells from the rectangle.
    band_round(1, g, line, 2, 4);
    rect(2, g, 55, 12, 70, 30);
    const int32_t tri[6] = {100, 10, 140, 10, 120, 40};
    polygon(3, g, tri, 3);
    EXPECT_EQ(pairs, (pair_list{{1, 2}}));
}

TEST_F(gapraster_module, compare_distance_decides_what_is_near) {
    set_mode(g, store_only);
    rect(1, g, 10, 10, 20, 20);
    set_mode(g, report_only);
    rect(2, g, 30, 10, 40, 20);  // 10 cells away
    EXPECT_TRUE(pairs.empty());
    set_distance(g, 10);
    // The gap from x = 20 to x = 30 equals the distance, so the limit itself counts as near.
    // Object 2, drawn before the change, is not looked at again.
    rect(3, g, 30, 10, 40, 20);
    EXPECT_EQ(pairs, (pair_list{{1, 3}}));
}

TEST_F(gapraster_module, square_band_reaches_past_its_ends) {
    set_mode(g, store_only);
    rect(1, g, 70, 22, 80, 30);  // off the corner of the band's end
    set_mode(g, report_only);
    const int32_t line[4] = {20, 10, 58, 10};
    // From the band's end (58, 10) to the corner (70, 22) is about 17, less the half width of 10.
    // No distance is set in this test, so the one a new grid starts with must pair the square end
    // and not this one.
    band_round(2, g, line, 2, 20);   // round end: 7 cells from the corner
    EXPECT_TRUE(pairs.empty());
    band_square(3, g, line, 2, 20);  // square corner (68, 20): 2 cells
    EXPECT_EQ(pairs, (pair_list{{1, 3}}));
}

TEST_F(gapraster_module, pieces_drawn_under_one_id_are_one_object) {
    set_mode(g, store_and_report);
    rect(5, g, 10, 10, 20, 20);
    rect(5, g, 18, 10, 40, 20);  // overlaps its own first piece: no report
    EXPECT_TRUE(pairs.empty());
    set_mode(g, report_only);
    rect(9, g, 15, 15, 30, 18);  // over both pieces: one report
    EXPECT_EQ(pairs, (pair_list{{5, 9}}));
    rect(9, g, 100, 50, 110, 60);  // a further piece of 9 elsewhere: 5 not again
    EXPECT_EQ(pairs.size(), 1u);
    // A new id over the same cells is reported again: what is remembered is the pair, not that 5
    // was once reported.
    rect(7, g, 15, 15, 16, 16);
    EXPECT_EQ(pairs.back(), std::make_pair(uint64_t{5}, uint64_t{7}));
}

TEST_F(gapraster_module, bad_calls_are_refused) {
    EXPECT_EQ(create(0, 10), nullptr);
    // Each side alone would fit an int32_t; the product, 2^40 cells, is what must be refused.
    EXPECT_EQ(create(1 << 20, 1 << 20), nullptr);
    EXPECT_EQ(disc(1, nullptr, 0, 0, 1), 0);
    EXPECT_EQ(polygon(1, g, nullptr, 3), 0);
    EXPECT_EQ(band_round(1, g, nullptr, 2, 1), 0);
    EXPECT_EQ(set_mode(g, 7), 0);
    EXPECT_EQ(save(g, "x"), 0);
    // Starting from 1 shows that the refused call itself writes the zero width.
    int32_t w = 1, h = 1;
    EXPECT_EQ(buffer(g, &w, &h), nullptr);
    EXPECT_EQ(w, 0);
    destroy(nullptr);
}

}  // namespace

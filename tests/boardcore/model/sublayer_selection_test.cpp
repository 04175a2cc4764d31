// Sub-layer selection: the click cycle through stacked items, the filter
// word (rectangle and aperture modes, removal, inversion), whole-list
// selections, de-duplication, intersection, the nearest step and the
// reordering of a selection.
#include <gtest/gtest.h>

#include <vector>

#include "model/gbr_dcode_table.h"
#include "model/gbr_sublayer.h"
#include "recording_boardpaint.h"

using namespace dova::boardcore;
using dova::test::recording_boardpaint;

namespace {

// Aperture 10: a round pad of diameter 1; 11: a 1 x 1 square; 12: round 0.1.
gbr_dcode_table& table() {
    static gbr_dcode_table t;
    if (!t.apertures().find(10)) {
        t.start(10, "C");
        t.add_circle(1, 0, 0, 1.0);
        t.commit();
        t.start(11, "R");
        t.add_rect(1, 0, 0, 1.0, 1.0);
        t.commit();
        t.start(12, "C");
        t.add_circle(1, 0, 0, 0.1);
        t.commit();
    }
    return t;
}

std::vector<gbr_item*> items_of(gbr_sublayer& s, std::initializer_list<size_t> indices) {
    std::vector<gbr_item*> out;
    for (size_t i : indices) out.push_back(s.items[i].get());
    return out;
}

// The document's click: a pass forward from the last picked item, and when
// nothing was picked a pass from the start up to it.
void click(gbr_sublayer& s, geo_point p, int32_t& code) {
    pick_cycle.begin_pass(1);
    s.pick_at_point(nullptr, p, code, 0, 0, false);
    if (pick_cycle.picked_ordinal < 1) {
        pick_cycle.begin_pass(-1);
        s.pick_at_point(nullptr, p, code, 0, 0, false);
    }
    if (pick_cycle.picked_ordinal > 0) pick_cycle.last_picked = pick_cycle.picked_ordinal;
}

}  // namespace

TEST(SublayerSelection, ClicksCycleThroughStackedItems) {
    gbr_sublayer s("l", &table());
    s.add_flash(10, polarity_dark, 0, 0, 0);
    s.add_flash(12, polarity_dark, 5, 5, 0);  // elsewhere
    s.add_flash(10, polarity_dark, 0.2, 0, 0);
    s.add_flash(10, polarity_dark, 0, 0.2, 0);
    for (size_t i = 0; i < s.items.size(); ++i) s.items[i]->tag = 100 + static_cast<int32_t>(i);
    pick_cycle = {};

    const std::vector<size_t> expected{0, 2, 3, 0, 2};
    for (size_t want : expected) {
        s.selected.clear();
        int32_t code = pick_code_return_tag;
        click(s, {0.1, 0.1}, code);
        ASSERT_EQ(s.selected.size(), 1u);
        EXPECT_EQ(s.selected[0], s.items[want].get());
        EXPECT_EQ(code, 100 + static_cast<int32_t>(want));
    }

    // An item already selected is skipped: the next one under the point is taken.
    s.selected = items_of(s, {0});
    pick_cycle = {};
    int32_t code = 0;
    click(s, {0.1, 0.1}, code);
    EXPECT_EQ(s.selected, items_of(s, {0, 2}));

    // Toggle: the first selected item under the point leaves; none there: 0.
    EXPECT_EQ(s.pick_at_point(nullptr, {0.1, 0.1}, code, 0, 0, true), 1);
    EXPECT_EQ(s.selected, items_of(s, {2}));
    EXPECT_EQ(s.pick_at_point(nullptr, {9, 9}, code, 0, 0, true), 0);

    // By aperture: every item sharing a number with the selection.
    code = pick_code_by_aperture;
    EXPECT_EQ(s.pick_at_point(nullptr, {9, 9}, code, 0, 0, false), 0);
    EXPECT_EQ(s.selected, items_of(s, {0, 2, 3}));

    // Plain point selection adds every unselected item under the point.
    s.selected = items_of(s, {2});
    EXPECT_EQ(s.select_at_point({0.1, 0.1}), 2);
    EXPECT_EQ(s.selected, items_of(s, {2, 0, 3}));
}

// Flashes of diameter 1 at x = 0 and 3, a track from (0, 5) to (1, 5).
TEST(SublayerSelection, FilterWordSelectsAndRemoves) {
    gbr_sublayer s("l", &table());
    s.add_flash(10, polarity_dark, 0, 0, 0);
    s.add_flash(10, polarity_dark, 3, 0, 0);
    s.add_line(12, polarity_dark, {0, 5}, {1, 5});
    s.add_flash(12, polarity_clear, 3, 5, 0);
    const geo_rect left{-0.5, -0.5, 1.2, 5.05};  // edges on the first flash's box and the track's

    struct filter_case {
        const char* name;
        uint32_t word;
        std::vector<size_t> expected;
        int32_t flashes, traces;
    };
    const std::vector<filter_case> cases{
        {"inside", 0x70000, {0, 2}, 1, 1},
        {"not inside", 0x30000, {1, 3}, 2, 0},
        {"flashes inside", 0x50000, {0}, 1, 0},
        {"aperture 10", 0x1000A, {0, 1}, 2, 0},
        {"aperture 12 traces", 0x2000C, {2}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.selected.clear();
        int32_t flashes = 0, traces = 0;
        s.select_by_filter(nullptr, left, c.word, flashes, traces, 0, 0);
        std::vector<gbr_item*> want;
        for (size_t i : c.expected) want.push_back(s.items[i].get());
        EXPECT_EQ(s.selected, want);
        EXPECT_EQ(flashes, c.flashes);
        EXPECT_EQ(traces, c.traces);
        EXPECT_EQ(s.has_item_like(left, c.word), true);
    }

    // Adding to a selection appends only what is new.
    s.selected = items_of(s, {3, 0});
    int32_t flashes = 2, traces = 0;
    EXPECT_EQ(s.select_in_rect(nullptr, left, 0x70000, flashes, traces), 3);
    EXPECT_EQ(s.selected, items_of(s, {3, 0, 2}));
    EXPECT_EQ(flashes, 3);  // raised for the already selected flash too

    // Bit 31 with number 10: the flashes of aperture 10 leave, order kept.
    s.selected = items_of(s, {1, 2, 0, 3});
    flashes = 3;
    traces = 1;
    s.select_by_filter(nullptr, left, 0x8001000A, flashes, traces, 0, 0);
    EXPECT_EQ(s.selected, items_of(s, {2, 3}));
    EXPECT_EQ(flashes, 1);
    EXPECT_EQ(traces, 1);
    EXPECT_FALSE(s.has_item_like(left, 0x8001000A));
    EXPECT_FALSE(s.has_item_like(left, 0x1000B));  // no item of aperture 11

    // Invert twice: the first selection again as a set, in item order.
    s.selected = items_of(s, {2, 0});
    flashes = 1;
    traces = 1;
    EXPECT_EQ(s.select_in_rect(nullptr, left, select_invert, flashes, traces), 2);
    EXPECT_EQ(s.selected, items_of(s, {1, 3}));
    EXPECT_EQ(flashes, 2);
    EXPECT_EQ(traces, 0);
    s.select_by_filter(nullptr, left, select_invert, flashes, traces, 0, 0);
    EXPECT_EQ(s.selected, items_of(s, {0, 2}));
    EXPECT_EQ(flashes, 1);
    EXPECT_EQ(traces, 1);
}

TEST(SublayerSelection, TouchingRectangleFollowsTheTurnedShape) {
    gbr_sublayer s("l", &table());
    s.add_flash(11, polarity_dark, 0, 0, 45);  // a diamond reaching x = 0.7071
    struct touch_case {
        const char* name;
        geo_rect rect;
        bool selected;
    };
    const std::vector<touch_case> cases{
        {"the corner only", {0.7, -0.05, 1.0, 0.05}, true},
        {"corners in any order", {1.0, 0.05, 0.7, -0.05}, true},
        {"the box's corner, not the pad", {0.4, 0.4, 1.0, 1.0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.selected.clear();
        int32_t flashes = 0, traces = 0;
        s.select_by_filter(nullptr, c.rect, 0xD0000, flashes, traces, 0, 0);
        EXPECT_EQ(s.selected.size(), c.selected ? 1u : 0u);
        // Not wholly inside either way.
        s.selected.clear();
        s.select_by_filter(nullptr, c.rect, 0x50000, flashes, traces, 0, 0);
        EXPECT_TRUE(s.selected.empty());
    }
}

TEST(SublayerSelection, WholeListSelectionsAndMarks) {
    gbr_sublayer s("l", &table());
    s.add_flash(10, polarity_clear, 0, 0, 0);
    s.add_line(12, polarity_dark, {0, 5}, {1, 5});
    s.add_flash(10, polarity_dark, 3, 0, 0);
    s.add_line(12, polarity_clear, {0, 7}, {1, 7});

    EXPECT_EQ(s.select_clear_items(), 4);
    EXPECT_EQ(s.selected, items_of(s, {0, 3}));
    s.select_flashes();
    EXPECT_EQ(s.selected, items_of(s, {0, 2}));

    // Stored in the items, then brought back in item order.
    s.selected = items_of(s, {3, 1});
    EXPECT_EQ(s.mark_selected(), 2);
    s.selected.clear();
    EXPECT_EQ(s.select_marked_items(), 4);
    EXPECT_EQ(s.selected, items_of(s, {1, 3}));

    gbr_sublayer other("o", &table());
    other.add_flash(10, polarity_dark, 0, 0, 0);
    EXPECT_FALSE(s.select_item(other.items[0].get()));
    EXPECT_TRUE(s.select_item(s.items[1].get()));
    EXPECT_TRUE(s.select_item(s.items[0].get()));
    EXPECT_EQ(s.selected, items_of(s, {1, 3, 0}));
}

TEST(SublayerSelection, DedupeKeepsLastOccurrences) {
    gbr_sublayer s("l", &table());
    for (int i = 0; i < 4; ++i) s.add_flash(10, polarity_dark, i, 0, 0);
    s.selected = items_of(s, {0, 1, 0});
    EXPECT_EQ(s.dedupe_selection(), 3);
    EXPECT_EQ(s.selected, items_of(s, {1, 0}));
    s.selected = items_of(s, {3, 2, 3, 1, 2, 0});
    EXPECT_EQ(s.dedupe_selection(), 6);
    EXPECT_EQ(s.selected, items_of(s, {3, 1, 2, 0}));
    s.selected = items_of(s, {2});
    EXPECT_EQ(s.dedupe_selection(), 1);

    auto a = items_of(s, {3, 0, 1});
    auto b = items_of(s, {1, 2, 3});
    auto both = intersect_item_lists(a, b);
    std::vector<gbr_item*> want = items_of(s, {1, 3});
    std::sort(want.begin(), want.end(), std::less<gbr_item*>());
    EXPECT_EQ(both, want);
    EXPECT_TRUE(a.empty());
    EXPECT_TRUE(b.empty());
}

TEST(SublayerSelection, NearestToTheOneSelectedItem) {
    gbr_sublayer s("l", &table());
    s.add_flash(10, polarity_dark, 0, 0, 0);
    s.add_flash(10, polarity_dark, 5, 0, 0);
    s.add_flash(10, polarity_dark, 0, 3, 0);
    s.add_flash(10, polarity_dark, 0, -3, 0);  // as near: the first one found stays
    geo_point mid{};
    double distance[2] = {0, 0};
    std::vector<gbr_item*> out;

    s.selected = items_of(s, {0, 1});
    EXPECT_EQ(s.nearest_to_selected(nullptr, mid, distance, out), 0);
    EXPECT_EQ(s.selected, items_of(s, {0, 1}));
    EXPECT_TRUE(out.empty());

    recording_boardpaint paint;
    s.selected = items_of(s, {0});
    EXPECT_EQ(s.nearest_to_selected(recording_boardpaint::handle(), mid, distance, out), 1);
    EXPECT_EQ(out, items_of(s, {2}));
    EXPECT_EQ(s.selected, items_of(s, {0, 2}));
    EXPECT_DOUBLE_EQ(mid.y, 1.5);
    EXPECT_DOUBLE_EQ(distance[0], 3.0);
    EXPECT_DOUBLE_EQ(distance[1], 3.0);
    EXPECT_FALSE(paint.calls().empty());
}

TEST(SublayerSelection, SortByAngleAndInRows) {
    gbr_sublayer s("l", &table());
    // Corners of a square: upper right, upper left, lower right, lower left.
    s.add_flash(12, polarity_dark, 1, 1, 0);
    s.add_flash(12, polarity_dark, -1, 1, 0);
    s.add_flash(12, polarity_dark, 1, -1, 0);
    s.add_flash(12, polarity_dark, -1, -1, 0);

    s.selected = items_of(s, {0, 1, 2, 3});
    s.sort_selected(sort_angle_ascending, 0, {}, 0);
    EXPECT_EQ(s.selected, items_of(s, {3, 2, 0, 1}));  // lower left, then counter-clockwise
    s.sort_selected(sort_angle_descending, 0, {}, 0);
    EXPECT_EQ(s.selected, items_of(s, {3, 1, 0, 2}));  // clockwise
    s.sort_selected(sort_angle_ascending, 1, {2, 2}, 0);  // from the item nearest (2, 2)
    EXPECT_EQ(s.selected, items_of(s, {0, 1, 3, 2}));

    // Rows: two rows whose points lie within the row step of 0.2 mm
    // (0.00787 in) of each other, each visited one way or alternately.
    gbr_sublayer r("r", &table());
    const geo_point points[] = {{0, 0}, {1, 0.003}, {2, -0.003}, {0, 1}, {1, 1.0015}, {2, 0.9985}};
    for (const auto& p : points) r.add_flash(12, polarity_dark, p.x, p.y, 0);
    r.selected = items_of(r, {0, 1, 2, 3, 4, 5});
    r.sort_selected(sort_rows, 0, {}, uint64_t{2} << 32);
    EXPECT_EQ(r.selected, items_of(r, {0, 1, 2, 5, 4, 3}));
    r.selected = items_of(r, {0, 1, 2, 3, 4, 5});
    r.sort_selected(sort_rows, 1, {}, uint64_t{1} << 32);
    EXPECT_EQ(r.selected, items_of(r, {3, 4, 5, 0, 1, 2}));
    // Columns along x, alternating.
    r.selected = items_of(r, {0, 1, 2, 3, 4, 5});
    r.sort_selected(sort_rows, 0, {}, 1);
    EXPECT_EQ(r.selected, items_of(r, {0, 3, 4, 1, 2, 5}));

    // Steps of 0.01 are more than the row step: three rows of one point.
    gbr_sublayer t("t", &table());
    for (double y : {0.02, 0.0, 0.01}) t.add_flash(12, polarity_dark, 0, y, 0);
    t.selected = items_of(t, {0, 1, 2});
    t.sort_selected(sort_rows, 1, {}, 0);
    EXPECT_EQ(t.selected, items_of(t, {0, 2, 1}));

    // Refused direction and unknown code: unchanged.
    r.selected = items_of(r, {5, 0, 3});
    r.sort_selected(sort_rows, 4, {}, 0);
    r.sort_selected(sort_rows, -1, {}, 0);
    r.sort_selected(104, 0, {}, 0);
    EXPECT_EQ(r.selected, items_of(r, {5, 0, 3}));
}

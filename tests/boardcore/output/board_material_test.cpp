// The board material "FR-4" from the outline layers through the built
// polycalc: boards dark, cut-outs clear, large windows keeping what lies
// inside them; the extents' rectangle without an outline; the found-parts
// layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "document/exports/layer_build_exports.h"
#include "document/work/pcb_work.h"
#include "model/gbr_dcode_table.h"

using namespace dova::boardcore;

namespace {

// Turns millimetres into the inches the work's coordinates are in: 25.4 * mm is 1.
constexpr double mm = 1 / 25.4;
constexpr uint32_t outline_kind = 60;
// Outline lines 0.2 mm wide: an edge at e lies from e - 0.1 mm to e + 0.1 mm.
constexpr double pen = 0.2 * mm;
constexpr int32_t pen_dcode = 10;
constexpr int32_t drill_dcode = 11;
constexpr double near_in = 1e-6;

struct square_mm {
    double x1, y1, x2, y2;
};

class BoardMaterial : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(bind_polycalc(), 0) << "the built polycalc.so must bind"; }

    // Both apertures must be defined on the layer before ring() or a flash uses their codes, and
    // the table belongs to this one layer, so each new work needs this call again. The reference
    // points into the current work and must not be used after work is replaced.
    gbr_layer& outline_layer() {
        const int32_t index = work->add_layer("board.gko", static_cast<int32_t>(outline_kind));
        gbr_layer& l = *work->layer(index);
        l.dcode_table->start(pen_dcode, "C");
        l.dcode_table->add_circle(1, 0, 0, pen);
        l.dcode_table->commit();
        l.dcode_table->start(drill_dcode, "C");
        l.dcode_table->add_circle(1, 0, 0, 3 * mm);
        l.dcode_table->commit();
        return l;
    }
    // A closed line around the rectangle [mm].
    static void ring(gbr_layer& l, square_mm r) {
        const geo_point p[] = {{r.x1 * mm, r.y1 * mm}, {r.x2 * mm, r.y1 * mm}, {r.x2 * mm, r.y2 * mm},
                               {r.x1 * mm, r.y2 * mm}, {r.x1 * mm, r.y1 * mm}};
        l.first_sublayer().add_polyline(pen_dcode, polarity_dark, p, 5);
    }
    // The material's traces: polarity and box, in order.
    struct trace_seen {
        uint8_t polarity;
        geo_rect box;
    };
    // Reads fr4_layer without checking it, so _make_fr4_lay must have run first. The order of the
    // items is kept, which the dark-before-clear test relies on.
    std::vector<trace_seen> material() const {
        std::vector<trace_seen> out;
        std::vector<gbr_item*> items;
        work->fr4_layer->collect_items(items);
        for (const gbr_item* i : items) out.push_back({i->polarity, i->bounds});
        return out;
    }

    std::unique_ptr<pcb_work> work = pcb_work::init_detached();
};

// A box [mm] grown by d [mm] on every side.
geo_rect grown(square_mm r, double d) { return {(r.x1 - d) * mm, (r.y1 - d) * mm, (r.x2 + d) * mm, (r.y2 + d) * mm}; }

TEST_F(BoardMaterial, BoardsDarkCutOutsClear) {
    const square_mm board{0, 0, 100, 80};
    const square_mm window{35, 25, 65, 55};  // 30 mm: at least 1.0 inch
    const square_mm hole{40, 30, 60, 50};    // 20 mm: below 1.0 inch both ways
    const square_mm second{120, 0, 220, 80};
    // Back in millimetres, since grown() takes them: 0.2 * mm / mm / 2 is 0.1, the distance from a
    // ring's centre line to either edge of its pen.
    const double half = pen / mm / 2;
    struct row {
        const char* name;
        std::vector<square_mm> rings;
        bool drill_mark;
        std::vector<trace_seen> want;
    };
    // The board's inner contour runs from 0.1 to 99.9 mm across and 0.1 to 79.9 mm up. The 30 mm
    // window is 1.18 inches, so its line is cleared from 34.9 to 65.1 mm across and the inside put
    // back dark from 35.1 to 64.9 mm. The 20 mm hole is 0.79 inches and stays clear from 39.9 to
    // 60.1 mm. The 3 mm mark at 20 mm reaches 1.5 mm to each side.
    const row rows[] = {
        {"a ring gives its inner contour", {board}, false, {{polarity_dark, grown(board, -half)}}},
        {"a large cut-out removes only its line",
         {board, window},
         false,
         {{polarity_dark, grown(board, -half)},
          {polarity_clear, grown(window, half)},
          {polarity_dark, grown(window, -half)}}},
        {"a small cut-out is removed whole",
         {board, hole},
         false,
         {{polarity_dark, grown(board, -half)}, {polarity_clear, grown(hole, half)}}},
        {"a filled drill mark is clear",
         {board},
         true,
         {{polarity_dark, grown(board, -half)}, {polarity_clear, {18.5 * mm, 18.5 * mm, 21.5 * mm, 21.5 * mm}}}},
        {"two boards side by side are both dark",
         {board, second},
         false,
         {{polarity_dark, grown(board, -half)}, {polarity_dark, grown(second, -half)}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new work for each row keeps earlier rings and material out of this one. The layer is
        // fetched only afterwards, as the old work's layers go with it.
        work = pcb_work::init_detached();
        gbr_layer& l = outline_layer();
        for (const square_mm& s : r.rings) ring(l, s);
        if (r.drill_mark) l.first_sublayer().add_flash(drill_dcode, polarity_dark, 20 * mm, 20 * mm, 0);
        EXPECT_EQ(_make_fr4_lay(work.get(), 1), 1);
        ASSERT_NE(work->fr4_layer, nullptr);
        EXPECT_EQ(work->fr4_layer->visible, 1);
        EXPECT_EQ(work->fr4_layer->kind, 41u);
        EXPECT_EQ(work->fr4_layer->name, "FR-4");
        const std::vector<trace_seen> got = material();
        // Equal counts, together with the used flags, make the match below one to one, so an extra
        // trace cannot go unnoticed.
        ASSERT_EQ(got.size(), r.want.size());
        // Two boards come in the order polycalc numbers their groups.
        std::vector<bool> used(got.size(), false);
        for (const trace_seen& w : r.want) {
            bool found = false;
            for (size_t k = 0; k < got.size() && !found; ++k) {
                const geo_rect& b = got[k].box;
                if (used[k] || got[k].polarity != w.polarity) continue;
                if (std::abs(b.x1 - w.box.x1) > near_in || std::abs(b.y1 - w.box.y1) > near_in ||
                    std::abs(b.x2 - w.box.x2) > near_in || std::abs(b.y2 - w.box.y2) > near_in)
                    continue;
                used[k] = found = true;
            }
            EXPECT_TRUE(found) << "no trace of polarity " << int(w.polarity) << " at " << w.box.x1 / mm << ","
                               << w.box.y1 / mm << " .. " << w.box.x2 / mm << "," << w.box.y2 / mm << " mm";
        }
        // Two of the three are PADS and ReadyPads, which a detached work starts with; the third is
        // the outline layer.
        EXPECT_EQ(work->layer_count(), 3) << "the material is no layer of the list";
        EXPECT_EQ(work->fr4_layer->visible, 1);
    }
}

// Later traces paint over earlier ones, so a board put after its window's clear trace would fill
// the cut-out again. Listing the window first shows that the order of the material does not simply
// follow the outline's items.
TEST_F(BoardMaterial, DarkBeforeClearForOneBoard) {
    gbr_layer& l = outline_layer();
    ring(l, {35, 25, 65, 55});
    ring(l, {0, 0, 100, 80});  // the board listed after its window
    _make_fr4_lay(work.get(), 1);
    const std::vector<trace_seen> got = material();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].polarity, polarity_dark) << "the board first, then what is cut out of it";
    EXPECT_NEAR(got[0].box.x2, (100 - 0.1) * mm, near_in);
}

TEST_F(BoardMaterial, WithoutOutlineTheExtentsOrNothing) {
    // Hiding before any use makes the empty hidden layer.
    EXPECT_EQ(_make_fr4_lay(work.get(), 0), 1);
    ASSERT_NE(work->fr4_layer, nullptr);
    EXPECT_EQ(work->fr4_layer->visible, 0);
    EXPECT_EQ(work->fr4_layer->item_count(), 0);
    // An empty board has no extents: no rectangle, shown empty.
    EXPECT_EQ(_make_fr4_lay(work.get(), 1), 1);
    EXPECT_EQ(work->fr4_layer->item_count(), 0);

    const int32_t copper = work->add_layer("top", 11);
    // These are inches, not millimetres. The box around both takes its left and top from a and its
    // right and bottom from b, 1 to 5 by 0.5 to 2.5, so neither polygon alone gives the expected
    // corners.
    const geo_point a[] = {{1, 2}, {3, 2}, {3, 2.5}, {1, 2.5}};
    const geo_point b[] = {{4, 0.5}, {5, 0.5}, {5, 1}, {4, 1}};
    work->layer(copper)->first_sublayer().add_polygon(polarity_dark, a, 4);
    work->layer(copper)->first_sublayer().add_polygon(polarity_dark, b, 4);
    EXPECT_EQ(_make_fr4_lay(work.get(), 1), 1);
    const std::vector<trace_seen> got = material();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].polarity, polarity_dark);
    EXPECT_NEAR(got[0].box.x1, 1, near_in);
    EXPECT_NEAR(got[0].box.y1, 0.5, near_in);
    EXPECT_NEAR(got[0].box.x2, 5, near_in);
    EXPECT_NEAR(got[0].box.y2, 2.5, near_in);
    EXPECT_EQ(work->fr4_layer->visible, 1);

    EXPECT_EQ(_make_fr4_lay(work.get(), 0), 1);
    EXPECT_EQ(work->fr4_layer->visible, 0);
    EXPECT_EQ(work->fr4_layer->item_count(), 1) << "hiding keeps what was computed";
    EXPECT_EQ(_make_fr4_lay(nullptr, 1), 0);

    // Clearing the board leaves no material of it behind, shown or not.
    EXPECT_EQ(_make_fr4_lay(work.get(), 1), 1);
    // The layer object stays and is only emptied and hidden, which is why fr4_layer can still be
    // read below.
    work->clear();
    EXPECT_EQ(work->fr4_layer->item_count(), 0);
    EXPECT_EQ(work->fr4_layer->visible, 0);
}

// Uses no fixture, as nothing here needs polycalc. The layer is appended when first asked for, so
// a layer added afterwards follows it, and the second call must return the same pointer rather
// than append another.
TEST(FindPartsLayer, MadeOnceAtTheEnd) {
    auto work = pcb_work::init_detached();
    work->add_layer("top", 11);
    gbr_layer* first = work->find_parts_layer();
    ASSERT_NE(first, nullptr);
    work->add_layer("later", 11);
    EXPECT_EQ(work->find_parts_layer(), first) << "the second call finds the first layer";
    std::vector<std::string> names;
    for (const layer_ptr& l : work->layers) names.push_back(l->name);
    EXPECT_EQ(names, (std::vector<std::string>{"PADS", "ReadyPads", "top", "FindParts", "later"}));
    EXPECT_EQ(first->kind, 601u);

    auto full = pcb_work::init_detached();
    while (full->layer_count() < max_layers) full->add_layer("filler", 0);
    // With max_layers reached there is no room to append and the result is null, so callers must
    // check it.
    EXPECT_EQ(full->find_parts_layer(), nullptr);
}

}  // namespace

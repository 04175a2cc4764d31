// The search that places a library template among the first layer's pads
// (_select_Named_Part 6) and its pad cache (601, 602): what is searched,
// when the cache is used, the extra pattern, the tolerance, groups, labels,
// and what the board looks like after a placement.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "document/work/settings.h"
#include "geometry/shape_list.h"
#include "library_fixture.h"
#include "model/gbr_item_text.h"
#include "model/gbr_item_trace.h"
#include "model/trace_signature.h"

using namespace dova::boardcore;
using namespace dova::test;

namespace {

// Codes passed to part() as its first argument; search() wraps the first, the tests send the
// others directly.
constexpr int32_t place = 6, cache_pads = 601, drop_pad_cache = 602, drop_extra_cache = 6001;

// Rotates counter-clockwise about the origin, angle in degrees. At 90 the point (0.1, 0.05)
// becomes (-0.05, 0.1), which the first test uses to locate the drawing's hole.
geo_point turn(geo_point p, double angle) {
    const double r = angle * std::numbers::pi / 180;
    return {p.x * std::cos(r) - p.y * std::sin(r), p.x * std::sin(r) + p.y * std::cos(r)};
}

// The template's three pads: two long ones side by side and a small one
// above them, their rectangle lying at angle 0.
const struct {
    // Centre, full width and full height. The three pads together span x -0.03 to 0.23 and y
    // -0.015 to 0.13, a rectangle of 0.26 by 0.145; the body mark on the found-parts layer is
    // checked against these sizes.
    geo_point c;
    double w, h;
} template_pads[] = {{{0, 0}, 0.06, 0.03}, {{0.2, 0}, 0.06, 0.03}, {{0.1, 0.12}, 0.04, 0.02}};

// A polygon rectangle turned by angle about the origin, then moved by at.
void turned_rect(gbr_layer& l, geo_point c, double w, double h, double angle, geo_point at) {
    // Corners run counter-clockwise from the lower left, before any turn.
    geo_point p[] = {{c.x - w / 2, c.y - h / 2}, {c.x + w / 2, c.y - h / 2}, {c.x + w / 2, c.y + h / 2},
                     {c.x - w / 2, c.y + h / 2}};
    for (geo_point& q : p) {
        // Turn before the move: the rotation is about the template's origin, not the pad's own
        // centre, so pads given the same angle and offset keep their places relative to each
        // other. Moving first would swing the offset round as well.
        q = turn(q, angle);
        q = {q.x + at.x, q.y + at.y};
    }
    l.first_sublayer().add_polygon(polarity_dark, p, 4);
}

// The same rectangle as a shape of a template (as the library stores the
// polygon traces it is made from).
void add_rect_polygon(Tbase_shapeEx& list, geo_point c, double w, double h) {
    // Same corner order as turned_rect, without a turn, so a copy placed at angle 0 has the
    // template's points plus the offset.
    const geo_point p[] = {{c.x - w / 2, c.y - h / 2}, {c.x + w / 2, c.y - h / 2}, {c.x + w / 2, c.y + h / 2},
                           {c.x - w / 2, c.y + h / 2}};
    list.add_polygon(p, 4);
}

// Adds three items in the order of template_pads. Tests count on this: the first copy is items 0
// to 2, the second 3 to 5, and a pad added after one copy is item 3.
void copy_of_template(gbr_layer& l, double angle, geo_point at) {
    for (const auto& p : template_pads) turned_rect(l, p.c, p.w, p.h, angle, at);
}

// Adds one template, U1, to the library board. Its outline_b holds the pads to look for, outline_a
// the drawing that a placement puts on the ready layer, and outline_c, when asked for, the extra
// pattern.
struct placement_board : library_board {
    placement_board(bool with_extra = false) {
        part_template t;
        t.name = "U1";
        t.outline_b = std::make_shared<Tbase_shapeEx>();
        int32_t tag = 1;
        for (const auto& p : template_pads) {
            // Each pad gets a tag of its own, 1 to 3, set before the shape is added.
            t.outline_b->set_current_tag(tag++);
            add_rect_polygon(*t.outline_b, p.c, p.w, p.h);
        }
        t.outline_a = std::make_shared<Tbase_shapeEx>();
        // The drawing is a rectangle 0.3 wide and 0.18 high under tag 1 and a circle under tag -2.
        // The negative tag comes out as clear polarity once placed, so the circle becomes a hole
        // in the dark rectangle.
        t.outline_a->set_current_tag(1);
        t.outline_a->add_rect({-0.05, -0.03}, {0.25, 0.15});
        t.outline_a->set_current_tag(-2);
        t.outline_a->add_circle({0.1, 0.05}, 0.02);
        if (with_extra) {
            t.outline_c = std::make_shared<Tbase_shapeEx>();
            t.outline_c->set_current_tag(1);
            add_rect_polygon(*t.outline_c, {0.1, -0.2}, 0.3, 0.01);
        }
        w->part_templates.push_back(std::move(t));
    }
    // Searches for template 0. The tolerance is a local copy, so what the search writes back is
    // lost here; tests that check it call part() themselves. The parameters put a5 before a4
    // because more tests set it, while part() takes a4 first.
    int64_t search(double tolerance = 0, int32_t a5 = 0, int32_t a4 = 0, const char** name = nullptr) {
        // The name argument is the address of a pointer, passed as const char*, through which the
        // search returns the part's name. This local receives it when the caller does not want it.
        const char* unused = nullptr;
        return part(place, 0, &tolerance, reinterpret_cast<const char*>(name ? name : &unused), nullptr, nullptr,
                    a4, a5);
    }
    // Looks the layer up by name at each call and gives null while the board has none, so callers
    // assert on it before use.
    gbr_layer* find_parts() {
        for (const layer_ptr& l : w->layers)
            if (l->name == "FindParts") return l.get();
        return nullptr;
    }
};

TEST(PartPlacement, TemplateTurnedAQuarterBecomesAReadyComponent) {
    placement_board b;
    copy_of_template(b.pads, 90, {1, 1});
    // This square has no counterpart in the template and is the one item left on layer 0
    // afterwards.
    rect(b.pads, {3, 3}, 0.5, 0.5);  // no part of it
    b.w->history.begin_step();  // any earlier step: the placement resets the history
    const char* name = nullptr;
    EXPECT_EQ(b.search(0, 0, 0, &name), 1);
    EXPECT_STREQ(name, "U1");
    EXPECT_EQ(items_of(b.pads).size(), 1u) << "the matched pads leave layer 0";
    EXPECT_EQ(b.w->history.step_count(), 0u);
    EXPECT_FALSE(b.w->history.can_undo());

    // The drawing, turned and moved, on layer 1: dark rectangle, clear hole.
    const std::vector<gbr_item*> drawn = items_of(b.ready);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0]->polarity, polarity_dark);
    EXPECT_EQ(drawn[1]->polarity, polarity_clear);
    // (0.1, 0.05) turned is (-0.05, 0.1), so the hole is expected at (0.95, 1.1).
    const geo_point hole = turn({0.1, 0.05}, 90);
    EXPECT_NEAR(centre_of(*drawn[1]).x, hole.x + 1, 1e-6);
    EXPECT_NEAR(centre_of(*drawn[1]).y, hole.y + 1, 1e-6);
    // The drawing's 0.3 width stands upright after the quarter turn and is measured as height.
    EXPECT_NEAR(drawn[0]->bounds.y2 - drawn[0]->bounds.y1, 0.3, 1e-6);

    // The body rectangle and the name on the found-parts layer.
    gbr_layer* found = b.find_parts();
    ASSERT_NE(found, nullptr);
    const std::vector<gbr_item*> marks = items_of(*found);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0]->kind(), item_kind_trace);
    // The pads' rectangle of 0.26 by 0.145 lies on its side after the turn, so 0.145 is now the
    // width and 0.26 the height.
    EXPECT_NEAR(marks[0]->bounds.x2 - marks[0]->bounds.x1, 0.145, 1e-6);
    EXPECT_NEAR(marks[0]->bounds.y2 - marks[0]->bounds.y1, 0.26, 1e-6);
    ASSERT_EQ(marks[1]->kind(), item_kind_text);
    const auto& label = static_cast<const gbr_item_text&>(*marks[1]);
    EXPECT_EQ(label.text, "U1");
    EXPECT_NEAR(label.angle, 90, 0.05) << "found at 90 over a pads rectangle at 0";
}

TEST(PartPlacement, GroupsPerPlacementAndOnlyTheSelectedPadsSearched) {
    placement_board b;
    // Copies at 0 and 180 degrees plus a third that stays unselected. The half-turned one shows
    // that copies at different angles are placed by one search.
    copy_of_template(b.pads, 0, {1, 0});
    copy_of_template(b.pads, 180, {3, 0});
    copy_of_template(b.pads, 0, {5, 0});
    // Select the first two copies only.
    auto& sub = b.pads.first_sublayer();
    // Six items are the first two copies at three pads each; the third copy begins at item 6.
    for (size_t i = 0; i < 6; ++i) sub.selected.push_back(sub.items[i].get());
    // The counter is shared by the whole process, so the expected numbers are taken relative to
    // its value now.
    const int32_t before = trace_group_counter.load();
    EXPECT_EQ(b.search(), 2);
    EXPECT_EQ(items_of(b.pads).size(), 3u);
    // The third copy's centres lie at x 5, 5.2 and 5.1, while the second copy reaches no further
    // right than 3.
    for (gbr_item* left : items_of(b.pads)) EXPECT_GT(centre_of(*left).x, 4.5);
    std::vector<int32_t> groups;
    // Each placement draws a rectangle and a hole, and both carry the same new group number. Two
    // placements therefore give two pairs, the second one higher than the first.
    for (gbr_item* item : items_of(b.ready)) groups.push_back(static_cast<gbr_item_trace*>(item)->group);
    EXPECT_EQ(groups, (std::vector<int32_t>{before + 1, before + 1, before + 2, before + 2}));
    // With the selected pads gone from the layer, the second search reaches those the first one
    // passed over.
    EXPECT_EQ(b.search(), 1) << "then the last";
}

// A refusal returns -1, which callers can tell from 0, a search that ran and found nothing.
TEST(PartPlacement, RefusedWithoutWhatItNeeds) {
    struct row {
        const char* name;
        void (*setup)(placement_board&);
        // Index of the library entry to search for. The board holds one template, so 1 is past the
        // end.
        int32_t e;
    };
    const row rows[] = {
        {"no entry", [](placement_board&) {}, 1},
        {"no pads on layer 0", [](placement_board& b) { b.pads.first_sublayer().items.clear(); }, 0},
        {"a net-object layer", [](placement_board& b) { b.layer(layer_kind_net_objects, "tmp"); }, 0},
        {"one layer", [](placement_board& b) { b.w->layers.resize(1); }, 0},
        {"no pads list", [](placement_board& b) { b.w->part_templates[0].outline_b.reset(); }, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        placement_board b;
        copy_of_template(b.pads, 0, {1, 0});
        // Runs after the matching copy is in place: without the row's change the search would have
        // something to find.
        r.setup(b);
        double tolerance = 0;
        const char* name = nullptr;
        EXPECT_EQ(b.part(place, r.e, &tolerance, reinterpret_cast<const char*>(&name)), -1);
    }
    // Pads that are not found change only the found-parts layer.
    placement_board b;
    // A 1 by 1 square matches none of the template's pads. The search runs, returns 0 and leaves
    // it on layer 0, yet the found-parts layer is created, empty.
    rect(b.pads, {0, 0}, 1, 1);
    EXPECT_EQ(b.search(), 0);
    EXPECT_EQ(items_of(b.pads).size(), 1u);
    ASSERT_NE(b.find_parts(), nullptr);
    EXPECT_TRUE(items_of(*b.find_parts()).empty());
}

TEST(PartPlacement, ToleranceTakenAsItsSizeAndOnlyWithinRange) {
    // The tolerances are process-wide settings that a search can change, so they are kept here and
    // put back at the end for the tests that follow.
    const double size_before = match_tolerance(), position_before = position_tolerance.load();
    {
        placement_board b;
        copy_of_template(b.pads, 0, {1, 0});
        // 1.5 is out of range: the value stays as passed and the settings stay unchanged, but the
        // search itself still runs and finds the exact copy.
        double tolerance = 1.5;
        const char* name = nullptr;
        EXPECT_EQ(b.part(place, 0, &tolerance, reinterpret_cast<const char*>(&name)), 1);
        EXPECT_EQ(tolerance, 1.5);
        EXPECT_EQ(match_tolerance(), size_before);
        EXPECT_EQ(position_tolerance.load(), position_before);
    }
    // One pad 0.0003 off its place: found only with the wider tolerance.
    for (const double t : {0.0, -0.0005}) {
        SCOPED_TRACE(t);
        placement_board b;
        // This pad is shifted by 0.0003 against the other two, which is too much at the current
        // setting but within 0.0005.
        turned_rect(b.pads, template_pads[0].c, template_pads[0].w, template_pads[0].h, 0, {1.0003, 0});
        turned_rect(b.pads, template_pads[1].c, template_pads[1].w, template_pads[1].h, 0, {1, 0});
        turned_rect(b.pads, template_pads[2].c, template_pads[2].w, template_pads[2].h, 0, {1, 0});
        double tolerance = t;
        const char* name = nullptr;
        EXPECT_EQ(b.part(place, 0, &tolerance, reinterpret_cast<const char*>(&name)), t == 0 ? 0 : 1);
        // The magnitude is written back through the pointer: -0.0005 returns as 0.0005.
        EXPECT_EQ(tolerance, std::fabs(t));
    }
    // The position tolerance takes the value itself, the measure tolerance twice the value: 2 *
    // 0.0005 = 0.001.
    EXPECT_EQ(position_tolerance.load(), 0.0005);
    EXPECT_EQ(measure_tolerance.load(), 0.001);
    set_shape_match_tolerance(size_before);
    position_tolerance.store(position_before);
    measure_tolerance.store(measure_tolerance_default);
}

TEST(PartPlacement, PadCacheUsedWhileEveryPadIsInIt) {
    // A pad moved after command 601 keeps its cached signature, so the
    // search still places the template there while the cache is used.
    struct row {
        const char* name;
        // Change made between caching and searching. Every row has the same moved pad, so a result
        // of 1 means the cached signatures were used and 0 means fresh ones were built.
        void (*after_cache)(placement_board&);
        int64_t expected;
    };
    const row rows[] = {
        {"no cache", [](placement_board& b) { b.part(drop_pad_cache); }, 0},
        {"cache used", [](placement_board&) {}, 1},
        {"a pad deleted since is skipped",
         [](placement_board& b) {
             auto& items = b.pads.first_sublayer().items;
             items.erase(items.begin() + 3);  // the unrelated pad, freed
         },
         1},
        {"a pad added since builds afresh", [](placement_board& b) { rect(b.pads, {7, 7}, 0.1, 0.1); }, 0},
        {"a pad freed and another added",
         [](placement_board& b) {
             auto& items = b.pads.first_sublayer().items;
             // One pad out and one in leaves the count at four, so comparing counts would not
             // reveal the change. The new pad still has to be noticed as missing from the cache.
             items.erase(items.begin() + 3);
             rect(b.pads, {7, 7}, 0.1, 0.1);
         },
         0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        placement_board b;
        copy_of_template(b.pads, 0, {1, 0});
        // Becomes item 3, the unrelated pad that two of the rows erase.
        rect(b.pads, {4, 4}, 0.1, 0.1);
        EXPECT_EQ(b.part(cache_pads), 0);
        // Caching numbers the pads through their marks: item 2 holds mark 2.
        EXPECT_EQ(b.pads.first_sublayer().items[2]->mark, 2);
        // The second pad goes from x 1.2 to 1.25. That breaks the template's spacing for a fresh
        // signature but leaves the cached one as it was.
        b.pads.first_sublayer().items[1]->move({0.05, 0});
        b.pads.first_sublayer().items[1]->update_bounds();
        r.after_cache(b);
        EXPECT_EQ(b.search(), r.expected);
    }
    // Another document never uses this one's cache.
    placement_board b;
    copy_of_template(b.pads, 0, {1, 0});
    b.part(cache_pads);
    placement_board other;
    copy_of_template(other.pads, 0, {1, 0});
    // The same shift on a second board that has no cache of its own. If it borrowed the first
    // board's cache, the search would return 1 here.
    other.pads.first_sublayer().items[1]->move({0.05, 0});
    other.pads.first_sublayer().items[1]->update_bounds();
    EXPECT_EQ(other.search(), 0);
}

TEST(PartPlacement, ExtraPatternOnlyFromAFileLayerFromIndexTwo) {
    // The template's extra line is nowhere on the extra layer: where the
    // extra pattern takes part, nothing is found.
    struct row {
        const char* name;
        // Index of the layer to look for the extra pattern on. 0, 1 and an index past the last
        // layer leave the pattern out, and the pads alone decide.
        int32_t a5;
        uint32_t kind;
        bool line_there;
        int64_t expected;
    };
    const row rows[] = {
        {"a5 = 0", 0, 0, false, 1},
        {"a5 = 1", 1, 0, false, 1},
        {"kind 71", 2, 71, false, 1},
        {"no such layer", 9, 0, false, 1},
        {"file layer without the line", 2, 0, false, 0},
        {"file layer with the line", 2, 70, true, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        placement_board b(true);
        copy_of_template(b.pads, 0, {1, 0});
        b.top.kind = r.kind;
        // (1.1, -0.2) is the template's line moved by the copy's offset (1, 0); at (9, 9) the line
        // is out of reach.
        rect(b.top, r.line_there ? geo_point{1.1, -0.2} : geo_point{9, 9}, 0.3, 0.01);
        // Sent before the search in each row, on a board that has just been built.
        b.part(drop_extra_cache);
        EXPECT_EQ(b.search(0, r.a5), r.expected);
    }
}

TEST(PartPlacement, StrictSearchFindsTheSameCopies) {
    placement_board b;
    copy_of_template(b.pads, 0, {1, 0});
    copy_of_template(b.pads, 45, {2, 1});
    // The third argument is a4, here 1. The copies lie at 0 and 45 degrees, so the strict search
    // also has to cope with a turn that is no multiple of 90.
    EXPECT_EQ(b.search(0, 0, 1), 2);
    EXPECT_TRUE(items_of(b.pads).empty());
}

}  // namespace

// Sub-layer list edits: taking items out, replacing the selection in place,
// putting items back, re-homing clones, polarity inversion and reordering,
// and the array copies of a selection.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "model/gbr_dcode_table.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_sublayer.h"
#include "recording_boardpaint.h"

using namespace dova::boardcore;
using dova::test::recording_boardpaint;

namespace {

// Aperture 10: a round pad of diameter 0.1.
void fill_table(gbr_dcode_table& t) {
    t.start(10, "C");
    t.add_circle(1, 0, 0, 0.1);
    t.commit();
}

// A sub-layer of named items (flashes at x = 0, 1, 2, ...) and named
// loose items to put in; names() spells any list back.
struct named_layer {
    // Declared before the sub-layer, which keeps a pointer to it, so the table is built first and
    // destroyed last.
    gbr_dcode_table table;
    gbr_sublayer s{"l", &table};
    // Keyed by raw address and owning nothing, so the ownership counts checked below are not
    // disturbed. An entry stays after its item is gone, and letters have to be unique within a
    // layer for lookup by letter to work.
    std::map<const gbr_item*, char> names;

    explicit named_layer(const std::string& letters) {
        fill_table(table);
        for (char c : letters) {
            // The x is the list size before the add, so the letter's index is also its place: in
            // "abcd", c lies at x = 2. The erase check below relies on this.
            s.add_flash(10, polarity_dark, static_cast<double>(s.items.size()), 0, 0);
            names[s.items.back().get()] = c;
        }
    }
    // Builds a flash outside the layer. Its x is 10 plus the character code, 130 for 'x', which
    // keeps it far from the row of layer items. The caller must hold the returned pointer, since
    // the name map keeps only the address.
    item_ptr loose(char c) {
        auto item = std::make_shared<gbr_item_flash>(polarity_dark, table.apertures().find(10), 10,
                                                     geo_point{10.0 + c, 5}, 0.0);
        // The item is constructed directly, not through one of the layer's adders, so its bounds
        // are computed here.
        item->update_bounds();
        names[item.get()] = c;
        return item;
    }
    // Searches by letter and gives null for an unknown one. The map's keys are const, while
    // selections need mutable pointers, hence the cast.
    gbr_item* operator[](char c) const {
        for (const auto& [item, name] : names)
            if (name == c) return const_cast<gbr_item*>(item);
        return nullptr;
    }
    // Order and repeats are kept: "bdb" gives b, d, b, which is how the tests build selections
    // with repeated entries.
    std::vector<gbr_item*> pick(const std::string& letters) const {
        std::vector<gbr_item*> out;
        for (char c : letters) out.push_back((*this)[c]);
        return out;
    }
    template <class List> std::string spell(const List& list) const {
        std::string out;
        // Dereferencing and taking the address again yields a plain pointer from both raw and
        // shared pointers, so one template serves selections and item lists. An item that was
        // never named makes at() throw.
        for (const auto& item : list) out += names.at(&*item);
        return out;
    }
};

// Works from the bounds, so a flash and the trace made from it can be compared alike. It is the
// true centre only for symmetric shapes such as the round pad.
geo_point centre_of(const gbr_item& item) {
    return {(item.bounds.x1 + item.bounds.x2) / 2, (item.bounds.y1 + item.bounds.y2) / 2};
}

}  // namespace

// With b and d selected in abcd, d is the last selected item; a and c are kept before it, so x and
// y follow them: acxy. With only b selected the new items land between a and c: axycd.
TEST(SublayerEdit, ReplaceSelectedPutsTheNewItemsAfterTheKeptOnesBeforeTheLastSelected) {
    struct row {
        const char* name;
        const char* selection;
        const char* items_after;
        const char* handed_out;
    };
    const row rows[] = {
        {"b and d", "bd", "acxy", "bd"},
        {"only b", "b", "axycd", "b"},
        {"selection order is the hand-out order", "db", "acxy", "db"},
        {"a repeated entry is handed out once", "bdb", "acxy", "bd"},
        {"nothing selected: new items first", "", "xyabcd", ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        named_layer l("abcd");
        const item_ptr x = l.loose('x'), y = l.loose('y');
        l.s.selected = l.pick(r.selection);
        item_list out;
        const item_list fresh{x, y};
        l.s.replace_selected(nullptr, out, fresh);
        EXPECT_EQ(l.spell(l.s.items), r.items_after);
        EXPECT_EQ(l.spell(out), r.handed_out);
        // The new items become the selection in each row, also where nothing was selected before.
        EXPECT_EQ(l.spell(l.s.selected), "xy");
    }
}

TEST(SublayerEdit, TakenItemsLeaveSelectionAndHighlightAndAreErased) {
    recording_boardpaint paint;
    named_layer l("abcd");
    // Picked against item order, so that an "ac" result can come only from walking the items.
    l.s.selected = l.pick("ca");
    l.s.highlighted = l.pick("cd");
    item_list out;
    l.s.extract_selected(recording_boardpaint::handle(), out);
    EXPECT_EQ(l.spell(out), "ac") << "item order, not selection order";
    EXPECT_EQ(l.spell(l.s.items), "bd");
    EXPECT_TRUE(l.s.selected.empty());
    EXPECT_EQ(l.spell(l.s.highlighted), "d");
    // Both erased, nothing drawn in any other colour.
    std::vector<double> erased_x;
    for (const auto& call : paint.calls()) {
        if (call.entry == "setC") {
            // Colour 0 is the erasing colour here; any other value would mean that something was
            // redrawn.
            EXPECT_EQ(call.value, 0);
        }
        // The x position identifies the item: a was placed at 0 and c at 2.
        if (call.entry == "drawObjFlash") erased_x.push_back(call.position.x);
    }
    EXPECT_EQ(erased_x, (std::vector<double>{0.0, 2.0}));

    // remove_items: the caller keeps the items; highlight and selection drop them.
    named_layer m("abcd");
    m.s.selected = m.pick("bc");
    m.s.highlighted = m.pick("b");
    const item_list undo{m.s.items[1], m.s.items[3]};  // b and d
    m.s.remove_items(nullptr, undo);
    EXPECT_EQ(m.spell(m.s.items), "ac");
    EXPECT_EQ(m.spell(m.s.selected), "c");
    EXPECT_TRUE(m.s.highlighted.empty()) << "a highlighted item taken out is no longer highlighted";
    // The layer must have released its share; the name map holds raw addresses and does not count.
    EXPECT_EQ(undo[0].use_count(), 1) << "only the caller's list owns it";

    // drop_marked_items hands the marked items to the caller.
    named_layer k("abcd");
    k.s.highlighted = k.pick("a");
    // Marks decide what is dropped, so they are cleared first and then set on a and c alone.
    for (const item_ptr& item : k.s.items) item->mark = 0;
    k['a']->mark = 1;
    k['c']->mark = 1;
    item_list dropped;
    k.s.drop_marked_items(dropped);
    EXPECT_EQ(k.spell(dropped), "ac");
    EXPECT_EQ(k.spell(k.s.items), "bd");
    EXPECT_TRUE(k.s.highlighted.empty());
}

TEST(SublayerEdit, ZeroWidthSelectedTracesLeaveInSelectionOrder) {
    gbr_dcode_table table;
    fill_table(table);
    gbr_sublayer s("l", &table);
    s.add_track_drawn(nullptr, 0, 0.0, {0, 0}, {1, 0});   // 0: zero width
    s.add_track_drawn(nullptr, 0, 0.01, {0, 1}, {1, 1});  // 1: a real track
    const geo_point path[] = {{0, 2}, {1, 2}, {2, 3}};
    s.add_polyline(0, polarity_dark, path, 3);            // 2: no aperture, zero width
    s.add_flash(10, polarity_dark, 5, 5, 0);              // 3
    s.add_line(10, polarity_dark, {0, 4}, {1, 4});        // 4: the aperture's pen
    // Item 2 appears twice and comes before item 0. The result must hold it once, then item 0,
    // while the tracks with a width and the flash stay in the layer. The selection still ends up
    // empty, including the entries that were not taken.
    s.selected = {s.items[2].get(), s.items[1].get(), s.items[0].get(), s.items[2].get(), s.items[3].get(),
                  s.items[4].get()};
    // Noted before the extraction, because indices shift once items leave the list.
    const gbr_item* first = s.items[0].get();
    const gbr_item* third = s.items[2].get();
    item_list out;
    s.extract_zero_width_selected(out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].get(), third);
    EXPECT_EQ(out[1].get(), first);
    EXPECT_EQ(s.items.size(), 3u);
    EXPECT_TRUE(s.selected.empty());
}

TEST(SublayerEdit, AddersAndCollectors) {
    named_layer l("abcd");
    const item_ptr x = l.loose('x'), y = l.loose('y');
    l.s.selected = l.pick("cb");
    const item_list both{x, y};
    EXPECT_EQ(l.s.add_items(both), 2);
    EXPECT_EQ(l.spell(l.s.items), "abcdxy");

    std::vector<gbr_item*> in_order, others, sel;
    // Two collectors, two orders: this one walks the items and gives b, c; collect_selected below
    // follows the selection and gives c, b.
    l.s.collect_selected_in_order(in_order);
    EXPECT_EQ(l.spell(in_order), "bc");
    EXPECT_EQ(l.s.collect_selected(sel), 2);
    EXPECT_EQ(l.spell(sel), "cb");
    // Emptied before reuse, so that the check sees only what the split puts in.
    in_order.clear();
    l.s.split_by_selection(in_order, others);
    EXPECT_EQ(l.spell(in_order), "bc");
    EXPECT_EQ(l.spell(others), "adxy");
    others.clear();
    l.s.collect_unselected(others);
    EXPECT_EQ(l.spell(others), "adxy");

    named_layer m("ab");
    m.s.selected = m.pick("a");
    const item_list one{m.loose('z')};
    m.s.add_items_drawn(nullptr, one, 0xFF, 0);
    EXPECT_TRUE(m.s.selected.empty());
    m.s.add_items_selected(std::vector<item_ptr>{m.loose('w')});
    EXPECT_EQ(m.spell(m.s.items), "abzw");
    EXPECT_EQ(m.spell(m.s.selected), "w");
}

// Apertures are matched by shape, not number. The source's square 10 differs from the round 10
// here and gets a new number, while its round 11 equals the round 10 here and takes that number.
TEST(SublayerEdit, ClonesTakeApertureFromTheirOwnTable) {
    gbr_dcode_table other;
    other.start(10, "R");  // number 10 there is a square
    other.add_rect(1, 0, 0, 0.2, 0.2);
    other.commit();
    other.start(11, "C");  // equal to this table's 10
    other.add_circle(1, 0, 0, 0.1);
    other.commit();
    gbr_sublayer source("s", &other);
    source.add_flash(10, polarity_dark, 1, 1, 0);
    source.add_flash(11, polarity_clear, 2, 2, 0);
    // The temporary vector lives until the end of the full statement, so its data is valid during
    // the call.
    source.add_polygon(polarity_dark, std::vector<geo_point>{{0, 0}, {1, 0}, {0, 1}}.data(), 3);

    gbr_dcode_table table;
    fill_table(table);
    gbr_sublayer s("l", &table);
    std::vector<gbr_item*> list;
    source.collect_items(list);
    s.add_clones(list);
    ASSERT_EQ(s.items.size(), 3u);
    // The square is new here: a copy under the lowest free number from 10.
    EXPECT_EQ(s.items[0]->dcode_number, 11);
    // Pointer equality shows that the clone refers to this table's own aperture; the next check
    // compares its content with the source's.
    EXPECT_EQ(s.items[0]->dcode, table.apertures().find(11));
    EXPECT_TRUE(s.items[0]->dcode->equals(*other.apertures().find(10)));
    // The round one matches this table's 10.
    EXPECT_EQ(s.items[1]->dcode, table.apertures().find(10));
    EXPECT_EQ(s.items[1]->dcode_number, 10);
    EXPECT_EQ(s.items[1]->polarity, polarity_clear);
    // A polygon has no aperture, so there is nothing to look up and its number stays 0.
    EXPECT_EQ(s.items[2]->dcode, nullptr);
    EXPECT_EQ(s.items[2]->dcode_number, 0);
    // Strictly positive width shows that the clones have usable bounds after being given their
    // apertures.
    for (const item_ptr& item : s.items) EXPECT_LT(item->bounds.x1, item->bounds.x2);
}

TEST(SublayerEdit, InvertingPolarityMovesEachSelectedItemOnceToTheEnd) {
    named_layer l("abcd");
    // Starts clear, so that a second inversion caused by the repeated entry would show: c must end
    // dark.
    l['c']->polarity = polarity_clear;
    l.s.selected = l.pick("cab");
    l.s.selected.push_back(l['c']);  // repeated
    // The selection c, a, b, c loses its first c and becomes a, b, c. Those three move behind d,
    // and the count covers distinct items only.
    EXPECT_EQ(l.s.invert_selected_polarity(), 3);
    // Each item once; repeats were dropped keeping the last place.
    EXPECT_EQ(l.spell(l.s.items), "dabc");
    EXPECT_EQ(l['a']->polarity, polarity_clear);
    EXPECT_EQ(l['b']->polarity, polarity_clear);
    EXPECT_EQ(l['c']->polarity, polarity_dark);
    EXPECT_EQ(l['d']->polarity, polarity_dark);
}

TEST(SublayerEdit, TracesBeforeFlashesKeepsOrderWithinEach) {
    gbr_dcode_table table;
    fill_table(table);
    gbr_sublayer s("l", &table);
    s.add_flash(10, polarity_dark, 0, 0, 0);
    s.add_line(10, polarity_dark, {0, 0}, {1, 0});
    s.add_flash(10, polarity_dark, 1, 0, 0);
    s.add_line(10, polarity_dark, {0, 1}, {1, 1});
    // The expected order, taken as pointers before the call: the lines at 1 and 3, then the
    // flashes at 0 and 2.
    const std::vector<gbr_item*> before{s.items[1].get(), s.items[3].get(), s.items[0].get(), s.items[2].get()};
    s.traces_before_flashes();
    std::vector<gbr_item*> after;
    s.collect_items(after);
    EXPECT_EQ(after, before);
}

// Counts are rounded and raised to at least one; the cell holding the originals is left out. So 3
// by 2 gives 6 - 1 = 5 copies per item, 0.4 by 2 gives 1 * 2 - 1 = 1, and 2.5 by 1 gives 3 - 1 =
// 2.
TEST(SublayerArrayCopy, GridCopiesLeaveTheOwnCellOut) {
    struct row {
        const char* name;
        double c, d;
        size_t copies_per_item;
    };
    const row rows[] = {
        {"3 by 2", 3, 2, 5},
        {"0.4 columns round to one", 0.4, 2, 1},
        {"2.5 rounds up", 2.5, 1, 2},
        {"negative counts give one cell", -3, -1, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        named_layer l("ab");
        l.s.selected = l.pick("bab");  // a repeated entry is copied once
        item_list out;
        l.s.array_copy_selected(0, 1.5, -2.0, r.c, r.d, out);
        ASSERT_EQ(out.size(), 2 * r.copies_per_item);
        EXPECT_EQ(l.s.items.size(), 2 + out.size());
        if (!out.empty()) {
            // The layer and the caller's list share the same new items. back() needs a non-empty
            // list, and the last row makes no copies.
            EXPECT_EQ(l.s.items.back(), out.back());
        }
        EXPECT_EQ(l.spell(l.s.selected), "bab") << "the selection stays";
    }
    // Column-major, the selection order within each cell.
    named_layer l("ab");
    l.s.selected = l.pick("ba");
    item_list out;
    l.s.array_copy_selected(0, 1.5, -2.0, 3, 2, out);
    // Cells (0,1), (1,0), (1,1), (2,0), (2,1): b then a in each.
    const std::vector<geo_point> cells{{0, -2}, {1.5, 0}, {1.5, -2}, {3, 0}, {3, -2}};
    ASSERT_EQ(out.size(), 10u);
    for (size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        // Even entries copy b, whose original is at x = 1, and odd ones copy a, at x = 0. Entry 4
        // is thus b in cell (1.5, -2) and lies at (2.5, -2).
        const geo_point origin{i % 2 == 0 ? 1.0 : 0.0, 0.0};
        const geo_point c = centre_of(*out[i]);
        EXPECT_NEAR(c.x, origin.x + cells[i / 2].x, 1e-12);
        EXPECT_NEAR(c.y, origin.y + cells[i / 2].y, 1e-12);
        EXPECT_EQ(out[i]->kind(), item_kind_flash);
        EXPECT_EQ(out[i]->dcode_number, 10);
    }
}

TEST(SublayerArrayCopy, TurnedCopiesAreTracesAboutTheCentre) {
    gbr_dcode_table table;
    fill_table(table);
    gbr_sublayer s("l", &table);
    s.add_flash(10, polarity_dark, 3, 2, 0);  // 1 right of the centre (2, 2)
    s.add_polygon(polarity_clear, std::vector<geo_point>{{2, 3}, {2.5, 3}, {2.5, 3.5}}.data(), 3);
    s.selected = {s.items[0].get(), s.items[1].get()};

    item_list out;
    // Type 2 divides the full circle by the count: 4 gives steps of 90 degrees. The originals hold
    // the first place, which leaves three turns.
    s.array_copy_selected(2, 2, 2, 0, 4, out);
    ASSERT_EQ(out.size(), 6u) << "three turns of two items";
    const geo_point flash_at[] = {{2, 3}, {1, 2}, {2, 1}};  // 90, 180, 270 degrees
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Within a turn the copies follow the selection, so flashes are at even places and
        // polygons at odd ones.
        const auto* round = dynamic_cast<const gbr_item_trace*>(out[2 * i].get());
        ASSERT_NE(round, nullptr);
        EXPECT_EQ(round->polarity, polarity_dark);
        // A turned flash becomes a trace with a shape of its own and no longer refers to an
        // aperture.
        EXPECT_EQ(round->dcode, nullptr);
        EXPECT_EQ(round->dcode_number, 0);
        const geo_point c = centre_of(*round);
        EXPECT_NEAR(c.x, flash_at[i].x, 1e-9);
        EXPECT_NEAR(c.y, flash_at[i].y, 1e-9);
        EXPECT_EQ(out[2 * i + 1]->polarity, polarity_clear);
    }
    const auto* tri = dynamic_cast<const gbr_item_trace*>(out[1].get());
    ASSERT_NE(tri, nullptr);
    const auto* poly = tri->shape.payload_as<shape_polygon>();
    ASSERT_NE(poly, nullptr);
    EXPECT_NEAR(poly->points[0].x, 1, 1e-9);  // (2, 3) turned by 90 about (2, 2)
    EXPECT_NEAR(poly->points[0].y, 2, 1e-9);

    // Type 1 takes the step from c; fewer than two copies make nothing.
    item_list more;
    // The selection is still the two originals, so a count of 2 adds one turn of both. The 180
    // degree step takes the flash from (3, 2) to (1, 2).
    s.array_copy_selected(1, 2, 2, 180, 2, more);
    ASSERT_EQ(more.size(), 2u);
    EXPECT_NEAR(centre_of(*more[0]).x, 1, 1e-9);
    // 1.4 rounds to one, which is the original alone; zero and negative counts make no copies
    // either.
    for (double d : {1.4, 0.0, -5.0}) {
        item_list none;
        s.array_copy_selected(2, 2, 2, 0, d, none);
        EXPECT_TRUE(none.empty()) << d;
    }
    item_list other_type;
    s.array_copy_selected(3, 2, 2, 0, 4, other_type);
    EXPECT_TRUE(other_type.empty());
    // Two originals, six copies from type 2 and two from type 1; the calls that returned nothing
    // must not have added items to the layer.
    EXPECT_EQ(s.items.size(), 2u + 6u + 2u);
}

// Selection of a layer over its sub-layers: gating by the visible and
// editable flags, inversion, marks, the flash of a placement, listed items,
// and the views of the selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/gbr_dcode_table.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_layer.h"
#include "recording_boardpaint.h"

using namespace dova::boardcore;
using dova::test::recorded_call;
using dova::test::recording_boardpaint;

namespace {

uint32_t first_colour() { return 0; }  // palette entry 0: 0x0000FF

// The table is declared before the layer because the layer keeps a pointer to it: members are
// destroyed in reverse order, so the table outlives the layer.
struct layer_selection : ::testing::Test {
    layer_selection() {
        // Code 10 is one circle of diameter 0.1, so a flash at x covers x - 0.05 to x + 0.05. The
        // expected bounds further down rest on this size.
        table.start(10, "C");
        table.add_circle(1, 0, 0, 0.1);
        table.commit();
    }
    // Sub-layers "a" (flashes at x = 0, 1, 2) and "b" (a flash at x = 0).
    gbr_layer& three_and_one() {
        gbr_sublayer& a = layer.add_sublayer("a");
        // Item i of "a" lies at x = i, so item(layer, 0, 2) is the flash at x = 2.
        for (const double x : {0.0, 1.0, 2.0}) a.add_flash(10, polarity_dark, x, 0, 0);
        layer.add_sublayer("b").add_flash(10, polarity_dark, 0, 0, 0);
        return layer;
    }
    gbr_dcode_table table;
    gbr_layer layer{"L", &table, first_colour};
};

// The pointer is borrowed: it stays good while the sub-layer holds the item. Neither index is
// checked, so a test must add the items first.
gbr_item* item(gbr_layer& l, size_t sub, size_t i) { return l.sublayers[sub]->items[i].get(); }

}  // namespace

TEST_F(layer_selection, PickAsksNoSubLayerOfALockedLayerAndStopsAtTheFirstThatPicks) {
    three_and_one();
    // The pick cycle lives outside the fixture, so a pass is begun here. Otherwise counts from an
    // earlier pick could spoil the check of visit_counter against 0.
    pick_cycle.begin_pass(0);
    int32_t code = 0;
    layer.editable = 0;
    EXPECT_EQ(layer.select_at_point(nullptr, {0, 0}, code, false), 0);
    EXPECT_TRUE(layer.sublayers[0]->selected.empty());
    EXPECT_EQ(pick_cycle.visit_counter, 0);  // no sub-layer looked at an item

    layer.editable = 1;
    // Both sub-layers have a flash at the origin. A result of 1 with "b" left empty shows that the
    // search ended at "a".
    EXPECT_EQ(layer.select_at_point(nullptr, {0, 0}, code, false), 1);
    EXPECT_EQ(layer.sublayers[0]->selected, std::vector<gbr_item*>{item(layer, 0, 0)});
    EXPECT_TRUE(layer.sublayers[1]->selected.empty());
}

TEST_F(layer_selection, InversionNeedsAVisibleEditableLayer) {
    struct row {
        const char* name;
        uint8_t visible;
        int32_t editable;
        bool inverted;
    };
    for (const row& r : {row{"shown and editable", 1, 1, true}, row{"hidden", 0, 1, false},
                         row{"locked", 1, 0, false}}) {
        SCOPED_TRACE(r.name);
        gbr_layer l("L", &table, first_colour);
        gbr_sublayer& s = l.add_sublayer("a");
        for (const double x : {0.0, 1.0, 2.0}) s.add_flash(10, polarity_dark, x, 0, 0);
        // The same item is listed twice on purpose. Inversion must treat the list as a set, giving
        // items 0 and 2, while a hidden or locked layer must leave even the duplicate in place.
        s.selected = {item(l, 0, 1), item(l, 0, 1)};
        l.visible = r.visible;
        l.editable = r.editable;
        l.invert_selection();
        const std::vector<gbr_item*> want = r.inverted ? std::vector<gbr_item*>{item(l, 0, 0), item(l, 0, 2)}
                                                       : std::vector<gbr_item*>{item(l, 0, 1), item(l, 0, 1)};
        EXPECT_EQ(s.selected, want);
    }
}

TEST_F(layer_selection, RefreshOnALockedLayerEmptiesTheSelectionAndClearsEveryMark) {
    three_and_one();
    // Writing the list directly sets no mark; the marks follow at the next refresh.
    layer.sublayers[0]->selected = {item(layer, 0, 2)};
    layer.refresh_selection_marks();
    EXPECT_EQ(item(layer, 0, 2)->selected_mark, 1);
    EXPECT_EQ(item(layer, 0, 0)->selected_mark, 0);

    layer.editable = 0;
    layer.refresh_selection_marks();
    EXPECT_TRUE(layer.sublayers[0]->selected.empty());
    EXPECT_EQ(item(layer, 0, 2)->selected_mark, 0);
}

TEST_F(layer_selection, FlashOfAPlacementNeedsItsPointWithin1e5AndTheSameLabel) {
    gbr_sublayer& a = layer.add_sublayer("a");
    gbr_sublayer& b = layer.add_sublayer("b");
    // Naming "a" twice gives it two identical flashes, and "b" gets one. Three flashes match, yet
    // the expected count is 2, one for each sub-layer.
    for (gbr_sublayer* s : {&a, &a, &b}) {
        s->add_flash(10, polarity_dark, 1, 1, 0);
        // The cast holds because add_flash has just put a flash at the back of the list.
        static_cast<gbr_item_flash&>(*s->items.back()).set_label("R1");
    }
    struct row {
        const char* name;
        geo_point p;
        const char* label;
        int32_t found;
    };
    // The near row is off by 0.5e-5 on both axes, about 0.7e-5 in a straight line, so it passes
    // whether the limit is taken per axis or as a distance.
    for (const row& r : {row{"0.5e-5 away", {1 + 0.5e-5, 1 - 0.5e-5}, "R1", 2}, row{"2e-5 away", {1 + 2e-5, 1}, "R1", 0},
                         row{"label in another case", {1, 1}, "r1", 0}, row{"label longer", {1, 1}, "R1 ", 0}}) {
        SCOPED_TRACE(r.name);
        layer.clear_selection();
        EXPECT_EQ(layer.select_flash_at(r.p, r.label), r.found);
        if (r.found == 0) continue;
        // The first flash in item order of each sub-layer, nothing more.
        EXPECT_EQ(a.selected, std::vector<gbr_item*>{a.items[0].get()});
        EXPECT_EQ(b.selected, std::vector<gbr_item*>{b.items[0].get()});
    }
}

TEST_F(layer_selection, ListedItemsAreSelectedInItemOrderPerSubLayer) {
    three_and_one();
    // This sub-layer shares the table but does not belong to the layer, so its item in the list
    // must be passed over: four listed, three selected.
    gbr_sublayer elsewhere("x", &table);
    elsewhere.add_flash(10, polarity_dark, 0, 0, 0);
    // Item 0 is selected beforehand and is not in the list; its absence afterwards shows that the
    // old selection is replaced, not extended.
    layer.sublayers[0]->selected = {item(layer, 0, 0)};
    const std::vector<gbr_item*> list{item(layer, 0, 2), elsewhere.items[0].get(), item(layer, 1, 0),
                                      item(layer, 0, 1)};
    EXPECT_EQ(layer.select_listed_items(list), 3);
    EXPECT_EQ(layer.sublayers[0]->selected, (std::vector<gbr_item*>{item(layer, 0, 1), item(layer, 0, 2)}));
    EXPECT_EQ(layer.sublayers[1]->selected, std::vector<gbr_item*>{item(layer, 1, 0)});
}

TEST_F(layer_selection, ViewsOfTheSelection) {
    three_and_one();
    EXPECT_EQ(layer.get_selection_bounds().x1, geo_rect_empty.x1);
    // The order is reversed against item order so that the numbering can be told apart: it has to
    // follow the selection.
    layer.sublayers[0]->selected = {item(layer, 0, 2), item(layer, 0, 1)};
    const geo_rect box = layer.get_selection_bounds();
    EXPECT_DOUBLE_EQ(box.x1, 0.95);
    EXPECT_DOUBLE_EQ(box.x2, 2.05);
    EXPECT_DOUBLE_EQ(box.y2, 0.05);

    recording_boardpaint paint;
    layer.draw_selection_numbers(recording_boardpaint::handle());
    std::vector<const recorded_call*> texts;
    // The pointers refer to elements of the recorder's own list, so they must not be used once
    // that list is cleared below.
    for (const recorded_call& c : paint.calls())
        if (c.entry == "text_01_angleFirst") texts.push_back(&c);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->text, "1");  // selection order: the flash at x = 2 first
    EXPECT_DOUBLE_EQ(texts[0]->position.x, 2.0);
    EXPECT_NEAR(texts[0]->text_rec.height, 0.05, 1e-12);  // half the box width
    EXPECT_EQ(texts[1]->text, "2");
    // Finds the colour in force when a text was drawn: it walks the calls up to that text,
    // compared by address, and keeps the last setC. With no setC before it the result is -1.
    const auto colour_before = [&](const recorded_call* text) {
        const recorded_call* last = nullptr;
        for (const recorded_call& c : paint.calls()) {
            if (&c == text) break;
            if (c.entry == "setC") last = &c;
        }
        return last ? last->value : -1;
    };
    EXPECT_EQ(colour_before(texts[1]), static_cast<int64_t>(~layer.colour));

    // Dropping the earlier calls makes the flash count and the colours below speak of the redraw
    // alone, without the inverted colour of the numbers.
    paint.calls().clear();
    layer.save_selection();
    layer.deselect_and_redraw(recording_boardpaint::handle());
    EXPECT_TRUE(layer.sublayers[0]->selected.empty());
    EXPECT_EQ(layer.sublayers[0]->highlighted.size(), 2u);
    EXPECT_EQ(paint.flashes().size(), 2u);
    for (const recorded_call& c : paint.calls())
        if (c.entry == "setC") {
            EXPECT_EQ(c.value, static_cast<int64_t>(layer.colour));
        }
}

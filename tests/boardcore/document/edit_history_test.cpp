// The edit history over real layers and items: the order undo takes a step's
// changes in, dropped and current steps, the modified flag, moves, rotations
// and mirrors undone and redone, and items and layers that only the history
// still holds (these cases also run under the address sanitizer).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "document/history/edit_history.h"
#include "model/gbr_dcode.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_text.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_layer.h"
#include "recording_boardpaint.h"

using namespace dova::boardcore;

namespace {

// The layer's constructor takes a function rather than a value. Two functions with different
// answers give layers A and B colours that can be told apart in the recorded calls.
uint32_t first_colour() { return 0; }  // 0x0000FF
uint32_t second_colour() { return 1; }  // 0x00FF00

// The document's modified flag until the document exists.
struct owner_stand_in {
    int modified_count = 0;
    // The callback captures this, so an instance has to stay where it was made. It counts the
    // calls instead of setting a flag, which lets the cases check how often the history reports a
    // change.
    edit_history history{[this] { ++modified_count; }};
};

// The layer is given the table's address, so each case declares its table before its layers and
// the table is destroyed after them.
layer_ptr new_layer(gbr_dcode_table& table, const char* name) {
    return std::make_shared<gbr_layer>(name, &table, first_colour);
}

// The aperture is built between start and commit, then looked up by the number commit returns.
// With cx = 0 the rectangle is symmetric and equals its own mirror image; with cx = -0.1 it lies
// to the left, so flipping x needs a different aperture.
gbr_dcode* rect_aperture(gbr_dcode_table& table, int32_t number, double cx) {
    table.start(number, "R");
    EXPECT_TRUE(table.add_rect(1, cx, 0.0, 0.1, 0.02));
    return table.apertures().find(table.commit());
}

// A null aperture is accepted and recorded with number 0. The box is computed here, before the
// flash is put into a layer.
item_ptr flash_at(gbr_dcode* d, geo_point at, double angle = 0.0) {
    auto f = std::make_shared<gbr_item_flash>(polarity_dark, d, d ? d->number() : 0, at, angle);
    f->update_bounds();
    return f;
}

// A three-point polyline trace without aperture, added to the layer; the
// new item.
item_ptr triangle_in(gbr_layer& layer, geo_point a, geo_point b, geo_point c) {
    const geo_point pts[] = {a, b, c};
    gbr_sublayer& sub = layer.first_sublayer();
    sub.add_polyline(0, polarity_dark, pts, 3);
    // The caller's pointer shares ownership with the layer, so the ownership cases must reset it
    // before they can tell what else keeps the item alive.
    return sub.items.back();
}

// A trace yields its path points and a flash its position. A text yields nothing, so the mirror
// case for texts reads pos directly.
std::vector<geo_point> points_of(const item_ptr& item) {
    std::vector<geo_point> out;
    if (auto* t = dynamic_cast<gbr_item_trace*>(item.get())) t->shape.get_path_points(out);
    if (auto* f = dynamic_cast<gbr_item_flash*>(item.get())) out.push_back(f->pos);
    return out;
}

// The colours set on the recording stand-in, in order.
std::vector<int64_t> colours_set(dova::test::recording_boardpaint& paint) {
    std::vector<int64_t> colours;
    for (const auto& call : paint.calls())
        if (call.entry == "setC") colours.push_back(call.value);
    return colours;
}

// Compares pointers, not shapes: an equal copy put in place of the item would not count.
bool holds(const gbr_layer& layer, const item_ptr& item) {
    for (const auto& sub : layer.sublayers)
        for (const item_ptr& i : sub->items)
            if (i == item) return true;
    return false;
}

}  // namespace

TEST(edit_history, undo_removes_added_items_before_restoring_taken_ones) {
    gbr_dcode_table table;
    layer_ptr a = new_layer(table, "A");
    auto b = std::make_shared<gbr_layer>("B", &table, second_colour);
    item_ptr gone = triangle_in(*a, {0, 0}, {1, 0}, {0, 1});
    // The history records an edit but does not perform it, so the item is removed by hand before
    // the step is written. The local pointer keeps it alive in between.
    a->remove_items(nullptr, std::vector<item_ptr>{gone});
    item_ptr added = triangle_in(*b, {0, 0}, {1, 0}, {0, 1});
    owner_stand_in owner;
    edit_step* step = owner.history.begin_step();
    step->changes.push_back(edit_change::taken_out(a, {gone}));
    step->changes.push_back(edit_change::added(b, {added}));
    // The owner is told when a step begins, not for each change: two changes, one call.
    EXPECT_EQ(owner.modified_count, 1);

    // The colours drawn in tell the order: B's item erased (colour 0)
    // before A's item is drawn back in A's colour.
    dova::test::recording_boardpaint paint;
    ASSERT_TRUE(owner.history.undo(paint.handle()));
    std::vector<int64_t> colours = colours_set(paint);
    ASSERT_FALSE(colours.empty());
    // The first colour set is the erase colour, so the added item of B goes before anything is
    // restored; the last one is A's, from drawing the returned item.
    EXPECT_EQ(colours.front(), erase_colour);
    EXPECT_EQ(colours.back(), a->colour);
    EXPECT_TRUE(holds(*a, gone));
    EXPECT_FALSE(holds(*b, added));
    EXPECT_FALSE(owner.history.undo(nullptr)) << "nothing left to undo";

    // Clearing the recorded calls keeps undo's colours out of the check on redo.
    paint.calls().clear();
    ASSERT_TRUE(owner.history.redo(paint.handle()));
    colours = colours_set(paint);
    ASSERT_FALSE(colours.empty());
    EXPECT_EQ(colours.front(), erase_colour) << "redo keeps the stored order: A's item goes first";
    EXPECT_EQ(colours.back(), b->colour);
    EXPECT_FALSE(holds(*a, gone));
    EXPECT_TRUE(holds(*b, added));
    EXPECT_FALSE(owner.history.redo(nullptr)) << "nothing left to redo";
}

TEST(edit_history, steps_index_and_flags) {
    owner_stand_in owner;
    edit_history& h = owner.history;
    EXPECT_FALSE(h.can_undo());
    EXPECT_FALSE(h.can_redo());
    EXPECT_EQ(h.current_step(), nullptr);
    EXPECT_EQ(h.index(), -1);

    h.begin_step();
    h.begin_step();
    // This step is dropped by the begin_step after the two undos, so the pointer dangles from then
    // on and must not be followed.
    edit_step* third = h.begin_step();
    EXPECT_EQ(owner.modified_count, 3);
    EXPECT_TRUE(h.can_undo());
    EXPECT_FALSE(h.can_redo());

    EXPECT_TRUE(h.undo(nullptr));
    EXPECT_TRUE(h.undo(nullptr));
    // The index names the last step still applied: 2 after three steps, 0 after two undos. Step 0
    // can still be undone, and steps 1 and 2 can be redone.
    EXPECT_EQ(h.index(), 0);
    EXPECT_TRUE(h.can_undo());
    EXPECT_TRUE(h.can_redo());
    h.begin_step();  // drops the two undone steps
    // Of the three steps the two undone ones are dropped and the new one is appended: 3 - 2 + 1 =
    // 2, with the index at 1.
    EXPECT_EQ(h.step_count(), 2u);
    EXPECT_EQ(h.index(), 1);
    EXPECT_FALSE(h.can_redo());
    EXPECT_FALSE(h.redo(nullptr));

    // current_step after undoing every step: nothing remains.
    EXPECT_TRUE(h.undo(nullptr));
    EXPECT_TRUE(h.undo(nullptr));
    EXPECT_FALSE(h.can_undo());
    EXPECT_TRUE(h.can_redo());
    const int before = owner.modified_count;
    // With each step undone there is no current one, and asking for it discards the steps that
    // could have been redone. Call it only where losing the redo steps is intended; can_redo was
    // true just before.
    EXPECT_EQ(h.current_step(), nullptr);
    EXPECT_EQ(h.step_count(), 0u);
    EXPECT_EQ(h.index(), -1);
    EXPECT_EQ(owner.modified_count, before) << "current_step opens no step";

    // current_step on a history with a step gives it back as current.
    edit_step* s = h.begin_step();
    EXPECT_EQ(h.current_step(), s);
    (void)third;

    h.reset();
    EXPECT_EQ(h.step_count(), 0u);
    EXPECT_FALSE(h.can_undo());
    EXPECT_FALSE(h.can_redo());
    // One call comes from begin_step and one from reset, so emptying the history also counts as a
    // modification.
    EXPECT_EQ(owner.modified_count, before + 2);

    edit_history temporary;  // no owner: no flag to set
    temporary.begin_step();
    temporary.reset();
}

TEST(edit_history, move_and_rotation_come_back_exactly) {
    struct row {
        const char* name;
        int32_t op;
        geo_point value;  // the offset, or the centre of the turn
        double angle;
        std::vector<geo_point> done;  // triangle then flash position, after the change
        double flash_angle;
    };
    // About (1, 1) by 90 degrees, (x, y) goes to (2 - y, x).
    const row rows[] = {
        {"move", edit_op_moved, {0.5, -2}, 0, {{0.75, -1.5}, {2.625, -1.25}, {2.0, 1.0}, {3.5, -3.5}}, 30.0},
        {"rotate 90 about (1, 1)", edit_op_rotated, {1, 1}, 90,
         {{1.5, 0.25}, {1.25, 2.125}, {-1.0, 1.5}, {3.5, 3.0}}, 120.0},
    };
    // Each row gets its own table, layer and items, because the change is really applied to them.
    // For the move, (0.25, 0.5) + (0.5, -2) = (0.75, -1.5); for the turn, (0.25, 0.5) goes to (2 -
    // 0.5, 0.25) = (1.5, 0.25) and the flash angle becomes 30 + 90 = 120.
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        gbr_dcode_table table;
        gbr_dcode* d = rect_aperture(table, 10, 0.0);
        layer_ptr layer = new_layer(table, "L");
        item_ptr tri = triangle_in(*layer, {0.25, 0.5}, {2.125, 0.75}, {1.5, 3.0});
        item_ptr flash = flash_at(d, {3.0, -1.5}, 30.0);
        layer->first_sublayer().add_items(std::vector<item_ptr>{flash});
        // Gives four points in the order of the row's done list: the triangle's three corners,
        // then the flash position.
        auto state = [&] {
            std::vector<geo_point> p = points_of(tri);
            p.push_back(points_of(flash)[0]);
            return p;
        };
        const std::vector<geo_point> start = state();
        const edit_change change = r.op == edit_op_moved
                                       ? edit_change::moved(layer, {tri, flash}, r.value)
                                       : edit_change::rotated(layer, {tri, flash}, r.value, r.angle);
        // The operation itself: what redo repeats.
        redo_change(change, nullptr);
        owner_stand_in owner;
        // The change is recorded after it has been applied, so the first undo starts from the done
        // state, as it would after a real edit.
        owner.history.begin_step()->changes.push_back(change);
        dova::test::recording_boardpaint paint;
        // The second round starts from what redo left, so it shows that redo reaches the done
        // state again and that undoing a redone step works too.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            const std::vector<geo_point> done = state();
            ASSERT_EQ(done.size(), r.done.size());
            for (size_t i = 0; i < done.size(); ++i) {
                EXPECT_NEAR(done[i].x, r.done[i].x, 1e-12) << i;
                EXPECT_NEAR(done[i].y, r.done[i].y, 1e-12) << i;
            }
            EXPECT_NEAR(static_cast<gbr_item_flash&>(*flash).angle, r.flash_angle, 1e-12);
            // Redo at the end of a round draws through the same recorder, so the list is emptied
            // to leave the colours of this undo alone.
            paint.calls().clear();
            ASSERT_TRUE(owner.history.undo(paint.handle()));
            // Erased where they were, then drawn highlighted where they are.
            const std::vector<int64_t> colours = colours_set(paint);
            ASSERT_FALSE(colours.empty());
            EXPECT_EQ(colours.front(), erase_colour);
            EXPECT_NE(std::find(colours.begin(), colours.end(), int64_t{selection_colour}), colours.end());
            const std::vector<geo_point> back = state();
            for (size_t i = 0; i < back.size(); ++i) {
                EXPECT_NEAR(back[i].x, start[i].x, 1e-12) << i;
                EXPECT_NEAR(back[i].y, start[i].y, 1e-12) << i;
            }
            EXPECT_NEAR(static_cast<gbr_item_flash&>(*flash).angle, 30.0, 1e-12);
            const geo_rect box = tri->bounds;
            // The triangle's smallest x is 0.25 at the start. A box left over from the done state
            // would begin at 0.75 after the move or at -1 after the turn.
            EXPECT_NEAR(box.x1, 0.25, 1e-12) << "bounds follow the items";
            ASSERT_TRUE(owner.history.redo(paint.handle()));
        }
    }
}

TEST(edit_history, mirror_undo_angles) {
    struct row {
        double angle;
        double mirrored;
    };
    // For 30, -30 and 200 the mirrored angle is 360 minus the angle, brought below 360: 360 - 200
    // = 160, and 360 + 30 = 390 becomes 30. The 0.5 row keeps its angle.
    const row rows[] = {{0.5, 0.5}, {30, 330}, {-30, 30}, {200, 160}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.angle);
        gbr_dcode_table table;
        gbr_dcode* d = rect_aperture(table, 10, 0.0);  // symmetric: its own twin
        layer_ptr layer = new_layer(table, "L");
        item_ptr flash = flash_at(d, {2.0, 0.5}, r.angle);
        layer->first_sublayer().add_items(std::vector<item_ptr>{flash});
        owner_stand_in owner;
        // The mirror is recorded without having been applied. A mirror is its own inverse, so undo
        // performs it, and the flash goes from x = 2 to 2 * 1.5 - 2 = 1 with y unchanged.
        owner.history.begin_step()->changes.push_back(edit_change::mirrored(layer, {flash}, {1.5, 0}, true));
        ASSERT_TRUE(owner.history.undo(nullptr));
        const auto& f = static_cast<const gbr_item_flash&>(*flash);
        EXPECT_EQ(f.angle, r.mirrored);
        EXPECT_EQ(f.pos.x, 1.0);
        EXPECT_EQ(f.pos.y, 0.5);
        EXPECT_EQ(f.dcode, d);
    }
}

// Traces and texts mirror about the recorded line; a text's insertion point
// is mirrored, so undo and redo give back exactly what they started from.
TEST(edit_history, mirror_undo_of_traces_and_texts) {
    gbr_dcode_table table;
    layer_ptr layer = new_layer(table, "L");
    item_ptr tri = triangle_in(*layer, {2, 0}, {3, 0}, {2, 1});
    text_record r;
    r.height = 0.1;
    r.char_width = 0.08;
    r.x = 2.0;
    r.y = 0.5;
    r.angle = 30;
    r.text = "AB";
    auto text = std::make_shared<gbr_item_text>(r);
    text->update_bounds();
    layer->first_sublayer().add_items(std::vector<item_ptr>{text});
    owner_stand_in owner;
    // With the last argument false the y values are negated about the centre's y = 0, so (2, 1)
    // goes to (2, -1) and the text from y = 0.5 to -0.5. Nothing was mirrored beforehand, so undo
    // makes the first flip and redo the second.
    owner.history.begin_step()->changes.push_back(edit_change::mirrored(layer, {tri, text}, {1, 0}, false));
    ASSERT_TRUE(owner.history.undo(nullptr));
    const std::vector<geo_point> pts = points_of(tri);
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[2].x, 2.0);
    EXPECT_EQ(pts[2].y, -1.0);
    EXPECT_EQ(text->pos.x, 2.0);
    EXPECT_EQ(text->pos.y, -0.5);
    EXPECT_EQ(text->angle, 330.0);
    // The text stood above the line before, so a top edge below 0 shows that the box was computed
    // again after the flip.
    EXPECT_LT(text->bounds.y2, 0.0) << "bounds recomputed";
    ASSERT_TRUE(owner.history.redo(nullptr));
    EXPECT_EQ(points_of(tri)[2].y, 1.0);
    EXPECT_EQ(text->pos.y, 0.5);
    EXPECT_EQ(text->angle, 30.0);
}

// The flash's aperture was replaced after the mirror by one that has no
// twin: undo makes the twin instead of leaving the pad without aperture,
// and mirroring back in the same direction returns the first aperture.
TEST(edit_history, mirror_undo_makes_a_missing_twin) {
    gbr_dcode_table table;
    gbr_dcode* left = rect_aperture(table, 11, -0.1);  // a rectangle left of its origin
    layer_ptr layer = new_layer(table, "L");
    item_ptr flash = flash_at(left, {2.0, 0.0});
    layer->first_sublayer().add_items(std::vector<item_ptr>{flash});
    const int32_t apertures_before = table.apertures().size();
    // Both passes share the table, the layer and the flash, while the history is new each time.
    // The x flip runs first and leaves its twin in the table, so the final count also covers the
    // second pass.
    for (int32_t op : {edit_op_mirrored_x, edit_op_mirrored_y}) {
        SCOPED_TRACE(op);
        owner_stand_in owner;
        const bool negate_x = op == edit_op_mirrored_x;
        owner.history.begin_step()->changes.push_back(edit_change::mirrored(layer, {flash}, {1, 0}, negate_x));
        ASSERT_TRUE(owner.history.undo(nullptr));
        const auto& f = static_cast<const gbr_item_flash&>(*flash);
        ASSERT_NE(f.dcode, nullptr);
        EXPECT_NE(f.dcode_number, 0);
        // The flash stores both the aperture pointer and its number, and the two must still agree
        // after the aperture is swapped.
        EXPECT_EQ(f.dcode_number, f.dcode->number());
        if (negate_x) {
            EXPECT_NE(f.dcode, left);
            // The original covers (-0.1, 0) to the left of its origin, so its twin must cover
            // (0.1, 0) and leave the old place empty.
            EXPECT_TRUE(f.dcode->contains_point({0.1, 0.0})) << "the twin mirrors the original";
            EXPECT_FALSE(f.dcode->contains_point({-0.1, 0.0}));
            EXPECT_EQ(table.apertures().size(), apertures_before + 1);
        } else {
            EXPECT_EQ(f.dcode, left) << "symmetric across a horizontal line: its own twin";
        }
        ASSERT_TRUE(owner.history.redo(nullptr));
        // Redo mirrors the twin back and must find the first aperture instead of making a third.
        // The position goes 2, 0, 2 about x = 1.
        EXPECT_EQ(f.dcode, left);
        EXPECT_EQ(f.pos.x, 2.0);
    }
    EXPECT_EQ(table.apertures().size(), apertures_before + 1) << "the twin was made once";
}

// Items and layers that only the history holds: no use after free, and freed
// when the last change referring to them goes.
TEST(edit_history_ownership, op2_items_after_their_layer_was_emptied) {
    gbr_dcode_table table;
    layer_ptr layer = new_layer(table, "L");
    item_ptr added = triangle_in(*layer, {0, 0}, {1, 0}, {0, 1});
    // A weak pointer watches the item without keeping it alive, so expired() tells whether the
    // last owner has gone.
    std::weak_ptr<gbr_item> watch = added;
    owner_stand_in owner;
    owner.history.begin_step()->changes.push_back(edit_change::added(layer, {added}));
    added.reset();
    // From here the recorded change is the item's sole owner. Undo then has to cope with an added
    // item that its layer no longer holds.
    layer->clear();  // a rebuild that records nothing
    ASSERT_FALSE(watch.expired());
    EXPECT_TRUE(owner.history.undo(nullptr));
    EXPECT_TRUE(owner.history.redo(nullptr));
    EXPECT_EQ(layer->item_count(), 1) << "redo puts the very item back";
    // The layer gives up its reference first, so the reset after it releases the last one.
    layer->clear();
    owner.history.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(edit_history_ownership, taken_out_items_dropped_with_their_step) {
    gbr_dcode_table table;
    layer_ptr layer = new_layer(table, "L");
    item_ptr kept = triangle_in(*layer, {0, 0}, {1, 0}, {0, 1});
    item_ptr gone = triangle_in(*layer, {5, 5}, {6, 5}, {5, 6});
    std::weak_ptr<gbr_item> watch_kept = kept;
    std::weak_ptr<gbr_item> watch_gone = gone;
    owner_stand_in owner;
    // Two steps, each taking out one item: kept in step 0, gone in step 1. Each item is removed
    // from the layer before its change is recorded.
    layer->remove_items(nullptr, std::vector<item_ptr>{kept});
    owner.history.begin_step()->changes.push_back(edit_change::taken_out(layer, {kept}));
    layer->remove_items(nullptr, std::vector<item_ptr>{gone});
    owner.history.begin_step()->changes.push_back(edit_change::taken_out(layer, {gone}));
    kept.reset();
    gone.reset();
    ASSERT_TRUE(owner.history.undo(nullptr));  // gone is back in the layer
    ASSERT_TRUE(owner.history.undo(nullptr));  // and kept
    ASSERT_TRUE(owner.history.redo(nullptr));  // kept out again
    // Dropping a step gives up its references but must not touch the layer: the undo put gone back
    // there, so the layer keeps it alive.
    owner.history.begin_step();                // drops the step of gone, which is in the layer
    EXPECT_FALSE(watch_gone.expired());
    // The one item left is gone; kept was taken out again by the redo and lives in step 0 alone.
    EXPECT_EQ(layer->item_count(), 1);
    owner.history.reset();  // the step of kept goes: nothing holds it
    EXPECT_TRUE(watch_kept.expired());
    EXPECT_FALSE(watch_gone.expired());
}

TEST(edit_history_ownership, reset_while_changes_hold_the_only_references) {
    gbr_dcode_table table;
    std::weak_ptr<gbr_item> watch;
    std::weak_ptr<gbr_layer> watch_layer;
    {
        owner_stand_in owner;
        layer_ptr layer = new_layer(table, "L");
        watch_layer = layer;
        item_ptr item = triangle_in(*layer, {0, 0}, {1, 0}, {0, 1});
        watch = item;
        layer->remove_items(nullptr, std::vector<item_ptr>{item});
        edit_step* step = owner.history.begin_step();
        step->changes.push_back(edit_change::taken_out(layer, {item}));
        // Two changes of one step refer to the same item and layer, so both have to let go before
        // either object can be freed.
        step->changes.push_back(edit_change::moved(layer, {item}, {1, 1}));
        item.reset();
        layer.reset();
        ASSERT_FALSE(watch.expired());
        ASSERT_FALSE(watch_layer.expired());
        // The reset happens while the owner still exists, so the checks after it show that reset
        // itself frees the objects, not the destructor.
        owner.history.reset();
        EXPECT_TRUE(watch.expired());
        EXPECT_TRUE(watch_layer.expired());
    }
}

TEST(edit_history_ownership, layer_removed_from_the_list_while_a_change_holds_it) {
    gbr_dcode_table table;
    std::vector<layer_ptr> layers{new_layer(table, "A"), new_layer(table, "B")};
    item_ptr item = triangle_in(*layers[1], {0, 0}, {1, 0}, {0, 1});
    std::weak_ptr<gbr_layer> watch = layers[1];
    owner_stand_in owner;
    // The move comes first and the addition second, so the two undos take the item out of the
    // layer and then move it while no layer list holds it. The redos go the other way and leave it
    // in the layer.
    owner.history.begin_step()->changes.push_back(edit_change::moved(layers[1], {item}, {1, 0}));
    owner.history.begin_step()->changes.push_back(edit_change::added(layers[1], {item}));
    // The list gives up layer B, which now lives through the two changes alone; undo and redo go
    // on working on it through their own pointers.
    layers.erase(layers.begin() + 1);
    item.reset();
    ASSERT_FALSE(watch.expired());
    EXPECT_TRUE(owner.history.undo(nullptr));
    EXPECT_TRUE(owner.history.undo(nullptr));
    EXPECT_TRUE(owner.history.redo(nullptr));
    EXPECT_TRUE(owner.history.redo(nullptr));
    EXPECT_EQ(watch.lock()->item_count(), 1);
    owner.history.reset();
    EXPECT_TRUE(watch.expired());
}

// The selection's edit codes through _EDIT_sellecDO on one document of two
// active layers, a hidden and a locked one: what each records, what undo
// gives back (the project bytes, bit for bit), which layers take part, and
// the conversions into job layers and polygons.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "common/draw_records.h"
#include "document/bindings/boardpaint_binding.h"
#include "edit_check.h"
#include "model/gbr_item_flash.h"
#include "model/drawing_generation.h"
#include "model/gbr_item_trace.h"
#include "selection_fixture.h"

using namespace dova::boardcore;
using dova::test::add_round;
using dova::test::broken_invariant;
using dova::test::host_document;
using dova::test::new_layer;
using dova::test::project_bytes;
using dova::test::select_every;
using dova::test::selected_count;

namespace {

// The mirror test's odd value. NaN compares false with every number, so a check for zero or more
// fails on it and the selection flips in x, just as it does for -1.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// These four read the value pair as a shift (move, copy) or as a centre point (rotate, mirror).
// The separate value argument is then the angle in degrees, or the choice of the mirrored axis.
constexpr int32_t code_move = 1001, code_copy = 1002, code_rotate = 1003, code_mirror = 1004;
// For 1005 and 1006 the first value of the pair is a layer index handed over as a double, so the
// callee has to turn it into an integer.
constexpr int32_t code_copy_to_layer = 1005, code_move_to_layer = 1006, code_align = 3001;
constexpr int32_t code_select_small = 5001, code_move_zero = 6001, code_to_mark = 60001;
constexpr int32_t code_to_text = 60003, code_to_polygons = 70001;
// The pad layers an empty document brings are 0 and 1.
constexpr int32_t layer_a = 2, layer_b = 3, layer_hidden = 4, layer_locked = 5;

// Sums over the sub-layers, so an item counts wherever in the layer it ends up.
int32_t item_count(const gbr_layer& l) {
    int32_t n = 0;
    for (const auto& sub : l.sublayers) n += static_cast<int32_t>(sub->items.size());
    return n;
}

// "a": two round flashes, a rectangular one and a track; "b": one flash;
// "hidden" and "locked": one flash each. Everything selected.
struct four_layer_board {
    // The layers must be made in this order, since layer_a to layer_locked are the indices that
    // result from it. Selecting comes last, when all items exist, and takes in the hidden and the
    // locked layer too: an edit that leaves those alone does so because of their flags, not for
    // want of a selection.
    four_layer_board() {
        app_mode = app_mode_main;
        gbr_layer& a = new_layer(*doc, "a");
        add_round(a, {0.2, 0.2}, 0.05);
        add_round(a, {0.6, 0.3}, 0.08);
        // One rectangular aperture serves both the flash and the track. Together with the two
        // round flashes this gives layer a the items 0 to 2 as flashes and item 3 as the track.
        const int32_t rect = a.dcode_table->find_or_make_rect(0.1, 0.04)->number();
        a.first_sublayer().add_flash(rect, polarity_dark, 1.0, 0.5, 0.0);
        a.first_sublayer().add_line(rect, polarity_dark, {0.1, 0.9}, {1.2, 0.9});
        add_round(new_layer(*doc, "b"), {2.0, 2.0}, 0.07);
        add_round(new_layer(*doc, "hidden"), {3.0, 1.0}, 0.07);
        add_round(new_layer(*doc, "locked"), {3.0, 2.0}, 0.07);
        layer(layer_hidden).visible = false;
        layer(layer_locked).editable = false;
        for (const layer_ptr& l : doc->layers) select_every(*l);
    }
    // Uses at(), so a wrong index throws and fails the test instead of reading past the layer
    // list.
    gbr_layer& layer(int32_t i) const { return *doc->layers.at(static_cast<size_t>(i)); }
    // Wraps the flat call for codes that read at most two values. The array lives only as long as
    // the call. Arguments left out are zero, which is itself a meaningful input for move and
    // mirror.
    void sellec_do(int32_t code, double x = 0.0, double y = 0.0, double value = 0.0) {
        const double v[2] = {x, y};
        _EDIT_sellecDO(doc.handle, code, v, value);
    }
    // The op and layer index of each change of the current step.
    std::vector<std::pair<int32_t, int32_t>> current_changes() const {
        std::vector<std::pair<int32_t, int32_t>> out;
        // Without a current step the list is empty, exactly as for a step that holds no changes. A
        // test that has to tell the two apart must look at step_count as well.
        const edit_step* step = doc->history.step_at_index();
        if (!step) return out;
        for (const edit_change& c : step->changes) {
            // Layers are matched by identity, not by name. A change whose layer is no longer in
            // the document keeps -1.
            int32_t index = -1;
            for (size_t i = 0; i < doc->layers.size(); ++i)
                if (doc->layers[i] == c.layer) index = static_cast<int32_t>(i);
            out.emplace_back(c.op, index);
        }
        return out;
    }
    // The cast is unchecked, so the index must be that of a flash in the first sub-layer. In layer
    // a that means 0 to 2; item 3 is the track.
    geo_point flash_at(int32_t l, size_t i) const {
        return static_cast<const gbr_item_flash&>(*layer(l).sublayers[0]->items.at(i)).pos;
    }
    host_document doc;
};

// The board is a struct of its own so that a test can also build extra boards inside its body.
// TearDown checks the invariants of the fixture's own document only, not of such extra boards.
struct four_layers : ::testing::Test, four_layer_board {
    void TearDown() override { EXPECT_EQ(broken_invariant(doc.handle), ""); }
};

TEST_F(four_layers, MoveRecordsOneChangePerMovedLayerAndUndoGivesBackEveryBit) {
    const std::string before = project_bytes(*doc);
    sellec_do(code_move, 0.1, -0.3);
    // Changes come in layer order, one per layer that took part. The hidden and the locked layer
    // hold a selection too, and must not show up here.
    EXPECT_EQ(current_changes(), (std::vector<std::pair<int32_t, int32_t>>{{edit_op_moved, layer_a},
                                                                          {edit_op_moved, layer_b}}));
    // The first change belongs to layer a: its d holds the shift as given, which is why the next
    // checks compare exactly, and its four items are the three flashes and the track.
    const edit_change& c = doc->history.step_at_index()->changes.front();
    EXPECT_EQ(c.d[0], 0.1);
    EXPECT_EQ(c.d[1], -0.3);
    EXPECT_EQ(c.items.size(), 4u);
    // 0.6 + 0.1 is a floating-point sum, so this check allows a few units in the last place,
    // unlike the exact ones on the recorded shift.
    EXPECT_DOUBLE_EQ(flash_at(layer_a, 1).x, 0.7);
    EXPECT_EQ(flash_at(layer_hidden, 0).x, 3.0) << "hidden layers do not move";
    EXPECT_EQ(flash_at(layer_locked, 0).y, 2.0) << "locked layers do not move";
    // Comparing bytes is stricter than comparing coordinates: adding a shift and subtracting it
    // again may leave a rounding error in the last bit, and that would fail here.
    const std::string after = project_bytes(*doc);
    _EDIT_UNDO(doc.handle);
    EXPECT_EQ(project_bytes(*doc), before);
    _EDIT_REDO(doc.handle);
    EXPECT_EQ(project_bytes(*doc), after);
}

TEST_F(four_layers, ThreeCopiesUndoOneByOne) {
    // states[i] is the document after i copies, and states[0] the one before the first, so three
    // copies give four entries.
    std::vector<std::string> states{project_bytes(*doc)};
    for (int i = 0; i < 3; ++i) {
        sellec_do(code_copy, 0.5, 0.25);
        EXPECT_EQ(current_changes(), (std::vector<std::pair<int32_t, int32_t>>{{edit_op_added, layer_a},
                                                                              {edit_op_added, layer_b}}));
        states.push_back(project_bytes(*doc));
    }
    // 4 items + 3 copies of 4 = 16. The selection therefore stays at four items throughout; if the
    // new copies joined the originals in it, the layer would double each time and reach 32.
    EXPECT_EQ(item_count(layer(layer_a)), 16);
    // Each pass checks the state after i copies and then undoes one. The pass for i = 1 leads back
    // to states[0], which is checked after the loop.
    for (int i = 3; i > 0; --i) {
        EXPECT_EQ(project_bytes(*doc), states[static_cast<size_t>(i)]);
        _EDIT_UNDO(doc.handle);
    }
    EXPECT_EQ(project_bytes(*doc), states[0]);
}

TEST_F(four_layers, QuarterTurnAboutAPointAndBack) {
    // The flash at (0.2, 0.2) lies (-0.8, -0.8) from the centre (1, 1). A positive quarter turn
    // runs counter-clockwise and makes that (0.8, -0.8), so the flash lands on (1.8, 0.2).
    sellec_do(code_rotate, 1.0, 1.0, 90.0);
    EXPECT_EQ(current_changes().front().first, edit_op_rotated);
    EXPECT_EQ(doc->history.step_at_index()->changes.front().d[2], 90.0);
    EXPECT_NEAR(flash_at(layer_a, 0).x, 1.8, 1e-9);
    EXPECT_NEAR(flash_at(layer_a, 0).y, 0.2, 1e-9);
    // The way back is a second edit, not an undo, so the places agree only within a tolerance. The
    // flash of layer b goes from (2, 2) to (0, 2) and returns.
    sellec_do(code_rotate, 1.0, 1.0, -90.0);
    EXPECT_NEAR(flash_at(layer_a, 0).x, 0.2, 1e-9);
    EXPECT_NEAR(flash_at(layer_a, 0).y, 0.2, 1e-9);
    EXPECT_NEAR(flash_at(layer_b, 0).x, 2.0, 1e-9);
    EXPECT_NEAR(flash_at(layer_b, 0).y, 2.0, 1e-9);
}

TEST_F(four_layers, MirrorFlipsXUnlessTheValueIsZeroOrMoreAndTwiceIsTheIdentity) {
    struct row {
        const char* name;
        double value;
        int32_t op;
        geo_point first;  // where a's first flash goes, mirrored about (1, 1)
    };
    // About the point (1, 1) a mirrored coordinate c becomes 2 - c, so 0.2 turns into 1.8. Only
    // the axis that the value chooses changes.
    const row rows[] = {{"zero flips y", 0.0, edit_op_mirrored_y, {0.2, 1.8}},
                        {"minus one flips x", -1.0, edit_op_mirrored_x, {1.8, 0.2}},
                        {"NaN flips x", nan, edit_op_mirrored_x, {1.8, 0.2}}};
    // All rows share one document. That works because the second mirror at the end of each row
    // puts the items back, so the next row starts from the same places.
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        sellec_do(code_mirror, 1.0, 1.0, r.value);
        // Stops the test before front() is called on an empty list, which would be undefined.
        ASSERT_FALSE(current_changes().empty());
        EXPECT_EQ(current_changes().front().first, r.op);
        EXPECT_NEAR(flash_at(layer_a, 0).x, r.first.x, 1e-12);
        EXPECT_NEAR(flash_at(layer_a, 0).y, r.first.y, 1e-12);
        sellec_do(code_mirror, 1.0, 1.0, r.value);
        EXPECT_NEAR(flash_at(layer_a, 0).x, 0.2, 1e-12);
        EXPECT_NEAR(flash_at(layer_a, 0).y, 0.2, 1e-12);
        EXPECT_NEAR(flash_at(layer_b, 0).x, 2.0, 1e-12);
    }
}

TEST_F(four_layers, MoveByNothingRecordsAZeroMoveOnlyWithASelection) {
    // Code 6001 and a plain move by (0, 0) must both leave a step behind although nothing shifts,
    // so a zero shift may not be skipped as having no effect.
    for (const int32_t code : {code_move, code_move_zero}) {
        SCOPED_TRACE(code);
        const size_t steps = doc->history.step_count();
        sellec_do(code, 0.0, 0.0);
        ASSERT_EQ(doc->history.step_count(), steps + 1);
        EXPECT_EQ(current_changes().front().first, edit_op_moved);
        EXPECT_EQ(doc->history.step_at_index()->changes.front().d[0], 0.0);
    }
    // With nothing selected the same two calls must add no step. What decides is the selection,
    // not the size of the shift.
    _EDIT_sellectClear(doc.handle);
    const size_t steps = doc->history.step_count();
    sellec_do(code_move_zero);
    sellec_do(code_move, 0.0, 0.0);
    EXPECT_EQ(doc->history.step_count(), steps);
}

TEST_F(four_layers, CopyAndMoveIntoALayerByItsRoundedIndex) {
    struct row {
        const char* name;
        int32_t code;
        double index;
        int32_t target;
        bool traces;
    };
    // The index is rounded as if by adding 0.5 and cutting towards zero: 1.4 gives 1, and -0.7
    // gives -0.2, cut to 0, where rounding to the nearest would give -1. Layers 0 and 1 receive
    // traces without an aperture, the other targets receive clones.
    const row rows[] = {
        {"copy into 1.4: traces on layer 1", code_copy_to_layer, 1.4, 1, true},
        {"copy into 2: clones on layer 2", code_copy_to_layer, 2.0, 2, false},
        {"copy into -0.7: traces on layer 0", code_copy_to_layer, -0.7, 0, true},
        {"move into 1.4: traces on layer 1", code_move_to_layer, 1.4, 1, true},
        {"move into 3: clones on layer 3", code_move_to_layer, 3.0, 3, false},
        {"move into -0.7: traces on layer 0", code_move_to_layer, -0.7, 0, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new board for each row, since the row before has changed its own. The fixture's
        // document stays untouched here.
        four_layer_board t;
        const int32_t had = item_count(t.layer(r.target));
        const int32_t a_had = item_count(t.layer(layer_a));
        t.sellec_do(r.code, r.index);
        gbr_layer& target = t.layer(r.target);
        const bool moved = r.code == code_move_to_layer;
        // Five items selected on the two active layers; the target's own
        // selection leaves first when moved.
        const int32_t own = r.target == layer_a ? 4 : r.target == layer_b ? 1 : 0;
        // Copying into layer 2 gives 4 + 5 = 9 items. Moving into layer 3 gives 1 + 5 - 1 = 5,
        // because the target's own flash is taken out first and then counts among the five that
        // arrive.
        EXPECT_EQ(item_count(target), had + 5 - (moved ? own : 0));
        // Arrivals are appended behind what stayed in the first sub-layer, so they start at the
        // old count less the target's own items that left: at 4 for the copy into layer 2, at 0
        // for the move into layer 3.
        for (size_t i = static_cast<size_t>(had - (moved ? own : 0)); i < target.sublayers[0]->items.size(); ++i) {
            const gbr_item& arrived = *target.sublayers[0]->items[i];
            // Both halves of the condition matter. A clone of a's track still has its rectangular
            // aperture and must not pass for a converted trace, which has none.
            EXPECT_EQ(arrived.kind() == item_kind_trace && arrived.dcode == nullptr, r.traces) << i;
        }
        if (moved && r.target != layer_a) {
            EXPECT_EQ(item_count(t.layer(layer_a)), 0);
        }
        if (!moved) {
            EXPECT_EQ(item_count(t.layer(layer_a)), a_had + (r.target == layer_a ? 5 : 0));
        }
        EXPECT_EQ(selected_count(t.layer(layer_locked)), 1) << "the locked layer keeps its selection";
        EXPECT_EQ(item_count(t.layer(layer_locked)), 1);
        EXPECT_EQ(item_count(t.layer(layer_hidden)), 1);
        const std::string after = project_bytes(*t.doc);
        _EDIT_UNDO(t.doc.handle);
        EXPECT_EQ(item_count(t.layer(r.target)), had);
        EXPECT_EQ(item_count(t.layer(layer_a)), a_had);
        _EDIT_REDO(t.doc.handle);
        EXPECT_EQ(project_bytes(*t.doc), after);
    }
}

TEST_F(four_layers, MoveIntoItsOwnLayerRecordsTakenAndAdded) {
    // The target is also a source here. Both layers first give up their selected items, and only
    // then does b receive any, so its own flash is recorded as taken out and as added.
    sellec_do(code_move_to_layer, layer_b);
    std::vector<std::pair<int32_t, int32_t>> changes = current_changes();
    // a's apertures arrive in b's table as well (recorded last).
    ASSERT_EQ(changes.back().first, edit_op_apertures_added);
    // With the aperture record dropped, the rest can be compared as one list, order included.
    changes.pop_back();
    EXPECT_EQ(changes, (std::vector<std::pair<int32_t, int32_t>>{{edit_op_taken_out, layer_a},
                                                                {edit_op_taken_out, layer_b},
                                                                {edit_op_added, layer_b},
                                                                {edit_op_added, layer_b}}));
    // Four items from a and b's own one. They arrive unselected.
    EXPECT_EQ(item_count(layer(layer_b)), 5);
    EXPECT_EQ(selected_count(layer(layer_b)), 0);
}

// The document drawn into its canvas; the canvas's bytes.
std::vector<uint8_t> drawn(pcb_work& w) {
    const boardpaint_table& t = boardpaint_entries();
    // The canvas keeps what was painted before, so it is cleared first and the bytes depend on
    // this draw alone.
    t.clearImage(w.draw_obj);
    w.draw_layers(nullptr);
    const raster_canvas* c = t.getWinBmp(w.draw_obj);
    // Copies the bytes, because the next draw reuses the same canvas and would change what a
    // pointer shows. The cast comes before the product, so that it is worked out in size_t and not
    // in int.
    return std::vector<uint8_t>(c->bits, c->bits + static_cast<size_t>(c->stride) * c->height);
}

// Moves, turns and mirrors of one item of a sub-layer large enough for
// kept draw records, and of a whole layer: the next draw paints what
// freshly made records paint (the items that took the old ones' places are
// drawn, not the old ones, which the history then lets go), and the change
// shows.
TEST(SelectionEdits, TheNextDrawPaintsTheChangedItemsWhereTheyWent) {
    struct row {
        const char* name;
        int32_t code;
        double x, y, value;
        bool whole_layer;
    };
    const row rows[] = {
        {"one flash moved", code_move, 0.0, 0.6, 0.0, false},
        {"one flash turned", code_rotate, 0.5, 0.5, 90.0, false},
        {"one flash mirrored", code_mirror, 0.5, 0.0, 0.0, false},
        {"the layer moved", code_move, 0.3, 0.2, 0.0, true},
        {"the layer turned", code_rotate, 0.5, 0.5, 90.0, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        host_document doc;
        ASSERT_NE(doc->draw_obj, nullptr);
        const boardpaint_table& t = boardpaint_entries();
        // The table holds function pointers that may be null, so the ones used are checked before
        // the first call.
        ASSERT_TRUE(t.clearImage && t.getWinBmp && t.setLogicRec);
        // Every place used must lie in this window, or the change would not show. The row of
        // flashes runs from (0, 0.1) to (1.5, 0.1); turned about (0.5, 0.5) it runs from (0.9, 0)
        // to (0.9, 1.5).
        t.setLogicRec(doc->draw_obj, -1.0, -1.0, 3.0, 3.0);
        gbr_layer& l = new_layer(*doc, "pads");
        const int32_t rect = l.dcode_table->find_or_make_rect(0.06, 0.02)->number();
        for (int32_t i = 0; i < 16; ++i) l.first_sublayer().add_flash(rect, polarity_dark, 0.1 * i, 0.1, 0.0);
        // This draw is needed for more than its picture: it makes the records that the edit then
        // has to renew. Without it no outdated record could exist and the test would prove
        // nothing.
        const std::vector<uint8_t> before = drawn(*doc);
        gbr_sublayer& sub = *l.sublayers[0];
        if (r.whole_layer)
            select_every(l);
        else
            sub.selected = {sub.items[3].get()};
        const double v[2] = {r.x, r.y};
        _EDIT_sellecDO(doc.handle, r.code, v, r.value);
        // Must come before the draw. Once the history has let go of the replaced items, a record
        // still pointing at one of them would reach freed memory instead of quietly painting the
        // old place.
        doc->history.reset();
        const std::vector<uint8_t> kept = drawn(*doc);
        // Makes the second draw build its records afresh, which gives the reference picture for
        // the one drawn through the kept records.
        note_drawing_change();
        EXPECT_EQ(kept, drawn(*doc));
        // Without this check, two equal pictures of an unchanged board would pass as well.
        EXPECT_NE(kept, before);
    }
}

// The canvas's bytes after clearing it and running paint.
template <class Paint> std::vector<uint8_t> painted(pcb_work& w, Paint paint) {
    const boardpaint_table& t = boardpaint_entries();
    t.clearImage(w.draw_obj);
    // Paint has to draw into w's own canvas, as only that one is cleared and read. An empty paint
    // yields the blank picture, which the test below uses to see that something was drawn.
    paint();
    const raster_canvas* c = t.getWinBmp(w.draw_obj);
    return std::vector<uint8_t>(c->bits, c->bits + static_cast<size_t>(c->stride) * c->height);
}

// A layer's marked items drawn in one colour, wholly selected sub-layers
// through their kept records: the picture of the marked items drawn as one
// list, whatever state the records are in and however much is marked.
TEST(SelectionEdits, MarkedItemsDrawAsTheirListDraws) {
    struct row {
        const char* name;
        std::function<void(gbr_layer&)> prepare;  // marks, changes
        // The default keeps most rows short: only the row that starts without any records gives
        // false.
        bool drawn_before = true;                 // the board drawn first, as before an edit
    };
    const auto mark_all = [](gbr_layer& l) { select_every(l); };
    const row rows[] = {
        {"whole, the records of the last draw", mark_all},
        {"whole, never drawn", mark_all, false},
        {"whole, an item moved since the last draw",
         [&](gbr_layer& l) {
             mark_all(l);
             // The item is moved directly, without an edit code, so the records of the last draw
             // still show its old place when the marked items are drawn.
             l.sublayers[0]->items[4]->move({0.3, 0.2});
         }},
        {"part of the first sub-layer",
         [](gbr_layer& l) {
             l.sublayers[0]->selected = {l.sublayers[0]->items[1].get(), l.sublayers[0]->items[7].get()};
         }},
        {"the second sub-layer whole, the first not at all",
         [](gbr_layer& l) {
             for (const item_ptr& item : l.sublayers[1]->items) l.sublayers[1]->selected.push_back(item.get());
         }},
        {"a clear item in a whole sub-layer",
         [&](gbr_layer& l) {
             // The polarity is written straight into the field, so update_bounds is called by hand
             // to bring the item's derived data up to date before it is marked.
             l.sublayers[0]->items[2]->polarity = polarity_clear;
             l.sublayers[0]->items[2]->update_bounds();
             mark_all(l);
         }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        host_document doc;
        ASSERT_NE(doc->draw_obj, nullptr);
        boardpaint_entries().setLogicRec(doc->draw_obj, -1.0, -1.0, 3.0, 3.0);
        gbr_layer& l = new_layer(*doc, "pads");
        const int32_t rect = l.dcode_table->find_or_make_rect(0.06, 0.02)->number();
        const int32_t pen = l.dcode_table->find_or_make_round(0.02)->number();
        for (int32_t i = 0; i < 14; ++i) l.first_sublayer().add_flash(rect, polarity_dark, 0.1 * i, 0.1, 0.0);
        gbr_sublayer& second = l.add_sublayer("second");
        for (int32_t i = 0; i < 12; ++i) second.add_line(pen, polarity_dark, {0.1 * i, 0.3}, {0.1 * i + 0.05, 0.8});
        // Drawn before prepare runs, so the records describe the board as it was before the row's
        // change.
        if (r.drawn_before) painted(*doc, [&] { doc->draw_layers(nullptr); });
        r.prepare(l);
        // The rows only fill the selected lists, while the loop below reads selected_mark. The
        // marks must be refreshed in between, or the list would not match the selection.
        l.refresh_selection_marks();
        std::vector<gbr_item*> marked;
        for (const auto& sub : l.sublayers)
            for (const item_ptr& item : sub->items)
                if (item->selected_mark == 1) marked.push_back(item.get());
        for (const uint32_t colour : {erase_colour, selection_colour, 0x00C0FFu}) {
            // The reference: the marked items in layer order, painted as a plain list with one
            // colour for both colour arguments.
            const std::vector<uint8_t> as_list = painted(*doc, [&] {
                draw_items_batched(doc->draw_obj, marked, colour, colour);
            });
            EXPECT_EQ(painted(*doc, [&] { l.draw_marked_items(doc->draw_obj, colour); }), as_list);
            // The erase colour is left out, since painting with it onto a cleared canvas need not
            // change a single byte.
            if (colour != erase_colour) {
                EXPECT_NE(as_list, painted(*doc, [] {})) << "something is drawn";
            }
        }
    }
}

TEST(SelectionEdits, AlignSkipsASelectionWithoutWidthAndMovesLaterLayersWhole) {
    host_document doc;
    gbr_layer& line = new_layer(*doc, "vertical line");
    // A vertical line drawn with a round aperture of diameter 0 has bounds without any width.
    // Although it comes first, it must not become the reference of the alignment.
    line.first_sublayer().add_line(line.dcode_table->find_or_make_round(0.0)->number(), polarity_dark, {5, 0},
                                   {5, 1});
    gbr_layer& reference = new_layer(*doc, "reference");
    add_round(reference, {1.0, 1.0}, 0.2);
    add_round(reference, {3.0, 1.0}, 0.2);  // centre (2, 1)
    gbr_layer& later = new_layer(*doc, "later");
    add_round(later, {10.0, 10.0}, 0.2);
    add_round(later, {20.0, 20.0}, 0.2);  // not selected, moves along
    for (gbr_layer* l : {&line, &reference}) select_every(*l);
    // Only the flash at (10, 10) is selected, so it alone sets the shift: (2, 1) - (10, 10) = (-8,
    // -9). The whole layer follows, which takes (20, 20) to (12, 11).
    later.first_sublayer().selected = {later.first_sublayer().items[0].get()};
    const double v[2] = {0, 0};
    _EDIT_sellecDO(doc.handle, code_align, v, 0.0);
    const auto pos = [](const gbr_layer& l, size_t i) {
        return static_cast<const gbr_item_flash&>(*l.sublayers[0]->items[i]).pos;
    };
    EXPECT_NEAR(pos(later, 0).x, 2.0, 1e-12);
    EXPECT_NEAR(pos(later, 0).y, 1.0, 1e-12);
    EXPECT_NEAR(pos(later, 1).x, 12.0, 1e-12);
    EXPECT_NEAR(pos(later, 1).y, 11.0, 1e-12);
    EXPECT_NEAR(pos(reference, 0).x, 1.0, 1e-12) << "the reference stays";
    EXPECT_NEAR(line.sublayers[0]->items[0]->bounds.x1, 5.0, 1e-9) << "the line is not aligned";
    // Aligning ends with an empty selection on each of the three layers, and it adds no undo step.
    EXPECT_EQ(selected_count(reference) + selected_count(later) + selected_count(line), 0);
    EXPECT_EQ(doc->history.step_count(), 0u);
}

TEST_F(four_layers, SmallItemsOfActiveLayersOnly) {
    for (const layer_ptr& l : doc->layers)
        for (const auto& sub : l->sublayers) sub->selected.clear();
    // Areas [sq in]: round 0.05 about 0.00196, round 0.08 about 0.00503,
    // the rectangle 0.004, the track far more; b's 0.07 round 0.00385.
    sellec_do(code_select_small, 0, 0, 0.0045);
    // The limit of 0.0045 lets in a's 0.05 round and its rectangle, but not the 0.08 round or the
    // track.
    EXPECT_EQ(selected_count(layer(layer_a)), 2);
    EXPECT_EQ(selected_count(layer(layer_b)), 1);
    // These two flashes are as small as b's, so only the hidden and locked flags keep them out.
    EXPECT_EQ(selected_count(layer(layer_hidden)) + selected_count(layer(layer_locked)), 0);
    EXPECT_EQ(doc->history.step_count(), 0u);
}

TEST_F(four_layers, TextLayerIsMadeOnlyForASelectionAndTheHistoryEnds) {
    // Leaves one step in the history, so that the later check for zero steps shows a real reset.
    // The temporary array lives until the call has returned.
    _EDIT_sellecDO(doc.handle, code_move, std::array<double, 2>{0.1, 0.1}.data(), 0.0);
    ASSERT_EQ(doc->history.step_count(), 1u);
    const int32_t layers = doc->layer_count();
    _EDIT_sellectClear(doc.handle);
    // The lists are emptied directly on every layer, because this code also takes items from a
    // hidden layer, as the second half of the test shows. Anything still selected there would
    // create the Text layer.
    for (const layer_ptr& l : doc->layers)
        for (const auto& sub : l->sublayers) sub->selected.clear();
    sellec_do(code_to_text, 255.0);
    EXPECT_EQ(doc->layer_count(), layers) << "nothing selected, no Text layer";
    EXPECT_EQ(doc->history.step_count(), 1u);

    select_every(layer(layer_a));
    select_every(layer(layer_hidden));
    // The first value is the colour, and its fraction is cut off: 255.7 gives 255. Rounding as for
    // a layer index would give 256.
    sellec_do(code_to_text, 255.7);
    ASSERT_EQ(doc->layer_count(), layers + 1);
    const gbr_layer* text = nullptr;
    for (const layer_ptr& l : doc->layers)
        if (l->name == "Text") text = l.get();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->kind, 73u);
    EXPECT_EQ(text->colour, 255u);
    EXPECT_EQ(text->colour2, 255u);
    EXPECT_EQ(item_count(*text), 5) << "four of a, one of the hidden layer";
    for (const item_ptr& item : text->sublayers[0]->items) EXPECT_EQ(item->kind(), item_kind_trace);
    EXPECT_EQ(item_count(layer(layer_a)), 0);
    EXPECT_EQ(item_count(layer(layer_hidden)), 0);
    EXPECT_EQ(doc->history.step_count(), 0u) << "undo cannot bring the items back";

    select_every(layer(layer_b));
    // The second call finds the existing layer and adds b's flash to it, 5 + 1 = 6. The pointer
    // text is still good, as the layer itself was not replaced.
    sellec_do(code_to_text, 0.0);
    EXPECT_EQ(doc->layer_count(), layers + 1) << "the Text layer is made once";
    EXPECT_EQ(item_count(*text), 6);
}

TEST(SelectionEdits, JobLayerThatCannotBeMadeTakesNothing) {
    host_document doc;
    gbr_layer& a = new_layer(*doc, "a");
    add_round(a, {1, 1});
    select_every(a);
    while (doc->layer_count() < max_layers) ASSERT_GE(doc->add_layer("filler", 0), 0);
    const double v[2] = {255.0, 0};
    // With the layer list full the job layer cannot be added. This has to be known before any item
    // is taken out, or the item would have nowhere to go; so it stays in place and stays selected.
    _EDIT_sellecDO(doc.handle, code_to_mark, v, 0.0);
    EXPECT_EQ(doc->layer_count(), max_layers);
    EXPECT_EQ(item_count(a), 1);
    EXPECT_EQ(selected_count(a), 1);
}

TEST_F(four_layers, PolygonsAlwaysAddOneStep) {
    for (const layer_ptr& l : doc->layers)
        for (const auto& sub : l->sublayers) sub->selected.clear();
    const size_t steps = doc->history.step_count();
    // An empty selection still adds a step, one without changes. The step count is what tells this
    // apart from no step at all.
    sellec_do(code_to_polygons);
    EXPECT_EQ(doc->history.step_count(), steps + 1);
    EXPECT_TRUE(current_changes().empty());
    // Taken after the empty step, so the single undo below has only the conversion to take back.
    const std::string before = project_bytes(*doc);
    select_every(layer(layer_b));
    sellec_do(code_to_polygons);
    EXPECT_EQ(doc->history.step_count(), steps + 2);
    // The flash is replaced by a trace, not joined by one, so the count stays at 1.
    ASSERT_EQ(item_count(layer(layer_b)), 1);
    EXPECT_EQ(layer(layer_b).sublayers[0]->items[0]->kind(), item_kind_trace);
    _EDIT_UNDO(doc.handle);
    EXPECT_EQ(project_bytes(*doc), before);
}

}  // namespace

// The drawing tools' additions through the flat shells: which layer takes
// a drawn object, which work layer is made on demand, and how the history
// records an action of several calls, a replaced outline and a QR code
// drawn over the selection.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "selection_fixture.h"

using namespace dova::boardcore;
using dova::test::add_round;
using dova::test::broken_invariant;
using dova::test::host_document;
using dova::test::new_layer;
using dova::test::selected_count;

namespace {

// _EDIT_bmp_gbr_add's modes.
constexpr int32_t mode_layer_2 = 12;
constexpr int32_t mode_outline = -1;
constexpr int32_t mode_text = -2;
constexpr int32_t mode_corner_lines = -3;
// Kind codes of the shape builder.
constexpr int32_t kind_track = 5;
constexpr int32_t kind_polyline = 11;

// A round-pen track from a to b of width 0.01: two points and the width.
std::array<geo_point, 3> track(geo_point a, geo_point b) { return {a, b, {0.01, 0.0}}; }

// The document is built anew for each case, while app_mode lives outside the fixture and is
// therefore set in SetUp.
class EditAdditions : public ::testing::Test {
protected:
    void SetUp() override { app_mode = app_mode_main; }
    // The shell's result is not looked at here; the cases judge a call by the layers and the
    // history. Checking the invariants after each call also covers refused calls and the parts of
    // one action.
    void add(int32_t mode, const geo_point* p, int32_t count, int32_t code, int32_t value = 1) {
        _EDIT_bmp_gbr_add(doc.handle, mode, p, count, code, value);
        EXPECT_EQ(broken_invariant(doc.handle), "");
    }
    // The count of 3 covers both ends and the width, which travels as a third point. A track
    // carries its width last, while the polyline pieces below carry it first.
    void add_track(int32_t mode, geo_point a, geo_point b, int32_t code) {
        const auto t = track(a, b);
        add(mode, t.data(), 3, code);
    }
    host_document doc;
};

TEST_F(EditAdditions, PolylineContinuedByNegatedCodesUndoesInOneStep) {
    new_layer(*doc, "drawing");  // index 2
    const std::array<geo_point, 5> corners{{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}};
    for (int i = 0; i < 4; ++i) {
        // The width leads, followed by one edge. Five corners give four edges, the last of them
        // from (0, 1) back to (0, 0), so corners[i + 1] stays within the array at i = 3.
        const std::array<geo_point, 3> piece{{{0.01, 0.0}, corners[i], corners[i + 1]}};
        // The codes sent are 11, -11, -11, -11: the first opens a step and the negated ones add to
        // it, so four items make one step.
        add(mode_layer_2, piece.data(), 3, i == 0 ? kind_polyline : -kind_polyline);
    }
    EXPECT_EQ(doc->layers[2]->item_count(), 4);
    ASSERT_EQ(doc->history.step_count(), 1u);
    _EDIT_UNDO(doc.handle);
    EXPECT_EQ(doc->layers[2]->item_count(), 0) << "all four parts in one step";
    _EDIT_REDO(doc.handle);
    EXPECT_EQ(doc->layers[2]->item_count(), 4);

    // A positive code starts a new action.
    add_track(mode_layer_2, {0, 0}, {2, 2}, kind_track);
    EXPECT_EQ(doc->history.step_count(), 2u);
}

TEST_F(EditAdditions, NewOutlineReplacesTheOutlineLayerAndUndoRemovesOnlyIt) {
    // The document starts without layers. This call also makes PADS and ReadyPads, so the outline
    // layer is the third, at index 2.
    add_track(mode_outline, {0, 0}, {1, 0}, kind_track);
    ASSERT_EQ(doc->layer_count(), 3);
    gbr_layer& outline = *doc->layers[2];
    EXPECT_EQ(outline.name, "OutLines");
    EXPECT_EQ(outline.kind, 72u);
    add_track(mode_outline, {0, 0}, {0, 1}, -kind_track);
    EXPECT_EQ(outline.item_count(), 2) << "a continuation keeps what is there";
    // The positive code opens a new action, which takes out the two old tracks and adds the new
    // one in a single step; that is why one undo brings both back.
    add_track(mode_outline, {5, 5}, {6, 5}, kind_track);
    ASSERT_EQ(outline.item_count(), 1) << "a new outline replaces the layer's content";
    const gbr_item* replacement = outline.sublayers.back()->items.back().get();
    // The track starts at x = 5 with a width of 0.01, so its box begins half a width earlier, at 5
    // - 0.005 = 4.995.
    EXPECT_NEAR(replacement->bounds.x1, 4.995, 1e-9);
    _EDIT_UNDO(doc.handle);
    EXPECT_EQ(outline.item_count(), 2) << "the replaced outline comes back";
    EXPECT_EQ(doc->layer_count(), 3);
    _EDIT_REDO(doc.handle);
    EXPECT_EQ(outline.item_count(), 1);

    // Corner lines have a layer of their own, made when missing.
    add_track(mode_corner_lines, {0, 0}, {1, 1}, kind_track);
    ASSERT_EQ(doc->layer_count(), 4);
    EXPECT_EQ(doc->layers[3]->name, "CornerLines");
    EXPECT_EQ(doc->layers[3]->item_count(), 1);
}

TEST_F(EditAdditions, TextLayerIsMadeOnceBeforeTheOutlineLayer) {
    add_track(mode_outline, {0, 0}, {1, 0}, kind_track);
    add_track(mode_text, {0, 0}, {1, 1}, kind_track);
    add_track(mode_text, {0, 0}, {1, 2}, kind_track);
    std::vector<std::string> names;
    for (const layer_ptr& l : doc->layers) names.push_back(l->name);
    // The text layer goes in at index 2 and pushes the outline layer from 2 to 3, so an index kept
    // from before that call would name another layer.
    EXPECT_EQ(names, (std::vector<std::string>{"PADS", "ReadyPads", "Text", "OutLines"}));
    EXPECT_EQ(doc->layers[2]->item_count(), 2) << "the text layer is never emptied";
}

TEST_F(EditAdditions, NetObjectLayerTakesTheObjectInPlaceOfTheIndexedLayer) {
    new_layer(*doc, "two");
    new_layer(*doc, "net", 600);
    new_layer(*doc, "net too", 600);
    // Mode 12 names index 2, yet both layers made with 600 receive the track and the indexed layer
    // stays empty.
    add_track(mode_layer_2, {0, 0}, {1, 0}, kind_track);
    EXPECT_EQ(doc->layers[2]->item_count(), 0);
    EXPECT_EQ(doc->layers[3]->item_count(), 1);
    EXPECT_EQ(doc->layers[4]->item_count(), 1);
    // Undo and redo keep each layer's new items in that layer.
    _EDIT_UNDO(doc.handle);
    EXPECT_EQ(doc->layers[3]->item_count() + doc->layers[4]->item_count(), 0);
    _EDIT_REDO(doc.handle);
    EXPECT_EQ(doc->layers[3]->item_count(), 1);
    EXPECT_EQ(doc->layers[4]->item_count(), 1);
    EXPECT_EQ(broken_invariant(doc.handle), "");
}

TEST_F(EditAdditions, AddOnAnEmptyDocumentMakesATemporaryLayerOnlyForIndexZero) {
    // The centre is (1, 1) and the second point (1.1, 1), so the distance 0.1 acts as the radius
    // and the box is 0.2 wide.
    const double round[] = {1.0, 1.0, 1.1, 1.0, 0.0};
    EXPECT_EQ(_EDIT_add(doc.handle, 1, 0, round, 0, 1), 0);
    EXPECT_EQ(doc->layer_count(), 0);
    // Index 0 on a document without layers makes three of them. The flash lands in layer 0, not in
    // tmpLayer at index 2, and the result is the item count of layer 0.
    EXPECT_EQ(_EDIT_add(doc.handle, 0, 0, round, 0, 1), 1);
    ASSERT_EQ(doc->layer_count(), 3);
    EXPECT_EQ(doc->layers[2]->name, "tmpLayer");
    const gbr_item& flash = *doc->layers[0]->sublayers.back()->items.back();
    EXPECT_NEAR(flash.bounds.x2 - flash.bounds.x1, 0.2, 1e-9) << "twice the distance to the second point";

    const struct {
        const char* name;
        int32_t type;
        std::array<double, 5> g;
        double width, height;
    } rows[] = {
        {"rectangle", 2, {0, 0, 0.4, 0.2, 0}, 0.4, 0.2},
        {"round by radius", 3, {2, 2, 0.05, 0, 0}, 0.1, 0.1},
        {"oblong", 4, {0, 0, 0.3, 0.1, 0}, 0.3, 0.1},
        {"track", 5, {0, 0, 1, 0, 0.02}, 1.02, 0.02},
    };
    // A successful call returns the layer's item count, so the result grows by one per row. The
    // sizes follow from g: a radius of 0.05 gives 0.1 across, and a track of length 1 and width
    // 0.02 spans 1 + 0.02 = 1.02.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const int32_t before = doc->layers[2]->item_count();
        EXPECT_EQ(_EDIT_add(doc.handle, 2, 0, r.g.data(), 0, r.type), before + 1);
        const gbr_item& item = *doc->layers[2]->sublayers.back()->items.back();
        EXPECT_NEAR(item.bounds.x2 - item.bounds.x1, r.width, 1e-9);
        EXPECT_NEAR(item.bounds.y2 - item.bounds.y1, r.height, 1e-9);
    }
    // Refusals differ in their result: 0 for an unknown type on an existing layer, the layer count
    // 3 for an index outside 0 to 2. Neither opens a step.
    EXPECT_EQ(_EDIT_add(doc.handle, 2, 0, round, 0, 9), 0) << "an unknown type";
    EXPECT_EQ(_EDIT_add(doc.handle, 3, 0, round, 0, 1), 3) << "an index past the list: the layer count";
    EXPECT_EQ(_EDIT_add(doc.handle, -1, 0, round, 0, 1), 3);
    EXPECT_EQ(doc->history.step_count(), 5u) << "one step for each flash and track added";
    _EDIT_UNDO(doc.handle);
    EXPECT_EQ(doc->layers[2]->item_count(), 3) << "the track undone";
}

TEST_F(EditAdditions, QrCodeOverTheSelectionUndoesItsItemsThenRestoresTheSelection) {
    gbr_layer& l = new_layer(*doc, "qr");
    add_round(l, {0, 0});
    add_round(l, {2, 2});
    add_round(l, {9, 9});
    _EDIT_sellectLayObjectAll(doc.handle, 2);
    // The selection lists the flashes in the order they were added, so dropping the last entry
    // leaves those at (0, 0) and (2, 2).
    l.sublayers[0]->selected.pop_back();  // the far flash stays unselected
    const char text[] = "ABC";
    // For this kind the point argument carries the bytes of the text and the count is their
    // number, 3 without the terminating zero.
    add(mode_layer_2, reinterpret_cast<const geo_point*>(text), 3, drawn_kind_qr_code);
    // The two selected flashes were taken out and the far one stayed, so subtracting it leaves the
    // code's own items.
    const int32_t modules = l.item_count() - 1;
    EXPECT_GT(modules, 21) << "a version-1 symbol's dark modules";
    // Flashes of radius 0.05 at (0, 0) and (2, 2) give -0.05 and 2.05; with the unselected flash
    // counted, y2 would be 9.05.
    EXPECT_NEAR(qr_code_box.x1, -0.05, 1e-9) << "the selection's box";
    EXPECT_NEAR(qr_code_box.y2, 2.05, 1e-9);
    ASSERT_EQ(doc->history.step_count(), 1u);
    const edit_step& step = *doc->history.current_step();
    ASSERT_EQ(step.changes.size(), 2u);
    EXPECT_EQ(step.changes[0].op, edit_op_taken_out);
    EXPECT_EQ(step.changes[1].op, edit_op_added);
    EXPECT_EQ(step.undo_order(), (std::vector<size_t>{1, 0})) << "the code's items go first";
    _EDIT_UNDO(doc.handle);
    EXPECT_EQ(l.item_count(), 3);
    for (const item_ptr& item : l.sublayers[0]->items) EXPECT_EQ(item->kind(), item_kind_flash);
    EXPECT_EQ(broken_invariant(doc.handle), "");
}

TEST_F(EditAdditions, ContinuationAfterADeletionKeepsEveryItemInItsOwnLayer) {
    // The new layers take indices 2 and 3, so mode 13 below draws in b while the deletion happens
    // in a, and one step holds changes of two layers.
    gbr_layer& a = new_layer(*doc, "a");
    gbr_layer& b = new_layer(*doc, "b");
    add_round(a, {0, 0});
    _EDIT_sellectLayObjectAll(doc.handle, 2);
    _EDIT_sellecDO(doc.handle, 101, nullptr, 0.0);
    // A negated code continues the step of the deletion; the deleted flash
    // must not join the new track's change.
    add_track(13, {0, 0}, {1, 1}, -kind_track);
    ASSERT_EQ(doc->history.step_count(), 1u);
    _EDIT_UNDO(doc.handle);
    EXPECT_EQ(a.item_count(), 1);
    EXPECT_EQ(b.item_count(), 0);
    _EDIT_REDO(doc.handle);
    EXPECT_EQ(a.item_count(), 0);
    EXPECT_EQ(b.item_count(), 1);
    EXPECT_EQ(b.sublayers.back()->items.back()->kind(), item_kind_trace);
    EXPECT_EQ(broken_invariant(doc.handle), "");
}

TEST_F(EditAdditions, ArrangingMovesTheSelectionOfTheFirstLayerAsOneStep) {
    doc->add_line(0, {0, 0}, {1, 0}, 0.01);  // an empty document: on the pads layer
    gbr_layer& pads = *doc->layers[0];
    _EDIT_sellectLayObjectAll(doc.handle, 0);
    const std::array<geo_point, 1> values{{{0.5, 0.0}}};  // the step value of a move
    add(2, values.data(), 1, -1);  // the code's magnitude: move left
    // Unlike a drawn object's negated code, the -1 here does not join the step before it.
    ASSERT_EQ(doc->history.step_count(), 2u) << "the line, then the arrangement";
    const gbr_item& moved = *pads.sublayers.front()->items.back();
    EXPECT_NEAR(moved.bounds.x1, -0.505, 1e-9);
    _EDIT_UNDO(doc.handle);
    EXPECT_NEAR(pads.sublayers.front()->items.back()->bounds.x1, -0.005, 1e-9);
}

// Each call has one bad argument and is otherwise valid, so a refusal can be put down to that
// argument.
TEST_F(EditAdditions, BadModesCountsAndCodesAddNothing) {
    new_layer(*doc, "a");
    const auto t = track({0, 0}, {1, 0});
    add(5, t.data(), 3, kind_track);               // a mode of no meaning
    add(mode_layer_2, t.data(), -3, kind_track);    // a negative count
    add(mode_layer_2, nullptr, 3, kind_track);      // no points
    // Negating INT32_MIN overflows int32_t, so it has no positive kind code to stand for.
    add(mode_layer_2, t.data(), 3, INT32_MIN);      // a code of no magnitude
    add(mode_layer_2 + 5, t.data(), 3, kind_track);  // no such layer
    _EDIT_bmp_gbr_add(nullptr, mode_layer_2, t.data(), 3, kind_track, 1);
    EXPECT_EQ(doc->layers[2]->item_count(), 0);
    EXPECT_EQ(doc->history.step_count(), 0u);
}

}  // namespace

// Selection over layers through the flat shells: the cycling pick, parts
// picked through their pins, the counts record, test points, deleting the
// selection as one undo step on a real board, moving and copying the
// selection, its bounds, and the placement selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "document/parts/pcb_package.h"
#include "selection_fixture.h"

using namespace dova::boardcore;
using dova::test::add_round;
using dova::test::host_document;
using dova::test::new_layer;
using dova::test::selected_count;

namespace {

using counts_record = std::array<int32_t, count_record_fields>;

// The host's bits of a rectangle drag: flashes, traces, and the items
// inside the box; bit 31 makes it a deselection.
constexpr int32_t rect_inside = int32_t((1u << 16) | (1u << 17) | (1u << 18));
// Differs from rect_inside only in bit 18. Without that bit the drag takes what lies outside the
// box.
constexpr int32_t rect_outside = int32_t((1u << 16) | (1u << 17));
// Put together as an unsigned value, 0x80070000, and then cast. With bit 31 set the result is a
// negative int32_t, the negative mode that deselects.
constexpr int32_t rect_deselect_inside = int32_t(0x80000000u | (1u << 16) | (1u << 17) | (1u << 18));

// The fixture drives the flat calls on one document. The helpers point and rect write into the
// members counts and code, so a test reads the record after the call and may fill it beforehand to
// see which fields get written.
class SelectionExports : public ::testing::Test {
protected:
    void SetUp() override {
        // The place in the pick cycle and the last hit part live outside the document and outlast
        // it. Unless they are reset, the first click of a test would depend on the test run before
        // it.
        pick_cycle.last_picked = 0;
        last_hit_part = -1;
        app_mode = app_mode_main;
    }

    int32_t point(int32_t mode, geo_point p) {
        return _EDIT_sellectObjectPoint(mode, doc.handle, 0, &p, counts.data(), &code);
    }
    int32_t rect(int32_t mode, const geo_rect& b, int32_t rect_mode) {
        // The flat call wants the box as four doubles in the order x1, y1, x2, y2.
        const double box[] = {b.x1, b.y1, b.x2, b.y2};
        return _EDIT_sellectObjectRect(mode, doc.handle, 0, box, rect_mode, counts.data(), &code);
    }

    // A part of two pins, pads 0.05 by 0.03 at (-0.1, 0) and (0.1, 0).
    pcb_package& two_pin_package() {
        pcb_package& p = doc->packages.add_package("two");
        // The aperture number only has meaning in the table it came from, so the package is given
        // that same shared table further down. With another table the pads would not find their
        // aperture.
        const int32_t pad = doc->shared_dcode_table.find_or_make_rect(0.05, 0.03)->number();
        p.pin_sublayer(1, "1").add_flash(pad, polarity_dark, -0.1, 0.0, 0.0);
        p.pin_sublayer(2, "2").add_flash(pad, polarity_dark, 0.1, 0.0, 0.0);
        p.set_dcode_table(&doc->shared_dcode_table);
        return p;
    }

    host_document doc;
    counts_record counts{};
    int32_t code = 0;
};

TEST_F(SelectionExports, RepeatedClicksCycleThroughStackedFlashesAndAMissKeepsThePlace) {
    gbr_layer& l = new_layer(*doc, "stack");
    // Braced initialisers run from left to right, so f follows the order of the items in the
    // sub-layer, which is the order the clicks go through. The third flash is off centre by 0.02,
    // but its radius of 0.075 still covers (1, 1).
    const std::array<gbr_item*, 3> f{add_round(l, {1, 1}), add_round(l, {1, 1}, 0.2), add_round(l, {1.02, 1}, 0.15)};
    const gbr_sublayer& sub = *l.sublayers.front();
    // Gives null unless exactly one item is selected, so each check also shows that a click in
    // mode 0 replaced the earlier pick.
    auto picked = [&]() -> const gbr_item* { return sub.selected.size() == 1 ? sub.selected.front() : nullptr; };

    EXPECT_EQ(point(0, {1, 1}), 1);
    EXPECT_EQ(picked(), f[0]);
    EXPECT_EQ(counts, (counts_record{1, 0, 0, 0, 0, -1, 0}));
    EXPECT_EQ(point(0, {1, 1}), 1);
    EXPECT_EQ(picked(), f[1]);
    // The miss empties the selection but leaves the cycle alone. The next hit therefore goes on
    // with the third flash and does not start over at the first.
    EXPECT_EQ(point(0, {5, 5}), 0) << "a miss";
    EXPECT_EQ(selected_count(l), 0);
    EXPECT_EQ(point(0, {1, 1}), 1);
    EXPECT_EQ(picked(), f[2]) << "the miss kept the last picked number";
    EXPECT_EQ(point(0, {1, 1}), 1);
    EXPECT_EQ(picked(), f[0]) << "after the last, the first again";

    // Mode 1 adds; mode -1 takes a selected item under the point out.
    EXPECT_EQ(point(1, {1, 1}), 1);
    EXPECT_EQ(selected_count(l), 2);
    EXPECT_EQ(point(-1, {1, 1}), 1);
    EXPECT_EQ(selected_count(l), 1);

    // A hidden layer is not picked.
    _EDIT_sellectClear(doc.handle);
    // The selection was cleared just before, so an empty one after the click means that the hidden
    // layer gave no hit.
    l.visible = 0;
    EXPECT_EQ(point(0, {1, 1}), 0);
    EXPECT_EQ(selected_count(l), 0);
}

TEST_F(SelectionExports, PartTurnedAQuarterIsHitAtEitherPadOfItsShownSide) {
    pcb_package& p = two_pin_package();
    doc->parts.emplace_back("U1", 1.0, 1.0, 90.0, &p, 0);  // pads at (1, 0.9) and (1, 1.1)
    doc->parts.emplace_back("U2", 3.0, 1.0, 0.0, &p, 1);   // pads at (2.9, 1) and (3.1, 1)
    doc->show_parts_side0 = 1;
    // Turning the pad at (-0.1, 0) by 90 degrees gives (0, -0.1), and adding the part's place (1,
    // 1) gives (1, 0.9). The other pad goes to (1, 1.1) in the same way.
    for (const geo_point at : {geo_point{1.0, 0.9}, geo_point{1.0, 1.1}}) {
        point(0, at);
        EXPECT_EQ(doc->selected_parts, std::vector<int32_t>{0});
        EXPECT_EQ(counts[count_field_parts], 1);
    }
    point(0, {0.9, 1.0});
    EXPECT_TRUE(doc->selected_parts.empty()) << "where the pad lay before the turn";

    // Only the bottom side shown: the top part is never hit, and inverting
    // selects the bottom part only.
    doc->show_parts_side0 = 0;
    doc->show_parts_side1 = 1;
    // The top part still lies under this point, but its side is no longer shown, so the click
    // finds nothing and empties the selected parts.
    point(0, {1.0, 0.9});
    EXPECT_TRUE(doc->selected_parts.empty());
    point(0, {2.9, 1.0});
    EXPECT_EQ(doc->selected_parts, std::vector<int32_t>{1});
    _EDIT_sellectClear(doc.handle);
    // Inverting an empty selection picks the part on the shown side only. Doing it again below
    // takes that part out, so U1 is never touched.
    EXPECT_EQ(_EDIT_sellectObjectChg(doc.handle, 0, counts.data()), 0) << "no item: the layer count";
    EXPECT_EQ(doc->selected_parts, std::vector<int32_t>{1});
    EXPECT_EQ(counts[count_field_parts], 1);
    EXPECT_EQ(_EDIT_sellectObjectChg(doc.handle, 0, counts.data()), 0);
    EXPECT_TRUE(doc->selected_parts.empty());
}

TEST_F(SelectionExports, CountsRecordAfterPointRectangleAndInvert) {
    gbr_layer& l = new_layer(*doc, "board");
    add_round(l, {0, 0});
    add_round(l, {1, 0});
    doc->add_line(2, {0, 1}, {1, 1}, 0.01);
    pcb_package& p = two_pin_package();
    // Far is part 0 and near is part 1, so an index of 1 further down can only mean the near one.
    // Its pads lie at (0.4, 0.5) and (0.6, 0.5), inside the box that is dragged.
    doc->parts.emplace_back("far", 20.0, 20.0, 0.0, &p, 0);
    doc->parts.emplace_back("near", 0.5, 0.5, 0.0, &p, 0);
    doc->show_parts_side0 = 1;

    // Filled with a value that no result uses, so a field the call leaves unwritten shows up in
    // the comparison.
    counts.fill(77);
    EXPECT_EQ(point(0, {1, 0}), 1);
    EXPECT_EQ(counts, (counts_record{1, 0, 0, 0, 0, -1, 0}));

    counts.fill(77);
    // The 3 is two flashes and one trace. The near part does not add to it: the record names the
    // part by its index but leaves the number of parts at 0.
    EXPECT_EQ(rect(0, {-0.5, -0.5, 1.5, 1.5}, rect_inside), 3);
    EXPECT_EQ(counts, (counts_record{2, 1, 0, 0, 0, 1, 0})) << "field 6: the part whose pads lie in the box";

    counts.fill(77);
    // Selects the far part by hand. The drag took every item of the layer, so inverting leaves no
    // item and swaps part 0 for part 1.
    doc->selected_parts = {0};
    EXPECT_EQ(_EDIT_sellectObjectChg(doc.handle, 0, counts.data()), 3) << "the layer count: nothing left";
    EXPECT_EQ(counts, (counts_record{0, 0, 0, 1, 0, 0, 0})) << "field 6 is 0 after inverting";
    EXPECT_EQ(doc->selected_parts, std::vector<int32_t>{1});

    counts.fill(77);
    EXPECT_EQ(_EDIT_sellectObjectNums(doc.handle, counts.data()), 1);
    EXPECT_EQ(counts[count_field_parts], 1);
    EXPECT_EQ(counts[count_field_flashes], 0);
}

TEST_F(SelectionExports, TestPointsToggleInsideOrOutsideTheBoxAndANegativeModeDeselects) {
    struct tp {
        double x, y;
        int32_t used, side;
    };
    // The last two share the place of the second and differ from it only in the used flag or the
    // side, so the place cannot be the reason when they stay unselected.
    const std::vector<tp> points{{0.0, 0.0, 1, 1},    // on the border
                                 {0.5, 0.5, 1, 1},    // inside
                                 {2.0, 2.0, 1, 1},    // outside
                                 {0.5, 0.5, 0, 1},    // not used
                                 {0.5, 0.5, 1, 2}};   // on the side not shown
    for (const tp& t : points) {
        test_point_record r;
        r.x = t.x;
        r.y = t.y;
        r.used = t.used;
        r.side = t.side;
        doc->test_point_records.push_back(r);
    }
    // Only side 1 is switched on, so the record with side 2 must be passed over.
    doc->show_test_points_side1 = 1;
    auto selected = [&] {
        std::vector<int32_t> out;
        for (const test_point_record& r : doc->test_point_records) out.push_back(r.selected);
        return out;
    };
    const geo_rect box{0, 0, 1, 1};
    const struct {
        const char* name;
        int32_t mode;
        std::vector<int32_t> after;
    } rows[] = {
        {"inside, borders included", rect_inside, {1, 1, 0, 0, 0}},
        {"deselect inside", rect_deselect_inside, {0, 0, 0, 0, 0}},
        {"outside", rect_outside, {0, 0, 1, 0, 0}},
        {"inside added to it", rect_inside, {1, 1, 1, 0, 0}},
    };
    // The rows build on each other and must keep their order. Mode 1 adds to the selection, so
    // after the outside row has selected the third point, the last row ends with three points and
    // not two.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        rect(1, box, row.mode);
        EXPECT_EQ(selected(), row.after);
    }
    // Clearing the selection covers the test points as well, not just layer items and parts.
    _EDIT_sellectClear(doc.handle);
    EXPECT_EQ(selected(), (std::vector<int32_t>{0, 0, 0, 0, 0}));
}

TEST_F(SelectionExports, DeletingTheSelectionOfARealBoardIsOneStepThatUndoRestores) {
    // The two files become layers 2 and 3, behind the two pad layers of an empty document. The
    // references taken below rely on this.
    ASSERT_EQ(dova::test::read_fixture(doc.handle, "gerber/boards/core/core.GTL", 11), 1);
    ASSERT_EQ(dova::test::read_fixture(doc.handle, "gerber/boards/core/core.GBL", 21), 1);
    ASSERT_EQ(doc->layer_count(), 4);
    gbr_layer& top = *doc->layers[2];
    gbr_layer& bottom = *doc->layers[3];
    const int32_t top_items = top.item_count(), bottom_items = bottom.item_count();

    // Deleting reads no values, so null is fine here. An empty selection must not leave an empty
    // step that undo would have to pass through.
    _EDIT_sellecDO(doc.handle, 101, nullptr, 0.0);
    EXPECT_EQ(doc->history.step_count(), 0u) << "nothing selected: no step";

    // The left half of the board, on both layers.
    const geo_rect board = doc->get_extents();
    // The box reaches 1 beyond the board on three sides, so items on the outline are inside it. On
    // the fourth side it ends at the middle in x.
    rect(0, {board.x1 - 1, board.y1 - 1, (board.x1 + board.x2) / 2, board.y2 + 1}, rect_inside);
    const int32_t top_taken = selected_count(top), bottom_taken = selected_count(bottom);
    // Both layers must really lose something. Otherwise the two changes expected below could not
    // come about, and the counts after undo would prove nothing.
    ASSERT_GT(top_taken, 0);
    ASSERT_GT(bottom_taken, 0);
    _EDIT_sellecDO(doc.handle, 101, nullptr, 0.0);
    ASSERT_EQ(doc->history.step_count(), 1u);
    // One change per layer, in layer order, both within the single step; this is why one undo
    // brings back both layers.
    std::vector<edit_change>& changes = doc->history.current_step()->changes;
    ASSERT_EQ(changes.size(), 2u);
    for (const edit_change& c : changes) EXPECT_EQ(c.op, edit_op_taken_out);
    EXPECT_EQ(changes[0].layer.get(), &top);
    EXPECT_EQ(changes[1].items.size(), static_cast<size_t>(bottom_taken));
    EXPECT_EQ(top.item_count(), top_items - top_taken);
    EXPECT_EQ(bottom.item_count(), bottom_items - bottom_taken);

    // Both flags start with the opposite of what is expected, so a call that writes neither of
    // them fails.
    uint8_t can_undo = 0, can_redo = 1;
    _EDIT_canUnDoReDo(doc.handle, &can_undo, &can_redo);
    EXPECT_EQ(can_undo, 1);
    EXPECT_EQ(can_redo, 0);
    _EDIT_UNDO(doc.handle);
    EXPECT_EQ(top.item_count(), top_items);
    EXPECT_EQ(bottom.item_count(), bottom_items);
    EXPECT_EQ(dova::test::broken_invariant(doc.handle), "");
    _EDIT_REDO(doc.handle);
    EXPECT_EQ(top.item_count(), top_items - top_taken);
    // Not a harmless query: with null for both flags the call drops the history, the step just
    // redone included.
    _EDIT_canUnDoReDo(doc.handle, nullptr, nullptr);
    EXPECT_EQ(doc->history.step_count(), 0u) << "two null flags reset the history";
}

TEST_F(SelectionExports, CodeOneMovesTheSelectionBetweenRoundedLayerIndices) {
    gbr_layer& target = new_layer(*doc, "target");  // index 2, after the pad layers
    gbr_layer& pads = *doc->layers[0];
    add_round(pads, {0, 0});
    add_round(pads, {1, 0});
    _EDIT_sellectLayObjectAll(doc.handle, 0);
    ASSERT_EQ(selected_count(pads), 2);
    // Source and target as doubles, rounded to the nearest index here: 0.4 gives layer 0 and 1.6
    // gives layer 2. Cutting off the fraction would give 0 and 1.
    const double values[] = {0.4, 1.6};
    _EDIT_sellecDO(doc.handle, 1, values, 0.0);
    EXPECT_EQ(pads.item_count(), 0);
    EXPECT_EQ(target.item_count(), 2);
    // Recorded, so that undo and redo never leave an item in two layers.
    ASSERT_EQ(doc->history.step_count(), 1u);
    // Undo has to take the items out of the target as well as put them back into the source, so
    // both counts are checked.
    _EDIT_UNDO(doc.handle);
    EXPECT_EQ(pads.item_count(), 2);
    EXPECT_EQ(target.item_count(), 0);
    _EDIT_REDO(doc.handle);
    EXPECT_EQ(target.item_count(), 2);
    EXPECT_EQ(dova::test::broken_invariant(doc.handle), "");

    // A bad index, missing values, a join without tolerance or an unknown
    // code change nothing.
    _EDIT_sellectLayObjectAll(doc.handle, 2);
    // The source index is good and only the target, 7, does not exist. The whole move must be
    // refused: taking the items out first would lose them.
    const double bad[] = {2.0, 7.0};
    _EDIT_sellecDO(doc.handle, 1, bad, 0.0);
    _EDIT_sellecDO(doc.handle, 1, nullptr, 0.0);
    _EDIT_sellecDO(doc.handle, 1010, values, 0.0);
    _EDIT_sellecDO(doc.handle, 12345, values, 0.0);
    EXPECT_EQ(target.item_count(), 2);
    EXPECT_EQ(selected_count(target), 2);
    EXPECT_EQ(doc->history.step_count(), 1u);
    // Code 0 empties the selection and needs no values.
    _EDIT_sellecDO(doc.handle, 0, nullptr, 0.0);
    EXPECT_EQ(selected_count(target), 0);
}

// The layer codes take one index: handed that one value alone (a heap
// block of one double, so a read of a second one is an overrun the
// address checker reports), they copy or move the selection.
TEST_F(SelectionExports, OneIndexLayerCodesReadTheirOneValueAlone) {
    // Index 2, since the document starts with its two pad layers; the single value below is this
    // index.
    gbr_layer& target = new_layer(*doc, "target");  // index 2
    gbr_layer& pads = *doc->layers[0];
    add_round(pads, {0, 0});
    _EDIT_sellectLayObjectAll(doc.handle, 0);
    const auto index = std::make_unique<double>(2.0);
    _EDIT_sellecDO(doc.handle, 1005, index.get(), 0.0);  // copy into one layer
    EXPECT_EQ(pads.item_count(), 1);
    EXPECT_EQ(target.item_count(), 1);
    // Selects the flash afresh, so the move does not depend on what the copy left selected. The
    // target then holds the copy and the moved original, 2 in all.
    _EDIT_sellectLayObjectAll(doc.handle, 0);
    _EDIT_sellecDO(doc.handle, 1006, index.get(), 0.0);  // move into one layer
    EXPECT_EQ(pads.item_count(), 0);
    EXPECT_EQ(target.item_count(), 2);
}

TEST_F(SelectionExports, SelectionBoundsOfOneLayerAndOfAll) {
    gbr_layer& l = new_layer(*doc, "a");
    add_round(l, {1, 2}, 0.2);
    std::array<double, 4> box{};
    // The low corner lies above the high one, so the box holds nothing, and the first bounds
    // joined to it replace it entirely. The calls write it even when they return false.
    const std::array<double, 4> empty{1e200, 1e200, -1e200, -1e200};
    EXPECT_FALSE(_Layer_sellecGetRect(doc.handle, box.data(), 2));
    EXPECT_EQ(box, empty);
    EXPECT_FALSE(_EDIT_sellecGetRect(doc.handle, box.data()));
    EXPECT_EQ(box, empty);
    _EDIT_sellectLayObjectAll(doc.handle, 2);
    EXPECT_TRUE(_Layer_sellecGetRect(doc.handle, box.data(), 2));
    // Diameter 0.2 about (1, 2) reaches 0.1 to each side: x from 0.9 to 1.1 and y up to 2.1.
    EXPECT_NEAR(box[0], 0.9, 1e-9);
    EXPECT_NEAR(box[3], 2.1, 1e-9);
    EXPECT_TRUE(_EDIT_sellecGetRect(doc.handle, box.data()));
    EXPECT_NEAR(box[2], 1.1, 1e-9);
    // The document has layers 0 to 2, so 3 is the first index past the end. The box is zeroed
    // before each call to show that a bad index also writes the empty box, not just false.
    for (const int32_t bad : {-1, 3}) {
        box.fill(0);
        EXPECT_FALSE(_Layer_sellecGetRect(doc.handle, box.data(), bad));
        EXPECT_EQ(box, empty);
    }
}

TEST_F(SelectionExports, LineSelectsWhatItCrossesOnVisibleEditableLayers) {
    gbr_layer& a = new_layer(*doc, "a");
    gbr_layer& b = new_layer(*doc, "b");
    doc->add_line(2, {0, 0}, {0, 2}, 0.01);
    doc->add_line(2, {1, 0}, {1, 2}, 0.01);
    doc->add_line(3, {0.5, 0}, {0.5, 2}, 0.01);
    b.editable = 0;
    // The cut runs along y = 1 from x = -1 to 0.7. It crosses the line at 0, which is picked, and
    // the one at 0.5, which is on the locked layer; the line at x = 1 lies beyond its end.
    const geo_point p1{-1, 1}, p2{0.7, 1};
    EXPECT_EQ(_EDIT_sellectLineBound(doc.handle, &p1, &p2), 1);
    EXPECT_EQ(selected_count(a), 1);
    EXPECT_EQ(selected_count(b), 0);
    // The same cut again still reports 1 but must not put the item into the list twice, as an edit
    // would then handle it twice.
    EXPECT_EQ(_EDIT_sellectLineBound(doc.handle, &p1, &p2), 1);
    EXPECT_EQ(selected_count(a), 1) << "no repeats";
}

TEST_F(SelectionExports, SelectionBecomesAFlashCopyOrACustomPadOnAnotherLayer) {
    gbr_layer& from = new_layer(*doc, "from");
    gbr_layer& to = new_layer(*doc, "to");
    add_round(from, {1, 1}, 0.3);
    doc->add_line(2, {2, 0}, {3, 0}, 0.1);

    from.sublayers[0]->select_item(from.sublayers[0]->items[0].get());
    // A lone flash arrives as a flash of the same size. The source keeps both of its items and
    // only loses its selection, so the next part of the test has to select anew.
    doc->copy_selection_to_layer(2, 3, false);
    ASSERT_EQ(to.item_count(), 1);
    const gbr_item& copy = *to.sublayers[0]->items[0];
    EXPECT_EQ(copy.kind(), item_kind_flash);
    EXPECT_NEAR(copy.bounds.x2 - copy.bounds.x1, 0.3, 1e-9);
    EXPECT_EQ(selected_count(from), 0);
    EXPECT_EQ(from.item_count(), 2);

    from.sublayers[0]->select_item(from.sublayers[0]->items[1].get());
    doc->copy_selection_to_layer(2, 3, false);
    ASSERT_EQ(to.item_count(), 2);
    const gbr_item& pad = *to.sublayers[0]->items[1];
    EXPECT_EQ(pad.kind(), item_kind_flash);
    ASSERT_NE(pad.dcode, nullptr) << "a custom aperture made from the trace's outline";
    // The trace from (2, 0) to (3, 0) is 0.1 wide and reaches half of that beyond each end: 2 -
    // 0.05 = 1.95 and 3 + 0.05 = 3.05. The pad must have the same bounds as the trace it came
    // from.
    EXPECT_NEAR(pad.bounds.x1, 1.95, 1e-6);
    EXPECT_NEAR(pad.bounds.x2, 3.05, 1e-6);
    EXPECT_NEAR(pad.bounds.y2 - pad.bounds.y1, 0.1, 1e-6);

    doc->copy_selection_to_layer(2, 9, false);  // a bad index does nothing
    EXPECT_EQ(to.item_count(), 2);
}

TEST_F(SelectionExports, PlacementTypeTakesThePasteLayerBeforeTheMaskLayer) {
    gbr_layer& mask = new_layer(*doc, "mask", 12);
    gbr_layer& paste = new_layer(*doc, "paste", 14);
    add_round(mask, {0, 0});
    add_round(paste, {0, 0});
    add_round(paste, {0.05, 0});  // touches the first: one group
    add_round(paste, {2, 0});
    // Both start at -1, so the zeros below show that the call writes them even when nothing is
    // selected.
    int32_t flags = -1, number = -1;
    EXPECT_EQ(_getbom_sel_type_num_(doc.handle, &flags, &number), 0);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(number, 0);

    _EDIT_sellectLayObjectAll(doc.handle, 2);
    // Now both layers hold a selection. The number must come from the paste layer alone: its
    // flashes at 0 and 0.05 touch and form one group, the one at 2 forms another, and the flash on
    // the mask layer is not added.
    _EDIT_sellectLayObjectAll(doc.handle, 3);
    EXPECT_EQ(_getbom_sel_type_num_(doc.handle, &flags, &number), 3);
    EXPECT_EQ(flags, 3);
    EXPECT_EQ(number, 2) << "the paste layer's three flashes form two groups";

    // Only a bottom mask layer selected: its flags, its items.
    _EDIT_sellectClear(doc.handle);
    gbr_layer& bottom_mask = new_layer(*doc, "bmask", 22);
    add_round(bottom_mask, {5, 5});
    _EDIT_sellectLayObjectAll(doc.handle, 4);
    EXPECT_EQ(_getbom_sel_type_num_(doc.handle, &flags, &number), 2);
    EXPECT_EQ(number, 1);
}

TEST_F(SelectionExports, GroupSelectionShowsTheLayersOfItsSide) {
    gbr_layer& silk = new_layer(*doc, "silk", 15);
    gbr_layer& copper = new_layer(*doc, "copper", 11);
    gbr_layer& top = new_layer(*doc, "top x/y", 5);
    gbr_layer& view = new_layer(*doc, "view", 6603);
    top.first_sublayer().add_xy_record(1.0, 2.0, 0.0, "R1", "10k", 0, 0);
    top.first_sublayer().add_xy_record(3.0, 2.0, 0.0, "R2", "10k", 0, 0);
    // The group carries the place and the label of the second record only. R1 has the same y and
    // the same value text but must not be selected along with it.
    xy_record group;
    group.x = 3.0;
    group.y = 2.0;
    group.label = "R2";
    doc->bom_groups.push_back(group);
    const int32_t show[] = {1, 0, 0, 1, 0};
    int32_t edit[] = {0, 0, 0, 1, 0};
    // The call does two things: it selects the placement that the group stands for, and it sets
    // the visible and editable flags of the layers from the two arrays. The checks below cover
    // both.
    EXPECT_EQ(_selectdrawonexy(doc.handle, 0, show, edit), 1);
    EXPECT_EQ(selected_count(top), 1);
    EXPECT_EQ(top.sublayers[0]->selected[0], top.sublayers[0]->items[1].get());
    EXPECT_EQ(silk.visible, 1);
    EXPECT_EQ(silk.editable, 0);
    EXPECT_EQ(copper.visible, 0);
    EXPECT_EQ(top.editable, 1);
    EXPECT_EQ(view.visible, 1);
    EXPECT_EQ(view.editable, 0);
    // Only group 0 exists. The index is refused, but the old selection has already been dropped by
    // then, so a caller cannot count on it after a failed call.
    EXPECT_EQ(_selectdrawonexy(doc.handle, 1, show, edit), 0) << "no such group";
    EXPECT_EQ(selected_count(top), 0) << "cleared first";
}

TEST_F(SelectionExports, PlacementRecordsMakeTheSideLayersAndSkipAFullList) {
    // The braces set every field to zero, so the first record has bottom 0 and goes to the top
    // layer; the second sets bottom to 1.
    std::array<xy_record, 2> records{};
    records[0].x = 10.0;
    records[0].label = "U1";
    records[1].x = 20.0;
    records[1].bottom = 1;
    records[1].label = "U2";
    _si_gets_2(doc.handle, -1, 2, 0, 0, 0, records.data(), nullptr);
    ASSERT_EQ(doc->layer_count(), 4);
    EXPECT_EQ(doc->layers[2]->name, "top x/y 1");
    EXPECT_EQ(doc->layers[3]->name, "bot x/y 1");
    EXPECT_EQ(doc->layers[2]->item_count(), 1);
    EXPECT_EQ(doc->layers[3]->item_count(), 1);
    // Runs with the same records and only the side mode changed, so the layer count shows whether
    // the existing pair was taken.
    _si_gets_2(doc.handle, -1, 2, 0, 1, 0, records.data(), nullptr);
    EXPECT_EQ(doc->layer_count(), 4) << "side mode 1 reuses the layers";
    // Side mode 0 makes a new pair each time and counts up the number in the names, which gives
    // the second pair here.
    _si_gets_2(doc.handle, -1, 2, 0, 0, 0, records.data(), nullptr);
    EXPECT_EQ(doc->layers.back()->name, "bot x/y 2");

    while (doc->layer_count() < max_layers - 1) doc->add_layer("filler", 0);
    // One place is left in the layer list, and the top side takes it. The bottom record must then
    // be dropped without making a layer beyond max_layers.
    _si_gets_2(doc.handle, -1, 2, 0, 0, 0, records.data(), nullptr);
    EXPECT_EQ(doc->layer_count(), max_layers);
    EXPECT_EQ(doc->layers.back()->name, "top x/y 3") << "the bottom side had no room and was skipped";
    _si_gets_2(doc.handle, -1, -1, 0, 0, 0, records.data(), nullptr);  // a negative count: nothing
    // A count of 2 without records must not be read either. The full list cannot hide a new layer
    // here, but reading through the null pointer would end the test.
    _si_gets_2(doc.handle, -1, 2, 0, 0, 0, nullptr, nullptr);
    EXPECT_EQ(doc->layer_count(), max_layers);
}

TEST_F(SelectionExports, EditCentreParksSelectionsExceptOnThePadLayers) {
    gbr_layer& a = new_layer(*doc, "a");  // after the pads and ready-pads layers
    add_round(*doc->layers[0], {0, 0});
    add_round(*doc->layers[1], {0, 0});
    add_round(a, {0, 0});
    // Indices 0 to 2 are the pads, the ready pads and layer a, so each starts with one selected
    // item and the three outcomes can be compared.
    for (int32_t i = 0; i < 3; ++i) _EDIT_sellectLayObjectAll(doc.handle, i);
    // Going in treats the three layers in three ways: layer 0 keeps its selection, layer 1 loses
    // it, and a's selection moves over to the highlighted list.
    _set_in_editcenter(doc.handle, 1);
    EXPECT_EQ(selected_count(*doc->layers[0]), 1) << "the pads layer is left alone";
    EXPECT_EQ(selected_count(*doc->layers[1]), 0);
    EXPECT_TRUE(doc->layers[1]->sublayers[0]->highlighted.empty()) << "ready pads: only emptied";
    EXPECT_EQ(selected_count(a), 0);
    EXPECT_EQ(a.sublayers[0]->highlighted.size(), 1u);
    // Leaving empties the highlighted list. Whether the items return to the selection is not
    // checked here.
    _set_in_editcenter(doc.handle, 0);
    EXPECT_TRUE(a.sublayers[0]->highlighted.empty());
}

TEST_F(SelectionExports, MeasuringPointOfTheItemsInAPickBox) {
    gbr_layer& l = new_layer(*doc, "a");
    add_round(l, {1, 1});
    add_round(l, {2, 1});
    const double box[] = {0.5, 0.5, 2.5, 1.5};
    std::array<double, 4> out{};
    char found = 0;
    int32_t shape = -1;
    // Both flashes lie in the box, so the point is the middle between them, (1 + 2) / 2 = 1.5 in
    // x, and not the centre of either one.
    EXPECT_TRUE(_getMeasrePfromRect(doc.handle, box, out.data(), &found, nullptr, nullptr, 1, &shape));
    EXPECT_EQ(found, 1);
    EXPECT_NEAR(out[0], 1.5, 1e-9) << "the centre of the two";
    EXPECT_NEAR(out[1], 1.0, 1e-9);
    const double none[] = {5, 5, 6, 6};
    // Nothing lies in this box. The result is false, yet out is still written, with the box's
    // first corner, so a caller has to look at the return value and not at the point.
    EXPECT_FALSE(_getMeasrePfromRect(doc.handle, none, out.data(), &found, nullptr, nullptr, 1, &shape));
    EXPECT_EQ(out[0], 5.0) << "the box's first point";
    EXPECT_FALSE(_getMeasrePfromRect(doc.handle, nullptr, out.data(), &found, nullptr, nullptr, 1, &shape));
}

TEST_F(SelectionExports, NullDocumentAndArgumentsGiveNeutralResults) {
    counts_record c{};
    const geo_point p{0, 0};
    double box[4] = {0, 0, 1, 1};
    // The one call here that reports true without a document: with nothing to clear, it counts as
    // done.
    EXPECT_TRUE(_EDIT_sellectClear(nullptr));
    EXPECT_EQ(_EDIT_sellectObjectPoint(0, nullptr, 0, &p, c.data(), nullptr), 0);
    EXPECT_EQ(_EDIT_sellectObjectPoint(0, doc.handle, 0, nullptr, c.data(), nullptr), 0);
    // A missing counts record makes the pick return 0, although document and point are given.
    EXPECT_EQ(_EDIT_sellectObjectPoint(0, doc.handle, 0, &p, nullptr, nullptr), 0);
    EXPECT_EQ(_EDIT_sellectObjectRect(0, doc.handle, 0, nullptr, rect_inside, c.data(), nullptr), 0);
    EXPECT_EQ(_EDIT_sellectObjectChg(nullptr, 0, c.data()), 0);
    EXPECT_EQ(_EDIT_sellectObjectNums(nullptr, c.data()), 0);
    EXPECT_EQ(_EDIT_sellectLineBound(doc.handle, &p, nullptr), 0);
    EXPECT_FALSE(_EDIT_sellecGetRect(nullptr, box));
    EXPECT_FALSE(_Layer_sellecGetRect(doc.handle, nullptr, 0));
    // Starts at 5 to show that the flags are set to 0 even without a document, while the null for
    // the number is accepted.
    int32_t flags = 5;
    EXPECT_EQ(_getbom_sel_type_num_(nullptr, &flags, nullptr), 0);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(_selectdrawonexy(nullptr, 0, nullptr, nullptr), 0);
    _EDIT_sellecDO(nullptr, 101, nullptr, 0.0);
    _EDIT_sellectLayObjectAll(doc.handle, 7);
    _set_in_editcenter(nullptr, 1);
    _si_gets_2(nullptr, -1, 0, 0, 0, 0, nullptr, nullptr);
    _si_gets_2(doc.handle, 1, 0, 0, 0, 0, nullptr, nullptr);
    // None of the calls that did get the real document may have left a step behind.
    EXPECT_EQ(doc->history.step_count(), 0u);
}

}  // namespace

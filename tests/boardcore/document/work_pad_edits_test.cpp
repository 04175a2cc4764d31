// The pad and outline edits of the selection and the numbered dispatchers,
// through the flat shells built into this test, with the built polycalc
// and boardpaint: which layer each edit goes to, the one edit step it
// records, and the settings the dispatchers keep.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "document/work/dispatch_settings.h"
#include "document/parts/pcb_part.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_trace.h"
#include "model/trace_point_edit.h"
#include "model/trace_signature.h"
#include "selection_fixture.h"

extern "C" {
// The shells are declared by hand. With C linkage the symbol carries no parameter types, so a
// shell whose parameters change would still link against an old declaration; the two must be
// changed together.
int32_t _pad_cut_(void* work, double length, double gap) noexcept;
int32_t _luj_cut_(void* work, double length, double gap) noexcept;
int32_t _get_select_expand(void* work, double width) noexcept;
int32_t _get_select_angletoarc(void* work, double radius) noexcept;
int32_t _dova_pad_changeto(void* work, int32_t, int32_t mode, void* request) noexcept;
int32_t _dova_pad_ch_online(void* work, int32_t, int32_t code, void* record) noexcept;
int32_t _EDIT_sellecDO_padmulcpy(void* work, const double* placements, int32_t count) noexcept;
bool _EDIT_aline_xyc_selc(void* work, int32_t type, int32_t a, int32_t b, const double* offset) noexcept;
// One entry point for many operations, picked by op. What record, out and value mean depends on
// it: the record is read by ops 21 and 22, but for op 1001 it is where a pointer to the results is
// stored.
int32_t _d_select_netobj_s(void* work, int32_t index, void* record, int32_t op, double* out, double value, double c1,
                           double c2, double c3) noexcept;
void _select_types(void* work, int32_t type) noexcept;
// The meaning of the two arrays depends on the type, and type 60002 even works with a null
// document.
int32_t _all_funs_type(void* work, int32_t type, int32_t* ints, double* doubles, void* extra) noexcept;
int32_t _select_test(void* work, int32_t op, const char* path, const void* values, int32_t b, int32_t c,
                     void* record) noexcept;
}

using namespace dova::boardcore;
using dova::test::add_round;
using dova::test::host_document;
using dova::test::new_layer;
using dova::test::selected_count;

namespace {

// A dark filled rectangle trace without aperture in the first sub-layer.
gbr_item* add_rect_trace(gbr_layer& l, const geo_rect& b) {
    // Four corners, anticlockwise from the lower left, without repeating the first at the end.
    const geo_point p[] = {{b.x1, b.y1}, {b.x2, b.y1}, {b.x2, b.y2}, {b.x1, b.y2}};
    gbr_sublayer& sub = l.first_sublayer();
    sub.add_polygon(polarity_dark, p, 4);
    // The new item is the last one of the sub-layer, which keeps ownership; the returned pointer
    // is good while the item stays there.
    return sub.items.back().get();
}

int32_t item_count(const gbr_layer& l) {
    int32_t n = 0;
    for (const auto& sub : l.sublayers) n += static_cast<int32_t>(sub->items.size());
    return n;
}

geo_rect layer_bounds(const gbr_layer& l) {
    // Starting from the inverted empty box makes the first item set all four sides. A layer
    // without items gives that empty box back.
    geo_rect b = geo_rect_empty;
    for (const auto& sub : l.sublayers)
        for (const item_ptr& item : sub->items) {
            b.x1 = std::min(b.x1, item->bounds.x1);
            b.y1 = std::min(b.y1, item->bounds.y1);
            b.x2 = std::max(b.x2, item->bounds.x2);
            b.y2 = std::max(b.y2, item->bounds.y2);
        }
    return b;
}

// The ops and item counts of the current step, in order.
std::vector<std::pair<int32_t, size_t>> current_changes(pcb_work& w) {
    std::vector<std::pair<int32_t, size_t>> out;
    // An empty result means either no current step or a step without changes. Cases that care
    // about the difference look at steps() as well.
    if (edit_step* s = w.history.current_step())
        for (const edit_change& c : s->changes) out.emplace_back(c.op, c.items.size());
    return out;
}

class WorkPadEdits : public ::testing::Test {
protected:
    // In main mode the first added layer brings PADS and ReadyPads in front of it, which is why
    // cases find them at indices 0 and 1.
    void SetUp() override { app_mode = app_mode_main; }
    // The tolerances, the view settings and the text height are process-wide and outlive the
    // document, so the changed ones go back to their defaults after each case.
    void TearDown() override {
        set_shape_match_tolerance(shape_match_tolerance_default);
        position_tolerance = position_tolerance_default;
        measure_tolerance = measure_tolerance_default;
        part_view = part_view_settings{};
        placement_text_height = 0.0;
    }
    pcb_work& w() { return *doc; }
    size_t steps() { return doc->history.step_count(); }

    host_document doc;
};

TEST_F(WorkPadEdits, CutsGoToTheNetObjectLayerAsOneUndoableStep) {
    new_layer(w(), "plain");  // brings PADS and ReadyPads first
    // The front layer is PADS, not the one just added. It gets the same selected rectangle as the
    // net-object layer, so a cut sent to the wrong layer would show.
    add_rect_trace(*w().layers.front(), {0, 0, 1, 0.1});
    w().layers.front()->select_all();
    gbr_layer& net = new_layer(w(), "net", static_cast<int32_t>(layer_kind_net_objects));
    add_rect_trace(net, {0, 0, 1, 0.1});
    net.select_all();

    EXPECT_EQ(_luj_cut_(doc.handle, 0.1, 0.05), 1);
    const auto changes = current_changes(w());
    ASSERT_EQ(changes.size(), 2u);
    // The order of the changes matters to readers of the step: the rectangle is taken out first,
    // then the dashes are added.
    EXPECT_EQ(changes[0], std::make_pair(edit_op_taken_out, size_t{1}));
    EXPECT_EQ(changes[1].first, edit_op_added);
    EXPECT_GT(changes[1].second, 1u) << "dashes";
    EXPECT_EQ(item_count(net), static_cast<int32_t>(changes[1].second));
    EXPECT_EQ(item_count(*w().layers.front()), 1) << "the first layer waits while a net-object layer exists";
    EXPECT_EQ(selected_count(*w().layers.front()), 1);

    const size_t before = steps();
    // The cut took the selected rectangle out and left the dashes unselected, so a second cut has
    // nothing to work on.
    EXPECT_EQ(_luj_cut_(doc.handle, 0.1, 0.05), 0) << "nothing selected any more";
    EXPECT_EQ(_pad_cut_(doc.handle, 0.1, 0.05), 0);
    EXPECT_EQ(steps(), before) << "nothing recorded";

    // Removal and dashes are in one step, so a single undo takes the dashes away and restores the
    // rectangle.
    ASSERT_TRUE(w().history.undo(nullptr));
    EXPECT_EQ(item_count(net), 1) << "undo brings the rectangle back";
}

TEST_F(WorkPadEdits, PadCutOfTheFirstLayerWithoutNetObjectLayer) {
    new_layer(w(), "plain");
    gbr_layer& first = *w().layers.front();
    // With pieces 0.1 long and gaps of 0.02, the 0.4 centre line has room for more than one: two
    // pieces and their gap take 0.22.
    add_rect_trace(first, {0, 0, 0.4, 0.05});
    first.select_all();
    EXPECT_EQ(_pad_cut_(doc.handle, 0.1, 0.02), 1);
    const auto changes = current_changes(w());
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0], std::make_pair(edit_op_taken_out, size_t{1}));
    EXPECT_GT(changes[1].second, 1u) << "pieces along the centre line";
}

// A cut of clear items makes no pieces, yet takes the selection out: undo
// must bring it back.
TEST_F(WorkPadEdits, ACutThatMakesNoPiecesIsStillUndoable) {
    new_layer(w(), "plain");
    gbr_layer& first = *w().layers.front();
    const geo_point p[] = {{0, 0}, {0.4, 0}, {0.4, 0.05}, {0, 0.05}};
    first.first_sublayer().add_polygon(polarity_clear, p, 4);
    first.select_all();
    const size_t before = steps();
    // The result tells whether pieces were made, not whether the document changed. Here it is 0
    // although the selection is gone and a step was recorded.
    EXPECT_EQ(_pad_cut_(doc.handle, 0.1, 0.02), 0) << "no pieces";
    EXPECT_EQ(item_count(first), 0) << "the selection was taken out";
    EXPECT_EQ(steps(), before + 1) << "the taken items are recorded";
    ASSERT_TRUE(w().history.undo(nullptr));
    EXPECT_EQ(item_count(first), 1);
}

TEST_F(WorkPadEdits, ExpandGrowsTheSelectionOfActiveLayersOnly) {
    gbr_layer& shown = new_layer(w(), "shown");
    gbr_layer& hidden = new_layer(w(), "hidden");
    add_round(shown, {1, 1}, 0.1);
    add_round(hidden, {1, 1}, 0.1);
    // Both layers are selected before one is hidden, so visibility alone decides which selection
    // is edited.
    shown.select_all();
    hidden.select_all();
    hidden.visible = 0;

    // The width is added to the whole diameter, half of it on each side: 0.1 becomes 0.12.
    _get_select_expand(doc.handle, 0.02);
    const auto changes = current_changes(w());
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].first, edit_op_taken_out);
    EXPECT_EQ(changes[1].first, edit_op_added);
    const geo_rect b = layer_bounds(shown);
    EXPECT_NEAR(b.x2 - b.x1, 0.12, 1e-4) << "diameter 0.1 grown by 0.02";
    // Growing replaces a flash by a trace, so an item that is not a trace has not been touched.
    EXPECT_NE(hidden.sublayers.front()->items.front()->kind(), item_kind_trace) << "the hidden flash stays";

    const size_t before = steps();
    _get_select_expand(doc.handle, 5e-7);
    EXPECT_EQ(steps(), before + 1) << "a step is opened even for a width too small to act on";
    // The new step is there but holds no changes, which is why the count and the content are
    // checked separately.
    EXPECT_TRUE(current_changes(w()).empty());
}

TEST_F(WorkPadEdits, CornersToArcsCountsTheContoursTooSmallToRound) {
    gbr_layer& l = new_layer(w(), "pads");
    add_rect_trace(l, {0, 0, 1, 1});
    l.select_all();
    // The result counts contours left unrounded, so 0 is the full success here: a radius of 0.1
    // fits the unit square.
    EXPECT_EQ(_get_select_angletoarc(doc.handle, 0.1), 0);
    ASSERT_EQ(current_changes(w()).size(), 2u);

    gbr_layer& small = new_layer(w(), "small");
    add_rect_trace(small, {0, 0, 0.1, 0.1});
    small.select_all();
    // The square's sides of 0.1 are shorter than the radius of 0.2, so its contour is counted and
    // stays in the layer.
    EXPECT_EQ(_get_select_angletoarc(doc.handle, 0.2), 1) << "narrower than the radius: kept as it was";
    EXPECT_EQ(item_count(small), 1);
    EXPECT_EQ(_get_select_angletoarc(doc.handle, 5e-7), 0);
}

TEST_F(WorkPadEdits, PadChangeQueriesWithoutAStepAndAppliesInOne) {
    new_layer(w(), "plain");
    gbr_layer& pads = *w().layers.front();
    add_round(pads, {1, 1});
    add_round(pads, {2, 1});
    pads.select_all();
    pad_change_request request{};
    request.kind = 1;
    request.width = request.height = 0.2;

    const size_t before = steps();
    // Mode 0 counts the pads that would change and leaves the document alone; mode 1 below makes
    // the change and answers 0. The two results can't be read in the same way.
    EXPECT_EQ(_dova_pad_changeto(doc.handle, 0, 0, &request), 2) << "two pads listed";
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(_dova_pad_changeto(doc.handle, 0, 7, &request), 0) << "an undefined mode does nothing";
    EXPECT_EQ(item_count(pads), 2);
    EXPECT_EQ(_dova_pad_changeto(doc.handle, 0, 1, &request), 0);
    EXPECT_EQ(steps(), before + 1);
    // Both pads are in one step, first the two old items taken out and then their two
    // replacements, so one undo covers the whole change.
    const auto changes = current_changes(w());
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0], std::make_pair(edit_op_taken_out, size_t{2}));
    EXPECT_EQ(changes[1], std::make_pair(edit_op_added, size_t{2}));
    EXPECT_EQ(_dova_pad_changeto(doc.handle, 0, 1, nullptr), 0);
}

TEST_F(WorkPadEdits, PadChangeTakesLayerOneOnlyWhenLayerZeroHasNoSelection) {
    new_layer(w(), "plain");
    gbr_layer& zero = *w().layers.front();
    // Layers 0 and 1 are PADS and ReadyPads. They get one and two pads, so the count returned
    // tells which layer was used.
    gbr_layer& one = *w().layers[1];
    add_round(zero, {1, 1});
    add_round(one, {1, 1});
    add_round(one, {2, 1});
    one.select_all();
    pad_change_request request{};
    EXPECT_EQ(_dova_pad_changeto(doc.handle, 0, 0, &request), 2);
    zero.select_all();
    // Layer 1 still has its two pads selected, yet a selection on layer 0 comes first and the two
    // are not added up.
    EXPECT_EQ(_dova_pad_changeto(doc.handle, 0, 0, &request), 1);
    zero.visible = 0;
    EXPECT_EQ(_dova_pad_changeto(doc.handle, 0, 0, &request), 2) << "a hidden layer 0 is passed over";
}

TEST_F(WorkPadEdits, MultiCopyPutsOutlineTracesAtEveryFurtherPlacement) {
    new_layer(w(), "plain");
    gbr_layer& first = *w().layers.front();
    add_round(first, {0, 0});
    first.select_all();
    const double one[] = {0, 0, 0};
    _EDIT_sellecDO_padmulcpy(doc.handle, one, 1);
    EXPECT_EQ(steps(), 0u) << "one placement copies nothing";
    // Three doubles for each placement, the first two being x and y. The first placement is the
    // selection's own place, so three placements make two copies.
    const double three[] = {0, 0, 0, 1, 0, 0, 2, 0, 90};
    _EDIT_sellecDO_padmulcpy(doc.handle, three, 3);
    EXPECT_EQ(item_count(first), 3);
    EXPECT_EQ(current_changes(w()), (std::vector<std::pair<int32_t, size_t>>{{edit_op_added, 2}}));
    const geo_rect b = layer_bounds(first);
    // The copy at x = 2 reaches 0.05 further, the radius of the round pad. The 90 of the last
    // placement doesn't show in the bounds of a round shape.
    EXPECT_NEAR(b.x2, 2.05, 1e-6);
}

// The flashes' positions of a layer, in order.
std::vector<geo_point> flash_positions(const gbr_layer& l) {
    // Follows the order of sub-layers and items and leaves traces out. Moved flashes keep their
    // places in this order, so the cases can tell which one went where.
    std::vector<geo_point> out;
    for (const auto& sub : l.sublayers)
        for (const item_ptr& item : sub->items)
            if (item->kind() == item_kind_flash) out.push_back(static_cast<const gbr_item_flash&>(*item).pos);
    return out;
}

void expect_positions(const gbr_layer& l, std::vector<geo_point> expected) {
    const std::vector<geo_point> got = flash_positions(l);
    // The sizes must agree before the loop indexes both lists. A failure here ends this helper but
    // not the calling test.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-12) << i;
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-12) << i;
    }
}

TEST_F(WorkPadEdits, AlignMovesFlashPositionsAboutTheCentreOfTheirBoundsOneUndoStepEach) {
    gbr_layer& l = new_layer(w(), "flashes");
    // The address is kept to show at the end that undo returns the same object and not an equal
    // copy.
    const gbr_item* a = add_round(l, {1, 0});
    add_round(l, {3, 0});
    const int32_t index = w().layer_count() - 1;
    // Type 3 is a quarter turn anticlockwise about the centre of the flashes, (2, 0): the one at
    // (1, 0) goes to (2, -1) and the one at (3, 0) to (2, 1).
    EXPECT_TRUE(_EDIT_aline_xyc_selc(doc.handle, 3, index, -1, nullptr));
    expect_positions(l, {{2, -1}, {2, 1}});
    EXPECT_NEAR(l.sublayers.front()->items.front()->bounds.y1, -1.05, 1e-12) << "bounds follow";
    EXPECT_EQ(steps(), 1u);
    // A move is recorded as one replacement of both flashes, not as a removal and an addition.
    EXPECT_EQ(current_changes(w()), (std::vector<std::pair<int32_t, size_t>>{{edit_op_replaced, 2}}));
    for (int k = 0; k < 3; ++k) _EDIT_aline_xyc_selc(doc.handle, 3, index, -1, nullptr);
    expect_positions(l, {{1, 0}, {3, 0}});
    EXPECT_EQ(steps(), 4u) << "four quarter turns, four steps";

    const double offset[] = {0.5, 0.25};
    // Type 4 shifts by the offset. With the same index given twice a double shift would put the
    // first flash at (2, 0.5) instead of (1.5, 0.25).
    EXPECT_TRUE(_EDIT_aline_xyc_selc(doc.handle, 4, index, index, offset));
    expect_positions(l, {{1.5, 0.25}, {3.5, 0.25}});  // a layer given twice moves once
    // Type 1 mirrors in x about the centre, here x = 2.5, so 1.5 and 3.5 change places while y
    // stays. The second index, 99, names no layer and is passed over.
    EXPECT_TRUE(_EDIT_aline_xyc_selc(doc.handle, 1, index, 99, nullptr));
    expect_positions(l, {{3.5, 0.25}, {1.5, 0.25}});
    const size_t before = steps();
    const double none[] = {0, 0};
    // A zero offset, two indices without a layer and an unknown type all answer true, so the
    // result doesn't say whether something moved; the step count does.
    EXPECT_TRUE(_EDIT_aline_xyc_selc(doc.handle, 4, index, -1, none));
    EXPECT_TRUE(_EDIT_aline_xyc_selc(doc.handle, 1, -1, -1, nullptr));
    EXPECT_TRUE(_EDIT_aline_xyc_selc(doc.handle, 7, index, -1, offset));
    EXPECT_EQ(steps(), before) << "nothing moved, nothing recorded";

    // Undo takes back the mirror and then the shift, giving the very items.
    ASSERT_TRUE(w().history.undo(nullptr));
    expect_positions(l, {{1.5, 0.25}, {3.5, 0.25}});
    ASSERT_TRUE(w().history.undo(nullptr));
    expect_positions(l, {{1, 0}, {3, 0}});
    // Six steps were made: four turns, a shift and a mirror. Two are undone above, the four turns
    // here.
    for (int k = 0; k < 4; ++k) ASSERT_TRUE(w().history.undo(nullptr));
    EXPECT_EQ(l.sublayers.front()->items.front().get(), a) << "the first flash itself is back";
}

TEST_F(WorkPadEdits, ExportOfSelectedPrimitivesWritesTheCentreOrZeros) {
    new_layer(w(), "plain");
    gbr_layer& first = *w().layers.front();
    add_round(first, {1, 2});
    first.select_all();
    // Filled with 7 so that zeros below must have been written by the call, even though it finds
    // nothing to export.
    std::array<double, 2> out{7, 7};
    host_primitive* records = nullptr;
    EXPECT_EQ(_d_select_netobj_s(doc.handle, 1, &records, 1001, out.data(), 0, 0, 0, 0), 0);
    EXPECT_EQ(out, (std::array<double, 2>{0, 0})) << "index 1";
    EXPECT_EQ(records, nullptr);
    // The call stores a pointer to the records through its record argument and returns how many
    // there are.
    ASSERT_EQ(_d_select_netobj_s(doc.handle, 0, &records, 1001, out.data(), 0, 0, 0, 0), 1);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(records[0].kind, host_kind_round);
    // Records are relative to the centre of the exported shapes, which goes to out: the pad at (1,
    // 2) is at x = 0 in its record, and out holds (1, 2).
    EXPECT_NEAR(records[0].x1, 0.0, 1e-9) << "centred";
    EXPECT_NEAR(out[0], 1.0, 1e-9);
    EXPECT_NEAR(out[1], 2.0, 1e-9);
    // The count comes back even when the caller wants neither the records nor the centre.
    EXPECT_EQ(_d_select_netobj_s(doc.handle, 0, nullptr, 1001, nullptr, 0, 0, 0, 0), 1);
}

TEST_F(WorkPadEdits, SimilarGroupOpsSetTheMatchToleranceOnlyInRange) {
    struct row {
        const char* name;
        double t;
        bool taken;
    };
    // A value is taken when it lies above -1e-10 and below 1, both ends left out, so tiny negative
    // rounding errors pass. Not-a-number fails such comparisons and is refused.
    const row rows[] = {
        {"small", 0.001, true},
        {"just below 1", 0.999, true},
        {"1", 1.0, false},
        {"-1e-10", -1e-10, false},
        {"above -1e-10", -5e-11, true},
        {"negative", -0.001, false},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const int32_t op : {-6, -5}) {
        for (const row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + " op " + std::to_string(op));
            // Sets a known start before each row, so a refused value must leave 0.25 in the first
            // two settings and 0.5 in the third.
            set_pattern_tolerances(0.25);
            EXPECT_EQ(_d_select_netobj_s(doc.handle, 0, nullptr, op, nullptr, r.t, 0, 0, 0), 0);
            const double t = r.taken ? r.t : 0.25;
            EXPECT_EQ(shape_match_tolerance(), t);
            EXPECT_EQ(position_tolerance.load(), t);
            // The measure tolerance is kept at twice the others: 0.001 gives 0.002.
            EXPECT_EQ(measure_tolerance.load(), 2 * t);
        }
    }
}

TEST_F(WorkPadEdits, HostShapeOpsActOnTheNetObjectLayerOrTheActiveLayers) {
    host_primitive round{};
    round.kind = host_kind_round;
    round.x1 = 1;
    round.y1 = 1;
    round.size = 0.2;
    EXPECT_EQ(_d_select_netobj_s(doc.handle, 1, &round, 22, nullptr, 0, 0, 0, 0), 0);
    EXPECT_EQ(steps(), 0u) << "op 22 needs a net-object layer";

    gbr_layer& l = new_layer(w(), "active");
    // Far from the record's circle, so the bounds tell the old item from the new one: the circle
    // of size 0.2 at x = 1 begins at 0.9, the pad lies near 5.
    add_round(l, {5, 5});
    l.select_all();
    // Op 21 replaces the selection of the active layer by the record's shape, while op 22 below
    // adds the shape to the net-object layer and takes nothing out.
    EXPECT_EQ(_d_select_netobj_s(doc.handle, 1, &round, 21, nullptr, 0, 0, 0, 0), 0);
    EXPECT_EQ(item_count(l), 1);
    const geo_rect b = layer_bounds(l);
    EXPECT_NEAR(b.x1, 0.9, 1e-9) << "the record's trace replaced the selection";

    gbr_layer& net = new_layer(w(), "net", static_cast<int32_t>(layer_kind_net_objects));
    EXPECT_EQ(_d_select_netobj_s(doc.handle, 1, &round, 22, nullptr, 0, 0, 0, 0), 0);
    EXPECT_EQ(item_count(net), 1);
    EXPECT_EQ(current_changes(w()), (std::vector<std::pair<int32_t, size_t>>{{edit_op_added, 1}}));
    EXPECT_EQ(_d_select_netobj_s(doc.handle, 1, nullptr, 22, nullptr, 0, 0, 0, 0), 0) << "no record";
}

TEST_F(WorkPadEdits, ProcessingFunctionsKeepTheirSettings) {
    double millimetres[] = {1.5};
    EXPECT_EQ(_all_funs_type(nullptr, 60002, nullptr, millimetres, nullptr), 0) << "no document needed";
    // The host gives millimetres and the setting is in inches: 1.5 becomes about 0.059.
    EXPECT_DOUBLE_EQ(placement_text_height, 1.5 * 0.03937007874015748);

    int32_t switches[] = {0, 1, 0, 0, 1, 1};
    // The colours arrive as the first five int32 of the second record.
    std::array<int32_t, 6> colour_ints{0x112233, 0x445566, 0x778899, 0x0A0B0C, 0x0D0E0F, 0};
    std::array<double, 3> colour_record{};
    // Copied bytewise, since int32 values may not be read through a double pointer. Five colours
    // take 20 bytes; the sixth integer fills up the third double, so 24 bytes go into 24.
    std::memcpy(colour_record.data(), colour_ints.data(), sizeof colour_ints);
    EXPECT_EQ(_all_funs_type(doc.handle, 60001, switches, colour_record.data(), nullptr), 0);
    EXPECT_EQ(part_view.switches, (std::array<int32_t, 6>{0, 1, 0, 0, 1, 1}));
    EXPECT_EQ(part_view.colours, (std::array<uint32_t, 5>{0x112233, 0x445566, 0x778899, 0x0A0B0C, 0x0D0E0F}));

    gbr_layer& l = new_layer(w(), "grid");
    add_round(l, {0, 0});
    l.select_all();
    int32_t grid[] = {0};
    // The pitches in x and y, then the number of columns and rows: three by one, which makes two
    // copies beside the selected pad.
    double pitches[] = {1.0, 1.0, 3.0, 1.0};
    EXPECT_EQ(_all_funs_type(doc.handle, 50001, grid, pitches, nullptr), 0);
    EXPECT_EQ(item_count(l), 3) << "three columns, the selection's own cell left out";
    EXPECT_EQ(current_changes(w()), (std::vector<std::pair<int32_t, size_t>>{{edit_op_added, 2}}));
}

// The machine file writers without their parameter record write nothing
// and say so (their callers take 0 as a file written): the laser program
// answers 1, a stencil job 2 (no file); the jobs leave the format at LMD.
TEST_F(WorkPadEdits, MachineFileWritersAnswerNotWrittenAndLeaveTheFormatAtLmd) {
    for (const int32_t op : {62, 63, 6301, 6302}) {
        SCOPED_TRACE(op);
        // Starts at TCM, so a job that changes the format to LMD can be told from the laser
        // program, op 62, which leaves it alone.
        stencil_job_format = stencil_format_tcm;
        EXPECT_EQ(_select_test(doc.handle, op, "/nonexistent/job", nullptr, 0, 0, nullptr), op == 62 ? 1 : 2);
        EXPECT_EQ(stencil_job_format, op == 62 ? stencil_format_tcm : stencil_format_lmd);
    }
}

TEST_F(WorkPadEdits, SelectionGrowsToTouchingItemsOnActiveLayersOnly) {
    gbr_layer& shown = new_layer(w(), "shown");
    gbr_layer& hidden = new_layer(w(), "hidden");
    // Both layers get the same three pads with the first one selected, so visibility is the one
    // difference between them.
    for (gbr_layer* l : {&shown, &hidden}) {
        gbr_item* first = add_round(*l, {0, 0}, 0.1);
        // The centres are 0.08 apart and the radii add up to 0.1, so the two pads overlap by 0.02.
        add_round(*l, {0.08, 0}, 0.1);  // overlaps the first
        add_round(*l, {5, 5}, 0.1);     // apart
        l->sublayers.front()->selected.assign(1, first);
    }
    hidden.visible = 0;
    _select_types(doc.handle, 7);
    EXPECT_EQ(selected_count(shown), 1) << "an unknown type does nothing";
    _select_types(doc.handle, 2);
    EXPECT_EQ(selected_count(shown), 2);
    EXPECT_EQ(selected_count(hidden), 1) << "a hidden layer takes no part";
    // Changing the selection is not an edit, so undo has nothing to take back.
    EXPECT_EQ(steps(), 0u);
}

// The host's outline-edit request: ten pairs of doubles.
struct online_request {
    // Pairs are counted from 1: pair n lies at indices 2(n - 1) and 2(n - 1) + 1, so pair 4 is
    // d[6] and d[7].
    std::array<double, 20> d{};
    online_request(geo_point p, double tolerance) {
        // Pair 1 is the point aimed at, pair 2 the tolerance in both directions; the others start
        // at zero.
        d[0] = p.x;
        d[1] = p.y;
        d[2] = d[3] = tolerance;
    }
    geo_point pair(int32_t n) const { return {d[2 * (n - 1)], d[2 * (n - 1) + 1]}; }
    void set_pair(int32_t n, geo_point p) {
        d[2 * (n - 1)] = p.x;
        d[2 * (n - 1) + 1] = p.y;
    }
};

std::vector<geo_point> polygon_points(const gbr_layer& l) {
    // Gives the first polygon found. A trace of another shape has no polygon payload and is
    // skipped, and a layer without one gives an empty list.
    for (const auto& sub : l.sublayers)
        for (const item_ptr& item : sub->items)
            if (item->kind() == item_kind_trace)
                if (const auto* poly = static_cast<const gbr_item_trace&>(*item).shape.payload_as<shape_polygon>())
                    return {poly->points, poly->points + poly->count};
    return {};
}

TEST_F(WorkPadEdits, OutlineEditsPickThenCommitEachAsOneStep) {
    // A pick outlives the call that made it and is shared by the process, so one left by an
    // earlier case is dropped first.
    reset_trace_edit();
    new_layer(w(), "plain");
    gbr_layer& zero = *w().layers.front();
    add_rect_trace(zero, {0, 0, 1, 1});
    gbr_layer& net = new_layer(w(), "net", static_cast<int32_t>(layer_kind_net_objects));
    add_rect_trace(net, {0, 0, 1, 1});

    online_request pick({0.5, 0.0}, 0.05);
    EXPECT_EQ(_dova_pad_ch_online(doc.handle, 0, 21, pick.d.data()), 1);
    EXPECT_EQ(steps(), 0u) << "a pick records nothing";
    // The pick writes its answer into the request itself: pairs 4 and 6 are the ends of the edge
    // it found, here the bottom side of length 1.
    const geo_point start = pick.pair(4), end = pick.pair(6);
    EXPECT_NEAR(std::hypot(end.x - start.x, end.y - start.y), 1.0, 1e-12) << "the picked edge";
    EXPECT_NEAR(start.y, 0.0, 1e-12);

    // The commit starts from the request the pick filled in, and pair 5 says where the new vertex
    // goes.
    online_request commit = pick;
    commit.set_pair(5, {0.5, -0.5});
    EXPECT_EQ(_dova_pad_ch_online(doc.handle, 0, 22, commit.d.data()), 1);
    EXPECT_EQ(current_changes(w()),
              (std::vector<std::pair<int32_t, size_t>>{{edit_op_taken_out, 1}, {edit_op_added, 1}}));
    EXPECT_EQ(polygon_points(net).size(), 5u) << "a vertex added on the net-object layer";
    EXPECT_EQ(polygon_points(zero).size(), 4u) << "layer 0 waits while a net-object layer exists";
    // The pick still stands after a commit, so the same vertex moves from y = -0.5 to -0.25 in a
    // step of its own, without another pick.
    commit.set_pair(5, {0.5, -0.25});
    EXPECT_EQ(_dova_pad_ch_online(doc.handle, 0, 22, commit.d.data()), 1) << "a second commit moves it again";
    EXPECT_EQ(steps(), 2u);

    online_request miss({5, 5}, 0.05);
    // A pick that finds nothing also drops the earlier one; otherwise the commit that follows
    // would move the last vertex again.
    EXPECT_EQ(_dova_pad_ch_online(doc.handle, 0, 31, miss.d.data()), 0);
    EXPECT_EQ(_dova_pad_ch_online(doc.handle, 0, 32, miss.d.data()), 0) << "no pick stands";
    EXPECT_EQ(steps(), 2u);

    online_request edge({1.0, 0.5}, 0.05);
    EXPECT_EQ(_dova_pad_ch_online(doc.handle, 0, 41, edge.d.data()), 7) << "an edge of a closed outline has both neighbours";

    online_request corner({1.0, 1.0}, 0.05);
    // Code 11 deletes the vertex at once, with no pick before it. It answers 0 even then, so the
    // step and the point count show that it worked. The step count also shows that code 41 above
    // recorded nothing.
    EXPECT_EQ(_dova_pad_ch_online(doc.handle, 0, 11, corner.d.data()), 0);
    EXPECT_EQ(steps(), 3u);
    EXPECT_EQ(polygon_points(net).size(), 4u) << "one of five vertices deleted";
    EXPECT_EQ(_dova_pad_ch_online(doc.handle, 0, 99, corner.d.data()), 0);
    EXPECT_EQ(_dova_pad_ch_online(doc.handle, 0, 21, nullptr), 0);
}

}  // namespace

// The net-object work layer, the pad layers' steps and the selection's
// contours, through the flat shells built into this test with the built
// polycalc: where the items go, what each commit leaves and what is
// refused with the board unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/stepped_layer_params.h"
#include "document/work/settings.h"
#include "model/gbr_item_text.h"
#include "model/gbr_item_trace.h"
#include "net_objects_fixture.h"

using namespace dova::boardcore;
using namespace dova::test;

namespace {

// Puts op ahead of index and zeroes the four trailing doubles, which the ops used here do not
// need.
int32_t netobj(void* work, int32_t op, int32_t index = 0, void* record = nullptr, double* out = nullptr) {
    return _d_select_netobj_s(work, index, record, op, out, 0, 0, 0, 0);
}

// The inherited document holds PADS at index 0, ReadyPads at 1 and a plain layer at 2; the literal
// indices in these tests rest on that order.
class NetObjects : public net_objects_test {};

TEST_F(NetObjects, OpOneMovesTheSelectionOntoOneWorkLayerAndReportsIt) {
    gbr_layer& pads = *w().layers.front();
    const std::vector<gbr_item*> items = four_rects(pads, 0.0);
    // four_rects leaves the whole layer selected, so it is cleared before items 0 and 2 are
    // picked.
    pads.clear_selection();
    pads.sublayers.front()->select_item(items[0]);
    pads.sublayers.front()->select_item(items[2]);
    const int32_t before = w().layer_count();

    host_primitive* records = nullptr;
    ASSERT_EQ(netobj(doc.handle, 1, 0, &records), 2);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(records[0].kind, host_kind_rect);
    ASSERT_EQ(w().layer_count(), before + 1);
    const gbr_layer& net = *w().layers.back();
    EXPECT_EQ(net.kind, layer_kind_net_objects);
    EXPECT_EQ(net.name, "tmp");
    EXPECT_EQ(net.sub_kind, 100u);
    EXPECT_EQ(net.dcode_table, pads.dcode_table);
    EXPECT_EQ(net.net_values_split, 2);
    // One held entry for each item taken. Later edits on the work layer do not change this list,
    // which is what a cancel goes back to.
    EXPECT_EQ(net.net_values.size(), 2u);
    EXPECT_EQ(item_count(pads), 2) << "the two taken wait on the work layer";
    EXPECT_EQ(item_count(net), 2);
    EXPECT_EQ(selected_count(net), 2);
    // The index counts from 0 in the order the items were taken, so the second one has 1.
    EXPECT_EQ(net.sublayers.front()->items[1]->contour_index, 1);

    // Again: the work layer's selection, no second layer.
    records = nullptr;
    EXPECT_EQ(netobj(doc.handle, 1, 0, &records), 2);
    EXPECT_EQ(w().layer_count(), before + 1);
    EXPECT_EQ(broken_invariant(doc.handle), "");
}

TEST_F(NetObjects, OpOneRefusesWithTheItemsWhereTheyWere) {
    struct row {
        const char* name;
        int32_t index;
        bool select;
        bool texts_only;
        bool full;
    };
    // Each row spoils one condition of an otherwise valid call. A selection made of texts alone
    // counts as having nothing to take.
    const row rows[] = {
        {"nothing selected", 0, false, false, false},
        {"texts only", 0, true, true, false},
        {"index past the list", 7, true, false, false},
        {"negative index", -1, true, false, false},
        {"the list full", 0, true, false, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        host_document d;
        new_layer(*d, "plain");
        gbr_layer& pads = *d->layers.front();
        if (r.texts_only)
            add_text(pads, {1, 1});
        else
            four_rects(pads, 0.0);
        // Both helpers above select the layer they fill, so the unselected row has to undo that.
        if (!r.select) pads.clear_selection();
        if (r.full)
            while (d->layer_count() < max_layers) d->add_layer("filler", 0);
        // Counted after the filling, so in the full row it equals max_layers.
        const int32_t layers = d->layer_count();
        host_primitive* records = nullptr;
        EXPECT_EQ(netobj(d.handle, 1, r.index, &records), 0);
        EXPECT_EQ(records, nullptr);
        EXPECT_EQ(d->layer_count(), layers);
        EXPECT_EQ(item_count(pads), r.texts_only ? 1 : 4);
        EXPECT_EQ(selected_count(pads), r.select ? item_count(pads) : 0);
    }
}

TEST_F(NetObjects, HostShapeOpsOpenTheirStepAlsoWithoutRecords) {
    make_work_layer(4);
    const size_t before = w().history.step_count();
    // The step is opened even though the record pointer is null: the call returns 0, adds no item
    // and leaves a step without changes.
    EXPECT_EQ(netobj(doc.handle, 21, 3, nullptr), 0);
    EXPECT_EQ(w().history.step_count(), before + 1);
    ASSERT_NE(w().history.current_step(), nullptr);
    EXPECT_TRUE(w().history.current_step()->changes.empty());
    EXPECT_EQ(item_count(*w().net_object_layer()), 4);
}

TEST_F(NetObjects, NearestItemIsSelectedWithMidpointAndDistance) {
    gbr_layer& pads = *w().layers.front();
    four_rects(pads, 0.0);  // centres at x = 0, 1, 2, 3
    host_primitive* records = nullptr;
    ASSERT_EQ(netobj(doc.handle, 1, 0, &records), 4);
    gbr_layer& net = *w().net_object_layer();
    std::array<double, 2> mid{-1, -1}, dist{-1, -1};
    // The op needs exactly one selected item to measure from; four are refused.
    EXPECT_EQ(netobj(doc.handle, 25, 0, mid.data(), dist.data()), 0) << "four selected";
    net.clear_selection();
    // Item 2 is centred at x = 2, with neighbours at 1 and 3, both at distance 1. The midpoint is
    // therefore 1.5 or 2.5, and either is accepted below.
    net.sublayers.front()->select_item(net.sublayers.front()->items[2].get());
    ASSERT_EQ(netobj(doc.handle, 25, 0, mid.data(), dist.data()), 1);
    EXPECT_NEAR(dist[0], 1.0, 1e-9);
    EXPECT_EQ(dist[0], dist[1]);
    EXPECT_NEAR(mid[1], 0.05, 1e-9);
    EXPECT_TRUE(std::fabs(mid[0] - 1.5) < 1e-9 || std::fabs(mid[0] - 2.5) < 1e-9) << mid[0];
    // The nearest item joins the selection, and the one measured from stays in it.
    EXPECT_EQ(selected_count(net), 2);
}

TEST_F(NetObjects, CancelPutsTheItemsBackAndAcceptPutsTheEditedTracesOnLayerZero) {
    for (const int32_t op : {31, 32}) {
        SCOPED_TRACE(op);
        host_document d;
        new_layer(*d, "plain");
        gbr_layer& pads = *d->layers.front();
        const std::vector<gbr_item*> items = four_rects(pads, 0.0);
        host_primitive* records = nullptr;
        ASSERT_EQ(netobj(d.handle, 1, 0, &records), 4);
        gbr_layer& net = *d->net_object_layer();
        // An edit on the work layer: one more trace.
        host_primitive round{};
        round.kind = host_kind_round;
        round.x1 = 5;
        round.size = 0.1;
        // Only the effect counts here: the round trace makes five items and gives the history
        // something to undo.
        netobj(d.handle, 22, 1, &round);
        ASSERT_EQ(item_count(net), 5);
        ASSERT_TRUE(d->history.can_undo());

        EXPECT_EQ(netobj(d.handle, op), 0);
        EXPECT_EQ(d->net_object_layer(), nullptr);
        EXPECT_FALSE(d->history.can_undo());
        // Cancel drops the round trace and returns the four; accept delivers five.
        ASSERT_EQ(item_count(pads), op == 31 ? 4 : 5);
        std::vector<gbr_item*> now;
        pads.collect_items(now);
        // Compares pointers regardless of order. For accept the lengths already differ, five
        // against four, so the result is false.
        const bool originals = std::is_permutation(now.begin(), now.end(), items.begin(), items.end());
        EXPECT_EQ(originals, op == 31) << "cancel: the items themselves; accept: the edited traces";
        EXPECT_EQ(broken_invariant(d.handle), "");
    }
}

TEST_F(NetObjects, WorkLayerAtIndexZeroOrOneIsNotCommittedButTheHistoryGoes) {
    for (const int32_t at : {0, 1}) {
        SCOPED_TRACE(at);
        host_document d;
        gbr_layer& net = new_layer(*d, "net", static_cast<int32_t>(layer_kind_net_objects));  // third, after the pads
        // The list names old positions counted from 1: {3, 1, 2} brings the third layer to the
        // front, {1, 3, 2} to the second place.
        std::vector<int32_t> order{3, 1, 2};
        if (at == 1) order = {1, 3, 2};
        ASSERT_TRUE(d->reorder_layers(order));
        ASSERT_EQ(d->layers[static_cast<size_t>(at)].get(), &net);
        // An open step makes the loss of the history visible, as the count must fall from 1 to 0.
        d->history.begin_step();
        EXPECT_EQ(netobj(d.handle, 31), 0);
        // Still three layers: the work layer was neither committed nor removed.
        EXPECT_EQ(d->layer_count(), 3);
        EXPECT_EQ(d->history.step_count(), 0u);
    }
}

TEST_F(NetObjects, CommitsIntoTheLastLayerMakeANewLayerThere) {
    struct row {
        int32_t op;
        int32_t index_past_last;  // index = count - 1 + this
    };
    // The offset is added to the last index, here 3: the rows ask for 3, 3, 7 and 12, and indices
    // past the end act like the last one.
    const row rows[] = {{33, 0}, {34, 0}, {33, 4}, {34, 9}};
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.op) + " +" + std::to_string(r.index_past_last));
        host_document d;
        new_layer(*d, "plain");
        gbr_layer& pads = *d->layers.front();
        four_rects(pads, 0.0);
        host_primitive* records = nullptr;
        ASSERT_EQ(netobj(d.handle, 1, 0, &records), 4);
        const int32_t n = d->layer_count();  // PADS, ReadyPads, plain, tmp
        ASSERT_EQ(n, 4);
        EXPECT_EQ(netobj(d.handle, r.op, n - 1 + r.index_past_last), 0);
        // The count stays at 4 because the work layer goes and the new layer takes its place.
        ASSERT_EQ(d->layer_count(), n);
        const gbr_layer& made = *d->layers[static_cast<size_t>(n - 1)];
        // With four layers the name is "Layer_2".
        EXPECT_EQ(made.name, "Layer_" + std::to_string(n - 2));
        EXPECT_EQ(made.kind, 0u);
        EXPECT_EQ(d->net_object_layer(), nullptr);
        EXPECT_EQ(item_count(made), 4);
        EXPECT_EQ(item_count(pads), r.op == 34 ? 4 : 0) << "add: the originals come back too";
    }
}

TEST_F(NetObjects, RefusedCommitKeepsTheWorkLayerItsItemsAndTheHistory) {
    struct row {
        const char* name;
        int32_t op;
        bool fill;
        int32_t index;  // -2: count - 1
    };
    // Index 3 is the work layer. With another layer after it, it is no longer the last index, so
    // the commit is refused rather than given a new layer.
    const row rows[] = {{"no room for the new layer", 33, true, -2},
                        {"no room, add", 34, true, -2},
                        {"negative index", 33, false, -1},
                        {"the work layer itself", 34, false, 3}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        host_document d;
        new_layer(*d, "plain");
        four_rects(*d->layers.front(), 0.0);
        host_primitive* records = nullptr;
        ASSERT_EQ(netobj(d.handle, 1, 0, &records), 4);
        // Layers after the work layer: it is no longer the last.
        d->add_layer("after", 0);
        while (r.fill && d->layer_count() < max_layers) d->add_layer("filler", 0);
        gbr_layer* net = d->net_object_layer();
        ASSERT_NE(net, nullptr);
        host_primitive round{};
        round.kind = host_kind_round;
        round.size = 0.1;
        netobj(d.handle, 22, 1, &round);
        const int32_t layers = d->layer_count();
        // The last index depends on how many fillers were added, so -2 is resolved only now.
        const int32_t index = r.index == -2 ? layers - 1 : r.index;
        if (r.index == 3) {
            ASSERT_EQ(d->layer(3), net);
        }
        EXPECT_EQ(netobj(d.handle, r.op, index), 0);
        EXPECT_EQ(d->net_object_layer(), net);
        EXPECT_EQ(d->layer_count(), layers);
        EXPECT_EQ(item_count(*net), 5);
        // Five items but four held entries: the round trace was added on the work layer and was
        // never taken from PADS.
        EXPECT_EQ(net->net_values.size(), 4u);
        EXPECT_TRUE(d->history.can_undo()) << "the steps on the work layer stay";
    }
}

TEST_F(NetObjects, ReadyCommitsTagTheirItemsWithTheNextBatchAndGroup) {
    std::vector<int32_t> tags, groups;
    for (int k = 0; k < 2; ++k) {
        // The second group lies at y = 2, clear of the first.
        four_rects(*w().layers.front(), 2.0 * k);
        host_primitive* records = nullptr;
        ASSERT_EQ(netobj(doc.handle, 1, 0, &records), 4);
        EXPECT_EQ(netobj(doc.handle, 33, 1), 0);
        gbr_layer& ready = *w().layers[1];
        // Commits append, so the last item belongs to the newest batch.
        const auto& last = ready.sublayers.front()->items.back();
        tags.push_back(last->tag);
        // The cast holds because a commit to ReadyPads delivers traces.
        groups.push_back(static_cast<const gbr_item_trace&>(*last).group);
        EXPECT_EQ(item_count(ready), 4 * (k + 1));
    }
    // Only the differences are compared: the counters are not reset between tests, so their
    // starting values depend on what ran before.
    EXPECT_EQ(tags[1], tags[0] + 1);
    EXPECT_EQ(groups[1], groups[0] + 1);
    EXPECT_EQ(trace_group_counter.load(), groups[1]) << "one counter of trace groups";
}

TEST_F(NetObjects, PadLayerStepsNeedTheirLayers) {
    gbr_layer& plain = *w().layers[2];
    four_rects(plain, 0.0);
    gbr_layer& pads = *w().layers[0];
    gbr_layer& ready = *w().layers[1];

    // Selected outlines go onto PADS as traces; the selection is cleared.
    EXPECT_EQ(netobj(doc.handle, 101), 1);
    // The outlines are copied: PADS gains four while the plain layer keeps its own.
    EXPECT_EQ(item_count(pads), 4);
    EXPECT_EQ(item_count(plain), 4);
    EXPECT_EQ(selected_count(plain), 0);

    // 102 moves PADS's selection to ReadyPads, tagged with the next batch;
    // with nothing selected the batch counter still advances.
    pads.select_all();
    // Read just before the call, as the tags are expected relative to it.
    const int32_t batch = ready_batch_counter.load();
    EXPECT_EQ(netobj(doc.handle, 102), 1);
    EXPECT_EQ(item_count(pads), 0);
    ASSERT_EQ(item_count(ready), 4);
    EXPECT_EQ(ready.sublayers.front()->items[0]->tag, batch + 1);
    EXPECT_EQ(netobj(doc.handle, 102), 1);
    EXPECT_EQ(ready_batch_counter.load(), batch + 2);

    // Without the pad layers both refuse before doing anything.
    pads.kind = ready.kind = 0;
    // The pad layers are recognised by kind, so setting it to 0 makes them missing to both ops
    // although their items and positions remain.
    plain.select_all();
    ready.select_all();
    // The result is 1 for a refusal too, so the checks below look at items, selection and counter
    // instead.
    EXPECT_EQ(netobj(doc.handle, 101), 1);
    EXPECT_EQ(netobj(doc.handle, 102), 1);
    EXPECT_EQ(item_count(pads), 0);
    EXPECT_EQ(item_count(ready), 4);
    // Unlike the run with nothing selected, a refusal does not advance the counter.
    EXPECT_EQ(ready_batch_counter.load(), batch + 2);
    EXPECT_EQ(selected_count(plain), 4) << "nothing done, nothing cleared";
}

TEST_F(NetObjects, CopyingALayerOntoTheWorkLayerReplacesItsItemsButNeverItself) {
    make_work_layer(4);
    gbr_layer& net = *w().net_object_layer();
    gbr_layer& plain = *w().layers[2];
    add_rect(plain, {5, 5, 6, 6});
    // This step shows whether a call drops the history: copying the layer onto itself keeps it, a
    // real copy takes the count to 0.
    w().history.begin_step();
    const int32_t at = w().layer_count() - 1;
    EXPECT_EQ(netobj(doc.handle, 61, at), 0);
    EXPECT_EQ(item_count(net), 4) << "itself: nothing";
    EXPECT_EQ(w().history.step_count(), 1u);
    // The four items on the work layer give way to the single rectangle of the plain layer.
    EXPECT_EQ(netobj(doc.handle, 61, 2), 0);
    EXPECT_EQ(item_count(net), 1);
    EXPECT_EQ(net.net_values.size(), 4u) << "the held items stay";
    EXPECT_EQ(w().history.step_count(), 0u);
    EXPECT_EQ(netobj(doc.handle, 61, 99), 0);
    EXPECT_EQ(item_count(net), 1);
}

TEST_F(NetObjects, SelectionContoursAreOneBoxAboveFiftyShapes) {
    for (const int count : {50, 51}) {
        SCOPED_TRACE(count);
        host_document d;
        gbr_layer& l = new_layer(*d, "plain");
        // Each rectangle is 0.001 higher than the one before, so the tallest tells which shapes
        // were covered: 0.099 for the fiftieth, 0.1 for the fifty-first.
        for (int i = 0; i < count; ++i) add_rect(l, {i * 0.2, 0.0, i * 0.2 + 0.1, 0.05 + i * 0.001});
        l.select_all();
        const void* out = nullptr;
        const int32_t n = _dova_select_obj_types(d.handle, &out);
        ASSERT_NE(out, nullptr);
        const auto* records = static_cast<const host_primitive*>(out);
        ASSERT_EQ(n, count == 51 ? 1 : 50);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(records[i].kind, host_kind_rect);
            EXPECT_EQ(records[i].tag, -1);
        }
        // The packed records' doubles are copied out before std::min and
        // std::max bind references to them.
        if (count == 51) {
            const double x1 = records[0].x1, x2 = records[0].x2, y1 = records[0].y1, y2 = records[0].y2;
            // Either corner may come first in a record, so the extremes are taken before
            // comparing. The right edge of 51 shapes is 50 * 0.2 + 0.1 = 10.1.
            EXPECT_NEAR(std::min(x1, x2), 0.0, 1e-6);
            EXPECT_NEAR(std::max(x1, x2), 50 * 0.2 + 0.1, 1e-6);
            EXPECT_NEAR(std::max(y1, y2), 0.1, 1e-6);
        } else {
            const double y1 = records[49].y1, y2 = records[49].y2;
            EXPECT_NEAR(std::max(y1, y2), 0.05 + 0.049, 1e-6);
        }
    }
    // Nothing selected: 0, out untouched.
    const void* untouched = &doc;
    // The address of the document is a recognisable non-null value that an empty selection must
    // leave in place.
    EXPECT_EQ(_dova_select_obj_types(doc.handle, &untouched), 0);
    EXPECT_EQ(untouched, &doc);
}

TEST_F(NetObjects, StrokedArcComesBackAsAnArcRecord) {
    gbr_layer& l = *w().layers[2];
    const int32_t number = l.dcode_table->find_or_make_round(0.01)->number();
    // Centre (1, 1), the size 0.5 and the angles 0 and 90 are expected back in x1 and y1, x2, and
    // x3 and y3.
    l.first_sublayer().add_arc(number, polarity_dark, {1, 1}, 0.5, 0, 90);
    l.select_all();
    const void* out = nullptr;
    // More than one record is allowed; only the first is looked at.
    ASSERT_GE(_dova_select_obj_types(doc.handle, &out), 1);
    // The arc through three points as the host record writer makes it:
    // centre, diameter, start and end angle.
    const auto& r = *static_cast<const host_primitive*>(out);
    EXPECT_EQ(r.kind, host_kind_arc);
    EXPECT_NEAR(r.x1, 1.0, 1e-6);
    EXPECT_NEAR(r.y1, 1.0, 1e-6);
    EXPECT_NEAR(r.x2, 0.5, 1e-6);
    EXPECT_NEAR(r.x3, 0.0, 1e-6);
    EXPECT_NEAR(r.y3, 90.0, 1e-6);
    EXPECT_EQ(r.tag, -1);
}

TEST_F(NetObjects, SeparationOpsWorkOnTheWorkLayerInOneStep) {
    make_work_layer(2);  // two rectangles 0.9 in apart on the work layer
    gbr_layer& net = *w().net_object_layer();
    // edit_selection works on what is selected, so both rectangles are chosen first.
    net.select_all();
    const size_t before = w().history.step_count();
    double at[2] = {0, 0};
    EXPECT_TRUE(w().edit_selection(5106, at, 0.001));
    // Exactly one step, so a single undo covers the whole separation.
    EXPECT_EQ(w().history.step_count(), before + 1);
    EXPECT_EQ(item_count(*w().layers[2]), 0) << "nothing on the other layers";
}

TEST_F(NetObjects, SteppedAreasGoToTheSteppedLayerWhenThereIsRoom) {
    gbr_layer& ready = *w().layers[1];
    add_rect(ready, {0, 0, 0.1, 0.1});
    add_rect(ready, {1, 0, 1.1, 0.1});
    // Only the first of the two rectangles is selected.
    ready.sublayers.front()->select_item(ready.sublayers.front()->items[0].get());
    stepped_layer_params p;
    // The lengths are given in inches: 0.7 mm is about 0.0276.
    p.connect = 0.7 / 25.4;
    p.add = 0.5 / 25.4;
    p.safe = 0.3 / 25.4;
    p.arcs = 1;
    p.colour = 0x00FF00;
    // The result is 0 here as well as for the refusals below, so success shows only in the new
    // last layer.
    EXPECT_EQ(_select_test(doc.handle, 81, nullptr, nullptr, 0, 0, &p), 0);
    const gbr_layer& stepped = *w().layers.back();
    ASSERT_EQ(stepped.kind, 76u);
    EXPECT_EQ(stepped.name, "Stepped");
    EXPECT_EQ(stepped.colour, 0x00FF00u);
    EXPECT_GT(item_count(stepped), 0);
    EXPECT_EQ(_select_test(doc.handle, 81, nullptr, nullptr, 0, 0, nullptr), 0) << "no record";

    // No room: nothing built, nothing added.
    host_document full;
    new_layer(*full, "plain");
    add_rect(*full->layers[1], {0, 0, 0.1, 0.1});
    // Outline, selection and parameters are all in order, leaving the full layer list as the only
    // reason to refuse.
    full->layers[1]->select_all();
    while (full->layer_count() < max_layers) full->add_layer("filler", 0);
    EXPECT_EQ(_select_test(full.handle, 81, nullptr, nullptr, 0, 0, &p), 0);
    EXPECT_EQ(full->layer_count(), max_layers);
    for (const layer_ptr& l : full->layers) EXPECT_NE(l->kind, 76u);
}

}  // namespace

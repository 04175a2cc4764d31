// Pad separation, stepped areas and pad and path cuts of a layer, through
// the built polycalc and boardpaint: what each leaves on the layer, what it
// records for undo, and what it does with bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/bindings/boardpaint_binding.h"
#include "document/bindings/polycalc_binding.h"
#include "fs/fs.h"
#include "model/gbr_dcode.h"
#include "model/gbr_item_trace.h"
#include "output/clearance_report.h"
#include "output/polycalc_operations.h"
#include "pad_layer_fixture.h"
#include "test_support.h"

using namespace dova::boardcore;
using dova::boardcore::test::pad_layer_fixture;
using dova::boardcore::test::total_area;

namespace {

// The table, layer, step and report folder are new for each test. Both libraries have to be bound
// before an operation runs; a failed binding ends the test in SetUp.
struct pad_ops : ::testing::Test, pad_layer_fixture {
    void SetUp() override {
        ASSERT_EQ(bind_polycalc_operations(), 0);
        ASSERT_EQ(bind_boardpaint(), 0);
        square = rect_aperture(0.1, 0.1);
    }
    dova::platform::temp_folder reports = dova::test::make_test_folder();
    int32_t square = 0;

    // Records into the fixture's step, which is not emptied between calls, so a test that calls
    // this repeatedly sees the changes of all its calls.
    clearance_status separate(int32_t op, double width) {
        return layer->separate_pads(op, width, step, reports.path());
    }
};

std::vector<double> sorted_areas(const item_list& items) {
    std::vector<double> a;
    // Drops the sign and ignores polarity; callers that care about polarity check it separately.
    for (const item_ptr& i : items) a.push_back(std::fabs(i->area()));
    std::sort(a.begin(), a.end());
    return a;
}

// Both lists are sorted, so the order of the pieces does not matter. The ASSERT on the count
// returns from this helper only; the calling test goes on, marked as failed.
void expect_areas(const item_list& items, std::vector<double> expected, double tol) {
    const std::vector<double> got = sorted_areas(items);
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], tol) << "piece " << i;
}

// The pads are 0.1 wide around x = 0.05 and 0.154, so their facing edges lie at 0.1 and 0.104. The
// gap of 0.004 is narrower than the asked 0.01, which calls for a line down its middle at x =
// 0.102. The second pad lies in another sub-layer to show that gaps are found across sub-layers.
TEST_F(pad_ops, SeparationLinesOnlyAddClearLines) {
    gbr_item* a = flash(square, 0.05, 0.05, true);
    gbr_item* b = flash(square, 0.154, 0.05, true, 1);  // a second sub-layer
    gbr_item* far = flash(square, 2.0, 2.0, false);
    ASSERT_EQ(separate(clearance_op_lines, 0.01), clearance_status::done);

    // Everything in the first sub-layer, in collected order, then the line.
    const auto subs = items_by_sublayer();
    ASSERT_EQ(subs.size(), 2u);
    ASSERT_EQ(subs[0].size(), 4u);
    EXPECT_EQ(subs[0][0], a);
    EXPECT_EQ(subs[0][1], far);
    EXPECT_EQ(subs[0][2], b);
    EXPECT_TRUE(subs[1].empty());
    EXPECT_EQ(selected_count(), 0u);

    auto* line = dynamic_cast<gbr_item_trace*>(subs[0][3]);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->polarity, polarity_clear);
    ASSERT_NE(line->dcode, nullptr);
    // The line has to use an aperture that is in the layer's own table, a round one as wide as the
    // separation. No test step made it, so the operation did.
    EXPECT_EQ(line->dcode, table.apertures().find_round(0.01));
    EXPECT_EQ(line->dcode_number, line->dcode->number());
    const auto* track = line->shape.payload_as<shape_track>();
    ASSERT_NE(track, nullptr);
    EXPECT_NEAR(track->x1, 0.102, 1e-9);
    EXPECT_NEAR(track->x2, 0.102, 1e-9);
    // The line runs the full 0.1 height that the two pads share. Its direction is left open, hence
    // the absolute value.
    EXPECT_NEAR(std::fabs(track->y2 - track->y1), 0.1, 1e-4);
    EXPECT_NEAR(line->bounds.x2 - line->bounds.x1, 0.01, 1e-9);  // the pen of the aperture

    // Only the line was recorded, and taking it out restores the layer.
    ASSERT_EQ(step.changes.size(), 1u);
    EXPECT_EQ(step.changes[0].op, edit_op_added);
    EXPECT_EQ(step.changes[0].layer, layer);
    ASSERT_EQ(step.changes[0].items.size(), 1u);
    EXPECT_EQ(step.changes[0].items[0].get(), line);
    apply_backwards();
    // The second pad stays in the first sub-layer after the undo: gathering the items there is not
    // part of the recorded change, only the line is.
    EXPECT_EQ(items_by_sublayer()[0], (std::vector<gbr_item*>{a, far, b}));
}

// Here the edges lie at 0.1 and 0.12, a gap of 0.02 that is already wider than 0.01, so no line is
// due. The step still gets one change with an empty item list, and no round aperture is added to
// the table for a line that was not needed.
TEST_F(pad_ops, SeparationLinesNeedANarrowGap) {
    flash(square, 0.05, 0.05, true);
    flash(square, 0.17, 0.05, true);
    ASSERT_EQ(separate(clearance_op_lines, 0.01), clearance_status::done);
    EXPECT_EQ(layer->item_count(), 2);
    ASSERT_EQ(step.changes.size(), 1u);
    EXPECT_TRUE(step.changes[0].items.empty());
    EXPECT_EQ(table.apertures().find_round(0.01), nullptr);
}

TEST_F(pad_ops, HiddenLayerSeparatesWhatIsNotSelected) {
    // A hidden layer keeps its selection as it is: the regions come from the
    // unselected pads.
    flash(square, 0.05, 0.05, false);
    flash(square, 0.154, 0.05, false);
    flash(square, 2.0, 2.0, true);
    layer->visible = 0;
    ASSERT_EQ(separate(clearance_op_lines, 0.01), clearance_status::done);
    ASSERT_EQ(step.changes.size(), 1u);
    ASSERT_EQ(step.changes[0].items.size(), 1u);
    const geo_rect b = step.changes[0].items[0]->bounds;
    EXPECT_NEAR((b.x1 + b.x2) / 2, 0.102, 1e-9);
    // Three flashes and one line; the selected far pad is neither taken out nor used for a gap.
    EXPECT_EQ(layer->item_count(), 4);
}

TEST_F(pad_ops, SeparationCutReplacesTheSelectionByCutRegions) {
    // The pads cover x from 0 to 0.1, 0.104 to 0.204 and 0.208 to 0.308, leaving two gaps of
    // 0.004.
    flash(square, 0.05, 0.05, true);
    gbr_item* kept = flash(square, 2.0, 2.0, false);
    flash(square, 0.154, 0.05, true);
    flash(square, 0.258, 0.05, true);
    ASSERT_EQ(separate(clearance_op_cut, 0.01), clearance_status::done);

    // The unselected flash first, then the pieces: the middle pad lost a
    // band on both sides, the outer ones on one.
    const item_list& items = layer->sublayers[0]->items;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].get(), kept);
    const item_list made(items.begin() + 1, items.end());
    // Widening a gap from 0.004 to 0.01 takes 0.003 from each side, an area of 0.003 x 0.1 =
    // 0.0003. The outer pads keep 0.01 - 0.0003 = 0.0097 and the middle one, trimmed twice,
    // 0.0094.
    expect_areas(made, {0.0097, 0.0094, 0.0097}, 1e-6);
    for (const item_ptr& t : made) {
        EXPECT_EQ(t->kind(), item_kind_trace);
        EXPECT_EQ(t->polarity, polarity_dark);
        EXPECT_EQ(t->dcode, nullptr);
        EXPECT_EQ(t->dcode_number, 0);
    }
    // The removal is recorded before the addition, as two changes, so that undoing them can take
    // the pieces out and put the three flashes back.
    ASSERT_EQ(step.changes.size(), 2u);
    EXPECT_EQ(step.changes[0].op, edit_op_taken_out);
    EXPECT_EQ(step.changes[0].items.size(), 3u);
    EXPECT_EQ(step.changes[1].op, edit_op_added);
    EXPECT_EQ(step.changes[1].items, made);

    apply_backwards();
    EXPECT_EQ(layer->item_count(), 4);
    for (const item_ptr& i : layer->sublayers[0]->items) EXPECT_EQ(i->kind(), item_kind_flash);
}

TEST_F(pad_ops, SeparationCutGoesOnWhenTheReportCannotBeWritten) {
    flash(square, 0.05, 0.05, true);
    flash(square, 0.154, 0.05, true);
    flash(square, 0.258, 0.05, true);
    const auto missing = reports.path() / "missing" / "folder";
    // The status tells the caller about the report alone: the areas and the two recorded changes
    // are those of a cut whose report was written.
    ASSERT_EQ(layer->separate_pads(clearance_op_cut, 0.01, step, missing), clearance_status::report_not_written);
    expect_areas(layer->sublayers[0]->items, {0.0097, 0.0094, 0.0097}, 1e-6);
    EXPECT_EQ(step.changes.size(), 2u);
}

TEST_F(pad_ops, SeparationRefusesABadWidth) {
    flash(square, 0.05, 0.05, true);
    // Placed in a second sub-layer so that the snapshot also catches items being gathered into the
    // first one before the width is checked.
    flash(square, 0.154, 0.05, true, 1);
    const auto before = items_by_sublayer();
    for (double bad : {0.0, -0.01, std::nan(""), double(INFINITY)}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(separate(clearance_op_cut, bad), clearance_status::failed);
        EXPECT_EQ(items_by_sublayer(), before);
        EXPECT_EQ(selected_count(), 2u);
        EXPECT_TRUE(step.changes.empty());
    }
}

TEST_F(pad_ops, SteppedAreasWithoutMarginsAreTheSelectionMinusTheOthers) {
    polygon(0, 0, 1, 1, true);
    polygon(2, 0, 3, 1, true);
    polygon(0.5, 0.4, 2.5, 0.6, false);  // crosses both selected pads
    item_list out;
    ASSERT_TRUE(layer->build_stepped_areas(0, 0, 0, out));
    // The bar spans x from 0.5 to 2.5 and is 0.2 high, so it covers 0.5 x 0.2 = 0.1 of each unit
    // square: 2.0 - 0.2 = 1.8 is left.
    EXPECT_NEAR(total_area(out), 2.0 - 2 * 0.5 * 0.2, 1e-6);
    for (const item_ptr& t : out) {
        EXPECT_EQ(t->kind(), item_kind_trace);
        EXPECT_EQ(t->dcode, nullptr);
    }
    EXPECT_EQ(layer->item_count(), 3);  // the layer is not changed
    EXPECT_EQ(selected_count(), 2u);
}

TEST_F(pad_ops, SteppedAreasKeepTheirMarginsAndDistances) {
    struct row {
        const char* name;
        double p1, p2, p3;
        double min_area, max_area;
        double x1, x2;  // expected extent in x
    } rows[] = {
        // Grown by p2 = 0.1 on every side, corners rounded.
        {"margin", 0.0, 0.1, 0.0, 1.2 * 1.2 - 0.04, 1.2 * 1.2 + 1e-6, -0.1, 1.1},
        // The part within p3 = 0.8 of the other pad (from x = 1.5) is cut away.
        {"distance", 0.0, 0.0, 0.8, 0.7 - 1e-4, 0.7 + 1e-4, 0.0, 0.7},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row starts from an empty layer, or the polygons of the row before would join the
        // selection.
        layer->clear();
        polygon(0, 0, 1, 1, true);
        polygon(1.5, 0, 2, 1, false);
        item_list out;
        ASSERT_TRUE(layer->build_stepped_areas(r.p1, r.p2, r.p3, out));
        ASSERT_FALSE(out.empty());
        EXPECT_GE(total_area(out), r.min_area);
        EXPECT_LE(total_area(out), r.max_area);
        geo_rect box;
        items_bounds_release(out, box);
        EXPECT_NEAR(box.x1, r.x1, 1e-4);
        EXPECT_NEAR(box.x2, r.x2, 1e-4);
    }
}

// The squares end at x = 1 and begin at x = 1.05. A margin of 0.05 closes gaps below 2 x 0.05 =
// 0.1, so this gap of 0.05 fills and one area results; with no margin there are two.
TEST_F(pad_ops, SteppedAreasBridgeGapsNarrowerThanTwiceTheLargerMargin) {
    struct row {
        const char* name;
        double p1;
        size_t areas;
    } rows[] = {{"no bridge", 0.0, 2}, {"bridged", 0.05, 1}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        layer->clear();
        polygon(0, 0, 1, 1, true);
        polygon(1.05, 0, 2.05, 1, true);
        item_list out;
        ASSERT_TRUE(layer->build_stepped_areas(r.p1, 0, 0, out));
        EXPECT_EQ(out.size(), r.areas);
        // Bridging may add area between the squares but must not take any from them.
        EXPECT_GE(total_area(out), 2.0 - 1e-6);
    }
}

TEST_F(pad_ops, SteppedAreasNeedASelection) {
    polygon(0, 0, 1, 1, false);
    item_list out;
    // Having nothing selected counts as success with no areas, whereas a margin that is no number
    // is refused even then.
    EXPECT_TRUE(layer->build_stepped_areas(0.1, 0.1, 0.1, out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(layer->build_stepped_areas(std::nan(""), 0, 0, out));
}

TEST_F(pad_ops, PadCutTurnsASelectedFlashIntoPieces) {
    const int32_t bar = rect_aperture(0.4, 0.05);
    gbr_item* f = flash(bar, 1.0, 1.0, true);
    gbr_item* other = flash(square, 3.0, 3.0, false);
    item_list removed, added;
    // The return value is 0 here and also where nothing gets cut, so the two lists are what tells
    // the outcomes apart.
    EXPECT_EQ(layer->cut_selected_pads(removed, added, 0.1, 0.01), 0);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].get(), f);
    ASSERT_GE(added.size(), 2u);
    // Cuts of 0.01 across the 0.05 wide bar.
    const double cuts = static_cast<double>(added.size() - 1);
    EXPECT_NEAR(total_area(added), 0.4 * 0.05 - cuts * 0.01 * 0.05, 2e-4);
    for (const item_ptr& t : added) {
        EXPECT_EQ(t->kind(), item_kind_trace);
        EXPECT_EQ(t->polarity, polarity_dark);
        EXPECT_EQ(t->dcode, nullptr);
        // The bar is 0.4 wide around x = 1, from 0.8 to 1.2, and no piece may reach beyond it.
        EXPECT_GE(t->bounds.x1, 0.8 - 1e-6);
        EXPECT_LE(t->bounds.x2, 1.2 + 1e-6);
    }
    const auto subs = items_by_sublayer();
    ASSERT_EQ(subs[0].size(), 1 + added.size());
    EXPECT_EQ(subs[0][0], other);
}

TEST_F(pad_ops, PathCutLeavesDashesOfTheDarkStrokesOnly) {
    gbr_sublayer& s = layer->first_sublayer();
    s.add_track_drawn(nullptr, 0, 0.01, {0, 0}, {1, 0});
    s.add_track_drawn(nullptr, 0, 0.01, {0, 1}, {1, 1});
    // Set after the track is added, which makes the stroke at y = 1 the clear one; the height of a
    // dash then tells which stroke it came from.
    s.items.back()->polarity = polarity_clear;
    s.selected = {s.items[0].get(), s.items[1].get()};
    item_list removed, added;
    EXPECT_EQ(layer->cut_selected_paths(removed, added, 0.2, 0.05), 0);
    // The clear stroke is taken out along with the dark one although it yields no dashes.
    EXPECT_EQ(removed.size(), 2u);
    ASSERT_GE(added.size(), 3u);
    for (const item_ptr& t : added) {
        EXPECT_EQ(t->polarity, polarity_dark);
        EXPECT_EQ(t->dcode, nullptr);
        EXPECT_LT(t->bounds.y2, 0.5);  // none from the clear stroke
    }
    EXPECT_EQ(layer->item_count(), static_cast<int32_t>(added.size()));
}

// Covers both ways of doing nothing: valid lengths without a selection, then bad lengths with one.
// Neither is reported as an error, so the lists, the item count and the selection have to show
// that the layer is untouched.
TEST_F(pad_ops, CutsWithoutSelectionOrWithBadLengthsChangeNothing) {
    flash(square, 0.05, 0.05, false);
    item_list removed, added;
    EXPECT_EQ(layer->cut_selected_pads(removed, added, 0.1, 0.01), 0);
    EXPECT_EQ(layer->cut_selected_paths(removed, added, 0.1, 0.01), 0);
    EXPECT_TRUE(removed.empty() && added.empty());

    layer->sublayers[0]->selected = {layer->sublayers[0]->items[0].get()};
    struct row {
        double length, gap;
    } rows[] = {{0, 0.01}, {-0.1, 0.01}, {std::nan(""), 0.01}, {0.1, 0}, {0.1, double(INFINITY)}};
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.length << " " << r.gap);
        EXPECT_EQ(layer->cut_selected_pads(removed, added, r.length, r.gap), 0);
        EXPECT_EQ(layer->cut_selected_paths(removed, added, r.length, r.gap), 0);
        EXPECT_TRUE(removed.empty() && added.empty());
        EXPECT_EQ(layer->item_count(), 1);
        EXPECT_EQ(selected_count(), 1u);
    }
}

}  // namespace

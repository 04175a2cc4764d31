// Pad separation and pad cuts against polycalc with probes
// (tests/boardcore/output/probing_polycalc.cpp): a failed gap query,
// polarity resolution or centre-line cut leaves the layer as it was, and the
// raster handed to the cutter holds palette index 2 inside and 0 outside.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "document/bindings/boardpaint_binding.h"
#include "document/bindings/polycalc_binding.h"
#include "dynlib/dynlib.h"
#include "fs/fs.h"
#include "output/centre_line_cuts.h"
#include "output/clearance_report.h"
#include "pad_layer_fixture.h"
#include "probing_polycalc.h"
#include "test_support.h"

using namespace dova::boardcore;
using dova::boardcore::test::pad_layer_fixture;

namespace {

// The module is bound as polycalc and then opened from the same path, so that the switches looked
// up here act on the library the layer calls. If either step fails, the pointers stay null and
// SetUp stops the test.
struct probes {
    dova::platform::dynamic_library lib;
    void (*set_failing)(bool, bool, bool) = nullptr;
    const probe_canvas_list* (*canvases)() = nullptr;
    void (*clear)() = nullptr;

    probes() {
        const auto path = dova::test::test_module("probing_polycalc.so");
        if (bind_polycalc_file(path.string()) != 0 || !lib.open(path)) return;
        // The casts are not checked by the compiler: the signatures here must match those of the
        // exported probe functions, or the calls are undefined.
        set_failing = reinterpret_cast<void (*)(bool, bool, bool)>(lib.symbol("probe_set_failing"));
        canvases = reinterpret_cast<const probe_canvas_list* (*)()>(lib.symbol("probe_canvases"));
        clear = reinterpret_cast<void (*)()>(lib.symbol("probe_clear"));
    }
};

probes& probe() {
    // Made on the first call and kept for the whole run, so the failure switches and recorded
    // canvases outlive a test and have to be reset around each one.
    static probes p;
    return p;
}

struct pad_probe : ::testing::Test, pad_layer_fixture {
    void SetUp() override {
        ASSERT_TRUE(probe().set_failing && probe().canvases && probe().clear);
        ASSERT_EQ(bind_boardpaint(), 0);
        probe().set_failing(false, false, false);
        probe().clear();
        square = rect_aperture(0.1, 0.1);
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when this pointer may be null.
        if (probe().set_failing) probe().set_failing(false, false, false);
    }
    dova::platform::temp_folder reports = dova::test::make_test_folder();
    int32_t square = 0;
};

TEST_F(pad_probe, FailedPolygonWorkLeavesTheLayerAsItWas) {
    struct row {
        const char* name;
        int32_t op;
        bool gaps, polarity;
        bool reported;  // the gaps were found before the failure
    } rows[] = {
        {"lines, gap query fails", clearance_op_lines, true, false, false},
        {"cut, gap query fails", clearance_op_cut, true, false, false},
        {"cut, polarity fails", clearance_op_cut, false, true, true},
    };
    flash(square, 0.05, 0.05, true);
    flash(square, 2.0, 2.0, false);
    // In a second sub-layer, so a failure that comes after items have been gathered into the first
    // would show in the snapshot.
    flash(square, 0.154, 0.05, true, 1);
    const auto before = items_by_sublayer();
    // The rows share one layer, step and report folder, which works because each failure must
    // change nothing. The row that leaves a report comes last, since its file would make the check
    // for no report fail in later rows.
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        probe().set_failing(r.gaps, r.polarity, false);
        EXPECT_EQ(layer->separate_pads(r.op, 0.01, step, reports.path()), clearance_status::failed);
        EXPECT_EQ(items_by_sublayer(), before);
        EXPECT_EQ(selected_count(), 2u);
        EXPECT_TRUE(step.changes.empty());
        EXPECT_EQ(std::filesystem::exists(reports.path() / "safechk.dis.pbn"), r.reported);
    }
    // The same layer separates once polycalc works.
    probe().set_failing(false, false, false);
    EXPECT_EQ(layer->separate_pads(clearance_op_cut, 0.01, step, reports.path()), clearance_status::done);
    EXPECT_EQ(step.changes.size(), 2u);
}

TEST_F(pad_probe, TouchingPadsAreCutFromOneRasterOfIndexTwoInside) {
    // Two 0.1 squares sharing an edge, and a clear hole in the second.
    flash(square, 0.05, 0.05, true);
    flash(square, 0.15, 0.05, true);
    gbr_item* hole = polygon(0.13, 0.03, 0.17, 0.07, true, polarity_clear);
    ASSERT_NE(hole, nullptr);
    item_list removed, added;
    layer->cut_selected_pads(removed, added, 0.05, 0.005);
    EXPECT_EQ(removed.size(), 3u);
    EXPECT_FALSE(added.empty());

    // The pads touch and the hole lies in one of them, so all three items share one canvas. The
    // count relies on SetUp having cleared earlier canvases.
    ASSERT_EQ(probe().canvases()->size(), 1u);
    const probe_canvas& c = probe().canvases()->front();
    const std::set<uint8_t> values(c.pixels.begin(), c.pixels.end());
    EXPECT_EQ(values, (std::set<uint8_t>{0, 2}));
    // The cutter's mapping: pixel (col, row) covers x1 - 5g + col g.
    const double g = std::sqrt(0.2 * 0.1 * raster_cell_factor);
    // The box starts at 0, so the margin is added before dividing; this keeps the indices of
    // nearby negative positions from going below zero. A position beyond the last pixel makes the
    // access throw.
    const auto at = [&](double x, double y) {
        const auto col = static_cast<size_t>((x + raster_margin_pixels * g) / g);
        const auto row = static_cast<size_t>((y + raster_margin_pixels * g) / g);
        return c.pixels.at(row * static_cast<size_t>(c.width) + col);
    };
    EXPECT_EQ(at(0.05, 0.05), 2);
    EXPECT_EQ(at(0.1, 0.09), 2);   // where the pads meet
    EXPECT_EQ(at(0.15, 0.05), 0);  // the hole
    EXPECT_EQ(at(0.15, 0.09), 2);
    EXPECT_EQ(at(-3 * g, 0.05), 0);  // margins
    EXPECT_EQ(at(0.2 + 3 * g, 0.1 + 3 * g), 0);
    size_t inside = 0;
    for (uint8_t v : c.pixels) inside += v == 2;
    // Pads of 0.02 less the 0.0016 hole leave 0.0184, divided by the area of a cell. The 3 %
    // allows for cells that an edge crosses.
    const double expected = (0.02 - 0.04 * 0.04) / (g * g);
    EXPECT_NEAR(static_cast<double>(inside), expected, 0.03 * expected);
}

TEST_F(pad_probe, FailedCutLeavesTheSelection) {
    flash(square, 0.05, 0.05, true);
    flash(square, 1.05, 0.05, true, 1);
    const auto before = items_by_sublayer();
    probe().set_failing(false, false, true);
    item_list removed, added;
    // The failure is not visible in the return value, which is 0 for a successful cut as well; the
    // empty lists and unchanged layer are the evidence.
    EXPECT_EQ(layer->cut_selected_pads(removed, added, 0.05, 0.005), 0);
    EXPECT_TRUE(removed.empty() && added.empty());
    EXPECT_EQ(items_by_sublayer(), before);
    EXPECT_EQ(selected_count(), 2u);
}

}  // namespace

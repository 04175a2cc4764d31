// The clearance check on small boards built in code, through the real
// polycalc.so: which pairs are found, the marker and cut lines drawn for
// them, the touching items set apart, the three variants and the
// processing function that runs the two-layer one, and a check the host
// stops through its progress callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/progress_stop.h"
#include "fs/fs.h"

#include "document/exports/check_exports.h"
#include "document/work/settings.h"
#include "model/gbr_item_trace.h"
#include "net_board.h"
#include "selection/clearance_check.h"

using namespace dova::boardcore;
using dova::test::mm;
using dova::test::net_board;

namespace {

constexpr double pad_d = 1.5;  // net_board's pad diameter [mm]

struct line_mm {
    double x1, y1, x2, y2;
    double length() const { return std::hypot(x2 - x1, y2 - y1); }
};

// The track items of the last layer of that name, in mm; null layer: none.
const gbr_layer* find_layer(const pcb_work& w, const char* name) {
    const gbr_layer* found = nullptr;
    for (const layer_ptr& l : w.layers)
        if (l->name == name) found = l.get();
    return found;
}
int count_layers(const pcb_work& w, const char* name) {
    int n = 0;
    for (const layer_ptr& l : w.layers) n += l->name == name;
    return n;
}
std::vector<line_mm> lines_of(const pcb_work& w, const char* name, double* pen_mm = nullptr) {
    std::vector<line_mm> out;
    const gbr_layer* l = find_layer(w, name);
    if (!l) return out;
    for (const auto& sub : l->sublayers)
        for (const item_ptr& item : sub->items) {
            const auto* t = dynamic_cast<const gbr_item_trace*>(item.get());
            const shape_track* s = t ? t->shape.payload_as<shape_track>() : nullptr;
            if (!s) continue;
            out.push_back({s->x1 * 25.4, s->y1 * 25.4, s->x2 * 25.4, s->y2 * 25.4});
            if (pen_mm) *pen_mm = s->w * 25.4;
        }
    return out;
}
std::vector<std::string> names_of(const pcb_work& w) {
    std::vector<std::string> out;
    for (const layer_ptr& l : w.layers) out.push_back(l->name);
    return out;
}

// The trace just added to the layer gets the group number.
void group_last(gbr_layer& l, int32_t group) {
    auto& t = dynamic_cast<gbr_item_trace&>(*l.first_sublayer().items.back());
    t.group = group;
}

struct board : net_board {
    gbr_layer& pads = layer(580, "PADS");
    gbr_layer& ready = layer(581, "ReadyPads");
};

TEST(ClearanceCheck, ClosePairGetsAMarkerAndACutAcrossTheMiddle) {
    board b;
    net_board::pad(b.pads, 0, 0);
    net_board::pad(b.pads, pad_d + 0.20, 0);
    ASSERT_EQ(b.w->check_clearance(0, nullptr, mm(0.25)), 1);
    EXPECT_EQ(names_of(*b.w), (std::vector<std::string>{"PADS", "ReadyPads", "safecheck", "safecut"}));
    double marker_pen = 0, cut_pen = 0;
    const std::vector<line_mm> markers = lines_of(*b.w, "safecheck", &marker_pen);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_NEAR(std::min(markers[0].x1, markers[0].x2), pad_d / 2, 1e-6);
    EXPECT_NEAR(std::max(markers[0].x1, markers[0].x2), pad_d / 2 + 0.20, 1e-6);
    EXPECT_NEAR(markers[0].y1, 0, 1e-6);
    EXPECT_NEAR(marker_pen, 0.0015 * 25.4, 1e-9);
    const std::vector<line_mm> cuts = lines_of(*b.w, "safecut", &cut_pen);
    ASSERT_EQ(cuts.size(), 1u);
    // On the perpendicular through the midpoint of the two nearest points.
    const double mid = pad_d / 2 + 0.10;
    EXPECT_NEAR(cuts[0].x1, mid, 1e-6);
    EXPECT_NEAR(cuts[0].x2, mid, 1e-6);
    EXPECT_GT(cuts[0].length(), 0.0);
    EXPECT_NEAR(cut_pen, 0.25, 1e-9);
}

TEST(ClearanceCheck, PairsAtTheGapAreReportedAndNotBeyond) {
    // Binary-exact sizes [in]: pads of 1/16 with 1/16 between them.
    struct row {
        const char* name;
        double extra;  // added to the spacing [in]
        size_t pairs;
    };
    for (const row& r : {row{"exactly the gap", 0.0, 1}, row{"a hair inside", -1e-6, 1},
                         row{"1e-6 beyond", 1e-6, 0}}) {
        SCOPED_TRACE(r.name);
        board b;
        b.w->shared_dcode_table.start(20, "C");
        ASSERT_TRUE(b.w->shared_dcode_table.add_circle(1, 0, 0, 0.0625));
        b.w->shared_dcode_table.commit();
        b.pads.first_sublayer().add_flash(20, polarity_dark, 0, 0, 0);
        b.pads.first_sublayer().add_flash(20, polarity_dark, 0.125 + r.extra, 0, 0);
        ASSERT_EQ(b.w->check_clearance(0, nullptr, 0.0625), 1);
        const std::vector<line_mm> markers = lines_of(*b.w, "safecheck");
        ASSERT_EQ(markers.size(), r.pairs);
        if (r.pairs) {
            EXPECT_NEAR(markers[0].length() / 25.4, 0.0625 + r.extra, 1e-9);
        }
        EXPECT_EQ(count_layers(*b.w, "safecut"), r.pairs ? 1 : 0);
    }
}

TEST(ClearanceCheck, TouchingItemsAreOneObjectCopiedApart) {
    board b;
    net_board::pad(b.pads, 0, 0);
    net_board::pad(b.pads, 1.0, 0);  // overlaps the first
    net_board::track(b.pads, 1.0, 0, 1.0, 5);
    ASSERT_EQ(b.w->check_clearance(0, nullptr, mm(2.0)), 1);
    EXPECT_EQ(names_of(*b.w), (std::vector<std::string>{"PADS", "ReadyPads", "ObjBounds Find", "safecheck"}));
    EXPECT_EQ(find_layer(*b.w, "ObjBounds Find")->item_count(), 3);
    EXPECT_TRUE(lines_of(*b.w, "safecheck").empty()) << "one region is never paired with itself";
}

TEST(ClearanceCheck, WhatAnEmptyOrSingleLayerGives) {
    board b;
    // No region: nothing ran, nothing added.
    EXPECT_EQ(b.w->check_clearance(0, nullptr, mm(0.25)), 0);
    EXPECT_EQ(b.w->layer_count(), 2);
    // Indices outside the list.
    for (const int32_t bad : {-5, 2, 99}) EXPECT_EQ(b.w->check_clearance(bad, nullptr, mm(0.25)), 0);
    EXPECT_EQ(b.w->check_clearance_two_layers(0, 7, mm(0.25), 1, 1), 0);
    EXPECT_EQ(b.w->layer_count(), 2);
    // One region: an empty marker layer and 1.
    net_board::pad(b.pads, 0, 0);
    EXPECT_EQ(b.w->check_clearance(0, nullptr, mm(0.25)), 1);
    EXPECT_EQ(names_of(*b.w), (std::vector<std::string>{"PADS", "ReadyPads", "safecheck"}));
    EXPECT_EQ(find_layer(*b.w, "safecheck")->item_count(), 0);
}

TEST(ClearanceCheck, PartToPartPairsOnlyAcrossTraceGroups) {
    board b;
    // Two placements whose pads come 0.2 mm close, and inside each a pair
    // closer still; two ungrouped flashes close to each other far away.
    net_board::track(b.ready, 0, 0, 0, 1);
    group_last(b.ready, 1);
    net_board::track(b.ready, 0.5, 0, 0.5, 1);
    group_last(b.ready, 1);
    net_board::track(b.ready, 0.5 + 0.3 + 0.2, 0, 1.0, 1);
    group_last(b.ready, 2);
    net_board::pad(b.ready, 20, 0);
    net_board::pad(b.ready, 20 + pad_d + 0.1, 0);
    ASSERT_EQ(b.w->check_clearance_ex(1, nullptr, mm(0.25)), 1);
    const std::vector<line_mm> markers = lines_of(*b.w, "safecheck");
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_NEAR(std::min(markers[0].x1, markers[0].x2), 0.65, 1e-6);
    EXPECT_NEAR(markers[0].length(), 0.2, 1e-6);
    // Every item's mark is its group number.
    std::vector<gbr_item*> items;
    b.ready.collect_items(items);
    std::vector<int32_t> marks;
    for (const gbr_item* i : items) marks.push_back(i->mark);
    EXPECT_EQ(marks, (std::vector<int32_t>{1, 1, 2, 0, 0}));
}

TEST(ClearanceCheck, PartToPartWithoutGroupsIsTheOneLayerCheck) {
    board a, b;
    for (board* x : {&a, &b}) {
        net_board::pad(x->ready, 0, 0);
        net_board::pad(x->ready, pad_d + 0.1, 0);
    }
    EXPECT_EQ(a.w->check_clearance_ex(1, nullptr, mm(0.25)), 1);
    EXPECT_EQ(b.w->check_clearance(1, nullptr, mm(0.25)), 1);
    EXPECT_EQ(names_of(*a.w), names_of(*b.w));
    EXPECT_EQ(lines_of(*a.w, "safecheck").size(), 1u);
    EXPECT_EQ(lines_of(*b.w, "safecheck").size(), 1u);
}

std::vector<std::string> stages;
void record_stage(const char* stage) { stages.push_back(stage); }
int32_t host_progress(int32_t) { return boardcore_progress_go_on; }

TEST(ClearanceCheck, ExportCodesChooseLayerAndVariant) {
    // -1 checks layer 0 (one layer, since the part-to-part variant is only
    // for layer 1); -2 layer 1 part to part: the ungrouped pair there is
    // never reported, while the one-layer check of layer 1 would report it.
    board b;
    net_board::pad(b.pads, 0, 0);
    net_board::pad(b.pads, pad_d + 0.1, 0);
    net_board::pad(b.ready, 0, 0);
    net_board::pad(b.ready, pad_d + 0.1, 0);
    net_board::track(b.ready, 30, 0, 30, 1);
    group_last(b.ready, 4);
    EXPECT_EQ(_get_chk_safe(b.w.get(), -1, nullptr, nullptr, mm(0.25), 0), 1);
    EXPECT_EQ(lines_of(*b.w, "safecheck").size(), 1u);
    const int32_t before = b.w->layer_count();
    stages.clear();
    host_status_callback = record_stage;
    EXPECT_EQ(_get_chk_safe(b.w.get(), -2, nullptr, host_progress, mm(0.25), 0), 1);
    host_status_callback = no_host_status;
    EXPECT_EQ(stages, std::vector<std::string>{"copper to copper"});
    EXPECT_EQ(host_progress_callback.load(), &host_progress) << "the host's callback becomes the document's";
    host_progress_callback = no_host_progress;
    EXPECT_EQ(b.w->layer_count(), before + 1) << "one new safecheck, no cut layer";
    EXPECT_TRUE(lines_of(*b.w, "safecheck").empty());
    EXPECT_EQ(_get_chk_safe(nullptr, 0, nullptr, nullptr, mm(0.25), 0), 0);
}

TEST(ClearanceCheck, TwoLayersWithAndWithoutCuts) {
    struct row {
        int32_t v, u;
        bool safecut;
    };
    for (const row& r : {row{0, 0, false}, row{1, 1, true}}) {
        SCOPED_TRACE(r.v);
        board b;
        gbr_layer& top = b.layer(11, "top");
        gbr_layer& other = b.layer(11, "other");
        net_board::pad(top, 0, 0);
        net_board::pad(top, pad_d + 0.1, 0);  // close on the same layer: not a two-layer pair
        net_board::pad(other, 0, pad_d + 0.2);
        ASSERT_EQ(b.w->check_clearance_two_layers(2, 3, mm(0.25), r.v, r.u), 1);
        const std::vector<line_mm> markers = lines_of(*b.w, "safecheck");
        ASSERT_EQ(markers.size(), 1u);
        EXPECT_NEAR(markers[0].length(), 0.2, 1e-6);
        EXPECT_EQ(count_layers(*b.w, "safecut"), r.safecut ? 1 : 0);
        EXPECT_EQ(count_layers(*b.w, "ObjBounds Find"), 0);
    }
}

TEST(ClearanceCheck, ProcessingFunctionWithEqualOrdersIsTheTwoLayerCheck) {
    board b;
    gbr_layer& top = b.layer(11, "top");
    gbr_layer& other = b.layer(11, "other");
    net_board::pad(top, 0, 0);
    net_board::pad(other, pad_d + 0.1, 0);
    const int32_t ints[] = {2, 3, 3, 3};
    const double doubles[] = {mm(0.25)};
    EXPECT_EQ(b.w->all_funs_type(201, ints, doubles, nullptr), 1);
    EXPECT_EQ(count_layers(*b.w, "cuts"), 0);
    EXPECT_EQ(count_layers(*b.w, "safecheck"), 1);
    EXPECT_EQ(lines_of(*b.w, "safecheck").size(), 1u);
}

TEST(ClearanceCheck, OverlapAcrossTwoLayersIsAFinding) {
    // Crossing tracks on two layers touch: a finding, marked.
    board b;
    gbr_layer& top = b.layer(11, "top");
    gbr_layer& other = b.layer(11, "other");
    net_board::track(top, -5, 0, 5, 0);
    net_board::track(other, 0, -5, 0, 5);
    ASSERT_EQ(b.w->check_clearance_two_layers(2, 3, mm(0.25), 1, 1), 1);
    EXPECT_EQ(lines_of(*b.w, "safecheck").size(), 1u);
}

TEST(ClearanceCheck, MarksOfTheRecords) {
    const std::vector<geo_rect> boxes = {{0, 0, 1, 1}, {1, 0, 2, 1}};
    const auto record = [](int32_t tag, int32_t first, int32_t second, geo_point p, geo_point q) {
        clearance_gap_record r;
        r.tag = r.tag2 = tag;
        r.first = first;
        r.second = second;
        r.first_point = p;
        r.second_point = q;
        r.distance = std::hypot(q.x - p.x, q.y - p.y);
        return r;
    };
    struct row {
        const char* name;
        clearance_gap_record r;
        bool cuts_allowed;
        size_t markers, cuts;
        bool cut_layer;
    };
    const std::vector<row> rows = {
        {"coincident points: zero-length marker, no cut", record(0, 1, 2, {1, 0.5}, {1, 0.5}), true, 1, 0, true},
        {"a gap: marker and cut", record(0, 1, 2, {0.95, 0.5}, {1.05, 0.5}), true, 1, 1, true},
        {"cuts not allowed", record(0, 1, 2, {0.95, 0.5}, {1.05, 0.5}), false, 1, 0, false},
        {"number outside the boxes: no cut", record(0, 1, 3, {0.95, 0.5}, {1.05, 0.5}), true, 1, 0, false},
        {"negative layer field: skipped", record(-1, 1, 2, {0.95, 0.5}, {1.05, 0.5}), true, 0, 0, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const clearance_marks m = plan_clearance_marks(std::span(&r.r, 1), boxes, 0.2, r.cuts_allowed);
        EXPECT_EQ(m.markers.size(), r.markers);
        EXPECT_EQ(m.cuts.size(), r.cuts);
        EXPECT_EQ(m.cut_layer, r.cut_layer);
    }
}

TEST(ClearanceCheck, ResultLayersMustFitUnderTheLimit) {
    // Touching items and a close pair need three result layers.
    struct row {
        int32_t layers_before;
        int32_t result;
    };
    for (const row& r : {row{1021, 1}, row{1022, 0}}) {
        SCOPED_TRACE(r.layers_before);
        board b;
        net_board::pad(b.pads, 0, 0);
        net_board::pad(b.pads, 1.0, 0);
        net_board::pad(b.pads, 1.0 + pad_d + 0.1, 0);
        while (b.w->layer_count() < r.layers_before) b.layer(0, "filler");
        const gbr_layer* last = b.w->layers.back().get();
        EXPECT_EQ(b.w->check_clearance(0, nullptr, mm(0.25)), r.result);
        EXPECT_EQ(b.w->layer_count(), r.result ? r.layers_before + 3 : r.layers_before);
        if (!r.result) {
            EXPECT_EQ(last->item_count(), 0) << "nothing lands on the last layer";
        }
    }
}

// The host's progress: records what it sees, stops at stop_at percent.
std::vector<int32_t> host_percents;
int32_t host_stop_at = 101;
int32_t stopping_progress(int32_t percent) {
    host_percents.push_back(percent);
    return percent >= host_stop_at ? boardcore_progress_stop : boardcore_progress_go_on;
}

std::string project_bytes(pcb_work& w, const dova::platform::temp_folder& folder, const char* name) {
    const std::string path = (folder.path() / name).string();
    if (w.save_project(path.c_str(), 0) != 0) return {};
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A check of a dense layer the host stops at 30 % adds nothing: the
// project bytes are those before the check and the export answers 0; the
// stop is forgotten, so the same check run on reports its pairs with
// percentages that only grow and end at 100.
TEST(ClearanceCheck, AStoppedCheckLeavesTheProjectBytesAsTheyWere) {
    board b;
    // 60 x 60 pads 0.2 mm apart: thousands of shapes, so the pair search
    // takes its grid road and reports as it goes.
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 60; ++j) net_board::pad(b.pads, i * (pad_d + 0.2), j * (pad_d + 0.2));
    const dova::platform::temp_folder folder;
    const std::string before = project_bytes(*b.w, folder, "before.dova");
    ASSERT_FALSE(before.empty());
    const int32_t layers_before = b.w->layer_count();

    host_percents.clear();
    host_stop_at = 30;
    EXPECT_EQ(_get_chk_safe(b.w.get(), 0, nullptr, stopping_progress, mm(0.25), 0), 0);
    ASSERT_FALSE(host_percents.empty());
    EXPECT_GE(host_percents.back(), 30) << "the check must have reached 30 %";
    EXPECT_LT(host_percents.back(), 100);
    EXPECT_EQ(b.w->layer_count(), layers_before);
    EXPECT_TRUE(project_bytes(*b.w, folder, "after.dova") == before) << "the stopped check changed the board";

    host_percents.clear();
    host_stop_at = 101;
    ASSERT_EQ(_get_chk_safe(b.w.get(), 0, nullptr, stopping_progress, mm(0.25), 0), 1);
    ASSERT_FALSE(host_percents.empty());
    EXPECT_TRUE(std::is_sorted(host_percents.begin(), host_percents.end()));
    EXPECT_EQ(host_percents.back(), 100);
    EXPECT_EQ(lines_of(*b.w, "safecheck").size(), 2u * 60 * 59);
}

}  // namespace

// The selection and processing operations through their flat shells, on
// documents of the host's factory with the built polycalc: the selection
// given back and the flashes selected, strokes joined into paths, arcs
// fitted by layer priority, trace names emptied, part arrays, and openings
// in large pads with their keep-out, checked against closed-form areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "common/pad_opening_params.h"
#include "edit_check.h"
#include "geometry/arc_fit.h"
#include "model/gbr_item_trace.h"
#include "output/operations/opening_pattern.h"
#include "selection_fixture.h"

extern "C" {
int32_t _d_select_netobj_s(void* work, int32_t index, void* record, int32_t op, double* out, double value, double,
                           double c2, double c3) noexcept;
int32_t _all_funs_type(void* work, int32_t type, int32_t* ints, double* doubles, void* texts) noexcept;
int32_t _select_test(void* work, int32_t op, const char*, const void*, int32_t, int32_t, void*) noexcept;
int32_t _get_pol_xor(void* work, void* params) noexcept;
}

using namespace dova::boardcore;
using dova::test::add_round;
using dova::test::broken_invariant;
using dova::test::host_document;
using dova::test::new_layer;
using dova::test::project_bytes;
using dova::test::select_every;
using dova::test::selected_count;

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double mm = 1.0 / 25.4;
constexpr int32_t code_select_flagged = 2, code_select_flashes = 3, code_join = 1010;

int32_t item_count(const gbr_layer& l) {
    int32_t n = 0;
    for (const auto& sub : l.sublayers) n += static_cast<int32_t>(sub->items.size());
    return n;
}

size_t step_count(const host_document& doc) { return doc->history.step_count(); }

// The ops and item counts of the current step's changes.
std::vector<std::pair<int32_t, size_t>> current_changes(const host_document& doc) {
    std::vector<std::pair<int32_t, size_t>> out;
    if (const edit_step* step = doc->history.step_at_index())
        for (const edit_change& c : step->changes) out.emplace_back(c.op, c.items.size());
    return out;
}

void sellec_do(const host_document& doc, int32_t code, double value) {
    const double v[2] = {};
    _EDIT_sellecDO(doc.handle, code, v, value);
}

// A trace without aperture holding the shape.
item_ptr bare_trace(shape_value shape) {
    auto t = std::make_shared<gbr_item_trace>(polarity_dark, nullptr, 0);
    t->shape = std::move(shape);
    t->update_bounds();
    return t;
}

item_ptr bare_track(geo_point a, geo_point b, double width) {
    shape_value s;
    s.set_track(width, 0.0, a, b, 0);
    return bare_trace(std::move(s));
}

struct documents : ::testing::Test {
    documents() { app_mode = app_mode_main; }
    void TearDown() override { EXPECT_EQ(broken_invariant(doc.handle), ""); }
    host_document doc;
};

// --- Select again, select every flash.

struct select_ops : documents {
    // An active layer of two flashes and a track, a hidden and a locked one
    // of one flash and one track each.
    select_ops() {
        gbr_layer& a = new_layer(*doc, "active");
        add_round(a, {0.1, 0.1});
        add_round(a, {0.5, 0.1});
        a.first_sublayer().add_line(a.dcode_table->find_or_make_round(0.01)->number(), polarity_dark, {0, 1}, {1, 1});
        for (const char* name : {"hidden", "locked"}) {
            gbr_layer& l = new_layer(*doc, name);
            add_round(l, {2, 2});
            l.first_sublayer().add_line(l.dcode_table->find_or_make_round(0.01)->number(), polarity_dark, {2, 3},
                                        {3, 3});
        }
        layer(3).visible = 0;
        layer(4).editable = 0;
    }
    gbr_layer& layer(size_t i) { return *doc->layers.at(i); }
    // The kinds of the selected items of the layer, in selection order.
    std::vector<int32_t> selected_kinds(size_t i) {
        std::vector<int32_t> out;
        for (const auto& sub : layer(i).sublayers)
            for (const gbr_item* item : sub->selected) out.push_back(item->kind());
        return out;
    }
};

TEST_F(select_ops, AllFlashesSelectsTheActiveLayersFlashesOnlyWithoutAStep) {
    // The hidden layer's track selected: hidden layers keep their selection.
    gbr_sublayer& hidden = *layer(3).sublayers[0];
    hidden.selected = {hidden.items[1].get()};
    const size_t steps = step_count(doc);
    sellec_do(doc, code_select_flashes, 0.0);
    EXPECT_EQ(selected_kinds(2), (std::vector<int32_t>{item_kind_flash, item_kind_flash}));
    EXPECT_EQ(selected_kinds(3), std::vector<int32_t>{item_kind_trace}) << "hidden layers keep theirs";
    EXPECT_TRUE(selected_kinds(4).empty()) << "locked layers take no part";
    EXPECT_EQ(step_count(doc), steps);
}

TEST_F(select_ops, SelectAgainGivesBackTheSelectionLastMarked) {
    // The track selected and marked, as the layer's selection operations
    // mark what they select; clearing drops the selection, not the marks.
    gbr_sublayer& active = *layer(2).sublayers[0];
    active.selected = {active.items[2].get()};
    active.mark_selected();
    _EDIT_sellectClear(doc.handle);
    ASSERT_EQ(selected_count(layer(2)), 0);
    const size_t steps = step_count(doc);
    sellec_do(doc, code_select_flagged, 0.0);
    EXPECT_EQ(selected_kinds(2), std::vector<int32_t>{item_kind_trace});
    EXPECT_EQ(selected_count(layer(3)) + selected_count(layer(4)), 0);
    EXPECT_EQ(step_count(doc), steps);
}

// --- Joining strokes.

struct join_ops : documents {
    join_ops() : l(new_layer(*doc, "lines")) {}
    void add(item_ptr item) {
        l.first_sublayer().add_items(item_list{std::move(item)});
    }
    gbr_layer& l;
};

TEST_F(join_ops, StrokesJoinByGapToleranceAndExactWidthGroups) {
    struct row {
        const char* name;
        double gap;        // between the first track's end and the second's start [in]
        double width_2;    // of the second track; the first is 0.01
        double tolerance;  // [in]
        std::vector<std::pair<int32_t, size_t>> changes;
        int32_t traces_after;
    };
    const std::vector<row> rows{
        {"ends within the tolerance: one path", 0.0005, 0.01, 0.001, {{1, 2}, {2, 1}}, 1},
        {"ends beyond it: each its own path, one step", 0.0005, 0.01, 0.0001, {{1, 2}, {2, 2}}, 2},
        {"widths 2e-9 apart: two groups of one, no step", 0.0, 0.01 + 2e-9, 0.001, {}, 2},
        {"widths 5e-10 apart: one group", 0.0, 0.01 + 5e-10, 0.001, {{1, 2}, {2, 1}}, 1},
        {"a tolerance of 0 changes nothing", 0.0, 0.01, 0.0, {}, 2},
        {"a tolerance that is not a number changes nothing", 0.0, 0.01, std::nan(""), {}, 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        host_document fresh;
        gbr_layer& lines = new_layer(*fresh, "lines");
        lines.first_sublayer().add_items(item_list{bare_track({0, 0}, {0.5, 0}, 0.01),
                                                   bare_track({0.5 + r.gap, 0}, {1, 0.2}, r.width_2)});
        select_every(lines);
        const std::string before = project_bytes(*fresh);
        const size_t steps = step_count(fresh);
        sellec_do(fresh, code_join, r.tolerance);
        EXPECT_EQ(item_count(lines), r.traces_after);
        if (r.changes.empty()) {
            EXPECT_EQ(step_count(fresh), steps);
            EXPECT_EQ(project_bytes(*fresh), before);
            continue;
        }
        EXPECT_EQ(current_changes(fresh), r.changes);
        _EDIT_UNDO(fresh.handle);
        EXPECT_EQ(project_bytes(*fresh), before) << "undo gives back the layer exactly";
        EXPECT_EQ(broken_invariant(fresh.handle), "");
    }
}

TEST_F(join_ops, JoinedPathsTakeTheFirstStrokesApertureAndOnlySelectedStrokesJoin) {
    const int32_t number = l.dcode_table->find_or_make_round(0.02)->number();
    gbr_sublayer& sub = l.first_sublayer();
    sub.add_line(number, polarity_dark, {0, 0}, {1, 0});
    sub.add_line(number, polarity_dark, {1, 0}, {1, 1});
    sub.add_line(number, polarity_dark, {1, 1}, {0, 1});  // left unselected
    sub.selected = {sub.items[0].get(), sub.items[1].get()};
    gbr_dcode* aperture = sub.items[0]->dcode;
    sellec_do(doc, code_join, 0.001);
    ASSERT_EQ(current_changes(doc), (std::vector<std::pair<int32_t, size_t>>{{1, 2}, {2, 1}}));
    const item_ptr joined = doc->history.step_at_index()->changes[1].items.front();
    EXPECT_EQ(joined->dcode, aperture);
    EXPECT_EQ(joined->dcode_number, number);
    const auto& path = static_cast<const gbr_item_trace&>(*joined).shape;
    ASSERT_NE(path.payload_as<shape_arc_polyline>(), nullptr);
    EXPECT_EQ(path.payload_as<shape_arc_polyline>()->count, 3);
    EXPECT_EQ(item_count(l), 2);
}

TEST_F(join_ops, ALoneStrokePerGroupOpensNoStep) {
    add(bare_track({0, 0}, {1, 0}, 0.01));
    add(bare_track({1, 0}, {2, 0}, 0.02));
    select_every(l);
    const size_t steps = step_count(doc);
    sellec_do(doc, code_join, 0.001);
    EXPECT_EQ(step_count(doc), steps);
    EXPECT_EQ(item_count(l), 2);
}

// --- Arcs fitted by layer priority.

// A polyline of 73 points on a circle of radius 0.2 about centre: arcs fit.
item_ptr circle_polyline(geo_point centre) {
    std::vector<geo_point> p;
    for (int k = 0; k <= 72; ++k) p.push_back({centre.x + 0.2 * std::cos(k * pi / 36), centre.y + 0.2 * std::sin(k * pi / 36)});
    shape_value s;
    s.set_polyline(p.data(), static_cast<int32_t>(p.size()), 0.01, 0, 0.0);
    return bare_trace(std::move(s));
}

// A zigzag no arc fits.
item_ptr zigzag() {
    const std::vector<geo_point> p{{0, 0}, {0.3, 0.3}, {0.6, 0}, {0.9, 0.3}};
    shape_value s;
    s.set_polyline(p.data(), 4, 0.01, 0, 0.0);
    return bare_trace(std::move(s));
}

bool holds_arcs(const gbr_layer& l) {
    for (const auto& sub : l.sublayers)
        for (const item_ptr& item : sub->items)
            if (const auto* t = dynamic_cast<const gbr_item_trace*>(item.get()); t && t->shape.payload_as<shape_arc_polyline>())
                return true;
    return false;
}

struct arc_ops : documents {
    // The two pad layers, then "ordinary" at index 2.
    arc_ops() { new_layer(*doc, "ordinary"); }
    gbr_layer& with_polyline(size_t index, item_ptr trace) {
        gbr_layer& l = *doc->layers.at(index);
        l.first_sublayer().add_items(item_list{std::move(trace)});
        select_every(l);
        return l;
    }
};

TEST_F(arc_ops, OnlyThePadsLayerIsConvertedAndUndoGivesThePolylinesBack) {
    ASSERT_EQ(doc->layers[0]->kind, layer_kind_pads);
    gbr_layer& pads = with_polyline(0, circle_polyline({1, 1}));
    gbr_layer& ordinary = with_polyline(2, circle_polyline({3, 1}));
    const std::string before = project_bytes(*doc);
    const size_t steps = step_count(doc);
    EXPECT_EQ(_select_test(doc.handle, 1, nullptr, nullptr, 0, 0, nullptr), 0);
    EXPECT_TRUE(holds_arcs(pads));
    EXPECT_FALSE(holds_arcs(ordinary));
    EXPECT_EQ(step_count(doc), steps + 1);
    _EDIT_UNDO(doc.handle);
    EXPECT_EQ(project_bytes(*doc), before);
}

TEST_F(arc_ops, OfTwoPadsLayersOnlyTheLaterIsTried) {
    new_layer(*doc, "pads 2", static_cast<int32_t>(layer_kind_pads));
    gbr_layer& first = with_polyline(0, circle_polyline({1, 1}));
    gbr_layer& later = with_polyline(3, circle_polyline({1, 1}));
    _select_test(doc.handle, 1, nullptr, nullptr, 0, 0, nullptr);
    EXPECT_TRUE(holds_arcs(later));
    EXPECT_FALSE(holds_arcs(first));
    EXPECT_EQ(current_changes(doc), (std::vector<std::pair<int32_t, size_t>>{{1, 1}, {2, 1}}));
}

TEST_F(arc_ops, NothingFittingRecordsNothing) {
    with_polyline(0, zigzag());
    const std::string before = project_bytes(*doc);
    const size_t steps = step_count(doc);
    _select_test(doc.handle, 1, nullptr, nullptr, 0, 0, nullptr);
    EXPECT_EQ(step_count(doc), steps);
    EXPECT_EQ(project_bytes(*doc), before);
}

TEST_F(arc_ops, TheNetObjectTypeStoresBothSettingsThenFits) {
    gbr_layer& pads = with_polyline(0, circle_polyline({1, 1}));
    const double tolerance = arc_fit_tolerance(), angle = arc_fit_max_angle();
    _d_select_netobj_s(doc.handle, 0, nullptr, -2003, nullptr, 0.0, 0.0, 0.0007, 10.0);
    EXPECT_EQ(arc_fit_tolerance(), 0.0007);
    EXPECT_EQ(arc_fit_max_angle(), 10.0);
    EXPECT_TRUE(holds_arcs(pads));
    set_arc_fit_tolerance(tolerance);
    set_arc_fit_max_angle(angle);
}

// --- Trace names emptied.

TEST_F(documents, ClearingNamesTouchesTheFirstLayersSelectedTracesOnly) {
    gbr_layer& other = new_layer(*doc, "other");
    gbr_layer& first = *doc->layers[0];
    for (gbr_layer* l : {&first, &other})
        for (int i = 0; i < 2; ++i) {
            item_ptr t = bare_track({0.0, 0.1 * i}, {1.0, 0.1 * i}, 0.01);
            static_cast<gbr_item_trace&>(*t).set_name("U" + std::to_string(i));
            l->first_sublayer().add_items(item_list{t});
        }
    const auto name = [](const gbr_layer& l, size_t i) {
        return static_cast<const gbr_item_trace&>(*l.sublayers[0]->items[i]).name();
    };
    doc->modified = 0;
    _select_test(doc.handle, 52, nullptr, nullptr, 0, 0, nullptr);
    EXPECT_EQ(name(first, 0), "U0") << "nothing selected, nothing changes";
    EXPECT_EQ(doc->modified, 0);
    first.sublayers[0]->selected = {first.sublayers[0]->items[1].get()};
    select_every(other);
    _select_test(doc.handle, 52, nullptr, nullptr, 0, 0, nullptr);
    EXPECT_EQ(name(first, 0), "U0");
    EXPECT_EQ(name(first, 1), "");
    EXPECT_EQ(name(other, 0), "U0") << "only the first layer";
    EXPECT_EQ(doc->modified, 1);
    // One layer alone: nothing.
    host_document single;
    new_layer(*single, "lines");
    single->layers.erase(single->layers.begin() + 1, single->layers.end());
    single->layers[0]->first_sublayer().add_items(item_list{bare_track({0, 0}, {1, 0}, 0.01)});
    auto& t = static_cast<gbr_item_trace&>(*single->layers[0]->sublayers[0]->items[0]);
    t.set_name("U9");
    select_every(*single->layers[0]);
    _select_test(single.handle, 52, nullptr, nullptr, 0, 0, nullptr);
    EXPECT_EQ(t.name(), "U9");
}

// --- Part arrays.

struct part_arrays : documents {
    part_arrays() {
        pcb_package& p = doc->packages.add_package("P");
        gbr_sublayer& pin = p.pin_sublayer(1, "1");
        pin.add_flash(doc->packages.dcode_table->find_or_make_round(0.05)->number(), polarity_dark, 0, 0, 0);
        pcb_package& q = doc->packages.add_package("Q");
        q.pin_sublayer(1, "1");
        doc->parts.emplace_back("U1", 1.0, 2.0, 0.0, &p, 0);
        doc->parts.emplace_back("U2", 5.0, 5.0, 0.0, &q, 0);
        pin.selected = {pin.items[0].get()};
    }
    int32_t funs(int32_t arrangement, std::array<double, 4> d) {
        int32_t ints[1] = {arrangement};
        return _all_funs_type(doc.handle, 50002, ints, d.data(), nullptr);
    }
};

TEST_F(part_arrays, ThreeColumnsTwoRowsGiveFiveCopiesInColumnOrder) {
    doc->modified = 0;
    EXPECT_EQ(funs(0, {0.5, 0.25, 3.0, 2.0}), 0);
    EXPECT_EQ(doc->selected_parts, std::vector<int32_t>{0});
    ASSERT_EQ(doc->parts.size(), 7u);
    const std::vector<geo_point> offsets{{0, 0.25}, {0.5, 0}, {0.5, 0.25}, {1.0, 0}, {1.0, 0.25}};
    for (size_t k = 0; k < offsets.size(); ++k) {
        const pcb_part& c = doc->parts[2 + k];
        EXPECT_EQ(c.name, "U1");
        EXPECT_EQ(c.package, doc->parts[0].package) << "the package is shared";
        EXPECT_DOUBLE_EQ(c.x, 1.0 + offsets[k].x);
        EXPECT_DOUBLE_EQ(c.y, 2.0 + offsets[k].y);
    }
    EXPECT_EQ(doc->modified, 1);
}

TEST_F(part_arrays, CountsRoundAndRefusalsChangeNothing) {
    struct row {
        const char* name;
        int32_t arrangement;
        std::array<double, 4> d;
        size_t parts_after;
    };
    const std::vector<row> rows{
        {"0.4 columns count as 1: one row copy", 0, {0.5, 0.25, 0.4, 2.0}, 3},
        {"arrangement 1 only rebuilds the selected parts", 1, {0.5, 0.25, 3.0, 2.0}, 2},
        {"a pitch that is not a number", 0, {std::nan(""), 0.25, 3.0, 2.0}, 2},
        {"an infinite count", 0, {0.5, 0.25, std::numeric_limits<double>::infinity(), 2.0}, 2},
        {"more than a million places", 0, {0.5, 0.25, 2000.0, 1000.0}, 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        doc->parts.erase(doc->parts.begin() + 2, doc->parts.end());
        doc->selected_parts = {1};
        funs(r.arrangement, r.d);
        EXPECT_EQ(doc->parts.size(), r.parts_after);
        const bool refused = r.arrangement == 0 && r.parts_after == 2;
        EXPECT_EQ(doc->selected_parts, refused ? std::vector<int32_t>{1} : std::vector<int32_t>{0});
    }
}

// --- Openings in large pads.

// The part of a disc of radius r about the origin below y and left of x,
// in closed form: the integral over the disc's vertical chords cut at y.
double disc_below_left(double r, double x, double y) {
    x = std::clamp(x, -r, r);
    y = std::clamp(y, -r, r);
    // The integral of the half chord sqrt(r^2 - t^2) from 0 to t.
    const auto half = [r](double t) { return (t * std::sqrt(r * r - t * t) + r * r * std::asin(t / r)) / 2; };
    const double s = std::sqrt(r * r - y * y);  // where the line y meets the circle
    // From a to min(x, b): whole chords (2 h) or chords cut at y (y + h).
    const auto whole = [&](double a, double b) { b = std::min(x, b); return b > a ? 2 * (half(b) - half(a)) : 0.0; };
    const auto cut = [&](double a, double b) { b = std::min(x, b); return b > a ? y * (b - a) + half(b) - half(a) : 0.0; };
    if (y < 0) return cut(-s, s);
    return whole(-r, -s) + cut(-s, s) + whole(s, r);
}

// The part of the disc (centre c, radius r) inside the box.
double disc_in_box(geo_point c, double r, const geo_rect& b) {
    const double x1 = b.x1 - c.x, x2 = b.x2 - c.x, y1 = b.y1 - c.y, y2 = b.y2 - c.y;
    return disc_below_left(r, x2, y2) - disc_below_left(r, x1, y2) - disc_below_left(r, x2, y1) +
           disc_below_left(r, x1, y1);
}

// The area an opening encloses, its arcs taken as arcs: the polygon of the
// arcs' end points plus each arc's segment beyond its chord. (The item's
// own area measures arcs along chords.)
double enclosed_area(const gbr_item& item) {
    const shape_value& shape = static_cast<const gbr_item_trace&>(item).shape;
    const auto* g = shape.payload_as<shape_arc_polygon>();
    if (!g) return item.area();  // whole circles and polygons are measured exactly
    std::vector<geo_point> corners;
    double segments = 0.0;
    for (int32_t k = 0; k < g->count; ++k) {
        const arc_vertex& v = g->vertices[k];
        const double r = v.diameter / 2, a = v.start_angle * pi / 180, e = v.end_angle * pi / 180;
        corners.push_back({v.x + r * std::cos(a), v.y + r * std::sin(a)});
        corners.push_back({v.x + r * std::cos(e), v.y + r * std::sin(e)});
        segments += r * r / 2 * ((e - a) - std::sin(e - a));
    }
    double twice = 0.0;
    for (size_t i = 0; i < corners.size(); ++i) {
        const geo_point p = corners[i], q = corners[(i + 1) % corners.size()];
        twice += p.x * q.y - q.x * p.y;
    }
    return std::fabs(twice / 2 + segments);
}

// An item's own area measures arcs along chords within 0.0005 mm of them,
// so a circle's part reads at most its perimeter times that short:
// 2 x 0.0005 mm / r of the circle's area.
double chord_share(double r) { return 2 * 0.0005 * mm / r; }

double total_area(const item_list& items) {
    double a = 0.0;
    for (const item_ptr& item : items) a += item->area();
    return a;
}

struct openings : documents {
    // "pads": a 2 x 1 mm rectangle pad centred at (1, 1) and a small
    // unselected flash beside it; "vias": one round via of 0.3 mm under the
    // pad's centre.
    openings() : pads(new_layer(*doc, "pads")), vias(new_layer(*doc, "vias")) {
        shape_value pad;
        pad.set_center_rect({1.0, 1.0}, 2 * mm, 1 * mm);
        pads.first_sublayer().add_items(item_list{bare_trace(std::move(pad))});
        select_every(pads);
        add_round(vias, {1.0, 1.0}, 0.3 * mm);
    }
    pad_opening_params request(int32_t kind, double size, double gap) const {
        pad_opening_params p;
        p.opening_kind = kind;
        p.opening_size = size;
        p.opening_gap = gap;
        return p;
    }
    int32_t run(pad_opening_params p) { return _get_pol_xor(doc.handle, &p); }
    const item_list& added() const { return doc->history.step_at_index()->changes.at(1).items; }
    gbr_layer& pads;
    gbr_layer& vias;
    const double pad_area = 2 * mm * 1 * mm;
};

TEST_F(openings, RoundOpeningsAreClippedCirclesWhoseAreaIsTheClosedForm) {
    // The Part's step on the fixture's 2 x 1 mm pad: of the 5 x 3 circles
    // of pitch 0.7 mm about (cx, cy - 0.35 mm), the middle three columns of
    // the upper two rows meet the pad; one deletion, six additions, and
    // undo gives the pad back.
    const std::string before = project_bytes(*doc);
    pad_opening_params p = request(1, 0.5 * mm, 0.2 * mm);
    p.source_layer = 77;
    EXPECT_EQ(_get_pol_xor(doc.handle, &p), 0);
    EXPECT_EQ(p.source_layer, 2);
    ASSERT_EQ(current_changes(doc), (std::vector<std::pair<int32_t, size_t>>{{1, 1}, {2, 6}}));
    _EDIT_UNDO(doc.handle);
    EXPECT_EQ(project_bytes(*doc), before);

    // The area the openings enclose against the circles' overlaps with the
    // pad in closed form. polycalc clips on a micro-inch grid, so the pads'
    // edges are given on it: the Part's pad in inches (0.0787 x 0.0394, its
    // circles cut by the long edges only), and a larger pad whose pattern
    // holds whole circles, circles cut by one edge and circles cut at a
    // corner.
    struct row {
        const char* name;
        double width, height;  // [in]
        size_t pieces;
    };
    const double size = 0.5 * mm, pitch = 0.7 * mm, r = size / 2;
    for (const row& t : {row{"the Part's pad", 0.0787, 0.0394, 6}, row{"whole, cut and corner", 0.15, 0.09, 24}}) {
        SCOPED_TRACE(t.name);
        host_document fresh;
        gbr_layer& l = new_layer(*fresh, "pads");
        shape_value pad;
        pad.set_center_rect({1.0, 1.0}, t.width, t.height);
        l.first_sublayer().add_items(item_list{bare_trace(std::move(pad))});
        select_every(l);
        pad_opening_params q = request(1, size, pitch - size);
        _get_pol_xor(fresh.handle, &q);
        const item_list& made = fresh->history.step_at_index()->changes.at(1).items;
        EXPECT_EQ(made.size(), t.pieces);
        // The pattern of the Part, placed here independently.
        const geo_rect box{1.0 - t.width / 2, 1.0 - t.height / 2, 1.0 + t.width / 2, 1.0 + t.height / 2};
        const int nx = static_cast<int>(t.width / pitch), ny = static_cast<int>(t.height / pitch);
        const double x0 = 1.0 - (nx % 2 ? pitch / 2 : 0.0), y0 = 1.0 - (ny % 2 ? pitch / 2 : 0.0);
        double expected = 0.0;
        for (int i = -(nx / 2 + 1); i <= nx / 2 + 1; ++i)
            for (int j = -(ny / 2 + 1); j <= ny / 2 + 1; ++j)
                expected += disc_in_box({x0 + i * pitch, y0 + j * pitch}, r, box);
        double enclosed = 0.0;
        for (const item_ptr& item : made) {
            enclosed += enclosed_area(*item);
            EXPECT_GE(item->bounds.x1, box.x1 - 1e-9);
            EXPECT_LE(item->bounds.x2, box.x2 + 1e-9);
            EXPECT_GE(item->bounds.y1, box.y1 - 1e-9);
            EXPECT_LE(item->bounds.y2, box.y2 + 1e-9);
        }
        EXPECT_NEAR(enclosed / expected, 1.0, 1e-6);
    }
}

TEST_F(openings, SquaresAndHexagonsLieInsideThePad) {
    for (const int32_t kind : {opening_square, opening_hexagon}) {
        SCOPED_TRACE(kind);
        host_document fresh;
        gbr_layer& l = new_layer(*fresh, "pads");
        shape_value pad;
        pad.set_center_rect({1.0, 1.0}, 2 * mm, 1 * mm);
        l.first_sublayer().add_items(item_list{bare_trace(std::move(pad))});
        select_every(l);
        pad_opening_params p = request(kind, 0.2 * mm, 0.1 * mm);
        _get_pol_xor(fresh.handle, &p);
        const item_list& made = fresh->history.step_at_index()->changes.at(1).items;
        ASSERT_GT(made.size(), 10u);
        for (const item_ptr& item : made) {
            EXPECT_GE(item->bounds.x1, 1.0 - mm - 1e-7);
            EXPECT_LE(item->bounds.x2, 1.0 + mm + 1e-7);
            EXPECT_GE(item->bounds.y1, 1.0 - 0.5 * mm - 1e-7);
            EXPECT_LE(item->bounds.y2, 1.0 + 0.5 * mm + 1e-7);
        }
        // Openings of 0.2 mm at a pitch of 0.3 mm cover (2/3)^2 of the pad
        // (squares) or the hexagons' share of their cells, 0.444: well
        // under the pad, well over nothing.
        EXPECT_NEAR(total_area(made) / pad_area, 4.0 / 9.0, 0.08);
    }
}

TEST_F(openings, RoundOpeningsKeepClearOfTheGrownKeepOutObjects) {
    // The via of 0.3 mm under the pad's centre, grown by 0.1 mm on every
    // side, bites a lens out of each of the two openings above and below
    // it, 0.35 mm from its centre; the openings further out stay whole.
    pad_opening_params p = request(1, 0.5 * mm, 0.2 * mm);
    p.keepout_layer = 3;
    p.keepout_gap = 0.1 * mm;
    run(p);
    const double r = 0.25 * mm, via_r = 0.25 * mm, d = 0.35 * mm, pitch = 0.7 * mm;
    const geo_rect box{1.0 - mm, 1.0 - 0.5 * mm, 1.0 + mm, 1.0 + 0.5 * mm};
    double expected = 0.0;
    for (int i = -2; i <= 2; ++i)
        for (int j = -1; j <= 1; ++j) expected += disc_in_box({1.0 + i * pitch, 1.0 - d + j * pitch}, r, box);
    // Two circles of equal radius r, centres d apart, share a lens.
    const double lens = 2 * r * r * std::acos(d / (2 * r)) - d / 2 * std::sqrt(4 * r * r - d * d);
    expected -= 2 * lens;
    double enclosed = 0.0;
    for (const item_ptr& item : added()) enclosed += enclosed_area(*item);
    // The keep-out enters polycalc as chords of its circle.
    EXPECT_NEAR(enclosed, expected, chord_share(via_r) * pi * via_r * via_r);
    EXPECT_LT(enclosed, expected + 2 * lens * 0.5) << "the lenses are cut out";
}

TEST_F(openings, APadTooSmallForOneOpeningIsRemovedInTheStep) {
    run(request(1, 1 * mm, 0.2 * mm));
    EXPECT_EQ(current_changes(doc), (std::vector<std::pair<int32_t, size_t>>{{1, 1}, {2, 0}}));
    EXPECT_EQ(item_count(pads), 0);
    _EDIT_UNDO(doc.handle);
    EXPECT_EQ(item_count(pads), 1);
}

TEST_F(openings, KeepOutObjectsAreSubtractedGrownByTheClearance) {
    struct row {
        const char* name;
        int32_t kind;
        int32_t keepout;  // -2: the layer count (the pad layer itself)
        double gap;       // [mm]
        double min_size;  // [mm]
        double expected;  // area [sq in]
        std::vector<int32_t> reports;  // to the host's progress: one 0 before each object grown
    };
    static std::vector<int32_t> reported;
    host_progress_callback = [](int32_t percent) {
        reported.push_back(percent);
        return int32_t{0};
    };
    const double grown = pi * std::pow((0.15 + 0.1) * mm, 2);
    const double beside = pi * std::pow(0.1 * mm, 2) / 2;  // half of the flash beside lies on the pad
    const std::vector<row> rows{
        {"no pattern: the pad less the grown via", 0, 3, 0.1, 0.0, pad_area - grown, {0}},
        {"kind 7 subtracts only", 7, 3, 0.1, 0.0, pad_area - grown, {0}},
        {"no keep-out layer: the pad as it was", 0, -1, 0.1, 0.0, pad_area, {}},
        {"a via under the least size is ignored, not grown", 0, 3, 0.1, 0.35, pad_area, {}},
        {"the layer count: the pad layer's unselected items", 0, -2, 0.0, 0.0, pad_area - beside, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        reported.clear();
        host_document fresh;
        gbr_layer& l = new_layer(*fresh, "pads");
        shape_value pad;
        pad.set_center_rect({1.0, 1.0}, 2 * mm, 1 * mm);
        l.first_sublayer().add_items(item_list{bare_trace(std::move(pad))});
        select_every(l);
        add_round(l, {1.0, 1.0 + 0.5 * mm}, 0.2 * mm);  // unselected, its centre on the long edge
        add_round(new_layer(*fresh, "vias"), {1.0, 1.0}, 0.3 * mm);
        pad_opening_params p = request(r.kind, 0.0, 0.0);
        p.keepout_layer = r.keepout == -2 ? fresh->layer_count() : r.keepout;
        p.keepout_gap = r.gap * mm;
        p.min_keepout_size = r.min_size * mm;
        _get_pol_xor(fresh.handle, &p);
        const edit_step* step = fresh->history.step_at_index();
        ASSERT_NE(step, nullptr);
        // The subtracted circle's chords may leave up to its chord share of
        // its area behind.
        const double via_r = (0.15 + r.gap) * mm;
        EXPECT_NEAR(total_area(step->changes.at(1).items), r.expected, chord_share(via_r) * pi * via_r * via_r);
        EXPECT_EQ(reported, r.reports);
        EXPECT_EQ(broken_invariant(fresh.handle), "");
    }
    host_progress_callback = nullptr;
}

TEST_F(openings, RefusedRequestsChangeNothing) {
    struct row {
        const char* name;
        pad_opening_params p;
    };
    const double nan = std::nan("");
    auto with = [this](int32_t kind, double size, double gap, double keepout_gap) {
        pad_opening_params p = request(kind, size, gap);
        p.keepout_gap = keepout_gap;
        return p;
    };
    const std::vector<row> rows{
        {"size not a number", with(1, nan, 0.2 * mm, 0.0)},
        {"gap infinite", with(2, 0.5 * mm, std::numeric_limits<double>::infinity(), 0.0)},
        {"clearance not a number", with(0, 0.0, 0.0, nan)},
        {"a pattern of size 0", with(3, 0.0, 0.2 * mm, 0.0)},
        {"a pitch of 0", with(1, 0.5 * mm, -0.5 * mm, 0.0)},
        {"1e-7 in openings ask for too many", with(1, 1e-7, 0.0, 0.0)},
    };
    const std::string before = project_bytes(*doc);
    const size_t steps = step_count(doc);
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        run(r.p);
        EXPECT_EQ(project_bytes(*doc), before);
        EXPECT_EQ(step_count(doc), steps);
    }
    // Nothing selected anywhere: the source layer is 0 and nothing changes.
    _EDIT_sellectClear(doc.handle);
    pad_opening_params p = request(1, 0.5 * mm, 0.2 * mm);
    p.source_layer = 5;
    _get_pol_xor(doc.handle, &p);
    EXPECT_EQ(p.source_layer, 0);
    EXPECT_EQ(step_count(doc), steps);
}

TEST_F(openings, TheRecordIsReadAtItsOwnOffsets) {
    // The record as the host lays it out, built byte by byte.
    std::array<unsigned char, 72> bytes{};
    const auto put = [&](size_t at, auto v) { std::memcpy(bytes.data() + at, &v, sizeof v); };
    put(0, int32_t{-9});
    put(12, int32_t{1});
    put(16, 0.5 * mm);
    put(24, 0.2 * mm);
    put(32, int32_t{-1});
    put(60, int32_t{0});
    EXPECT_EQ(_get_pol_xor(doc.handle, bytes.data()), 0);
    int32_t source = -1;
    std::memcpy(&source, bytes.data(), sizeof source);
    EXPECT_EQ(source, 2);
    EXPECT_EQ(current_changes(doc), (std::vector<std::pair<int32_t, size_t>>{{1, 1}, {2, 6}}));
}

TEST_F(openings, TurnedPadsTurnTheirPattern) {
    // The pad turned by 30 degrees about its centre, as a polygon.
    host_document turned;
    gbr_layer& l = new_layer(*turned, "pads");
    const double c = std::cos(pi / 6), s = std::sin(pi / 6);
    std::vector<geo_point> corners;
    for (const auto& [u, v] : std::array<std::pair<double, double>, 4>{{{-1, -0.5}, {1, -0.5}, {1, 0.5}, {-1, 0.5}}})
        corners.push_back({1.0 + (u * c - v * s) * 4 * mm, 1.0 + (u * s + v * c) * 4 * mm});
    l.first_sublayer().add_polygon(polarity_dark, corners.data(), 4);
    select_every(l);
    const opening_frame f = pad_frame(static_cast<const gbr_item_trace&>(*l.sublayers[0]->items[0]).shape, true);
    EXPECT_NEAR(std::fmod(f.angle, 180.0), 30.0, 1e-6);
    pad_opening_params p = request(2, 0.5 * mm, 0.2 * mm);
    p.auto_angle = 1;
    _get_pol_xor(turned.handle, &p);
    // Whole squares lie inside: their sides run at 30 degrees.
    int whole = 0;
    for (const item_ptr& item : turned->history.step_at_index()->changes.at(1).items) {
        if (std::fabs(item->area() - 0.25 * mm * mm) > 1e-9) continue;
        ++whole;
        const auto* poly = static_cast<const gbr_item_trace&>(*item).shape.payload_as<shape_polygon>();
        ASSERT_NE(poly, nullptr);
        const geo_point a = poly->points[0], b = poly->points[1];
        const double angle = std::fmod(std::atan2(b.y - a.y, b.x - a.x) * 180 / pi + 360.0, 90.0);
        EXPECT_NEAR(angle, 30.0, 1e-3);
    }
    EXPECT_GE(whole, 10);
}

TEST(OpeningPattern, SquaresAndHexagonsHaveNeighbouringCentresOnePitchApart) {
    const opening_frame f{{0.5, 0.25}, 0.4, 0.2, 0.0};
    for (const int32_t kind : {opening_square, opening_hexagon}) {
        SCOPED_TRACE(kind);
        const opening_pattern pattern{kind, 0.03, 0.05, false};
        Tbase_shapeEx out;
        pattern.place(f, out);
        ASSERT_EQ(static_cast<double>(out.size()), pattern.count(f));
        std::vector<geo_point> centres;
        for (int32_t i = 0; i < out.size(); ++i) {
            const geo_rect b = out.at(i).get_bounds();
            centres.push_back({(b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2});
            // Across flats (a hexagon's height) and a square's side: the size.
            EXPECT_NEAR(b.y2 - b.y1, 0.03, 1e-12);
        }
        for (size_t i = 0; i < centres.size(); ++i) {
            double nearest = 1e9;
            for (size_t k = 0; k < centres.size(); ++k)
                if (k != i) nearest = std::min(nearest, std::hypot(centres[k].x - centres[i].x, centres[k].y - centres[i].y));
            EXPECT_NEAR(nearest, 0.05, 1e-12);
        }
        // The pattern covers the pad.
        geo_rect all;
        out.get_bounds(all);
        EXPECT_LE(all.x1, 0.3);
        EXPECT_GE(all.x2, 0.7);
        EXPECT_LE(all.y1, 0.15);
        EXPECT_GE(all.y2, 0.35);
    }
}

}  // namespace

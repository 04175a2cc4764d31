// The edit codes on a layer: moving the selection to another layer, outline
// lines and polygons, the fill of closed zero-width outlines (through the
// built polycalc), each recording what undo needs, so that applying the
// recorded changes backwards gives the layer's outline back; a vertex
// deleted at a point; copies into the layer's table, the pad made from an
// outline, snap points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "document/history/edit_change.h"
#include "geometry/shape_list.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_layer.h"
#include "output/polycalc_operations.h"
#include "recording_boardpaint.h"

using namespace dova::boardcore;
using dova::test::recording_boardpaint;

namespace {

uint32_t first_colour() { return 0; }

void fill_table(gbr_dcode_table& t) {
    t.start(10, "C");
    t.add_circle(1, 0, 0, 0.1);
    t.commit();
    t.start(11, "R");
    t.add_rect(1, 0, 0, 0.2, 0.2);
    t.commit();
}

struct layer_edit : ::testing::Test {
    layer_edit() { fill_table(table); }
    gbr_dcode_table table;
    std::shared_ptr<gbr_layer> layer = std::make_shared<gbr_layer>("L", &table, first_colour);
    edit_step step;
};

// Undo by hand: the added items out, the taken ones back.
void apply_backwards(gbr_layer& layer, const edit_step& step) {
    for (const size_t i : step.undo_order()) {
        const edit_change& c = step.changes[i];
        if (c.op == edit_op_added) {
            layer.remove_items(nullptr, c.items);
        } else if (c.op == edit_op_taken_out) {
            layer.add_items(nullptr, c.items);
        }
    }
}

// The two recorded changes of an edit: op 1 with the taken items, then
// op 2 with the new ones, both naming the layer.
void expect_recorded(const edit_step& step, const gbr_layer& layer, const item_list& taken) {
    ASSERT_EQ(step.changes.size(), 2u);
    EXPECT_EQ(step.changes[0].op, edit_op_taken_out);
    EXPECT_EQ(step.changes[0].items, taken);
    EXPECT_EQ(step.changes[1].op, edit_op_added);
    EXPECT_EQ(step.changes[0].layer.get(), &layer);
    EXPECT_EQ(step.changes[1].layer.get(), &layer);
}

void expect_outline_restored(gbr_layer& layer, const edit_step& step, const Tbase_shapeEx& before) {
    apply_backwards(layer, step);
    Tbase_shapeEx after;
    layer.get_outline(after);
    EXPECT_TRUE(after.equals(before));
    EXPECT_EQ(after.tags(), before.tags());
}

void add_zero_width_path(gbr_sublayer& s, const std::vector<geo_point>& points) {
    for (size_t i = 0; i + 1 < points.size(); ++i) s.add_track_drawn(nullptr, 0, 0.0, points[i], points[i + 1]);
}

void select_all_of(gbr_sublayer& s, size_t from) {
    s.selected.clear();
    for (size_t i = from; i < s.items.size(); ++i) s.selected.push_back(s.items[i].get());
}

double pen_width(const gbr_item& item) {
    const shape_value& s = static_cast<const gbr_item_trace&>(item).shape;
    if (const auto* t = s.payload_as<shape_track>()) return t->w;
    if (const auto* p = s.payload_as<shape_polyline>()) return p->w;
    if (const auto* p = s.payload_as<shape_arc_polyline>()) return p->width;
    return -1.0;
}

const std::vector<geo_point> unit_square{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};

}  // namespace

TEST_F(layer_edit, MovingToALayerWithoutSubLayersMakesOneNamedEmpty) {
    gbr_sublayer& s = layer->add_sublayer("a");
    s.add_flash(10, polarity_dark, 0, 0, 0);
    s.add_flash(10, polarity_dark, 1, 0, 0);
    gbr_item* moving = s.items[1].get();
    gbr_layer target("T", &table, first_colour);

    layer->move_selected_to_layer(nullptr, target);  // nothing selected
    EXPECT_TRUE(target.sublayers.empty());

    target.visible = 0;
    s.selected = {moving};
    recording_boardpaint paint;
    layer->move_selected_to_layer(recording_boardpaint::handle(), target);
    ASSERT_EQ(target.sublayers.size(), 1u);
    EXPECT_EQ(target.sublayers[0]->name, "");
    ASSERT_EQ(target.sublayers[0]->items.size(), 1u);
    EXPECT_EQ(target.sublayers[0]->items[0].get(), moving);
    EXPECT_EQ(s.items.size(), 1u);
    // Taken off the source's image, drawn into the hidden target in colour 0.
    for (const auto& c : paint.calls())
        if (c.entry == "setC") {
            EXPECT_EQ(c.value, 0);
        }
    EXPECT_EQ(paint.flashes().size(), 2u);
}

TEST_F(layer_edit, OutlineLinesAndPolygonsRecordWhatUndoNeeds) {
    ASSERT_EQ(bind_polycalc_operations(), 0);
    for (const bool lines : {true, false}) {
        SCOPED_TRACE(lines ? "outline lines (1008)" : "polygons (70001)");
        auto l = std::make_shared<gbr_layer>("L", &table, first_colour);
        gbr_sublayer& s = l->add_sublayer("a");
        s.add_flash(10, polarity_dark, 5, 5, 0);  // stays
        s.add_flash(11, polarity_dark, 0, 0, 0);
        s.add_line(10, polarity_dark, {1, 0}, {2, 0});
        Tbase_shapeEx before;
        l->get_outline(before);
        const item_list taken{s.items[1], s.items[2]};
        edit_step e;
        if (lines) {
            l->convert_selected_to_outline_lines(nullptr, e);  // nothing selected
            EXPECT_TRUE(e.changes.empty());
        }
        select_all_of(s, 1);
        lines ? l->convert_selected_to_outline_lines(nullptr, e) : l->convert_selected_to_polygons(nullptr, e);
        expect_recorded(e, *l, taken);
        const item_list& made = e.changes[1].items;
        ASSERT_EQ(made.size(), 2u);
        EXPECT_EQ(s.items.size(), 3u);
        EXPECT_TRUE(s.selected.empty());
        for (const item_ptr& item : made) {
            EXPECT_EQ(item->kind(), item_kind_trace);
            EXPECT_EQ(item->polarity, polarity_dark);
            if (lines) {
                EXPECT_EQ(pen_width(*item), 0.0);
            }
        }
        if (!lines) {
            // The pad and the round-ended track as the regions they cover.
            EXPECT_NEAR(made[0]->area(), 0.04, 1e-9);
            EXPECT_NEAR(made[1]->area(), 0.1 + M_PI * 0.05 * 0.05, 1e-4);
        }
        expect_outline_restored(*l, e, before);
    }
}

TEST_F(layer_edit, ClosedZeroWidthOutlinesBecomeFilledPolygons) {
    ASSERT_EQ(bind_polycalc_operations(), 0);
    struct row {
        const char* name;
        std::vector<std::vector<geo_point>> paths;
        std::vector<double> areas;  // per new trace; -1: a zero-width line
    };
    const std::vector<row> rows{
        {"unit square", {unit_square}, {1.0}},
        {"one open line", {{{0, 0}, {1, 0}}}, {-1}},
        // The line lies inside the square's enclosed area but is a group of
        // its own: it comes back as a line.
        {"square and a line inside it", {unit_square, {{0.3, 0.5}, {0.7, 0.5}}}, {1.0, -1}},
        {"two nested squares", {unit_square, {{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}, {0.25, 0.25}}},
         {1.0, 0.25}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        auto l = std::make_shared<gbr_layer>("L", &table, first_colour);
        gbr_sublayer& s = l->add_sublayer("a");
        s.add_flash(10, polarity_dark, 5, 5, 0);
        for (const auto& path : r.paths) add_zero_width_path(s, path);
        select_all_of(s, 0);  // the flash is selected too, and stays
        Tbase_shapeEx before;
        l->get_outline(before);
        const item_list taken(s.items.begin() + 1, s.items.end());
        edit_step e;
        EXPECT_EQ(l->grow_merge_shrink_selected(e, 0.01), static_cast<int32_t>(r.areas.size()));
        expect_recorded(e, *l, taken);
        EXPECT_TRUE(s.selected.empty());
        const item_list& made = e.changes[1].items;
        ASSERT_EQ(made.size(), r.areas.size());
        // Polygons by area, lines as -1: the order of the holes is the union's.
        std::vector<double> got;
        for (const item_ptr& item : made) {
            EXPECT_EQ(item->polarity, polarity_dark);
            const bool line = std::fabs(pen_width(*item)) < 1e-12;
            got.push_back(line ? -1.0 : item->area());
        }
        std::vector<double> want = r.areas;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4);
        if (r.areas == std::vector<double>{-1}) {
            const geo_rect b = made[0]->bounds;
            EXPECT_NEAR(b.x1, 0.0, 1e-9);
            EXPECT_NEAR(b.x2, 1.0, 1e-9);
        }
        expect_outline_restored(*l, e, before);
    }
}

TEST_F(layer_edit, FillRefusesWideTracesAndBadDistances) {
    ASSERT_EQ(bind_polycalc_operations(), 0);
    gbr_sublayer& s = layer->add_sublayer("a");
    s.add_line(10, polarity_dark, {0, 0}, {1, 0});
    select_all_of(s, 0);
    EXPECT_EQ(layer->grow_merge_shrink_selected(step, 0.01), 0);
    EXPECT_TRUE(step.changes.empty());
    EXPECT_EQ(s.items.size(), 1u);
    EXPECT_TRUE(s.selected.empty());

    add_zero_width_path(s, unit_square);
    for (const double d : {0.0, -0.01, std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(d);
        select_all_of(s, 0);
        EXPECT_EQ(layer->grow_merge_shrink_selected(step, d), 0);
        EXPECT_TRUE(step.changes.empty());
        EXPECT_EQ(s.items.size(), 5u);
        EXPECT_EQ(s.selected.size(), 5u);
    }
}

TEST_F(layer_edit, VertexDeletionReplacesAtMostOneTrace) {
    const geo_point path[] = {{0, 0}, {1, 0}, {1, 1}};
    gbr_sublayer& a = layer->add_sublayer("a");
    a.add_polyline(10, polarity_dark, path, 3);
    a.add_polyline(10, polarity_dark, path, 3);
    layer->add_sublayer("b").add_polyline(10, polarity_dark, path, 3);
    const item_ptr first = a.items[0];
    item_list removed;
    item_list added;
    layer->rebuild_traces_at_point(nullptr, {1, 0}, 0.01, removed, added);
    ASSERT_EQ(removed, item_list{first});
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(a.items.size(), 2u);
    EXPECT_EQ(a.items.back(), added[0]);
    EXPECT_EQ(layer->sublayers[1]->items.size(), 1u);
    std::vector<geo_point> points;
    static_cast<const gbr_item_trace&>(*added[0]).shape.get_path_points(points);
    EXPECT_EQ(points.size(), 2u);
}

TEST_F(layer_edit, PadFromOutlineFlashesAtTheCentreAndEachCopy) {
    const auto outline = [] {
        Tbase_shapeEx o;
        o.add_rect({4, 4}, {6, 6});
        return o;
    };
    const geo_point offsets[] = {{1, 0}, {0, 2}};
    const int32_t apertures = table.apertures().size();
    layer->add_pad_from_outline(outline(), nullptr, offsets);
    gbr_sublayer& s = layer->first_sublayer();
    ASSERT_EQ(s.items.size(), 3u);
    const geo_point want[] = {{5, 5}, {4, 5}, {5, 3}};
    for (size_t i = 0; i < 3; ++i) {
        const auto& f = static_cast<const gbr_item_flash&>(*s.items[i]);
        EXPECT_EQ(f.pos.x, want[i].x);
        EXPECT_EQ(f.pos.y, want[i].y);
        EXPECT_EQ(f.polarity, polarity_dark);
        EXPECT_DOUBLE_EQ(f.bounds.x1, want[i].x - 1);
    }
    EXPECT_EQ(table.apertures().size(), apertures + 1);
    // The same outline again finds the aperture made the first time.
    layer->add_pad_from_outline(outline(), nullptr, {});
    EXPECT_EQ(table.apertures().size(), apertures + 1);
    EXPECT_EQ(s.items.back()->dcode, s.items[0]->dcode);
}

TEST_F(layer_edit, CopiesTakeTheLayersOwnApertures) {
    gbr_dcode_table other;
    other.start(30, "C");
    other.add_circle(1, 0, 0, 0.1);  // equal to 10 here
    other.commit();
    other.start(31, "C");
    other.add_circle(1, 0, 0, 0.3);  // new here
    other.commit();
    gbr_sublayer source("s", &other);
    source.add_flash(30, polarity_dark, 0, 0, 0);
    source.add_line(31, polarity_dark, {0, 0}, {1, 0});
    source.add_flash(31, polarity_dark, 1, 1, 0);
    std::vector<gbr_item*> list;
    source.collect_items(list);

    layer->add_flash_copies(list);
    const gbr_sublayer& s = *layer->sublayers[0];
    ASSERT_EQ(s.items.size(), 2u);
    EXPECT_EQ(s.items[0]->dcode, table.apertures().find(10));
    EXPECT_EQ(s.items[0]->dcode_number, 10);
    const gbr_dcode* added = s.items[1]->dcode;
    EXPECT_EQ(added, table.apertures().find(12));  // lowest free number from 10
    EXPECT_EQ(s.items[1]->dcode_number, 12);

    item_list copies;
    layer->add_item_copies(list, copies);
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[1]->kind(), item_kind_trace);
    EXPECT_EQ(copies[1]->dcode, added);
    EXPECT_EQ(s.items.size(), 5u);
}

TEST_F(layer_edit, SnapPointFallsBackToTheQueryPoint) {
    layer->add_sublayer("a").add_flash(10, polarity_dark, 1, 1, 0);
    geo_point out{};
    EXPECT_EQ(layer->find_snap_point({3, 3}, 0.5, out), 0.5);
    EXPECT_EQ(out.x, 3.0);
    EXPECT_EQ(out.y, 3.0);
    const double d = layer->find_snap_point({1.1, 1}, 0.5, out);
    EXPECT_LT(d, 0.5);
    EXPECT_NEAR(std::hypot(out.x - 1.1, out.y - 1), d, 1e-12);
}

// A click on a small pad snaps to its centre, not to the corner or the
// trace end nearest the click; off the pad, or with the centre beyond the radius, the
// outline's corners are found as before.
TEST_F(layer_edit, SnapOnAPadIsItsCentreWhileTheCentreIsWithinReach) {
    gbr_sublayer& sub = layer->add_sublayer("a");
    // A trace ending inside the pad, before the pad in the list.
    sub.add_line(10, polarity_dark, {0.95, 0.5}, {0.95, 0.95});
    sub.add_flash(11, polarity_dark, 1, 1, 0);  // 0.2 square about (1, 1)
    struct row {
        geo_point click;
        double radius;
        geo_point expected;
    };
    const row rows[] = {
        {{1.08, 1.08}, 0.15, {1.0, 1.0}},  // on the pad, near its corner
        {{0.93, 1.02}, 0.15, {1.0, 1.0}},
        {{0.955, 0.955}, 0.15, {1.0, 1.0}},  // nearer the trace's end than the centre
        {{1.09, 1.09}, 0.1, {1.1, 1.1}},   // the centre out of reach
        {{1.12, 1.12}, 0.2, {1.1, 1.1}},   // beside the pad
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.click.x) + "," + std::to_string(r.click.y) + " r " + std::to_string(r.radius));
        geo_point out{};
        EXPECT_LT(layer->find_snap_point(r.click, r.radius, out), r.radius);
        EXPECT_NEAR(out.x, r.expected.x, 1e-12);
        EXPECT_NEAR(out.y, r.expected.y, 1e-12);
    }
}

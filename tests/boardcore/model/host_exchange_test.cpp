// Host records through the built polycalc: outlines exported as records
// (repeated points dropped, buffers appended and freed), subtraction from a
// first record, a layer exported and added back, the common area of the
// selection with records, refused records, and the measuring points of a
// sub-layer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "document/history/edit_change.h"
#include "geometry/hull.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_layer.h"
#include "model/host_primitives.h"
#include "output/polycalc_operations.h"

using namespace dova::boardcore;

namespace {

// A constant number source, so that the palette pick is the same for each layer made here.
uint32_t first_colour() { return 0; }
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Apertures 10 (round, 0.2) and 11 (rectangle, 0.4 by 0.2).
struct host_records : ::testing::Test {
    host_records() {
        table.start(10, "R");
        table.add_circle(1, 0, 0, 0.2);
        table.commit();
        table.start(11, "B");
        table.add_rect(1, 0, 0, 0.4, 0.2);
        table.commit();
    }
    // This is not done in the constructor because a fatal assertion has to return from a void
    // function.
    void SetUp() override {
        ASSERT_EQ(bind_polycalc_operations(), 0);
        host_primitive* none = nullptr;
        // Both operations keep their result list between calls and append to it. Mode 0 here, and
        // a null list with count 0 below, free what an earlier test left, so that counts start
        // from zero.
        export_primitives(Tbase_shapeEx(), none, 0);
        shapes_subtract_from_first(nullptr, 0, none);
    }
    // Shared ownership is needed because a recorded change holds the layer as a shared pointer,
    // which the tests compare with this one.
    std::shared_ptr<gbr_layer> make_layer() { return std::make_shared<gbr_layer>("L", &table, first_colour); }
    gbr_dcode_table table;
};

// The corners may come in any order as far as record_area goes, since it takes the absolute value.
host_primitive rect_record(double x1, double y1, double x2, double y2) {
    host_primitive r;
    r.kind = host_kind_rect;
    r.x1 = x1;
    r.y1 = y1;
    r.x2 = x2;
    r.y2 = y2;
    return r;
}

// size is the diameter, hence the division by 4 in record_area.
host_primitive round_record(double x, double y, double d) {
    host_primitive r;
    r.kind = host_kind_round;
    r.x1 = x;
    r.y1 = y;
    r.size = d;
    return r;
}

// Kinds without a case count as 0, among them tracks, curves and negative kinds, so a sum over
// such records would fall short.
double record_area(const host_primitive& r) {
    switch (r.kind) {
    case host_kind_round:
        return M_PI * r.size * r.size / 4;
    case host_kind_rect:
        return std::abs((r.x2 - r.x1) * (r.y2 - r.y1));
    case host_kind_polygon:
        return polygon_area(r.count, r.points);
    default:
        return 0.0;
    }
}

// A plain sum: overlaps count twice and polarity is ignored, so the tests use it on shapes that
// lie apart.
double traces_area(const item_list& items) {
    double sum = 0.0;
    for (const item_ptr& item : items) sum += item->area();
    return sum;
}

TEST_F(host_records, ExportedPolygonDropsItsClosingPointAndNearRepeats) {
    // The third point repeats the second to within 5e-7, and the last repeats the first to within
    // 3e-7, which makes it a closing point. Without these two, four of the six are left.
    const geo_point square[] = {{0, 0}, {1, 0}, {1, 5e-7}, {1, 1}, {0, 1}, {3e-7, 0}};
    Tbase_shapeEx outline;
    outline.add_polygon(square, 6);
    host_primitive* out = nullptr;
    ASSERT_EQ(export_primitives(outline, out, 2), 1);
    ASSERT_EQ(out[0].kind, host_kind_polygon);
    EXPECT_EQ(out[0].tag, 0);
    ASSERT_EQ(out[0].count, 4);
    EXPECT_NEAR(polygon_area(out[0].count, out[0].points), 1.0, 1e-9);
    for (int32_t i = 0; i < 4; ++i) {
        const geo_point a = out[0].points[i];
        // The modulo brings in the edge from the last point back to the first. True edges are 1
        // long, so a length under 0.5 would betray a repeat that was kept.
        const geo_point b = out[0].points[(i + 1) % 4];
        EXPECT_GT(std::hypot(a.x - b.x, a.y - b.y), 0.5) << "edge " << i;
    }
}

TEST_F(host_records, ModeOneAppendsModeTwoStartsAfreshModeZeroFrees) {
    Tbase_shapeEx circle;
    circle.add_circle({1, 2}, 0.5);
    Tbase_shapeEx rect;
    rect.add_rect({0, 0}, {2, 1});
    host_primitive* out = nullptr;
    // out is handed back to each call, and the records it shows are the exporter's list: one after
    // the circle, two after the rectangle, and one again when mode 2 drops the earlier ones.
    ASSERT_EQ(export_primitives(circle, out, 1), 1);
    ASSERT_EQ(export_primitives(rect, out, 1), 2);
    EXPECT_EQ(out[0].kind, host_kind_round);
    EXPECT_NEAR(out[0].size, 0.5, 1e-6);
    EXPECT_EQ(out[1].kind, host_kind_rect);
    ASSERT_EQ(export_primitives(rect, out, 2), 1);
    EXPECT_EQ(out[0].kind, host_kind_rect);
    // An empty conversion leaves the pointer alone.
    host_primitive* untouched = out;
    EXPECT_EQ(export_primitives(Tbase_shapeEx(), untouched, 2), 0);
    EXPECT_EQ(untouched, out);
    // Mode 0 ignores the outline it is given; it frees the list and returns 0.
    EXPECT_EQ(export_primitives(rect, out, 0), 0);
}

TEST_F(host_records, SubtractionFromTheFirstRecord) {
    geo_point bad_points[3] = {{0, 0}, {1, 0}, {0, 1}};
    // A polygon that claims three points but has no array. It must be turned away before its
    // points are read.
    host_primitive null_points = rect_record(0, 0, 0, 0);
    null_points.kind = host_kind_polygon;
    null_points.count = 3;
    host_primitive negative_count = null_points;
    negative_count.points = bad_points;
    // Here the array is good and the count is not, so the two faults are tested apart.
    negative_count.count = -3;
    host_primitive unknown = rect_record(-5, -5, 5, 5);
    // This square and the next would cover the first record completely if their kinds were
    // accepted.
    unknown.kind = 6;
    host_primitive negative_kind = rect_record(-5, -5, 5, 5);
    negative_kind.kind = -host_kind_rect;
    // In "half cut away" the first record spans x 0 to 2 and the second takes all from x = 1,
    // leaving area 1. A lone record has nothing subtracted from it and yields no output. The last
    // two rows sit on either side of the sliver limit, with areas of 1.5e-7 and 2e-7.
    struct row {
        const char* name;
        std::vector<host_primitive> records;
        int32_t count;
        double area;
    } rows[] = {
        {"half cut away", {rect_record(0, 0, 2, 1), rect_record(1, -1, 3, 2)}, 1, 1.0},
        {"covered completely", {rect_record(0, 0, 1, 1), rect_record(-1, -1, 2, 2)}, 0, 0.0},
        {"single record", {rect_record(0, 0, 1, 1)}, 0, 0.0},
        {"later record unknown", {rect_record(0, 0, 1, 1), unknown}, 0, 0.0},
        {"later record negative", {rect_record(0, 0, 1, 1), negative_kind}, 0, 0.0},
        {"null points", {rect_record(0, 0, 1, 1), null_points}, 0, 0.0},
        {"negative count", {rect_record(0, 0, 1, 1), negative_count}, 0, 0.0},
        {"not finite", {rect_record(0, 0, 1, 1), round_record(not_a_number, 0, 1)}, 0, 0.0},
        // A strip of 1e-3 by 1.5e-4 is a sliver; by 2e-4 it is kept.
        {"sliver dropped", {rect_record(0, 0, 1e-3, 1), rect_record(-1, 1.5e-4, 1, 2)}, 0, 0.0},
        {"strip kept", {rect_record(0, 0, 1e-3, 1), rect_record(-1, 2e-4, 1, 2)}, 1, 2e-7},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        host_primitive* out = nullptr;
        // Results append from call to call, so the list is freed before each row; otherwise the
        // count would include the rows before.
        shapes_subtract_from_first(nullptr, 0, out);
        const int32_t n = shapes_subtract_from_first(r.records.data(), static_cast<int32_t>(r.records.size()), out);
        ASSERT_EQ(n, r.count);
        // With no result the pointer stays null, so there is nothing to walk through.
        if (n == 0) {
            EXPECT_EQ(out, nullptr);
            continue;
        }
        double area = 0.0;
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_EQ(out[i].tag, -1);
            area += record_area(out[i]);
        }
        // The tolerance has to stay far below 2e-7, the smallest area expected, or the kept strip
        // would pass with any size.
        EXPECT_NEAR(area, r.area, 1e-9);
    }
}

TEST_F(host_records, SubtractionsAppendUntilFreed) {
    const host_primitive a[] = {rect_record(0, 0, 2, 1), rect_record(1, -1, 3, 2)};
    const host_primitive b[] = {rect_record(5, 0, 7, 1), rect_record(4, -1, 6, 2)};
    host_primitive* out = nullptr;
    ASSERT_EQ(shapes_subtract_from_first(a, 2, out), 1);
    // Records from an earlier call have to stay usable when the list grows, so the address of the
    // point array is kept for comparison.
    const geo_point* first_points = out[0].points;
    ASSERT_EQ(shapes_subtract_from_first(b, 2, out), 2);
    // The earlier record's array is still the one handed out before.
    EXPECT_EQ(out[0].points, first_points);
    // The second subtraction leaves x 6 to 7 of a strip 1 high, area 1, just as the first leaves x
    // 0 to 1.
    EXPECT_NEAR(record_area(out[0]) + record_area(out[1]), 2.0, 1e-9);
    // After this the list is empty again, and the next call counts from 1, not 3.
    EXPECT_EQ(shapes_subtract_from_first(nullptr, 0, out), 0);
    EXPECT_EQ(shapes_subtract_from_first(b, 2, out), 1);
}

TEST_F(host_records, LayerExportedAndAddedBackKeepsItsArea) {
    auto source = make_layer();
    gbr_sublayer& s = source->add_sublayer("a");
    // One of each sort of item: round flash, turned rectangle, line, polygon and a disc of two
    // half arcs. They lie apart, so the areas can be summed.
    s.add_flash(10, polarity_dark, 0, 0, 0);
    s.add_flash(11, polarity_dark, 1, 0, 30);
    s.add_line(10, polarity_dark, {0, 1}, {2, 1.5});
    const geo_point tri[] = {{3, 0}, {4, 0}, {3.5, 1}};
    s.add_polygon(polarity_dark, tri, 3);
    const arc_vertex disc[] = {{0, 5, 5, 0.4, 0, 180}, {0, 5, 5, 0.4, 180, 360}};
    s.add_arc_polygon(polarity_dark, disc, 2);
    double expected = 0.0;
    for (const item_ptr& item : s.items) expected += item->area();

    host_primitive* out = nullptr;
    const int32_t n = source->export_all_primitives(out);
    // An item may need more than one record, so five is a lower bound. On the way back a record
    // becomes exactly one item, which is why the count there must equal n.
    ASSERT_GE(n, 5);
    auto target = make_layer();
    edit_step step;
    target->add_host_shapes(nullptr, n, step, out);
    ASSERT_EQ(target->item_count(), n);
    // The tolerance is relative, as the conversion there and back does not keep areas to the last
    // digit.
    EXPECT_NEAR(traces_area(target->sublayers.front()->items), expected, 1e-4 * expected);
}

TEST_F(host_records, SelectionCentredOnExport) {
    auto layer = make_layer();
    gbr_sublayer& s = layer->add_sublayer("a");
    const geo_point square[] = {{2, 2}, {4, 2}, {4, 3}, {2, 3}};
    s.add_polygon(polarity_dark, square, 4);
    host_primitive* out = nullptr;
    geo_point centre{};
    // Nothing is selected yet, so nothing is exported.
    EXPECT_EQ(layer->export_selected_primitives(out, 1, centre), 0);
    s.selected.push_back(s.items[0].get());
    // The low byte is 1, which asks for centring; the bit above it must not disturb that. The
    // square from (2, 2) to (4, 3) has its centre at (3, 2.5), and its points are moved by minus
    // that amount, to -1..1 by -0.5..0.5.
    ASSERT_EQ(layer->export_selected_primitives(out, 0x100 | 1, centre), 1);
    EXPECT_DOUBLE_EQ(centre.x, 3);
    EXPECT_DOUBLE_EQ(centre.y, 2.5);
    geo_rect box = geo_rect_empty;
    // Each point enters as a box without extent, so that the union grows to the bounds of the
    // polygon.
    for (int32_t i = 0; i < out[0].count; ++i) unite_box(box, {out[0].points[i].x, out[0].points[i].y,
                                                               out[0].points[i].x, out[0].points[i].y});
    EXPECT_DOUBLE_EQ(box.x1, -1);
    EXPECT_DOUBLE_EQ(box.y2, 0.5);
    // Only the low byte is the flag.
    ASSERT_EQ(layer->export_selected_primitives(out, 0x100, centre), 1);
    // Points 0 and 2 are opposite corners, so their x add up to 2 + 4 = 6 whichever corner comes
    // first. Centred points would give 0.
    EXPECT_DOUBLE_EQ(out[0].points[0].x + out[0].points[2].x, 6);
}

TEST_F(host_records, CommonAreaWithRecordsEqualToTheSelection) {
    auto layer = make_layer();
    gbr_sublayer& a = layer->add_sublayer("a");
    gbr_sublayer& b = layer->add_sublayer("b");
    const geo_point square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    a.add_polygon(polarity_dark, square, 4);
    const arc_vertex disc[] = {{0, 5, 5, 0.4, 0, 180}, {0, 5, 5, 0.4, 180, 360}};
    b.add_arc_polygon(polarity_dark, disc, 2);
    // Overlaps the selected square but is not selected, so it has to survive as the very same
    // object.
    b.add_polygon(polarity_dark, square, 3);  // not selected
    a.selected.push_back(a.items[0].get());
    b.selected.push_back(b.items[0].get());
    const double selected_area = a.items[0]->area() + b.items[0]->area();
    const gbr_item* kept = b.items[1].get();

    host_primitive* out = nullptr;
    geo_point centre{};
    // Flag 0 leaves the points in place, so that the records lie exactly on the selection and the
    // common area equals the selection itself.
    const int32_t n = layer->export_selected_primitives(out, 0, centre);
    ASSERT_EQ(n, 2);
    std::vector<host_primitive> records(out, out + n);
    // Refused records take no part: a negative kind over everything would
    // otherwise keep the disc, a non-finite one would poison the list.
    host_primitive over_all = rect_record(-10, -10, 10, 10);
    over_all.kind = -host_kind_rect;
    records.push_back(over_all);
    records.push_back(round_record(inf, 0, 1));
    edit_step step;
    layer->xor_selection_with_host_shapes(nullptr, static_cast<int32_t>(records.size()), step, records.data());

    // The removal is recorded before the addition. Both selected items stand in one change
    // although they come from two sub-layers.
    ASSERT_EQ(step.changes.size(), 2u);
    EXPECT_EQ(step.changes[0].op, edit_op_taken_out);
    EXPECT_EQ(step.changes[0].items.size(), 2u);
    EXPECT_EQ(step.changes[0].layer, layer);
    EXPECT_EQ(step.changes[1].op, edit_op_added);
    const item_list& made = step.changes[1].items;
    ASSERT_FALSE(made.empty());
    EXPECT_NEAR(traces_area(made), selected_area, 1e-4 * selected_area);
    for (const item_ptr& item : made) EXPECT_EQ(item->polarity, polarity_dark);
    EXPECT_TRUE(a.items.empty());
    // The new traces took the selection's place in the last sub-layer.
    ASSERT_EQ(b.items.size(), made.size() + 1);
    // The unselected polygon stood behind the selected disc, so with the new traces in the disc's
    // place it is still last. The new traces are selected in turn.
    EXPECT_EQ(b.items.back().get(), kept);
    EXPECT_EQ(b.selected.size(), made.size());
}

TEST_F(host_records, RefusedRecordsAddNothing) {
    geo_point points[3] = {{0, 0}, {1, 0}, {0, 1}};
    // Starts from a good unit rectangle and changes what the row is about, so that a refusal can
    // be traced to that change.
    const auto with = [](int32_t kind, auto change) {
        host_primitive r = rect_record(0, 0, 1, 1);
        r.kind = kind;
        change(r);
        return r;
    };
    const auto same = [](host_primitive&) {};
    struct row {
        const char* name;
        host_primitive record;
    } rows[] = {
        {"kind 0", with(0, same)},
        {"kind 6", with(6, same)},
        {"arc kind 17", with(host_kind_arc, same)},
        {"negative kind", with(-host_kind_rect, same)},
        {"null points", with(host_kind_polygon, [](host_primitive& r) { r.count = 3; })},
        {"negative count", with(host_kind_polygon, [&](host_primitive& r) { r.points = points, r.count = -1; })},
        {"null vertices", with(host_kind_curve, [](host_primitive& r) { r.count = 2; })},
        {"nan corner", with(host_kind_rect, [](host_primitive& r) { r.x2 = not_a_number; })},
        {"infinite width", with(host_kind_track, [](host_primitive& r) { r.size = inf; })},
        {"nan point", with(host_kind_polygon, [&](host_primitive& r) {
             // The record keeps a pointer to the array, which has to outlive the lambda; hence
             // static.
             static geo_point bad[3] = {{0, 0}, {not_a_number, 0}, {0, 1}};
             r.points = bad, r.count = 3;
         })},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        auto layer = make_layer();
        edit_step step;
        // A refusal leaves no trace: the call returns false, the layer has no item and the step
        // has nothing to undo.
        EXPECT_FALSE(layer->add_host_shape(nullptr, r.record, polarity_dark, step));
        EXPECT_EQ(layer->item_count(), 0);
        EXPECT_TRUE(step.changes.empty());
    }
    // The same records usable: one trace each, recorded as added.
    auto layer = make_layer();
    edit_step step;
    host_primitive polygon = with(host_kind_polygon, [&](host_primitive& r) { r.points = points, r.count = 3; });
    // add_host_shape takes the polarity as an argument, unlike add_host_shapes, which reads it
    // from the sign of the kind.
    EXPECT_TRUE(layer->add_host_shape(nullptr, polygon, polarity_clear, step));
    ASSERT_EQ(layer->item_count(), 1);
    EXPECT_EQ(layer->sublayers.front()->items[0]->polarity, polarity_clear);
    ASSERT_EQ(step.changes.size(), 1u);
    EXPECT_EQ(step.changes[0].op, edit_op_added);
}

TEST_F(host_records, HostShapesTakeThePolarityOfTheirKindIntoANewSublayer) {
    auto layer = make_layer();
    host_primitive line = rect_record(0, 0, 1, 0);
    // For add_host_shapes a negative kind means a clear shape of that kind, whereas add_host_shape
    // and the subtraction refuse it.
    line.kind = -host_kind_track;
    line.size = 0.1;
    host_primitive refused = line;
    // INT32_MIN has no positive counterpart in 32 bits, so negating it to find the kind would
    // overflow. It must be refused and leave the other two records unaffected.
    refused.kind = INT32_MIN;
    const host_primitive records[] = {line, round_record(3, 3, 1), refused};
    edit_step step;
    layer->add_host_shapes(nullptr, 3, step, records);
    ASSERT_EQ(layer->sublayers.size(), 1u);
    const gbr_sublayer& s = *layer->sublayers.front();
    ASSERT_EQ(s.items.size(), 2u);
    EXPECT_EQ(s.items[0]->polarity, polarity_clear);
    EXPECT_EQ(static_cast<const gbr_item_trace&>(*s.items[0]).shape.type(), SHAPE_TRACK);
    EXPECT_EQ(s.items[1]->polarity, polarity_dark);
    // What is recorded as added is what the layer holds.
    ASSERT_EQ(step.changes.size(), 1u);
    // The refused record must not show in the step, or undo would look for an item the layer never
    // had.
    EXPECT_EQ(step.changes[0].items, s.items);
}

// Measuring points of one sub-layer.
struct measure : host_records {
    // Round pads at (0, 0) and (1, 0), a rectangle at (0, 3) and an upright track at x = 5 from y
    // = -1 to 1. The rectangles in the tests are chosen around these places.
    measure() {
        s.add_flash(10, polarity_dark, 0, 0, 0);
        s.add_flash(10, polarity_dark, 1, 0, 0);
        s.add_flash(11, polarity_dark, 0, 3, 0);
        s.add_line(10, polarity_dark, {5, -1}, {5, 1});
    }
    // The base class is built first, so the table is filled by the time the sub-layer takes its
    // address.
    gbr_sublayer s{"m", &table};
};

TEST_F(measure, AnswersByWhatTheRectangleHolds) {
    // Two whole pads give the midpoint between them, one pad its centre and its record. Where the
    // rectangle just cuts an outline, the point lies on it and found is 0: (5, 0.5) on the track,
    // (0.1, 0) on the edge of the 0.2 pad. A count of -7 means the caller's value was not touched.
    struct row {
        const char* name;
        geo_rect rect;
        bool answered;
        uint8_t found;
        geo_point point;
        int32_t records;
        int32_t shape_class;
    } rows[] = {
        {"two pads", {-0.2, -0.2, 1.2, 0.2}, true, 1, {0.5, 0}, -7, 0},
        {"one round pad", {0.8, -0.2, 1.2, 0.2}, true, 1, {1, 0}, 1, 1},
        {"one rectangle, corners swapped", {0.3, 3.2, -0.3, 2.8}, true, 1, {0, 3}, 1, 2},
        {"crossing the track", {4.8, 0.4, 5.2, 0.6}, true, 0, {5, 0.5}, -7, 0},
        {"touching a pad's edge", {0.05, -0.05, 0.15, 0.05}, true, 0, {0.1, 0}, -7, 0},
        {"empty space", {8, 8, 9, 9}, false, 0, {-1, -1}, -7, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        geo_point point{-1, -1};
        // 9 is not a valid answer here, so it shows that found and shape_class are written even
        // when nothing is met, while point keeps its -1.
        uint8_t found = 9;
        int32_t count = -7;
        host_primitive* records = nullptr;
        int32_t shape_class = 9;
        host_primitive* none = nullptr;
        // Frees the exported records of the row before, so that a single pad counts as 1 again.
        export_primitives(Tbase_shapeEx(), none, 0);
        EXPECT_EQ(s.measure_points_in_rect(r.rect, point, found, &count, &records, 1, shape_class), r.answered);
        EXPECT_EQ(found, r.found);
        EXPECT_EQ(shape_class, r.shape_class);
        EXPECT_NEAR(point.x, r.point.x, 1e-9);
        EXPECT_NEAR(point.y, r.point.y, 1e-9);
        EXPECT_EQ(count, r.records);
        EXPECT_EQ(records != nullptr, r.records > 0);
        if (r.records > 0) {
            EXPECT_EQ(records[0].kind, r.shape_class == 1 ? host_kind_round : host_kind_rect);
        }
    }
}

TEST_F(measure, ModeZeroReleasesTheRecords) {
    geo_point point{};
    uint8_t found = 0;
    int32_t count = 0;
    host_primitive* records = nullptr;
    int32_t shape_class = 0;
    ASSERT_TRUE(s.measure_points_in_rect({0.8, -0.2, 1.2, 0.2}, point, found, &count, &records, 1, shape_class));
    ASSERT_EQ(count, 1);
    // Mode 0 releases and answers true whatever the rectangle holds; this one lies over empty
    // space.
    EXPECT_TRUE(s.measure_points_in_rect({8, 8, 9, 9}, point, found, &count, &records, 0, shape_class));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(records, nullptr);
    // A caller that kept no records may pass null for both in mode 0, and a second release in a
    // row does no harm.
    EXPECT_TRUE(s.measure_points_in_rect({8, 8, 9, 9}, point, found, nullptr, nullptr, 0, shape_class));
    // The next single pad starts a fresh list.
    ASSERT_TRUE(s.measure_points_in_rect({0.8, -0.2, 1.2, 0.2}, point, found, &count, &records, 1, shape_class));
    EXPECT_EQ(count, 1);
}

}  // namespace

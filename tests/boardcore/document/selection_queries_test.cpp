// The questions the program asks about the selection, through their flat
// shells: areas per layer and in all, lengths, the measurement records, a
// layer's pad list and the selection it hands back, and the gap between
// selected objects, checked against Shapely on seeded random pairs.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/draw_records.h"
#include "document/exports/selection_query_exports.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_trace.h"
#include "model/shape_traces.h"
#include "platform/process/process.h"
#include "selection_fixture.h"


using namespace dova::boardcore;
using dova::test::add_round;
using dova::test::host_document;
using dova::test::new_layer;
using dova::test::select_every;
using dova::test::selected_count;

namespace {

constexpr double pi = 3.14159265358979323846;
// One millimetre in inches: lengths multiplied by it turn a millimetre figure into the inch
// coordinates of the items, 0.5 mm being about 0.0197.
constexpr double mm = 1.0 / 25.4;
// An area cannot be negative, so an array entry that still holds this value was not written by the
// call.
constexpr double unwritten = -1.0;

// Gives the layer an item that yields no measure record and no pad row, so that the tests can see
// the numbering close up behind it.
void add_text(gbr_layer& l, geo_point at) {
    text_record t;
    t.height = 0.1;
    t.char_width = 0.08;
    t.x = at.x;
    t.y = at.y;
    t.text = "A";
    l.first_sublayer().add_text(t);
}

// A trace holding the shape, appended to the layer's first sub-layer.
gbr_item* add_shape_trace(gbr_layer& l, shape_value shape) {
    // The shape goes through a shape list because take_shapes_as_traces turns such a list into
    // items. The returned pointer does not own the item: the local lists end with this function,
    // and from then on the sub-layer keeps the item alive.
    Tbase_shapeEx list;
    list.add_shape(std::move(shape));
    item_list traces;
    take_shapes_as_traces(list, traces);
    l.first_sublayer().add_items(traces);
    return traces.front().get();
}

// The area of a disc from its diameter, not its radius: 0.2 gives about 0.0314.
double round_area(double d) { return pi * d * d / 4.0; }

// Layers 2 to 5 hold two selected flashes each and layer 6 one that is not selected. The per-layer
// array is packed: a skipped layer leaves no hole, so the 0.3 layer, at document index 4, lands in
// entry 1.
TEST(SelectionQueries, AreasCountActiveLayersWithASelectionInLayerOrder) {
    host_document doc;
    const double diameters[] = {0.1, 0.2, 0.3, 0.4};
    for (const double d : diameters) {
        gbr_layer& l = new_layer(*doc, "l");
        add_round(l, {1, 1}, d);
        add_round(l, {2, 1}, d);
        select_every(l);
    }
    new_layer(*doc, "nothing selected");
    add_round(*doc->layers.back(), {3, 3}, 0.5);
    doc->layers[3]->visible = false;  // the 0.2 layer
    std::array<double, 5> per_layer;
    per_layer.fill(unwritten);
    const double total = _getObjsArea(doc.handle, per_layer.data());
    const double expected[] = {2 * round_area(0.1), 2 * round_area(0.3), 2 * round_area(0.4)};
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(per_layer[i], expected[i], 1e-12) << i;
    // Three layers count, since the hidden one and the one with nothing selected take no entry.
    // Entry 3 is therefore the first one left alone.
    EXPECT_EQ(per_layer[3], unwritten);
    EXPECT_NEAR(total, expected[0] + expected[1] + expected[2], 1e-12);
    EXPECT_NEAR(_getObjsArea(doc.handle, nullptr), total, 1e-15) << "no array, the total alone";

    // This query takes a document index, pad layers included, and adds up the layer's items
    // without regard to visibility or selection. Index 3 is the hidden 0.2 layer that the packed
    // array left out.
    EXPECT_NEAR(_lay_objects_Area(doc.handle, 3), 2 * round_area(0.2), 1e-12) << "every item, hidden or not";
    EXPECT_NEAR(_lay_objects_Area(doc.handle, 6), round_area(0.5), 1e-12) << "selected or not";
    // Two pad layers and five new ones make indexes 0 to 6, so 7 is one past the end. An index
    // outside the range gives an area of 0, on either side.
    EXPECT_EQ(_lay_objects_Area(doc.handle, 7), 0.0);
    EXPECT_EQ(_lay_objects_Area(doc.handle, -1), 0.0);
}

// The per-layer array is filled up to 100 entries while the total still runs over all 120 layers.
// The vector has room for 120, so a write past the limit would show as a changed entry instead of
// running over the end.
TEST(SelectionQueries, AreasWriteAHundredEntriesAndTotalThemAll) {
    host_document doc;
    constexpr int32_t layers = 120;
    double expected = 0.0;
    for (int32_t i = 0; i < layers; ++i) {
        gbr_layer& l = new_layer(*doc, "l");
        const double d = 0.01 * (i + 1);
        add_round(l, {0, 0}, d);
        select_every(l);
        expected += round_area(d);
    }
    std::vector<double> per_layer(layers, unwritten);
    EXPECT_NEAR(_getObjsArea(doc.handle, per_layer.data()), expected, 1e-9);
    // Entry 99 belongs to i = 99, whose diameter is 0.01 * 100 = 1.0. It is the last one written.
    EXPECT_NEAR(per_layer[99], round_area(1.0), 1e-12);
    EXPECT_EQ(per_layer[100], unwritten);
    EXPECT_EQ(per_layer[119], unwritten);
}

TEST(SelectionQueries, LengthOfTheActiveLayersSelectedTracks) {
    host_document doc;
    gbr_layer& l = new_layer(*doc, "tracks");
    const int32_t pen = l.dcode_table->find_or_make_round(0.01)->number();
    // The centre line from (0, 0) to (3, 4) is 5 long and the next one 1, which makes 6 for the
    // two.
    l.first_sublayer().add_line(pen, polarity_dark, {0, 0}, {3, 4});
    l.first_sublayer().add_line(pen, polarity_dark, {0, 0}, {1, 0});
    gbr_layer& locked = new_layer(*doc, "locked");
    locked.first_sublayer().add_line(locked.dcode_table->find_or_make_round(0.01)->number(), polarity_dark, {0, 0},
                                     {9, 0});
    // The layer stays visible and its track is selected, so being locked is the one thing that
    // keeps its length out of the sum.
    locked.editable = false;
    select_every(l);
    select_every(locked);
    // Each track's length as the item gives it: the locked layer's is not
    // counted.
    const double expected = l.sublayers[0]->items[0]->length() + l.sublayers[0]->items[1]->length();
    // The items' own lengths come to more than the 6 of the bare centre lines, which is why the
    // expected value is taken from length() and not written as a number.
    EXPECT_GT(expected, 6.0);
    EXPECT_NEAR(_getObjsLength(doc.handle), expected, 1e-12);
}

// Three flashes and a trace on one layer, a flash on a hidden layer, a text
// selected on both.
struct measured_board : ::testing::Test {
    // The item order matters to the tests: on the first layer 0 is the round flash, 1 the
    // rectangle, 2 the text, 3 the track and 4 the larger flash. With the text in the middle,
    // record and row numbers fall one behind the item numbers from item 3 on.
    measured_board() {
        gbr_layer& l = new_layer(*doc, "pads");
        add_round(l, {1, 1}, 0.1);
        const int32_t rect = l.dcode_table->find_or_make_rect(0.2, 0.05)->number();
        l.first_sublayer().add_flash(rect, polarity_dark, 2, 1, 0);
        add_text(l, {5, 5});
        l.first_sublayer().add_line(l.dcode_table->find_or_make_round(0.02)->number(), polarity_dark, {0, 3}, {2, 3});
        add_round(l, {3, 1}, 0.3);
        gbr_layer& hidden = new_layer(*doc, "hidden");
        add_round(hidden, {7, 7}, 0.15);
        add_text(hidden, {8, 8});
        hidden.visible = false;
    }
    // The two pad layers of a new document hold indexes 0 and 1, which puts this layer at 2 and
    // the hidden one at 3.
    gbr_layer& pads() const { return *doc->layers[2]; }
    host_document doc;
};

// Unlike the area query, this one takes in hidden layers too: four records from the first layer
// and one from the hidden layer make five. The two texts are selected but give none.
TEST_F(measured_board, MeasuresOfEveryLayerMarkedWithItsIndexTextsLeftOut) {
    for (const layer_ptr& l : doc->layers) select_every(*l);
    geo_point* first = nullptr;
    const int32_t n = _getObjsInfo(doc.handle, &first);
    ASSERT_EQ(n, 5);
    ASSERT_NE(first, nullptr);
    std::vector<item_measure_record> records(static_cast<size_t>(n));
    // The call hands its records back as a run of geo_points. They are copied bytewise into
    // records of the real type, so the fields can be read by name.
    std::memcpy(static_cast<void*>(records.data()), first, records.size() * sizeof(item_measure_record));
    EXPECT_EQ(records[0].kind_code(), 1);
    EXPECT_EQ(records[0].layer_index(), 2);
    EXPECT_NEAR(records[1].width, 0.2, 1e-12);
    EXPECT_NEAR(records[1].height, 0.05, 1e-12);
    EXPECT_EQ(records[1].kind_code(), 2);
    EXPECT_EQ(records[2].kind_code(), 13) << "the trace";
    const item_measure_record& last = records[4];
    EXPECT_EQ(last.layer_index(), 3) << "the hidden layer's flash";
    EXPECT_DOUBLE_EQ(last.x, 7.0);
    EXPECT_NEAR(last.area, round_area(0.15), 1e-12);
    // The bytes as the program reads them: the kind at 48, the aperture
    // number at 80 and the layer at 88 of each 96-byte record.
    const auto* bytes = reinterpret_cast<const unsigned char*>(first);
    // Reads the fifth record, which starts at byte 4 * 96 = 384, so its kind lies at 384 + 48 =
    // 432. Kind, aperture number and layer are stored as doubles, though they hold whole numbers.
    double kind = 0, layer = 0, dcode = 0;
    std::memcpy(&kind, bytes + 4 * 96 + 48, 8);
    std::memcpy(&dcode, bytes + 4 * 96 + 80, 8);
    std::memcpy(&layer, bytes + 4 * 96 + 88, 8);
    EXPECT_EQ(kind, 1.0);
    EXPECT_EQ(layer, 3.0);
    EXPECT_EQ(dcode, static_cast<double>(doc->layers[3]->sublayers[0]->items[0]->dcode_number));

    for (const layer_ptr& l : doc->layers)
        for (const auto& sub : l->sublayers) sub->selected.clear();
    // The pointer starts out non-null on purpose. With nothing selected the call must set it to
    // null itself, and a pointer that was null beforehand could not show that.
    first = reinterpret_cast<geo_point*>(&kind);
    EXPECT_EQ(_getObjsInfo(doc.handle, &first), 0);
    EXPECT_EQ(first, nullptr);
}

// Enough items that the records are made in pieces on the worker pool:
// flashes, tracks, arcs and polygons of many sizes on two layers, a text
// and a trace whose empty shape gives no whole record among them. The
// records come out as one walk over the items gives them, in layer and
// item order, every record whole.
TEST(SelectionQueries, MeasuresOfALargeSelectionAreThoseOfOneWalkInOrder) {
    host_document doc;
    gbr_layer& a = new_layer(*doc, "a");
    gbr_layer& b = new_layer(*doc, "b");
    // A fixed seed gives the same board on each run, so a mismatch at some point can be
    // reproduced.
    std::mt19937 random(110);
    std::uniform_real_distribution<double> at(0.0, 5.0), size(0.005, 0.2);
    for (int32_t i = 0; i < 6000; ++i) {
        // Every third item goes to b, which makes 4000 on a and 2000 on b. The kind turns over by
        // four, and since 3 and 4 share no factor both layers get all four kinds.
        gbr_layer& l = i % 3 == 2 ? b : a;
        gbr_sublayer& sub = l.first_sublayer();
        const geo_point p{at(random), at(random)};
        const double s = size(random);
        switch (i % 4) {
        case 0:
            sub.add_flash(l.dcode_table->find_or_make_rect(s, s / 2)->number(), polarity_dark, p.x, p.y, 0.0);
            break;
        case 1:
            sub.add_line(l.dcode_table->find_or_make_round(s / 10)->number(), polarity_dark, p, {p.x + s, p.y + 2 * s});
            break;
        case 2:
            sub.add_arc(l.dcode_table->find_or_make_round(s / 10)->number(), polarity_dark, p, s, 10.0 * (i % 36), 200.0);
            break;
        default: {
            // A square of side s with its right side pulled in to (s / 2, s / 3), so the outline
            // is not convex.
            const geo_point ring[] = {p, {p.x + s, p.y}, {p.x + s / 2, p.y + s / 3}, {p.x + s, p.y + s}, {p.x, p.y + s}};
            sub.add_polygon(polarity_dark, ring, 5);
        }
        }
        // The two items without a record go in behind item 2500, which is on layer a as 2500 % 3
        // is 1. They sit amid a's items, so the records after them have to close up over the gap.
        if (i == 2500) {
            add_text(l, p);
            sub.items.push_back(std::make_shared<gbr_item_trace>(polarity_dark, nullptr, 0));
        }
    }
    select_every(a);
    select_every(b);
    std::vector<geo_point> expected;
    // The reference is a plain serial walk: each item writes into its own vector, marked with its
    // layer index, and counts only if it gives exactly one record's worth of points. Layer,
    // sub-layer and item order here set the order the export has to match.
    for (size_t i = 0; i < doc->layers.size(); ++i)
        for (const auto& sub : doc->layers[i]->sublayers)
            for (const item_ptr& item : sub->items) {
                std::vector<geo_point> one;
                item->append_outline(one, static_cast<double>(i));
                if (one.size() == measure_points) expected.insert(expected.end(), one.begin(), one.end());
            }
    ASSERT_EQ(expected.size(), 6000 * measure_points) << "the text and the empty trace give no record";
    geo_point* first = nullptr;
    const int32_t n = _getObjsInfo(doc.handle, &first);
    ASSERT_EQ(n, 6000);
    ASSERT_NE(first, nullptr);
    for (size_t i = 0; i < expected.size(); ++i) {
        // Bit for bit: the same computation, only shared out.
        ASSERT_EQ(std::memcmp(&first[i], &expected[i], sizeof(geo_point)), 0) << "point " << i;
    }
    // A smaller selection next: the buffer kept from the large one holds
    // only the new records.
    a.sublayers[0]->selected.resize(3);
    // The three items left are i = 0, 1 and 3, a flash, a track and a polygon. Each gives a
    // record, so the count must be 3.
    b.sublayers[0]->selected.clear();
    EXPECT_EQ(_getObjsInfo(doc.handle, &first), 3);
}

TEST_F(measured_board, PadListRowsAndTheirBytes) {
    pad_info_record* rows = nullptr;
    // Nothing has been selected at this point: the list is made from the items of layer 2, not
    // from the selection.
    ASSERT_EQ(_getPadsInfo(doc.handle, &rows, 2), 4) << "three flashes and the trace; the text takes no row";
    const std::vector<gbr_item*> items = [&] {
        std::vector<gbr_item*> v;
        pads().collect_items(v);
        return v;
    }();
    // Item 2 is the text, so row 2 is item 3 and row 3 is item 4, while the index field runs on
    // from 0 to 3 without a gap.
    const gbr_item* expected_items[] = {items[0], items[1], items[3], items[4]};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].index, i);
        const void* item = rows[i].item;  // a packed field: copied, not bound
        EXPECT_EQ(item, expected_items[i]);
    }
    // Checks the raw layout on row 1, the rectangle flash. The item pointer starts at byte 4 and
    // the doubles follow from byte 12, so they are not aligned and have to be fetched with memcpy,
    // not through a typed pointer.
    const auto* bytes = reinterpret_cast<const unsigned char*>(rows + 1);
    int32_t index = -1, shape_class = -1, reserved = -1;
    void* item = nullptr;
    double x = 0, width = 0, height = 0, area = 0;
    std::memcpy(&index, bytes + 0, 4);
    std::memcpy(&item, bytes + 4, 8);
    std::memcpy(&x, bytes + 12, 8);
    std::memcpy(&width, bytes + 28, 8);
    std::memcpy(&height, bytes + 36, 8);
    std::memcpy(&shape_class, bytes + 52, 4);
    std::memcpy(&reserved, bytes + 56, 4);
    std::memcpy(&area, bytes + 68, 8);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(item, items[1]);
    EXPECT_EQ(x, 2.0);
    EXPECT_NEAR(width, 0.2, 1e-12);
    EXPECT_NEAR(height, 0.05, 1e-12);
    EXPECT_EQ(shape_class, 2);
    EXPECT_EQ(reserved, 0);
    // The area of the 0.2 by 0.05 rectangle is 0.01.
    EXPECT_NEAR(area, 0.01, 1e-12);

    // The document has layers 0 to 3. For index 9 the call returns no rows and also sets the
    // caller's pointer to null, so the earlier list is no longer reachable through it.
    EXPECT_EQ(_getPadsInfo(doc.handle, &rows, 9), 0);
    EXPECT_EQ(rows, nullptr);
}

TEST_F(measured_board, FlaggedRowsBecomeTheSelectionWhileTheirItemsStayOnTheLayer) {
    pad_info_record* rows = nullptr;
    ASSERT_EQ(_getPadsInfo(doc.handle, &rows, 2), 4);
    // With a null row pointer the same export works the other way: it reads the flags in the list
    // it last handed out and makes the flagged items the selection. It returns 0 in this
    // direction, so the outcome has to be read from the layer.
    EXPECT_EQ(_getPadsInfo(doc.handle, nullptr, 2), 0);
    EXPECT_EQ(selected_count(pads()), 0) << "no flag: the selection stays";
    // The flags are written straight into the rows that were handed out. Being non-zero is enough,
    // as 1 and 7 both select.
    rows[0].flag = 1;
    rows[2].flag = 7;
    EXPECT_EQ(_getPadsInfo(doc.handle, nullptr, 2), 0);
    ASSERT_EQ(selected_count(pads()), 2);
    const auto& selected = pads().sublayers[0]->selected;
    const void* row0 = rows[0].item;
    const void* row2 = rows[2].item;
    EXPECT_EQ(selected[0], row0);
    EXPECT_EQ(selected[1], row2);

    // The row-0 item leaves the layer (held here, so its address is not
    // reused): its row is passed over.
    pads().sublayers[0]->selected.clear();
    const item_ptr gone = pads().sublayers[0]->items.front();
    pads().sublayers[0]->items.erase(pads().sublayers[0]->items.begin());
    // The flags of rows 0 and 2 still stand from before, so this call goes through the same two
    // rows again and finds just row 2's item on the layer.
    EXPECT_EQ(_getPadsInfo(doc.handle, nullptr, 2), 0);
    ASSERT_EQ(selected_count(pads()), 1);
    EXPECT_EQ(pads().sublayers[0]->selected[0], row2);
}

// --- The gap between selected objects.

struct gap_result {
    bool found = false;
    std::vector<geo_point> points;
};

// The caller must pass the number of points its mode returns: 6 for mode 0, 9 for mode 1 and 3 for
// mode 2 with a point. The copy reads that many without a check, so a larger number would run past
// the result. When no gap is found, the pointer must still be the sentinel's address, meaning the
// call did not write it.
gap_result gap_of(void* work, int32_t mode, const geo_point* point = nullptr, size_t expected_points = 6) {
    geo_point sentinel{};
    geo_point* first = &sentinel;
    gap_result r;
    r.found = _getObjObjDistance(work, &first, point, mode);
    if (!r.found) {
        EXPECT_EQ(first, &sentinel) << "untouched";
        return r;
    }
    r.points.assign(first, first + expected_points);
    return r;
}

TEST(ObjectDistance, OneFlashHasNoGapButAPointDoes) {
    host_document doc;
    gbr_layer& l = new_layer(*doc, "l");
    add_round(l, {1, 1}, 0.2);
    select_every(l);
    // Mode 0 measures between selected objects, so one flash alone gives nothing. Mode 2 measures
    // from the given point to the selection.
    EXPECT_FALSE(gap_of(doc.handle, 0).found);
    const geo_point p{2, 1};
    const gap_result r = gap_of(doc.handle, 2, &p, 3);
    ASSERT_TRUE(r.found);
    // The flash has radius 0.1 and its centre is 1 away from the point: the gap is 1 - 0.1 = 0.9,
    // and the nearest edge lies at x = 1 + 0.1 = 1.1.
    EXPECT_NEAR(r.points[0].x, 0.9, 1e-6);
    EXPECT_NEAR(r.points[1].x, 1.1, 1e-6) << "Q1 on the flash's edge";
    EXPECT_NEAR(r.points[1].y, 1.0, 1e-6);
}

TEST(ObjectDistance, TwoPadsGiveTheirGapAndCentreDistance) {
    host_document doc;
    gbr_layer& l = new_layer(*doc, "l");
    add_round(l, {0, 0}, 0.5 * mm);
    add_round(l, {0.7 * mm, 0}, 0.5 * mm);
    select_every(l);
    const gap_result two = gap_of(doc.handle, 0);
    ASSERT_TRUE(two.found);
    // In millimetres, two pads of radius 0.25 with centres 0.7 apart leave 0.7 - 0.25 - 0.25 =
    // 0.2. The facing edges are at 0.25 and 0.45. Point 3 carries the centre distance in x, and
    // point 5 is the second centre.
    EXPECT_NEAR(two.points[0].x, 0.2 * mm, 1e-9);
    EXPECT_NEAR(two.points[1].x, 0.25 * mm, 1e-9);
    EXPECT_NEAR(two.points[2].x, 0.45 * mm, 1e-9);
    EXPECT_NEAR(two.points[3].x, 0.7 * mm, 1e-12);
    EXPECT_NEAR(two.points[5].x, 0.7 * mm, 1e-12);

    // Mode 1 gives three more points behind the same six, here for the way from A's edge to B's
    // centre: 0.7 - 0.25 = 0.45.
    const gap_result nine = gap_of(doc.handle, 1, nullptr, 9);
    ASSERT_TRUE(nine.found);
    EXPECT_NEAR(nine.points[0].x, 0.2 * mm, 1e-9);
    EXPECT_NEAR(nine.points[6].x, 0.45 * mm, 1e-7) << "A to B's centre";
    EXPECT_NEAR(nine.points[8].x, 0.7 * mm, 1e-7);
}

TEST(ObjectDistance, APointInsideARingMeasuresToItsInnerEdge) {
    host_document doc;
    gbr_layer& l = new_layer(*doc, "l");
    shape_value ring;
    // The arc is 0.1 wide on a circle of diameter 0.4, so its inner edge has radius 0.2 - 0.05 =
    // 0.15, the distance expected from the centre.
    ring.set_arc(0.1, {1, 1}, 0.4, 0.0, 360.0);
    add_shape_trace(l, std::move(ring));
    select_every(l);
    const geo_point centre{1, 1};
    const gap_result r = gap_of(doc.handle, 2, &centre, 3);
    ASSERT_TRUE(r.found) << "the search reaches past the box centre";
    // Within the flattening of the arc's inner edge into chords.
    EXPECT_NEAR(r.points[0].x, 0.15, 1e-5);
}

TEST(ObjectDistance, AnItemListedTwiceIsLeftOut) {
    host_document doc;
    gbr_layer& l = new_layer(*doc, "l");
    gbr_item* twice = add_round(l, {0, 0}, 0.1);
    gbr_item* once = add_round(l, {1, 0}, 0.1);
    gbr_layer& m = new_layer(*doc, "m");
    gbr_item* other = add_round(m, {1, 2}, 0.1);
    // The lists are filled by hand to get a double entry. With the doubled flash out, the pair
    // left is (1, 0) and (1, 2) on two layers: centres 2 apart, radii 0.05 each, gap 1.9. Had it
    // been kept, its gap of 0.9 to the flash at (1, 0) would have been the smaller.
    l.first_sublayer().selected = {twice, once, twice};
    m.first_sublayer().selected = {other};
    const gap_result r = gap_of(doc.handle, 0);
    ASSERT_TRUE(r.found);
    EXPECT_NEAR(r.points[3].x, 2.0, 1e-12) << "from (1, 0) to (1, 2)";
    EXPECT_NEAR(r.points[0].x, 1.9, 1e-6);
}

// Seeded random pairs of circles, round-ended tracks, rectangles and simple
// polygons, each side one selected item; the gap the query gives against
// Shapely's distance between the same shapes. Shapely measures cores exactly
// (a point, a segment, a polygon); circles and tracks are those cores grown
// by their radius, so their gap is the cores' distance less the radii.
struct random_shape {
    std::string description;  // for the script: kind, radius, coordinates
};

random_shape add_random_shape(gbr_layer& l, std::mt19937& rng, geo_point at) {
    std::uniform_real_distribution<double> size(0.02, 0.3), unit(0.0, 1.0);
    std::ostringstream d;
    // Seventeen significant digits bring a double back unchanged from text, so the script works on
    // the same coordinates as the layer.
    d.precision(17);
    switch (rng() % 4) {
    case 0: {
        const double dia = size(rng);
        add_round(l, at, dia);
        d << "circle " << dia / 2 << " " << at.x << " " << at.y;
        break;
    }
    case 1: {
        // Here w is the pen's width, so the script gets w / 2 as the radius by which the centre
        // line is grown.
        const double w = size(rng) / 2, angle = 2 * pi * unit(rng), len = size(rng);
        const geo_point e{at.x + len * std::cos(angle), at.y + len * std::sin(angle)};
        l.first_sublayer().add_line(l.dcode_table->find_or_make_round(w)->number(), polarity_dark, at, e);
        d << "track " << w / 2 << " " << at.x << " " << at.y << " " << e.x << " " << e.y;
        break;
    }
    case 2: {
        const double w = size(rng), h = size(rng);
        l.first_sublayer().add_flash(l.dcode_table->find_or_make_rect(w, h)->number(), polarity_dark, at.x, at.y, 0);
        d << "polygon 0 " << at.x - w / 2 << " " << at.y - h / 2 << " " << at.x + w / 2 << " " << at.y - h / 2 << " "
          << at.x + w / 2 << " " << at.y + h / 2 << " " << at.x - w / 2 << " " << at.y + h / 2;
        break;
    }
    default: {
        // A star-shaped polygon: corners at rising angles, random radii.
        const int n = 3 + static_cast<int>(rng() % 6);
        std::vector<geo_point> corners;
        d << "polygon 0";
        for (int i = 0; i < n; ++i) {
            // Each corner stays in the first four fifths of its own sector, so the angles strictly
            // rise and the outline cannot cross itself. With n = 4, corner 1 falls between 90 and
            // 162 degrees and corner 2 starts at 180.
            const double a = 2 * pi * (i + 0.8 * unit(rng)) / n, r = size(rng);
            corners.push_back({at.x + r * std::cos(a), at.y + r * std::sin(a)});
            d << " " << corners.back().x << " " << corners.back().y;
        }
        shape_value polygon;
        polygon.set_polygon(corners.data(), static_cast<int32_t>(corners.size()));
        add_shape_trace(l, std::move(polygon));
        break;
    }
    }
    return {d.str()};
}

TEST(ObjectDistance, RandomPairsGiveTheGapShapelyComputes) {
    constexpr uint32_t seed = 20261215;
    constexpr int pairs = 200;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> place(-1.0, 1.0);
    std::ostringstream rows;
    std::vector<double> ours;
    std::vector<std::string> described;
    for (int i = 0; i < pairs; ++i) {
        // A new document for each pair keeps the selection to the two shapes of that row.
        host_document doc;
        gbr_layer& l = new_layer(*doc, "l");
        // The braces make the two draws run left to right, x before y, so the seed fixes the
        // positions along with the sizes.
        const random_shape a = add_random_shape(l, rng, {place(rng), place(rng)});
        const random_shape b = add_random_shape(l, rng, {place(rng), place(rng)});
        select_every(l);
        geo_point* first = nullptr;
        const bool found = _getObjObjDistance(doc.handle, &first, nullptr, 0);
        // A pair without a result is stored as NaN, which keeps the rows in step with the script's
        // output. NaN fails EXPECT_NEAR, so a missing gap is reported wherever Shapely finds a
        // positive one.
        ours.push_back(found && first ? first[0].x : std::nan(""));
        described.push_back(a.description + " | " + b.description);
        rows << described.back() << "\n";
    }
    const auto folder = dova::test::make_test_folder();
    const auto path = folder.path() / "pairs.txt";
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the script opens it.
    std::ofstream(path) << rows.str();
    dova::platform::process_options options;
    options.capture_output = true;
    // Debian's own interpreter: one found first on PATH may lack Shapely.
    const auto run = dova::platform::run_program("/usr/bin/python3", {SHAPELY_GAP_SCRIPT, path.string()}, options);
    ASSERT_TRUE(run.started && run.exit_code == 0) << run.output;
    // The script's answers are read by position, one number for each row written, so a missing one
    // stops the test at that row.
    std::istringstream theirs(run.output);
    int checked = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        double gap = 0;
        ASSERT_TRUE(theirs >> gap) << "row " << i;
        if (gap <= 0) continue;  // overlapping shapes: polycalc reports contact
        ++checked;
        EXPECT_NEAR(ours[i], gap, 1e-7) << "row: " << described[i];
    }
    // Overlapping pairs are passed over above, so this makes sure that more than 100 of the 200
    // were really compared.
    EXPECT_GT(checked, pairs / 2);
}

}  // namespace

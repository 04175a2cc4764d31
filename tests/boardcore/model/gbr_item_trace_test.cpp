// Trace items, signature records, and items as tagged shapes: the pen from
// the aperture, boxes, drawing colours, likeness, and a seeded comparison
// of every item's hit test with the shapes handed to polygon operations.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "document/work/settings.h"
#include "geometry/outline_edit.h"
#include "geometry/shape_list.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_trace.h"
#include "model/item_shapes.h"
#include "model/trace_signature.h"
#include "recording_boardpaint.h"
#include "scoped_setting.h"

using namespace dova::boardcore;
using dova::test::recording_boardpaint;
using dova::test::scoped_setting;

namespace {

std::shared_ptr<gbr_item_trace> track(gbr_dcode* d, geo_point a, geo_point b, double width = 0.01,
                                      uint8_t polarity = 1) {
    // Without an aperture the number is 0, and update_bounds below leaves the shape with the width
    // given here.
    auto t = std::make_shared<gbr_item_trace>(polarity, d, d ? d->number() : 0);
    t->shape.set_track(width, width, a, b, 0);
    t->update_bounds();
    return t;
}

TEST(GbrItemTrace, PenFollowsTheAperture) {
    gbr_dcode_table table;
    auto t = track(nullptr, {0, 0}, {1, 0}, 0.03);
    // Without aperture the shape keeps its own width.
    EXPECT_NEAR(t->bounds.y2, 0.015, 1e-12);
    // The pointer and the number are set together so that they name the same aperture. The new pen
    // reaches the shape only through update_bounds.
    t->dcode = table.find_or_make_rect(0.02, 0.01);
    t->dcode_number = t->dcode->number();
    t->update_bounds();
    const auto* pen = t->shape.payload_as<shape_track>();
    ASSERT_NE(pen, nullptr);
    // update_bounds writes the aperture's size into the shape as well as refreshing the box. Half
    // the pen, 0.01 by 0.005, is then added around the line from (0, 0) to (1, 0), giving x -0.01
    // to 1.01 and y up to 0.005.
    EXPECT_EQ(pen->rect_pen, 1);
    EXPECT_DOUBLE_EQ(pen->w, 0.02);
    EXPECT_DOUBLE_EQ(pen->h, 0.01);
    EXPECT_NEAR(t->bounds.x1, -0.01, 1e-12);
    EXPECT_NEAR(t->bounds.x2, 1.01, 1e-12);
    EXPECT_NEAR(t->bounds.y2, 0.005, 1e-12);

    // get_bounds leaves a polyline's stroke out; the cached box holds it.
    auto line = std::make_shared<gbr_item_trace>(1, table.find_or_make_round(0.04), 11);
    const geo_point path[3] = {{0, 0}, {1, 0}, {1, 1}};
    line->shape.set_polyline(path, 3, 0.001, 0, 0.001);
    line->update_bounds();
    const geo_rect g = line->get_bounds();
    EXPECT_DOUBLE_EQ(g.x1, 0);
    EXPECT_DOUBLE_EQ(g.x2, 1);
    EXPECT_DOUBLE_EQ(g.y2, 1);
    // Half of the 0.04 pen widens the path by 0.02, although the polyline was made with a width of
    // 0.001.
    EXPECT_NEAR(line->bounds.x1, -0.02, 1e-9);
    EXPECT_NEAR(line->bounds.y2, 1.02, 1e-9);
    EXPECT_EQ(t->ref_point().x, -11111);

    // Arcs and arc polylines take the pen width.
    auto arc = std::make_shared<gbr_item_trace>(1, table.find_or_make_round(0.04), 11);
    arc->shape.set_arc(0.001, {0, 0}, 1, 0, 90);
    arc->update_bounds();
    EXPECT_DOUBLE_EQ(arc->shape.payload_as<shape_arc>()->width, 0.04);
}

TEST(GbrItemTraceDrawing, ClearTraceColourByDrawMode) {
    struct row {
        const char* name;
        int32_t draw_mode;
        uint8_t polarity;
        int64_t colour;
    } rows[] = {
        {"clear filled erases", DRAW_FILLED, 0, 0},
        {"clear outlined shows", DRAW_OUTLINE, 0, 0x123456},
        {"clear centre line shows", DRAW_CENTRELINE, 0, 0x123456},
        {"dark filled", DRAW_FILLED, 1, 0x123456},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The draw mode is global, so each row sets it through a scoped object instead of
        // assigning it directly.
        scoped_setting mode(current_draw_mode, r.draw_mode);
        recording_boardpaint fake;
        track(nullptr, {0, 0}, {1, 0}, 0.01, r.polarity)->draw(recording_boardpaint::handle(), 0x123456, 0);
        // The first call sets the colour and the second draws the line. A clear trace in filled
        // mode is still drawn, with colour 0 in place of the one passed in.
        ASSERT_EQ(fake.calls().size(), 2u);
        EXPECT_EQ(fake.calls()[0].value, r.colour);
        EXPECT_EQ(fake.calls()[1].entry, "drawObjLine");
    }
    // Previews keep the given colour and turn the shape as they move it.
    recording_boardpaint fake;
    track(nullptr, {0, 0}, {1, 0}, 0.01, 0)->draw_moved(recording_boardpaint::handle(), 0x22, 0, 30, {1, 2});
    ASSERT_EQ(fake.calls().size(), 2u);
    EXPECT_EQ(fake.calls()[0].value, 0x22);
    EXPECT_EQ(fake.calls()[1].entry, "drawObjFlash_angleFirst");
    // The angle is handed to the painter with the flash, so the shape's own points are not turned
    // beforehand.
    EXPECT_EQ(fake.calls()[1].angle, 30);
}

TEST(GbrItemTrace, LikenessCloneAndMeasures) {
    gbr_dcode_table table;
    gbr_dcode* d = table.find_or_make_round(0.01);
    auto a = track(d, {0, 0}, {1, 0});
    auto b = track(d, {2, 1}, {3, 1});
    geo_point offset{};
    // The offset leads from the argument to the object: (2, 1) - (0, 0) = (2, 1). equals then
    // expects that same offset, and being 0.001 off in y is already too much.
    EXPECT_TRUE(b->offset_to(*a, offset));
    EXPECT_DOUBLE_EQ(offset.x, 2);
    EXPECT_DOUBLE_EQ(offset.y, 1);
    EXPECT_TRUE(b->equals(*a, {2, 1}));
    EXPECT_FALSE(b->equals(*a, {2, 1.001}));
    EXPECT_FALSE(track(nullptr, {2, 1}, {3, 1})->equals(*a, {2, 1})) << "another aperture";

    a->tag = 4;
    a->set_name("net 1");
    a->group = 3;
    auto copy = std::static_pointer_cast<gbr_item_trace>(a->clone());
    // The tag, group and name belong to the one item and are not carried over, while the aperture
    // pointer is shared between source and copy.
    EXPECT_EQ(copy->tag, 0);
    EXPECT_EQ(copy->group, 0);
    EXPECT_TRUE(copy->name().empty());
    EXPECT_TRUE(copy->equals(*a, {0, 0}));
    EXPECT_EQ(copy->dcode, d);
    EXPECT_NEAR(a->length(), a->shape.get_perimeter(), 0);
    std::vector<geo_point> info;
    a->append_outline(info, 7);
    ASSERT_EQ(info.size(), 6u);
    // The last entry is not a point of the outline: it carries the aperture number in x and the
    // caller's value, 7, in y. Code that walks the list as coordinates has to stop before it.
    EXPECT_EQ(info[5].x, d->number());
    EXPECT_EQ(info[5].y, 7);
    EXPECT_TRUE(a->crosses_segment({0.5, -1}, {0.5, 1}));
    // The track is 0.01 wide and reaches only y = 0.005, so a segment starting at y = 0.1 and
    // going up misses it.
    EXPECT_FALSE(a->crosses_segment({0.5, 0.1}, {0.6, 1}));
}

TEST(GbrItemTrace, EditFactories) {
    auto square = std::make_shared<gbr_item_trace>(0, nullptr, 0);
    const geo_point corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    square->shape.set_polygon(corners, 4);
    square->update_bounds();
    // The distance from the point to a vertex has to be within 0.01; otherwise there is no new
    // item, so callers have to check for null.
    EXPECT_EQ(gbr_item_trace::from_delete_vertex(*square, {5, 5}, 0.01), nullptr) << "no vertex near";
    auto fewer = gbr_item_trace::from_delete_vertex(*square, {1, 1}, 0.01);
    ASSERT_NE(fewer, nullptr);
    EXPECT_EQ(fewer->polarity, 0);
    EXPECT_EQ(fewer->shape.payload_as<shape_polygon>()->count, 3);
    // Without (1, 1) the triangle (0, 0), (1, 0), (0, 1) remains and still reaches x = 1. The new
    // item arrives with its box filled in.
    EXPECT_NEAR(fewer->bounds.x2, 1, 1e-12);
    EXPECT_EQ(square->shape.payload_as<shape_polygon>()->count, 4) << "the source is not changed";
}

TEST(TraceSignature, EqualSignaturesScoreOneWithFiveAngles) {
    trace_signature a;
    a.width = 0.05;
    a.height = 0.02;
    a.measure = 0.001;
    a.regular = 1;
    a.angle = 30;
    trace_signature b;
    b.assign(a);
    std::vector<double> angles;
    EXPECT_DOUBLE_EQ(trace_signature_compare(a, b, angles), 1.0);
    EXPECT_EQ(angles, (std::vector<double>{0, 180, -180, 90, 270}));

    struct row {
        const char* name;
        void (*change)(trace_signature&);
    } rows[] = {
        {"other flags", [](trace_signature& s) { s.square = 1; }},
        {"width beyond the match tolerance", [](trace_signature& s) { s.width += 3e-5; }},
        {"area beyond its tolerance", [](trace_signature& s) { s.measure += 2e-5; }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        trace_signature c;
        c.assign(a);
        r.change(c);
        // A fresh list shows that a failed comparison adds no angles.
        std::vector<double> none;
        EXPECT_EQ(trace_signature_compare(a, c, none), 0.0);
        EXPECT_TRUE(none.empty());
    }
    trace_signature near;
    near.assign(a);
    near.width += 1e-5;
    // An exact match scores 1 and a slightly wider one scores above 1, while 0 means no match. A
    // higher score is therefore not a better one.
    EXPECT_GT(trace_signature_compare(a, near, angles), 1.0);

    // Copies are deep.
    a.candidates.push_back({3, {90.0}});
    trace_signature dest, made;
    trace_signature_copy(dest, made, a);
    // One change goes into an inner angle list and the next into the outer candidate list, so a
    // copy that shares either level would show it.
    a.candidates[0].angles.push_back(5);
    a.candidates.push_back({4, {0.0}});
    EXPECT_EQ(made.candidates[0].angles.size(), 1u);
    EXPECT_EQ(dest.candidates.size(), 1u);
}

TEST(TraceSignature, OneValueSetsTheThreeTolerances) {
    // Read first so that it can be put back at the end; these tolerances are global and would
    // otherwise affect later tests.
    const double match = match_tolerance();
    set_pattern_tolerances(1e-4);
    EXPECT_EQ(match_tolerance(), 1e-4);
    EXPECT_EQ(match_position_tolerance.load(), 1e-4);
    // The size tolerance is set to twice the given value: 2 * 1e-4 = 2e-4.
    EXPECT_EQ(size_tolerance.load(), 2e-4);
    set_shape_match_tolerance(match);
    position_tolerance = position_tolerance_default;
    measure_tolerance = measure_tolerance_default;
}

// Two dark primitives side by side: their outline has two shapes.
gbr_dcode* two_shapes(gbr_dcode_table& table) {
    // commit returns the number under which the finished aperture is found. The two primitives
    // have to stay apart, because the tag lists below count on two shapes for each flash.
    table.start(20, "pair");
    table.add_circle(1, 0, 0, 0.05);
    table.add_rect(1, 0.1, 0, 0.04, 0.04);
    return table.apertures().find(table.commit());
}

TEST(ItemsToShapes, TagsCarryIdAndPolarityAndApertureMarks) {
    gbr_dcode_table table;
    gbr_dcode* pair = two_shapes(table);
    item_list items{track(nullptr, {0, 0}, {1, 0}),
                    std::make_shared<gbr_item_flash>(0, pair, 20, geo_point{1, 1}, 0.0),
                    std::make_shared<gbr_item_flash>(1, pair, 20, geo_point{2, 1}, 30.0)};
    Tbase_shapeEx shapes;
    items_to_shapes(items, shapes);
    // The size of a tag is the item's place counted from 1 and a minus sign marks clear polarity.
    // The track gives one shape, and each flash of the pair gives two with the same tag.
    EXPECT_EQ(shapes.tags(), (std::vector<int32_t>{1, -2, -2, 3, 3}));
    EXPECT_EQ(pair->convert_mark, 2);
    EXPECT_EQ(shapes.at(0).type(), SHAPE_TRACK);
    EXPECT_EQ(shapes.at(1).type(), SHAPE_CIRCLE);
    const auto* placed = shapes.at(1).payload_as<shape_circle>();
    EXPECT_DOUBLE_EQ(placed->cx, 1);

    // A flash without aperture adds nothing but keeps its id.
    item_list with_orphan{std::make_shared<gbr_item_flash>(1, nullptr, 99, geo_point{0, 0}, 0.0), items[0]};
    Tbase_shapeEx more;
    items_to_shapes(with_orphan, more);
    EXPECT_EQ(more.tags(), (std::vector<int32_t>{2}));
}

// At random points away from edges the item's own hit test agrees with the
// shapes items_to_shapes hands to polygon operations.
TEST(ItemsToShapes, HitTestsAgreeWithTheShapes) {
    gbr_dcode_table table;
    // The fixed seed repeats the same sequence on each run, so a failing item number can be looked
    // up again.
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto in = [&](double lo, double hi) { return lo + (hi - lo) * unit(rng); };
    std::vector<gbr_dcode*> apertures;
    for (int i = 0; i < 8; ++i) {
        apertures.push_back(table.find_or_make_round(in(0.02, 0.2)));
        apertures.push_back(table.find_or_make_rect(in(0.02, 0.2), in(0.02, 0.2)));
        apertures.push_back(table.find_or_make_oblong(in(0.05, 0.2), in(0.02, 0.04)));
    }
    apertures.push_back(two_shapes(table));
    // A clear circle over a dark rectangle makes a hole, so points within the outer outline can
    // still be misses.
    table.start(30, "ring");
    table.add_rect(1, 0, 0, 0.2, 0.1);
    table.add_circle(0, 0, 0, 0.05);
    apertures.push_back(table.apertures().find(table.commit()));
    gbr_dcode* pen = table.find_or_make_rect(0.03, 0.01);

    item_list items;
    for (int i = 0; i < 1000; ++i) {
        const geo_point at{in(0, 1), in(0, 1)};
        if (i % 2 == 0) {
            gbr_dcode* d = apertures[static_cast<size_t>(rng() % apertures.size())];
            auto f = std::make_shared<gbr_item_flash>(1, d, d->number(), at, in(-360, 360));
            f->update_bounds();
            items.push_back(f);
        } else {
            // Half the items are traces, and every other one of those uses the rectangular pen,
            // which replaces the random width when track updates the bounds.
            auto t = track(i % 4 == 1 ? pen : nullptr, at, {at.x + in(-0.3, 0.3), at.y + in(-0.3, 0.3)},
                           in(0.005, 0.05));
            items.push_back(t);
        }
    }
    Tbase_shapeEx shapes;
    items_to_shapes(items, shapes);
    std::vector<std::vector<int32_t>> by_item(items.size());
    // An item can give several shapes, so they are grouped by tag: the absolute value less 1 is
    // the item's index.
    for (int32_t k = 0; k < shapes.size(); ++k)
        by_item[static_cast<size_t>(std::abs(shapes.tags()[static_cast<size_t>(k)]) - 1)].push_back(k);
    const auto in_shapes = [&](size_t i, geo_point p) {
        for (int32_t k : by_item[i])
            if (shapes.at(k).contains_point(p)) return true;
        return false;
    };
    constexpr double away = 1e-4;  // points this close to an edge are left out
    int compared = 0, inside = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const geo_rect b = items[i]->bounds;
        for (int k = 0; k < 20; ++k) {
            // Sampling 0.01 beyond the box gives misses outside it as well as points within.
            const geo_point p{in(b.x1 - 0.01, b.x2 + 0.01), in(b.y1 - 0.01, b.y2 + 0.01)};
            const bool here = in_shapes(i, p);
            bool clear_of_edges = true;
            // The point counts only if its four neighbours at 1e-4 get the same answer, since
            // rounding may decide either way right at an edge.
            for (geo_point d : {geo_point{away, 0}, geo_point{-away, 0}, geo_point{0, away}, geo_point{0, -away}})
                clear_of_edges = clear_of_edges && in_shapes(i, {p.x + d.x, p.y + d.y}) == here;
            if (!clear_of_edges) continue;
            ++compared;
            inside += here;
            ASSERT_EQ(items[i]->contains_point(p), here)
                << "item " << i << " kind " << items[i]->kind() << " at {" << p.x << ", " << p.y << "}";
        }
    }
    // Of 1000 * 20 = 20000 points more than 15000 must survive the edge filter and more than 3000
    // must be hits, or the agreement would prove little.
    EXPECT_GT(compared, 15000);
    EXPECT_GT(inside, 3000);
}

}  // namespace

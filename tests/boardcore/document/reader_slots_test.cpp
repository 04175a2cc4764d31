// The host's callbacks one by one, as a plug-in calls them: scaling in
// place, what each adds and what it refuses.
#include <array>

#include "document/bindings/polycalc_binding.h"
#include "model/gbr_dcode.h"
#include "model/gbr_item_text.h"
#include "model/gbr_sublayer.h"
#include "reader_host_fixture.h"

using namespace dova::boardcore;

namespace {

// Calls the host's callbacks directly, with no plug-in loaded and no read running. The cases can
// therefore set reader_unit_scale themselves, and nothing resets it between their calls.
class ReaderSlots : public dova::test::reader_host_case {
protected:
    // Built before SetUp runs and before a case picks its scale. That works because the callbacks
    // look up the scale when they are called.
    reader_callbacks c = host_callbacks(nullptr);
    gbr_sublayer* open(const char* name = "top") {
        return static_cast<gbr_sublayer*>(c.open_layer(work.get(), name, 11));
    }
    // The index is checked by at(), so a missing item throws instead of reading past the end.
    static int32_t shape_type(const gbr_sublayer& s, size_t i) { return s.items.at(i)->own_shape()->type(); }
};

// Both kinds of slash count as separators on every platform, even mixed in one path:
// mixed\dir/x.gbr gives x.gbr. The first sub-layer takes the layer's name with _+1 appended.
TEST_F(ReaderSlots, OpenLayerNamesTheLayerAfterTheLastSeparator) {
    const struct {
        const char* given;
        const char* named;
    } rows[] = {{"C:\\jobs\\top.gbr", "top.gbr"}, {"/home/u/a/b.drl", "b.drl"}, {"mixed\\dir/x.gbr", "x.gbr"},
                {"plain", "plain"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.given);
        gbr_sublayer* sub = open(r.given);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(work->layers.back()->name, r.named);
        EXPECT_EQ(sub->name, std::string(r.named) + "_+1");
    }
}

// The special name adds a sub-layer to the last layer instead of opening a new one. With no layer
// to extend it gives null and creates none.
TEST_F(ReaderSlots, NewSubLayerOfTheLastLayer) {
    EXPECT_EQ(c.open_layer(work.get(), new_sublayer_name, 0), nullptr) << "no layer yet";
    EXPECT_EQ(work->layer_count(), 0);
    open("top");
    auto* second = static_cast<gbr_sublayer*>(c.open_layer(work.get(), new_sublayer_name, 0));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(work->layers.back()->sublayers.size(), 2u);
    EXPECT_EQ(work->layers.back()->sublayers.back().get(), second);
}

TEST_F(ReaderSlots, OpenLayerRefusedAtTheLayerLimit) {
    while (work->layer_count() < max_layers) work->add_layer("l", 0);
    EXPECT_EQ(c.open_layer(work.get(), "one more", 11), nullptr);
    EXPECT_EQ(work->layer_count(), max_layers);
}

// The scaling is written back to the caller's array: with a factor of 2, an x of 2 becomes 4. Two
// points make a track and three make a polyline. The result is the number of items in the
// sub-layer after the call, hence 1 and then 2.
TEST_F(ReaderSlots, TracesOfTwoAndThreePointsScaledInPlace) {
    gbr_sublayer* sub = open();
    reader_unit_scale = 2.0;
    std::array<geo_point, 2> two{{{1, 1}, {2, 1}}};
    std::array<geo_point, 3> three{{{0, 0}, {1, 0}, {1, 1}}};
    EXPECT_EQ(c.add_trace(sub, -1, 10, 1, two.data(), 2), 1);
    EXPECT_EQ(c.add_trace(sub, -1, 10, 0, three.data(), 3), 2);
    EXPECT_EQ(shape_type(*sub, 0), SHAPE_TRACK);
    EXPECT_EQ(shape_type(*sub, 1), SHAPE_POLYLINE);
    EXPECT_EQ(sub->items[1]->polarity, polarity_clear);
    EXPECT_EQ(two[1].x, 4.0);
    EXPECT_EQ(three[2].y, 2.0);
    EXPECT_DOUBLE_EQ(sub->items[0]->bounds.x2, 4.0) << "stored scaled";
}

// A square of side d at (x, y) as slot 10 takes it.
std::array<geo_point, 4> square(double x, double y, double d) { return {{{x, y}, {x + d, y}, {x + d, y + d}, {x, y + d}}}; }

TEST_F(ReaderSlots, RegionResolvesOnlyTheItemsAfterItsStart) {
    // Resolving a region needs the polygon library, so the case stops here if it cannot be bound.
    ASSERT_EQ(bind_polycalc(), 0);
    gbr_sublayer* sub = open();
    auto before = square(10, 10, 1);
    c.add_region(sub, -1, 0, before.data(), 4);
    const gbr_item* kept = sub->items[0].get();
    // The markers travel in the count argument, which is why the points may be null. The begin
    // marker fixes where the region starts; items already present stay outside it.
    EXPECT_EQ(c.add_region(sub, -1, 1, nullptr, region_begin_marker), 0);
    // The order matters, since each piece paints over the earlier ones: a dark 3 by 3 square, a
    // clear 1 by 1 hole in it, then a dark 0.5 by 0.5 island inside the hole.
    auto outer = square(0, 0, 3), hole = square(1, 1, 1), island = square(1.25, 1.25, 0.5);
    c.add_region(sub, -1, 1, outer.data(), 4);
    c.add_region(sub, -1, 0, hole.data(), 4);
    c.add_region(sub, -1, 1, island.data(), 4);
    const item_list pieces(sub->items.begin() + 1, sub->items.end());  // held: addresses stay taken
    EXPECT_EQ(c.add_region(sub, -1, 1, nullptr, region_end_marker), 0);
    ASSERT_GE(sub->count(), 2);
    EXPECT_EQ(sub->items[0].get(), kept);
    EXPECT_EQ(kept->polarity, polarity_clear) << "the item before the region is left alone";
    double area = 0;  // dark minus clear
    for (int32_t i = 1; i < sub->count(); ++i) {
        const gbr_item& item = *sub->items[static_cast<size_t>(i)];
        area += (item.polarity == polarity_dark ? 1 : -1) * item.area();
        for (const item_ptr& piece : pieces) EXPECT_NE(&item, piece.get()) << "the pieces are replaced";
    }
    // The expected area is 9 - 1 + 0.25 = 8.25. Comparing the area leaves open how many items the
    // result is split into.
    EXPECT_NEAR(area, 9 - 1 + 0.25, 1e-6);
}

TEST_F(ReaderSlots, AperturePolygonWithoutAreaIsRefusedButScaled) {
    gbr_sublayer* sub = open();
    reader_unit_scale = 2.0;
    ASSERT_NE(c.begin_aperture(sub, 20, "poly"), nullptr);
    std::array<geo_point, 3> flat{{{0, 0}, {1, 0}, {2, 0}}};
    // The three points lie on one line and enclose nothing, so the polygon is refused. Scaling
    // happens before that decision, which is why the last x still goes from 2 to 4.
    EXPECT_EQ(c.aperture_polygon(sub, 1, flat.data(), 3), 0);
    EXPECT_EQ(flat[2].x, 4.0);
    std::array<geo_point, 3> triangle{{{0, 0}, {1, 0}, {0, 1}}};
    EXPECT_EQ(c.aperture_polygon(sub, 1, triangle.data(), 3), 1);
    EXPECT_EQ(c.end_aperture(sub), 20);
    const gbr_dcode* d = sub->dcode_table->apertures().find(20);
    ASSERT_NE(d, nullptr);
    // Only the triangle was stored; the refused polygon left no primitive in the aperture.
    EXPECT_EQ(d->primitives().size(), 1u);
}

// Before begin_aperture the slots return 0, and so does end_aperture. Afterwards the same kind of
// call succeeds, and end_aperture returns the aperture's number.
TEST_F(ReaderSlots, ApertureSlotsNeedAnApertureBeingBuilt) {
    gbr_sublayer* sub = open();
    EXPECT_EQ(c.aperture_circle(sub, 1, 0, 0, 1), 0);
    EXPECT_EQ(c.aperture_rect(sub, 1, 0, 0, 1, 1), 0);
    EXPECT_EQ(c.aperture_track(sub, 1, 0.1, 0, 0, 1, 1), 0);
    EXPECT_EQ(c.end_aperture(sub), 0);
    c.begin_aperture(sub, 11, "r");
    EXPECT_EQ(c.aperture_rect(sub, 1, 0, 0, 1, 2), 1);
    EXPECT_EQ(c.end_aperture(sub), 11);
}

TEST_F(ReaderSlots, PinHoleAboveTheLimitOnly) {
    auto* package = static_cast<pcb_package*>(c.add_package(work.get(), "dip"));
    ASSERT_NE(package, nullptr);
    // Two pins are added under the same number and both are accepted. The checks below look at the
    // first of them.
    EXPECT_NE(c.package_element(package, 1, 3, "3", nullptr), nullptr);
    EXPECT_NE(c.package_element(package, 1, 3, "3", nullptr), nullptr);
    const double at[2] = {1.0, 2.0};
    const double small = 1e-5;
    // Kind 3 sets a pin's position and hole. A hole of 1e-5 is too small to count: the result is
    // null, the hole stays 0 and the package remains surface-mounted. At 2e-5 the hole is stored
    // and the package becomes through-hole.
    EXPECT_EQ(c.package_element(package, 3, 3, at, &small), nullptr);
    EXPECT_EQ(package->pins[0]->hole, 0.0);
    EXPECT_EQ(package->mount_kind(), mount_surface);
    const double drilled = 2e-5;
    c.package_element(package, 3, 3, at, &drilled);
    EXPECT_EQ(package->pins[0]->hole, drilled);
    EXPECT_EQ(package->pins[0]->pos.y, 2.0);
    EXPECT_EQ(package->stored_mount_kind, mount_through_hole);
}

// With a factor of 10, an x of 1 is stored as 10 while an angle of 90 stays as it is. A package
// given without a name gets a numbered one.
TEST_F(ReaderSlots, PartsAndTextsScaleLengthsNotAngles) {
    reader_unit_scale = 10.0;
    void* package = c.add_package(work.get(), nullptr);
    EXPECT_EQ(static_cast<pcb_package*>(package)->name, "pkg_1");
    EXPECT_EQ(c.add_part(work.get(), "R1", 1, 2, 90, 0, package), 1);
    EXPECT_EQ(c.add_part_texts(work.get(), "R2", 1, 2, 45, 1, package, "t1", "t2", 3.5), 1);
    EXPECT_EQ(c.add_part_ex(work.get(), "R3", 1, 2, 45, 1, 1, nullptr, "", "t2", 3.5), 1);
    ASSERT_EQ(work->parts.size(), 3u);
    EXPECT_EQ(work->parts[0].x, 10.0);
    EXPECT_EQ(work->parts[0].angle, 90.0);
    EXPECT_EQ(work->parts[1].text1, "t1");
    EXPECT_EQ(work->parts[2].mirror, 1);
    EXPECT_EQ(work->parts[2].text1, "R3") << "an empty text takes the name";

    gbr_sublayer* sub = open();
    reader_text_record text{};
    text.height = 1, text.char_width = 2, text.gap = 3, text.size4 = 4, text.x = 5, text.y = 6, text.angle = 30;
    text.text = "U1";
    // add_text scales the caller's record in place, so the values can be read back from text
    // itself: the height goes from 1 to 10 and y from 6 to 60.
    EXPECT_EQ(c.add_text(sub, -1, &text), 1);
    const double height = text.height, y = text.y, angle = text.angle;  // packed: copied out
    EXPECT_EQ(height, 10.0);
    EXPECT_EQ(y, 60.0);
    EXPECT_EQ(angle, 30.0);
}

TEST_F(ReaderSlots, ArcSlots) {
    gbr_sublayer* sub = open();
    reader_unit_scale = 2.0;
    std::array<arc_vertex, 2> path{{{0, 0, 0, 0, 0, 0}, {0, 1, 0, 2, 0, 90}}};
    // The count is checked before any scaling, unlike the flat aperture polygon, which is scaled
    // and then refused.
    EXPECT_EQ(c.add_arc_trace(sub, -1, 10, 1, path.data(), 0), 0);
    EXPECT_EQ(path[1].x, 1.0) << "a refused count scales nothing";
    EXPECT_EQ(c.add_arc_trace(sub, -1, 10, 1, path.data(), 2), 1);
    EXPECT_EQ(path[1].diameter, 4.0);
    EXPECT_EQ(path[1].end_angle, 90.0);
    EXPECT_EQ(shape_type(*sub, 0), SHAPE_ARC_POLYLINE);
    // The array was already scaled by the call before and is scaled once more here, so its
    // diameter of 4 becomes 8. Only the shape type is checked from now on.
    EXPECT_EQ(c.add_arc_region(sub, -1, 1, path.data(), 2), 2);
    EXPECT_EQ(shape_type(*sub, 1), SHAPE_ARC_POLYGON);
    // The start angle is larger than the end angle, and the arc is still accepted as the third
    // item.
    EXPECT_EQ(c.add_arc(sub, -1, 10, 1, 0, 0, 1, 270, 90), 3);
}

TEST_F(ReaderSlots, TestPointsAreCopiedAsTheyAre) {
    std::array<reader_test_point, 2> points{};
    // Only one byte of the second record is set, so finding it again shows that the copy reaches
    // past the first record.
    points[1].bytes[31] = 7;
    EXPECT_EQ(c.add_test_points(work.get(), points.data(), 2), 1);
    ASSERT_EQ(work->test_points.size(), 2u);
    EXPECT_EQ(work->test_points[1].bytes[31], 7);
}

}  // namespace

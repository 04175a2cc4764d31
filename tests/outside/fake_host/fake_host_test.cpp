// The recording host's own rules, which the reader tests rely on.

#include <gtest/gtest.h>

#include <vector>

#include "fake_host.h"

namespace {

using dova::test::fake_host;
using dova::test::host_item;

// The table and the callbacks struct must describe the same host, because readers get the one or
// the other depending on their entry point. The first half checks which indices are null and which
// are filled, the second turns the table back into a struct and compares the pointers.
TEST(FakeHost, TableHoldsEverySlotAndTheFillerReadsItBack) {
    fake_host host;
    const std::vector<void*> table = host.table();
    ASSERT_EQ(table.size(), static_cast<std::size_t>(reader_host_table_size));
    // Index 29 and the last index stand for the whole unused tail of the table.
    for (int empty : {0, 13, 22, 29, reader_host_table_size - 1}) {
        EXPECT_EQ(table[empty], nullptr) << empty;
    }
    for (int slot = 1; slot <= 28; ++slot) {
        if (slot == 13 || slot == 22) continue;
        EXPECT_NE(table[slot], nullptr) << slot;
    }

    // Comparing pointers slot by slot catches two entries swapped in the table, which the null
    // checks above would let pass.
    const reader_callbacks direct = host.callbacks();
    const reader_callbacks filled = reader_callbacks_from_table(table.data());
    EXPECT_EQ(filled.open_layer, direct.open_layer);
    EXPECT_EQ(filled.end_aperture, direct.end_aperture);
    EXPECT_EQ(filled.add_text, direct.add_text);
    EXPECT_EQ(filled.progress, direct.progress);
    EXPECT_EQ(filled.add_package, direct.add_package);
    EXPECT_EQ(filled.package_element, direct.package_element);
    EXPECT_EQ(filled.add_part_texts, direct.add_part_texts);
    EXPECT_EQ(filled.set_unit_scale, direct.set_unit_scale);
    EXPECT_EQ(filled.add_flash_ex, direct.add_flash_ex);
    EXPECT_EQ(filled.add_part_ex, direct.add_part_ex);
    EXPECT_EQ(filled.add_test_points, direct.add_test_points);
    EXPECT_EQ(filled.close_step, direct.close_step);
    EXPECT_EQ(filled.repeat_step, direct.repeat_step);
    EXPECT_EQ(filled.add_arc_region, direct.add_arc_region);
    EXPECT_EQ(filled.add_arc_trace, direct.add_arc_trace);
    EXPECT_EQ(filled.choose_step, direct.choose_step);
    EXPECT_EQ(filled.next_layer, nullptr);  // not a table slot
    EXPECT_EQ(reader_callbacks_from_table(nullptr).open_layer, nullptr);
}

// Commits a one-circle aperture asking for `number`; returns what the host gave.
int32_t round_aperture(const reader_callbacks& c, void* sub, int32_t number, double diameter) {
    // The three calls must come in this order: a primitive belongs to the aperture opened last,
    // and the final number is known only once the commit returns.
    c.begin_aperture(sub, number, "Round");
    c.aperture_circle(sub, 1, 0, 0, diameter);
    return c.end_aperture(sub);
}

// Four commits leave three apertures, since the third reuses one. A second host with keep_numbers
// set shows the opposite rule: the same request twice gives number 12 twice and two records.
TEST(FakeHost, NumbersAperturesAsTheHostDoes) {
    fake_host host;
    const reader_callbacks c = host.callbacks();
    void* sub = c.open_layer(host.work(), "top", 0);
    EXPECT_EQ(round_aperture(c, sub, 12, 0.010), 12);           // a free number is kept
    EXPECT_EQ(round_aperture(c, sub, 12, 0.020), 10);           // a taken one: lowest free from 10
    // The diameter is 4e-6 off that of aperture 12, so equality has a tolerance and the answer is
    // 12 instead of a new number.
    EXPECT_EQ(round_aperture(c, sub, -1, 0.010 + 4e-6), 12);    // -1: an equal aperture is reused
    // By now 10 and 12 are taken, which leaves 11 as the lowest free number from 10 on.
    EXPECT_EQ(round_aperture(c, sub, -1, 0.030), 11);           // -1 and nothing equal: lowest free
    EXPECT_EQ(host.apertures.size(), 3u);

    fake_host odb;
    odb.keep_numbers = true;
    const reader_callbacks k = odb.callbacks();
    void* s = k.open_layer(odb.work(), "top", 0);
    EXPECT_EQ(round_aperture(k, s, 12, 0.010), 12);
    EXPECT_EQ(round_aperture(k, s, 12, 0.010), 12);  // kept, even taken and equal
    EXPECT_EQ(odb.apertures.size(), 2u);
}

// Scaling reaches single arguments, point arrays and aperture sizes alike. A reader that reuses
// its array after a call therefore sees scaled values and would scale them twice.
TEST(FakeHost, UnitScaleMultipliesLaterCallsInTheCallersArrays) {
    fake_host host;
    const reader_callbacks c = host.callbacks();
    void* sub = c.open_layer(host.work(), "top", 0);
    EXPECT_EQ(c.set_unit_scale(0.5), 0.5);
    // With factor 0.5 the points become (1, 2) and (3, 4), both in this array and in the recorded
    // item.
    geo_point pts[] = {{2, 4}, {6, 8}};
    c.add_trace(sub, -1, 10, 1, pts, 2);
    EXPECT_EQ(pts[1].x, 3);  // the caller's array itself was scaled
    EXPECT_EQ(host.items.back().points[1].y, 4);
    // The position (4, 2) is recorded as (2, 1). The final argument 1 is the code that sets
    // contour.
    c.add_flash_ex(sub, -1, 10, 1, 4, 2, 30, 1);
    EXPECT_EQ(host.items.back().x, 2);
    EXPECT_EQ(host.items.back().angle, 30);  // angles are never scaled
    EXPECT_TRUE(host.items.back().contour);
    c.begin_aperture(sub, 10, "r");
    c.aperture_rect(sub, 1, 0, 0, 2, 4);
    c.end_aperture(sub);
    EXPECT_EQ(host.apertures.back().primitives[0].height, 2);
}

// A pin is a sub-layer of its own, so drawing into it uses the same callbacks as drawing on a
// board layer, while board_layer_count leaves it out.
TEST(FakeHost, PackagesPinsAndParts) {
    fake_host host;
    const reader_callbacks c = host.callbacks();
    c.open_layer(host.work(), "top", 0);
    void* pkg = c.add_package(host.work(), "SOT23");
    void* pin = c.package_element(pkg, 1, 3, "C", nullptr);
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(c.package_element(pkg, 1, 3, "COL", nullptr), pin);  // same number: same sub-layer, new name
    const double xy[] = {1, 2};
    const double hole = 0.03;
    // Kind 3 adds a hole to the existing pin 3 and makes no sub-layer, hence the null result. The
    // hole's size must show up on the layer that kind 1 made.
    EXPECT_EQ(c.package_element(pkg, 3, 3, xy, &hole), nullptr);
    c.add_flash_ex(pin, -1, 10, 1, 0, 0, 0, 0);
    c.add_part_ex(host.work(), "U1", 1, 2, 90, 1, 1, pkg, "U1", "U1", 0);
    // The part is still recorded when its handle is no package of this host; only its package
    // index becomes -1.
    c.add_part_ex(host.work(), "U2", 1, 2, 90, 0, 0, host.work(), "U2", "U2", 0);  // not a package

    EXPECT_EQ(host.board_layer_count(), 1);
    ASSERT_EQ(host.packages.size(), 1u);
    ASSERT_EQ(host.packages[0].pins.size(), 1u);
    const auto& l = host.layers[host.packages[0].pins[0]];
    EXPECT_EQ(l.name, "COL");
    EXPECT_EQ(l.pin, 3);
    EXPECT_EQ(l.hole, 0.03);
    EXPECT_EQ(host.items.back().layer, host.packages[0].pins[0]);
    ASSERT_EQ(host.parts.size(), 2u);
    EXPECT_EQ(host.parts[0].package, 0);
    EXPECT_EQ(host.parts[0].mirror, 1);
    EXPECT_EQ(host.parts[1].package, -1);
}

// The polyline callback is present in the struct but has no table slot, so a reader that was given
// only the table must cope with a null pointer here.
TEST(FakeHost, RecordsTheDxfReadersPolylinesScaledInPlace) {
    fake_host host;
    const reader_callbacks c = host.callbacks();
    ASSERT_NE(c.add_polyline, nullptr);
    EXPECT_EQ(reader_callbacks_from_table(host.table().data()).add_polyline, nullptr);  // slot 13 is empty
    void* sub = c.open_layer(host.work(), "L", 0);
    c.set_unit_scale(2.0);
    // With factor 2 the last point becomes (10, 12) in the caller's array, and the middle one is
    // recorded as (6, 8).
    geo_point pts[] = {{1, 2}, {3, 4}, {5, 6}};
    EXPECT_EQ(c.add_polyline(sub, -1, 10, 1, pts, 3, 1), 1);
    EXPECT_EQ(pts[2].x, 10.0);
    ASSERT_EQ(host.count(host_item::kind::polyline), 1);
    EXPECT_TRUE(host.items[0].closed);
    EXPECT_EQ(host.items[0].points[1].y, 8.0);
    // A null sub-layer is refused with result 0.
    EXPECT_EQ(c.add_polyline(nullptr, -1, 10, 1, pts, 3, 0), 0);
}

}  // namespace

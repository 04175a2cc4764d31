// Packages: free names, pins by number, drills and mount kinds, boxes and
// body outlines.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/parts/pcb_package.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_sublayer.h"

using namespace dova::boardcore;

namespace {

// Checks packages through their public fields, with lengths in inches. The tests that need pads
// commit a round aperture to a dcode table, hand that table to the package, and flash pads on the
// sublayers that pin_sublayer returns. Hole sizes, stored mount kinds, pad boxes and body outlines
// are then read back from the same pins. The package and its pins refer to the dcode table by
// pointer, so the tests declare the table first and it outlives them.
constexpr double mm = 1.0 / 25.4;

// The shape is added between start and commit, and commit's result is the dcode that add_flash
// takes. A diameter of 0.1 makes a pad reach 0.05 to each side of its centre.
int32_t round_aperture(gbr_dcode_table& table, int32_t number, double diameter) {
    table.start(number, "C");
    EXPECT_TRUE(table.add_circle(1, 0, 0, diameter));
    return table.commit();
}

// Four pins numbered 1 to 4, a 0.1 in pad each along x.
void four_pins(pcb_package& p, int32_t dcode) {
    // Centres fall at x = 0.2, 0.4, 0.6 and 0.8, so with 0.1 pads the four span x 0.15 to 0.85 and
    // y -0.05 to 0.05.
    for (int32_t n = 1; n <= 4; ++n) p.pin_sublayer(n, nullptr).add_flash(dcode, polarity_dark, 0.2 * n, 0, 0);
}

}  // namespace

TEST(package_table, free_names) {
    struct row {
        const char* name;
        std::vector<const char*> names;
        std::string free;
    };
    const row rows[] = {
        {"empty table", {}, "pkg_1"},
        {"1 and 3 taken", {"pkg_1", "pkg_3"}, "pkg_2"},
        {"1 and 2 taken", {"pkg_2", "pkg_1"}, "pkg_3"},
        {"look-alikes are other names", {"pkg_01", "pkg_1x", "PKG_1"}, "pkg_1"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        package_table t;
        for (const char* n : r.names) t.add_package(n);
        EXPECT_EQ(t.free_name(), r.free);
        // A null name takes the free name. The free_name call above reserved nothing, so the same
        // name is still due here.
        EXPECT_EQ(t.add_package(nullptr).name, r.free);
        EXPECT_EQ(t.packages.size(), r.names.size() + 1);
    }
    package_table t;
    t.add_package("soic8");
    t.add_package("soic8");
    EXPECT_EQ(t.packages.size(), 2u) << "no lookup by name";
    EXPECT_EQ(t.add_package("").name, "pkg_1");
    // Index 2 is the last of three packages; an index past either end gives null.
    EXPECT_EQ(t.at(2), t.packages[2].get());
    EXPECT_EQ(t.at(3), nullptr);
    EXPECT_EQ(t.at(-1), nullptr);
}

TEST(pcb_package, one_pin_per_number) {
    gbr_dcode_table table;
    pcb_package p("p", &table);
    gbr_sublayer& first = p.pin_sublayer(1, "A");
    gbr_sublayer& again = p.pin_sublayer(1, "B");
    // The second call finds the existing pin by its number, returns the same sublayer and only
    // replaces the name.
    EXPECT_EQ(&first, &again);
    ASSERT_EQ(p.pins.size(), 1u);
    EXPECT_EQ(p.pins[0]->name, "B");
    EXPECT_EQ(first.dcode_table, &table);
    p.pin_sublayer(1, nullptr);
    EXPECT_EQ(p.pins[0]->name, "B") << "no name keeps the name";
    p.pin_sublayer(2, "C");
    EXPECT_EQ(p.pins.size(), 2u);
}

TEST(pcb_package, drills_and_mount_kind) {
    gbr_dcode_table table;
    const int32_t pad = round_aperture(table, 10, 0.05);
    pcb_package p("p", &table);
    four_pins(p, pad);
    EXPECT_EQ(p.mount_kind(), mount_surface);

    // A diameter of 1e-5 is refused as a whole: hole, position and stored kind all stay as they
    // were. The 2e-5 used further down is accepted.
    p.set_pin_hole(2, {1, 1}, 1e-5);
    EXPECT_EQ(p.pins[1]->hole, 0.0);
    EXPECT_EQ(p.pins[1]->pos.x, 0.0);
    EXPECT_EQ(p.stored_mount_kind, mount_unset);
    p.set_pin_hole(9, {1, 1}, 0.02);
    EXPECT_EQ(p.stored_mount_kind, mount_unset) << "no pin of that number";
    // NaN fails every ordered comparison, so a guard that returns when the size is at or below the
    // limit would let it through.
    p.set_pin_hole(2, {1, 1}, std::nan(""));
    EXPECT_EQ(p.stored_mount_kind, mount_unset);

    // Two pins of one number (a project file may hold them) both move.
    p.pins.push_back(std::make_unique<pcb_pin>(2, "again", &table));
    p.set_pin_hole(2, {0.4, 0.1}, 2e-5);
    // four_pins filled indexes 0 to 3, so pin 2 sits at index 1 and its duplicate at index 4.
    for (size_t i : {size_t{1}, size_t{4}}) {
        EXPECT_EQ(p.pins[i]->hole, 2e-5);
        EXPECT_EQ(p.pins[i]->pos.x, 0.4);
        EXPECT_EQ(p.pins[i]->pos.y, 0.1);
    }
    EXPECT_EQ(p.pins[0]->hole, 0.0);
    EXPECT_EQ(p.mount_kind(), mount_through_hole) << "stored, though the hole counts as none";
}

TEST(pcb_package, computed_and_stored_mount_kinds) {
    struct row {
        const char* name;
        std::vector<std::pair<int32_t, double>> pins;  // number, hole
        int32_t stored;
        int32_t kind;
    };
    // A stored kind of surface, through-hole or mixed wins. Otherwise one numbered pin whose hole
    // exceeds 1e-4 in absolute size makes the package through-hole: 0.5 mm is about 0.0197 in and
    // counts, while exactly 1e-4 does not.
    const row rows[] = {
        {"two of four numbered pins drilled", {{1, 0.5 * mm}, {2, 0}, {3, 0.5 * mm}, {4, 0}}, mount_unset, 1},
        {"only pins numbered 0 drilled", {{0, 0.5 * mm}, {1, 0}, {0, 0.5 * mm}, {2, 0}}, mount_unset, 0},
        {"holes at the threshold", {{1, 1e-4}, {2, -1e-4}}, mount_unset, 0},
        {"a negative hole counts by size", {{1, -0.01}}, mount_unset, 1},
        {"stored surface wins", {{1, 0.5 * mm}}, mount_surface, 0},
        {"stored through-hole wins", {{1, 0}}, mount_through_hole, 1},
        {"stored mixed wins", {{1, 0}}, mount_mixed, 2},
        {"other stored values are not kinds", {{1, 0.5 * mm}}, 3, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        pcb_package p("p", nullptr);
        for (const auto& [number, hole] : r.pins) {
            // Pins are pushed directly because pin_sublayer would merge equal numbers and
            // set_pin_hole would set the stored kind.
            p.pins.push_back(std::make_unique<pcb_pin>(number, "", nullptr));
            p.pins.back()->hole = hole;
        }
        p.stored_mount_kind = r.stored;
        EXPECT_EQ(p.mount_kind(), r.kind);
    }
}

TEST(pcb_package, boxes_and_moves) {
    gbr_dcode_table table;
    const int32_t pad = round_aperture(table, 10, 0.1);
    pcb_package p("p", &table);
    // Starting at -1 shows that get_bounds writes the count even for an empty package.
    int32_t count = -1;
    geo_rect box = p.get_bounds(count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(box.x1, geo_rect_empty.x1);
    EXPECT_EQ(box.x2, geo_rect_empty.x2);
    p.pin_sublayer(0, "centre line").add_flash(pad, polarity_dark, -1, -1, 0);
    // With no numbered pin this box is all zeros, unlike get_bounds, which gives geo_rect_empty
    // when there is nothing to measure.
    const geo_rect none = p.numbered_pin_bounds();
    EXPECT_EQ(none.x1, 0.0);
    EXPECT_EQ(none.y1, 0.0);
    EXPECT_EQ(none.x2, 0.0);
    EXPECT_EQ(none.y2, 0.0);
    four_pins(p, pad);
    box = p.get_bounds(count);
    // The pad of pin 0 counts here, so the box starts at -1 - 0.05 = -1.05; numbered_pin_bounds
    // leaves it out and starts at 0.15.
    EXPECT_EQ(count, 5);
    EXPECT_NEAR(box.x1, -1.05, 1e-12);
    EXPECT_NEAR(box.x2, 0.85, 1e-12);
    const geo_rect numbered = p.numbered_pin_bounds();
    EXPECT_NEAR(numbered.x1, 0.15, 1e-12);
    EXPECT_NEAR(numbered.y2, 0.05, 1e-12);

    p.set_pin_hole(1, {0.2, 0}, 0.03);
    p.move_pins({1, 2});
    // Index 1 is pin number 1, since pin 0 was made first. The move shifts both the hole position
    // and the pads.
    EXPECT_EQ(p.pins[1]->pos.x, 1.2);
    EXPECT_EQ(p.pins[1]->pos.y, 2.0);
    const geo_rect moved = p.numbered_pin_bounds();
    EXPECT_NEAR(moved.x1, 1.15, 1e-12) << "the pads' boxes follow";
    EXPECT_NEAR(moved.y1, 1.95, 1e-12);
}

TEST(pcb_package, body_outlines) {
    gbr_dcode_table table;
    const int32_t pad = round_aperture(table, 10, 0.1);
    struct row {
        const char* name;
        std::vector<geo_point> body;
        bool numbered_pins;
        double angle;
        int32_t mirror;
        std::vector<geo_point> outline;
    };
    // Points are mirrored in x first, then turned counter-clockwise: (1, 0) becomes (-1, 0), then
    // (0, -1) at 90 degrees. A body that is too short is replaced by the numbered pins' box as
    // five points, the last repeating the first; without numbered pins that box is all zeros.
    const row rows[] = {
        {"two body points, no numbered pin", {{1, 1}, {2, 2}}, false, 30, 0,
         {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {"four-point body, mirrored, 90", {{1, 0}, {2, 0}, {2, 1}, {1, 1}}, false, 90, 1,
         {{0, -1}, {0, -2}, {-1, -2}, {-1, -1}}},
        {"four-point body, 90", {{1, 0}, {2, 0}, {2, 1}, {1, 1}}, false, 90, 0,
         {{0, 1}, {0, 2}, {-1, 2}, {-1, 1}}},
        {"pins' box when the body is short", {{5, 5}}, true, 0, 1,
         {{-0.15, -0.05}, {-0.15, 0.05}, {-0.85, 0.05}, {-0.85, -0.05}, {-0.15, -0.05}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        pcb_package p("p", &table);
        p.body = r.body;
        if (r.numbered_pins) four_pins(p, pad);
        const std::vector<geo_point> got = p.body_outline(r.angle, r.mirror);
        // Must stop the test on a mismatch, as the loop indexes both lists by the same i.
        ASSERT_EQ(got.size(), r.outline.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, r.outline[i].x, 1e-12) << i;
            EXPECT_NEAR(got[i].y, r.outline[i].y, 1e-12) << i;
        }
        EXPECT_EQ(p.body.size(), r.body.size()) << "the body itself is unchanged";
    }
}

TEST(package_table, aperture_table_reaches_every_pin) {
    gbr_dcode_table first;
    gbr_dcode_table second;
    round_aperture(first, 10, 0.1);
    round_aperture(second, 10, 0.3);
    package_table t(&first);
    pcb_package& p = t.add_package("p");
    p.pin_sublayer(1, nullptr).add_flash(10, polarity_dark, 0, 0, 0);
    EXPECT_EQ(p.dcode_table, &first);
    EXPECT_EQ(p.pins[0]->pads->dcode_table, &first);
    t.set_dcode_table(&second);
    EXPECT_EQ(p.dcode_table, &second);
    EXPECT_EQ(p.pins[0]->pads->dcode_table, &second);
    // Drawn items point at their aperture, so a table change has to look up number 10 again in the
    // new table and recompute the box: 0.3 / 2 = 0.15 instead of 0.05.
    EXPECT_EQ(p.pins[0]->pads->items[0]->dcode, second.apertures().find(10));
    EXPECT_NEAR(p.pins[0]->pads->items[0]->bounds.x2, 0.15, 1e-12);
    t.clear();
    EXPECT_TRUE(t.packages.empty());
}

// Parts from the selected pads of a layer with their copies in any rotation,
// and parts back to pads, on boards built in code and on a real board's
// pads; the Gerber-to-CAD ops and _givePsName_single 101 through their
// shells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "board_readers.h"
#include "document/work/settings.h"
#include "document/work/work_part_making_p.h"
#include "forwarding_host.h"
#include "model/gbr_item_trace.h"
#include "net_board.h"
#include "output/polycalc_operations.h"
#include "scoped_setting.h"
#include "selection/items_min_area_rect.h"
#include "test_support.h"

using namespace dova::boardcore;
using dova::test::net_board;

// Both entry points are declared by hand with C linkage, so neither the compiler nor the linker
// compares these argument types with the definitions. A change to either signature has to be
// repeated here.
extern "C" int32_t _s_gbr_to_cad(void*, int32_t, void*) noexcept;
// The second argument counts parts from 1: number 6 means parts[5]. The last one is the operation
// code.
extern "C" void _givePsName_single(void*, int32_t, const double*, int32_t) noexcept;

namespace {

// Layer kinds for the two side layers of back_board. Which of them a part's pads go to depends on
// the part's side, 0 for top and 1 for bottom.
constexpr uint32_t top_pads = 3, bottom_pads = 4;

// Turns counter-clockwise about the origin, angle in degrees: (1, 0) by 90 gives (0, 1). Results
// carry floating-point error, so positions derived from it are compared with EXPECT_NEAR.
geo_point turn(geo_point p, double angle) {
    const double r = angle * std::numbers::pi / 180;
    return {p.x * std::cos(r) - p.y * std::sin(r), p.x * std::sin(r) + p.y * std::cos(r)};
}

// A rectangular pad as a filled contour, turned by angle about the origin,
// then moved by at.
void rect_pad(gbr_sublayer& s, geo_point c, double w, double h, double angle = 0, geo_point at = {0, 0}) {
    // Corners run counter-clockwise from the lower left, and the first one is not repeated at the
    // end.
    geo_point p[] = {{c.x - w / 2, c.y - h / 2}, {c.x + w / 2, c.y - h / 2}, {c.x + w / 2, c.y + h / 2},
                     {c.x - w / 2, c.y + h / 2}};
    for (geo_point& q : p) {
        // The turn has to come before the move, because it also swings the pad's centre c about
        // the origin. With c = (0.2, 0), a quarter turn and at = (1, 0), the pad ends at (1, 0.2);
        // moving first would put it at (0, 1.2).
        q = turn(q, angle);
        q = {q.x + at.x, q.y + at.y};
    }
    s.add_polygon(polarity_dark, p, 4);
}

// Three pads: two long ones side by side and a small one above them.
void three_pads(gbr_sublayer& s, double angle, geo_point at) {
    // No turn short of a full one maps these three pads onto themselves, since the small pad lies
    // off the line through the long ones. That gives each copy one possible angle, which the tests
    // can state exactly.
    rect_pad(s, {0, 0}, 0.06, 0.03, angle, at);
    rect_pad(s, {0.2, 0}, 0.06, 0.03, angle, at);
    rect_pad(s, {0.1, 0.12}, 0.04, 0.02, angle, at);
}

// A board whose pad layer the tests address as layer 0. The member order matters: first is taken
// from pads, so pads has to be initialised before it.
struct part_board : net_board {
    gbr_layer& pads = layer(layer_kind_pads, "PADS");
    gbr_sublayer& first = pads.first_sublayer();
    // Replaces the selection by the first n items in drawing order. There is no bounds check, so
    // the caller must have drawn at least n. The selection holds plain pointers and the items stay
    // owned by the sub-layer.
    void select_first(size_t n) {
        first.selected.clear();
        for (size_t i = 0; i < n; ++i) first.selected.push_back(first.items[i].get());
    }
};

// The centre of the bounding box is also the centre of a rectangular pad at any rotation, because
// a rectangle is symmetric about its centre.
geo_point box_centre(const gbr_item& item) {
    return {(item.bounds.x1 + item.bounds.x2) / 2, (item.bounds.y1 + item.bounds.y2) / 2};
}

TEST(PartFromSelection, PackageNamedAfterTheNextGroupNumber) {
    part_board b;
    // The new group number is one above the largest in use, 7 + 1 = 8, and not the gap after 3.
    // The package name joins that number and the pin count, giving 8_p4.
    b.part("a", 0, 0, 0, b.package("x", {{0, 0}}), 0).extra_int = 3;
    b.part("b", 0, 0, 0, b.package("y", {{0, 0}}), 0).extra_int = 7;
    // Centres at 0, 0.1, 0.2 and 0.3 with width 0.05 span -0.025 to 0.325, so the part's origin is
    // expected at x = 0.15.
    for (int i = 0; i < 4; ++i) rect_pad(b.first, {i * 0.1, 0}, 0.05, 0.02);
    b.select_first(4);
    const uint64_t revision = b.w->parts_revision;
    b.w->make_part_from_selection(0, false);
    ASSERT_EQ(b.w->parts.size(), 3u);
    const pcb_part& made = b.w->parts.back();
    EXPECT_EQ(made.name, "");
    EXPECT_EQ(made.extra_int, 8);
    ASSERT_NE(made.package, nullptr);
    EXPECT_EQ(made.package->name, "8_p4");
    EXPECT_EQ(made.package->pins.size(), 4u);
    EXPECT_NEAR(made.x, 0.15, 1e-12);
    EXPECT_NEAR(made.y, 0.0, 1e-12);
    // Four corners, plus the first one again to close the outline.
    EXPECT_EQ(made.package->body.size(), 5u);
    for (const auto& pin : made.package->pins) {
        // All four pins share this position: it is the board's origin seen from the part, 0 -
        // 0.15. Where a pad really lies is held by the contour in the pin's sub-layer, so code
        // that needs pad positions must not read them from pos.
        EXPECT_NEAR(pin->pos.x, -0.15, 1e-12) << "pins sit at minus the centre";
        ASSERT_EQ(pin->pads->items.size(), 1u);
    }
    EXPECT_NEAR(box_centre(*made.package->pins[0]->pads->items[0]).x, -0.15, 1e-12) << "pads relative to the part";
    // The pads are taken off the layer, not copied, so each one exists in a single place.
    EXPECT_EQ(b.pads.item_count(), 0);
    EXPECT_GT(b.w->parts_revision, revision);

    // Nothing selected, or no such layer: nothing changes.
    b.w->make_part_from_selection(0, true);
    b.w->make_part_from_selection(9, true);
    EXPECT_EQ(b.w->parts.size(), 3u);
}

TEST(PartFromSelection, BodyRectangleAndDisplayAngles) {
    struct rect_row {
        const char* name;
        double w, h, angle;
        double expected_angle;
        geo_point first_corner;
    };
    // The long side is taken as the rectangle's direction. A 1 by 2 box at 0 becomes a 2 by 1 box
    // at 90, and its first corner (-1, -0.5) turned by 90 is (0.5, -1). Corners are relative to
    // the centre, which is why (3, 4) does not show in them. Angles from half a turn up lose 180:
    // 190 gives 10.
    for (const rect_row& r : {rect_row{"taller than wide", 1, 2, 0, 90, {0.5, -1}},
                              rect_row{"half a turn", 2, 1, 180, 0, {-1, -0.5}},
                              rect_row{"just below 0", 2, 1, -0.005, -0.005, {-1, -0.5}},
                              rect_row{"beyond half a turn", 2, 1, 190, 10, turn({-1, -0.5}, 10)}}) {
        SCOPED_TRACE(r.name);
        std::vector<geo_point> points;
        double angle = 0;
        geo_point centre{};
        body_rect_from({{3, 4}, r.w, r.h, r.angle}, points, angle, centre);
        EXPECT_NEAR(angle, r.expected_angle, 1e-12);
        EXPECT_EQ(centre.x, 3.0);
        ASSERT_EQ(points.size(), 5u);
        // The looser tolerance covers the row at -0.005 degrees, whose expected corner is written
        // unturned. The turn lifts the corner by about 0.000087, just under 1e-4.
        EXPECT_NEAR(points[0].x, r.first_corner.x, 1e-4);
        EXPECT_NEAR(points[0].y, r.first_corner.y, 1e-4);
        EXPECT_EQ(points[4].x, points[0].x);
    }
    struct display_row {
        double theta, a, expected;
    };
    // The sum is brought into one turn: 300 + 100 = 400 gives 40, and 10 - 20 = -10 gives 350.
    // Half a degree on either side of a full turn reads as 0, so 359.5 and 0.5 both show 0.
    for (const display_row& r : {display_row{0, 180, 180}, display_row{0, 359.5, 0}, display_row{0, 0.5, 0},
                                 display_row{300, 100, 40}, display_row{90, 270, 0}, display_row{10, -20, 350}}) {
        SCOPED_TRACE(::testing::Message() << r.theta << " + " << r.a);
        EXPECT_NEAR(copy_display_angle(r.theta, r.a), r.expected, 1e-9);
    }
    // Fewer than four points: no rectangle, the centre as the caller set it.
    std::vector<geo_point> points;
    // Starting from 5 shows that the angle really is reset to 0, while the centre preset below
    // shows that it is left alone.
    double angle = 5;
    geo_point centre{1, 2};
    items_min_area_rect({}, points, angle, centre);
    EXPECT_EQ(angle, 0.0);
    EXPECT_EQ(centre.x, 1.0);
    EXPECT_TRUE(points.empty());
}

TEST(PartFromSelection, WithoutCopiesTheOtherItemsGoToTheFirstSubLayer) {
    part_board b;
    three_pads(b.first, 0, {0, 0});
    // Neither this pad nor the one in the second sub-layer has the size of a selected pad, so no
    // copy can be built from them and both count as leftovers.
    rect_pad(b.first, {3, 3}, 0.5, 0.5);
    gbr_sublayer& second = b.pads.add_sublayer("second");
    rect_pad(second, {4, 3}, 0.5, 0.2);
    // Plain pointers are enough to follow the two items because they are moved between sub-layers
    // and not cloned. Comparing the pointers afterwards proves that the same objects survived.
    std::vector<gbr_item*> others{b.first.items[3].get(), second.items[0].get()};
    const geo_rect kept = others[1]->bounds;
    b.select_first(3);
    b.w->make_part_from_selection(0, true);
    ASSERT_EQ(b.w->parts.size(), 1u);
    EXPECT_EQ(b.w->parts[0].package->name, "1_p3");
    std::vector<gbr_item*> now;
    for (const item_ptr& i : b.first.items) now.push_back(i.get());
    // The order is fixed too: what was left in the first sub-layer comes before what arrives from
    // the second.
    EXPECT_EQ(now, others);
    EXPECT_TRUE(second.items.empty());
    EXPECT_EQ(others[1]->bounds.x1, kept.x1) << "unchanged";
}

TEST(PartFromSelection, CopiesInAnyRotationShareTheName) {
    part_board b;
    three_pads(b.first, 0, {0, 0});
    // The quarter-turned copy has its long pads at (1, 0) and (1, 0.2) and its small one at (0.88,
    // 0.1), from (0.1, 0.12) turned to (-0.12, 0.1) and moved by 1.
    three_pads(b.first, 90, {1, 0});
    three_pads(b.first, 0, {0, 1});
    // Two pads of the arrangement, the third missing: held by a trial, then
    // given up; they stay on the layer.
    rect_pad(b.first, {0, 0}, 0.06, 0.03, 0, {2, 2});
    rect_pad(b.first, {0.1, 0.12}, 0.04, 0.02, 0, {2, 2});
    // Three full arrangements of three pads come first, so the incomplete one starts at index 9.
    std::vector<gbr_item*> partial{b.first.items[9].get(), b.first.items[10].get()};
    b.select_first(3);
    b.w->make_part_from_selection(0, true);
    ASSERT_EQ(b.w->parts.size(), 3u);
    std::vector<double> display;
    std::set<std::string> names;
    std::set<const pcb_package*> packages;
    for (const pcb_part& p : b.w->parts) {
        // The copy's rotation is kept in value for display, while angle stays 0. The pads of a
        // copy are stored in its package as they lie on the board, so a rotation in angle would
        // turn them twice. This is also why copies share a name but not a package.
        display.push_back(p.value);
        names.insert(p.package->name);
        packages.insert(p.package);
        EXPECT_EQ(p.extra_int, 1);
        EXPECT_EQ(p.angle, 0.0);
    }
    EXPECT_EQ(names, std::set<std::string>{"1_p3"});
    EXPECT_EQ(packages.size(), 3u) << "a package each";
    ASSERT_EQ(display.size(), 3u);
    EXPECT_NEAR(display[0], 0, 1e-6);
    EXPECT_NEAR(display[1], 90, 1e-6);
    EXPECT_NEAR(display[2], 0, 1e-6);
    const geo_point c0{b.w->parts[0].x, b.w->parts[0].y};
    // A copy's origin moves with its pads: a first centre (cx, cy) has to reappear at (1 - cy, cx)
    // for the copy turned by 90 and moved by (1, 0).
    const geo_point c1 = turn(c0, 90);
    EXPECT_NEAR(b.w->parts[1].x, c1.x + 1, 1e-9);
    EXPECT_NEAR(b.w->parts[1].y, c1.y, 1e-9);
    EXPECT_NEAR(b.w->parts[2].y, c0.y + 1, 1e-9);
    // Pin 3 of every copy holds the copy's small pad.
    for (const pcb_part& p : b.w->parts)
        EXPECT_NEAR(p.package->pins[2]->pads->items[0]->area(), 0.04 * 0.02, 1e-12);
    std::vector<gbr_item*> now;
    for (const item_ptr& i : b.first.items) now.push_back(i.get());
    EXPECT_EQ(now, partial);
}

// --- Parts back to pads.

struct back_board : part_board {
    // The base class is built first, so the pad layer already exists when these two are added and
    // keeps its index.
    gbr_layer& top = layer(top_pads, "top");
    gbr_layer& bottom = layer(bottom_pads, "bottom");
};

// item_count is called through a non-const layer, hence the cast. The result is made unsigned so
// that it compares with literals such as 2u without a sign mismatch.
size_t items_on(const gbr_layer& l) { return static_cast<size_t>(const_cast<gbr_layer&>(l).item_count()); }

std::vector<std::string> names_of(const pcb_work& w) {
    std::vector<std::string> out;
    for (const pcb_part& p : w.parts) out.push_back(p.name);
    return out;
}

TEST(PartsToPads, SideOpsSendEachPartToItsSidesLayer) {
    const dova::test::scoped_setting<int32_t> mode(app_mode, app_mode_main);
    {
        back_board b;
        // Two pins here and one in the package of B let the counts, 2 on top and 1 on the bottom,
        // show which part's pads went where.
        pcb_package& one = b.package("one", {{0, 0}, {1, 0}});
        b.part("T", 10, 0, 0, one, 0);
        b.part("B", 20, 0, 0, b.package("two", {{0, 0}}), 1);
        b.w->selected_parts = {0, 1};
        EXPECT_EQ(_s_gbr_to_cad(b.w.get(), 11, nullptr), 0);
        EXPECT_TRUE(b.w->parts.empty());
        EXPECT_EQ(items_on(b.top), 2u);
        EXPECT_EQ(items_on(b.bottom), 1u);
        EXPECT_EQ(items_on(b.pads), 0u);
    }
    {
        back_board b;
        pcb_package& shared = b.package("shared", {{0, 0}});
        for (int i = 0; i < 4; ++i) b.part(("S" + std::to_string(i)).c_str(), i * 5.0, 0, 0, shared, 0);
        b.part("other", 0, 9, 0, b.package("other", {{0, 0}}), 0);
        b.part("below", 0, 9, 0, shared, 1);
        // One selected part stands for all parts with its package on its side. S2 takes S0, S1 and
        // S3 along; "other" stays because its package differs, and "below" stays because it shares
        // the package on the other side.
        b.w->selected_parts = {2};
        EXPECT_EQ(_s_gbr_to_cad(b.w.get(), 10, nullptr), 0);
        EXPECT_EQ(names_of(*b.w), (std::vector<std::string>{"other", "below"}));
        EXPECT_EQ(items_on(b.top), 4u);
        EXPECT_TRUE(b.w->selected_parts.empty());
    }
}

TEST(PartsToPads, PadsComeBackWhereThePartDrewThem) {
    struct row {
        const char* name;
        double angle;
        int32_t mirror;
    };
    for (const row& r : {row{"turned", 90, 0}, row{"mirrored", 90, 1}, row{"plain", 0, 0}, row{"mirrored only", 0, 1}}) {
        SCOPED_TRACE(r.name);
        part_board b;
        pcb_package& p = b.package("p", {{1, 0.5}});
        // A second pad: an oblong contour off the pin's centre.
        rect_pad(p.pin_sublayer(1, nullptr), {dova::test::mm(2), dova::test::mm(1)}, 0.1, 0.02);
        pcb_part& part = b.part("X", 10, 5, r.angle, p, 0, r.mirror);
        // Both expected places are computed before the conversion, because it removes the part and
        // leaves the reference unusable.
        const geo_point flash_at = part.place(dova::test::mm_point(1, 0.5));
        const geo_point contour_at = part.place(dova::test::mm_point(2, 1));
        // A quarter turn swaps the extents of the 0.1 by 0.02 pad, so its box becomes 0.02 wide.
        // Mirroring on its own changes neither extent.
        const bool upright = (r.angle == 90);
        // The list carries no length; a negative entry ends it and must be present.
        const int32_t list[] = {0, -1};
        b.w->parts_to_pads_listed(list);
        ASSERT_EQ(b.first.items.size(), 2u);
        EXPECT_NEAR(b.first.items[0]->ref_point().x, flash_at.x, 1e-9);
        EXPECT_NEAR(b.first.items[0]->ref_point().y, flash_at.y, 1e-9);
        const gbr_item& contour = *b.first.items[1];
        EXPECT_NEAR(box_centre(contour).x, contour_at.x, 1e-9);
        EXPECT_NEAR(box_centre(contour).y, contour_at.y, 1e-9);
        EXPECT_NEAR(contour.bounds.x2 - contour.bounds.x1, upright ? 0.02 : 0.1, 1e-9);
        // The flash must still refer to its aperture after leaving the package.
        EXPECT_NE(b.first.items[0]->dcode, nullptr);
        EXPECT_TRUE(b.w->parts.empty());
    }
}

TEST(PartsToPads, ListedPartsEndAtTheFirstNegative) {
    part_board b;
    pcb_package& p = b.package("p", {{0, 0}});
    for (int i = 0; i < 6; ++i) b.part(("P" + std::to_string(i)).c_str(), i, 0, 0, p, i % 2);
    // Parts 4 and 1 are taken, 99 is past the end and is skipped, and -1 ends the list, so part 2
    // stays. The indices refer to the list as it was before the call: removing one part does not
    // shift the meaning of the next entry.
    const int32_t list[] = {4, 1, 99, -1, 2};
    const dova::test::scoped_setting<int32_t> mode(app_mode, app_mode_main);
    EXPECT_EQ(_s_gbr_to_cad(b.w.get(), 5009, const_cast<int32_t*>(list)), 0);
    EXPECT_EQ(names_of(*b.w), (std::vector<std::string>{"P0", "P2", "P3", "P5"}));
    // P4 is on the top side and P1 on the bottom, yet both pads arrive on the one pad layer,
    // unlike with the side operations above.
    EXPECT_EQ(items_on(b.pads), 2u);
    EXPECT_TRUE(b.w->selected_parts.empty());
}

TEST(PartsToPads, SelectedPinItemsComeBackSelected) {
    part_board b;
    pcb_package& p = b.w->packages.add_package("three");
    gbr_sublayer& pin = p.pin_sublayer(1, "1");
    for (int i = 0; i < 3; ++i) rect_pad(pin, {i * 0.1, 0}, 0.05, 0.02);
    pcb_part& a = b.part("A", 0, 0, 0, p, 0);
    // Set directly in board units, so that the pads drawn at 0, 0.1 and 0.2 are expected at 1.0,
    // 1.1 and 1.2.
    a.x = a.y = 1;
    b.part("B", 5, 5, 0, b.package("q", {{0, 0}}), 0);
    // Selecting pads inside a pin is what marks part A for conversion. B has no selected pad and
    // stays a part.
    pin.selected = {pin.items[0].get(), pin.items[2].get()};
    b.w->parts_to_pads_on_layer(0);
    EXPECT_EQ(names_of(*b.w), std::vector<std::string>{"B"});
    ASSERT_EQ(b.first.items.size(), 3u);
    ASSERT_EQ(b.first.selected.size(), 2u);
    std::vector<double> xs;
    // Rounded to one decimal so that the values can be compared exactly with the literals.
    for (const gbr_item* i : b.first.selected) xs.push_back(std::round(box_centre(*i).x * 10) / 10);
    EXPECT_EQ(xs, (std::vector<double>{1.0, 1.2}));
    EXPECT_NEAR(box_centre(*b.first.items[0]).x, 1.1, 1e-9) << "the plain clone first";
}

// Parts of four-pad packages centred on their origin, all alike, at the positions given; groups
// as given.
void group_parts(part_board& b, const std::vector<int32_t>& groups) {
    for (size_t i = 0; i < groups.size(); ++i) {
        pcb_package& p = b.w->packages.add_package("g");
        rect_pad(p.pin_sublayer(1, ""), {-0.1, -0.08}, 0.06, 0.03);
        rect_pad(p.pin_sublayer(2, ""), {0.1, -0.08}, 0.06, 0.03);
        rect_pad(p.pin_sublayer(3, ""), {0.1, 0.08}, 0.06, 0.03);
        rect_pad(p.pin_sublayer(4, ""), {-0.1, 0.08}, 0.06, 0.03);
        pcb_part& part = b.part(("P" + std::to_string(i)).c_str(), 0, 0, 0, p, 0);
        // A grid four parts wide: part 5 lies at (1, 1). Odd parts are turned by 90, so the search
        // has to recognise the pattern in two rotations.
        part.x = static_cast<double>(i % 4);
        part.y = static_cast<double>(i / 4);
        part.angle = (i % 2) ? 90.0 : 0.0;
        part.extra_int = groups[i];
    }
}

TEST(PartsToPads, GroupRemadeInItsPlace) {
    part_board b;
    // Number 6 is index 5, which belongs to group 5 together with indices 2 and 9. The three are
    // taken out and remade where the chosen part stood: one of them lay before it, so the new
    // parts start at index 5 - 1 = 4. The highest group kept is 4, so the new number is 5 again.
    group_parts(b, {1, 1, 5, 2, 2, 5, 0, 0, 3, 5, 3, 4});
    std::set<std::pair<double, double>> before;
    for (size_t i : {2u, 5u, 9u}) before.insert({b.w->parts[i].x, b.w->parts[i].y});
    const double v = -1;  // no tolerance set
    _givePsName_single(b.w.get(), 6, &v, 101);
    ASSERT_EQ(b.w->parts.size(), 12u);
    EXPECT_EQ(names_of(*b.w), (std::vector<std::string>{"P0", "P1", "P3", "P4", "", "", "", "P6", "P7", "P8", "P10",
                                                        "P11"}));
    std::set<std::pair<double, double>> after;
    for (size_t i = 4; i < 7; ++i) {
        EXPECT_EQ(b.w->parts[i].extra_int, 5) << "one above the kept groups";
        // Rounding removes the error of the recomputed centres, because the sets are compared for
        // exact equality.
        after.insert({std::round(b.w->parts[i].x * 1e6) / 1e6, std::round(b.w->parts[i].y * 1e6) / 1e6});
    }
    EXPECT_EQ(after, before);
    EXPECT_EQ(items_on(b.pads), 0u);

    // Group 0: the chosen part only.
    part_board z;
    // Group 0 means no group, so parts sharing it do not belong together and only number 2 is
    // remade. Its new group is 0 + 1 = 1, and its former turn of 90 comes back in value.
    group_parts(z, {0, 0, 0});
    _givePsName_single(z.w.get(), 2, &v, 101);
    EXPECT_EQ(names_of(*z.w), (std::vector<std::string>{"P0", "", "P2"}));
    EXPECT_EQ(z.w->parts[1].extra_int, 1);
    EXPECT_NEAR(z.w->parts[1].x, 1.0, 1e-9);
    EXPECT_NEAR(z.w->parts[1].value, 90.0, 1e-6);
}

// A real board's paste pads (contours), one component's pads chosen: the
// parts made, taken back and made again are the same.
TEST(PartsToPads, RoundTripOnABoardsPads) {
    ASSERT_TRUE(dova::test::board_plugins().ok());
    ASSERT_EQ(bind_polycalc_operations(), 0);
    const dova::test::scoped_setting<int32_t> mode(app_mode, app_mode_main);
    dova::test::forwarding_host host;
    bool is_drill = false;
    ASSERT_EQ(dova::test::board_plugins().read(dova::test::fixture("gerber/boards/clockblock/clockblock-F_Paste.gbr"),
                                               host, is_drill),
              1);
    part_board b;
    std::vector<gbr_item*> contours;
    for (const auto& l : host.layers)
        for (const auto& s : l->sublayers)
            for (const item_ptr& i : s->items)
                if (i->kind() == item_kind_trace) contours.push_back(i.get());
    ASSERT_GT(contours.size(), 20u);
    // The board gets its own clones; the collected pointers still belong to the layers held by the
    // host.
    b.first.add_clones(contours);
    // The component: the pads within 0.1 in of the first one.
    const geo_point c0 = box_centre(*b.first.items[0]);
    // c0 is taken once, before any part is made. The way back may leave the pads in another order,
    // so the same component has to be found again by place and not by index. The old selection is
    // dropped first.
    auto select_component = [&] {
        b.first.selected.clear();
        for (const item_ptr& i : b.first.items) {
            const geo_point c = box_centre(*i);
            if (std::hypot(c.x - c0.x, c.y - c0.y) < 0.1) b.first.selected.push_back(i.get());
        }
    };
    select_component();
    ASSERT_GE(b.first.selected.size(), 2u);
    struct made_part {
        double x, y, display;
        std::vector<double> pin_areas;
        // Compares within tolerances, since the second run works on coordinates that were moved
        // into a part and back. The sizes are checked before std::equal, which would otherwise
        // read past the end of the shorter list. Pin order counts.
        bool operator==(const made_part& o) const {
            return std::fabs(x - o.x) < 1e-9 && std::fabs(y - o.y) < 1e-9 && std::fabs(display - o.display) < 1e-6 &&
                   pin_areas.size() == o.pin_areas.size() &&
                   std::equal(pin_areas.begin(), pin_areas.end(), o.pin_areas.begin(),
                              [](double a, double b) { return std::fabs(a - b) < 1e-12; });
        }
    };
    auto made = [&] {
        std::vector<made_part> out;
        for (const pcb_part& p : b.w->parts) {
            made_part m{p.x, p.y, p.value, {}};
            for (const auto& pin : p.package->pins) m.pin_areas.push_back(pin->pads->items[0]->area());
            out.push_back(m);
        }
        return out;
    };
    EXPECT_EQ(_s_gbr_to_cad(b.w.get(), 5001, nullptr), 0);
    // The values are copied out here because the parts themselves are gone after the next
    // operation.
    const std::vector<made_part> first = made();
    EXPECT_GT(first.size(), 1u) << "the component's copies are found";
    EXPECT_GE(first.front().pin_areas.size(), 2u);
    ASSERT_FALSE(first.empty());

    // Every part's pads selected in its pins, as a drag over them does.
    for (const pcb_part& p : b.w->parts)
        for (const auto& pin : p.package->pins)
            for (const item_ptr& i : pin->pads->items) pin->pads->selected.push_back(i.get());
    EXPECT_EQ(_s_gbr_to_cad(b.w.get(), 5002, nullptr), 0);
    EXPECT_TRUE(b.w->parts.empty());
    ASSERT_EQ(b.first.items.size(), contours.size()) << "every pad back";
    select_component();
    EXPECT_EQ(_s_gbr_to_cad(b.w.get(), 5001, nullptr), 0);
    std::vector<made_part> second = made();
    ASSERT_EQ(second.size(), first.size());
    // The copies may be found in another order; the first part leads both.
    auto by_place = [](const made_part& a, const made_part& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
    std::vector<made_part> a = first, c = second;
    // The first part is left out of the sort, since it comes from the selected pads and must lead
    // both lists. Starting at begin() + 1 needs at least one part, which the assertions above
    // ensure for both.
    std::sort(a.begin() + 1, a.end(), by_place);
    std::sort(c.begin() + 1, c.end(), by_place);
    for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(a[i] == c[i]) << "part " << i;
}

}  // namespace

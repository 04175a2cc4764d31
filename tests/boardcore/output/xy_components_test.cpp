// Components from placement data through _xy_gbr_to_cad, on boards built in
// code: placements on placement layers, pads as flashes on paste and mask
// layers, outlines compared through the built polycalc.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/pad_recognition.h"
#include "model/gbr_item_flash.h"
#include "model/trace_signature.h"
#include "net_board.h"

using namespace dova::boardcore;
using dova::test::mm;
using dova::test::net_board;

// Declared by hand with C linkage, so a parameter list that no longer agrees with the definition
// would still link. run() passes the board, an operation code and, for the chooser, a function
// pointer carried as void*.
extern "C" int32_t _xy_gbr_to_cad(void*, int32_t, void*) noexcept;

namespace {

constexpr int32_t make_components = 22001, delete_parts = 22003, select_package_side = 22008;
constexpr int32_t rect_aperture = 20;  // 1.0 x 0.6 mm

// The pads of one component [mm] about its placement point: four
// rectangles, off-centre so that the part lands away from the placement.
const geo_point pad_offsets[] = {{-1.0, 0.5}, {1.0, 0.5}, {-1.0, 2.5}, {1.0, 2.5}};

struct xy_board : net_board {
    xy_board() {
        // pads() names this aperture only by its number, so the table entry has to be in place
        // before a flash refers to it. The layer members below are already initialised when this
        // body runs.
        w->shared_dcode_table.start(rect_aperture, "R");
        EXPECT_TRUE(w->shared_dcode_table.add_rect(1, 0, 0, mm(1.0), mm(0.6)));
        w->shared_dcode_table.commit();
    }
    // The members are initialised in declaration order, and that order gives the layers their
    // indexes. The tests rely on it: a part made from top_xy carries 0 in extra_int2 and one from
    // bottom_xy carries 3, so inserting or moving a layer here breaks those checks.
    gbr_layer& top_xy = layer(5, "top x/y 1");         // 0
    gbr_layer& top_paste = layer(14, "paste top");     // 1
    gbr_layer& top_mask = layer(12, "mask top");       // 2
    gbr_layer& bottom_xy = layer(6, "bot x/y 1");      // 3
    gbr_layer& bottom_paste = layer(24, "paste bot");  // 4
    gbr_layer& bottom_mask = layer(22, "mask bot");    // 5

    // A placement flash at (x, y) mm; selected when asked.
    gbr_item_flash& placement(gbr_layer& l, double x, double y, const std::string& name, const std::string& type,
                              bool selected = false) {
        gbr_sublayer& sub = l.first_sublayer();
        sub.add_xy_record(mm(x), mm(y), 0.0, name.c_str(), type.c_str(), 0, 0);
        // The cast relies on add_xy_record having just appended a flash at the end of items.
        auto& f = static_cast<gbr_item_flash&>(*sub.items.back());
        if (selected) sub.select_item(&f);
        return f;
    }
    // The component's pads about (x, y) mm, turned a quarter when asked.
    void pads(gbr_layer& l, double x, double y, bool selected = false, bool quarter = false) {
        gbr_sublayer& sub = l.first_sublayer();
        for (const geo_point& p : pad_offsets) {
            // The quarter turn takes (x, y) to (-y, x), so the pad at (-1, 0.5) goes to (-0.5,
            // -1). The flash is turned by 90 degrees as well, so that the whole layout turns about
            // the placement point and not just the pad centres.
            const geo_point at = quarter ? geo_point{-p.y, p.x} : p;
            sub.add_flash(rect_aperture, polarity_dark, mm(x + at.x), mm(y + at.y), quarter ? 90.0 : 0.0);
            if (selected) sub.select_item(sub.items.back().get());
        }
    }
    int32_t run(int32_t op, void* chooser = nullptr) { return _xy_gbr_to_cad(w.get(), op, chooser); }
};

// The default initialisers read the settings at the moment of construction. A tolerances object
// made before run() is therefore a snapshot, and comparing it with a fresh tolerances{} shows
// whether the operation left any of the three changed.
struct tolerances {
    double size = shape_match_tolerance(), position = match_position_tolerance, area = match_area_tolerance;
    bool operator==(const tolerances&) const = default;
};

TEST(XyComponents, APartFromSelectedPadsAndOnePlacement) {
    struct row {
        const char* name;
        bool bottom, from_mask;
    };
    for (const row& r : {row{"top paste", false, false}, row{"top mask", false, true},
                         row{"bottom paste", true, false}, row{"bottom mask", true, true}}) {
        SCOPED_TRACE(r.name);
        xy_board b;
        gbr_layer& xy = r.bottom ? b.bottom_xy : b.top_xy;
        gbr_layer& paste = r.bottom ? b.bottom_paste : b.top_paste;
        gbr_layer& mask = r.bottom ? b.bottom_mask : b.top_mask;
        b.placement(xy, 10, 20, "U1", "SOT", true);
        b.pads(r.from_mask ? mask : paste, 10, 20, true);
        // These pads lie in the same places as the selected ones, so their position cannot tell
        // the two layers apart. Only the selection does, and the flag read back below shows which
        // layer was used.
        b.pads(r.from_mask ? paste : mask, 10, 20, false);  // the other layer's pads, not selected
        const tolerances before;
        EXPECT_EQ(b.run(make_components), 0);
        EXPECT_EQ(tolerances{}, before);
        ASSERT_EQ(b.w->parts.size(), 1u);
        const pcb_part& part = b.w->parts[0];
        EXPECT_EQ(part.name, "U1");
        EXPECT_NEAR(part.x, mm(10), 1e-9);
        // The pads are centred at y 20.5 and 22.5 and at x 9 and 11, so the part sits at (10,
        // 21.5), 1.5 mm above its placement point.
        EXPECT_NEAR(part.y, mm(21.5), 1e-9) << "the pads' rectangle centre";
        EXPECT_EQ(part.angle, 0.0);
        EXPECT_EQ(part.side, r.bottom ? 1 : 0);
        EXPECT_EQ(part.extra_int, 0);
        // The key is the index of the placement layer. Looking up U1 under key + 1 further down
        // must fail, which shows that the name is tied to that layer and is not found across the
        // whole board.
        const int32_t key = r.bottom ? 3 : 0;
        EXPECT_EQ(part.extra_int2, key);
        ASSERT_NE(part.package, nullptr);
        EXPECT_EQ(part.package->name, "pkg_SOT");
        ASSERT_EQ(part.package->pins.size(), 4u);
        // Pins are numbered from 1 in the order in which pads() added the flashes. Their shapes
        // are relative to the part's centre, hence the 1.5 taken off: offsets 0.5 and 2.5 become
        // -1 and 1.
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(part.package->pins[i]->number, static_cast<int32_t>(i) + 1);
            ASSERT_EQ(part.package->pins[i]->pads->items.size(), 1u);
            const geo_rect box = part.package->pins[i]->pads->items[0]->bounds;
            EXPECT_NEAR((box.x1 + box.x2) / 2, mm(pad_offsets[i].x), 1e-9);
            EXPECT_NEAR((box.y1 + box.y2) / 2, mm(pad_offsets[i].y - 1.5), 1e-9) << "about the package origin";
        }
        EXPECT_EQ(part.package->body.size(), 5u);
        EXPECT_TRUE(std::fabs(part.value) < 0.02 || std::fabs(part.value - 90) < 0.02) << part.value;
        // Starts at -1 so that a lookup which never writes the flag cannot pass for either
        // expected value.
        int32_t flag = -1;
        EXPECT_EQ(b.w->find_part_by_name(key, "U1", flag), 1);
        EXPECT_EQ(flag, r.from_mask ? 1 : 0) << "the mask-source flag";
        EXPECT_EQ(b.w->find_part_by_name(key + 1, "U1", flag), 0);
        EXPECT_EQ(b.w->modified, 1);
        EXPECT_EQ((r.from_mask ? mask : paste).first_sublayer().selected.size(), 4u) << "the pads stay selected";
    }
}

TEST(XyComponents, SameTypePlacementsGetTheirPartsAndAreBuiltOnce) {
    xy_board b;
    b.placement(b.top_xy, 0, 0, "R1", "R0603", true);
    b.pads(b.top_paste, 0, 0, true);
    b.placement(b.top_xy, 20, 5, "R2", "R0603");  // exact flash copies
    b.pads(b.top_paste, 20, 5);
    b.placement(b.top_xy, -15, 30, "R3", "R0603");  // pads turned a quarter
    b.pads(b.top_paste, -15, 30, false, true);
    b.placement(b.top_xy, 40, 0, "R4", "R0603");  // no pads
    b.placement(b.top_xy, 60, 0, "C1", "C0603");  // other type, same pads
    b.pads(b.top_paste, 60, 0);
    const tolerances before;
    b.run(make_components);
    EXPECT_EQ(tolerances{}, before) << "put back after the search";

    // Of the five placements R1, R2 and R3 give parts. R4 has no pads near it, and C1 is left out
    // by its type although its pads are identical.
    ASSERT_EQ(b.w->parts.size(), 3u);
    // These references are used only up to the second run below, since a later run may add parts
    // and move the elements.
    const pcb_part& r1 = b.w->parts[0];
    const pcb_part& r2 = b.w->parts[1];
    const pcb_part& r3 = b.w->parts[2];
    EXPECT_EQ(r2.name, "R2");
    EXPECT_EQ(r2.package, r1.package) << "an exact copy shares the package";
    EXPECT_NEAR(r2.x - r1.x, mm(20), 1e-9);
    EXPECT_NEAR(r2.y - r1.y, mm(5), 1e-9);
    EXPECT_EQ(r2.extra_int2, 0);
    EXPECT_EQ(r2.value, r1.value);
    EXPECT_EQ(r3.name, "R3");
    ASSERT_NE(r3.package, nullptr);
    EXPECT_NE(r3.package, r1.package) << "found by the search: a package of its own";
    EXPECT_EQ(r3.package->name, "pkg_R0603");
    EXPECT_EQ(r3.package->pins.size(), 4u);
    // Pins numbered as the template's: pin i is template pad i turned a
    // quarter, or three quarters (the pads' layout has a half-turn
    // symmetry, so the search may take either).
    const auto pins_turned = [&](double sign) {
        // Sign 1 turns a template point (x, y) to (-y, x) and sign -1 turns it to (y, -x). Pin 1
        // at (-1, -1) is thus expected at (1, -1) or at (-1, 1). One sign has to fit all four
        // pins, so a numbering that mixes the two turns fails.
        for (size_t i = 0; i < 4; ++i) {
            const geo_rect box = r3.package->pins[i]->pads->items[0]->bounds;
            const geo_point p{pad_offsets[i].x, pad_offsets[i].y - 1.5};
            if (std::fabs((box.x1 + box.x2) / 2 - mm(-sign * p.y)) > 1e-9) return false;
            if (std::fabs((box.y1 + box.y2) / 2 - mm(sign * p.x)) > 1e-9) return false;
        }
        return true;
    };
    EXPECT_TRUE(pins_turned(1) || pins_turned(-1));
    // The centre of the pads is (0, 1.5) from the placement; a quarter turn makes that (-1.5, 0),
    // which from (-15, 30) gives (-16.5, 30).
    EXPECT_NEAR(r3.x, mm(-15 - 1.5), 1e-9) << "the turned pads' centre";
    EXPECT_NEAR(r3.y, mm(30), 1e-9);
    // Taking the difference modulo 180 accepts both turns: 90 + 360 and -90 + 360 each leave 90.
    EXPECT_NEAR(std::fmod(r3.value - r1.value + 360.0, 180.0), 90.0, 0.02) << "the body turned a quarter";

    // Built placements are skipped: R1 alone selected again changes nothing.
    b.run(make_components);
    EXPECT_EQ(b.w->parts.size(), 3u);
    // R4 selected beside R1: R4 is the one unbuilt placement; no pads there,
    // but the selected pads around R1 make its part.
    b.top_xy.first_sublayer().select_item(b.top_xy.first_sublayer().items[3].get());
    b.run(make_components);
    // One part is added and no more: the other placements of type R0603 already have theirs.
    ASSERT_EQ(b.w->parts.size(), 4u);
    EXPECT_EQ(b.w->parts[3].name, "R4");
}

// The chooser hears the selected placements' names and picks one; without
// a chooser, or with a negative answer, nothing changes.
std::vector<std::string> heard;
// The callback has no context argument, so its answer and the names it heard pass through these
// two variables. Each row has to set both again before calling run().
int32_t chosen_answer = 0;
int32_t choose(const char* const* names, uint64_t count) {
    // Copies the strings, so the names can be compared after run() has returned, whatever becomes
    // of the caller's array.
    heard.assign(names, names + count);
    return chosen_answer;
}

TEST(XyComponents, SeveralSelectedPlacementsAskTheChooser) {
    struct row {
        const char* name;
        bool with_chooser;
        int32_t answer;
        const char* made;  // null: nothing
    };
    for (const row& r : {row{"no chooser", false, 0, nullptr}, row{"cancelled", true, -1, nullptr},
                         row{"beyond the list", true, 2, nullptr}, row{"the second", true, 1, "Q2"}}) {
        SCOPED_TRACE(r.name);
        xy_board b;
        b.placement(b.top_xy, 0, 0, "Q1", "T", true);
        b.placement(b.top_xy, 30, 0, "Q2", "T", true);
        // Only the pads around Q2 are selected, so Q2 is the placement that fits them. Q1 has the
        // same pads unselected and gets its part from the search for others of its type.
        b.pads(b.top_paste, 30, 0, true);
        b.pads(b.top_paste, 0, 0);
        heard.clear();
        chosen_answer = r.answer;
        b.run(make_components, r.with_chooser ? reinterpret_cast<void*>(&choose) : nullptr);
        const std::vector<std::string> asked = r.with_chooser ? std::vector<std::string>{"Q1", "Q2"} : std::vector<std::string>{};
        EXPECT_EQ(heard, asked);
        if (!r.made) {
            EXPECT_TRUE(b.w->parts.empty());
            EXPECT_EQ(b.w->modified, 0);
            continue;
        }
        ASSERT_EQ(b.w->parts.size(), 2u) << "the chosen one and the other of its type";
        EXPECT_EQ(b.w->parts[0].name, r.made);
        // Q1 was placed first but comes second here, because the chosen placement is built before
        // the search adds the rest.
        EXPECT_EQ(b.w->parts[1].name, "Q1");
        EXPECT_EQ(b.w->parts[0].package, b.w->parts[1].package);
    }
}

TEST(XyComponents, LongNamesAreKeptWhole) {
    xy_board b;
    const std::string name(100, 'D'), type(90, 't');
    b.placement(b.top_xy, 0, 0, name, type, true);
    b.pads(b.top_paste, 0, 0, true);
    b.run(make_components);
    ASSERT_EQ(b.w->parts.size(), 1u);
    EXPECT_EQ(b.w->parts[0].name, name);
    // The package name is four characters longer than the type, 94 in all, so it is checked apart
    // from the part name of 100. The lookup below needs the whole name to survive too.
    EXPECT_EQ(b.w->parts[0].package->name, "pkg_" + type);
    int32_t flag = 0;
    EXPECT_EQ(b.w->find_part_by_name(0, name.c_str(), flag), 1);
}

TEST(XyComponents, NothingToBuildChangesNothing) {
    struct row {
        const char* name;
        bool placement_selected, pads_selected, hidden, locked;
    };
    for (const row& r : {row{"no placement", false, true, false, false}, row{"no pads", true, false, false, false},
                         row{"placement layer hidden", true, true, true, false},
                         row{"placement layer locked", true, true, false, true}}) {
        SCOPED_TRACE(r.name);
        xy_board b;
        b.placement(b.top_xy, 0, 0, "U1", "T", r.placement_selected);
        b.pads(b.top_paste, 0, 0, r.pads_selected);
        // Hidden and locked are set after the selection is made. The placement and its pads remain
        // selected in those rows, so the state of the layer alone has to stop the build.
        b.top_xy.visible = r.hidden ? 0 : 1;
        b.top_xy.editable = r.locked ? 0 : 1;
        EXPECT_EQ(b.run(make_components), 0);
        EXPECT_TRUE(b.w->parts.empty());
        // A package must not be left behind when no part is made from it.
        EXPECT_EQ(b.w->packages.packages.size(), 0u);
        EXPECT_EQ(b.w->modified, 0);
    }
}

TEST(XyComponents, PartSelectionByPackageAndSideAndDeletion) {
    xy_board b;
    pcb_package& a = b.package("A", {{0, 0}});
    pcb_package& c = b.package("C", {{0, 0}});
    pcb_package& a2 = b.package("A", {{0, 0}});  // another package of the same name
    b.part("P0", 0, 0, 0, a, 0);
    b.part("P1", 5, 0, 0, a, 1);   // other side
    b.part("P2", 10, 0, 0, c, 0);  // other package
    b.part("P3", 15, 0, 0, a2, 0);
    // Added directly, because this part has to carry a null package.
    b.w->parts.emplace_back("P4", 0.0, 0.0, 0.0, nullptr, 0);  // no package
    b.part("P5", 20, 0, 0, a, 0);

    struct row {
        const char* name;
        std::vector<int32_t> selected, expected;
    };
    const row rows[] = {
        {"one part", {5}, {0, 3, 5}},
        {"a name keeps the side of its first part", {1, 0}, {0, 1}},
        {"no package: itself only", {4}, {4}},
        {"outside the parts ignored", {-1, 99, 2}, {2}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // From P5 the selection grows to P0 and P3: P3 has a different package object, but
        // packages are compared by name. P1 is left out by its side. With {1, 0} the first part is
        // P1, so the name A extends on side 1 only; P0 stays because it was selected itself, and
        // P3 and P5 are not added. Results come back in ascending order.
        b.w->selected_parts = r.selected;
        EXPECT_EQ(b.run(select_package_side), 0);
        EXPECT_EQ(b.w->selected_parts, r.expected);
    }

    // Cleared here so that the check after the loop reports only what the unknown operation codes
    // did.
    b.w->modified = 0;
    for (const int32_t op : {0, 22000, 22002, 22009, -1}) {
        b.w->selected_parts = {1, 2};
        EXPECT_EQ(b.run(op), 0);
        EXPECT_EQ(b.w->parts.size(), 6u);
        EXPECT_EQ(b.w->selected_parts, (std::vector<int32_t>{1, 2}));
    }
    EXPECT_EQ(b.w->modified, 0);
    // The indexes are out of order and one lies beyond the list. They refer to the list as it
    // stands before the deletion, so P4 and P1 go and the remaining parts keep their order.
    b.w->selected_parts = {4, 1, 99};
    EXPECT_EQ(b.run(delete_parts), 0);
    EXPECT_TRUE(b.w->selected_parts.empty());
    std::vector<std::string> left;
    for (const pcb_part& p : b.w->parts) left.push_back(p.name);
    EXPECT_EQ(left, (std::vector<std::string>{"P0", "P2", "P3", "P5"}));
    EXPECT_EQ(b.w->modified, 1);
}

}  // namespace

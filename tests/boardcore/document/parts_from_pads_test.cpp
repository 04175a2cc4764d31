// Packages and parts from pads, and the Gerber-to-CAD steps that gather
// pads and make parts, on boards built in code through the real polycalc.so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <set>

#include "document/bindings/polycalc_binding.h"
#include "document/work/settings.h"
#include "geometry/pad_recognition.h"
#include "model/trace_signature.h"
#include "net_board.h"
#include "scoped_setting.h"

using namespace dova::boardcore;
using dova::test::mm;
using dova::test::net_board;

// Takes the board handle, the number of the step to run and that step's argument, which is null in
// the calls here except for 5005, which gets the address of a double.
extern "C" int32_t _s_gbr_to_cad(void*, int32_t, void*) noexcept;

namespace {

// Layer kinds. The tests change a layer's kind to 0 when a step should not recognise it.
constexpr uint32_t top_pads = 3, bottom_pads = 4, top_copper = 11, top_mask = 12, bottom_copper = 21,
                   bottom_mask = 22, drill = 50;

// Pads on layer 0, the copper pair whose span the drill layer covers.
struct pads_board : net_board {
    // The members are initialised in this order, which fixes the layer indexes: pads 0, top 1,
    // bottom 2, drill 3. make_parts_from_pads(0, ...) and the drill spans rely on them.
    gbr_layer& pads = layer(top_pads, "pads");
    gbr_layer& top = layer(top_copper, "top");
    gbr_layer& bottom = layer(bottom_copper, "bottom");
    gbr_layer& holes = layer(drill, "drill");
    // The pad added most recently; the layer must not be empty.
    gbr_item& last_pad() { return *pads.first_sublayer().items.back(); }
};

// A point [in] as whole micrometres [mm], for exact comparison.
std::pair<double, double> near_mm(geo_point p) {
    // Inches to millimetres, rounded to three decimals, so that sums and differences with tiny
    // errors compare equal.
    return {std::round(p.x * 25.4 * 1000) / 1000, std::round(p.y * 25.4 * 1000) / 1000};
}
using mm_pair = std::pair<double, double>;

TEST(PartsFromPads, PinsTakeTheHoleInsideTheirPad) {
    pads_board b;
    b.pad(b.pads, 0, 0);
    // Pads at 0 and 5 put the part's centre at 2.5. The drill hole lies in the first pad, the
    // second has none.
    b.pad(b.pads, 5, 0);
    b.pad(b.holes, 0, 0, dova::test::hole_aperture);
    b.pads.select_all();
    b.w->make_parts_from_pads(0, 0, false);
    EXPECT_EQ(b.pads.item_count(), 0);
    ASSERT_EQ(b.w->parts.size(), 1u);
    const pcb_part& part = b.w->parts[0];
    EXPECT_EQ(part.name, "  ");
    EXPECT_EQ(near_mm({part.x, part.y}), (mm_pair{2.5, 0}));
    EXPECT_EQ(part.side, 0);
    EXPECT_EQ(part.value, 0.0);
    ASSERT_NE(part.package, nullptr);
    const auto& pins = part.package->pins;
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[0]->number, 1);
    EXPECT_EQ(pins[0]->name, "");
    EXPECT_NEAR(pins[0]->hole, mm(0.8), 1e-12);
    // A pin with a hole takes the hole's position relative to the centre: 0 - 2.5 = -2.5.
    EXPECT_EQ(near_mm(pins[0]->pos), (mm_pair{-2.5, 0}));
    EXPECT_EQ(pins[1]->hole, 0.0);
    EXPECT_EQ(near_mm(pins[1]->pos), (mm_pair{-2.5, 0})) << "no hole: minus the centre";
    ASSERT_EQ(pins[1]->pads->items.size(), 1u);
    // The pad itself is placed correctly, 5 - 2.5 = 2.5 from the centre, even though the position
    // of a pin without a hole does not follow it.
    EXPECT_EQ(near_mm(pins[1]->pads->items[0]->ref_point()), (mm_pair{2.5, 0}));
}

TEST(PartsFromPads, HoleOnThePadsEdges) {
    struct row {
        const char* name;
        int edge;  // 0 min x, 1 max x, 2 min y, 3 max y
        bool counts;
    };
    for (const row& r : {row{"min x", 0, true}, row{"max x", 1, true}, row{"min y", 2, false},
                         row{"max y", 3, false}}) {
        SCOPED_TRACE(r.name);
        pads_board b;
        b.pad(b.pads, 0, 0);
        // Taken from the pad's stored bounds, so that the hole centres fall exactly on the edges
        // instead of a rounding error beside them.
        const geo_rect box = b.last_pad().bounds;
        const geo_point at[] = {{box.x1, 0}, {box.x2, 0}, {0, box.y1}, {0, box.y2}};
        // Added directly in inches: pad() takes millimetres, and converting there and back could
        // move the point off the edge.
        b.holes.first_sublayer().add_flash(dova::test::hole_aperture, polarity_dark, at[r.edge].x, at[r.edge].y, 0);
        b.pads.select_all();
        b.w->make_parts_from_pads(0, 0, false);
        ASSERT_EQ(b.w->parts.size(), 1u);
        // The test for being inside includes both x edges and excludes both y edges.
        EXPECT_EQ(b.w->parts[0].package->pins[0]->hole > 0, r.counts);
    }
}

// Holes of equal x stay in layer and item order: of a column of holes
// inside one pad, the first drilled gives the pin its hole, whatever the
// sort does with equal keys.
TEST(PartsFromPads, HolesOfEqualXKeepTheirDrillOrder) {
    pads_board b;
    // A second aperture, smaller than the 0.8 mm one, so that the hole size tells which hole the
    // pin received.
    constexpr int32_t small_drill = 20;  // 0.5 mm
    b.w->shared_dcode_table.start(small_drill, "C");
    ASSERT_TRUE(b.w->shared_dcode_table.add_circle(1, 0, 0, mm(0.5)));
    b.w->shared_dcode_table.commit();
    // Twenty holes go on each drill layer, all at x 0, with y from -0.5 to 0.28 mm, all within the
    // pad. Hole 0 alone has the large aperture, so a hole of 0.8 mm at y -0.5 shows that it was
    // still first after the sort.
    gbr_layer& second = b.layer(drill, "drill 2");
    // Enough holes that a sort of unequal stability would move them.
    for (int i = 0; i < 40; ++i)
        b.pad(i < 20 ? b.holes : second, 0, -0.5 + i * 0.02, i == 0 ? dova::test::hole_aperture : small_drill);
    b.pad(b.pads, 0, 0);
    b.pads.select_all();
    b.w->make_parts_from_pads(0, 0, false);
    ASSERT_EQ(b.w->parts.size(), 1u);
    const pcb_pin& pin = *b.w->parts[0].package->pins[0];
    EXPECT_NEAR(pin.hole, mm(0.8), 1e-12);
    EXPECT_EQ(near_mm(pin.pos), (mm_pair{0, -0.5}));
}

TEST(PartsFromPads, DrillSpansAndCopperLayersDecideTheHoles) {
    struct row {
        const char* name;
        // First and last layer index of the drill's span. Top copper is layer 1 and bottom copper
        // layer 2, so 0 to 255 covers the pair, while 0 to 1 stops before the bottom. Reversed and
        // negative spans give no holes.
        int32_t first, last;
        bool bottom_copper;
        // Read as zero or not zero: where the span counts, the check expects three holes.
        size_t holes;
    };
    for (const row& r : {row{"span 0..0", 0, 0, true, 0}, row{"creation span", 0, 255, true, 2},
                         row{"span short of the bottom", 0, 1, true, 0}, row{"span 2..1", 2, 1, true, 0},
                         row{"negative", -1, 255, true, 0}, row{"no bottom copper", 0, 255, false, 0}}) {
        SCOPED_TRACE(r.name);
        pads_board b;
        // Kind 0 leaves the board without a bottom copper layer, so there is no pair for the drill
        // to span.
        if (!r.bottom_copper) b.bottom.kind = 0;
        b.holes.span_first = r.first;
        b.holes.span_last = r.last;
        b.pad(b.holes, 0, 0, dova::test::hole_aperture);
        b.pad(b.holes, 1, 0, dova::test::hole_aperture);
        // Lies on the drill layer but must not be counted; the other three items are flashes and
        // are.
        b.track(b.holes, 0, 0, 1, 1);    // not a flash
        b.pad(b.holes, 2, 0, dova::test::track_aperture);  // 0.3 mm: a hole too
        std::vector<through_hole> holes;
        b.w->collect_through_holes(holes);
        EXPECT_EQ(holes.size(), r.holes == 0 ? 0u : 3u);
    }
}

// Three pads and two translated copies: one package of three pins, a part
// at the template's centre and one at each copy.
TEST(PartsFromPads, TemplateCopiesBecomePartsOfOnePackage) {
    // Sets the application mode for this test and puts the old one back when it leaves scope, even
    // after a failed assertion.
    const dova::test::scoped_setting<int32_t> mode(app_mode, app_mode_main);
    ASSERT_EQ(bind_polycalc(), 0);
    pads_board b;
    // The group spans x 0 to 2 and y 0 to 3, so its centre is (1, 1.5), where the template's own
    // part is expected.
    const geo_point group[] = {{0, 0}, {2, 0}, {0, 3}};
    for (const geo_point shift : {geo_point{0, 0}, geo_point{10, 0}, geo_point{0, 10}})
        for (const geo_point p : group) b.pad(b.pads, p.x + shift.x, p.y + shift.y);
    // The unshifted group was added first, so items 0 to 2 are the template. The other six pads
    // stay unselected and have to be found by matching.
    for (int i = 0; i < 3; ++i) b.pads.first_sublayer().select_item(b.pads.first_sublayer().items[i].get());
    EXPECT_EQ(_s_gbr_to_cad(b.w.get(), 8, nullptr), 0);
    EXPECT_EQ(b.pads.item_count(), 0);
    ASSERT_EQ(b.w->parts.size(), 3u);
    // No second package: the copies share the one made from the template.
    EXPECT_EQ(b.w->packages.at(1), nullptr);
    // A set, so the order in which the copies are found does not matter. Shifting the centre by 10
    // gives (11, 1.5) and (1, 11.5).
    std::set<std::pair<double, double>> at;
    for (const pcb_part& p : b.w->parts) {
        EXPECT_EQ(p.package, b.w->packages.at(0));
        at.insert(near_mm({p.x, p.y}));
    }
    EXPECT_EQ(at, (std::set<std::pair<double, double>>{{1, 1.5}, {11, 1.5}, {1, 11.5}}));
    EXPECT_EQ(b.w->packages.at(0)->pins.size(), 3u);
}

TEST(PartsFromPads, NothingSelectedMakesNothing) {
    const dova::test::scoped_setting<int32_t> mode(app_mode, app_mode_main);
    pads_board b;
    b.pad(b.pads, 0, 0);
    // An empty selection is no error: the step returns 0 and leaves pads, parts and packages as
    // they were.
    EXPECT_EQ(_s_gbr_to_cad(b.w.get(), 8, nullptr), 0);
    EXPECT_TRUE(b.w->parts.empty());
    EXPECT_EQ(b.w->packages.at(0), nullptr);
    EXPECT_EQ(b.pads.item_count(), 1);
}

// Two kinds of pad group, each placed three times: recognition ends when
// no group is left, and every pad is a pin of a part.
TEST(PartsFromPads, RecognitionTurnsEveryGroupIntoParts) {
    const dova::test::scoped_setting<int32_t> mode(app_mode, app_mode_main);
    ASSERT_EQ(bind_polycalc(), 0);
    // Three sites, and so many that the grouping takes its working memory
    // on large pages.
    for (const int32_t sites : {3, 700}) {
        SCOPED_TRACE(sites);
        pads_board b;
        for (int32_t s = 0; s < sites; ++s) {
            // Thirty sites to a row, 40 mm apart, and rows 60 mm apart: site 31 starts at (40,
            // 60). The gaps between sites are wider than those inside a group.
            const double x0 = (s % 30) * 40.0, y = (s / 30) * 60.0;
            b.pad(b.pads, x0, y);
            b.pad(b.pads, x0 + 2.5, y);
            // Each site has a pair of pads and, 20 mm to the right and 5 mm up, a row of four at
            // the same 2.5 mm pitch, six pads in all.
            for (const double x : {20.0, 22.5, 25.0, 27.5}) b.pad(b.pads, x0 + x, y + 5);
        }
        const int32_t pads = b.pads.item_count();
        EXPECT_EQ(_s_gbr_to_cad(b.w.get(), 20, nullptr), 0);
        EXPECT_EQ(b.pads.item_count(), 0);
        // Pins are summed over all parts and compared with the pads counted before the step, so a
        // pad lost or used twice shows as a difference.
        size_t pins = 0;
        for (const pcb_part& p : b.w->parts) pins += p.package->pins.size();
        EXPECT_EQ(pins, static_cast<size_t>(pads));
        EXPECT_EQ(b.w->parts.size(), 3u * static_cast<size_t>(sites));  // as many per site whatever the size
    }
}

// Copper with a mask opening over one pad: the pads layer gets the copper
// the mask opens; without a top copper or mask layer, nothing.
TEST(PartsFromPads, PadsFromTheCopperTheMaskOpens) {
    const dova::test::scoped_setting<int32_t> mode(app_mode, app_mode_main);
    ASSERT_EQ(bind_polycalc(), 0);
    struct row {
        const char* name;
        bool copper, mask;
    };
    for (const row& r : {row{"copper and mask", true, true}, row{"no mask", true, false},
                         row{"no copper", false, true}}) {
        SCOPED_TRACE(r.name);
        pads_board b;
        b.pad(b.top, 0, 0);
        // The mask gets no opening here, so this copper stays covered and must not reach the pads
        // layer.
        b.pad(b.top, 10, 0);
        if (!r.copper) b.top.kind = 0;
        // The layer is added in each row; when the mask is to be missing it gets kind 0, with the
        // same opening on it.
        gbr_layer& mask = b.layer(r.mask ? top_mask : 0, "mask");
        b.pad(mask, 0, 0);
        EXPECT_EQ(_s_gbr_to_cad(b.w.get(), 21, nullptr), 0);
        const bool made = r.copper && r.mask;
        ASSERT_EQ(b.pads.item_count(), made ? 1 : 0);
        if (made) {
            const gbr_item& pad = *b.pads.first_sublayer().items.front();
            // The opened copper comes back as a flash at the pad's own position, not as a polygon
            // of the overlap.
            EXPECT_EQ(pad.kind(), item_kind_flash);
            EXPECT_EQ(near_mm(pad.ref_point()), (mm_pair{0, 0}));
        }
        // The step leaves nothing to undo, whether or not it made pads.
        EXPECT_EQ(b.w->history.step_count(), 0u);
    }
}

// The gathering ops: flashes selected on the copper and mask layers go to
// the first pads layer of their side (or of the op's side) as copies, the
// sources deselected.
TEST(GerberToCadSteps, GatherSelectedFlashesOntoThePadsLayers) {
    const dova::test::scoped_setting<int32_t> mode(app_mode, app_mode_main);
    struct row {
        int32_t op;
        // Pads expected on each of the three pads layers. Op 1 sorts by side, two to the top and
        // two to the bottom; 51 sends all four to the top and 52 all four to the bottom.
        int32_t first_top, second_top, first_bottom;
    };
    for (const row& r : {row{1, 2, 0, 2}, row{51, 4, 0, 0}, row{52, 0, 0, 4}}) {
        SCOPED_TRACE(r.op);
        net_board b;
        // Two layers share the top pads kind. The second stays empty in each row, which shows that
        // the first of a kind is the target.
        gbr_layer& k3 = b.layer(top_pads), &k3b = b.layer(top_pads), &k4 = b.layer(bottom_pads);
        double x = 0;
        for (const uint32_t kind : {top_copper, top_mask, bottom_copper, bottom_mask}) {
            gbr_layer& l = b.layer(kind);
            // Each flash is 3 mm further along, so no two gathered pads coincide.
            b.pad(l, x += 3, 0);
            l.select_all();
        }
        EXPECT_EQ(_s_gbr_to_cad(b.w.get(), r.op, nullptr), 0);
        EXPECT_EQ(k3.item_count(), r.first_top);
        EXPECT_EQ(k3b.item_count(), r.second_top);
        EXPECT_EQ(k4.item_count(), r.first_bottom);
        for (const layer_ptr& l : b.w->layers) {
            std::vector<gbr_item*> selected;
            l->collect_selected_items(selected);
            EXPECT_TRUE(selected.empty()) << l->kind;
            // Kinds from 11 up are the four source layers. Each still has its flash, so the pads
            // layers received copies.
            if (l->kind >= top_copper) {
                EXPECT_EQ(l->item_count(), 1);
            }
        }
    }
}

TEST(GerberToCadSteps, DeletionOfThePadsSelectionIsOneUndoStep) {
    const dova::test::scoped_setting<int32_t> mode(app_mode, app_mode_main);
    for (const bool pads_layers : {true, false}) {
        SCOPED_TRACE(pads_layers);
        net_board b;
        // In the second row these two layers have kind 0, so the board has no pads layer.
        gbr_layer& one = b.layer(pads_layers ? top_pads : 0);
        gbr_layer& two = b.layer(pads_layers ? bottom_pads : 0);
        gbr_layer& three = b.layer(top_copper);
        for (gbr_layer* l : {&one, &two, &three}) {
            b.pad(*l, 0, 0);
            b.pad(*l, 5, 0);
            // One of two pads is selected on each layer, so a deletion leaves exactly one.
            l->first_sublayer().select_item(l->first_sublayer().items[0].get());
        }
        EXPECT_EQ(_s_gbr_to_cad(b.w.get(), 7, nullptr), 0);
        // With pads layers present the selection goes from all three layers, the copper included.
        // Without them nothing is deleted, not even the copper's selection, and no step is
        // recorded.
        const int32_t left = pads_layers ? 1 : 2;
        for (gbr_layer* l : {&one, &two, &three}) EXPECT_EQ(l->item_count(), left);
        EXPECT_EQ(b.w->history.step_count(), pads_layers ? 1u : 0u);
        if (pads_layers) {
            // One undo brings the deleted pads of all three layers back, since they were recorded
            // as a single step.
            b.w->history.undo(nullptr);
            for (gbr_layer* l : {&one, &two, &three}) EXPECT_EQ(l->item_count(), 2);
        }
    }
}

TEST(GerberToCadSteps, MatchTolerancesOnlyBetweenTheirBounds) {
    const dova::test::scoped_setting<int32_t> mode(app_mode, app_mode_main);
    struct row {
        double v;
        bool taken;
    };
    // 0.5 mm, about 0.0197 inch, is accepted; 1.0 is too large, and 0 and 1e-10 are too small.
    for (const row& r : {row{mm(0.5), true}, row{1.0, false}, row{0.0, false}, row{1e-10, false}}) {
        SCOPED_TRACE(r.v);
        // Back to the defaults in each row, because an accepted value stays in these process-wide
        // settings and would hide a refusal in the next.
        set_shape_match_tolerance(shape_match_tolerance_default);
        match_position_tolerance = position_tolerance_default;
        match_area_tolerance = measure_tolerance_default;
        net_board b;
        double v = r.v;
        EXPECT_EQ(_s_gbr_to_cad(b.w.get(), 5005, &v), 0);
        EXPECT_EQ(shape_match_tolerance(), r.taken ? r.v : shape_match_tolerance_default);
        EXPECT_EQ(match_position_tolerance.load(), r.taken ? r.v : position_tolerance_default);
        // The area tolerance becomes twice the value given, the other two the value itself. A
        // refused value leaves all three at their defaults, although the step still returns 0.
        EXPECT_EQ(match_area_tolerance.load(), r.taken ? 2 * r.v : measure_tolerance_default);
    }
    // The last row's state must not reach other tests.
    set_shape_match_tolerance(shape_match_tolerance_default);
    match_position_tolerance = position_tolerance_default;
    match_area_tolerance = measure_tolerance_default;
}

TEST(GerberToCadSteps, PartsFromBothSidesWithoutABottomPadsLayer) {
    const dova::test::scoped_setting<int32_t> mode(app_mode, app_mode_main);
    net_board b;
    // Layer 0 is no pads layer, yet it has a selected pad. If the missing bottom layer were taken
    // as index 0, this pad would be turned into a part.
    gbr_layer& other = b.layer(0, "first");
    gbr_layer& k3 = b.layer(top_pads);
    b.pad(other, 0, 0);
    b.pad(k3, 0, 0);
    b.pad(k3, 3, 0);
    other.select_all();
    k3.select_all();
    EXPECT_EQ(_s_gbr_to_cad(b.w.get(), 9, nullptr), 0);
    // The two pads of the top layer make one part of two pins on side 0, and the pad on layer 0
    // stays where it was.
    ASSERT_EQ(b.w->parts.size(), 1u);
    EXPECT_EQ(b.w->parts[0].side, 0);
    EXPECT_EQ(b.w->parts[0].package->pins.size(), 2u);
    EXPECT_EQ(other.item_count(), 1);
}

}  // namespace

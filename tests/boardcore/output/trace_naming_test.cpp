// Part names for traces from placement labels, through _select_test op 51
// on documents of the host's factory: a template of three traces under
// "U1", copies of it a quarter and a half turn round under "U2" and "U3",
// other traces about. Every case also checks that no item moved by even a
// bit, and that nothing went into the edit history.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "model/gbr_item_flash.h"
#include "model/gbr_item_trace.h"
#include "selection_fixture.h"

extern "C" {
int32_t _select_test(void* work, int32_t op, const char*, const void*, int32_t, int32_t, void*) noexcept;
}

using namespace dova::boardcore;
using dova::test::add_round;
using dova::test::host_document;
using dova::test::new_layer;

namespace {

constexpr int32_t name_traces_op = 51;
constexpr int32_t kind_placement_top = 5, kind_placement_bottom = 6;

// The group in its own frame: three tracks of different lengths, so that
// each turn of it is told apart.
struct segment {
    geo_point a, b;
};
constexpr segment group_shape[] = {{{0.0, 0.0}, {0.4, 0.0}}, {{0.0, 0.0}, {0.0, 0.2}}, {{0.3, 0.1}, {0.3, 0.2}}};
constexpr double track_width = 0.008;

// Quarter turns swap coordinates exactly.
geo_point turned(geo_point p, int quarter_turns) {
    for (int i = 0; i < quarter_turns; ++i) p = {-p.y, p.x};
    return p;
}

struct copy_place {
    geo_point origin;
    int quarter_turns;
    const char* label;
};
// The template, then its copies. The template lies near the origin, where
// moving its points to its centre and back does not give every one back.
constexpr copy_place places[] = {{{0.01, 0.01}, 0, "U1"}, {{2.5, 1.0}, 1, "U2"}, {{4.0, 1.5}, 2, "U3"}};

// The board of every case: the template and its copies on the first layer,
// their placements on a placement layer.
struct board_with_copies {
    board_with_copies() {
        app_mode = app_mode_main;
        gbr_layer& xy = new_layer(*doc, "top x/y 1", kind_placement_top);
        first = doc->layers.front().get();  // the pads layer the first new layer brings along
        placement = &xy;
        const int32_t d = first->dcode_table->find_or_make_round(track_width)->number();
        for (const copy_place& p : places) {
            std::vector<gbr_item*> items;
            for (const segment& s : group_shape) {
                const geo_point a = turned(s.a, p.quarter_turns), b = turned(s.b, p.quarter_turns);
                first->first_sublayer().add_line(d, polarity_dark, {p.origin.x + a.x, p.origin.y + a.y},
                                                 {p.origin.x + b.x, p.origin.y + b.y});
                items.push_back(first->first_sublayer().items.back().get());
            }
            copies.push_back(items);
            flashes.push_back(add_flash(centre_of(items), p.label));
        }
        // Other traces: a lone track as long as the template's longest, and
        // a stray pair far off.
        first->first_sublayer().add_line(d, polarity_dark, {1.0, 3.0}, {1.4, 3.0});
        first->first_sublayer().add_line(d, polarity_dark, {6.0, 0.0}, {6.0, 0.2});
        first->first_sublayer().add_line(d, polarity_dark, {6.0, 0.0}, {6.3, 0.0});
        for (size_t i = copies.size() * 3; i < first->sublayers[0]->items.size(); ++i)
            others.push_back(first->sublayers[0]->items[i].get());
        doc->modified = 0;
    }

    gbr_item* add_flash(geo_point at, const char* label) {
        gbr_item* f = add_round(*placement, at, 0.02);
        static_cast<gbr_item_flash*>(f)->set_label(label);
        return f;
    }
    static geo_point centre_of(const std::vector<gbr_item*>& items) {
        geo_rect r = geo_rect_empty;
        for (const gbr_item* item : items) {
            const geo_rect b = item->get_bounds();
            r = {std::min(r.x1, b.x1), std::min(r.y1, b.y1), std::max(r.x2, b.x2), std::max(r.y2, b.y2)};
        }
        return {(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2};
    }
    // The user's selection: the template's traces and its placement mark.
    void select_template() {
        first->sublayers[0]->selected.assign(copies[0].begin(), copies[0].end());
        placement->sublayers[0]->selected = {flashes[0]};
    }
    static std::string name(const gbr_item* item) { return static_cast<const gbr_item_trace*>(item)->name(); }
    // The names of copy i's traces when they agree, else "(mixed)".
    std::string copy_name(size_t i) const {
        const std::string n = name(copies[i][0]);
        for (const gbr_item* item : copies[i])
            if (name(item) != n) return "(mixed)";
        return n;
    }
    // Every item's bounds and reference point, as bytes.
    std::string positions() const {
        std::string out;
        for (const layer_ptr& l : doc->layers)
            for (const auto& sub : l->sublayers)
                for (const item_ptr& item : sub->items) {
                    const geo_rect b = item->get_bounds();
                    const geo_point p = item->ref_point();
                    out.append(reinterpret_cast<const char*>(&b), sizeof b);
                    out.append(reinterpret_cast<const char*>(&p), sizeof p);
                }
        return out;
    }
    // Runs op 51 and checks what every run keeps: no item moved, no step.
    void run() {
        const std::string before = positions();
        const size_t steps = doc->history.step_count();
        EXPECT_EQ(_select_test(doc.handle, name_traces_op, nullptr, nullptr, 0, 0, nullptr), 0);
        EXPECT_EQ(positions(), before) << "an item moved";
        EXPECT_EQ(doc->history.step_count(), steps) << "names are not recorded";
        EXPECT_EQ(dova::test::broken_invariant(doc.handle), "");
    }

    host_document doc;
    gbr_layer* first = nullptr;
    gbr_layer* placement = nullptr;
    std::vector<std::vector<gbr_item*>> copies;
    std::vector<gbr_item*> flashes;
    std::vector<gbr_item*> others;
};

struct naming : ::testing::Test, board_with_copies {};

TEST_F(naming, TheTemplateAndItsTurnedCopiesTakeTheirPlacementsLabels) {
    select_template();
    run();
    EXPECT_EQ(copy_name(0), "U1");
    EXPECT_EQ(copy_name(1), "U2") << "a quarter turn";
    EXPECT_EQ(copy_name(2), "U3") << "a half turn";
    for (const gbr_item* item : others) EXPECT_EQ(name(item), "") << "not a copy";
    EXPECT_EQ(doc->modified, 1);
    EXPECT_EQ(static_cast<gbr_item_flash*>(flashes[0])->label(), "U1") << "labels stay";
}

TEST_F(naming, EachFailingRequirementNamesNothing) {
    struct row {
        const char* name;
        std::function<void(board_with_copies&)> spoil;
    };
    const row rows[] = {
        {"nothing selected on the first layer", [](board_with_copies& t) { t.first->sublayers[0]->selected.clear(); }},
        {"no placement selected", [](board_with_copies& t) { t.placement->sublayers[0]->selected.clear(); }},
        {"two placements selected",
         [](board_with_copies& t) { t.placement->sublayers[0]->selected.push_back(t.flashes[1]); }},
        {"the placement's label is empty",
         [](board_with_copies& t) { static_cast<gbr_item_flash*>(t.flashes[0])->set_label(""); }},
        {"the selected placement item is a trace",
         [](board_with_copies& t) {
             gbr_sublayer& sub = t.placement->first_sublayer();
             sub.add_line(t.placement->dcode_table->find_or_make_round(0.01)->number(), polarity_dark, {1, 1},
                          {1.1, 1});
             sub.selected = {sub.items.back().get()};
         }},
        {"the marks lie on a bottom placement layer", [](board_with_copies& t) { t.placement->kind = kind_placement_bottom; }},
        {"one layer only",
         [](board_with_copies& t) {
             // The template on the only layer, flashes and all.
             t.doc->layers.erase(t.doc->layers.begin() + 1, t.doc->layers.end());
             t.first->kind = kind_placement_top;
             t.placement = t.first;
             for (const copy_place& p : places) t.add_flash(p.origin, p.label);
             t.first->sublayers[0]->selected.push_back(t.first->sublayers[0]->items.back().get());
         }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        board_with_copies t;
        t.select_template();
        r.spoil(t);
        t.run();
        for (size_t i = 0; i < t.copies.size(); ++i) EXPECT_EQ(t.copy_name(i), "") << "copy " << i;
        EXPECT_EQ(t.doc->modified, 0);
        if (testing::Test::HasFailure()) break;
    }
}

TEST_F(naming, ACopyHoldingTwoPlacementsStaysUnnamed) {
    add_flash(centre_of(copies[2]), "U4");
    select_template();
    run();
    EXPECT_EQ(copy_name(0), "U1");
    EXPECT_EQ(copy_name(1), "U2");
    EXPECT_EQ(copy_name(2), "") << "two placements inside its bounds";
}

TEST_F(naming, NamedTracesAreLeftOutOfTheSearch) {
    // One trace of the quarter-turned copy already carries a name: the copy
    // is no longer whole among the candidates.
    static_cast<gbr_item_trace*>(copies[1][2])->set_name("R7");
    select_template();
    run();
    EXPECT_EQ(name(copies[1][0]), "");
    EXPECT_EQ(name(copies[1][2]), "R7") << "a name given before stays";
    EXPECT_EQ(copy_name(2), "U3");
}

TEST_F(naming, TheFirstPlacementLayerHoldingASelectionGivesTheLabel) {
    // An earlier placement layer without a selection is passed over.
    gbr_layer& earlier = new_layer(*doc, "top x/y 0", kind_placement_top);
    add_round(earlier, places[0].origin, 0.02);
    std::rotate(doc->layers.begin() + 1, doc->layers.end() - 1, doc->layers.end());
    ASSERT_EQ(doc->layers[1].get(), &earlier);
    select_template();
    run();
    EXPECT_EQ(copy_name(0), "U1");
    EXPECT_EQ(copy_name(2), "U3");
}

TEST_F(naming, AHiddenPlacementLayerNamesOnlyTheSelection) {
    // Its shown area is empty, so no trace is a candidate.
    placement->visible = 0;
    select_template();
    run();
    EXPECT_EQ(copy_name(0), "U1");
    EXPECT_EQ(copy_name(1), "");
    EXPECT_EQ(copy_name(2), "");
}

}  // namespace

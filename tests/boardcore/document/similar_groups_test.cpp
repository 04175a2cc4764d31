// The similar-group search of the work layer (ops -5 and -6) through the
// flat shell: copies of the group on layer 0, turned and moved, gathered
// after the group; searches that do not accumulate; the saved selection of
// another layer as a further condition.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "net_objects_fixture.h"

using namespace dova::boardcore;
using namespace dova::test;

namespace {

// A rectangle of the size centred at c, turned by angle [deg], as a
// four-point polygon.
std::vector<geo_point> turned_rect(geo_point c, double w, double h, double angle) {
    const double r = angle * std::numbers::pi / 180.0;
    const double cs = std::cos(r), sn = std::sin(r);
    std::vector<geo_point> out;
    for (const auto& [x, y] : {std::pair{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}})
        out.push_back({c.x + x * cs - y * sn, c.y + x * sn + y * cs});
    return out;
}

// One group member: a rectangle's centre relative to the group, and size.
struct member {
    geo_point at;
    double w, h, angle;
};

// The group placed at offset, turned by angle about the group's origin.
std::vector<gbr_item*> place(gbr_layer& l, const std::vector<member>& group, double angle, geo_point offset) {
    const double r = angle * std::numbers::pi / 180.0;
    std::vector<gbr_item*> out;
    for (const member& m : group) {
        const geo_point c{offset.x + m.at.x * std::cos(r) - m.at.y * std::sin(r),
                          offset.y + m.at.x * std::sin(r) + m.at.y * std::cos(r)};
        out.push_back(add_polygon(l, turned_rect(c, m.w, m.h, m.angle + angle)));
    }
    return out;
}

const std::vector<member> three{{{0, 0}, 0.2, 0.1, 0}, {{0.5, 0}, 0.05, 0.3, 0}, {{0.2, 0.4}, 0.12, 0.08, 30}};

class SimilarGroups : public net_objects_test {
protected:
    // The group on PADS at the origin and its copies, the group taken onto
    // the work layer.
    void group_and_copies(const std::vector<std::pair<double, geo_point>>& copies) {
        gbr_layer& pads = *w().layers.front();
        place(pads, three, 0, {0, 0});
        pads.select_all();
        host_primitive* records = nullptr;
        ASSERT_GT(_d_select_netobj_s(doc.handle, 0, &records, 1, nullptr, 0, 0, 0, 0), 0);
        for (const auto& [angle, at] : copies) place(pads, three, angle, at);
    }
    int32_t search(int32_t op, double tolerance, int32_t index = 0) {
        return _d_select_netobj_s(doc.handle, index, nullptr, op, nullptr, tolerance, 0, 0, 0);
    }
    gbr_layer& net() { return *w().net_object_layer(); }
};

TEST_F(SimilarGroups, CopiesAreFoundTurnedAndASecondSearchStartsAfresh) {
    group_and_copies({{0, {3, 0}}, {90, {0, 3}}, {217, {4, 4}}});
    add_rect(*w().layers.front(), {10, 10, 10.3, 10.1});  // a decoy
    for (const int32_t op : {-5, -6, -5}) {
        SCOPED_TRACE(op);
        EXPECT_EQ(search(op, 0.0005), 3);
        EXPECT_EQ(net().net_values_split, 3);
        EXPECT_EQ(net().net_values.size(), 3u + 9u) << "the copies' items after the group, never twice";
        EXPECT_EQ(item_count(*w().layers.front()), 1) << "the decoy stays on layer 0";
        ASSERT_EQ(net().placements.size(), 3u);
    }
    // The placements carry each copy's angle and offset.
    std::set<long> angles;
    for (const placement_record& p : net().placements) angles.insert(std::lround(std::fmod(p.angle + 360.0, 360.0)));
    EXPECT_EQ(angles, (std::set<long>{0, 90, 217}));
    EXPECT_EQ(broken_invariant(doc.handle), "");

    // Cancel: group and copies back on layer 0.
    _d_select_netobj_s(doc.handle, 0, nullptr, 31, nullptr, 0, 0, 0, 0);
    EXPECT_EQ(item_count(*w().layers.front()), 13);
}

TEST_F(SimilarGroups, NothingIsFoundForEmptyFlashOrZeroToleranceCases) {
    struct row {
        const char* name;
        bool flash_in_group;
        double tolerance;
        bool copies;
    };
    const row rows[] = {
        {"a flash in the group", true, 0.0005, true},
        {"tolerance 0", false, 0.0, true},
        {"only the group itself", false, 0.0005, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        host_document d;
        new_layer(*d, "plain");
        gbr_layer& pads = *d->layers.front();
        place(pads, three, 0, {0, 0});
        if (r.flash_in_group) add_round(pads, {1, 1});
        pads.select_all();
        host_primitive* records = nullptr;
        ASSERT_GT(_d_select_netobj_s(d.handle, 0, &records, 1, nullptr, 0, 0, 0, 0), 0);
        if (r.copies) {
            place(pads, three, 45, {3, 3});
            if (r.flash_in_group) add_round(pads, {4, 4});
        }
        const int32_t before = item_count(pads);
        EXPECT_EQ(_d_select_netobj_s(d.handle, 0, nullptr, -5, nullptr, r.tolerance, 0, 0, 0), 0);
        EXPECT_EQ(item_count(pads), before);
        EXPECT_EQ(d->net_object_layer()->net_values.size(), d->net_object_layer()->net_values_split + 0u);
        EXPECT_TRUE(d->net_object_layer()->placements.empty());
    }
    // No work layer: 0.
    EXPECT_EQ(search(-6, 0.0005), 0);
}

TEST_F(SimilarGroups, SavedSelectionOfAnotherLayerMustShowAtEachCopy) {
    // Layer 2 holds a mark beside the group and beside one copy only.
    group_and_copies({{90, {0, 3}}, {90, {5, 5}}});
    gbr_layer& marks = *w().layers[2];
    const member mark{{1.0, 0}, 0.07, 0.07, 0};
    place(marks, {mark}, 0, {0, 0});
    marks.select_all();
    marks.save_selection();
    place(marks, {mark}, 90, {0, 3});
    EXPECT_EQ(search(-5, 0.0005, 0), 2) << "without the other layers";
    EXPECT_EQ(search(-5, 0.0005, 1), 1);
    ASSERT_EQ(net().placements.size(), 1u);
    EXPECT_NEAR(net().placements[0].x, 0.0, 1e-3);
    EXPECT_NEAR(net().placements[0].y, 3.0, 1e-3);
    EXPECT_EQ(item_count(*w().layers.front()), 3) << "the copy without its mark stays on layer 0";
}

// Random groups copied at random angles and places among random decoys:
// every copy is found, its items after the group's on the work layer.
TEST(SimilarGroupsProperty, RandomCopiesAmongDecoysAreAllFound) {
    for (const unsigned seed : {3u, 17u, 101u, 2024u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> size(0.03, 0.3), angle(0.0, 360.0), spot(-0.4, 0.4);
        host_document d;
        new_layer(*d, "plain");
        gbr_layer& pads = *d->layers.front();
        std::vector<member> group;
        const int members = 2 + static_cast<int>(random() % 3);
        for (int i = 0; i < members; ++i)
            group.push_back({{spot(random), spot(random)}, size(random), size(random), angle(random)});
        place(pads, group, 0, {0, 0});
        pads.select_all();
        host_primitive* records = nullptr;
        ASSERT_GT(_d_select_netobj_s(d.handle, 0, &records, 1, nullptr, 0, 0, 0, 0), 0);
        const int copies = 1 + static_cast<int>(random() % 5);
        std::set<gbr_item*> copy_items;
        for (int c = 0; c < copies; ++c)
            for (gbr_item* item : place(pads, group, angle(random), {3.0 * (c + 1), 2.0 * (c % 2)}))
                copy_items.insert(item);
        // Decoys: one size off by far more than the tolerance.
        for (int k = 0; k < 6; ++k)
            add_polygon(pads, turned_rect({spot(random) - 5, spot(random) - 5}, size(random) + 0.5, 0.02, angle(random)));
        // The plain search, then the strict one over the same board.
        for (const int32_t op : {-5, -6}) {
            SCOPED_TRACE(op);
            EXPECT_EQ(_d_select_netobj_s(d.handle, 0, nullptr, op, nullptr, 0.0005, 0, 0, 0), copies);
            const gbr_layer& net = *d->net_object_layer();
            ASSERT_EQ(net.net_values.size(), static_cast<size_t>(members * (copies + 1)));
            std::set<gbr_item*> after_group;
            for (size_t i = static_cast<size_t>(net.net_values_split); i < net.net_values.size(); ++i)
                after_group.insert(net.net_values[i].get());
            EXPECT_EQ(after_group, copy_items);
            EXPECT_EQ(item_count(pads), 6);
        }
    }
}

}  // namespace

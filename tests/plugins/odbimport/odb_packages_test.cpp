#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "feature_host.h"
#include "odb_packages.h"

namespace dova::odb {
namespace {

using test::host_item;
using test::host_layer;
using kind = host_item::kind;

// The recording host with the profile layer open, as the job reader leaves
// it before the packages, and the EDA data of bytes.
struct package_host : feature_host {
    odb_reader reader;
    explicit package_host(std::string_view eda) {
        state.odb_current_sublayer = state.host.open_layer(host.work(), "Profile", 0);
        odb_line_reader lines = odb_line_reader::from_bytes(eda);
        odb_read_eda_data(lines, reader.eda_data);
    }
    const host_layer& layer_of(const host_item& item) const { return host.layers[static_cast<std::size_t>(item.layer)]; }
};

TEST(OdbPackages, OutlinesBecomeFlashesAndRegions) {
    package_host h("PKG P0 1 0 0 0 0\nCR 1 2 0.5\n"
                   "PIN 1 S 0 0 0 U U\nRC -1 -0.5 2 1\n"
                   "PIN 2 T 3 4 0 U U\nCT\nOB 0 0 I\nOS 1 0\nOC 0 0 0.5 0 Y\nOE\nCE\nSQ 5 5 0.25\n");
    emit_packages_and_parts(h.state, h.reader);
    ASSERT_EQ(h.host.packages.size(), 1u);
    EXPECT_EQ(h.host.packages[0].name, "P0");
    ASSERT_EQ(h.host.apertures.size(), 3u);
    EXPECT_EQ(h.host.apertures[0].name, "Round");
    EXPECT_EQ(h.host.apertures[0].requested, 10);
    EXPECT_NEAR(h.host.apertures[0].primitives.at(0).size, 1, 1e-12);
    EXPECT_EQ(h.host.apertures[1].name, "Rect");
    EXPECT_EQ(h.host.apertures[1].primitives.at(0).size, 2);
    EXPECT_EQ(h.host.apertures[1].primitives.at(0).height, 1);
    EXPECT_EQ(h.host.calls_out_of_order, 0);

    ASSERT_EQ(h.host.items.size(), 4u);
    const host_item& body = h.host.items[0];
    EXPECT_EQ(body.type, kind::flash);
    EXPECT_EQ(body.slot, slot_add_flash);
    EXPECT_EQ(h.layer_of(body).name, "body");
    EXPECT_EQ(h.layer_of(body).pin, -1);
    EXPECT_EQ(body.dcode, 10);
    EXPECT_EQ(body.x, 1);
    EXPECT_EQ(body.y, 2);

    const host_item& rect = h.host.items[1];
    EXPECT_EQ(h.layer_of(rect).pin, 1);
    EXPECT_EQ(rect.dcode, 11);
    EXPECT_EQ(rect.x, 0);
    EXPECT_EQ(rect.y, 0);

    const host_item& region = h.host.items[2];
    EXPECT_EQ(region.type, kind::arc_region);
    EXPECT_EQ(h.layer_of(region).pin, 2);
    ASSERT_EQ(region.segments.size(), 3u);
    EXPECT_NEAR(region.segments[2].diameter, 1, 1e-6);
    EXPECT_NEAR(region.segments[2].end_angle - region.segments[2].start_angle, -180, 1e-4);
    // Each EDA shape goes on its own: the square after the contour too.
    EXPECT_EQ(h.host.items[3].dcode, 12);
    EXPECT_EQ(h.host.items[3].x, 5);
    EXPECT_EQ(h.layer_of(region).hole, 0.0001);
    EXPECT_EQ(h.layer_of(region).hole_x, 3);
    EXPECT_EQ(h.layer_of(rect).hole, 0);
}

// A contour's hole cuts the island before it: the two go to the host as one
// region (begin and end marks around them), the hole clear, so a ring pad
// is a ring. A host without slot 26 gets the same region flattened through
// slot 10.
TEST(OdbPackages, HoleContoursCutTheirIsland) {
    const char* eda = "PKG P0 1 0 0 0 0\n"
                      "PIN 1 T 0 0 0 U U\nCT\nOB 1 0 I\nOC 1 0 0 0 Y\nOE\nOB 0.5 0 H\nOC 0.5 0 0 0 N\nOE\nCE\n"
                      "PIN 2 S 3 0 0 U U\nCT\nOB 2 -1 I\nOS 4 -1\nOS 4 1\nOS 2 1\nOE\nCE\n";
    for (const bool with_arcs : {true, false}) {
        SCOPED_TRACE(with_arcs ? "slot 26" : "slot 10");
        package_host h(eda);
        if (!with_arcs) h.state.host.add_arc_region = nullptr;
        emit_packages_and_parts(h.state, h.reader);
        const kind region = with_arcs ? kind::arc_region : kind::region;
        ASSERT_EQ(h.host.items.size(), 3u);
        EXPECT_EQ(h.host.regions_begun, 1);
        EXPECT_EQ(h.host.items[0].type, region);
        EXPECT_TRUE(h.host.items[0].dark);
        EXPECT_EQ(h.host.items[1].type, region);
        EXPECT_FALSE(h.host.items[1].dark);  // the hole
        EXPECT_EQ(h.layer_of(h.host.items[1]).pin, 1);
        EXPECT_EQ(h.host.items[2].type, region);
        EXPECT_TRUE(h.host.items[2].dark);  // pin 2's lone island, outside any region mark
        EXPECT_EQ(h.layer_of(h.host.items[2]).pin, 2);
        if (!with_arcs) {
            // The ring flattened: every point of the island on radius 1,
            // every point of the hole on 0.5.
            for (const geo_point& p : h.host.items[0].points) EXPECT_NEAR(std::hypot(p.x, p.y), 1, 1e-6);
            for (const geo_point& p : h.host.items[1].points) EXPECT_NEAR(std::hypot(p.x, p.y), 0.5, 1e-6);
        }
    }
}

TEST(OdbPackages, PinNumbers) {
    struct row {
        std::vector<std::string> names;
        std::vector<int32_t> numbers;
    };
    const row rows[] = {
        {{"A1", "A2", "B1", "B2"}, {1, 2, 3, 4}},
        {{"1", "2", "A1", "0", "PAD0"}, {1, 2, 3, 4, 5}},
        {{"PAD", "7", "3"}, {8, 7, 3}},
        {{"012", "-3", "4x"}, {12, 13, 14}},
        {{"2147483647", "A"}, {2147483647, -1}},
        {{"99999999999", "5"}, {6, 5}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.names.front());
        std::vector<odb_pin> pins;
        for (const std::string& n : r.names) pins.push_back({n, 0, 0, 0, {}});
        EXPECT_EQ(odb_pin_numbers(pins), r.numbers);
    }

    // A ball grid's pins each get a sub-layer of their own, labelled by name.
    package_host h("PKG BGA 1 0 0 0 0\nPIN A1 S 0 0 0 U U\nCR 0 0 0.1\nPIN A2 S 1 0 0 U U\nCR 1 0 0.1\n"
                   "PIN B1 S 0 1 0 U U\nCR 0 1 0.1\nPIN B2 S 1 1 0 U U\nCR 1 1 0.1\n");
    emit_packages_and_parts(h.state, h.reader);
    ASSERT_EQ(h.host.packages.size(), 1u);
    const std::vector<int>& pins = h.host.packages[0].pins;
    ASSERT_EQ(pins.size(), 5u);  // the body and four pins
    for (std::size_t k = 1; k < pins.size(); ++k) {
        const host_layer& l = h.host.layers[static_cast<std::size_t>(pins[k])];
        EXPECT_EQ(l.pin, static_cast<int32_t>(k));
        EXPECT_EQ(l.name, std::string(k <= 2 ? "A" : "B") + std::to_string(k <= 2 ? k : k - 2));
    }
    ASSERT_EQ(h.host.items.size(), 4u);
    EXPECT_EQ(h.layer_of(h.host.items[3]).name, "B2");
}

TEST(OdbPackages, PartsTurnAndMirrorBySide) {
    struct row {
        int side;
        double rotation;
        const char* mirror;
        double angle;
        int32_t mirrored;
    };
    const row rows[] = {
        {0, 90, "N", 270, 0}, {1, 90, "N", 90, 1}, {0, 0, "N", 360, 0},
        {0, 90, "M", 270, 1}, {1, 90, "M", 90, 0}, {0, 400, "N", 320, 0},
    };
    package_host h("PKG P0 1 0 0 0 0\nPKG P1 1 0 0 0 0\n");
    for (const row& r : rows) {
        auto& list = r.side == 0 ? h.reader.components.top : h.reader.components.bottom;
        list.push_back({1, "U" + std::to_string(list.size()), "part", "", 1, 2, r.rotation, r.mirror});
    }
    h.reader.components.top.push_back({7, "X7", "", "", 0, 0, 0, "N"});
    h.reader.components.top.push_back({-1, "X-1", "", "", 0, 0, 0, "N"});
    h.reader.components.top.push_back({0, "U0", "", "", 1e9, 0, 0, "N"});
    emit_packages_and_parts(h.state, h.reader);
    ASSERT_EQ(h.host.parts.size(), std::size(rows));
    // Top ones first, each side in file order.
    const row* order[] = {&rows[0], &rows[2], &rows[3], &rows[5], &rows[1], &rows[4]};
    for (std::size_t k = 0; k < h.host.parts.size(); ++k) {
        const test::host_part& p = h.host.parts[k];
        const row& r = *order[k];
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.slot, slot_add_part_ex);
        EXPECT_EQ(p.side, r.side);
        EXPECT_EQ(p.angle, r.angle);
        EXPECT_EQ(p.mirror, r.mirrored);
        EXPECT_EQ(p.value, r.rotation);
        EXPECT_EQ(p.package, 1);
        EXPECT_EQ(p.text1, "part");
        EXPECT_EQ(p.x, 1);
    }
}

// A host without slot 21 takes no mirror flag: mirrored parts go
// unmirrored onto one copy of their package mirrored in x (body, pads,
// contours with their arcs, holes), so that they land where the flag would
// have put them.
TEST(OdbPackages, MirroredPartsOfAHostWithoutTheMirrorFlagUseAMirroredCopy) {
    package_host h("PKG P0 1 0 0 0 0\nCR 1 2 0.5\n"
                   "PIN 1 S 0 0 0 U U\nRC 1 -0.5 2 1\n"
                   "PIN 2 T 3 4 0 U U\nCT\nOB 3 3 I\nOS 4 3\nOC 3 4 3 3.5 Y\nOE\nCE\n");
    h.state.host.add_part_ex = nullptr;
    h.state.host.add_arc_region = nullptr;  // regions as points, to compare
    h.reader.components.top.push_back({0, "U1", "", "", 1, 2, 0, "N"});
    h.reader.components.top.push_back({0, "U2", "", "", 5, 2, 90, "M"});
    h.reader.components.bottom.push_back({0, "U3", "", "", 7, 2, 0, "N"});
    emit_packages_and_parts(h.state, h.reader);

    ASSERT_EQ(h.host.packages.size(), 2u);
    EXPECT_EQ(h.host.packages[1].name, "P0");
    ASSERT_EQ(h.host.parts.size(), 3u);
    const int expected_package[] = {0, 1, 1};
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(h.host.parts[k].name);
        EXPECT_EQ(h.host.parts[k].slot, slot_add_part_texts);
        EXPECT_EQ(h.host.parts[k].package, expected_package[k]);
    }
    EXPECT_EQ(h.host.parts[1].angle, 270);

    // The copy's items are the original's mirrored in x, in the same order.
    const auto items_of = [&](int package) {
        std::vector<const host_item*> out;
        for (const host_item& it : h.host.items)
            if (h.layer_of(it).package == package) out.push_back(&it);
        return out;
    };
    const auto original = items_of(0), copy = items_of(1);
    ASSERT_EQ(original.size(), 3u);
    ASSERT_EQ(copy.size(), original.size());
    EXPECT_EQ(copy[0]->x, -1);  // the body's circle
    EXPECT_EQ(copy[0]->y, 2);
    EXPECT_EQ(original[1]->x, 2);  // the rectangle's centre
    EXPECT_EQ(copy[1]->x, -2);
    EXPECT_EQ(copy[1]->y, 0);
    ASSERT_EQ(copy[2]->type, kind::region);
    ASSERT_EQ(copy[2]->points.size(), original[2]->points.size());
    ASSERT_GT(copy[2]->points.size(), 4u);  // the arc flattened
    for (std::size_t k = 0; k < copy[2]->points.size(); ++k) {
        EXPECT_NEAR(copy[2]->points[k].x, -original[2]->points[k].x, 1e-9) << k;
        EXPECT_NEAR(copy[2]->points[k].y, original[2]->points[k].y, 1e-9) << k;
    }
    EXPECT_EQ(h.layer_of(*copy[2]).hole_x, -3);
    EXPECT_EQ(h.layer_of(*copy[2]).hole_y, 4);

    // A host with slot 21 gets the flag and no copy.
    package_host full("PKG P0 1 0 0 0 0\nCR 1 2 0.5\n");
    full.reader.components.top.push_back({0, "U2", "", "", 5, 2, 90, "M"});
    emit_packages_and_parts(full.state, full.reader);
    EXPECT_EQ(full.host.packages.size(), 1u);
    ASSERT_EQ(full.host.parts.size(), 1u);
    EXPECT_EQ(full.host.parts[0].mirror, 1);
}

TEST(OdbPackages, NothingWithoutAnOpenLayer) {
    package_host h("PKG P0 1 0 0 0 0\nCR 1 2 0.5\n");
    h.state.odb_current_sublayer = nullptr;
    h.reader.components.top.push_back({0, "U1", "", "", 0, 0, 0, "N"});
    emit_packages_and_parts(h.state, h.reader);
    EXPECT_TRUE(h.host.packages.empty());
    EXPECT_TRUE(h.host.parts.empty());
    EXPECT_TRUE(h.host.apertures.empty());
}

}  // namespace
}  // namespace dova::odb

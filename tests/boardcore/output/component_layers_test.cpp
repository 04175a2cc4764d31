// Component layers: new layers gathered from listed layers of the board,
// placed after the two pad layers, the old ones kept or dropped; the entry
// record as the host lays it out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/component_layer_spec.h"
#include "document/exports/layer_build_exports.h"
#include "document/work/pcb_work.h"

using namespace dova::boardcore;

namespace {

constexpr int32_t copper_kind = 11;
constexpr int32_t merged_kind = 15;

// Six layers: "PADS" and "ReadyPads" (which the first added layer brings),
// then L2 .. L5, layer k holding one square at (k, 0) of side 0.5.
class ComponentLayers : public testing::Test {
protected:
    void SetUp() override {
        for (int k = 2; k <= 5; ++k) {
            const std::string name = "L" + std::to_string(k);
            const int32_t index = work->add_layer(name.c_str(), copper_kind);
            ASSERT_EQ(index, k);
            const geo_point square[] = {{k + 0.0, 0}, {k + 0.5, 0}, {k + 0.5, 0.5}, {k + 0.0, 0.5}};
            work->layer(index)->first_sublayer().add_polygon(polarity_dark, square, 4);
        }
        ASSERT_EQ(work->layer_count(), 6);
        before = work->layers;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const layer_ptr& l : work->layers) out.push_back(l->name);
        return out;
    }
    // The x of the squares the layer holds, in order.
    static std::vector<double> square_xs(const gbr_layer& l) {
        std::vector<gbr_item*> items;
        l.collect_items(items);
        std::vector<double> xs;
        for (const gbr_item* i : items) xs.push_back(i->bounds.x1);
        return xs;
    }
    component_layer_spec spec(const char* name, const std::vector<int32_t>& sources, uint32_t colour = 0) {
        kept_sources.push_back(sources);
        return {name, kept_sources.back().data(), static_cast<int32_t>(sources.size()), merged_kind, colour};
    }

    std::unique_ptr<pcb_work> work = pcb_work::init_detached();
    std::vector<layer_ptr> before;
    std::vector<std::vector<int32_t>> kept_sources = std::vector<std::vector<int32_t>>(8);
};

TEST_F(ComponentLayers, NewLayerFollowsThePadLayersWithCopiesOfItsSources) {
    const struct {
        const char* name;
        bool remove_old;
        std::vector<std::string> names;
    } rows[] = {
        {"old layers kept", false, {"PADS", "ReadyPads", "comp", "L2", "L3", "L4", "L5"}},
        {"old layers removed", true, {"PADS", "ReadyPads", "comp"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        work = pcb_work::init_detached();
        SetUp();
        const component_layer_spec s = spec("comp", {2, 5});
        _get_comp_pcblayers(work.get(), r.remove_old ? 1 : 0, &s, 1);
        EXPECT_EQ(names(), r.names);
        const gbr_layer& made = *work->layer(2);
        EXPECT_EQ(made.kind, static_cast<uint32_t>(merged_kind));
        EXPECT_EQ(square_xs(made), (std::vector<double>{2, 5}));
        EXPECT_EQ(work->layers[0], before[0]);
        EXPECT_EQ(work->layers[1], before[1]);
        if (!r.remove_old) {
            for (int k = 2; k <= 5; ++k) EXPECT_EQ(work->layers[static_cast<size_t>(k + 1)], before[static_cast<size_t>(k)]);
            EXPECT_EQ(square_xs(*before[5]), std::vector<double>{5}) << "sources keep their items";
        } else {
            EXPECT_EQ(before[5]->item_count(), 0) << "the replaced layers are emptied";
        }
    }
}

TEST_F(ComponentLayers, EntriesThatAddNothingAndColours) {
    const std::vector<component_layer_spec> specs = {
        spec("empty", {}),                // source_count 0: no layer even with a name
        spec("outside", {9, -1, 3}),      // 9 and -1 name no layer of six: only L3
        spec("coloured", {4}, 0x123456),  // both colours set
        spec("own colour", {2}),          // keeps the colour add_layer gave
    };
    _get_comp_pcblayers(work.get(), 0, specs.data(), static_cast<int32_t>(specs.size()));
    EXPECT_EQ(names(), (std::vector<std::string>{"PADS", "ReadyPads", "outside", "coloured", "own colour", "L2", "L3",
                                                 "L4", "L5"}));
    EXPECT_EQ(square_xs(*work->layer(2)), std::vector<double>{3});
    EXPECT_EQ(work->layer(3)->colour, 0x123456u);
    EXPECT_EQ(work->layer(3)->colour2, 0x123456u);
    // Colour 0: the palette colour add_layer gave, in both.
    const gbr_layer& own = *work->layer(4);
    EXPECT_NE(std::find(layer_palette.begin(), layer_palette.end(), own.colour), layer_palette.end());
    EXPECT_EQ(own.colour2, own.colour);

    // A null list or a count below 1 changes nothing.
    const std::vector<layer_ptr> now = work->layers;
    _get_comp_pcblayers(work.get(), 1, nullptr, 3);
    _get_comp_pcblayers(work.get(), 1, specs.data(), -2);
    _get_comp_pcblayers(nullptr, 1, specs.data(), 1);
    EXPECT_EQ(work->layers, now);
}

TEST_F(ComponentLayers, AtTheLayerLimitTheEntryIsSkipped) {
    while (work->layer_count() < max_layers) ASSERT_GE(work->add_layer("filler", 0), 0);
    const std::vector<layer_ptr> full = work->layers;
    const component_layer_spec s = spec("comp", {2, 5});
    _get_comp_pcblayers(work.get(), 1, &s, 1);
    EXPECT_EQ(work->layers, full) << "nothing added, so nothing replaced";
    EXPECT_EQ(full[5]->item_count(), 1);
}

// The history named the layers that go: after the call there is nothing
// to undo, and undoing touches none of them (run under the address
// sanitizer too).
TEST_F(ComponentLayers, RemovingOldLayersLeavesNothingToUndo) {
    ASSERT_GT(work->add_line(3, {0, 1}, {1, 1}, 0.01), 0);
    ASSERT_TRUE(work->history.can_undo());
    const component_layer_spec s = spec("comp", {3});
    _get_comp_pcblayers(work.get(), 1, &s, 1);
    EXPECT_FALSE(work->history.can_undo());
    EXPECT_FALSE(work->history.undo(nullptr));
    EXPECT_EQ(names(), (std::vector<std::string>{"PADS", "ReadyPads", "comp"}));
    EXPECT_EQ(work->layer(2)->item_count(), 2) << "the square and the line were copied";
    for (size_t k = 2; k < before.size(); ++k) EXPECT_EQ(before[k]->item_count(), 0);
}

// The entry as the host lays it out, byte by byte: pointers at 0 and 8,
// then count, kind and colour, 28 bytes each, packed.
TEST_F(ComponentLayers, HostRecordBytesAtTheirOffsets) {
    const char name0[] = "first";
    const char name1[] = "second";
    const int32_t sources0[] = {2};
    const int32_t sources1[] = {4, 5};
    unsigned char bytes[2 * 28] = {};
    const auto put = [&](int entry, const char* name, const int32_t* sources, int32_t count, int32_t kind,
                         uint32_t colour) {
        unsigned char* e = bytes + 28 * entry;
        std::memcpy(e + 0, &name, 8);
        std::memcpy(e + 8, &sources, 8);
        std::memcpy(e + 16, &count, 4);
        std::memcpy(e + 20, &kind, 4);
        std::memcpy(e + 24, &colour, 4);
    };
    put(0, name0, sources0, 1, 21, 0x0000AA);
    put(1, name1, sources1, 2, 22, 0x00BB00);
    _get_comp_pcblayers(work.get(), 0, bytes, 2);
    ASSERT_EQ(work->layer_count(), 8);
    const struct {
        const char* name;
        uint32_t kind, colour;
        std::vector<double> xs;
    } rows[] = {{"first", 21, 0x0000AA, {2}}, {"second", 22, 0x00BB00, {4, 5}}};
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(rows[k].name);
        const gbr_layer& l = *work->layer(static_cast<int32_t>(k) + 2);
        EXPECT_EQ(l.name, rows[k].name);
        EXPECT_EQ(l.kind, rows[k].kind);
        EXPECT_EQ(l.colour, rows[k].colour);
        EXPECT_EQ(square_xs(l), rows[k].xs);
    }
}

}  // namespace

// Template copy finding on a layer: the Part's cases, drilled copies, and a
// seeded property test against known placements.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "model/gbr_dcode_table.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_layer.h"

using namespace dova::boardcore;

namespace {

class TemplateCopies : public ::testing::Test {
protected:
    TemplateCopies() {
        d10 = table.find_or_make_round(0.05)->number();
        d11 = table.find_or_make_rect(0.04, 0.06)->number();
    }
    // Items made aside, as a caller holds a template it took out.
    item_ptr made(gbr_sublayer& sub, int32_t number, double x, double y, double angle = 0,
                  uint8_t polarity = polarity_dark) {
        sub.add_flash(number, polarity, x, y, angle);
        return sub.items.back();
    }
    item_ptr flash(int32_t number, double x, double y, double angle = 0, uint8_t polarity = polarity_dark) {
        return made(layer.first_sublayer(), number, x, y, angle, polarity);
    }
    item_ptr template_flash(int32_t number, double x, double y, double angle = 0) {
        return made(aside, number, x, y, angle);
    }

    gbr_dcode_table table;
    gbr_layer layer{"L", &table};
    gbr_sublayer aside{"aside", &table};
    int32_t d10 = 0, d11 = 0;
    item_list matched;
    std::vector<geo_point> offsets;
};

TEST_F(TemplateCopies, OneFlashFoundTwice) {
    const item_list templ{template_flash(d10, 1, 1)};
    const item_ptr a = flash(d10, 3, 1), b = flash(d10, 5, 1);
    flash(d11, 7, 1);
    EXPECT_EQ(layer.find_template_copies(templ, matched, offsets), 2);
    ASSERT_EQ(offsets.size(), 2u);
    EXPECT_EQ(offsets[0].x, -2.0);
    EXPECT_EQ(offsets[0].y, 0.0);
    EXPECT_EQ(offsets[1].x, -4.0);
    EXPECT_EQ(matched, (item_list{a, b}));
    EXPECT_EQ(layer.item_count(), 1) << "the copies left the layer";
}

TEST_F(TemplateCopies, MismatchesAndMissingMatchesFindNothing) {
    struct row {
        const char* name;
        double template_angle;
        uint8_t layer_polarity;
        bool second_template_item;  // a D11 pad with no match anywhere
    };
    for (const row& r :
         {row{"angle 90 against 0", 90, polarity_dark, false}, row{"clear against dark", 0, polarity_clear, false},
          row{"one template item unmatched", 0, polarity_dark, true}}) {
        SCOPED_TRACE(r.name);
        gbr_layer l("L", &table);
        l.first_sublayer().add_flash(d10, r.layer_polarity, 3, 1, 0);
        l.first_sublayer().add_flash(d10, r.layer_polarity, 5, 1, 0);
        l.first_sublayer().selected.push_back(l.first_sublayer().items[0].get());
        item_list templ{template_flash(d10, 1, 1, r.template_angle)};
        if (r.second_template_item) templ.push_back(template_flash(d11, 1, 2));
        EXPECT_EQ(l.find_template_copies(templ, matched, offsets), 0);
        EXPECT_TRUE(matched.empty());
        EXPECT_TRUE(offsets.empty());
        EXPECT_EQ(l.item_count(), 2);
        EXPECT_TRUE(l.first_sublayer().selected.empty()) << "selections are emptied all the same";
    }
}

TEST_F(TemplateCopies, AnIncompleteCopyLeavesItsPadInTheLayer) {
    const item_list templ{template_flash(d10, 0, 0), template_flash(d11, 1, 0)};
    flash(d10, 10, 0);
    flash(d11, 11, 0);
    const item_ptr lone = flash(d10, 20, 0);  // its D11 partner is missing
    flash(d11, 31.5, 0);
    EXPECT_EQ(layer.find_template_copies(templ, matched, offsets), 1);
    ASSERT_EQ(offsets.size(), 1u);
    EXPECT_EQ(offsets[0].x, -10.0);
    EXPECT_EQ(layer.item_count(), 2);
    EXPECT_EQ(layer.first_sublayer().items[0], lone);
    EXPECT_EQ(lone->mark, 0);
}

TEST_F(TemplateCopies, TwoCopiesClaimingOneItemGiveOne) {
    const item_list templ{template_flash(d10, 0, 0), template_flash(d10, 1, 0)};
    const item_ptr a = flash(d10, 10, 0), b = flash(d10, 11, 0), c = flash(d10, 12, 0);
    EXPECT_EQ(layer.find_template_copies(templ, matched, offsets), 1);
    EXPECT_EQ(matched, (item_list{a, b}));
    ASSERT_EQ(layer.item_count(), 1);
    EXPECT_EQ(layer.first_sublayer().items[0], c);
}

TEST_F(TemplateCopies, FewerItemsThanTheTemplateOrABadTemplateFindNothing) {
    flash(d10, 3, 1);
    layer.first_sublayer().selected.push_back(layer.first_sublayer().items[0].get());
    // The adders refuse a NaN position: the template item is made directly.
    const item_list bad{std::make_shared<gbr_item_flash>(polarity_dark, table.apertures().find(d10), d10,
                                                         geo_point{std::numeric_limits<double>::quiet_NaN(), 1}, 0.0)};
    EXPECT_EQ(layer.find_template_copies(bad, matched, offsets), 0);
    EXPECT_EQ(layer.first_sublayer().selected.size(), 1u) << "a bad template changes nothing";

    const item_list two{template_flash(d10, 1, 1), template_flash(d10, 2, 1)};
    EXPECT_EQ(layer.find_template_copies(two, matched, offsets), 0);
    EXPECT_TRUE(layer.first_sublayer().selected.empty());
    EXPECT_EQ(layer.find_template_copies({}, matched, offsets), 0);
    EXPECT_EQ(layer.item_count(), 1);
}

TEST_F(TemplateCopies, DrilledPadsNeedTheirHoles) {
    using hole = gbr_layer::template_hole;
    struct row {
        const char* name;
        hole copy_hole;
        int32_t copies;
    };
    for (const row& r :
         {row{"half a mil off", {2.0005, 2.9995, 0.03}, 1}, row{"two mils off", {2.002, 3.0, 0.03}, 0}}) {
        SCOPED_TRACE(r.name);
        gbr_layer l("L", &table);
        // The drilled template pad at (1, 2) needs a hole at (2, 3) on the copy.
        const item_list templ{template_flash(d10, 1, 2), template_flash(d11, 1.5, 2)};
        l.first_sublayer().add_flash(d10, polarity_dark, 2, 3, 0);
        l.first_sublayer().add_flash(d11, polarity_dark, 2.5, 3, 0);
        const std::vector<hole> holes{{5, 5, 0.03}, r.copy_hole, {0.5, 0.5, 0.03}};
        const std::vector<hole> per_template{{1, 2, 0.03}, {0, 0, 0}};
        matched.clear();
        offsets.clear();
        EXPECT_EQ(l.find_template_copies_with_holes(templ, matched, offsets, holes, per_template), r.copies);
        EXPECT_EQ(l.item_count(), 2 - 2 * r.copies);
        EXPECT_EQ(l.first_sublayer().items.empty() ? 0 : l.first_sublayer().items[0]->mark, 0);
    }
}

// A random template of 2 to 6 pads (flashes of two apertures, some turned,
// and round-pen tracks) placed at random offsets among random other pads of
// the same apertures, over two sub-layers in random order: found at
// exactly those offsets, with exactly the placed items.
TEST_F(TemplateCopies, RandomTemplatesAreFoundWhereTheyWerePlaced) {
    std::mt19937 rng(52);
    std::uniform_real_distribution<double> coord(0.0, 10.0);
    std::uniform_int_distribution<int> pick(0, 3);
    const int32_t numbers[] = {d10, d11};
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        gbr_layer l("L", &table);
        l.add_sublayer("a");
        l.add_sublayer("b");
        gbr_sublayer scratch("s", &table);
        struct pad {
            int kind;
            geo_point at;
        };
        std::vector<pad> pads(2 + static_cast<size_t>(round % 5));
        item_list templ;
        const auto place = [&](gbr_sublayer& sub, const pad& p, geo_point shift) {
            const geo_point at{p.at.x + shift.x, p.at.y + shift.y};
            if (p.kind == 3)
                sub.add_line(d10, polarity_dark, at, {at.x + 0.1, at.y + 0.05});
            else
                sub.add_flash(numbers[p.kind % 2], polarity_dark, at.x, at.y, p.kind == 2 ? 90.0 : 0.0);
            return sub.items.back();
        };
        for (pad& p : pads) {
            p = {pick(rng), {coord(rng), coord(rng)}};
            templ.push_back(place(scratch, p, {0, 0}));
        }
        const int copy_count = 1 + round % 4;
        std::vector<geo_point> placed;
        std::set<const gbr_item*> copy_items;
        item_list everything;
        for (int c = 0; c < copy_count; ++c) {
            const geo_point shift{coord(rng) * 3 + 20 * c, coord(rng) - 5};
            placed.push_back({-shift.x, -shift.y});
            for (const pad& p : pads) {
                everything.push_back(place(scratch, p, shift));
                copy_items.insert(everything.back().get());
            }
        }
        for (int n = 0; n < 200; ++n)
            everything.push_back(place(scratch, {pick(rng), {coord(rng) * 6, coord(rng)}}, {0, 0}));
        std::shuffle(everything.begin(), everything.end(), rng);
        for (size_t i = 0; i < everything.size(); ++i) l.sublayers[i % 2]->add_items({&everything[i], 1});

        matched.clear();
        offsets.clear();
        ASSERT_EQ(l.find_template_copies(templ, matched, offsets), copy_count);
        std::sort(placed.begin(), placed.end(), [](geo_point a, geo_point b) { return a.x < b.x; });
        std::sort(offsets.begin(), offsets.end(), [](geo_point a, geo_point b) { return a.x < b.x; });
        for (int c = 0; c < copy_count; ++c) {
            EXPECT_NEAR(offsets[c].x, placed[c].x, 1e-9);
            EXPECT_NEAR(offsets[c].y, placed[c].y, 1e-9);
        }
        const std::set<const gbr_item*> got = [&] {
            std::set<const gbr_item*> s;
            for (const item_ptr& i : matched) s.insert(i.get());
            return s;
        }();
        EXPECT_EQ(got, copy_items);
        EXPECT_EQ(matched.size(), copy_items.size());
        EXPECT_EQ(l.item_count(), 200);
    }
}

// The search as plainly stated: records and layer items in (key, index)
// order, matches within a key difference below 1, the rarest record (first
// of the fewest matches) leading, every other record taking its first free
// match within 1e-6 of the offset. The copies and their items, in order.
struct plain_result {
    std::vector<geo_point> offsets;
    std::vector<const gbr_item*> items;
};

plain_result plain_search(const item_list& templ, const std::vector<gbr_item*>& layer_items) {
    const auto key_order = [](std::vector<std::pair<double, size_t>>& keys) {
        std::sort(keys.begin(), keys.end());
    };
    std::vector<std::pair<double, size_t>> records, keys;
    for (size_t i = 0; i < templ.size(); ++i) records.push_back({templ[i]->sort_key(), i});
    for (size_t i = 0; i < layer_items.size(); ++i) keys.push_back({layer_items[i]->sort_key(), i});
    key_order(records);
    key_order(keys);
    struct match {
        size_t item;
        geo_point offset;
    };
    std::vector<std::vector<match>> matches(records.size());
    size_t rarest = 0;
    for (size_t r = 0; r < records.size(); ++r) {
        for (const auto& [key, i] : keys) {
            geo_point offset{};
            if (std::fabs(key - records[r].first) < 1 && templ[records[r].second]->offset_to(*layer_items[i], offset))
                matches[r].push_back({i, offset});
        }
        if (matches[r].empty()) return {};
        if (matches[r].size() < matches[rarest].size()) rarest = r;
    }
    plain_result out;
    std::vector<bool> used(layer_items.size());
    for (const match& lead : matches[rarest]) {
        if (used[lead.item]) continue;
        std::vector<size_t> taken{lead.item};
        used[lead.item] = true;
        bool complete = true;
        for (size_t r = 0; r < records.size() && complete; ++r) {
            if (r == rarest) continue;
            complete = false;
            for (const match& m : matches[r])
                if (!used[m.item] && std::hypot(m.offset.x - lead.offset.x, m.offset.y - lead.offset.y) < 1e-6) {
                    taken.push_back(m.item);
                    used[m.item] = complete = true;
                    break;
                }
        }
        if (!complete) {
            for (const size_t i : taken) used[i] = false;
            continue;
        }
        out.offsets.push_back(lead.offset);
        for (const size_t i : taken) out.items.push_back(layer_items[i]);
    }
    return out;
}

// Crowded layers on a coarse grid, so that copies overlap and compete for
// items, with offsets jittered across the finder's cells, turned flashes
// whose keys lie within reach but never match, clear flashes and tracks:
// the same copies, items and order as the plain search, and the rest of
// the layer left in its order. Templates hold many equal flashes; the
// layers lie at the origin, far from it where differences of positions
// round coarsely, and farther still.
TEST_F(TemplateCopies, CrowdedLayersGiveThePlainSearchsCopies) {
    std::mt19937 rng(5252);
    std::uniform_int_distribution<int> grid(0, 8), pick(0, 9), template_size(1, 4), near(0, 2);
    // Jitters around grid points and around the finder cells' edges (2e-6
    // from the grid), where look-ups read two cells each way.
    const std::array<double, 5> jitter{0.0, 3e-7, -3e-7, 2e-6, 2.3e-6};
    const std::array<double, 3> bases{0.0, 9.9e5, 2.5e6};
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const double base = bases[static_cast<size_t>(round % 3)];
        gbr_layer l("L", &table);
        l.add_sublayer("a");
        l.add_sublayer("b");
        gbr_sublayer scratch("s", &table);
        // Template pads lie close together, so that copies fit often.
        const auto place = [&](gbr_sublayer& sub, std::uniform_int_distribution<int>& cells) {
            const int kind = pick(rng);
            const geo_point at{base + 0.5 * cells(rng) + jitter[static_cast<size_t>(pick(rng) % 5)],
                               -base + 0.5 * cells(rng)};
            if (kind == 9)
                sub.add_line(d10, polarity_dark, at, {at.x + 0.5, at.y});
            else
                sub.add_flash(kind % 3 ? d10 : d11, kind == 8 ? polarity_clear : polarity_dark, at.x, at.y,
                              kind == 7 ? 0.5 : 0.0);
            return sub.items.back();
        };
        item_list templ;
        for (int i = template_size(rng); i > 0; --i) templ.push_back(place(scratch, near));
        for (int i = 0; i < 200; ++i) place(*l.sublayers[static_cast<size_t>(i % 2)], grid);
        std::vector<gbr_item*> before;
        l.collect_items(before);
        const plain_result want = plain_search(templ, before);

        matched.clear();
        offsets.clear();
        ASSERT_EQ(l.find_template_copies(templ, matched, offsets), static_cast<int32_t>(want.offsets.size()));
        ASSERT_EQ(offsets.size(), want.offsets.size());
        for (size_t c = 0; c < offsets.size(); ++c) {
            EXPECT_EQ(offsets[c].x, want.offsets[c].x);
            EXPECT_EQ(offsets[c].y, want.offsets[c].y);
        }
        std::vector<const gbr_item*> got;
        for (const item_ptr& i : matched) got.push_back(i.get());
        EXPECT_EQ(got, want.items);
        std::vector<gbr_item*> after;
        l.collect_items(after);
        std::erase_if(before, [&](const gbr_item* i) { return std::count(got.begin(), got.end(), i) != 0; });
        EXPECT_EQ(after, before);
    }
}

}  // namespace

// The two-up panel on boards built in code: partners made and removed,
// where the mirrored image stands, which layers stay and in what order,
// refused tables that leave the document as it was, and the mirrored copy
// drawn by boardpaint against the mirror of the layer's own picture.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "board_pictures.h"
#include "fixture_board.h"
#include "model/gbr_item_flash.h"
#include "selection/panel_layout.h"

using namespace dova::boardcore;
using namespace dova::test;

namespace {

constexpr double gap = 0.1;
constexpr double exact = 1e-9;
constexpr int32_t stacked = 2;

const std::array<const char*, 16> host_names{"top", "bottom", "smt", "smb", "spt", "spb", "sst", "ssb",
                                              "p8",  "p9",     "p10", "p11", "p12", "p13", "p14", "p15"};

// Tables as the layout dialog fills them: entries, then colours from 100.
struct tables {
    std::array<int32_t, 116> pairs{};
    std::array<int32_t, 112> others{};
    tables(std::initializer_list<int32_t> p, std::initializer_list<int32_t> o) {
        pairs.fill(0);
        others.fill(0);
        std::copy(p.begin(), p.end(), pairs.begin());
        std::copy(o.begin(), o.end(), others.begin());
    }
};

int32_t add_round(gbr_layer& l, geo_point at, double d) {
    return l.first_sublayer().add_flash(l.dcode_table->find_or_make_round(d)->number(), polarity_dark, at.x, at.y, 0);
}

// Layers: 0 PADS, 1 ReadyPads, 2 cu_top, 3 cu_bot, 4 mask_top (no
// partner), 5 silk_bot (no partner), 6 outline, 7 drill, 8 extra (named by
// no table). Each holds a round flash at a place of its own.
struct panel_board {
    std::unique_ptr<pcb_work> work = pcb_work::init_detached();
    panel_board() {
        for (const char* name : {"cu_top", "cu_bot", "mask_top", "silk_bot", "outline", "drill", "extra"})
            work->add_layer(name, 11);
        add_round(*work->layer(2), {0.2, 0.3}, 0.05);
        work->layer(2)->first_sublayer().add_line(work->layer(2)->dcode_table->find_or_make_round(0.01)->number(),
                                                  polarity_dark, {0.1, 0.1}, {0.9, 0.2});
        add_round(*work->layer(3), {0.6, 0.5}, 0.08);
        add_round(*work->layer(4), {0.2, 0.3}, 0.07);
        add_round(*work->layer(5), {0.7, 0.7}, 0.04);
        add_round(*work->layer(6), {1.1, 0.9}, 0.02);  // the content's far corner
        add_round(*work->layer(7), {0.4, 0.4}, 0.03);
        add_round(*work->layer(8), {3.0, 3.0}, 0.5);   // not in the content
    }
    pcb_work& operator*() const { return *work; }
    pcb_work* operator->() const { return work.get(); }
};

gbr_layer* by_name(pcb_work& w, const std::string& name) {
    for (const layer_ptr& l : w.layers)
        if (l->name == name) return l.get();
    return nullptr;
}

std::vector<std::string> names_of(const pcb_work& w) {
    std::vector<std::string> out;
    for (const layer_ptr& l : w.layers) out.push_back(l->name);
    return out;
}

std::vector<geo_point> flash_places(const gbr_layer& l) {
    std::vector<gbr_item*> items;
    l.collect_items(items);
    std::vector<geo_point> out;
    for (const gbr_item* i : items) out.push_back({(i->bounds.x1 + i->bounds.x2) / 2, (i->bounds.y1 + i->bounds.y2) / 2});
    return out;
}

bool has_place(const std::vector<geo_point>& v, geo_point p) {
    return std::any_of(v.begin(), v.end(), [&](geo_point q) { return std::abs(q.x - p.x) < exact && std::abs(q.y - p.y) < exact; });
}

int32_t layout(pcb_work& w, tables& t, int32_t pair_count, int32_t other_count, int32_t arrangement,
               int32_t remove_bottom, int32_t remove_other, double g = gap) {
    return w.layer_config_table(t.pairs.data(), pair_count, t.others.data(), other_count, g, arrangement,
                                remove_bottom, remove_other, host_names.data());
}

// The content box: the items of every pair and other layer before.
const geo_rect content{0.1 - 0.005, 0.1 - 0.005, 1.1 + 0.01, 0.9 + 0.01};

TEST(PanelLayout, SideBySideMirroredImageAGapRightOfTheContent) {
    panel_board b;
    pcb_work& w = *b;
    w.history.begin_step();
    tables t({2, 3, 4, -1, -1, 5}, {6, 7});
    t.pairs[100 + 1] = 0x0000ff;
    ASSERT_EQ(layout(w, t, 6, 2, panel_side_by_side, 0, 0), 1);
    EXPECT_EQ(w.history.step_count(), 0u) << "the history still names the old layers";

    // Partners made for the lone top (entry 3) and the lone bottom (entry 4),
    // their indices written back, named by the host.
    ASSERT_EQ(t.pairs[3], 9);
    ASSERT_EQ(t.pairs[4], 10);
    gbr_layer* top = by_name(w, "top");
    gbr_layer* bottom = by_name(w, "bottom");
    gbr_layer* smb = by_name(w, "smb");
    gbr_layer* spt = by_name(w, "spt");
    ASSERT_TRUE(top && bottom && smb && spt && by_name(w, "smt") && by_name(w, "spb") && by_name(w, "gko") &&
                by_name(w, "drl"));
    EXPECT_EQ(top->kind, 11u);
    EXPECT_EQ(bottom->kind, 21u);
    EXPECT_EQ(bottom->colour, 0x0000ffu);
    EXPECT_EQ(smb->kind, 22u);
    EXPECT_EQ(spt->kind, 15u);
    EXPECT_EQ(by_name(w, "gko")->kind, 60u);
    EXPECT_EQ(by_name(w, "drl")->kind, 50u);

    // The offset puts the mirrored image's left edge the gap right of the
    // content: mirrored through x = 0, then moved by dx.
    const double clone_left = -content.x2;  // the outline flash's mirror is the leftmost clone
    const double dx = content.x2 + gap - clone_left;
    EXPECT_TRUE(has_place(flash_places(*top), {-0.6 + dx, 0.5})) << "the bottom's flash, mirrored, on the top";
    EXPECT_TRUE(has_place(flash_places(*bottom), {-0.2 + dx, 0.3})) << "the top's flash, mirrored, on the bottom";
    EXPECT_TRUE(has_place(flash_places(*smb), {-0.2 + dx, 0.3})) << "the made bottom holds the top's items";
    EXPECT_TRUE(has_place(flash_places(*spt), {-0.7 + dx, 0.7}));
    EXPECT_TRUE(has_place(flash_places(*by_name(w, "gko")), {-1.1 + dx, 0.9}));
    double left = 1e9;
    for (const layer_ptr& l : w.layers) {
        std::vector<gbr_item*> items;
        l->collect_items(items);
        for (const gbr_item* i : items)
            if (i->bounds.x1 > content.x2) left = std::min(left, i->bounds.x1);
    }
    EXPECT_NEAR(left, content.x2 + gap, exact);
    // Every item keeps its y; the extra layer is not touched.
    EXPECT_EQ(flash_places(*by_name(w, "extra")).size(), 1u);

    // Order: pad layers, the tops in pair order, the others, then the rest.
    const std::vector<std::string> want{"PADS", "ReadyPads", "top", "smt", "spt", "gko", "drl"};
    const std::vector<std::string> got = names_of(w);
    ASSERT_GE(got.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 7), want);
    EXPECT_EQ(got.size(), 11u);
}

TEST(PanelLayout, StackedImageAboveTheContent) {
    panel_board b;
    pcb_work& w = *b;
    tables t({2, 3}, {6});
    ASSERT_EQ(layout(w, t, 2, 1, stacked, 0, 0), 1);
    // Content of the pair and the outline; clones mirrored through y = 0.
    const geo_rect c{0.1 - 0.005, 0.1 - 0.005, 1.1 + 0.01, 0.9 + 0.01};
    const double clone_low = -c.y2;
    const double dy = c.y2 + gap - clone_low;
    EXPECT_TRUE(has_place(flash_places(*w.layers[2]), {0.6, -0.5 + dy}));
    EXPECT_TRUE(has_place(flash_places(*by_name(w, "gko")), {1.1, -0.9 + dy}));
    geo_rect all = geo_rect_empty;
    for (const layer_ptr& l : w.layers)
        if (l->name != "extra") unite_box(all, l->get_bounds());
    EXPECT_NEAR(all.y2, c.y2 + gap + (c.y2 - c.y1), exact);
}

TEST(PanelLayout, RemovalsKeepTheHeadAndTheNamedLayers) {
    panel_board b;
    pcb_work& w = *b;
    tables t({2, 3, 4, -1}, {6, 7});
    const layer_ptr held = w.layers[8];  // the unnamed layer, held outside the document
    ASSERT_EQ(layout(w, t, 4, 2, panel_side_by_side, 1, 1), 1);
    EXPECT_EQ(flash_places(*held).size(), 1u) << "a layer held elsewhere keeps its items when it goes";
    // The bottoms (the made one too) and the unnamed layers (silk_bot,
    // extra) go; the head layers and the named ones stay, in order.
    EXPECT_EQ(names_of(w), (std::vector<std::string>{"PADS", "ReadyPads", "top", "smt", "gko", "drl"}));
    // The made bottom received the mirrored top items before it went: the
    // top holds its own and the bottom's mirrored.
    EXPECT_EQ(flash_places(*w.layers[2]).size(), 3u);
}

TEST(PanelLayout, ARemovedBottomStillPlacesTheImage) {
    // The top's line mirrored onto the bottom is the leftmost copy: the
    // image stands where it does whether the bottom stays or goes.
    std::vector<geo_point> kept_places, removed_places;
    for (const int32_t remove_bottom : {0, 1}) {
        panel_board b;
        tables t({2, 3}, {});
        ASSERT_EQ(layout(*b, t, 2, 0, panel_side_by_side, remove_bottom, 0), 1);
        gbr_layer* top = by_name(*b, "top");
        ASSERT_TRUE(top);
        EXPECT_EQ(by_name(*b, "bottom") != nullptr, remove_bottom == 0);
        (remove_bottom ? removed_places : kept_places) = flash_places(*top);
    }
    // The pair's content ends with the line's pen at 0.905, as the copy's
    // mirror starts at -0.905.
    const double dx = 0.905 + gap + 0.905;
    ASSERT_EQ(kept_places.size(), 3u);
    EXPECT_TRUE(has_place(kept_places, {-0.6 + dx, 0.5}));
    ASSERT_EQ(removed_places.size(), kept_places.size());
    for (size_t i = 0; i < kept_places.size(); ++i) {
        EXPECT_EQ(removed_places[i].x, kept_places[i].x);
        EXPECT_EQ(removed_places[i].y, kept_places[i].y);
    }
}

TEST(PanelLayout, OddCountEmptyPairsAndSharedLayers) {
    {
        // An odd pair count ignores its last entry.
        panel_board b;
        tables t({2, 3, 4}, {});
        ASSERT_EQ(layout(*b, t, 3, 0, panel_side_by_side, 0, 0), 1);
        EXPECT_EQ(b->layers[4]->name, "mask_top");
        EXPECT_EQ(b->layer_count(), 9);
        EXPECT_EQ(flash_places(*by_name(*b, "mask_top")).size(), 1u);
    }
    {
        // No item in any pair layer: 0, after the renaming and the partner.
        panel_board b;
        b->add_layer("empty", 11);  // layer 9
        tables t({9, -1}, {6});
        ASSERT_EQ(layout(*b, t, 2, 1, panel_side_by_side, 1, 1), 0);
        EXPECT_EQ(b->layers[9]->name, "top");
        EXPECT_EQ(b->layers[10]->name, "bottom");
        EXPECT_EQ(b->layers[6]->name, "gko");
        EXPECT_EQ(b->layer_count(), 11);
        EXPECT_EQ(flash_places(*b->layers[6]).size(), 1u) << "the outline got no copies";
    }
}

// The document as the tables can see it: each layer's name, kind and item
// places.
// A board large enough that the panel's copies are made in one batch on
// large pages: every copy is its source mirrored and moved by one offset,
// in list order, and a copy kept outlives the board.
TEST(PanelLayout, ALargeBoardsCopiesInOneBatch) {
    constexpr int per_layer = 12000;
    auto w = pcb_work::init_detached();
    for (const char* name : {"cu_top", "cu_bot", "outline"}) w->add_layer(name, 11);
    for (int i = 0; i < per_layer; ++i) {
        const geo_point at{0.001 * (i % 997), 0.002 * (i / 997)};
        add_round(*w->layer(2), at, 0.01);
        add_round(*w->layer(3), {at.y, at.x}, 0.02);
        if (i % 100 == 0) add_round(*w->layer(4), {at.x + 0.5, at.y}, 0.03);
    }
    const std::vector<geo_point> tops = flash_places(*w->layer(2));
    const std::vector<geo_point> bottoms = flash_places(*w->layer(3));
    tables t({2, 3}, {4});
    ASSERT_EQ(layout(*w, t, 2, 1, panel_side_by_side, 0, 0), 1);

    const std::vector<geo_point> top_after = flash_places(*by_name(*w, "top"));
    const std::vector<geo_point> bottom_after = flash_places(*by_name(*w, "bottom"));
    ASSERT_EQ(top_after.size(), 2u * per_layer);
    ASSERT_EQ(bottom_after.size(), 2u * per_layer);
    const double dx = top_after[per_layer].x + bottoms[0].x;
    for (int i = 0; i < per_layer; ++i) {
        const auto k = static_cast<size_t>(i);
        ASSERT_NEAR(top_after[per_layer + k].x, dx - bottoms[k].x, exact) << i;
        ASSERT_NEAR(top_after[per_layer + k].y, bottoms[k].y, exact) << i;
        ASSERT_NEAR(bottom_after[per_layer + k].x, dx - tops[k].x, exact) << i;
        ASSERT_NEAR(bottom_after[per_layer + k].y, tops[k].y, exact) << i;
    }
    EXPECT_EQ(flash_places(*by_name(*w, "gko")).size(), 2u * (per_layer / 100));

    // The item alone: its aperture went with the board's tables.
    const item_ptr kept = by_name(*w, "top")->first_sublayer().items.back();
    w.reset();
    ASSERT_EQ(kept->kind(), item_kind_flash);
    EXPECT_NEAR(static_cast<const gbr_item_flash&>(*kept).pos.x, top_after.back().x, exact);
    EXPECT_NEAR(static_cast<const gbr_item_flash&>(*kept).pos.y, top_after.back().y, exact);
}

// Apertures the target's table does not hold are homed there, every one,
// before the first mirror twin is made: the numbers are those of making
// all copies first and mirroring them after. Off-centre rectangles have
// twins of their own; the copies take the twins.
TEST(PanelLayout, HomesOfNewAperturesAreNumberedBeforeTheirTwins) {
    panel_board b;
    pcb_work& w = *b;
    gbr_dcode_table& source = *w.layer(3)->dcode_table;
    std::vector<int32_t> numbers;
    for (const double shift : {0.1, 0.2}) {
        source.start(40 + static_cast<int32_t>(numbers.size()), "R");
        ASSERT_TRUE(source.add_rect(1, shift, 0.0, 0.1, 0.02));
        numbers.push_back(source.commit());
    }
    for (const int32_t n : {numbers[0], numbers[1], numbers[0]})
        w.layer(3)->first_sublayer().add_flash(n, polarity_dark, 0.5, 0.5, 0);
    gbr_dcode_list& target = w.layer(2)->dcode_table->apertures();
    const int32_t before = target.size();

    tables t({2, 3}, {});
    ASSERT_EQ(layout(w, t, 2, 0, panel_side_by_side, 0, 0), 1);
    // The bottom's round flash, then the two new apertures, then their twins.
    ASSERT_EQ(target.size(), before + 5);
    const auto equals_source = [&](int32_t index, int32_t number) {
        return target.at(index)->equals(*source.apertures().find(number));
    };
    EXPECT_TRUE(equals_source(before + 1, numbers[0]));
    EXPECT_TRUE(equals_source(before + 2, numbers[1]));
    gbr_dcode* twin_a = target.at(before + 3);
    gbr_dcode* twin_b = target.at(before + 4);
    EXPECT_EQ(target.at(before + 1)->mirror_twins[mirror_twin_x_negated], twin_a);
    EXPECT_EQ(target.at(before + 2)->mirror_twins[mirror_twin_x_negated], twin_b);
    const item_list& top = by_name(w, "top")->first_sublayer().items;
    ASSERT_GE(top.size(), 3u);
    EXPECT_EQ(top[top.size() - 3]->dcode, twin_a);
    EXPECT_EQ(top[top.size() - 2]->dcode, twin_b);
    EXPECT_EQ(top[top.size() - 1]->dcode, twin_a);
    EXPECT_EQ(top.back()->dcode_number, twin_a->number());
}

struct layer_state {
    std::string name;
    uint32_t kind;
    std::vector<geo_point> places;
    bool operator==(const layer_state& o) const {
        if (name != o.name || kind != o.kind || places.size() != o.places.size()) return false;
        for (size_t i = 0; i < places.size(); ++i)
            if (places[i].x != o.places[i].x || places[i].y != o.places[i].y) return false;
        return true;
    }
};
std::vector<layer_state> state_of(const pcb_work& w) {
    std::vector<layer_state> out;
    for (const layer_ptr& l : w.layers) out.push_back({l->name, l->kind, flash_places(*l)});
    return out;
}

TEST(PanelLayout, TablesBeyondTheirLimitsLeaveTheDocumentAsItWas) {
    panel_board b;
    pcb_work& w = *b;
    const std::vector<layer_state> before = state_of(w);
    const struct {
        const char* name;
        tables t;
        int32_t pairs, others;
        double gap_in;
    } rows[] = {
        {"pair count 17", tables({2, 3, 4, -1}, {}), 17, 0, gap},
        {"other count 13", tables({2, 3}, {6}), 2, 13, gap},
        {"pair entry 5000", tables({2, 5000}, {}), 2, 0, gap},
        {"other entry 5000", tables({2, 3}, {5000}), 2, 1, gap},
        {"gap not finite", tables({2, 3}, {}), 2, 0, std::numeric_limits<double>::quiet_NaN()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        tables t = row.t;
        EXPECT_EQ(layout(w, t, row.pairs, row.others, panel_side_by_side, 1, 1, row.gap_in), 0);
        EXPECT_TRUE(state_of(w) == before);
    }
    EXPECT_EQ(w.layer_config_table(nullptr, 2, nullptr, 0, gap, 1, 0, 0, host_names.data()), 0);
    tables t({2, 3}, {});
    EXPECT_EQ(w.layer_config_table(t.pairs.data(), 2, nullptr, 0, gap, 1, 0, 0, nullptr), 0);
    EXPECT_TRUE(state_of(w) == before);

    // Two partners needed with 1023 layers: room for one only.
    while (w.layer_count() < max_layers - 1) w.add_layer("filler", 11);
    const std::vector<layer_state> full = state_of(w);
    tables two({2, -1, 4, -1}, {});
    EXPECT_EQ(layout(w, two, 4, 0, panel_side_by_side, 0, 0), 0);
    EXPECT_TRUE(state_of(w) == full);
    EXPECT_EQ(two.pairs[1], -1);
    // One partner fits.
    tables one({2, -1}, {});
    EXPECT_EQ(layout(w, one, 2, 0, panel_side_by_side, 0, 0), 1);
    EXPECT_EQ(w.layer_count(), max_layers);
}

// The mirrored copy of a bottom layer, drawn by boardpaint, against that
// layer drawn alone over the mirrored window and flipped.
TEST(PanelLayout, MirroredCopyDrawsAsTheMirrorOfTheLayer) {
    fixture_board board;
    pcb_work& w = *board;
    ASSERT_NE(w.draw_obj, nullptr) << "boardpaint not bound";
    const int32_t bottom = board.copper;
    const render_window win = window_over(w.layer(bottom)->get_bounds(), canvas_px);
    show_only(w, {bottom});
    const QImage alone = board_picture(w, win);

    // A gap that puts the offset on the picture's pixel lattice.
    const geo_rect b = w.layer(bottom)->get_bounds();
    const double dx_wanted = std::ceil((2 * b.x2 + 0.1) * win.dpi) / win.dpi;
    tables t({-1, bottom}, {});
    ASSERT_EQ(layout(w, t, 2, 0, panel_side_by_side, 0, 0, dx_wanted - 2 * b.x2), 1);
    const int32_t top = 2;  // the made top stands first after the head
    ASSERT_EQ(w.layers[static_cast<size_t>(top)]->name, "top");
    show_only(w, {top});
    render_window mirrored = win;
    // The layer lies left of x = 0 and its copy right of it: the picture's
    // corner pixel is taken toward zero on either side, one pixel apart.
    mirrored.origin_x = dx_wanted - (win.origin_x + win.width_px / win.dpi) + 1 / win.dpi;
    const QImage copy = board_picture(w, mirrored);
    const QImage flipped = alone.mirrored(true, false);
    // Away from edges every pixel agrees; on edges only where boardpaint
    // flattens a curve (round caps, obround ends, arc corners) from the
    // other end, a few hundred pixels of some 400,000.
    const image_difference d = compare_masks(mask_of(flipped, qRgb(0, 0, 0)), mask_of(copy, qRgb(0, 0, 0)));
    EXPECT_TRUE(d.same_size);
    EXPECT_GT(d.inked, 10000);
    EXPECT_EQ(d.differing, 0) << "of " << d.inked << " inked pixels off the edges";
    long differing = 0, inked = 0;
    for (int y = 0; y < copy.height(); ++y)
        for (int x = 0; x < copy.width(); ++x) {
            const bool a = (flipped.pixel(x, y) & 0xffffff) != 0, c = (copy.pixel(x, y) & 0xffffff) != 0;
            inked += a || c;
            differing += a != c;
        }
    EXPECT_LE(differing, inked / 1000) << "of " << inked << " inked pixels";
    save_screenshot(copy, "panel_mirrored_copy.png");
}

}  // namespace

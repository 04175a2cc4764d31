// The two-up panel: every top layer takes its bottom partner's items
// mirrored, every bottom layer its top's, the outline and drill layers
// their own, all moved a gap beside (or above) the board; then layers are
// removed and ordered as the layout dialog chose.
#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "document/work/pcb_work.h"
#include "selection/panel_layout.h"

namespace dova::boardcore {

namespace {

struct panel_pair {
    int32_t top = -1, bottom = -1;
    layer_items top_items, bottom_items;
    std::vector<const gbr_dcode*> top_apertures, bottom_apertures;
    panel_copies clones_in_top, clones_in_bottom;
};

struct panel_other {
    int32_t entry = 0;
    int32_t index = -1;
    layer_items items;
    panel_copies clones;
};

void name_and_kind(gbr_layer& l, const char* name, int32_t kind) {
    layer_name_assign(l.name, name ? name : "");
    l.kind = static_cast<uint32_t>(kind);
    if (l.kind == layer_kind_drill) {
        l.span_first = layer_span_first;
        l.span_last = layer_span_last;
    }
}

void set_colour(gbr_layer& l, int32_t colour) {
    if (colour != 0) l.colour = l.colour2 = static_cast<uint32_t>(colour);
}

bool contains(const std::vector<int32_t>& list, int32_t v) { return std::find(list.begin(), list.end(), v) != list.end(); }

}  // namespace

int32_t pcb_work::layer_config_table(int32_t* pairs, int32_t pair_count, const int32_t* others, int32_t other_count,
                                     double gap, int32_t arrangement, int32_t remove_bottom, int32_t remove_other,
                                     const char* const* names) {
    if (!std::isfinite(gap) ||
        !panel_tables_usable(pairs, pair_count, others, other_count, names, layer_count(), max_layers))
        return 0;
    // Layers are added, renamed, filled and removed outside the history.
    history.reset();
    modified = 1;

    std::vector<panel_pair> pair_list;
    for (int32_t e = 1; e < pair_count; e += 2) {
        panel_pair p;
        p.top = pairs[e - 1];
        p.bottom = pairs[e];
        p.top_items = items_at_start(layer(p.top));
        p.bottom_items = items_at_start(layer(p.bottom));
        // Room for the partners was checked above.
        if (p.top >= 0 && p.bottom < 0) p.bottom = pairs[e] = add_layer(names[e], panel_pair_kind(e));
        if (p.bottom >= 0 && p.top < 0) p.top = pairs[e - 1] = add_layer(names[e - 1], panel_pair_kind(e - 1));
        if (p.top >= 0 && p.bottom >= 0) {
            gbr_layer& top = *layer(p.top);
            gbr_layer& bottom = *layer(p.bottom);
            name_and_kind(bottom, names[e], panel_pair_kind(e));
            name_and_kind(top, names[e - 1], panel_pair_kind(e - 1));
            set_colour(bottom, pairs[panel_colour_offset + e]);
            set_colour(top, pairs[panel_colour_offset + e - 1]);
        }
        pair_list.push_back(std::move(p));
    }

    bool any_items = false;
    for (const panel_pair& p : pair_list) any_items = any_items || !p.top_items.empty() || !p.bottom_items.empty();
    std::vector<panel_other> other_list;
    for (int32_t k = 0; k < other_count; ++k) {
        gbr_layer* l = layer(others[k]);
        if (!l) continue;
        panel_other o;
        o.entry = k;
        o.index = others[k];
        o.items = items_at_start(l);
        set_colour(*l, others[panel_colour_offset + k]);
        name_and_kind(*l, panel_other_name(k), panel_other_kind(k));
        other_list.push_back(std::move(o));
    }
    if (!any_items) return 0;

    // Which layers stay: the named ones, and with the flags neither the
    // bottom layers nor the layers the tables do not name.
    std::vector<int32_t> tops, bottoms, named_others;
    for (const panel_pair& p : pair_list) {
        if (p.top >= 0) tops.push_back(p.top);
        if (p.bottom >= 0) bottoms.push_back(p.bottom);
    }
    for (const panel_other& o : other_list) named_others.push_back(o.index);
    std::vector<bool> removed(layers.size(), false);
    if (remove_bottom != 0)
        for (int32_t b : bottoms)
            if (!contains(tops, b) && !contains(named_others, b)) removed[static_cast<size_t>(b)] = true;
    if (remove_other != 0)
        for (int32_t i = panel_kept_head; i < layer_count(); ++i)
            if (!contains(tops, i) && !contains(bottoms, i) && !contains(named_others, i))
                removed[static_cast<size_t>(i)] = true;

    // The copies kept are one batch: made together, placed together.
    size_t kept_copies = 0;
    for (const panel_pair& p : pair_list) {
        if (p.top >= 0) kept_copies += p.bottom_items.size();
        if (p.bottom >= 0 && !removed[static_cast<size_t>(p.bottom)]) kept_copies += p.top_items.size();
    }
    for (const panel_other& o : other_list) kept_copies += o.items.size();
    item_batch maker(kept_copies);

    // Each layer's items are read once, by the pass that makes their copies
    // (their boxes make the content); a layer without copies is surveyed
    // alone.
    std::vector<layer_ptr> order;
    geo_rect content = geo_rect_empty;
    geo_rect clone_box = geo_rect_empty;
    for (int32_t i = 0; i < static_cast<int32_t>(pair_list.size()); ++i) {
        panel_pair& p = pair_list[static_cast<size_t>(i)];
        const int32_t e = 2 * i + 1;
        gbr_layer* top = layer(p.top);
        gbr_layer* bottom = layer(p.bottom);
        if (!p.bottom_items.empty() && top) {
            name_and_kind(*top, names[e - 1], panel_pair_kind(e - 1));
            p.clones_in_top = add_mirrored_copies(*top, p.bottom_items, content, arrangement, clone_box, maker);
        } else {
            survey_items(p.bottom_items, content, p.bottom_apertures);
        }
        if (top) order.push_back(layers[static_cast<size_t>(p.top)]);
        if (!p.top_items.empty() && bottom) {
            name_and_kind(*bottom, names[e], panel_pair_kind(e));
            // A bottom layer that goes keeps no copies, but its mirrored
            // image still counts where the image is placed.
            if (removed[static_cast<size_t>(p.bottom)]) {
                survey_items(p.top_items, content, p.top_apertures);
                unite_mirrored_boxes(*bottom, p.top_items, p.top_apertures, arrangement, clone_box);
            } else {
                p.clones_in_bottom = add_mirrored_copies(*bottom, p.top_items, content, arrangement, clone_box, maker);
            }
        } else {
            survey_items(p.top_items, content, p.top_apertures);
        }
    }
    // The layers that go have given what they had to give: their items go
    // now, so that the copies made next take their memory instead of fresh
    // pages. Not a layer that a list other than the document's (or a step's
    // equal to it) holds: that list still shows its items.
    long holders = 1;
    for (const pcb_step& step : steps) holders += step.layers == layers ? 1 : 0;
    for (size_t i = panel_kept_head; i < removed.size(); ++i)
        if (removed[i] && layers[i].use_count() == holders) clear_layer(*layers[i]);
    for (panel_other& o : other_list) {
        gbr_layer& l = *layer(o.index);
        set_colour(l, others[panel_colour_offset + o.entry]);
        name_and_kind(l, panel_other_name(o.entry), panel_other_kind(o.entry));
        order.push_back(layers[static_cast<size_t>(o.index)]);
        o.clones = add_mirrored_copies(l, o.items, content, arrangement, clone_box, maker);
    }

    const geo_point offset = panel_offset(content, clone_box, gap, arrangement);
    for (const panel_other& o : other_list) move_items(o.clones, offset);
    for (const panel_pair& p : pair_list) {
        move_items(p.clones_in_top, offset);
        move_items(p.clones_in_bottom, offset);
    }
    // The layers that took copies dropped their outline caches; their
    // boxes are computed again when asked, as after any change of items.

    const std::vector<layer_ptr> old = layers;
    std::vector<layer_ptr> kept;
    std::vector<int32_t> keys;
    for (size_t i = 0; i < old.size(); ++i) {
        if (removed[i] && i >= static_cast<size_t>(panel_kept_head)) continue;
        kept.push_back(old[i]);
        int32_t key = panel_unnamed_key;
        if (i == 0) key = panel_pads_key;
        if (i == 1) key = panel_ready_pads_key;
        // A layer the order names twice takes its last place.
        for (size_t n = 0; n < order.size(); ++n)
            if (order[n] == old[i]) key = static_cast<int32_t>(n);
        keys.push_back(key);
    }
    exchange_sort_by_key(kept, keys, static_cast<size_t>(panel_kept_head));
    layers = std::move(kept);
    for (pcb_step& step : steps)
        if (step.layers == old) step.layers = layers;
    // The bill-of-materials records point into the flashes of the layers.
    rebuild_bom_groups();
    return 1;
}

}  // namespace dova::boardcore

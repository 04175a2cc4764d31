// Copper contours, their connected groups per layer, and the joins through
// drill holes.
#include "selection/copper_connectivity.h"

#include <algorithm>
#include <numeric>

#include "document/bindings/polycalc_binding.h"
#include "document/reading/host_progress.h"
#include "geometry/list_progress.h"
#include "model/gbr_layer.h"
#include "model/item_shapes.h"
#include "output/calc_list_handle.h"
#include "output/calc_outline.h"
#include "output/calc_shape_adders.h"

namespace dova::boardcore {

namespace {

// Every entry build calls through.
bool entries_bound(const polycalc_table& pc) {
    return pc.create && pc.destroy && pc.set_tag && pc.insert_rect && pc.separate && pc.polarity && pc.read &&
           pc.rewind;
}

// The board extents minus the layer's drawn shapes, as polycalc's dark
// pieces.
bool negative_regions(const polycalc_table& pc, gbr_layer& layer, const geo_rect& extents, Tbase_shapeEx& out) {
    Tbase_shapeEx drawn;
    if (!layer.get_merged_outline(drawn)) return false;
    calc_list_handle source(pc), result(pc);
    if (!source.get() || !result.get()) return false;
    if (extents.x1 <= extents.x2 && extents.y1 <= extents.y2) {
        pc.set_tag(source.get(), 1);
        pc.insert_rect(source.get(), extents.x1, extents.y1, extents.x2, extents.y2);
    }
    pc.set_tag(source.get(), -1);
    for (int32_t i = 0; i < drawn.size(); ++i) add_shape_to_calc(source.get(), drawn.at(i));
    const auto resolve = reinterpret_cast<polycalc_api::polarity_fn>(pc.polarity);
    if (resolve(source.get(), result.get(), forward_progress_to_host, 0.0) != 1) return false;
    calc_list_read_outline(result.get(), out);
    return true;
}

// The groups of one separation: one per contour of the copper layer, then
// one per hole shape of each list given, numbered from base + 1. Contours
// and holes that gave polycalc nothing to test stand alone. last: the
// largest number given (base when there was nothing).
struct separation_out {
    std::vector<int32_t> copper;
    std::vector<std::vector<int32_t>> holes;  // per hole list
    int32_t last = 0;
};

bool separate_layer(const polycalc_table& pc, const Tbase_shapeEx& copper, std::span<const Tbase_shapeEx* const> holes,
                    int32_t base, separation_out& out) {
    calc_list_handle list(pc);
    if (!list.get()) return false;
    // Each run of shapes with one tag (a contour, or the shapes of one hole
    // item) goes in under a polycalc tag of its own, so each run that adds
    // objects is exactly one object of the separation, in the order added.
    std::vector<int32_t> object_of;  // per shape: its object, -1 for none
    int32_t objects = 0;
    int32_t tag = 0;
    const auto add = [&](const Tbase_shapeEx& shapes) {
        const auto own_tag = [&shapes](int32_t i) {
            const std::vector<int32_t>& own = shapes.tags();
            return static_cast<size_t>(i) < own.size() ? own[static_cast<size_t>(i)] : shapes.current_tag();
        };
        for (int32_t i = 0; i < shapes.size();) {
            int32_t end = i + 1;
            while (end < shapes.size() && own_tag(end) == own_tag(i)) ++end;
            pc.set_tag(list.get(), ++tag);
            int32_t added = 0;
            for (int32_t k = i; k < end; ++k) added += add_shape_to_calc(list.get(), shapes.at(k));
            object_of.insert(object_of.end(), static_cast<size_t>(end - i), added > 0 ? objects++ : -1);
            i = end;
        }
    };
    add(copper);
    for (const Tbase_shapeEx* h : holes) add(*h);

    std::vector<uint32_t> numbers(static_cast<size_t>(objects) + 100, 0);
    const auto separate = reinterpret_cast<polycalc_api::separate_fn>(pc.separate);
    if (objects > 0 && separate(list.get(), numbers.data(), polycalc_api::progress_word(forward_progress_to_host)) != 1)
        return false;
    uint32_t next = 0;
    for (int32_t k = 0; k < objects; ++k) next = std::max(next, numbers[static_cast<size_t>(k)]);
    std::vector<int32_t> group(object_of.size());
    for (size_t s = 0; s < object_of.size(); ++s)
        group[s] = base + static_cast<int32_t>(object_of[s] >= 0 ? numbers[static_cast<size_t>(object_of[s])] : ++next);
    out.last = base + static_cast<int32_t>(next);
    auto at = group.begin();
    out.copper.assign(at, at + copper.size());
    at += copper.size();
    out.holes.clear();
    for (const Tbase_shapeEx* h : holes) {
        out.holes.emplace_back(at, at + h->size());
        at += h->size();
    }
    return true;
}

uint32_t class_bit(copper_class c) {
    switch (c) {
    case copper_class::top: return group_has_top;
    case copper_class::inner: return group_has_inner;
    default: return group_has_bottom;
    }
}

bool in_span(const drill_input& d, int32_t index) { return index >= d.span_first && index <= d.span_last; }

}  // namespace

bool drill_span_takes_part(int32_t span_first, int32_t span_last) {
    return span_first >= 0 && span_last >= 0 && span_first < span_last;
}

bool is_negative_copper(const gbr_layer& layer) { return static_cast<int32_t>(layer.sub_kind) < 0; }

int32_t copper_connectivity::root_of(int32_t group) {
    int32_t r = group;
    while (groups_[static_cast<size_t>(r)].root != r) r = groups_[static_cast<size_t>(r)].root;
    // Path compression: every entry on the way points at the root.
    while (groups_[static_cast<size_t>(group)].root != r) {
        const int32_t up = groups_[static_cast<size_t>(group)].root;
        groups_[static_cast<size_t>(group)].root = r;
        group = up;
    }
    return r;
}

void copper_connectivity::join(int32_t a, int32_t b) {
    // The larger id stays the root, so a joined group is named by its
    // largest member whatever the order of the joins.
    const int32_t ra = root_of(a), rb = root_of(b);
    if (ra == rb) return;
    groups_[static_cast<size_t>(std::min(ra, rb))].root = std::max(ra, rb);
}

bool copper_connectivity::build(std::span<const copper_input> copper, std::span<const drill_input> drills,
                                const geo_rect& extents) {
    regions_.clear();
    tags_.clear();
    groups_.clear();
    drills_.clear();
    net_count_ = 0;
    if (copper.empty()) return true;
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    if (!entries_bound(pc)) return false;

    std::vector<Tbase_shapeEx> regions(copper.size());
    for (size_t p = 0; p < copper.size(); ++p) {
        gbr_layer& layer = *copper[p].layer;
        const bool ok = is_negative_copper(layer) ? negative_regions(pc, layer, extents, regions[p])
                                                  : layer.get_merged_outline(regions[p]);
        if (!ok || host_asked_to_stop()) return false;
        // One contour, one run: every contour stands alone until separated.
        regions[p].number_tags_by_index(0);
    }
    // Holes item by item, each item's shapes tagged with its place, so that
    // every hole leads back to its flash.
    std::vector<const drill_input*> joining;
    std::vector<drill_holes> holes;
    for (const drill_input& d : drills) {
        if (!drill_span_takes_part(d.span_first, d.span_last)) continue;
        joining.push_back(&d);
        drill_holes& h = holes.emplace_back();
        d.layer->collect_items(h.items);
        for (size_t i = 0; i < h.items.size(); ++i)
            item_to_shapes_tagged(static_cast<int32_t>(i + 1), *h.items[i], h.shapes);
    }

    // Per drill list, per hole shape: its group in each copper layer it
    // reaches (-1 where its span does not reach).
    std::vector<std::vector<std::vector<int32_t>>> hole_groups(holes.size());
    for (size_t d = 0; d < holes.size(); ++d)
        hole_groups[d].assign(static_cast<size_t>(holes[d].shapes.size()), std::vector<int32_t>(copper.size(), -1));
    // Groups of different layers stay apart through a running base.
    int32_t base = 1;
    std::vector<std::vector<int32_t>> tags(copper.size());
    for (size_t p = 0; p < copper.size(); ++p) {
        std::vector<const Tbase_shapeEx*> reaching;
        std::vector<size_t> reaching_list;
        for (size_t d = 0; d < holes.size(); ++d)
            if (in_span(*joining[d], copper[p].index)) {
                reaching.push_back(&holes[d].shapes);
                reaching_list.push_back(d);
            }
        separation_out out;
        if (!separate_layer(pc, regions[p], reaching, base, out)) return false;
        tags[p] = std::move(out.copper);
        for (size_t r = 0; r < reaching.size(); ++r)
            for (size_t j = 0; j < out.holes[r].size(); ++j) hole_groups[reaching_list[r]][j][p] = out.holes[r][j];
        base = out.last + 10;
    }

    groups_.resize(static_cast<size_t>(base) + 10);
    for (size_t g = 0; g < groups_.size(); ++g) groups_[g].root = static_cast<int32_t>(g);
    const size_t k = holes.size();
    for (size_t d = 0; d < k; ++d) {
        if (!report_host_progress(static_cast<int32_t>(d * 100 / k))) {
            groups_.clear();
            return false;
        }
        holes[d].group.assign(hole_groups[d].size(), -1);
        for (size_t j = 0; j < hole_groups[d].size(); ++j) {
            int32_t& first = holes[d].group[j];
            for (const int32_t g : hole_groups[d][j]) {
                if (g < 0) continue;
                if (first < 0)
                    first = g;
                else
                    join(first, g);
            }
        }
    }
    for (size_t p = 0; p < copper.size(); ++p) {
        const uint32_t bit = class_bit(copper[p].kind);
        for (int32_t& t : tags[p]) {
            t = root_of(t);
            groups_[static_cast<size_t>(t)].flags |= bit;
        }
    }
    regions_ = std::move(regions);
    tags_ = std::move(tags);
    drills_ = std::move(holes);
    return true;
}

std::vector<std::pair<gbr_item*, int32_t>> copper_connectivity::drill_item_nets() {
    std::vector<std::pair<gbr_item*, int32_t>> out;
    for (const drill_holes& d : drills_) {
        std::vector<int32_t> net(d.items.size(), 0);
        const std::vector<int32_t>& own = d.shapes.tags();
        for (size_t j = 0; j < d.group.size() && j < own.size(); ++j) {
            const int32_t item = own[j] - 1;
            if (d.group[j] < 0 || item < 0 || static_cast<size_t>(item) >= net.size()) continue;
            const int32_t n = net_of(root_of(d.group[j]));
            if (n <= net_count_) net[static_cast<size_t>(item)] = n;
        }
        for (size_t i = 0; i < d.items.size(); ++i) out.emplace_back(d.items[i], net[i]);
    }
    return out;
}

int32_t copper_connectivity::group_at(size_t position, geo_point p) const {
    if (position >= regions_.size()) return -1;
    const Tbase_shapeEx& shapes = regions_[position];
    for (int32_t i = 0; i < shapes.size(); ++i)
        if (shapes.at(i).contains_point(p)) return tags_[position][static_cast<size_t>(i)];
    return -1;
}

void copper_connectivity::add_pin(int32_t group) {
    if (group < 0 || static_cast<size_t>(group) >= groups_.size()) return;
    uint32_t& flags = groups_[static_cast<size_t>(group)].flags;
    // The count saturates rather than spill into the class bits.
    if ((flags & group_pin_mask) < group_pin_mask) ++flags;
}

int32_t copper_connectivity::number_nets() {
    std::vector<int32_t> order(groups_.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        const uint32_t fa = groups_[static_cast<size_t>(a)].flags, fb = groups_[static_cast<size_t>(b)].flags;
        if ((fa & group_pin_mask) != (fb & group_pin_mask)) return (fa & group_pin_mask) > (fb & group_pin_mask);
        if (fa != fb) return fa > fb;
        return a < b;
    });
    for (size_t pos = 0; pos < order.size(); ++pos) groups_[static_cast<size_t>(order[pos])].net = static_cast<int32_t>(pos + 1);
    int32_t last = 0;
    for (std::vector<int32_t>& layer : tags_)
        for (int32_t& t : layer) {
            t = net_of(t);
            last = std::max(last, t);
        }
    net_count_ = last;
    return last;
}

int32_t copper_connectivity::net_of(int32_t group) const {
    if (group < 0 || static_cast<size_t>(group) >= groups_.size()) return 0;
    return groups_[static_cast<size_t>(group)].net;
}

}  // namespace dova::boardcore

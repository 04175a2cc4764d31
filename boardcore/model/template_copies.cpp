// The copies of a template of pads on a layer: the same items moved by one
// offset, optionally drilled where the template's pads are drilled.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "geometry/repeated_shapes.h"
#include "model/gbr_layer.h"

namespace dova::boardcore {

namespace {

// Items whose sort keys differ by this much or more are never copies of
// each other: another aperture number or polarity, or another angle.
constexpr double template_key_reach = 1.0;
// The items of one copy agree on its offset within this [in] (Euclidean).
constexpr double copy_offset_same_in = 1e-6;
// A copy's hole lies within this of the template's, in x and in y [in].
constexpr double copy_hole_same_in = 1e-3;
// Template holes of this diameter or less [in] are no holes.
constexpr double drilled_min_diameter = 1e-3;

using hole = gbr_layer::template_hole;

// Damaged keys sort last, so the sort stays a strict ordering.
double sortable(double key) { return std::isnan(key) ? HUGE_VAL : key; }

// A template item: its index in the template, its sort key, and its
// matches, a range of the one match store of a search.
struct template_record {
    int32_t index = 0;
    double key = 0.0;
    size_t first = 0;
    size_t count = 0;
};

std::vector<template_record> template_records(std::span<gbr_item* const> items) {
    std::vector<template_record> records(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        records[i].index = static_cast<int32_t>(i);
        records[i].key = sortable(items[i]->sort_key());
    }
    std::sort(records.begin(), records.end(), [](const template_record& a, const template_record& b) {
        return a.key != b.key ? a.key < b.key : a.index < b.index;
    });
    return records;
}

// The layer's items as (key, index), in the same order, into keys; every
// item's mark becomes 0 on the way.
void layer_key_order(std::span<gbr_item* const> items, std::vector<std::pair<double, int32_t>>& keys) {
    keys.clear();
    keys.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        keys.emplace_back(sortable(items[i]->sort_key()), static_cast<int32_t>(i));
        items[i]->mark = 0;
    }
    std::sort(keys.begin(), keys.end());
}

bool finite_point(geo_point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool same_offset(geo_point a, geo_point b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return (a.x == b.x && a.y == b.y) || dx * dx + dy * dy < copy_offset_same_in * copy_offset_same_in;
}

// The search's working memory, kept per thread from one search to the
// next. On a board of 1e5 pads these buffers run to megabytes, and taking
// fresh pages for them each time costs more than the search itself; their
// contents never outlive a search.
struct search_scratch {
    std::vector<gbr_item*> items;
    std::vector<std::pair<double, int32_t>> keys;  // (key, item index), ascending
    std::vector<shape_match> store;                // every template item's matches
    std::vector<uint32_t> starts;                  // the finders' buckets
    std::vector<int32_t> members;
    std::vector<uint8_t> used;  // per item: taken by a copy (the items' marks, at hand)
};

search_scratch& scratch() {
    thread_local search_scratch s;
    return s;
}

// One template record's matches, searchable by offset: the first match in
// match order (ascending key) that is free and lies at an offset. The
// matches are put into buckets of offset x, as many as there are matches
// over their range, when first asked: a candidate copy that fails, as most
// do, asks one record only.
class match_finder {
public:
    match_finder(std::span<const shape_match> matches, search_scratch& scratch)
        : matches_(matches), starts_(scratch.starts), members_(scratch.members) {}

    // The index of the layer item taken, or -1.
    int32_t find(geo_point offset, const std::vector<uint8_t>& used) {
        if (!built_) build();
        if (!(offset.x + copy_offset_same_in >= low_ && offset.x - copy_offset_same_in <= high_)) return -1;
        const size_t first = bucket(offset.x - copy_offset_same_in), last = bucket(offset.x + copy_offset_same_in);
        int32_t best = -1;
        for (size_t e = starts_[starts_base_ + first]; e < starts_[starts_base_ + last + 1]; ++e) {
            const int32_t i = members_[e];
            const shape_match& m = matches_[static_cast<size_t>(i)];
            if ((best < 0 || i < best) && !used[static_cast<size_t>(m.index)] && same_offset(m.offset, offset))
                best = i;
        }
        return best < 0 ? -1 : matches_[static_cast<size_t>(best)].index;
    }

private:
    size_t bucket(double x) const {
        const double b = std::floor((x - low_) * scale_);
        // Also damaged offsets land in a bucket; same_offset refuses them.
        if (!(b > 0)) return 0;
        return b >= static_cast<double>(buckets_ - 1) ? buckets_ - 1 : static_cast<size_t>(b);
    }
    // Counting sort of the match positions by bucket, match order kept
    // inside each, appended to the shared bucket arrays.
    void build() {
        built_ = true;
        buckets_ = std::max<size_t>(matches_.size(), 1);
        low_ = HUGE_VAL;
        high_ = -HUGE_VAL;
        for (const shape_match& m : matches_)
            if (std::isfinite(m.offset.x)) {
                low_ = std::min(low_, m.offset.x);
                high_ = std::max(high_, m.offset.x);
            }
        scale_ = high_ > low_ ? static_cast<double>(buckets_) / (high_ - low_) : 0.0;
        starts_base_ = starts_.size();
        const auto members_base = static_cast<uint32_t>(members_.size());
        starts_.resize(starts_base_ + buckets_ + 1, 0);
        uint32_t* count = starts_.data() + starts_base_;
        for (const shape_match& m : matches_) ++count[bucket(m.offset.x) + 1];
        count[0] = members_base;
        for (size_t b = 0; b < buckets_; ++b) count[b + 1] += count[b];
        // Placing moves each bucket's start to its end; shifted back after.
        members_.resize(members_base + matches_.size());
        for (size_t i = 0; i < matches_.size(); ++i)
            members_[count[bucket(matches_[i].offset.x)]++] = static_cast<int32_t>(i);
        for (size_t b = buckets_; b > 0; --b) count[b] = count[b - 1];
        count[0] = members_base;
    }

    std::span<const shape_match> matches_;
    std::vector<uint32_t>& starts_;  // this finder's buckets from starts_base_
    std::vector<int32_t>& members_;
    bool built_ = false;
    size_t starts_base_ = 0;
    size_t buckets_ = 1;
    double low_ = 0.0, high_ = 0.0, scale_ = 0.0;
};

// Whether a copy at offset has every drilled template pad's hole.
bool copy_has_holes(geo_point offset, std::span<const hole> sorted_holes, std::span<const hole> template_holes) {
    for (const hole& t : template_holes) {
        if (!(t.diameter > drilled_min_diameter)) continue;
        const geo_point at{t.x - offset.x, t.y - offset.y};
        auto it = std::partition_point(sorted_holes.begin(), sorted_holes.end(),
                                       [&](const hole& h) { return h.x < at.x - t.diameter; });
        bool found = false;
        for (; it != sorted_holes.end() && !(it->x > at.x + t.diameter); ++it)
            if (std::fabs(it->x - at.x) <= copy_hole_same_in && std::fabs(it->y - at.y) <= copy_hole_same_in) {
                found = true;
                break;
            }
        if (!found) return false;
    }
    return true;
}

struct hole_test {
    std::vector<hole> sorted;
    std::span<const hole> per_template;
};

int32_t find_copies(gbr_layer& layer, std::span<const item_ptr> templ, item_list& matched,
                    std::vector<geo_point>& offsets, const hole_test* holes) {
    for (const item_ptr& t : templ)
        if (!t || !finite_point(t->ref_point())) return 0;
    layer.clear_selection();
    search_scratch& work = scratch();
    std::vector<gbr_item*>& items = work.items;
    items.clear();
    layer.collect_items(items);
    const std::vector<std::pair<double, int32_t>>& layer_keys = work.keys;
    layer_key_order(items, work.keys);
    if (templ.empty() || items.size() < templ.size()) return 0;

    std::vector<gbr_item*> wanted(templ.size());
    for (size_t i = 0; i < templ.size(); ++i) wanted[i] = templ[i].get();
    std::vector<template_record> template_keys = template_records(wanted);

    // Matches of every template item among the layer items whose key lies
    // within reach of its own, in ascending key order, all in one store in
    // which each record has room for its whole window. One sweep over the
    // layer's keys asks each item of every template record whose window
    // holds it, so an item is fetched once for all of them: the records
    // [r_lo, r_hi) are those within reach of the current key.
    const double reach = template_key_reach;
    auto it = std::partition_point(layer_keys.begin(), layer_keys.end(),
                                   [&](const auto& k) { return !(k.first > template_keys.front().key - reach); });
    size_t room = 0;
    for (template_record& t : template_keys) {
        const auto lo =
            std::partition_point(it, layer_keys.end(), [&](const auto& k) { return !(k.first > t.key - reach); });
        const auto hi =
            std::partition_point(lo, layer_keys.end(), [&](const auto& k) { return k.first < t.key + reach; });
        t.first = room;
        room += static_cast<size_t>(hi - lo);
    }
    std::vector<shape_match>& store = work.store;
    store.assign(room, shape_match{});
    size_t r_lo = 0, r_hi = 0;
    for (; it != layer_keys.end() && it->first < template_keys.back().key + reach; ++it) {
        const double k = it->first;
        while (r_hi < template_keys.size() && template_keys[r_hi].key - reach < k) ++r_hi;
        while (r_lo < r_hi && !(k < template_keys[r_lo].key + reach)) ++r_lo;
        const gbr_item& candidate = *items[static_cast<size_t>(it->second)];
        for (size_t r = r_lo; r < r_hi; ++r) {
            template_record& t = template_keys[r];
            geo_point offset{};
            if (wanted[static_cast<size_t>(t.index)]->offset_to(candidate, offset))
                store[t.first + t.count++] = {it->second, offset};
        }
    }
    const auto matches_of = [&](const template_record& t) { return std::span(store).subspan(t.first, t.count); };
    // The rarest record leads the copies; every record needs a match.
    size_t rarest = 0;
    size_t rarest_count = 990000000;
    for (size_t r = 0; r < template_keys.size(); ++r) {
        const size_t n = template_keys[r].count;
        if (n == 0) return 0;
        if (n < rarest_count) {
            rarest = r;
            rarest_count = n;
        }
    }

    std::vector<match_finder> finders;
    finders.reserve(template_keys.size());
    work.starts.clear();
    work.members.clear();
    for (const template_record& t : template_keys) finders.emplace_back(matches_of(t), work);

    std::vector<uint8_t>& used = work.used;
    used.assign(items.size(), 0);
    std::vector<int32_t> copy_items;  // copy after copy, in the order taken
    std::vector<int32_t> taken;
    int32_t copies = 0;
    for (const shape_match& m : matches_of(template_keys[rarest])) {
        if (used[static_cast<size_t>(m.index)]) continue;
        taken.assign(1, m.index);
        used[static_cast<size_t>(m.index)] = 1;
        bool complete = true;
        for (size_t r = 0; r < template_keys.size() && complete; ++r) {
            if (r == rarest) continue;
            const int32_t found = finders[r].find(m.offset, used);
            if (found < 0) {
                complete = false;
                break;
            }
            taken.push_back(found);
            used[static_cast<size_t>(found)] = 1;
        }
        if (complete && holes) complete = copy_has_holes(m.offset, holes->sorted, holes->per_template);
        if (!complete) {
            for (const int32_t i : taken) used[static_cast<size_t>(i)] = 0;
            continue;
        }
        offsets.push_back(m.offset);
        copy_items.insert(copy_items.end(), taken.begin(), taken.end());
        ++copies;
    }
    if (copies == 0) return 0;

    // The matched items, marked, leave their sub-layers and come out copy
    // by copy.
    for (const int32_t i : copy_items) items[static_cast<size_t>(i)]->mark = 1;
    item_list leaving;
    for (const auto& sub : layer.sublayers) sub->drop_marked_items(leaving);
    std::unordered_map<const gbr_item*, item_ptr> owner;
    owner.reserve(leaving.size());
    for (item_ptr& item : leaving) owner.emplace(item.get(), std::move(item));
    matched.reserve(matched.size() + copy_items.size());
    for (const int32_t i : copy_items) matched.push_back(std::move(owner[items[static_cast<size_t>(i)]]));
    return copies;
}

}  // namespace

int32_t gbr_layer::find_template_copies(std::span<const item_ptr> templ, item_list& matched,
                                        std::vector<geo_point>& offsets) {
    return find_copies(*this, templ, matched, offsets, nullptr);
}

int32_t gbr_layer::find_template_copies_with_holes(std::span<const item_ptr> templ, item_list& matched,
                                                   std::vector<geo_point>& offsets,
                                                   std::span<const template_hole> holes,
                                                   std::span<const template_hole> template_holes) {
    hole_test test{{holes.begin(), holes.end()}, template_holes.first(std::min(template_holes.size(), templ.size()))};
    // Damaged coordinates sort last and never match.
    std::stable_sort(test.sorted.begin(), test.sorted.end(),
                     [](const template_hole& a, const template_hole& b) { return sortable(a.x) < sortable(b.x); });
    return find_copies(*this, templ, matched, offsets, &test);
}

}  // namespace dova::boardcore

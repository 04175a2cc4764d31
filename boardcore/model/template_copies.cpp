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

std::vector<shape_sort_record> key_records(std::span<gbr_item* const> items) {
    std::vector<shape_sort_record> records(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        records[i].index = static_cast<int32_t>(i);
        records[i].key = sortable(items[i]->sort_key());
    }
    sort_by_key(records);
    return records;
}

bool finite_point(geo_point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool same_offset(geo_point a, geo_point b) {
    return (a.x == b.x && a.y == b.y) || std::hypot(a.x - b.x, a.y - b.y) < copy_offset_same_in;
}

// One template record's matches, searchable by offset: the first match in
// match order (ascending key) that is free and lies at an offset.
class match_finder {
public:
    explicit match_finder(const shape_sort_record& record) : matches_(record.matches) {
        by_x_.resize(matches_.size());
        for (size_t i = 0; i < by_x_.size(); ++i) by_x_[i] = static_cast<int32_t>(i);
        std::sort(by_x_.begin(), by_x_.end(), [&](int32_t a, int32_t b) {
            const double xa = matches_[static_cast<size_t>(a)].offset.x, xb = matches_[static_cast<size_t>(b)].offset.x;
            return xa != xb ? xa < xb : a < b;
        });
    }

    // The index of the layer item taken, or -1.
    int32_t find(geo_point offset, const std::vector<gbr_item*>& items) const {
        const auto from = std::partition_point(by_x_.begin(), by_x_.end(), [&](int32_t i) {
            return matches_[static_cast<size_t>(i)].offset.x <= offset.x - copy_offset_same_in;
        });
        int32_t best = -1;
        for (auto it = from; it != by_x_.end(); ++it) {
            const shape_match& m = matches_[static_cast<size_t>(*it)];
            if (m.offset.x >= offset.x + copy_offset_same_in) break;
            if ((best < 0 || *it < best) && items[static_cast<size_t>(m.index)]->mark == 0 &&
                same_offset(m.offset, offset))
                best = *it;
        }
        return best < 0 ? -1 : matches_[static_cast<size_t>(best)].index;
    }

private:
    const std::vector<shape_match>& matches_;
    std::vector<int32_t> by_x_;  // match positions by offset x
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
    std::vector<gbr_item*> items;
    layer.collect_items(items);
    for (gbr_item* item : items) item->mark = 0;
    if (templ.empty() || items.size() < templ.size()) return 0;

    std::vector<gbr_item*> wanted(templ.size());
    for (size_t i = 0; i < templ.size(); ++i) wanted[i] = templ[i].get();
    const std::vector<shape_sort_record> layer_keys = key_records(items);
    std::vector<shape_sort_record> template_keys = key_records(wanted);

    // Matches of every template item among the layer items of nearby key,
    // in ascending key order; the rarest record leads the copies.
    size_t rarest = 0;
    size_t rarest_count = 990000000;
    for (size_t r = 0; r < template_keys.size(); ++r) {
        shape_sort_record& t = template_keys[r];
        const auto lo = std::partition_point(layer_keys.begin(), layer_keys.end(), [&](const shape_sort_record& k) {
            return !(k.key > t.key - template_key_reach);
        });
        const gbr_item& item = *wanted[static_cast<size_t>(t.index)];
        for (auto it = lo; it != layer_keys.end() && it->key < t.key + template_key_reach; ++it) {
            geo_point offset{};
            if (item.offset_to(*items[static_cast<size_t>(it->index)], offset)) t.matches.push_back({it->index, offset});
        }
        if (t.matches.empty()) return 0;
        if (t.matches.size() < rarest_count) {
            rarest = r;
            rarest_count = t.matches.size();
        }
    }

    std::vector<match_finder> finders;
    finders.reserve(template_keys.size());
    for (const shape_sort_record& t : template_keys) finders.emplace_back(t);

    std::vector<int32_t> copy_items;  // copy after copy, in the order taken
    std::vector<int32_t> taken;
    int32_t copies = 0;
    for (const shape_match& m : template_keys[rarest].matches) {
        if (items[static_cast<size_t>(m.index)]->mark != 0) continue;
        taken.assign(1, m.index);
        items[static_cast<size_t>(m.index)]->mark = 1;
        bool complete = true;
        for (size_t r = 0; r < template_keys.size() && complete; ++r) {
            if (r == rarest) continue;
            const int32_t found = finders[r].find(m.offset, items);
            if (found < 0) {
                complete = false;
                break;
            }
            taken.push_back(found);
            items[static_cast<size_t>(found)]->mark = 1;
        }
        if (complete && holes) complete = copy_has_holes(m.offset, holes->sorted, holes->per_template);
        if (!complete) {
            for (const int32_t i : taken) items[static_cast<size_t>(i)]->mark = 0;
            continue;
        }
        offsets.push_back(m.offset);
        copy_items.insert(copy_items.end(), taken.begin(), taken.end());
        ++copies;
    }
    if (copies == 0) return 0;

    // The marked items leave their sub-layers and come out copy by copy.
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

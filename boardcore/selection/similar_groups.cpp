#include "selection/similar_groups.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "model/gbr_layer.h"
#include "output/polycalc_operations.h"
#include "selection/trace_patterns.h"

namespace dova::boardcore {

namespace {

// One signature per item, in list order; a flash or text gives a zero
// signature, which matches nothing.
trace_pattern pattern_of(const item_list& items) {
    trace_pattern p;
    p.signatures.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        p.signatures.push_back(item_signature(items[i].get(), static_cast<int32_t>(i)));
    return p;
}

std::vector<gbr_item*> raw(const item_list& items) {
    std::vector<gbr_item*> out;
    out.reserve(items.size());
    for (const item_ptr& item : items) out.push_back(item.get());
    return out;
}

void hand_back(gbr_layer& l, const item_list& items) {
    if (!items.empty()) l.first_sublayer().add_items(items);
    l.note_items_edited();
}

}  // namespace

int32_t find_similar_groups(gbr_layer& net, gbr_layer& searched, std::span<gbr_layer* const> extras, bool strict) {
    const auto split = static_cast<size_t>(std::max(net.net_values_split, 0));
    if (!net.placements.empty()) {
        net.placements.clear();
        if (net.net_values.size() > split) {
            const item_list previous(net.net_values.begin() + static_cast<std::ptrdiff_t>(split), net.net_values.end());
            net.net_values.resize(split);
            hand_back(searched, previous);
        }
    }
    if (split == 0 || net.net_values.size() < split) return 0;
    const item_list group(net.net_values.begin(), net.net_values.begin() + static_cast<std::ptrdiff_t>(split));

    // Each extra layer's saved selection (P) to be found among its items (Q).
    std::vector<trace_pattern> extra_patterns;
    for (gbr_layer* l : extras) {
        std::vector<gbr_item*> saved;
        l->collect_saved_selection(saved);
        if (saved.empty()) continue;
        std::vector<gbr_item*> all;
        l->collect_items(all);
        trace_pattern p, q;
        p.build(saved);
        q.build(all);
        p.group_similar(q);
        extra_patterns.push_back(std::move(p));
        extra_patterns.push_back(std::move(q));
    }

    searched.select_all();
    // Every item leaves: the list is made at its size once, not grown.
    item_list candidates;
    size_t count = 0;
    for (const auto& sub : searched.sublayers) count += sub->items.size();
    candidates.reserve(count);
    for (const auto& sub : searched.sublayers) sub->extract_selected(nullptr, candidates);

    trace_pattern a = pattern_of(group);
    trace_pattern b = pattern_of(candidates);
    a.group_similar(b);
    sort_signatures_by_class(a.signatures);
    std::vector<trace_signature> matched;
    std::vector<geo_point> placements;
    if (!a.signatures.empty()) {
        // The area test measures through the kernel's polygon operations,
        // which are otherwise installed only once some aperture was made:
        // without them every pair would compare as sharing no area.
        if (strict) {
            bind_polycalc_operations();
            a.find_placements_strict(b, matched, placements, raw(group), raw(candidates), extra_patterns);
        } else {
            a.find_placements(b, matched, placements, 0.0, extra_patterns);
        }
    }

    // Each item goes once, moved: signature i is item i's (pattern_of),
    // and the search reorders none of b. The unmatched ones close up in the
    // list they came in, which goes back to the layer; a second list of a
    // large board's items would be fresh memory of its own.
    item_list copies;
    size_t kept = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (b.signatures[i].match_mark >= 0)
            copies.push_back(std::move(candidates[i]));
        else if (kept++ != i)
            candidates[kept - 1] = std::move(candidates[i]);
    }
    candidates.resize(kept);
    hand_back(searched, candidates);
    net.net_values.insert(net.net_values.end(), copies.begin(), copies.end());
    for (size_t p = 0; p + 2 < placements.size(); p += 3) {
        placement_record r;
        r.angle = placements[p].x;
        r.net_first = placements[p].y;
        r.x = placements[p + 1].x;
        r.y = placements[p + 1].y;
        r.net_second = placements[p + 2].x;
        r.net_third = placements[p + 2].y;
        net.placements.push_back(r);
    }
    return static_cast<int32_t>(net.placements.size());
}

}  // namespace dova::boardcore

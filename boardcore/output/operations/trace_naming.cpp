// Part names for groups of traces from the labels of a placement layer:
// the user names one group by selecting it with its placement mark, and
// every copy of that group, in any quarter turn, that holds exactly one
// labelled placement mark takes that mark's label.
#include <string>
#include <vector>

#include "document/work/pcb_work.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_trace.h"
#include "selection/items_min_area_rect.h"
#include "selection/trace_patterns.h"

namespace dova::boardcore {

namespace {

// The top placement layer: its flashes are placements, labelled with the
// part name.
constexpr uint32_t kind_placement_top = 5;

gbr_item_trace* as_trace(gbr_item* item) {
    return item && item->kind() == item_kind_trace ? static_cast<gbr_item_trace*>(item) : nullptr;
}

bool within(const geo_rect& inner, const geo_rect& outer) {
    return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
}

bool holds_point(const geo_rect& r, geo_point p) { return p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2; }

geo_rect united(geo_rect a, const geo_rect& b) {
    if (b.x1 < a.x1) a.x1 = b.x1;
    if (b.y1 < a.y1) a.y1 = b.y1;
    if (b.x2 > a.x2) a.x2 = b.x2;
    if (b.y2 > a.y2) a.y2 = b.y2;
    return a;
}

// The label of the only placement whose reference point lies in box; empty
// when none or more than one lies there.
std::string only_label_within(const std::vector<gbr_item*>& flashes, const geo_rect& box) {
    const gbr_item_flash* found = nullptr;
    for (gbr_item* item : flashes) {
        if (!holds_point(box, item->ref_point())) continue;
        if (found) return {};
        found = static_cast<const gbr_item_flash*>(item);
    }
    return found ? found->label() : std::string();
}

// The template's signatures, described at the centre of its body
// rectangle. Clones are moved there, never the traces themselves: moving
// the traces there and back could leave them an ulp from where they were.
trace_pattern template_pattern(const std::vector<gbr_item_trace*>& traces, double& theta) {
    std::vector<gbr_item*> items(traces.begin(), traces.end());
    std::vector<geo_point> body;
    geo_point centre{0.0, 0.0};
    theta = 0.0;
    items_min_area_rect(items, body, theta, centre);
    trace_pattern pattern;
    for (size_t i = 0; i < traces.size(); ++i) {
        const std::shared_ptr<gbr_item> copy = traces[i]->clone();
        copy->move({-centre.x, -centre.y});
        pattern.signatures.push_back(item_signature(copy.get(), static_cast<int32_t>(i)));
    }
    return pattern;
}

}  // namespace

void pcb_work::name_traces_by_placement() {
    if (layers.size() < 2) return;
    gbr_layer& first = *layers.front();
    std::vector<gbr_item*> chosen;
    first.collect_selected_items(chosen);
    if (chosen.empty()) return;
    gbr_layer* placement = nullptr;
    std::vector<gbr_item*> marks;
    for (const layer_ptr& l : layers) {
        if (l->kind != kind_placement_top) continue;
        l->collect_selected_items(marks);
        if (marks.empty()) continue;
        placement = l.get();
        break;
    }
    if (!placement || marks.size() != 1 || marks.front()->kind() != item_kind_flash) return;
    const std::string label = static_cast<const gbr_item_flash*>(marks.front())->label();
    if (label.empty()) return;

    // The template: the first layer's selected traces, named after the mark.
    std::vector<gbr_item_trace*> group;
    for (gbr_item* item : chosen)
        if (gbr_item_trace* t = as_trace(item)) group.push_back(t);
    for (gbr_item_trace* t : group) t->set_name(label);
    // Names are saved with the project but not undoable.
    modified = 1;
    if (group.empty()) return;

    // Candidates: unnamed traces near the placements, the placement layer's
    // shown area widened by the template's size on every side.
    const geo_rect picked = first.get_selection_bounds();
    const double margin = (picked.x2 - picked.x1) + (picked.y2 - picked.y1);
    geo_rect area = placement->get_visible_bounds();
    area = {area.x1 - margin, area.y1 - margin, area.x2 + margin, area.y2 + margin};
    std::vector<gbr_item*> all;
    first.collect_items(all);
    std::vector<gbr_item_trace*> candidates;
    for (gbr_item* item : all) {
        gbr_item_trace* t = as_trace(item);
        if (t && t->name().empty() && within(t->get_bounds(), area)) candidates.push_back(t);
    }
    if (candidates.empty()) return;

    double theta = 0.0;
    trace_pattern mine = template_pattern(group, theta);
    trace_pattern other;
    other.signatures.reserve(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i)
        other.signatures.push_back(item_signature(candidates[i], static_cast<int32_t>(i)));
    mine.group_similar(other);
    sort_signatures_by_class(mine.signatures);
    std::vector<trace_signature> matched;
    std::vector<geo_point> placements;
    mine.find_placements(other, matched, placements, theta, {});

    std::vector<gbr_item*> flashes;
    placement->collect_flashes(flashes);
    const size_t n = mine.signatures.size();
    for (size_t p = 0; (p + 1) * n <= matched.size(); ++p) {
        std::vector<gbr_item_trace*> copy;
        geo_rect box = geo_rect_empty;
        for (size_t k = p * n; k < (p + 1) * n; ++k) {
            const int32_t at = matched[k].item_index;
            if (at < 0 || static_cast<size_t>(at) >= candidates.size()) continue;
            copy.push_back(candidates[static_cast<size_t>(at)]);
            box = united(box, copy.back()->get_bounds());
        }
        const std::string name = only_label_within(flashes, box);
        if (name.empty()) continue;
        for (gbr_item_trace* t : copy) t->set_name(name);
    }
}

}  // namespace dova::boardcore

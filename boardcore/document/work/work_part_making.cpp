// A part from the selected pads of a layer, and in the group mode a part
// for every copy of the same arrangement among the layer's other items, in
// any rotation.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "document/work/pcb_work.h"
#include "document/work/work_part_making_p.h"
#include "geometry/plane.h"
#include "model/sublayer_edit_p.h"
#include "selection/items_min_area_rect.h"
#include "selection/trace_patterns.h"

namespace dova::boardcore {

namespace {

// Display angles: below this a copy's angle gets a turn added, above the
// first bound a turn taken off; angles within one degree of a whole turn
// show as 0 [deg].
constexpr double display_low = -1e-5, display_high = 359.9, display_near_turn = 1.0;

std::vector<gbr_item*> raw(const item_list& items) {
    std::vector<gbr_item*> out;
    out.reserve(items.size());
    for (const item_ptr& item : items) out.push_back(item.get());
    return out;
}

// A package of one pin per item, each taking a clone of its item; the pins
// sit at minus the centre without hole.
pcb_package& package_of(pcb_work& w, const std::string& name, const std::vector<gbr_item*>& items, geo_point centre,
                        std::vector<geo_point> body) {
    pcb_package& package = w.packages.add_package(name.c_str());
    for (size_t i = 0; i < items.size(); ++i) {
        const int32_t number = static_cast<int32_t>(i) + 1;
        gbr_sublayer& pads = package.pin_sublayer(number, "");
        for (const auto& pin : package.pins)
            if (pin->number == number) {
                pin->pos = {0 - centre.x, 0 - centre.y};
                pin->hole = 0.0;
            }
        gbr_item* const one[] = {items[i]};
        pads.add_clones(one);
    }
    if (body.size() > 3) package.body = std::move(body);
    return package;
}

pcb_part& add_part(pcb_work& w, pcb_package& package, geo_point at, double display, int32_t group) {
    pcb_part& part = w.parts.emplace_back("", at.x, at.y, 0.0, &package, 0);
    part.value = display;
    part.extra_int = group;
    return part;
}

// The selected items of every sub-layer, sub-layer by sub-layer in
// selection order, taken off the layer.
item_list take_selection(gbr_layer& l, pcb_work::draw_handle o) {
    item_list out;
    for (const auto& sub : l.sublayers) {
        const int32_t ranked = rank_selection(*sub);
        item_list in_order = ranked_items(*sub, ranked);
        item_list taken;
        sub->extract_selected(o, taken);
        out.insert(out.end(), in_order.begin(), in_order.end());
    }
    return out;
}

// Every item of the layer, taken off it undrawn.
item_list take_all(gbr_layer& l) {
    l.select_all();
    item_list out;
    for (const auto& sub : l.sublayers) sub->extract_selected(nullptr, out);
    return out;
}

// The copies found of the selection: for each placement its rotation and
// its items in the order of the selection's items.
struct found_copies {
    std::vector<double> angles;
    std::vector<std::vector<gbr_item*>> items;
};

found_copies find_copies(gbr_layer& l, const item_list& selection, double base_angle, item_list& others) {
    found_copies found;
    trace_pattern mine, other;
    for (size_t i = 0; i < selection.size(); ++i) {
        trace_signature s = item_signature(selection[i].get(), static_cast<int32_t>(i));
        s.key = static_cast<int32_t>(i);
        mine.signatures.push_back(std::move(s));
    }
    other.signatures.reserve(others.size());
    for (size_t i = 0; i < others.size(); ++i)
        other.signatures.push_back(item_signature(others[i].get(), static_cast<int32_t>(i)));
    mine.group_similar(other);
    sort_signatures_by_class(mine.signatures);
    std::vector<trace_signature> matched;
    std::vector<geo_point> placements;
    if (!mine.signatures.empty()) mine.find_placements(other, matched, placements, base_angle, {});

    // Items of no accepted placement go back to the layer as they were.
    std::unordered_set<int32_t> placed;
    for (const trace_signature& s : matched) placed.insert(s.item_index);
    item_list back;
    for (size_t i = 0; i < others.size(); ++i)
        if (!placed.count(static_cast<int32_t>(i))) back.push_back(others[i]);
    l.first_sublayer().add_items(back);

    // Signature k of the sorted pattern names item key of the selection.
    const size_t n = mine.signatures.size();
    std::vector<size_t> sorted_place(n);
    for (size_t k = 0; k < n; ++k) sorted_place[static_cast<size_t>(mine.signatures[k].key)] = k;
    const size_t count = placements.size() / 3;
    for (size_t p = 0; p < count && (p + 1) * n <= matched.size(); ++p) {
        std::vector<gbr_item*> items;
        for (size_t i = 0; i < n; ++i) {
            const int32_t at = matched[p * n + sorted_place[i]].item_index;
            items.push_back(others[static_cast<size_t>(at)].get());
        }
        found.angles.push_back(placements[p * 3].x);
        found.items.push_back(std::move(items));
    }
    return found;
}

}  // namespace

double copy_display_angle(double theta, double a) {
    double d = theta + a;
    if (!std::isfinite(d)) return d;
    while (d < display_low) d += 360.0;
    while (d > display_high) d -= 360.0;
    if (d > 360.0 - display_near_turn || d < display_near_turn) d = 0.0;
    return d;
}

int32_t next_part_group(const std::vector<pcb_part>& parts) {
    int32_t most = 0;
    for (const pcb_part& p : parts) most = std::max(most, p.extra_int);
    return most + 1;
}

void make_part_from_selection_as(pcb_work& w, int32_t index, bool group, int32_t serial) {
    gbr_layer* l = w.layer(index);
    if (!l) return;
    item_list selection = take_selection(*l, w.draw_obj);
    if (selection.empty()) return;
    const std::vector<gbr_item*> items = raw(selection);
    std::vector<geo_point> body;
    double theta = 0.0;
    geo_point centre{0.0, 0.0};
    items_min_area_rect(items, body, theta, centre);
    for (gbr_item* item : items) item->move({-centre.x, -centre.y});

    // The other items stay owned here until the copies' clones are made.
    item_list others;
    found_copies copies;
    if (group) {
        others = take_all(*l);
        copies = find_copies(*l, selection, theta, others);
    }

    char name[48];
    std::snprintf(name, sizeof name, "%d_p%d", serial, static_cast<int>(selection.size()));
    const size_t first_made = w.parts.size();
    pcb_package& package = package_of(w, name, items, centre, body);
    add_part(w, package, centre, theta, serial);

    for (size_t p = 0; p < copies.items.size(); ++p) {
        const std::vector<gbr_item*>& copy = copies.items[p];
        if (copy.empty()) continue;
        std::vector<geo_point> unused;
        double unused_angle = 0.0;
        geo_point at{0.0, 0.0};
        items_min_area_rect(copy, unused, unused_angle, at);
        for (gbr_item* item : copy) item->move({-at.x, -at.y});
        std::vector<geo_point> turned_body = body;
        rotate_points(turned_body.data(), static_cast<int32_t>(turned_body.size()), copies.angles[p]);
        pcb_package& own = package_of(w, name, copy, at, std::move(turned_body));
        add_part(w, own, at, copy_display_angle(theta, copies.angles[p]), serial);
    }
    if (w.draw_obj)
        for (size_t i = first_made; i < w.parts.size(); ++i)
            if (w.parts[i].package && (w.parts[i].side == 0 || w.parts[i].side == 1))
                w.parts[i].draw_in_view_colours(w.draw_obj);
    w.note_parts_changed();
}

void pcb_work::make_part_from_selection(int32_t index, bool group) {
    make_part_from_selection_as(*this, index, group, next_part_group(parts));
}

}  // namespace dova::boardcore

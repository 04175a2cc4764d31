// Packages and parts from pads: the through holes each pad gets, one
// package from a selected pad group with a part for it and for each of its
// translated copies, the recognition loop over a pads layer, and pads made
// from the copper a solder mask opens.
#include <algorithm>
#include <span>
#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "document/parts/part_pins.h"
#include "document/work/pcb_work.h"
#include "model/gbr_dcode.h"
#include "model/gbr_item_flash.h"
#include "model/pad_groups.h"
#include "model/sublayer_edit_p.h"
#include "output/calc_list_handle.h"
#include "output/calc_outline.h"
#include "output/calc_shape_adders.h"

namespace dova::boardcore {

namespace {

// A drill flash smaller than this is no hole [in].
constexpr double least_hole = 0.001;
constexpr const char* made_part_name = "  ";

int32_t first_of_kind(const pcb_work& w, uint32_t kind) {
    std::vector<int32_t> found;
    w.find_layers_of_kind(kind, found);
    return found.empty() ? -1 : found.front();
}

bool span_holds(const gbr_layer& l, int32_t index) { return l.span_first <= index && index <= l.span_last; }

// The hole of the first listed hole inside the pad's box: holes on the min
// x or max x edge count, on the min y or max y edge not. Holes are sorted
// by x.
through_hole hole_in(const gbr_item& pad, std::span<const through_hole> holes) {
    const geo_rect& b = pad.bounds;
    const auto first = std::lower_bound(holes.begin(), holes.end(), b.x1,
                                        [](const through_hole& h, double x) { return h.x < x; });
    for (auto h = first; h != holes.end() && h->x <= b.x2; ++h)
        if (b.y1 < h->y && h->y < b.y2) return *h;
    return {};
}

}  // namespace

void pcb_work::collect_through_holes(std::vector<through_hole>& out) const {
    const int32_t a = first_of_kind(*this, layer_kind_top_copper);
    const int32_t b = first_of_kind(*this, layer_kind_bottom_copper);
    if (a < 0 || b < 0) return;
    for (const layer_ptr& l : layers) {
        if (l->kind != layer_kind_drill) continue;
        if (l->span_first < 0 || l->span_last < 0 || l->span_first >= l->span_last) continue;
        if (!span_holds(*l, a) || !span_holds(*l, b)) continue;
        for (const auto& sub : l->sublayers)
            for (const item_ptr& item : sub->items) {
                if (item->kind() != item_kind_flash || !item->dcode || item->dcode->pad_kind != 0) continue;
                const double size = std::abs(item->dcode->pad_width);
                if (!(size > least_hole)) continue;
                const geo_point p = item->ref_point();
                out.push_back({p.x, p.y, size});
            }
    }
}

void pcb_work::make_parts_from_pads(int32_t index, int32_t side, bool find_copies) {
    gbr_layer* l = layer(index);
    if (!l) return;
    item_list pads;
    for (const auto& sub : l->sublayers) sub->extract_selected(draw_obj, pads);

    std::vector<through_hole> holes;
    collect_through_holes(holes);
    // Equal x keeps the holes' layer and item order.
    std::stable_sort(holes.begin(), holes.end(), [](const through_hole& p, const through_hole& q) { return p.x < q.x; });
    std::vector<through_hole> entries;
    entries.reserve(pads.size());
    bool any_hole = false;
    for (const item_ptr& pad : pads) {
        entries.push_back(hole_in(*pad, holes));
        any_hole = any_hole || entries.back().diameter != 0.0;
    }

    item_list matched;
    std::vector<geo_point> offsets;
    if (find_copies && !pads.empty()) {
        if (any_hole)
            l->find_template_copies_with_holes(pads, matched, offsets, holes, entries);
        else
            l->find_template_copies(pads, matched, offsets);
    }
    if (pads.empty()) return;

    geo_rect box = pads.front()->bounds;
    for (const item_ptr& pad : pads) {
        const geo_rect& b = pad->bounds;
        box = {std::min(box.x1, b.x1), std::min(box.y1, b.y1), std::max(box.x2, b.x2), std::max(box.y2, b.y2)};
    }
    const geo_point centre{(box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2};

    pcb_package& package = packages.add_package("");
    for (size_t i = 0; i < pads.size(); ++i) {
        pads[i]->move({-centre.x, -centre.y});
        const int32_t number = static_cast<int32_t>(i) + 1;
        gbr_sublayer& pin_pads = package.pin_sublayer(number, "");
        for (const auto& pin : package.pins) {
            if (pin->number != number) continue;
            pin->pos = {entries[i].x - centre.x, entries[i].y - centre.y};
            pin->hole = entries[i].diameter;
        }
        if (item_ptr clone = clone_for_table(*pads[i], package.dcode_table)) {
            const item_ptr one[] = {clone};
            pin_pads.add_items(one);
        }
    }

    const size_t first_made = parts.size();
    // Room for the template's part and its copies at once, growing
    // geometrically: the recognition loop adds a whole group of parts per
    // round, and the list is not moved part by part again and again.
    const size_t needed = first_made + 1 + offsets.size();
    if (parts.capacity() < needed) parts.reserve(std::max(needed, parts.capacity() * 2));
    parts.emplace_back(made_part_name, centre.x, centre.y, 0.0, &package, side);
    for (const geo_point& d : offsets)
        parts.emplace_back(made_part_name, centre.x - d.x, centre.y - d.y, 0.0, &package, side);
    for (size_t i = first_made; i < parts.size(); ++i) {
        parts[i].value = 0.0;
        if (draw_obj && (side == 0 || side == 1)) parts[i].draw_in_view_colours(draw_obj);
    }
    note_parts_changed();
}

void pcb_work::recognize_pads_on_layer(int32_t index) {
    gbr_layer* l = layer(index);
    if (!l) return;
    pad_group_queue().active = 0;
    for (;;) {
        l->clear_selection();
        if (l->sublayers.size() != 1) return;
        gbr_sublayer& sub = *l->sublayers.front();
        const size_t before = sub.items.size();
        if (!sub.collect_pad_candidates()) return;
        make_parts_from_pads(index, 0, true);
        // Every round takes its group out of the layer; a round that takes
        // nothing would repeat for ever.
        if (sub.items.size() >= before) return;
    }
}

void pcb_work::xor_layer_sets(std::span<const int32_t> a, std::span<const int32_t> b, int32_t target,
                              polycalc_api::progress_fn progress) {
    gbr_layer* to = layer(target);
    if (!to || a.empty() || b.empty()) return;
    Tbase_shapeEx outline_a, outline_b;
    for (const int32_t i : a)
        if (gbr_layer* l = layer(i)) l->get_flash_outline(outline_a);
    for (const int32_t i : b)
        if (gbr_layer* l = layer(i)) l->get_merged_outline(outline_b);
    if (outline_a.size() == 0 || outline_b.size() == 0) return;
    if (bind_polycalc() != 0) return;
    const polycalc_table& pc = polycalc();
    const auto overlap = reinterpret_cast<polycalc_api::overlap_fn>(pc.overlap);
    calc_list_handle first(pc), second(pc), common(pc);
    if (!overlap || !first.get() || !second.get() || !common.get()) return;
    for (int32_t i = 0; i < outline_a.size(); ++i) add_shape_to_calc(first.get(), outline_a.at(i));
    for (int32_t i = 0; i < outline_b.size(); ++i) add_shape_to_calc(second.get(), outline_b.at(i));
    if (overlap(first.get(), second.get(), common.get(), progress) != 1) return;
    Tbase_shapeEx pads;
    calc_list_read_outline(common.get(), pads);
    to->add_pad_from_outline(std::move(pads), draw_obj, {});
}

}  // namespace dova::boardcore

// Nets from the copper artwork: the connectivity of the copper layers
// through drill spans, the parts' pins on it, numbering and naming, and the
// copper layers rebuilt with each item tagged by its net.
#include <cstdio>
#include <memory>

#include "document/bindings/polycalc_binding.h"
#include "document/parts/part_pins.h"
#include "document/work/pcb_work.h"
#include "output/calc_list_handle.h"
#include "output/calc_shape_adders.h"
#include "selection/copper_connectivity.h"

namespace dova::boardcore {

namespace {

std::vector<copper_input> copper_layers(const pcb_work& w, size_t& top, size_t& bottom) {
    std::vector<copper_input> out;
    const std::pair<uint32_t, copper_class> order[] = {{layer_kind_top_copper, copper_class::top},
                                                       {layer_kind_inner_copper, copper_class::inner},
                                                       {layer_kind_bottom_copper, copper_class::bottom}};
    top = bottom = 0;
    for (const auto& [kind, cls] : order) {
        std::vector<int32_t> indices;
        w.find_layers_of_kind(kind, indices);
        for (const int32_t i : indices) out.push_back({w.layer(i), i, cls});
        if (cls == copper_class::top) top = indices.size();
        if (cls == copper_class::bottom) bottom = indices.size();
    }
    return out;
}

std::vector<drill_input> drill_layers(const pcb_work& w) {
    std::vector<int32_t> indices;
    w.find_layers_of_kind(layer_kind_drill, indices);
    std::vector<drill_input> out;
    for (const int32_t i : indices) {
        gbr_layer* l = w.layer(i);
        out.push_back({l, l->span_first, l->span_last});
    }
    return out;
}

std::string net_name(int32_t number) {
    char text[24];
    std::snprintf(text, sizeof text, "$_%d", number);
    return text;
}

// The lists a copper layer is rebuilt from, every one made before any
// layer changes. Arcs go in as their outlines: the layer takes no arc
// objects back, and copper must not be lost in the rebuild.
bool rebuild_lists(const polycalc_table& pc, const copper_connectivity& nets,
                   std::vector<std::unique_ptr<calc_list_handle>>& lists) {
    for (size_t p = 0; p < nets.regions().size(); ++p) {
        const Tbase_shapeEx& shapes = nets.regions()[p];
        lists.push_back(std::make_unique<calc_list_handle>(pc));
        polycalc_api::list l = lists.back()->get();
        if (!l) return false;
        for (int32_t i = 0; i < shapes.size(); ++i) {
            pc.set_tag(l, nets.region_tags()[p][static_cast<size_t>(i)]);
            add_shape_to_calc_flat_arcs(l, shapes.at(i));
        }
    }
    return true;
}

}  // namespace

bool pcb_work::extract_nets() {
    size_t top = 0, bottom = 0;
    const std::vector<copper_input> copper = copper_layers(*this, top, bottom);
    if (copper.empty()) {
        for (pcb_part& p : parts) p.pin_nets.clear();
        nets.clear();
        note_parts_changed();
        return true;
    }
    copper_connectivity groups;
    if (!groups.build(copper, drill_layers(*this), get_extents())) return false;

    // Pins, as (part, pin number, group) until the groups are numbered.
    struct pin_hit {
        size_t part;
        int32_t pin;
        int32_t group;
    };
    std::vector<pin_hit> hits;
    for (size_t q = 0; q < parts.size(); ++q) {
        const pcb_part& part = parts[q];
        if (!part.package) continue;
        const size_t from = part.side == 0 ? 0 : copper.size() - bottom;
        const size_t to = part.side == 0 ? top : copper.size();
        for (const std::unique_ptr<pcb_pin>& pin : part.package->pins) {
            if (pin->number <= unnumbered_pin) continue;
            const geo_point at = placed_pin_centre(part, *pin);
            for (size_t p = from; p < to; ++p) {
                const int32_t g = groups.group_at(p, at);
                if (g < 0) continue;
                hits.push_back({q, pin->number, g});
                groups.add_pin(g);
                break;
            }
        }
    }
    const int32_t net_count = groups.number_nets();

    const polycalc_table& pc = polycalc();
    std::vector<std::unique_ptr<calc_list_handle>> lists;
    if (!rebuild_lists(pc, groups, lists)) return false;

    // Every step has succeeded: the document changes from here on.
    for (pcb_part& p : parts) p.pin_nets.clear();
    nets.clear();
    for (int32_t i = 1; i <= net_count; ++i) {
        pcb_net& net = nets.emplace_back();
        net.number = i;
        net.name = net_name(i);
    }
    for (const pin_hit& h : hits) {
        const int32_t net = groups.net_of(h.group);
        parts[h.part].pin_nets.insert(parts[h.part].pin_nets.end(), {h.pin, net});
        if (net >= 1 && net <= net_count)
            nets[static_cast<size_t>(net - 1)].pins.insert(nets[static_cast<size_t>(net - 1)].pins.end(),
                                                           {static_cast<int32_t>(h.part + 1), h.pin});
    }
    // A drill flash carries the net its hole joins, as copper items do.
    for (const auto& [item, net] : groups.drill_item_nets()) item->tag = net;
    for (size_t p = 0; p < copper.size(); ++p) {
        gbr_layer& layer = *copper[p].layer;
        layer.clear();
        gbr_sublayer& sub = layer.add_sublayer("");
        layer.add_items_from_calc_list(lists[p]->get(), true);
        sub.traces_before_flashes();
        layer.note_items_edited();
    }
    note_parts_changed();
    modified = 1;
    return true;
}

}  // namespace dova::boardcore

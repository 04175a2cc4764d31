// Placement data and the bill-of-materials selection: which placement
// layers hold the selection and how many connected pads it forms, one
// group selected with the layers its side needs, and placement records
// loaded into the top and bottom placement layers.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "document/work/pcb_work.h"
#include "document/bindings/polycalc_binding.h"
#include "model/item_shapes.h"
#include "output/calc_list_handle.h"
#include "output/calc_shape_adders.h"

namespace dova::boardcore {

namespace {

// Layer kinds of the placement view.
constexpr uint32_t kind_placement_top = 5;
constexpr uint32_t kind_placement_bottom = 6;
constexpr uint32_t kind_paste_top = 14;
constexpr uint32_t kind_paste_bottom = 24;
constexpr uint32_t kind_mask_top = 12;
constexpr uint32_t kind_mask_bottom = 22;
constexpr uint32_t kind_silk_top = 15;
constexpr uint32_t kind_silk_bottom = 25;
constexpr uint32_t kind_board_outline = 60;
constexpr uint32_t kind_view_top = 6603;
constexpr uint32_t kind_view_bottom = 6604;

// The layers a side's view shows, in the order of the show and edit
// records' fields, and the side's own view layer.
constexpr std::array<uint32_t, 5> top_view_kinds{kind_silk_top, kind_paste_top, kind_mask_top, kind_placement_top,
                                                 kind_board_outline};
constexpr std::array<uint32_t, 5> bottom_view_kinds{kind_silk_bottom, kind_paste_bottom, kind_mask_bottom,
                                                    kind_placement_bottom, kind_board_outline};

// Flags of selected_placement_type.
constexpr int32_t placement_flag_paste = 1;
constexpr int32_t placement_flag_mask = 2;

// Spare group entries beyond one per calc object.
constexpr size_t group_spare = 20;
constexpr uint32_t no_group = 0xFFFFFFFF;

void show_side(pcb_work& w, const std::array<uint32_t, 5>& kinds, uint32_t view_kind, const int32_t* show,
               const int32_t* edit) {
    for (const layer_ptr& l : w.layers) l->visible = 0;
    for (size_t f = 0; f < kinds.size(); ++f) {
        if (show[f] != 1) continue;
        for (const layer_ptr& l : w.layers) {
            if (l->kind != kinds[f]) continue;
            l->visible = 1;
            if (edit) l->editable = edit[f] != 0 ? 1 : 0;
        }
    }
    for (const layer_ptr& l : w.layers) {
        if (l->kind != view_kind) continue;
        l->visible = 1;
        l->editable = 0;
    }
}

}  // namespace

int32_t pcb_work::connected_group_count(std::span<gbr_item* const> items) const {
    Tbase_shapeEx shapes;
    items_to_shapes(items, shapes);
    shapes.remove_empty();
    if (shapes.size() == 0) return 0;
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    const auto separate = reinterpret_cast<polycalc_api::separate_fn>(pc.separate);
    if (!pc.create || !pc.destroy || !pc.set_tag || !separate) return 0;
    calc_list_handle list(pc);
    if (!list.get()) return 0;
    int64_t objects = 0;
    for (int32_t i = 0; i < shapes.size(); ++i) {
        // One more than the objects already there: with one object a shape,
        // each shape's 1-based position.
        const int64_t held = pc.size ? pc.size(list.get()) : objects;
        pc.set_tag(list.get(), static_cast<int32_t>(held + 1));
        objects += add_shape_to_calc(list.get(), shapes.at(i));
    }
    if (pc.size) objects = pc.size(list.get());
    // polycalc writes one entry per object, which a shape may give several
    // of: the array is sized by the objects, not the shapes.
    const size_t entries = static_cast<size_t>(std::max<int64_t>(objects, shapes.size())) + group_spare;
    std::vector<uint32_t> groups(entries, no_group);
    if (separate(list.get(), groups.data(), 0) != 1) return 0;
    int32_t largest = -1;
    for (int32_t i = 0; i < shapes.size(); ++i)
        largest = std::max(largest, static_cast<int32_t>(groups[static_cast<size_t>(i)]));
    return largest;
}

int32_t pcb_work::selected_placement_type(int32_t& flags, int32_t& number) {
    flags = 0;
    number = 0;
    std::vector<gbr_item*> top, bottom, selected;
    int32_t top_flags = 0, bottom_flags = 0;
    auto pass = [&](uint32_t top_kind, uint32_t bottom_kind, int32_t flag, bool only_into_empty) {
        for (const layer_ptr& l : layers) {
            if (!l->visible || !l->editable) continue;
            if (l->kind != top_kind && l->kind != bottom_kind) continue;
            selected.clear();
            l->collect_selected_items(selected);
            if (selected.empty()) continue;
            const bool is_top = l->kind == top_kind;
            (is_top ? top_flags : bottom_flags) |= flag;
            std::vector<gbr_item*>& list = is_top ? top : bottom;
            if (!only_into_empty || list.empty()) list.insert(list.end(), selected.begin(), selected.end());
        }
    };
    pass(kind_paste_top, kind_paste_bottom, placement_flag_paste, false);
    pass(kind_mask_top, kind_mask_bottom, placement_flag_mask, true);
    if (top.empty() && bottom.empty()) return 0;
    const bool use_bottom = top.empty();
    flags = use_bottom ? bottom_flags : top_flags;
    number = connected_group_count(use_bottom ? bottom : top);
    return flags;
}

int32_t pcb_work::select_bom_group(int32_t index, const int32_t* show, const int32_t* edit) {
    clear_selection();
    if (index < 0 || index >= static_cast<int32_t>(bom_groups.size())) return 0;
    const xy_record& g = bom_groups[static_cast<size_t>(index)];
    const std::string_view label = g.label ? std::string_view(g.label) : std::string_view();
    int32_t side = 0;  // 1 top, 2 bottom
    for (const layer_ptr& l : layers) {
        if (l->kind == kind_placement_top && l->select_flash_at({g.x, g.y}, label) > 0) {
            side = 1;
            break;
        }
        if (l->kind == kind_placement_bottom && l->select_flash_at({g.x, g.y}, label) > 0) {
            side = 2;
            break;
        }
    }
    if (side == 0 || !show || show[0] < 0) return side;
    if (side == 1)
        show_side(*this, top_view_kinds, kind_view_top, show, edit);
    else
        show_side(*this, bottom_view_kinds, kind_view_bottom, show, edit);
    return side;
}

void pcb_work::add_placement_records(const xy_record* records, int32_t count, int32_t value, int32_t side_mode) {
    if (!records || count < 0) return;
    // The target of data that must be fitted: the board as shown before
    // any placement layer is made.
    const geo_rect target = get_extents();
    gbr_layer* top = nullptr;
    gbr_layer* bottom = nullptr;
    int32_t tops = 0, bottoms = 0;
    for (const layer_ptr& l : layers) {
        if (l->kind == kind_placement_top) {
            top = l.get();
            ++tops;
        } else if (l->kind == kind_placement_bottom) {
            bottom = l.get();
            ++bottoms;
        }
    }
    const int32_t e = 1 + std::max(tops, bottoms);
    auto make = [&](const char* format, uint32_t kind) -> gbr_layer* {
        char name[32];
        std::snprintf(name, sizeof name, format, e);
        return layer(add_layer(name, static_cast<int32_t>(kind)));
    };
    if (side_mode == 0 || !top) top = make("top x/y %d", kind_placement_top);
    if (side_mode == 0 || !bottom) bottom = make("bot x/y %d", kind_placement_bottom);
    // A side whose layer could not be made (the list is full) is skipped.
    if (top) top->load_xy_records(records, count, value != 0, target, 0);
    if (bottom) bottom->load_xy_records(records, count, value != 0, target, 1);
    rebuild_bom_groups();
}

int32_t pcb_work::find_part_by_name(int32_t key, const char* name, int32_t& through_hole) const {
    through_hole = 0;
    if (!name) return 0;
    const std::string_view wanted(name);
    for (size_t i = 0; i < parts.size(); ++i) {
        const pcb_part& p = parts[i];
        if (p.extra_int2 != key || p.name != wanted) continue;
        through_hole = p.package && p.package->stored_mount_kind == mount_through_hole ? 1 : 0;
        return static_cast<int32_t>(i) + 1;
    }
    return 0;
}

void pcb_work::rebuild_bom_groups() {
    bom_groups.clear();
    if (layer_count() < 2) return;
    for (int32_t i = 0; i < layer_count(); ++i) {
        const gbr_layer& l = *layers[static_cast<size_t>(i)];
        if (l.kind == kind_placement_top || l.kind == kind_placement_bottom) l.export_xy_records(i + 1, bom_groups);
    }
    for (xy_record& r : bom_groups) {
        int32_t through_hole = 0;
        r.package_index = find_part_by_name(r.layer_number - 1, r.label, through_hole);
        r.xy_value = through_hole;
    }
}

const char* const* pcb_work::list_bom_layer_names(int32_t& count) {
    // Overwritten by the next call, as the host expects; per thread so that
    // no two works' calls share it.
    thread_local std::vector<const char*> names;
    names.clear();
    for (const layer_ptr& l : layers)
        if (l->kind == kind_placement_top || l->kind == kind_placement_bottom) names.push_back(l->name.c_str());
    count = static_cast<int32_t>(names.size());
    names.push_back(nullptr);
    return names.data();
}

}  // namespace dova::boardcore

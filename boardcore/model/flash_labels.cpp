/*
 * Answers the host's questions about flash labels by walking the layer's sub-layers. A listing
 * gathers the flashes into one shared vector and hands out a pointer into it, so each full listing
 * replaces the one before. The same entry point, given an item, selects that item instead and
 * reports where it is.
 */
#include <string_view>
#include <vector>

#include "model/flash_labels.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_layer.h"
#include "model/gbr_sublayer.h"

// Flash labels of a layer: the flagged flashes the host lists and finds
// again, labels handed to the host's text drawing, and the name of the text
// layer's sub-layer.

namespace dova::boardcore {

std::vector<flagged_flash> flagged_flash_list;

namespace {

bool starts_with_attribute(const std::string& label) {
    return std::string_view(label).starts_with(label_attribute_mark);
}

}  // namespace

// With an item, the shared list and the caller's list pointer stay untouched: the result is 1 with
// the point set, or 0 when no sub-layer selects it.
int32_t gbr_layer::list_flagged_flashes(const flagged_flash*& list, gbr_item* item, geo_point& point) {
    if (item) {
        for (const auto& s : sublayers) {
            s->selected.clear();
            if (s->select_item(item)) {
                point = item->ref_point();
                return 1;
            }
        }
        return 0;
    }
    flagged_flash_list.clear();
    std::vector<gbr_item*> flashes;
    collect_flashes(flashes);
    for (gbr_item* f : flashes) {
        auto* flash = dynamic_cast<gbr_item_flash*>(f);
        if (flash && starts_with_attribute(flash->label()))
            flagged_flash_list.push_back({flash, flash->label().c_str()});
    }
    list = flagged_flash_list.empty() ? nullptr : flagged_flash_list.data();
    return static_cast<int32_t>(flagged_flash_list.size());
}

void gbr_layer::emit_flash_labels() {
    for (const auto& s : sublayers)
        for (const item_ptr& item : s->items)
            if (item->kind() == item_kind_flash)
                if (auto* flash = dynamic_cast<gbr_item_flash*>(item.get())) flash->emit_label();
}

// With no sub-layer, a name creates one and the caller's own pointer comes back; otherwise the
// pointer is into the front sub-layer's name.
const char* gbr_layer::text_sublayer_name(const char* name) {
    if (sublayers.empty()) {
        if (!name) return nullptr;
        add_sublayer(name);
        return name;
    }
    if (name) sublayers.front()->name = name;
    return sublayers.front()->name.c_str();
}

}  // namespace dova::boardcore

// Parts named from the texts character finding left, or by a prefix, and
// the texts of the placement-data layers listed for the host.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "document/parts/naming_state.h"
#include "document/work/pcb_work.h"
#include "model/gbr_item_text.h"

namespace dova::boardcore {

namespace {

// Parts farther than this from every text are never named from it [in].
constexpr double no_part_distance = 1e10;

// The side a placement text reports: 1 from a top layer, 2 from a bottom one.
constexpr int32_t placement_side_top = 1;
constexpr int32_t placement_side_bottom = 2;

std::vector<placement_text_record> placement_texts;

void collect_texts_of_kind(const pcb_work& w, uint32_t kind, std::vector<gbr_item*>& out) {
    std::vector<gbr_item*> items;
    for (const layer_ptr& l : w.layers)
        if (l->kind == kind) l->collect_items(items);
    for (gbr_item* item : items)
        if (item->kind() == item_kind_text) out.push_back(item);
}

}  // namespace

void pcb_work::name_parts_from_texts() {
    std::vector<gbr_item*> texts;
    collect_texts_of_kind(*this, layer_kind_characters, texts);
    for (gbr_item* item : texts) {
        const geo_point p = item->ref_point();
        // A text without characters has no position to measure from.
        if (p.x == no_ref_point.x && p.y == no_ref_point.y) continue;
        double best = no_part_distance;
        pcb_part* winner = nullptr;
        for (pcb_part& part : parts) {
            const double d = std::hypot(p.x - part.x, p.y - part.y);
            if (d < best) {
                best = d;
                winner = &part;
            }
        }
        if (winner) winner->name = static_cast<const gbr_item_text*>(item)->text;
    }
    note_parts_changed();
}

int32_t pcb_work::name_parts_with_prefix(const char* prefix) {
    if (!prefix) return 0;
    const std::string head(prefix);
    for (size_t i = 0; i < parts.size(); ++i) parts[i].name = head + std::to_string(i + 1);
    note_parts_changed();
    return static_cast<int32_t>(parts.size());
}

const placement_text_record* pcb_work::get_placement_texts(int32_t& count) {
    placement_texts.clear();
    count = 0;
    for (const uint32_t kind : {layer_kind_placement_top, layer_kind_placement_bottom}) {
        std::vector<gbr_item*> texts;
        collect_texts_of_kind(*this, kind, texts);
        for (gbr_item* item : texts) {
            const auto& t = static_cast<const gbr_item_text&>(*item);
            placement_text_record r;
            // Stops at a NUL too, as the host reads the field as a C string.
            const size_t n = std::min({t.text.size(), placement_text_max, std::strlen(t.text.c_str())});
            std::memcpy(r.text, t.text.data(), n);
            const geo_point p = t.ref_point();
            r.x = p.x;
            r.y = p.y;
            r.side = kind == layer_kind_placement_top ? placement_side_top : placement_side_bottom;
            placement_texts.push_back(r);
        }
    }
    count = static_cast<int32_t>(placement_texts.size());
    return placement_texts.empty() ? nullptr : placement_texts.data();
}

}  // namespace dova::boardcore

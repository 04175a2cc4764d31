// Selected texts of the character layers handed to the host as positions
// around their common centre, and parts named where the host drops them.
#include <deque>
#include <string>
#include <vector>

#include "document/parts/naming_state.h"
#include "document/work/pcb_work.h"
#include "model/gbr_item_text.h"

namespace dova::boardcore {

namespace {

// The last listing; the records point into the strings. A deque keeps the
// strings where they are while it grows.
std::vector<xy_text_record> text_records;
std::deque<std::string> text_strings;

bool box_holds(const geo_rect& b, double x, double y) { return b.x1 <= x && x <= b.x2 && b.y1 <= y && y <= b.y2; }

}  // namespace

xy_text_record* pcb_work::selected_text_positions(double* box, int32_t& count) {
    count = 0;
    std::vector<int32_t> found;
    find_layers_of_kind(layer_kind_characters, found);
    if (found.empty()) return nullptr;
    std::vector<gbr_item*> selected;
    for (const int32_t i : found) layers[static_cast<size_t>(i)]->collect_selected_items(selected);
    std::vector<const gbr_item_text*> texts;
    geo_rect bounds = geo_rect_empty;
    for (const gbr_item* item : selected) {
        if (item->kind() != item_kind_text) continue;
        texts.push_back(static_cast<const gbr_item_text*>(item));
        unite_box(bounds, item->bounds);
    }
    if (texts.empty()) return nullptr;
    if (box) {
        box[0] = bounds.x1;
        box[1] = bounds.y1;
        box[2] = bounds.x2;
        box[3] = bounds.y2;
    }
    const double cx = (bounds.x1 + bounds.x2) / 2;
    const double cy = (bounds.y1 + bounds.y2) / 2;
    text_records.clear();
    text_strings.clear();
    for (const gbr_item_text* t : texts) {
        text_strings.push_back(t->text);
        const geo_point p = t->ref_point();
        xy_text_record r;
        r.dx = p.x - cx;
        r.dy = p.y - cy;
        text_records.push_back(r);
    }
    for (size_t i = 0; i < text_records.size(); ++i) text_records[i].text = text_strings[i].c_str();
    count = static_cast<int32_t>(text_records.size());
    return text_records.data();
}

bool pcb_work::name_parts_at_positions(const xy_text_record* records, int32_t count, geo_point point) {
    if (count <= 0) return true;
    if (!records) return false;
    // Every record must find its part before any name changes.
    std::vector<pcb_part*> hits;
    hits.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const double x = records[i].dx + point.x;
        const double y = records[i].dy + point.y;
        pcb_part* hit = nullptr;
        for (pcb_part& part : parts) {
            if (!part.package) continue;
            int32_t pins = 0;
            const geo_rect b = part.package->get_bounds(pins);
            // The package box at the part's position, not turned or mirrored.
            if (box_holds({b.x1 + part.x, b.y1 + part.y, b.x2 + part.x, b.y2 + part.y}, x, y)) {
                hit = &part;
                break;
            }
        }
        if (!hit) return false;
        hits.push_back(hit);
    }
    for (int32_t i = 0; i < count; ++i) hits[static_cast<size_t>(i)]->name = records[i].text ? records[i].text : "";
    note_parts_changed();
    return true;
}

}  // namespace dova::boardcore

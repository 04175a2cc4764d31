// The net list for a host, and the pin reference texts it writes back.
#include <deque>
#include <string>

#include "document/parts/part_pins.h"
#include "document/parts/text_fields.h"
#include "document/work/pcb_work.h"
#include "model/gbr_item.h"
#include "model/gbr_sublayer.h"

namespace dova::boardcore {

namespace {

// The last net list handed out, shared by every document: the records and
// the names and int vectors they point to.
struct net_list_store {
    // One record for each net of the document that filled the store last, in the order of its
    // nets, so record i belongs to nets[i].
    std::vector<net_list_record> records;
    // The records hold c_str pointers into these strings. A deque never moves an element when
    // another is added, while a vector would move short strings stored in place and leave those
    // pointers dangling.
    std::deque<std::string> names;
    std::deque<std::vector<int32_t>> ints;
};
net_list_store& net_list() {
    static net_list_store store;
    return store;
}

constexpr const char* power_kind = "P";
constexpr const char* signal_kind = "S";

// Item count, x extent and first copper point of each net from the items
// of the copper layers (top, bottom, then inner) tagged with it.
void scan_copper(const pcb_work& w, std::vector<net_list_record>& records) {
    for (const uint32_t kind : {layer_kind_top_copper, layer_kind_bottom_copper, layer_kind_inner_copper}) {
        std::vector<int32_t> indices;
        w.find_layers_of_kind(kind, indices);
        for (const int32_t index : indices)
            for (const std::unique_ptr<gbr_sublayer>& sub : w.layer(index)->sublayers)
                for (const item_ptr& item : sub->items) {
                    const int32_t t = item->tag;
                    // A tag is the 1-based place of a net, so with 3 nets a tag of 3 updates
                    // records[2], while 0 and 4 are skipped.
                    if (t < 1 || static_cast<size_t>(t) > records.size()) continue;
                    net_list_record& r = records[static_cast<size_t>(t - 1)];
                    r.min_x = std::min(r.min_x, item->bounds.x1);
                    r.max_x = std::max(r.max_x, item->bounds.x2);
                    ++r.item_count;
                    // A nonzero layer means the first point is already found. Later items still
                    // widen the x extent and raise the count above, but leave the point alone.
                    if (r.layer != 0) continue;
                    geo_point first{};
                    if (item->kind() == item_kind_flash) {
                        first = item->ref_point();
                    } else if (const shape_value* shape = item->own_shape()) {
                        std::vector<geo_point> path;
                        shape->get_path_points(path);
                        // An item without path points leaves layer at 0, so a later item of the
                        // net can still supply the point.
                        if (path.empty()) continue;
                        first = path.front();
                    } else {
                        continue;
                    }
                    r.x = first.x;
                    r.y = first.y;
                    // Stored 1-based, because layer index 0 would otherwise look like no point
                    // found.
                    r.layer = index + 1;
                }
    }
}

}  // namespace

// Mode 1 on entry writes the host's two texts back into the nets and returns null. Other values
// build the list and turn mode into the record count, so a caller with a single net gets 1 back
// and must set mode again before asking for another list. The returned records hold until the next
// build for any document.
net_list_record* pcb_work::give_net_list(int32_t& mode) {
    net_list_store& store = net_list();
    if (mode == 1) {
        for (size_t i = 0; i < nets.size(); ++i) {
            pcb_net& net = nets[i];
            net.pin_texts.clear();
            if (i >= store.records.size()) continue;
            const net_list_record& r = store.records[i];
            const std::string_view first = read_text_field(r.text1, sizeof r.text1);
            // An empty first text drops the second as well, so after a write-back a net has either
            // no texts or exactly two.
            if (first.empty()) continue;
            net.pin_texts.emplace_back(first);
            net.pin_texts.emplace_back(read_text_field(r.text2, sizeof r.text2));
        }
        note_parts_changed();
        mode = 0;
        return nullptr;
    }
    store.records.assign(nets.size(), net_list_record{});
    store.names.clear();
    store.ints.clear();
    for (size_t i = 0; i < nets.size(); ++i) {
        const pcb_net& net = nets[i];
        net_list_record& r = store.records[i];
        r.number = net.number;
        r.name = store.names.emplace_back(net.name).c_str();
        r.kind = net.kind ? power_kind : signal_kind;
        // The pins are a flat run of (part number, pin number) pairs: 6 ints make pair_count 3 and
        // int_count 6.
        r.pair_count = static_cast<int32_t>(net.pins.size() / 2);
        if (net.pin_texts.size() >= 2) {
            copy_text_field(r.text1, sizeof r.text1, net.pin_texts[0]);
            copy_text_field(r.text2, sizeof r.text2, net.pin_texts[1]);
        }
        if (!net.pins.empty()) r.ints = store.ints.emplace_back(net.pins).data();
        r.int_count = static_cast<int32_t>(net.pins.size());
    }
    // This has to follow the sizing of the records, since scan_copper checks each tag against
    // their number.
    scan_copper(*this, store.records);
    mode = static_cast<int32_t>(store.records.size());
    return store.records.empty() ? nullptr : store.records.data();
}

}  // namespace dova::boardcore

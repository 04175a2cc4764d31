// The pin lists of the placed parts, with the drill holes after them in the
// extended list.
#include <string_view>

#include "document/parts/part_pins.h"
#include "document/work/pcb_work.h"
#include "model/gbr_item.h"
#include "model/gbr_sublayer.h"

namespace dova::boardcore {

namespace {

// Drill holes stand in the extended list under this name, side and mount kind.
constexpr std::string_view no_connection = "NC";
constexpr int32_t drill_record_side = 3;
constexpr int32_t drill_record_mount_kind = -1;

// Each net name is copied into the list once, at its first use, and shared by later records
// through kept, which needs one slot per net. A net number of 0 or beyond the nets gives null.
const char* net_name(stored_pin_list& list, const std::vector<pcb_net>& nets, std::vector<const char*>& kept,
                     int32_t net) {
    if (net < 1 || static_cast<size_t>(net) > nets.size()) return nullptr;
    const char*& name = kept[static_cast<size_t>(net - 1)];
    if (!name) name = list.keep(nets[static_cast<size_t>(net - 1)].name);
    return name;
}

void build_pins(const pcb_work& w, stored_pin_list& list, std::vector<const char*>& net_names) {
    for (size_t i = 0; i < w.parts.size(); ++i) {
        const pcb_part& part = w.parts[i];
        if (!part.package) continue;
        const char* part_name = nullptr;
        // This is the package's own mount kind, not the part's mount_kind field, so what
        // flag_parts_on_layer sets does not show up in the pin lists.
        const int32_t mount = part.package->mount_kind();
        for (size_t j = 0; j < part.package->pins.size(); ++j) {
            const pcb_pin& pin = *part.package->pins[j];
            if (pin.number <= unnumbered_pin) continue;
            // Kept at the first numbered pin, so a part that has none adds no text.
            if (!part_name) part_name = list.keep(part.name);
            part_pin_record r;
            r.part_name = part_name;
            r.pin_name = list.keep(pin.name);
            r.pin_number = pin.number;
            const geo_point at = placed_pin_centre(part, pin);
            r.x = at.x;
            r.y = at.y;
            r.hole = pin.hole;
            r.side = part.side;
            r.mount_kind = mount;
            r.net = net_of_pin(part, pin.number);
            r.net_name = net_name(list, w.nets, net_names, r.net);
            r.part_index = static_cast<int32_t>(i);
            // The place among all pins of the package, including skipped ones: if the second of
            // three pins is unnumbered, the records carry 0 and 2.
            r.pin_index = static_cast<int32_t>(j);
            list.records.push_back(r);
        }
    }
}

// Takes the net_names already filled by build_pins, so a net with both pins and holes has its name
// stored once.
void add_drill_holes(const pcb_work& w, stored_pin_list& list, std::vector<const char*>& net_names) {
    std::vector<int32_t> drills;
    w.find_layers_of_kind(layer_kind_drill, drills);
    const char* nc = nullptr;
    for (const int32_t index : drills)
        for (const std::unique_ptr<gbr_sublayer>& sub : w.layer(index)->sublayers)
            for (const item_ptr& item : sub->items) {
                // extract_nets tags a drill flash with the net its hole joins, so holes on no net
                // are left out. A tag beyond the nets still gets a record, with a null net name.
                if (item->kind() != item_kind_flash || item->tag < 1) continue;
                if (!nc) nc = list.keep(no_connection);
                part_pin_record r;
                r.part_name = nc;
                r.pin_name = nc;
                const geo_point at = item->ref_point();
                r.x = at.x;
                r.y = at.y;
                // The hole size is taken as the width of the flash's bounding box.
                r.hole = item->bounds.x2 - item->bounds.x1;
                r.side = drill_record_side;
                r.mount_kind = drill_record_mount_kind;
                r.net = item->tag;
                r.net_name = net_name(list, w.nets, net_names, item->tag);
                list.records.push_back(r);
            }
}

const part_pin_record* handed_out(const stored_pin_list& list, int32_t& count) {
    count = static_cast<int32_t>(list.records.size());
    return list.records.empty() ? nullptr : list.records.data();
}

}  // namespace

// The cached list is reused while parts_revision is unchanged, and the pointer holds until the
// next rebuild. An empty list is built again at each call.
const part_pin_record* pcb_work::get_part_pins(int32_t& count) {
    if (pin_cache.records.empty() || pin_cache.revision != parts_revision) {
        // Resetting comes before building because it drops the old texts; the names table starts
        // out null for the same reason, as it may only point to texts of the new list.
        pin_cache.reset(parts_revision);
        std::vector<const char*> names(nets.size(), nullptr);
        build_pins(*this, pin_cache, names);
    }
    return handed_out(pin_cache, count);
}

// Has a cache of its own, so building the extended list leaves records from get_part_pins
// readable, and the other way round.
const part_pin_record* pcb_work::get_part_pins_ex(int32_t& count) {
    if (pin_cache_ex.records.empty() || pin_cache_ex.revision != parts_revision) {
        pin_cache_ex.reset(parts_revision);
        std::vector<const char*> names(nets.size(), nullptr);
        build_pins(*this, pin_cache_ex, names);
        // Holes go in after all pins, so the leading records match those of get_part_pins for the
        // same document state.
        add_drill_holes(*this, pin_cache_ex, names);
    }
    return handed_out(pin_cache_ex, count);
}

}  // namespace dova::boardcore

/*
 * Finds where a pin of a placed part lies and which net it is on.
 */
#include "document/parts/part_pins.h"

#include "model/gbr_item.h"
#include "model/gbr_sublayer.h"

namespace dova::boardcore {

geo_point placed_pin_centre(const pcb_part& part, const pcb_pin& pin) {
    geo_rect box = geo_rect_empty;
    if (pin.pads)
        for (const item_ptr& item : pin.pads->items) unite_box(box, item->bounds);
    geo_point centre{};
    // The box stays inverted when nothing was united, and the centre is then the package origin.
    if (box.x1 <= box.x2 && box.y1 <= box.y2) centre = {(box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2};
    return part.place(centre);
}

int32_t net_of_pin(const pcb_part& part, int32_t pin_number) {
    // Entries go in pairs; an odd last one is ignored.
    for (size_t k = 0; k + 1 < part.pin_nets.size(); k += 2)
        if (part.pin_nets[k] == pin_number) return part.pin_nets[k + 1];
    return 0;
}

}  // namespace dova::boardcore

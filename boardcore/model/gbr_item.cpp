/*
 * Picks an item's drawing colour and makes single copies by passing the heap maker to the item's
 * own clone_in.
 */
#include "model/gbr_item.h"

#include "document/work/settings.h"
#include "model/item_batch.h"

namespace dova::boardcore {

uint32_t item_draw_colour(uint8_t polarity, int32_t draw_mode, uint32_t colour) {
    return polarity == polarity_clear && draw_mode == DRAW_FILLED ? erase_colour : colour;
}

std::shared_ptr<gbr_item> gbr_item::clone() const { return clone_in(item_batch::heap()); }

}  // namespace dova::boardcore

#include "model/gbr_item.h"

#include "document/work/settings.h"

namespace dova::boardcore {

uint32_t item_draw_colour(uint8_t polarity, int32_t draw_mode, uint32_t colour) {
    return polarity == polarity_clear && draw_mode == DRAW_FILLED ? erase_colour : colour;
}

}  // namespace dova::boardcore

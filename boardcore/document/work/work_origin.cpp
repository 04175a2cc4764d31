// Moving the drawing origin of a document.
#include <cmath>

#include "document/work/pcb_work.h"

namespace dova::boardcore {

void pcb_work::shift_origin(geo_point offset) {
    // A NaN or infinite offset would carry into every coordinate for good.
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
    // The steps kept for undo hold the old positions; they cannot be replayed
    // over the moved items.
    history.reset();
    for (const layer_ptr& l : layers) l->move_by({-offset.x, -offset.y});
}

}  // namespace dova::boardcore

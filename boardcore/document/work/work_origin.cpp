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
    const geo_point by{-offset.x, -offset.y};
    for (const layer_ptr& l : layers) l->move_by(by);
    // Whatever stands on the board moves with it: parts stay on their pads,
    // test points, marks and origins on what they point at.
    const auto move = [by](auto& records) {
        for (auto& r : records) {
            r.x += by.x;
            r.y += by.y;
        }
    };
    move(parts);
    move(test_point_records);
    move(mark_list);
    move(origin_list);
    note_parts_changed();
}

}  // namespace dova::boardcore

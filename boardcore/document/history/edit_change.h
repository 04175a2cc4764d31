#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/geo_types.h"

namespace dova::boardcore {

class gbr_item;
class gbr_layer;

// What a recorded change did to its items.
inline constexpr int32_t edit_op_taken_out = 1;  // taken out of the layer; the change keeps them alive
inline constexpr int32_t edit_op_added = 2;      // added to the layer
inline constexpr int32_t edit_op_moved = 50;     // moved by (x, y)
inline constexpr int32_t edit_op_mirrored_x = 51;  // x flipped about x (across the vertical line)
inline constexpr int32_t edit_op_mirrored_y = 52;  // y flipped about y (across the horizontal line)
inline constexpr int32_t edit_op_rotated = 53;     // turned by angle [deg] about (x, y)

// One layer's part of a user action: the very items that stay in the layer
// (added, moved, mirrored, rotated) or were taken out of it, and the values
// undo and redo need. A plain value: copying it shares the items and the
// layer, and the change keeps both alive, so undo can put back items that
// no layer holds any more.
struct edit_change {
    int32_t op = 0;
    // d[0], d[1]: the offset of a move, the point a mirror line passes
    // through, the centre of a rotation [in]; d[2]: the rotation's angle
    // [deg], or the mirror's axis flag (1.0 for op 51, 0.0 for op 52), which
    // undo and redo ignore. The others stay 0.
    std::array<double, 10> d{};
    std::shared_ptr<gbr_layer> layer;
    std::vector<std::shared_ptr<gbr_item>> items;

    double x() const { return d[0]; }
    double y() const { return d[1]; }
    double angle() const { return d[2]; }

    using item_vector = std::vector<std::shared_ptr<gbr_item>>;
    static edit_change taken_out(std::shared_ptr<gbr_layer> layer, item_vector items);
    static edit_change added(std::shared_ptr<gbr_layer> layer, item_vector items);
    static edit_change moved(std::shared_ptr<gbr_layer> layer, item_vector items, geo_point offset);
    // negate_x: x flipped about the centre (op 51), else y (op 52).
    static edit_change mirrored(std::shared_ptr<gbr_layer> layer, item_vector items, geo_point centre,
                                bool negate_x);
    static edit_change rotated(std::shared_ptr<gbr_layer> layer, item_vector items, geo_point centre,
                               double angle);
};

// The changes of one user action, in the order they were recorded.
struct edit_step {
    std::vector<edit_change> changes;

    // The order undo applies the changes in: every op-2 change in stored
    // order, then the others in stored order, so that items added in one
    // layer are gone before items taken out of another come back.
    std::vector<size_t> undo_order() const;
};

}  // namespace dova::boardcore

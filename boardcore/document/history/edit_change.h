#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/geo_types.h"
#include "common/large_block.h"

namespace dova::boardcore {

class gbr_dcode;
class gbr_dcode_list;
class gbr_item;
class gbr_layer;

// Items in the model's list type (item_list, whose allocator maps a list of
// 512 KB or more on large pages), spelled out here: the history stands below
// the model, which checks that the two are one type, so lists move between
// them without a copy.
using edit_item_list =
    std::vector<std::shared_ptr<gbr_item>, large_block_allocator<std::shared_ptr<gbr_item>, std::size_t(512) << 10>>;

// What a recorded change did to its items.
inline constexpr int32_t edit_op_taken_out = 1;  // taken out of the layer; the change keeps them alive
inline constexpr int32_t edit_op_added = 2;      // added to the layer
inline constexpr int32_t edit_op_moved = 50;     // moved by (x, y)
inline constexpr int32_t edit_op_mirrored_x = 51;  // x flipped about x (across the vertical line)
inline constexpr int32_t edit_op_mirrored_y = 52;  // y flipped about y (across the horizontal line)
inline constexpr int32_t edit_op_rotated = 53;     // turned by angle [deg] about (x, y)
// The items stood where their replacements stand: edits that change items
// in place put an exact copy in the item's place first and change the
// copy, so undo gives back the very item, bit for bit, and redo the copy.
inline constexpr int32_t edit_op_replaced = 60;
// Apertures the action appended to a table (undo takes them out again).
inline constexpr int32_t edit_op_apertures_added = 61;
// An aperture's outline changed in place (a display shape appended).
inline constexpr int32_t edit_op_aperture_outline = 62;
// Sub-layers the action added at the end of the layer (d[0]: how many it
// had before; sublayer_names: the new ones' names). Recorded first in its
// step, so that redo makes them before items go in and undo takes them
// (empty by then) away after the items left.
inline constexpr int32_t edit_op_sublayers_added = 63;
// The user took a whole layer out of the document (layer_removal says
// where it stood); undo puts the very layer back at its place.
inline constexpr int32_t edit_op_layer_removed = 64;

// Where an item stands in its layer: sub-layer index, item index.
struct item_slot {
    int32_t sublayer = 0;
    int32_t index = 0;
};

// The apertures of one action that undo took out of their table, kept at
// their addresses for redo.
struct aperture_stash {
    gbr_dcode_list* list = nullptr;  // the document's; outlives the history
    int32_t first = 0;               // list index of the first one added
    int32_t count = 0;
    std::vector<std::unique_ptr<gbr_dcode>> held;  // while undone
};

// An aperture's primitives before and after an in-place change, kept as
// detached copies of the aperture.
struct aperture_outlines {
    gbr_dcode* aperture = nullptr;  // in the layer's table; the table outlives the history
    std::shared_ptr<const gbr_dcode> before, after;
    // The layers whose flashes may use it: their boxes follow the change.
    std::vector<std::shared_ptr<gbr_layer>> layers;
};

// Where a removed layer stood in the document's list, and the document's
// own bookkeeping to run once the list changed (records that point into the
// layers' flashes).
struct layer_removal {
    std::vector<std::shared_ptr<gbr_layer>>* layers = nullptr;  // the document's; outlives the history
    int32_t index = 0;
    std::function<void()> after;
};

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
    edit_item_list items;
    // Op 60, and ops 50 to 53 of the selection's moves, turns and mirrors:
    // one replacement per item, in the same order. The items stood where
    // their replacements stand, so undo and redo exchange them and give
    // back every coordinate bit for bit; d still says what the change did.
    edit_item_list replacements;
    // Ops 1 and 2: where each item stood before it was taken out, or
    // stands once added, ascending; empty for changes recorded without
    // places (undo of op 1 and redo of op 2 then append to the first
    // sub-layer).
    std::vector<item_slot> places;
    std::shared_ptr<aperture_stash> apertures;       // op 61
    std::shared_ptr<aperture_outlines> outline_change;  // op 62
    std::vector<std::string> sublayer_names;            // op 63
    std::shared_ptr<layer_removal> removal;             // op 64

    double x() const { return d[0]; }
    double y() const { return d[1]; }
    double angle() const { return d[2]; }

    using item_vector = edit_item_list;
    static edit_change taken_out(std::shared_ptr<gbr_layer> layer, item_vector items);
    static edit_change added(std::shared_ptr<gbr_layer> layer, item_vector items);
    static edit_change moved(std::shared_ptr<gbr_layer> layer, item_vector items, geo_point offset);
    // negate_x: x flipped about the centre (op 51), else y (op 52).
    static edit_change mirrored(std::shared_ptr<gbr_layer> layer, item_vector items, geo_point centre,
                                bool negate_x);
    static edit_change rotated(std::shared_ptr<gbr_layer> layer, item_vector items, geo_point centre,
                               double angle);
    static edit_change replaced(std::shared_ptr<gbr_layer> layer, item_vector before, item_vector after);
    // Whether undo and redo exchange items with their replacements.
    bool exchanges() const { return !replacements.empty(); }
};

// The changes of one user action, in the order they were recorded.
struct edit_step {
    std::vector<edit_change> changes;

    // The order undo applies the changes in: every op-2 change in stored
    // order, then the others in stored order, so that items added in one
    // layer are gone before items taken out of another come back, and the
    // added apertures last, latest first. A step holding changes made in
    // place (ops 60 and 62) is undone in exactly the reverse order.
    std::vector<size_t> undo_order() const;
};

}  // namespace dova::boardcore

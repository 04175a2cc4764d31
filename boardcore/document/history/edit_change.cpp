/*
 * Builds the change records of user edits and works out the order in which undo walks a step. The
 * factories take over the layer and item lists passed to them and touch no layer themselves;
 * applying a change is left to the undo and redo code.
 */
#include "document/history/edit_change.h"

#include <algorithm>
#include <utility>

namespace dova::boardcore {

namespace {

// Leaves places empty, so items put back from such a record are appended rather than returned to
// their old positions.
edit_change made(int32_t op, std::shared_ptr<gbr_layer> layer, edit_change::item_vector items, double d0 = 0.0,
                 double d1 = 0.0, double d2 = 0.0) {
    edit_change c;
    c.op = op;
    c.d[0] = d0;
    c.d[1] = d1;
    c.d[2] = d2;
    c.layer = std::move(layer);
    c.items = std::move(items);
    return c;
}

}  // namespace

// Partners are matched by index, so both lists need the same order and length; an item without a
// partner is not exchanged.
edit_change edit_change::replaced(std::shared_ptr<gbr_layer> layer, item_vector before, item_vector after) {
    edit_change c = made(edit_op_replaced, std::move(layer), std::move(before));
    c.replacements = std::move(after);
    return c;
}

edit_change edit_change::taken_out(std::shared_ptr<gbr_layer> layer, item_vector items) {
    return made(edit_op_taken_out, std::move(layer), std::move(items));
}

edit_change edit_change::added(std::shared_ptr<gbr_layer> layer, item_vector items) {
    return made(edit_op_added, std::move(layer), std::move(items));
}

edit_change edit_change::moved(std::shared_ptr<gbr_layer> layer, item_vector items, geo_point offset) {
    return made(edit_op_moved, std::move(layer), std::move(items), offset.x, offset.y);
}

edit_change edit_change::mirrored(std::shared_ptr<gbr_layer> layer, item_vector items, geo_point centre,
                                  bool negate_x) {
    return made(negate_x ? edit_op_mirrored_x : edit_op_mirrored_y, std::move(layer), std::move(items), centre.x,
                centre.y, negate_x ? 1.0 : 0.0);
}

edit_change edit_change::rotated(std::shared_ptr<gbr_layer> layer, item_vector items, geo_point centre,
                                 double angle) {
    return made(edit_op_rotated, std::move(layer), std::move(items), centre.x, centre.y, angle);
}

std::vector<size_t> edit_step::undo_order() const {
    std::vector<size_t> order;
    order.reserve(changes.size());
    // Items changed in place are recorded in the order the action made
    // the changes, and only the reverse order undoes them.
    const bool in_place = std::any_of(changes.begin(), changes.end(), [](const edit_change& c) {
        return c.exchanges() || c.op == edit_op_replaced || c.op == edit_op_aperture_outline;
    });
    // If one change replaced A by B and the next B by C, the layer holds C: undo must turn C into
    // B before it can find B and restore A. Forward order would stop at B.
    if (in_place) {
        for (size_t i = changes.size(); i-- > 0;) order.push_back(i);
        return order;
    }
    // Changes with ops 63, 1, 2, 61, 61 at indexes 0 to 4 come out as 2, 0, 1, 4, 3.
    for (size_t i = 0; i < changes.size(); ++i)
        if (changes[i].op == edit_op_added) order.push_back(i);
    for (size_t i = 0; i < changes.size(); ++i)
        if (changes[i].op != edit_op_added && changes[i].op != edit_op_apertures_added) order.push_back(i);
    // Apertures last, the latest first: nothing undone before them may
    // still use one, and each takes the end of its table.
    for (size_t i = changes.size(); i-- > 0;)
        if (changes[i].op == edit_op_apertures_added) order.push_back(i);
    return order;
}

}  // namespace dova::boardcore

/*
 * Holds the chamfer page's choices and turns them into redraws, a corner walk or changes to the
 * board. Typed numbers are in the display unit and are divided by the unit factor to get inches.
 * Callbacks and objects in links_ may be absent, and the steps needing them are then skipped.
 */
#include "dialogs/pads/chamfer_page_edit.h"

#include <algorithm>
#include <utility>

namespace {
const BoardcoreExportTable no_boardcore{};
}  // namespace

chamfer_page_edit::chamfer_page_edit(pad_page_links links) : links_(std::move(links)) {}

double chamfer_page_edit::unit_factor() const { return UnitFactor(links_); }

void chamfer_page_edit::Redraw() const {
    if (links_.redraw) links_.redraw();
    if (links_.sync_layer_list) links_.sync_layer_list();
}

// A negative count gives an empty list. With 4 rows, a count of 4 keeps the ticks, while 5 gives
// five unticked rows.
void chamfer_page_edit::SetCornerCount(int32_t count) {
    const auto n = static_cast<std::size_t>(std::max(count, 0));
    if (corners.size() == n) return;
    corners.assign(n, false);
}

// The order matters: the redraw counts corners using the new size, and cornerCount is read after
// it. With a factor of 25.4, a typed 2.54 becomes 0.1 inch.
void chamfer_page_edit::WidthChanged() {
    if (links_.objects) links_.objects->cornerSize = pad_page_edit::Number(width) / unit_factor();
    Redraw();
    if (links_.objects) SetCornerCount(links_.objects->cornerCount);
    if (links_.repaint) links_.repaint();
}

void chamfer_page_edit::SelectAll(bool on) {
    std::fill(corners.begin(), corners.end(), on);
    Redraw();
}

bool chamfer_page_edit::CornerChecked(int32_t row) const {
    return row >= 0 && static_cast<std::size_t>(row) < corners.size() && corners[static_cast<std::size_t>(row)];
}

// The walk's callback reads corners through this, so it must not outlive this object; straight is
// copied as it is now.
corner_walk chamfer_page_edit::Walk() const {
    corner_walk walk;
    walk.checked = [this](int32_t row) { return CornerChecked(row); };
    walk.straight = straight;
    return walk;
}

void chamfer_page_edit::Apply() {
    const bool any = std::find(corners.begin(), corners.end(), true) != corners.end();
    if (any && links_.objects) {
        // Owned here until boardcore has taken them: the next redraw does
        // not reach them.
        const chamfered_entries chamfered = BuildChamferedEntries(*links_.objects, Walk());
        HandEntriesToBoard(links_, chamfered.entries, netobj_replace);
        return;
    }
    HandWorkingToBoard(links_, netobj_replace);
}

void chamfer_page_edit::RoundAll() {
    corners.clear();
    if (links_.objects) {
        links_.objects->cornerSize = pad_page_edit::Number(width) / unit_factor();
        ApplyShapeOperation(*links_.objects, links_.core ? *links_.core : no_boardcore, {0, shape_op_round_corners});
    }
    Redraw();
    if (links_.repaint) links_.repaint();
}

void chamfer_page_edit::Move(int32_t direction) {
    MoveSelectionBy(links_, LeadingDecimal(step) / unit_factor(), direction);
    Redraw();
}

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/boardpaint_api.h"
#include "document/history/edit_change.h"

namespace dova::boardcore {

// Undo and redo of one recorded change, drawing on o (null: nothing drawn).
// Changes without a layer, and op codes outside the recorded ones, are left
// alone.
void undo_change(const edit_change& change, boardpaint_api::draw_handle o);
void redo_change(const edit_change& change, boardpaint_api::draw_handle o);

// Undo applies the op-2 changes first (edit_step::undo_order), redo every
// change in stored order.
void undo_step(const edit_step& step, boardpaint_api::draw_handle o);
void redo_step(const edit_step& step, boardpaint_api::draw_handle o);

// The document's undo history: one step per user action, oldest first, and
// the index of the step the next undo reverts (-1: none). Steps and their
// changes hold items and layers by shared pointer, so an item taken out of
// its layer lives while a change can still put it back, and is freed with
// the last step that refers to it.
//
// Every step opened and every reset tells the owner its board changed
// (mark_modified); a history without owner (a temporary document) tells
// nobody. One thread, the one that drives the document.
class edit_history {
public:
    using draw_handle = boardpaint_api::draw_handle;

    explicit edit_history(std::function<void()> mark_modified = {});

    // A new empty step for a user action, after dropping the steps past the
    // index; it becomes the current one. The pointer stays valid until the
    // step is dropped or the history reset.
    edit_step* begin_step();
    // Drops the steps past the index, then makes the last step current and
    // returns it; null when no step remains.
    edit_step* current_step();
    // Drops every step; index -1.
    void reset();

    // false, and nothing changed, when there is nothing to undo or redo.
    bool undo(draw_handle o);
    bool redo(draw_handle o);
    bool can_undo() const;
    bool can_redo() const;

    int32_t index() const { return index_; }
    size_t step_count() const { return steps_.size(); }

private:
    void drop_later_steps();
    void modified() const;

    std::function<void()> mark_modified_;
    std::vector<std::unique_ptr<edit_step>> steps_;
    int32_t index_ = -1;
};

}  // namespace dova::boardcore

/*
 * Keeps the list of edit steps and the index that separates done steps from undone ones. Undo
 * plays the step at the index and moves it down, redo plays the step after it and moves it up, so
 * steps past the index exist only between an undo and the next begin_step or current_step, which
 * drop them.
 */
#include "document/history/edit_history.h"

#include <utility>

namespace dova::boardcore {

edit_history::edit_history(std::function<void()> mark_modified) : mark_modified_(std::move(mark_modified)) {}

void edit_history::modified() const {
    if (mark_modified_) mark_modified_();
}

// With three steps and index 0 the last two go; with index -1 all go.
void edit_history::drop_later_steps() {
    while (static_cast<int64_t>(index_) + 1 < static_cast<int64_t>(steps_.size())) steps_.pop_back();
}

edit_step* edit_history::begin_step() {
    modified();
    drop_later_steps();
    steps_.push_back(std::make_unique<edit_step>());
    index_ = static_cast<int32_t>(steps_.size()) - 1;
    return steps_.back().get();
}

edit_step* edit_history::current_step() {
    drop_later_steps();
    if (steps_.empty()) {
        index_ = -1;
        return nullptr;
    }
    index_ = static_cast<int32_t>(steps_.size()) - 1;
    return steps_.back().get();
}

void edit_history::reset() {
    modified();
    steps_.clear();
    index_ = -1;
}

bool edit_history::can_undo() const { return index_ >= 0 && static_cast<size_t>(index_) < steps_.size(); }

bool edit_history::can_redo() const {
    return index_ >= -1 && static_cast<int64_t>(index_) + 1 < static_cast<int64_t>(steps_.size());
}

bool edit_history::undo(draw_handle o) {
    if (!can_undo()) return false;
    // The index moves only after the step was played, since it selects the step.
    undo_step(*steps_[static_cast<size_t>(index_)], o);
    --index_;
    return true;
}

bool edit_history::redo(draw_handle o) {
    if (!can_redo()) return false;
    // At index -1 this is step 0, the oldest.
    redo_step(*steps_[static_cast<size_t>(index_ + 1)], o);
    ++index_;
    return true;
}

void undo_step(const edit_step& step, boardpaint_api::draw_handle o) {
    for (size_t i : step.undo_order()) undo_change(step.changes[i], o);
}

void redo_step(const edit_step& step, boardpaint_api::draw_handle o) {
    for (const edit_change& change : step.changes) redo_change(change, o);
}

}  // namespace dova::boardcore

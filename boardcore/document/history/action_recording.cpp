/*
 * Compares the document before and after a user action and adds what grew to the step the action
 * recorded. The constructor notes list sizes, sub-layer counts and the current step; the
 * destructor measures again, so the object must live around the whole action.
 */
#include "document/history/action_recording.h"

#include <algorithm>
#include <memory>

#include "document/work/pcb_work.h"

namespace dova::boardcore {

namespace {

std::vector<gbr_dcode_list*> document_lists(const pcb_work& w) {
    std::vector<gbr_dcode_list*> out;
    const auto add = [&out](gbr_dcode_table* t) {
        // Layers can share a table; a list entered twice would have its growth recorded twice.
        if (t && std::find(out.begin(), out.end(), &t->apertures()) == out.end()) out.push_back(&t->apertures());
    };
    add(const_cast<gbr_dcode_table*>(&w.shared_dcode_table));
    for (const auto& t : w.layer_dcode_tables) add(t.get());
    for (const layer_ptr& l : w.layers) add(l->dcode_table);
    return out;
}

}  // namespace

action_recording::action_recording(pcb_work& work) : work_(work) {
    for (gbr_dcode_list* list : document_lists(work)) sizes_.emplace_back(list, list->size());
    for (const layer_ptr& l : work.layers) sublayer_counts_.emplace_back(l, l->sublayers.size());
    step_ = work.history.step_at_index();
    changes_ = step_ ? step_->changes.size() : 0;
}

action_recording::~action_recording() {
    edit_step* step = work_.history.step_at_index();
    // With no new step and no longer one, the action recorded nothing, and growth stays out of the
    // history.
    if (!step || (step == step_ && step->changes.size() == changes_)) return;
    std::vector<edit_change> made;
    for (const auto& [layer, count] : sublayer_counts_) {
        if (layer->sublayers.size() <= count) continue;
        edit_change c;
        c.op = edit_op_sublayers_added;
        c.layer = layer;
        c.d[0] = static_cast<double>(count);
        for (size_t i = count; i < layer->sublayers.size(); ++i) c.sublayer_names.push_back(layer->sublayers[i]->name);
        made.push_back(std::move(c));
    }
    // Goes before the action's own changes but after those the step already held: with 3 held, at
    // index 3.
    step->changes.insert(step->changes.begin() + static_cast<std::ptrdiff_t>(step == step_ ? changes_ : 0),
                         made.begin(), made.end());
    for (const auto& [list, size] : sizes_) {
        // Only lists that still belong to the document and only grew.
        const std::vector<gbr_dcode_list*> now = document_lists(work_);
        // Membership is tested first, so size() is not called on a list whose table is gone.
        if (std::find(now.begin(), now.end(), list) == now.end() || list->size() <= size) continue;
        edit_change c;
        c.op = edit_op_apertures_added;
        c.apertures = std::make_shared<aperture_stash>();
        c.apertures->list = list;
        // A list grown from 10 to 13 gives first 10 and count 3.
        c.apertures->first = size;
        c.apertures->count = list->size() - size;
        step->changes.push_back(std::move(c));
    }
}

}  // namespace dova::boardcore

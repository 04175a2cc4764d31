// The drawing tools' additions: which layer receives a drawn object, the
// work layers made on demand, and how each addition is recorded so that an
// action of several calls undoes as one step.
#include <climits>
#include <cstdlib>

#include "document/work/pcb_work.h"

namespace dova::boardcore {

namespace {

constexpr const char* plain_layer_name = "tmpLayer";
// An empty document's first outline layer; a later one is outline_layer_name.
constexpr const char* first_outline_layer_name = "OutLines";
constexpr uint32_t layer_kind_corner_lines = 74;
constexpr const char* corner_lines_layer_name = "CornerLines";
constexpr const char* text_layer_name = "Text";
// The shape builder's extra int of the outline and corner-line tools.
constexpr int32_t aux_layer_extra = 1;

layer_ptr first_of_kind(const pcb_work& w, uint32_t kind) {
    for (const layer_ptr& l : w.layers)
        if (l->kind == kind) return l;
    return nullptr;
}

// The polarity the extra int asks for: 0 clear, anything else dark.
uint8_t polarity_of(int32_t extra) { return extra != 0 ? polarity_dark : polarity_clear; }

// The drawn object in the layer's last sub-layer (made when missing),
// drawn in its second colour; the new items.
item_list build_into(gbr_layer& l, gbr_layer::draw_handle o, const void* points, int32_t count, int32_t kind,
                     int32_t extra) {
    gbr_sublayer& sub = l.sublayers.empty() ? l.add_sublayer(nullptr) : *l.sublayers.back();
    item_list made;
    sub.add_drawn_shape(made, o, l.colour2, points, count, kind, polarity_of(extra));
    return made;
}

// One call's additions, recorded into one step: the current step when the
// call continues an action (negative kind code), else a new one; either is
// taken only once something was added. New items join the step's last
// change only when it already holds items added to the same layer: any
// other change gets a change of its own, so that undo and redo never move
// items into a layer they were not added to.
class addition_recorder {
public:
    addition_recorder(edit_history& history, bool continues) : history_(history), continues_(continues) {}

    void add(const layer_ptr& layer, item_list items) {
        if (items.empty()) return;
        if (!step_) step_ = continues_ ? history_.current_step() : nullptr;
        if (!step_) step_ = history_.begin_step();
        if (!step_->changes.empty()) {
            edit_change& last = step_->changes.back();
            if (last.op == edit_op_added && last.layer == layer) {
                last.items.insert(last.items.end(), items.begin(), items.end());
                return;
            }
        }
        step_->changes.push_back(edit_change::added(layer, std::move(items)));
    }

private:
    edit_history& history_;
    bool continues_;
    edit_step* step_ = nullptr;
};

// The most negative code has no magnitude: no kind.
bool usable_code(int32_t code) { return code != INT_MIN; }

// The outline and corner-line tools: the first layer of the kind (an empty
// document first gets one under first_name, else one is added under
// later_name); a new object, not a continuation, replaces what the layer
// held, unrecorded: steps that named the old items keep them alive.
void add_to_aux_layer(pcb_work& w, uint32_t kind, const char* first_name, const char* later_name,
                      const void* points, int32_t count, int32_t code) {
    if (!usable_code(code)) return;
    if (w.layers.empty()) w.add_layer(first_name, static_cast<int32_t>(kind));
    layer_ptr target = first_of_kind(w, kind);
    if (!target) {
        w.add_layer(later_name, static_cast<int32_t>(kind));
        target = first_of_kind(w, kind);
        if (!target) return;
    }
    if (code >= 0) target->clear();
    addition_recorder recorder(w.history, code < 0);
    recorder.add(target, build_into(*target, w.draw_obj, points, count, std::abs(code), aux_layer_extra));
}

}  // namespace

gbr_layer* pcb_work::text_layer() {
    if (const layer_ptr t = first_of_kind(*this, layer_kind_text)) return t.get();
    add_layer(text_layer_name, static_cast<int32_t>(layer_kind_text));
    for (auto it = layers.begin(); it != layers.end(); ++it) {
        if ((*it)->kind != layer_kind_outline) continue;
        layer_ptr outline = *it;
        layers.erase(it);
        layers.push_back(std::move(outline));
        break;
    }
    return first_of_kind(*this, layer_kind_text).get();
}

namespace {

// The layer an _EDIT_add adder draws on: an empty document asked for
// index 0 first gets a plain layer; null when the index names no layer.
gbr_layer* adder_target(pcb_work& w, int32_t index) {
    if (w.layers.empty() && index == 0) w.add_layer(plain_layer_name, static_cast<int32_t>(layer_kind_plain));
    return w.layer(index);
}

}  // namespace

int32_t pcb_work::add_round_flash(int32_t index, double x, double y, double diameter) {
    gbr_layer* l = adder_target(*this, index);
    return l ? l->add_round_flash(draw_obj, x, y, diameter) : layer_count();
}

int32_t pcb_work::add_rect_flash(int32_t index, const geo_rect& box) {
    gbr_layer* l = adder_target(*this, index);
    return l ? l->add_rect_flash(draw_obj, box) : layer_count();
}

int32_t pcb_work::add_oblong_flash(int32_t index, const geo_rect& box) {
    gbr_layer* l = adder_target(*this, index);
    return l ? l->add_oblong_flash(draw_obj, box) : layer_count();
}

int32_t pcb_work::add_line(int32_t index, geo_point p1, geo_point p2, double width) {
    gbr_layer* l = adder_target(*this, index);
    return l ? l->add_line(draw_obj, p1, p2, width) : layer_count();
}

void pcb_work::add_drawn_to_layer(int32_t index, const void* points, int32_t count, int32_t code, int32_t extra) {
    if (!usable_code(code)) return;
    const int32_t kind = std::abs(code);
    if (code == drawn_kind_qr_code && index >= 0) {
        // The code replaces the selection of the layer: one step that takes
        // the selection out and adds the symbol.
        if (!layer(index)) return;
        const layer_ptr target = layers[static_cast<size_t>(index)];
        item_list taken;
        for (const auto& sub : target->sublayers) sub->extract_selected(draw_obj, taken);
        item_list made = build_into(*target, draw_obj, points, count, kind, extra);
        if (taken.empty() && made.empty()) return;
        edit_step* step = history.begin_step();
        step->changes.push_back(edit_change::taken_out(target, std::move(taken)));
        step->changes.push_back(edit_change::added(target, std::move(made)));
        return;
    }
    if (index < 0 && code == drawn_kind_qr_code) index = 0;
    if (layers.empty()) add_layer(plain_layer_name, static_cast<int32_t>(layer_kind_plain));
    addition_recorder recorder(history, code < 0);
    // Each net-object layer gets the object and its own change: one change
    // naming only the last of them would, on redo, put every layer's items
    // into that one layer.
    std::vector<layer_ptr> net_layers;
    for (const layer_ptr& l : layers)
        if (l->kind == layer_kind_net_objects) net_layers.push_back(l);
    if (!net_layers.empty()) {
        for (const layer_ptr& l : net_layers) recorder.add(l, build_into(*l, draw_obj, points, count, kind, extra));
        return;
    }
    if (!layer(index)) return;
    const layer_ptr target = layers[static_cast<size_t>(index)];
    recorder.add(target, build_into(*target, draw_obj, points, count, kind, extra));
}

void pcb_work::add_drawn_outline(const void* points, int32_t count, int32_t code) {
    add_to_aux_layer(*this, layer_kind_outline, first_outline_layer_name, outline_layer_name, points, count, code);
}

void pcb_work::add_drawn_corner_lines(const void* points, int32_t count, int32_t code) {
    add_to_aux_layer(*this, layer_kind_corner_lines, corner_lines_layer_name, corner_lines_layer_name, points, count,
                     code);
}

void pcb_work::add_drawn_to_text_layer(const void* points, int32_t count, int32_t code, int32_t extra) {
    if (!usable_code(code)) return;
    gbr_layer* t = text_layer();
    if (!t) return;
    const layer_ptr target = first_of_kind(*this, layer_kind_text);
    addition_recorder recorder(history, code < 0);
    recorder.add(target, build_into(*target, draw_obj, points, count, std::abs(code), extra));
}

void pcb_work::arrange_selected(const arrange_values& values, int32_t code) {
    layer_ptr target = first_of_kind(*this, layer_kind_net_objects);
    if (!target && !layers.empty()) target = layers.front();
    if (!target) return;
    item_list removed, added;
    target->arrange_selected(draw_obj, values, code, removed, added);
    if (added.empty()) return;
    edit_step* step = history.begin_step();
    step->changes.push_back(edit_change::taken_out(target, std::move(removed)));
    step->changes.push_back(edit_change::added(target, std::move(added)));
}

}  // namespace dova::boardcore

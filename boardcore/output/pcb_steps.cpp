// ODB++ steps of the document: closing the layers read as a step, placing
// one step inside another, choosing the step shown.
#include "output/pcb_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "document/work/pcb_work.h"
#include "model/shape_traces.h"

namespace dova::boardcore {

namespace {

// More copies than this in one step-and-repeat entry is a damaged header,
// not a panel.
constexpr int64_t max_repeat_copies = 10000;

// The name of the step an ODB++ read without steps leaves.
constexpr const char* single_step_name = "PCB";

// The index of the last step of that name, or -1.
int32_t find_last_step(const std::vector<pcb_step>& steps, const std::string& name) {
    for (size_t i = steps.size(); i-- > 0;)
        if (steps[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

bool shares_first_layer(const pcb_step& step, const std::vector<layer_ptr>& layers) {
    return !step.layers.empty() && !layers.empty() && step.layers.front() == layers.front();
}

}  // namespace

std::string step_name_from_text(const char* text) {
    if (!text) return {};
    const size_t length = std::strcspn(text, "\r\n");
    return std::string(text, std::min(length, step_name_max));
}

void pcb_work::close_step(const reader_step_record& record) {
    pcb_step step;
    step.name = step_name_from_text(record.name);
    step.datum = {record.datum_x, record.datum_y};
    step.origin = {record.origin_a, record.origin_b};
    if (step.datum.x != 0.0 || step.datum.y != 0.0)
        for (const layer_ptr& l : layers) l->move_by({-step.datum.x, -step.datum.y});
    step.layers = std::move(layers);
    layers.clear();
    steps.push_back(std::move(step));
}

int32_t pcb_work::repeat_step(const reader_repeat_record& record) {
    const int32_t target = find_last_step(steps, step_name_from_text(record.parent_name));
    const int32_t source = find_last_step(steps, step_name_from_text(record.child_name));
    if (target < 0 || source < 0) return 0;
    const int64_t nx = std::max<int64_t>(1, record.nx), ny = std::max<int64_t>(1, record.ny);
    const bool finite = std::isfinite(record.x) && std::isfinite(record.y) && std::isfinite(record.pitch_x) &&
                        std::isfinite(record.pitch_y) && std::isfinite(record.turn);
    if (nx * ny > max_repeat_copies || !finite) {
        std::printf("step repeat of %s skipped: %lld x %lld copies or a place that is no number\r\n",
                    step_name_from_text(record.child_name).c_str(), static_cast<long long>(nx),
                    static_cast<long long>(ny));
        return 0;
    }
    const std::vector<layer_ptr> from = steps[static_cast<size_t>(source)].layers;
    const std::vector<layer_ptr> to = steps[static_cast<size_t>(target)].layers;
    const auto same_name = [](const layer_ptr& a, const layer_ptr& b) { return a->name == b->name; };
    for (const layer_ptr& s : from) {
        if (std::none_of(to.begin(), to.end(), [&](const layer_ptr& t) { return same_name(t, s); })) continue;
        // Every copy is made from the source as it was before anything is
        // added: a step placed inside itself gains only copies of what it held.
        Tbase_shapeEx unit;
        s->get_outline(unit);
        // Mirror, then turn, about the source's origin; the list-wide
        // transforms copy the shapes the outline borrows.
        if (record.mirror != 0) unit.mirror_x();
        if (record.turn != 0) unit.rotate(-record.turn);
        item_list traces;
        traces.reserve(static_cast<size_t>(nx * ny) * static_cast<size_t>(unit.size()));
        for (int64_t i = 0; i < nx; ++i)
            for (int64_t j = 0; j < ny; ++j)
                shapes_to_traces(unit, traces,
                                 {record.x + static_cast<double>(i) * record.pitch_x,
                                  record.y + static_cast<double>(j) * record.pitch_y});
        for (const layer_ptr& t : to)
            if (same_name(t, s)) t->first_sublayer().add_items(traces);
    }
    return 1;
}

void pcb_work::sync_current_step() {
    if (steps.empty()) {
        close_step(reader_step_record{single_step_name, 0.0, 0.0, 0.0, 0.0});
        layers = steps.front().layers;
        cur_step = 0;
    } else if (layers.empty()) {
        layers = steps.front().layers;
        cur_step = 0;
    } else {
        for (size_t i = 0; i < steps.size(); ++i) {
            if (!shares_first_layer(steps[i], layers)) continue;
            steps[i].layers = layers;
            cur_step = static_cast<int32_t>(i);
        }
    }
    for (const pcb_step& step : steps)
        for (const layer_ptr& l : step.layers)
            for (const auto& sub : l->sublayers) sub->explode_flashes();
}

const char* const* pcb_work::get_step_names() const {
    // The library's one list: the host reads it before its next call.
    static std::vector<const char*> names;
    names.clear();
    for (const pcb_step& step : steps) names.push_back(step.name.c_str());
    names.push_back(nullptr);
    return names.data();
}

void pcb_work::set_step_view(int32_t index) {
    for (pcb_step& step : steps) {
        if (!shares_first_layer(step, layers)) continue;
        step.layers = layers;  // layers added to the shown step stay with it
        break;
    }
    if (index < 0 || static_cast<size_t>(index) >= steps.size()) {
        if (!steps.empty()) layers = steps.front().layers;
        cur_step = 0;
    } else {
        layers = steps[static_cast<size_t>(index)].layers;
        cur_step = index;
    }
    // The history, the selection and the marks refer to the list shown before.
    history.reset();
    selected_parts.clear();
    mark_list.clear();
}

}  // namespace dova::boardcore

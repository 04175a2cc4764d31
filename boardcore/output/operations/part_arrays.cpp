// Array copies of the selected parts: each part whose package has a
// selected pin pad is copied to every place of a grid of columns and rows.
#include <algorithm>
#include <cmath>

#include "document/work/pcb_work.h"

namespace dova::boardcore {

namespace {

// More places than this is a typing slip, not an array.
constexpr double max_array_places = 1e6;

bool has_selected_pin(const pcb_part& part) {
    if (!part.package) return false;
    for (const auto& pin : part.package->pins)
        if (pin->pads && !pin->pads->selected.empty()) return true;
    return false;
}

// A count as the array dialog gives it: rounded half up, at least 1.
double array_count(double v) { return std::max(1.0, std::trunc(v + 0.5)); }

}  // namespace

void pcb_work::array_copy_selected_parts(int32_t arrangement, double pitch_x, double pitch_y, double columns,
                                         double rows) {
    const double nx = array_count(columns), ny = array_count(rows);
    const bool copies = arrangement == 0;
    if (copies && (!std::isfinite(pitch_x) || !std::isfinite(pitch_y) || !std::isfinite(nx) || !std::isfinite(ny) ||
                   nx * ny > max_array_places))
        return;
    selected_parts.clear();
    for (size_t i = 0; i < parts.size(); ++i)
        if (has_selected_pin(parts[i])) selected_parts.push_back(static_cast<int32_t>(i));
    // The selected parts are saved with the project: a rebuild alone is a
    // change the user must be asked to keep.
    modified = 1;
    if (!copies || selected_parts.empty()) return;
    const auto cols = static_cast<int32_t>(nx), rws = static_cast<int32_t>(ny);
    parts.reserve(parts.size() + selected_parts.size() * static_cast<size_t>(cols) * static_cast<size_t>(rws));
    for (int32_t i = 0; i < cols; ++i)
        for (int32_t j = 0; j < rws; ++j) {
            if (i == 0 && j == 0) continue;
            for (const int32_t index : selected_parts) {
                pcb_part copy("", 0.0, 0.0, 0.0, nullptr, 0);
                copy.assign(parts[static_cast<size_t>(index)]);
                copy.x += i * pitch_x;
                copy.y += j * pitch_y;
                parts.push_back(std::move(copy));
            }
        }
    note_parts_changed();
}

}  // namespace dova::boardcore

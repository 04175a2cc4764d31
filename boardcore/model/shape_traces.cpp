#include "model/shape_traces.h"

#include <algorithm>
#include <utility>

namespace dova::boardcore {

namespace {

uint8_t entry_polarity(const Tbase_shapeEx& list, int32_t k) {
    const std::vector<int32_t>& ids = list.tags();
    return static_cast<size_t>(k) >= ids.size() || ids[static_cast<size_t>(k)] > 0 ? polarity_dark : polarity_clear;
}

std::shared_ptr<gbr_item_trace> trace_of(shape_value&& shape, uint8_t polarity) {
    auto trace = std::make_shared<gbr_item_trace>(polarity, nullptr, 0);
    trace->shape = std::move(shape);
    trace->update_bounds();
    return trace;
}

}  // namespace

std::shared_ptr<gbr_item_trace> take_shape_as_trace(Tbase_shapeEx& list, int32_t k) {
    shape_value& entry = list.at(k);
    // A lent entry stays its lender's: the trace gets a copy instead.
    shape_value shape = list.is_lent(k) ? entry.clone() : std::move(entry);
    return trace_of(std::move(shape), entry_polarity(list, k));
}

void shapes_to_traces(const Tbase_shapeEx& list, item_list& out, geo_point offset) {
    // Room by the vector's own growth: callers that append list after list
    // would otherwise reallocate on every call.
    if (out.capacity() < out.size() + static_cast<size_t>(list.size()))
        out.reserve(std::max(out.capacity() * 2, out.size() + static_cast<size_t>(list.size())));
    for (int32_t k = 0; k < list.size(); ++k) {
        shape_value copy;
        list.at(k).copy_moved_to(offset, copy);
        out.push_back(trace_of(std::move(copy), entry_polarity(list, k)));
    }
}

void take_shapes_as_traces(Tbase_shapeEx& list, item_list& out) {
    out.reserve(out.size() + static_cast<size_t>(list.size()));
    for (int32_t k = 0; k < list.size(); ++k) out.push_back(take_shape_as_trace(list, k));
}

}  // namespace dova::boardcore

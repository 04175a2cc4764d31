// Adders only reader plug-ins use.
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_sublayer.h"
#include "model/sublayer_input_p.h"

namespace dova::boardcore {

// Appends one trace made of straight and arc vertices; a null pointer, an empty list or a
// non-finite vertex value adds nothing and the current item count is returned.
int32_t gbr_sublayer::add_arc_polyline(int32_t number, uint8_t polarity, const arc_vertex* vertices,
                                       int32_t count_in) {
    if (!vertices_usable(vertices, count_in, 1)) return count();
    auto trace = std::make_shared<gbr_item_trace>(polarity, aperture(number), number);
    trace->shape.set_arc_polyline(vertices, count_in, 0.0);
    return append(std::move(trace));
}

}  // namespace dova::boardcore

// Items made from the contents of a polycalc list: plain traces of its
// contours, or flashes and traces with apertures for its rounds, lines and
// rectangles.
#include <algorithm>
#include <cmath>
#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "document/work/settings.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_layer.h"
#include "model/layer_calc_items_p.h"
#include "model/shape_traces.h"
#include "output/calc_outline.h"

namespace dova::boardcore {

namespace {

// Two object sizes closer than this in x and in y [in] share one aperture;
// a size within it of 0 gets none. Far below any pad a board holds, above
// the rounding of sizes that went through polycalc's integer grid.
constexpr double calc_size_same_in = 1e-5;

struct size_record {
    double x = 0.0;
    double y = 0.0;
    int32_t position = 0;
    gbr_dcode* aperture = nullptr;
};

bool near_zero(const size_record& r) {
    return std::fabs(r.x) <= calc_size_same_in && std::fabs(r.y) <= calc_size_same_in;
}

bool same_size(const size_record& a, const size_record& b) {
    return std::fabs(a.x - b.x) <= calc_size_same_in && std::fabs(a.y - b.y) <= calc_size_same_in;
}

// The size an object asks an aperture of: a round's diameter, a line's
// width, a rectangle's sides; (0, 0) for objects drawn without one.
size_record size_of(const calc_object& o, int32_t position) {
    size_record r;
    r.position = position;
    switch (o.kind) {
    case polycalc_api::read_round:
    case polycalc_api::read_line: r.x = o.va; break;
    case polycalc_api::read_rect:
        // Corners may come in either order; a size is never negative.
        r.x = std::fabs(o.b.x - o.a.x);
        r.y = std::fabs(o.b.y - o.a.y);
        break;
    default: break;
    }
    if (!std::isfinite(r.x) || !std::isfinite(r.y)) r.x = r.y = 0.0;
    return r;
}

gbr_dcode* aperture_of_size(gbr_dcode_table& table, const size_record& r) {
    if (r.y > calc_size_same_in) return table.find_or_make_rect(r.x, r.y);
    return table.find_or_make_round(r.x);
}

// One aperture per distinct size, indexed by list position. The records are
// sorted by the exact size (ties by position) and the tolerance applied
// between neighbours, so a run of sizes each within tolerance of the one
// before shares the aperture made for its first.
std::vector<gbr_dcode*> assign_apertures(std::vector<size_record> records, gbr_dcode_table* table) {
    std::vector<gbr_dcode*> by_position(records.size(), nullptr);
    if (!table) return by_position;
    std::sort(records.begin(), records.end(), [](const size_record& a, const size_record& b) {
        if (a.x != b.x) return a.x < b.x;
        if (a.y != b.y) return a.y < b.y;
        return a.position < b.position;
    });
    const size_record* previous = nullptr;
    for (size_record& r : records) {
        if (near_zero(r)) continue;
        r.aperture = previous && same_size(*previous, r) ? previous->aperture : aperture_of_size(*table, r);
        by_position[static_cast<size_t>(r.position)] = r.aperture;
        previous = &r;
    }
    return by_position;
}

}  // namespace

int32_t add_calc_list_items(gbr_sublayer& target, gbr_dcode_table* table, polycalc_api::list list, bool use_tags) {
    const polycalc_table& pc = polycalc();
    if (!list || !pc.rewind || !pc.read) return 0;

    std::vector<size_record> sizes;
    calc_object o;
    pc.rewind(list);
    for (int32_t position = 0; calc_read_next(list, o); ++position) sizes.push_back(size_of(o, position));
    const std::vector<gbr_dcode*> apertures = assign_apertures(std::move(sizes), table);

    const bool skip_clear = calc_skip_clear_objects.load(std::memory_order_relaxed);
    const int32_t before = target.count();
    pc.rewind(list);
    for (size_t position = 0; position < apertures.size() && calc_read_next(list, o); ++position) {
        if (skip_clear && o.tag < 0) continue;
        if (use_tags) current_item_tag = o.tag;
        const uint8_t polarity = o.tag >= 0 ? polarity_dark : polarity_clear;
        const gbr_dcode* aperture = apertures[position];
        switch (o.kind) {
        case polycalc_api::read_round:
            if (aperture) target.add_flash(aperture->number(), polarity, o.a.x, o.a.y, 0.0);
            break;
        case polycalc_api::read_polygon:
            if (o.data) target.add_polygon(polarity, static_cast<const geo_point*>(o.data), o.count);
            break;
        case polycalc_api::read_line:
            if (aperture) {
                const geo_point ends[2] = {o.a, o.b};
                target.add_polyline(aperture->number(), polarity, ends, 2);
            }
            break;
        case polycalc_api::read_rect:
            if (aperture) target.add_flash(aperture->number(), polarity, (o.a.x + o.b.x) / 2, (o.a.y + o.b.y) / 2, 0.0);
            break;
        case polycalc_api::read_arc_polygon:
            if (o.data) target.add_arc_polygon(polarity, static_cast<const arc_vertex*>(o.data), o.count);
            break;
        default:  // arcs, arc polylines and anything else
            break;
        }
    }
    return target.count() - before;
}

int32_t gbr_layer::add_items_from_calc_contours(polycalc_api::list list) {
    Tbase_shapeEx contours;
    calc_list_read_outline(list, contours);
    if (contours.size() == 0) return 0;
    item_list traces;
    take_shapes_as_traces(contours, traces);
    for (const item_ptr& trace : traces) {
        trace->polarity = polarity_dark;
        trace->update_bounds();
    }
    return first_sublayer().add_items(traces);
}

int32_t gbr_layer::add_items_from_calc_list(polycalc_api::list list, bool use_tags) {
    if (!list) return 0;
    return add_calc_list_items(first_sublayer(), dcode_table, list, use_tags);
}

}  // namespace dova::boardcore

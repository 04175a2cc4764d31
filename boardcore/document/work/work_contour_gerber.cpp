// The first layer's outline as a Gerber file, its shapes carried from a
// measured control grid onto the regular grid and the board straightened;
// the pads-from-image window writes the pads it found this way.
#include <cmath>
#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "document/work/pcb_work.h"
#include "geometry/plane.h"
#include "output/calc_list_handle.h"
#include "output/calc_shape_adders.h"
#include "output/writers/gerber_writer.h"
#include "selection/contour_grid.h"

namespace dova::boardcore {

namespace {

// Turns this small [deg] leave every shape where it is.
constexpr double no_turn_below = 0.001;

// The middle of the bounding box, not the centroid of the area: a box from (2, 1) to (6, 3) gives
// (4, 2).
geo_point centre_of(const geo_rect& b) { return {(b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2}; }

}  // namespace

// Works in a fixed order: grid correction first, then straightening, then writing. The result
// tells the stages apart: empty when there is no layer or no outline shape, refused for unusable
// numbers or control points, not written when polycalc or the writer fails.
int32_t pcb_work::write_contour_gerber(const gerber_out_params* params, const geo_point* points, int32_t count,
                                       double pitch, int32_t oblong, gerber_coord_formatter formatter,
                                       double angle) {
    if (layers.empty()) return contour_gerber_empty;
    Tbase_shapeEx shapes;
    layers.front()->get_outline(shapes);
    if (shapes.size() == 0) return contour_gerber_empty;
    if (!std::isfinite(angle) || count < 0 || (count > 0 && !points)) return contour_gerber_refused;
    const double rot = straightening_rotation(angle);

    // With no control points the grid step is skipped and pitch is not used.
    if (count != 0) {
        control_grid grid;
        switch (grid.build({points, static_cast<size_t>(count)}, pitch)) {
        case control_grid::status::built: break;
        case control_grid::status::uneven_rows:
        case control_grid::status::degenerate: return contour_gerber_refused;
        }
        for (int32_t i = 0; i < shapes.size(); ++i) {
            shape_value& s = shapes.at(i);
            const geo_point c = centre_of(s.get_bounds());
            // Each shape moves rigidly by its centre's shift: a centre at (10.2, 5) mapped to (10,
            // 5) moves the shape by (-0.2, 0). Where the grid gives no position, the shape stays
            // put.
            if (const auto to = grid.map(c)) s.move_by({to->x - c.x, to->y - c.y});
        }
    }

    // Straightening moves the shapes' centres about the origin; each shape
    // keeps its own orientation.
    std::vector<geo_point> offsets(static_cast<size_t>(shapes.size()));
    // The offsets start at zero, so a skipped turn still leaves valid moves for the writing loop.
    if (std::fabs(rot) > no_turn_below) {
        std::vector<geo_point> centres(offsets.size());
        // Taken after the grid moves, so the turn starts from the corrected positions.
        for (int32_t i = 0; i < shapes.size(); ++i) centres[static_cast<size_t>(i)] = centre_of(shapes.at(i).get_bounds());
        std::vector<geo_point> turned = centres;
        rotate_points(turned.data(), static_cast<int32_t>(turned.size()), rot);
        for (size_t i = 0; i < offsets.size(); ++i)
            offsets[i] = {turned[i].x - centres[i].x, turned[i].y - centres[i].y};
    }

    bind_polycalc();
    const polycalc_table& pc = polycalc();
    // A null params is answered only here, so unusable control points are refused first.
    if (!pc.create || !pc.destroy || !pc.set_tag || !pc.write_gerber || !params) return contour_gerber_not_written;
    const calc_list_handle list(pc);
    if (!list.get()) return contour_gerber_not_written;
    const std::vector<int32_t>& tags = shapes.tags();
    for (int32_t i = 0; i < shapes.size(); ++i) {
        // Set before the shape is added, and for every shape, so no tag carries over from the
        // previous one; a shape without an entry gets 0.
        pc.set_tag(list.get(), static_cast<size_t>(i) < tags.size() ? tags[static_cast<size_t>(i)] : 0);
        shape_value& s = shapes.at(i);
        s.move_by(offsets[static_cast<size_t>(i)]);
        add_shape_to_calc_keep_arcs(list.get(), s);
    }
    return write_calc_list_gerber(list.get(), params, oblong, formatter) == 1 ? contour_gerber_written
                                                                              : contour_gerber_not_written;
}

}  // namespace dova::boardcore

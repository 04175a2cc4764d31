/*
 * Turns a parsed symbol into host calls that define one aperture, preceded by a "Round" aperture
 * for each of its stroke and arc records. emit_standard_symbol checks the sizes, then hands on to
 * emit_symbol_aperture or, when the parse built no figure, to emit_thermal_symbol. Both the
 * numbers and the target come from the shared module state: begin takes odb_next_dcode, and each
 * call addresses odb_current_sublayer. The shape calls carry no aperture number, so they must
 * stand between a begin and its end, and one aperture must end before the next begins.
 */
#include "odb_aperture.h"

#include <charconv>
#include <limits>
#include <string_view>
#include <system_error>

#include "odb_feature_record.h"
#include "odb_flatten.h"
#include "odb_thermal.h"

namespace dova::odb {
namespace {

int32_t polarity(bool dark) { return dark ? 1 : 0; }

// Whether every number of a standard symbol's name, and every length of its
// figure, is finite and within the limit the other records keep to once in
// inches: "r1e300" defines nothing.
bool symbol_sizes_fit(const odb_symbol& symbol) {
    const std::string_view name = symbol.name;
    for (std::size_t i = 0; i < name.size();) {
        // A point counts only with a digit after it: "r.5" gives .5, while a point before a letter
        // is passed over like any other character.
        const bool starts_number = (name[i] >= '0' && name[i] <= '9') ||
                                   (name[i] == '.' && i + 1 < name.size() && name[i + 1] >= '0' && name[i + 1] <= '9');
        if (!starts_number) {
            ++i;
            continue;
        }
        double value = 0;
        // Reading stops at the first character that cannot continue the number, so "rect20x60"
        // gives 20 and then, past the x, 60.
        const auto [end, error] = std::from_chars(name.data() + i, name.data() + name.size(), value);
        // An out-of-range number leaves value at 0, which would pass the length test, so the error
        // is tested as well.
        if (error == std::errc::result_out_of_range || !odb_lengths_fit({value * symbol.scale})) return false;
        i = static_cast<std::size_t>(end - name.data());
        // A parse that consumed nothing must still move on by one character, or the loop would
        // never end.
        if (end == name.data() + i && error != std::errc()) ++i;
    }
    // The figure's lengths are tested as they stand; only the numbers in the name are multiplied
    // by symbol.scale.
    for (const odb_symbol_shape& shape : symbol.shapes) {
        if (!odb_lengths_fit({shape.stroke_diameter, shape.box.min_x, shape.box.min_y, shape.box.max_x, shape.box.max_y}))
            return false;
        for (const contour_vertex& v : shape.vertices)
            if (!odb_lengths_fit({v.x, v.y, v.radius})) return false;
    }
    return true;
}

// The points of an outline, its arcs in 5-degree steps.
std::vector<geo_point> flattened(const std::vector<contour_vertex>& outline) {
    return flatten_odb_path(path_of_contour(outline));
}

}  // namespace

int32_t odb_aperture_writer::begin(const std::string& name) {
    const int32_t number = state_.odb_next_dcode;
    // The counter stays at the largest int32_t instead of overflowing, which would be undefined;
    // from there on the same number is handed out again.
    if (state_.odb_next_dcode < std::numeric_limits<int32_t>::max()) ++state_.odb_next_dcode;
    if (state_.host.begin_aperture) state_.host.begin_aperture(state_.odb_current_sublayer, number, name.c_str());
    return number;
}

void odb_aperture_writer::circle(bool dark, double x, double y, double diameter) {
    if (state_.host.aperture_circle)
        state_.host.aperture_circle(state_.odb_current_sublayer, polarity(dark), x, y, diameter);
}

void odb_aperture_writer::rect(bool dark, double x, double y, double width, double height) {
    if (state_.host.aperture_rect)
        state_.host.aperture_rect(state_.odb_current_sublayer, polarity(dark), x, y, width, height);
}

void odb_aperture_writer::polygon(bool dark, std::vector<geo_point>& points) {
    // The host takes the count as int32_t, so an outline with more points is dropped whole rather
    // than passed with a wrong count.
    if (!state_.host.aperture_polygon || points.size() > std::numeric_limits<int32_t>::max()) return;
    state_.host.aperture_polygon(state_.odb_current_sublayer, polarity(dark), points.data(),
                                 static_cast<int32_t>(points.size()));
}

void odb_aperture_writer::track(bool dark, double width, geo_point from, geo_point to) {
    if (state_.host.aperture_track)
        state_.host.aperture_track(state_.odb_current_sublayer, polarity(dark), width, from.x, from.y, to.x, to.y);
}

int32_t odb_aperture_writer::end(int32_t number) {
    if (!state_.host.end_aperture) return number;
    const int32_t given = state_.host.end_aperture(state_.odb_current_sublayer);
    // Zero or a negative answer means that the host gave no number of its own.
    return given > 0 ? given : number;
}

int32_t odb_aperture_writer::round_pen(double diameter) {
    static const std::string round_name = "Round";
    const int32_t number = begin(round_name);
    circle(true, 0, 0, diameter);
    return end(number);
}

int32_t emit_symbol_aperture(odb_module_state& state, int32_t& symbol_count, const std::string& name,
                             const std::vector<odb_symbol_shape>& shapes) {
    odb_aperture_writer out(state);
    // The pens go into the layer's table first; the strokes do not refer
    // to them.
    for (const odb_symbol_shape& s : shapes) {
        // Pens are made per record and equal ones are not merged: two stroke records of one
        // diameter give two "Round" apertures and add 2 to symbol_count.
        if (s.kind != symbol_shape_stroke && s.kind != symbol_shape_arc) continue;
        ++symbol_count;
        out.round_pen(s.stroke_diameter);
    }
    // The symbol's number is taken after those of its pens: with the counter at 10 and two pens,
    // the pens ask for 10 and 11 and the symbol for 12.
    const int32_t number = out.begin(name);
    for (const odb_symbol_shape& s : shapes) {
        const bool dark = s.polarity == 1;
        switch (s.kind) {
        case symbol_shape_circle:
            // The centre is the first vertex and the diameter is the width of the box; a record
            // without vertices draws nothing.
            if (!s.vertices.empty()) out.circle(dark, s.vertices.front().x, s.vertices.front().y, s.box.max_x - s.box.min_x);
            break;
        case symbol_shape_square: {
            // The centre comes from the extent of the vertices, the side from the record's box:
            // corners (0,0) and (2,2) with a box 2 wide give a 2 by 2 square about (1,1).
            odb_box extent;
            for (const contour_vertex& v : s.vertices) odb_box_add_point(extent, v.x, v.y);
            const double side = s.box.max_x - s.box.min_x;
            out.rect(dark, (extent.min_x + extent.max_x) / 2, (extent.min_y + extent.max_y) / 2, side, side);
            break;
        }
        case symbol_shape_stroke:
            // Vertices go in pairs, each pair a separate stroke: four vertices give tracks 0-1 and
            // 2-3 with nothing between 1 and 2. An odd last vertex is left out.
            for (std::size_t k = 0; k + 1 < s.vertices.size(); k += 2)
                out.track(dark, s.stroke_diameter, {s.vertices[k].x, s.vertices[k].y},
                          {s.vertices[k + 1].x, s.vertices[k + 1].y});
            break;
        case symbol_shape_arc: {
            // Drawn with the pen along the arc, not filled.
            const std::vector<geo_point> points = flattened(s.vertices);
            // A single point has no segment for the loop below, so it is drawn as a track of no
            // length.
            if (points.size() == 1) out.track(dark, s.stroke_diameter, points[0], points[0]);
            for (std::size_t k = 0; k + 1 < points.size(); ++k)
                out.track(dark, s.stroke_diameter, points[k], points[k + 1]);
            break;
        }
        default: {
            std::vector<geo_point> points = flattened(s.vertices);
            if (!points.empty()) out.polygon(dark, points);
            break;
        }
        }
    }
    // The host may number the aperture otherwise (its table already holds
    // that number): the flashes must name the aperture it made.
    return out.end(number);
}

int32_t emit_standard_symbol(odb_module_state& state, const odb_symbol& symbol, int parse_code,
                             int32_t& symbol_count) {
    // Tested before any host call, so a refused symbol takes no aperture number and leaves no
    // aperture half defined. Thermals pass through the same test.
    if (!symbol_sizes_fit(symbol)) {
        odb_trace_skipped("symbol beyond the size limit refused:", symbol.name);
        return -1;
    }
    if (parse_code != -1) return emit_symbol_aperture(state, symbol_count, symbol.name, symbol.shapes);
    return emit_thermal_symbol(state, symbol, symbol_count);
}

}  // namespace dova::odb

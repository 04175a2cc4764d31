// Light-weight and old-style polylines: arc paths with bulges, widths as
// round apertures, wide two-point lines as rectangles.

#include <cmath>

#include "cad_arc_flatten.h"
#include "cad_convert_p.h"
#include "cad_curves.h"

namespace dova::cad {

namespace {

constexpr int32_t closed_flag = 1;
constexpr int32_t face_record_flags = 128;  // a polyface mesh's face, not a vertex
constexpr double no_width = 1e-6;
constexpr double straight_bulge = 1e-8;     // smaller bulges are straight segments
constexpr double endless_bulge = 1e10;      // larger ones are taken as straight too
constexpr double some_width = 1e-8;         // a POLYLINE vertex with a width of at least this sets it

arc_vertex plain(geo_point p) { return {0.0, p.x, p.y, 0.0, 0.0, 0.0}; }

// A closed path ends where its first record starts.
void close_path(std::vector<arc_vertex>& records, bool closed) {
    if (closed && !records.empty()) records.push_back(plain(arc_vertex_start_point(records.front())));
}

int32_t width_dcode(cad_pass& pass, void* layer, double width) {
    return round_aperture_for_width(pass.cache, pass.stack, pass.host, layer, width);
}

}  // namespace

void convert_lwpolyline(cad_pass& pass, void* layer, const dxf::dxf_lwpolyline& e) {
    const std::size_t n = e.vertices.size();
    if (n <= 1) return;
    int32_t dcode = width_dcode(pass, layer, e.width);
    std::vector<geo_point> points;
    points.reserve(n);
    for (const dxf::dxf_lw_vertex& v : e.vertices) points.push_back({v.x, v.y});
    pass.stack.transform_points(points);
    const bool closed = (e.flags & closed_flag) != 0;
    const std::size_t segments = closed ? n : n - 1;
    const bool mirrored = pass.stack.transform_mirrors();
    std::vector<arc_vertex> records;
    records.reserve(n + 2);
    bool arcs = false;
    for (std::size_t i = 0; i < segments; ++i) {
        const dxf::dxf_lw_vertex& v = e.vertices[i];
        const geo_point p = points[i], q = points[(i + 1) % n];
        // The last widened vertex sets the aperture of the whole polyline.
        if (v.end_width > no_width) dcode = width_dcode(pass, layer, v.end_width);
        if (v.start_width > no_width && v.end_width < v.start_width) dcode = width_dcode(pass, layer, v.start_width);
        if (std::fabs(v.bulge) > straight_bulge) {
            records.push_back(bulge_to_arc_vertex(p, q, mirrored ? -v.bulge : v.bulge));
            arcs = true;
            continue;
        }
        records.push_back(plain(p));
        if (i + 1 == segments) records.push_back(plain(q));
    }
    close_path(records, closed);
    if (const std::vector<double> pattern = host_dash_pattern(pass, e); !pattern.empty()) {
        const std::vector<geo_point> path = flatten_arc_path(records.data(), static_cast<int32_t>(records.size()));
        if (send_dashes(pass, layer, dcode, pattern, path)) return;
    }
    if (arcs) {
        send_arc_trace(pass, layer, dcode, records);
        return;
    }
    std::vector<geo_point> line;
    line.reserve(records.size());
    for (const arc_vertex& r : records) line.push_back({r.x, r.y});
    if (!closed && line.size() == 2 && e.width > no_width) {
        // A wide two-point line is a filled rectangle with square ends; one
        // without a width is a plain line (a rectangle of no width would
        // enclose nothing and vanish).
        if (!pass.host.add_region || !pass.charge_points(4)) return;
        auto corners = segment_rectangle(line[0], line[1], std::fabs(pass.stack.transform_length(e.width * 0.5)));
        pass.host.add_region(layer, ignored_int, dark, corners.data(), 4);
        return;
    }
    if (pass.host.add_trace && pass.charge_points(line.size()))
        pass.host.add_trace(layer, ignored_int, dcode, dark, line.data(), static_cast<int32_t>(line.size()));
}

void convert_polyline(cad_pass& pass, void* layer, const dxf::dxf_polyline& e) {
    const std::size_t n = e.vertices.size();
    if (n < 2) return;
    const bool closed = (e.flags & closed_flag) != 0;
    const bool mirrored = pass.stack.transform_mirrors();
    double width = e.start_width;
    std::vector<arc_vertex> records;
    records.reserve(n + 1);
    for (std::size_t i = 0; i < n; ++i) {
        const dxf::dxf_vertex& q = e.vertices[i];
        if (q.flags < 0 || q.flags == face_record_flags) continue;
        const dxf::dxf_vertex* p = &e.vertices[i == 0 ? n - 1 : i - 1];
        if (p->flags == face_record_flags) {
            // A face record stands for the vertex it names first; one that
            // names no vertex of the list is no predecessor.
            const int64_t named = static_cast<int64_t>(p->indices[0]) - 1;
            p = named >= 0 && named < static_cast<int64_t>(n) ? &e.vertices[static_cast<std::size_t>(named)] : nullptr;
        }
        if (p && (std::fabs(p->start_width) >= some_width || std::fabs(p->end_width) >= some_width))
            width = p->start_width;
        geo_point pq[2] = {{p ? p->position.x : 0.0, p ? p->position.y : 0.0}, {q.position.x, q.position.y}};
        pass.stack.transform_points(pq);
        const double b = p ? p->bulge : 0.0;
        if ((i == 0 && !closed) || std::fabs(b) < straight_bulge || std::fabs(b) > endless_bulge)
            records.push_back(plain(pq[1]));
        else
            records.push_back(bulge_to_arc_vertex(pq[0], pq[1], mirrored ? -b : b));
    }
    close_path(records, closed);
    const int32_t dcode = width_dcode(pass, layer, width);
    if (records.empty()) return;
    if (const std::vector<double> pattern = host_dash_pattern(pass, e); !pattern.empty()) {
        const std::vector<geo_point> path = flatten_arc_path(records.data(), static_cast<int32_t>(records.size()));
        if (send_dashes(pass, layer, dcode, pattern, path)) return;
    }
    send_arc_trace(pass, layer, dcode, records);
}

}  // namespace dova::cad

#include "geometry/dash_cut.h"

#include <cmath>
#include <utility>

#include "geometry/shape_list.h"

namespace dova::boardcore {

namespace {

bool dash_pattern_valid(double dash, double gap) { return dash + gap > 0.0 && std::isfinite(dash + gap); }

geo_point toward(geo_point p, geo_point q, double dist, double len) {
    if (len == 0.0) return p;
    return {p.x + (q.x - p.x) / len * dist, p.y + (q.y - p.y) / len * dist};
}

// One run: split when longer than a dash, else one dash over the whole run.
void cut_run(geo_point p, geo_point q, double dash, double gap, std::vector<dash_segment>& out) {
    if (dash < std::hypot(q.x - p.x, q.y - p.y))
        split_segment_dashes(p, q, dash, gap, out);
    else
        out.push_back({p, q});
}

void append_tracks(const std::vector<dash_segment>& dashes, double width, std::vector<shape_value>& out) {
    for (const dash_segment& d : dashes) {
        shape_value s;
        s.set_track(width, width, d[0], d[1], 0);
        out.push_back(std::move(s));
    }
}

// Point paths: the dash pattern starts afresh at every vertex; a path that
// gives fewer than two dashes is left as it is.
void cut_point_path(const std::vector<geo_point>& path, double width, double dash, double gap,
                    std::vector<shape_value>& out) {
    if (path.size() < 2) return;
    std::vector<dash_segment> dashes;
    for (size_t i = 1; i < path.size(); ++i) cut_run(path[i - 1], path[i], dash, gap, dashes);
    if (dashes.size() >= 2) append_tracks(dashes, width, out);
}

// Paths of points and arcs: straight runs cut, arcs kept whole.
void cut_arc_path(const std::vector<arc_vertex>& path, double width, double dash, double gap,
                  std::vector<shape_value>& out) {
    geo_point previous{};
    for (size_t i = 0; i < path.size(); ++i) {
        const arc_vertex& v = path[i];
        const bool plain = arc_vertex_is_plain(v);
        const geo_point start = plain ? geo_point{v.x, v.y} : arc_vertex_start_point(v);
        if (i > 0) {
            std::vector<dash_segment> dashes;
            cut_run(previous, start, dash, gap, dashes);
            append_tracks(dashes, width, out);
        }
        if (plain) {
            previous = start;
            continue;
        }
        shape_value arc;
        arc.set_arc(width, {v.x, v.y}, v.diameter, v.start_angle, v.end_angle);
        out.push_back(std::move(arc));
        previous = arc_vertex_end_point(v);
    }
}

std::vector<geo_point> closed_rect_run(double x1, double y1, double x2, double y2) {
    return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
}

}  // namespace

void split_segment_dashes(geo_point p, geo_point q, double dash, double gap, std::vector<dash_segment>& out) {
    if (!dash_pattern_valid(dash, gap)) return;
    const double len = std::hypot(q.x - p.x, q.y - p.y);
    const double n = std::trunc(len / (dash + gap));
    const double m = (len - n * gap) / (n + 1.0);
    // Every planned dash is cut, the last one ending exactly at q.
    for (double k = 0; k <= n; k += 1.0) {
        const double from = k * (m + gap);
        const geo_point a = toward(p, q, from, len);
        const geo_point b = k == n ? q : toward(p, q, from + m, len);
        out.push_back({a, b});
    }
}

void shape_cut_dashes(const shape_value& shape, double dash, double gap, std::vector<shape_value>& out) {
    if (!dash_pattern_valid(dash, gap)) return;
    switch (shape.type()) {
    case SHAPE_RECT:
        if (const auto* r = shape.payload_as<geo_rect>(); r && (dash < r->x2 - r->x1 || dash < r->y2 - r->y1))
            cut_point_path(closed_rect_run(r->x1, r->y1, r->x2, r->y2), 0.0, dash, gap, out);
        break;
    case SHAPE_CENTER_RECT:
        if (const auto* r = shape.payload_as<shape_center_rect>(); r && (dash < r->width || dash < r->height))
            cut_point_path(closed_rect_run(r->cx - r->width / 2, r->cy - r->height / 2, r->cx + r->width / 2,
                                           r->cy + r->height / 2),
                           0.0, dash, gap, out);
        break;
    case SHAPE_TRACK:
        if (const auto* t = shape.payload_as<shape_track>())
            cut_point_path({{t->x1, t->y1}, {t->x2, t->y2}}, t->w, dash, gap, out);
        break;
    case SHAPE_POLYLINE:
        if (const auto* p = shape.payload_as<shape_polyline>(); p && p->count > 0)
            cut_point_path({p->points, p->points + p->count}, p->w, dash, gap, out);
        break;
    case SHAPE_POLYGON:
        if (const auto* p = shape.payload_as<shape_polygon>(); p && p->count > 0) {
            std::vector<geo_point> run(p->points, p->points + p->count);
            run.push_back(p->points[0]);
            cut_point_path(run, 0.0, dash, gap, out);
        }
        break;
    case SHAPE_ARC_POLYLINE:
        if (const auto* p = shape.payload_as<shape_arc_polyline>(); p && p->count > 0)
            cut_arc_path({p->vertices, p->vertices + p->count}, p->width, dash, gap, out);
        break;
    case SHAPE_ARC_POLYGON:
        if (const auto* p = shape.payload_as<shape_arc_polygon>(); p && p->count > 0) {
            std::vector<arc_vertex> run(p->vertices, p->vertices + p->count);
            const geo_point first = arc_vertex_start_point(p->vertices[0]);
            run.push_back(arc_vertex{0.0, first.x, first.y, 0.0, 0.0, 0.0});
            cut_arc_path(run, 0.0, dash, gap, out);
        }
        break;
    default:
        break;  // points, circles and stroked arcs stay as they are
    }
}

void Tbase_shapeEx::cut_dashes(double dash, double gap) {
    if (!dash_pattern_valid(dash, gap)) return;
    std::vector<shape_value> shapes;
    std::vector<int32_t> tags;
    std::vector<uint8_t> lent;
    for (size_t j = 0; j < shapes_.size(); ++j) {
        const size_t k = shapes.size();
        shape_cut_dashes(shapes_[j], dash, gap, shapes);
        lent.resize(shapes.size(), 0);
        if (shapes.size() == k) {
            shapes.push_back(std::move(shapes_[j]));
            lent.push_back(lent_[j]);
        }
        tags.resize(shapes.size(), tag_of(j));
    }
    clear();
    shapes_ = std::move(shapes);
    tags_ = std::move(tags);
    lent_ = std::move(lent);
}

}  // namespace dova::boardcore

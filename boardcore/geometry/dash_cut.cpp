#include "geometry/dash_cut.h"

#include <cmath>
#include <utility>

#include "geometry/shape_list.h"

namespace dova::boardcore {

namespace {

// Negated tests would let NaN through: every comparison here is positive.
bool dash_pattern_valid(double dash, double gap) {
    return dash >= dash_min_length && gap >= dash_min_length && std::isfinite(dash) && std::isfinite(gap);
}

double run_length(geo_point p, geo_point q) { return std::hypot(q.x - p.x, q.y - p.y); }

geo_point toward(geo_point p, geo_point q, double dist, double len) {
    if (len == 0.0) return p;
    return {p.x + (q.x - p.x) / len * dist, p.y + (q.y - p.y) / len * dist};
}

// Dashes one run is planned to give: a run longer than a dash is split,
// another is one dash.
double planned_dashes(geo_point p, geo_point q, double dash, double gap) {
    const double len = run_length(p, q);
    return dash < len ? std::trunc(len / (dash + gap)) + 1.0 : 1.0;
}

// The path a shape is cut along: points, or points and arcs.
struct dash_path {
    std::vector<geo_point> points;
    std::vector<arc_vertex> arcs;
    bool with_arcs = false;
    double width = 0.0;  // of the tracks and arcs made
};

std::vector<geo_point> closed_rect_run(double x1, double y1, double x2, double y2) {
    return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
}

// False when the shape stays as it is whatever the pattern.
bool dash_path_of(const shape_value& shape, double dash, dash_path& out) {
    switch (shape.type()) {
    case SHAPE_RECT:
        if (const auto* r = shape.payload_as<geo_rect>(); r && (dash < r->x2 - r->x1 || dash < r->y2 - r->y1)) {
            out.points = closed_rect_run(r->x1, r->y1, r->x2, r->y2);
            return true;
        }
        return false;
    case SHAPE_CENTER_RECT:
        if (const auto* r = shape.payload_as<shape_center_rect>(); r && (dash < r->width || dash < r->height)) {
            out.points = closed_rect_run(r->cx - r->width / 2, r->cy - r->height / 2, r->cx + r->width / 2,
                                         r->cy + r->height / 2);
            return true;
        }
        return false;
    case SHAPE_TRACK:
        if (const auto* t = shape.payload_as<shape_track>()) {
            out.points = {{t->x1, t->y1}, {t->x2, t->y2}};
            out.width = t->w;
            return true;
        }
        return false;
    case SHAPE_POLYLINE:
        if (const auto* p = shape.payload_as<shape_polyline>(); p && p->count > 0) {
            out.points.assign(p->points, p->points + p->count);
            out.width = p->w;
            return true;
        }
        return false;
    case SHAPE_POLYGON:
        if (const auto* p = shape.payload_as<shape_polygon>(); p && p->count > 0) {
            out.points.assign(p->points, p->points + p->count);
            out.points.push_back(p->points[0]);
            return true;
        }
        return false;
    case SHAPE_ARC_POLYLINE:
        if (const auto* p = shape.payload_as<shape_arc_polyline>(); p && p->count > 0) {
            out.arcs.assign(p->vertices, p->vertices + p->count);
            out.with_arcs = true;
            out.width = p->width;
            return true;
        }
        return false;
    case SHAPE_ARC_POLYGON:
        if (const auto* p = shape.payload_as<shape_arc_polygon>(); p && p->count > 0) {
            out.arcs.assign(p->vertices, p->vertices + p->count);
            const geo_point first = arc_vertex_start_point(p->vertices[0]);
            out.arcs.push_back(arc_vertex{0.0, first.x, first.y, 0.0, 0.0, 0.0});
            out.with_arcs = true;
            return true;
        }
        return false;
    default:
        return false;  // points, circles and stroked arcs stay as they are
    }
}

// Calls run(previous, start) for every straight run of an arc path, and
// arc(v) for every arc, in order.
template <class Run, class Arc>
void walk_arc_path(const std::vector<arc_vertex>& path, Run run, Arc arc) {
    geo_point previous{};
    for (size_t i = 0; i < path.size(); ++i) {
        const arc_vertex& v = path[i];
        const bool plain = arc_vertex_is_plain(v);
        const geo_point start = plain ? geo_point{v.x, v.y} : arc_vertex_start_point(v);
        if (i > 0) run(previous, start);
        if (plain) {
            previous = start;
            continue;
        }
        arc(v);
        previous = arc_vertex_end_point(v);
    }
}

double planned_dashes(const dash_path& path, double dash, double gap) {
    double n = 0.0;
    if (path.with_arcs) {
        walk_arc_path(
            path.arcs, [&](geo_point p, geo_point q) { n += planned_dashes(p, q, dash, gap); },
            [](const arc_vertex&) {});
    } else {
        for (size_t i = 1; i < path.points.size(); ++i) n += planned_dashes(path.points[i - 1], path.points[i], dash, gap);
    }
    return n;
}

// One run: split when longer than a dash, else one dash over the whole run.
void cut_run(geo_point p, geo_point q, double dash, double gap, std::vector<dash_segment>& out) {
    if (dash < run_length(p, q))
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
// gives fewer than two dashes is left as it is. Paths of points and arcs:
// straight runs cut, arcs kept whole.
void cut_path(const dash_path& path, double dash, double gap, std::vector<shape_value>& out) {
    if (!path.with_arcs) {
        if (path.points.size() < 2) return;
        std::vector<dash_segment> dashes;
        for (size_t i = 1; i < path.points.size(); ++i) cut_run(path.points[i - 1], path.points[i], dash, gap, dashes);
        if (dashes.size() >= 2) append_tracks(dashes, path.width, out);
        return;
    }
    walk_arc_path(
        path.arcs,
        [&](geo_point p, geo_point q) {
            std::vector<dash_segment> dashes;
            cut_run(p, q, dash, gap, dashes);
            append_tracks(dashes, path.width, out);
        },
        [&](const arc_vertex& v) {
            shape_value arc;
            arc.set_arc(path.width, {v.x, v.y}, v.diameter, v.start_angle, v.end_angle);
            out.push_back(std::move(arc));
        });
}

}  // namespace

bool split_segment_dashes(geo_point p, geo_point q, double dash, double gap, std::vector<dash_segment>& out) {
    if (!dash_pattern_valid(dash, gap)) return false;
    const double len = run_length(p, q);
    const double n = std::trunc(len / (dash + gap));
    if (!(n + 1.0 <= dash_max_count)) return false;
    const double m = (len - n * gap) / (n + 1.0);
    // Every planned dash is cut, the last one ending exactly at q.
    for (double k = 0; k <= n; k += 1.0) {
        const double from = k * (m + gap);
        const geo_point a = toward(p, q, from, len);
        const geo_point b = k == n ? q : toward(p, q, from + m, len);
        out.push_back({a, b});
    }
    return true;
}

bool shape_cut_dashes(const shape_value& shape, double dash, double gap, std::vector<shape_value>& out) {
    if (!dash_pattern_valid(dash, gap)) return false;
    dash_path path;
    if (!dash_path_of(shape, dash, path)) return true;
    if (!(planned_dashes(path, dash, gap) <= dash_max_count)) return false;
    cut_path(path, dash, gap, out);
    return true;
}

bool Tbase_shapeEx::cut_dashes(double dash, double gap) {
    if (!dash_pattern_valid(dash, gap)) return false;
    // Every shape is checked before the first is cut, so a refusal leaves
    // the whole list as it was.
    for (const shape_value& shape : shapes_) {
        dash_path path;
        if (dash_path_of(shape, dash, path) && !(planned_dashes(path, dash, gap) <= dash_max_count)) return false;
    }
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
    return true;
}

}  // namespace dova::boardcore

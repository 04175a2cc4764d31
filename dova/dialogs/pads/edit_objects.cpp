/*
 * Keeps a deep copy of the objects being edited and works out their boxes, angles and positions.
 * Load copies the records and the arrays their kinds read; computed entries get their arrays
 * through OwnPoints and OwnArcs, and Working hands out the list that the working field selects.
 * Source arrays and computed ones lie in separate blocks, so a new Load leaves the computed ones
 * in place while Clear frees both. The free functions keep no state.
 */
#include "dialogs/pads/edit_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tools/arc_points.h"
#include "tools/plane_geometry.h"

namespace {

// The arrays an entry of this kind reads, with their lengths.
bool reads_points(int32_t kind) {
    // Only the magnitude counts, so a record tagged -k reads the same array as one tagged k.
    const int32_t k = std::abs(kind);
    return k == host_kind_polygon || k == host_kind_point_list || k == host_kind_place_polygon;
}
bool reads_arcs(int32_t kind) { return std::abs(kind) == host_kind_curve; }

void grow(geo_rect& box, double x, double y) {
    box.x1 = std::min(box.x1, x);
    box.y1 = std::min(box.y1, y);
    box.x2 = std::max(box.x2, x);
    box.y2 = std::max(box.y2, y);
}

}  // namespace

// The lists are emptied before records is read, so records must not point into this set's own
// sources.
void TmpEditObjSet::Load(const TmpEditEntry* records, int32_t count) {
    sources.clear();
    source_points_.clear();
    source_arcs_.clear();
    if (records != nullptr && count > 0) {
        sources.assign(records, records + count);
        for (TmpEditEntry& e : sources) {
            // The record is packed: its pointers are read into aligned locals.
            const std::size_t n = e.count > 0 ? static_cast<std::size_t>(e.count) : 0;
            const geo_point* points = e.points;
            const arc_vertex* arcs = e.arcs;
            // A kind that does not read the array gets null, so no loaded entry keeps a pointer
            // into the caller's memory. count is left as it was, so readers must test the pointer
            // too.
            e.points = reads_points(e.kind) && points && n > 0
                           ? source_points_.emplace_back(points, points + n).data()
                           : nullptr;
            e.arcs = reads_arcs(e.kind) && arcs && n > 0 ? source_arcs_.emplace_back(arcs, arcs + n).data() : nullptr;
        }
    }
    working = working_list::sources;
    position = {};
    angle = 0.0;
}

void TmpEditObjSet::Clear() {
    sources.clear();
    working = working_list::none;
    hasSingle = false;
    hasDerived = false;
    derived.clear();
    results.clear();
    point_blocks_.clear();
    arc_blocks_.clear();
    source_points_.clear();
    source_arcs_.clear();
}

geo_point* TmpEditObjSet::OwnPoints(std::span<const geo_point> points) {
    if (points.empty()) return nullptr;
    return point_blocks_.emplace_back(points.begin(), points.end()).data();
}

arc_vertex* TmpEditObjSet::OwnArcs(std::span<const arc_vertex> arcs) {
    if (arcs.empty()) return nullptr;
    return arc_blocks_.emplace_back(arcs.begin(), arcs.end()).data();
}

// The spans refer to the set's own members and hold only until the chosen list changes. The choice
// rests on working alone; hasSingle and hasDerived are not consulted.
std::span<const TmpEditEntry> TmpEditObjSet::Working() const {
    switch (working) {
    case working_list::sources: return sources;
    case working_list::single: return {&single, 1};
    case working_list::derived: return derived;
    case working_list::results: return results;
    case working_list::none: break;
    }
    return {};
}

geo_rect GetBounds(const TmpEditEntry& o) {
    geo_rect box = geo_rect_empty;
    // size is a full diameter or width: a round of size 2 at (5, 5) gives the box 4, 4, 6, 6.
    const double r = o.size / 2;
    switch (std::abs(o.kind)) {
    case host_kind_round:
        grow(box, o.x1 - r, o.y1 - r);
        grow(box, o.x1 + r, o.y1 + r);
        break;
    case host_kind_rect:
        grow(box, o.x1, o.y1);
        grow(box, o.x2, o.y2);
        break;
    case host_kind_track:
        for (const geo_point p : {geo_point{o.x1, o.y1}, geo_point{o.x2, o.y2}}) {
            grow(box, p.x - r, p.y - r);
            grow(box, p.x + r, p.y + r);
        }
        break;
    case host_kind_polygon:
        if (o.count >= 3 && o.points)
            for (int32_t i = 0; i < o.count; ++i) grow(box, o.points[i].x, o.points[i].y);
        break;
    case host_kind_curve: {
        if (o.count < 1 || !o.arcs) break;
        const std::size_t n = static_cast<std::size_t>(o.count);
        std::vector<geo_point> buffer(n * dova::tools::arc_node_max_points);
        const std::size_t got = dova::tools::ArcPathToPoints({o.arcs, n}, buffer);
        if (got >= 2)
            for (std::size_t i = 0; i < got; ++i) grow(box, buffer[i].x, buffer[i].y);
        break;
    }
    case host_kind_point_list:
        if (o.points)
            for (int32_t i = 0; i < o.count; ++i) {
                grow(box, o.points[i].x - r, o.points[i].y - r);
                grow(box, o.points[i].x + r, o.points[i].y + r);
            }
        break;
    default: break;
    }
    return box;
}

// fmod first brings a finite angle within one turn, so the loops run at most twice: 270 and -90
// both become 90, and 179.995 becomes -0.005, which the lower limit lets stand.
double FoldSizeAngle(double angle) {
    if (!std::isfinite(angle)) return 0.0;
    angle = std::fmod(angle, 360.0);
    while (angle > 179.99) angle -= 180.0;
    while (angle < -0.01) angle += 180.0;
    return angle;
}

// For example (1, 0) turned by 90 and moved by (2, 3) gives (2, 4).
geo_point TurnAndMove(geo_point p, double angle, geo_point offset) {
    if (std::fabs(angle) > 1e-5) {
        const double a = angle * dova::tools::deg_to_rad;
        const double c = std::cos(a), s = std::sin(a);
        p = {p.x * c - p.y * s, p.x * s + p.y * c};
    }
    return {p.x + offset.x, p.y + offset.y};
}

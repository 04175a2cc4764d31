#include "clip_engine.h"
#include "ring_nesting.h"

#include <polyclipping/clipper.hpp>

#include <cmath>

namespace polyclip {
namespace {

using ClipperLib::Path;
using ClipperLib::Paths;

// Round joins are cut into chords no further than this from the true arc
// [micro-inch]: 0.0005 mm, the chord error of the arc flattening upstream.
constexpr double arc_tolerance = 19.685039370078743;
constexpr double miter_limit = 2.0;

Path to_clipper(const std::vector<int_point>& pts) {
    Path p;
    p.reserve(pts.size());
    for (const auto& q : pts) p.emplace_back(q.x, q.y);
    return p;
}

// Every path counter-clockwise, so overlapping paths add up under the
// non-zero rule instead of cancelling.
Path normalised(const std::vector<int_point>& pts) {
    Path p = to_clipper(pts);
    if (!ClipperLib::Orientation(p)) ClipperLib::ReversePath(p);
    return p;
}

void push(const ClipperLib::PolyNode& node, polygon_set& out) {
    if (node.Contour.empty()) return;
    std::vector<double> xy;
    xy.reserve(node.Contour.size() * 2);
    for (const auto& p : node.Contour) {
        xy.push_back(static_cast<double>(p.X));
        xy.push_back(static_cast<double>(p.Y));
    }
    out.polygons.push_back(std::move(xy));
    out.holes.push_back(node.IsHole() ? 1 : 0);
}

// An outer contour, then its holes, then the islands inside those.
void emit_outer(const ClipperLib::PolyNode& outer, polygon_set& out) {
    push(outer, out);
    for (const ClipperLib::PolyNode* hole : outer.Childs) push(*hole, out);
    for (const ClipperLib::PolyNode* hole : outer.Childs)
        for (const ClipperLib::PolyNode* island : hole->Childs) emit_outer(*island, out);
}

// Offsets of one path keep the clipper's tree: it is small, and nesting
// comes free with it.
polygon_set from_tree(const ClipperLib::PolyTree& tree) {
    polygon_set out;
    for (const ClipperLib::PolyNode* outer : tree.Childs) emit_outer(*outer, out);
    return out;
}

// Clipping results come back as flat paths: the clipper's own tree output
// pairs every split ring with every other ring, quadratic on large unions.
// The holes are given their owners afterwards.
polygon_set run(ClipperLib::ClipType op, const Paths& subject, const Paths& clip) {
    ClipperLib::Clipper c;
    c.PreserveCollinear(true);
    c.AddPaths(subject, ClipperLib::ptSubject, true);
    c.AddPaths(clip, ClipperLib::ptClip, true);
    Paths rings;
    c.Execute(op, rings, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return nest_rings(std::move(rings));
}

// Solid paths counter-clockwise and oriented ones as given, hole paths
// counter-clockwise apart.
void split_paths(const path_set& set, Paths& solid, Paths& holes) {
    for (const auto& e : set.paths) {
        if (!e.present) continue;
        if (e.kind == path_kind::oriented)
            solid.push_back(to_clipper(e.points));
        else
            (e.kind == path_kind::hole ? holes : solid).push_back(normalised(e.points));
    }
}

// The region of a set as oriented output paths (outers positive, holes
// negative), ready to be combined again under the non-zero rule.
Paths region_paths(const path_set& set) {
    Paths solid, holes;
    split_paths(set, solid, holes);
    ClipperLib::Clipper c;
    c.PreserveCollinear(true);
    c.AddPaths(solid, ClipperLib::ptSubject, true);
    c.AddPaths(holes, ClipperLib::ptClip, true);
    Paths out;
    c.Execute(ClipperLib::ctDifference, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return out;
}

}  // namespace

bool to_int_path(std::span<const double> xy, std::vector<int_point>& out) {
    out.clear();
    out.reserve(xy.size() / 2);
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        const double x = xy[i], y = xy[i + 1];
        if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > max_coordinate || std::abs(y) > max_coordinate)
            return false;
        out.push_back({std::llround(x), std::llround(y)});
    }
    return true;
}

bool add_path(path_set& set, int32_t index, std::span<const double> xy, path_kind kind) {
    if (index < 0 || index >= set.capacity) return false;
    if (static_cast<size_t>(index) >= set.paths.size()) set.paths.resize(static_cast<size_t>(index) + 1);
    auto& e = set.paths[static_cast<size_t>(index)];
    if (!to_int_path(xy, e.points)) {
        e = {};
        return false;
    }
    e.kind = kind;
    e.present = true;
    return true;
}

polygon_set union_of(const path_set& set) {
    Paths solid, holes;
    split_paths(set, solid, holes);
    return run(ClipperLib::ctDifference, solid, holes);
}

polygon_set subtract(const path_set& a, const path_set& b) {
    return run(ClipperLib::ctDifference, region_paths(a), region_paths(b));
}

polygon_set common_area(const path_set& a, const path_set& b) {
    return run(ClipperLib::ctIntersection, region_paths(a), region_paths(b));
}

polygon_set offset(std::span<const double> xy, double delta, int32_t join) {
    std::vector<int_point> pts;
    if (!to_int_path(xy, pts) || !std::isfinite(delta) || std::abs(delta) > max_coordinate) return {};
    const ClipperLib::JoinType jt = join == 1 ? ClipperLib::jtRound
                                    : join == 2 ? ClipperLib::jtMiter
                                                : ClipperLib::jtSquare;
    ClipperLib::ClipperOffset co(miter_limit, arc_tolerance);
    co.AddPath(to_clipper(pts), jt, ClipperLib::etClosedPolygon);
    ClipperLib::PolyTree tree;
    co.Execute(tree, delta);
    return from_tree(tree);
}

}  // namespace polyclip

#include "union/tree_union.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "frame/clip_ops.h"
#include "list/primitives.h"
#include "union/box_grid.h"
#include "union/merge_pool.h"

namespace polycalc {
namespace {

struct union_job {
    const merge_node* root = nullptr;
    std::vector<calc_shape*> clears;
};

bool merge_node_job(merge_node& node, void* context) {
    const auto& job = *static_cast<const union_job*>(context);
    return merge_node_rings(node, &node == job.root ? shape_set(job.clears) : shape_set());
}

clip_box ring_box(std::span<const double> xy) {
    clip_box b;
    for (size_t i = 0; i + 1 < xy.size(); i += 2) b.add(xy[i], xy[i + 1]);
    return b;
}

// Evaluates the tree in post-order on this thread.
bool run_serially(merge_tree& tree, union_job& job) {
    for (auto& n : tree.nodes) n->state = 0;
    bool ok = true;
    for (auto& n : tree.nodes) {
        n->state = 1;
        ok = merge_node_job(*n, &job);
        n->state = 2;
        if (!ok) break;
    }
    return ok;
}

}  // namespace

bool merge_node_rings(merge_node& node, shape_set clears) {
    const polyclip_table* clip = outside().polyclip();
    if (!clip) return false;
    std::vector<clip_ring> from_children;
    for (merge_node* child : {node.left, node.right}) {
        if (!child) continue;
        if (child->state != 2) std::fputs("err\tERRRROR ERR\r\n", stdout);
        if (from_children.empty())
            from_children = std::move(child->rings);
        else
            std::move(child->rings.begin(), child->rings.end(), std::back_inserter(from_children));
        child->rings.clear();
        child->rings.shrink_to_fit();
    }

    // The node's own outlines, flattened here so that the work spreads over
    // the workers; their arcs stay with the node until the root reads them.
    struct outline {
        std::vector<double> xy;
        uint8_t kind;
    };
    std::vector<outline> own;
    own.reserve(node.own.size() + clears.size());
    std::vector<geo_point> points;
    auto flatten = [&](const calc_shape* s) {
        points.clear();
        calc_shape_clip_outline(*s, points, node.arcs);
        if (points.size() >= 2) own.push_back({to_clip_units(points), s->tag < 0 ? clip_hole_path : clip_solid_path});
    };
    for (const calc_shape* s : node.own) flatten(s);
    for (const calc_shape* s : clears) flatten(s);

    // The children's results are disjoint (the split keeps their shapes
    // apart), so a piece (an outer contour and its holes) that no outline of
    // this node reaches is part of the union as it is.
    std::vector<clip_box> reach;
    reach.reserve(own.size());
    for (const auto& o : own) reach.push_back(ring_box(o.xy));
    const box_grid grid(reach);
    std::vector<clip_ring> kept, to_clip;
    for (size_t i = 0; i < from_children.size();) {
        size_t end = i + 1;
        while (end < from_children.size() && from_children[end].hole) ++end;
        auto& to = grid.any_overlaps(ring_box(from_children[i].xy)) ? to_clip : kept;
        for (; i < end; ++i) to.push_back(std::move(from_children[i]));
    }
    from_children = {};
    if (to_clip.empty() && own.empty()) {
        node.rings = std::move(kept);
        return true;
    }

    void* result = nullptr;
    {
        clip_handle clipper(clip->create(static_cast<int32_t>(to_clip.size() + own.size())), clip->destroy);
        if (!clipper.get()) return false;
        int32_t index = 0;
        for (const auto& r : to_clip)
            clip->add(clipper.get(), index++, r.xy.data(), static_cast<int32_t>(r.xy.size() / 2), clip_oriented_path);
        to_clip = {};
        for (const auto& o : own)
            clip->add(clipper.get(), index++, o.xy.data(), static_cast<int32_t>(o.xy.size() / 2), o.kind);
        own = {};
        result = clip->outpol(clipper.get());
    }
    if (!result) return false;
    clip_handle guard(result, clip->destroy_ex);
    node.rings = std::move(kept);
    for_each_result_polygon(*clip, result, [&](std::span<const double> xy, int32_t, bool hole) {
        node.rings.push_back({std::vector<double>(xy.begin(), xy.end()), hole});
    });
    return true;
}

bool tree_union_rings(shape_set shapes, merge_pool* pool, std::vector<clip_ring>& rings, arc_registry& arcs) {
    if (!outside().polyclip()) return false;
    std::vector<calc_shape*> darks;
    union_job job;
    for (calc_shape* s : shapes) (s->tag < 0 ? job.clears : darks).push_back(s);
    merge_tree tree;
    job.root = &make_merge_tree(tree, darks, union_leaf_size, union_tree_start_depth(darks.size()));
    const bool pooled = pool && pool->workers() >= 2;
    if (!(pooled ? pool->run(tree, merge_node_job, &job) : run_serially(tree, job))) return false;
    size_t arc_count = 0;
    for (const auto& n : tree.nodes) arc_count += n->arcs.arcs.size();
    arcs.arcs.reserve(arcs.arcs.size() + arc_count);
    for (auto& n : tree.nodes) {
        std::move(n->arcs.arcs.begin(), n->arcs.arcs.end(), std::back_inserter(arcs.arcs));
        n->arcs = {};
    }
    rings = std::move(tree.root().rings);
    return true;
}

bool tree_union(shape_set shapes, calc_list& dest, merge_pool* pool, size_t min_points) {
    std::vector<clip_ring> rings;
    arc_registry arcs;
    if (!tree_union_rings(shapes, pool, rings, arcs)) return false;
    const bool pooled = pool && pool->workers() >= 2;
    std::vector<arc_vertex> scratch;
    if (!pooled) {
        // Built apart and moved over at the end, so a failure writes nothing.
        calc_list out;
        out.tag = dest.tag, out.attr1 = dest.attr1, out.attr2 = dest.attr2;
        for (size_t k = 0; k < rings.size(); ++k) {
            append_result_polygon(rings[k].xy, static_cast<int32_t>(k), rings[k].hole, &arcs, out, min_points,
                                  scratch);
            rings[k].xy = {};
        }
        dest.shapes.reserve(dest.shapes.size() + out.shapes.size());
        for (auto& s : out.shapes) dest.shapes.push_back(std::move(s));
        dest.tag = out.tag;
        return true;
    }
    // Numbered by position in the root's rings, holes negative.
    std::vector<shape_ptr> outers, holes;
    for (size_t k = 0; k < rings.size(); ++k) {
        shape_ptr s = result_polygon_shape(rings[k].xy, &arcs, scratch);
        const int32_t number = static_cast<int32_t>(k + 1);
        s->tag = rings[k].hole ? -number : number;
        (rings[k].hole ? holes : outers).push_back(std::move(s));
        rings[k].xy = {};
    }
    dest.shapes.reserve(dest.shapes.size() + outers.size() + holes.size());
    for (auto& s : outers) dest.shapes.push_back(std::move(s));
    for (auto& s : holes) dest.shapes.push_back(std::move(s));
    return true;
}

}  // namespace polycalc

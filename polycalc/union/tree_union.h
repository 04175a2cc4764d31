#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "list/arc_rebuild.h"
#include "list/calc_list.h"
#include "union/union.h"

// The merge-tree union. Nodes pass their results up as polyclip's rings, on
// the micro-inch grid and without arc rebuilding; arcs are rebuilt once, at
// the root, against the arcs of every shape. A node's result therefore
// re-enters the clipper exactly as the clipper gave it, and the tree gives
// the same point set as one clipper call over all shapes.
namespace polycalc {

class merge_pool;
struct merge_node;

// One ring of a union result [micro-inch]: outer contours counter-clockwise,
// holes clockwise, each outer contour followed by its holes.
struct clip_ring {
    std::vector<double> xy;
    bool hole = false;
};

// Unions the node's own shapes, its children's rings and `clears` (cut out of
// everything) into the node's rings. Child rings that no shape of the node
// reaches are passed on untouched. The node's own arcs go to its registry.
bool merge_node_rings(merge_node& node, shape_set clears);

// The rings of the union through a merge tree (see tree_union), before arcs
// are rebuilt, and the arcs of every shape added to `arcs`.
bool tree_union_rings(shape_set shapes, merge_pool* pool, std::vector<clip_ring>& rings, arc_registry& arcs);

// The union of the shapes through a merge tree, on the pool when it has 2 or
// more workers, else node after node on the calling thread.
// On the pool the result holds every outer contour first, then every hole,
// numbered by position, attribute words 0 (dest's tag is kept). On the
// calling thread it comes as a single union gives it: each outer contour
// followed by its holes, numbered through append_result_polygon with dest's
// attribute words. False, with dest unchanged, when the union failed.
bool tree_union(shape_set shapes, calc_list& dest, merge_pool* pool, size_t min_points);

}  // namespace polycalc

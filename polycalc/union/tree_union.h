#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/large_block.h"
#include "list/calc_list.h"
#include "union/box_grid.h"
#include "union/union.h"
#include "union/union_progress.h"

// The merge-tree union. Nodes pass their results up as polyclip's rings, on
// the micro-inch grid and without arc rebuilding, so a node's result
// re-enters the clipper exactly as the clipper gave it, and the tree gives
// the point set of one clipper call over all shapes. A piece (an outer ring
// and its holes) that no shape merged further up can reach will not change
// again: its arcs are rebuilt at that node, against the arcs of the shapes
// around it, and only the rebuilt shapes travel on. So no registry of every
// arc of the union is ever held, and the rebuilding spreads over the workers.
namespace polycalc {

class merge_pool;

// One ring of a union result: outer contours counter-clockwise, holes
// clockwise, each outer contour followed by its holes.
struct clip_ring {
    std::vector<double> xy;  // [micro-inch]; freed once the ring is rebuilt into arcs
    // The box of xy, taken once when the ring is made: a piece that rises
    // unsettled through the tree is looked at by every node on its way.
    clip_box box;
    bool hole = false;
    // Once its piece can no longer change: settled, with the elements of the
    // rebuilt arc polygon (none: the ring stays a point polygon of xy), and
    // the ring's point count, which decides its tag as for a raw ring. Shapes
    // are made only when the whole union is done: made as pieces settle,
    // their flattened points would sit among the nodes' short-lived buffers
    // and keep the heap from shrinking.
    // The arcs sit in blocks of many rings (see tree_union.cpp), not in a
    // vector per ring.
    bool settled = false;
    std::span<const arc_vertex> arcs;
    size_t points = 0;
    // The block holding the arcs (the node's, or a run's of the root): the
    // block is freed once every ring pointing into it is made a shape.
    static constexpr uint32_t no_block = UINT32_MAX;
    uint32_t block = no_block;
};

// The rings a node hands up. Near the root of a million shapes a node's
// list holds hundreds of thousands of rings, tens of megabytes made afresh
// at every level: on large pages that is a fault per 2 MB, not per 4 KB.
using ring_list = std::vector<clip_ring, large_block_allocator<clip_ring>>;

// The rings of the union through a merge tree (see tree_union), none of
// them rebuilt.
bool tree_union_rings(shape_set shapes, merge_pool* pool, std::vector<clip_ring>& rings);

// The union of the shapes through a merge tree, on the pool when it has 2 or
// more workers, else node after node on the calling thread.
// On the pool the result holds every outer contour first, then every hole,
// numbered by position, attribute words 0 (dest's tag is kept). On the
// calling thread it comes as a single union gives it: each outer contour
// followed by its holes, numbered as append_result_polygon numbers them, with
// dest's attribute words. False, with dest unchanged, when the union failed
// or the progress stopped it. Progress counts the shapes of merged nodes and
// is reported at least every interval of the progress while the union works
// (a single clipper call is not broken up).
bool tree_union(shape_set shapes, calc_list& dest, merge_pool* pool, size_t min_points,
                const union_progress* progress = nullptr);

}  // namespace polycalc

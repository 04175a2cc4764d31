#include "union/tree_union.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>

#include "common/large_block.h"
#include "frame/clip_ops.h"
#include "list/arc_rebuild.h"
#include "list/primitives.h"
#include "union/box_grid.h"
#include "union/merge_pool.h"

namespace polycalc {
namespace {

// How far a shape's clip outline may lie outside the box of its exact
// outline [micro-inch]: the clipper rounds each point to the grid.
constexpr double outline_box_margin = 2.0;
// Steps of quick work between two looks at the progress.
constexpr size_t checkpoint_stride = 1024;

// Gives a vector's memory back. `v = {}` would not: it picks the
// initializer-list assignment, which empties the vector but keeps its
// capacity, so every ring's points would stay allocated to the end.
template <class T, class A> void release(std::vector<T, A>& v) { std::vector<T, A>().swap(v); }

clip_box ring_box(std::span<const double> xy) {
    clip_box b;
    for (size_t i = 0; i + 1 < xy.size(); i += 2) b.add(xy[i], xy[i + 1]);
    return b;
}

// A box holding the shape's clip outline [micro-inch]; empty when the shape
// has a coordinate that is not finite (the clipper refuses those).
clip_box outline_box(const calc_shape& s, std::vector<geo_point>& scratch) {
    clip_box b;
    if (s.type == CALC_ROUND || s.type == CALC_RECT || s.type == CALC_LINE) {
        const calc_box c = calc_shape_box(s);
        b = {c.xmin * clip_units_per_inch, c.ymin * clip_units_per_inch, c.xmax * clip_units_per_inch,
             c.ymax * clip_units_per_inch};
    } else {
        scratch.clear();
        calc_shape_clip_points(s, scratch);
        for (const auto& p : scratch) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {};
            b.add(p.x * clip_units_per_inch, p.y * clip_units_per_inch);
        }
    }
    if (!std::isfinite(b.xmin) || !std::isfinite(b.ymin) || !std::isfinite(b.xmax) || !std::isfinite(b.ymax))
        return {};
    b.xmin -= outline_box_margin, b.ymin -= outline_box_margin;
    b.xmax += outline_box_margin, b.ymax += outline_box_margin;
    return b;
}

// True when the point lies inside the ring (crossing count); the caller
// knows it is not on the ring.
bool inside_ring(std::span<const double> xy, double x, double y) {
    bool in = false;
    const size_t n = xy.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
        if ((yi > y) != (yj > y) && x < xj + (y - yj) / (yi - yj) * (xi - xj)) in = !in;
    }
    return in;
}

// Groups of items joined by links, directly or through other items.
class item_groups {
public:
    explicit item_groups(size_t n) : parent_(n) {
        for (size_t i = 0; i < n; ++i) parent_[i] = i;
    }
    void join(size_t a, size_t b) {
        a = find(a), b = find(b);
        if (a != b) parent_[std::max(a, b)] = std::min(a, b);
    }
    // Per item, its group's number: 0, 1, ... in the order of first items.
    std::vector<size_t> numbers() {
        std::vector<size_t> group(parent_.size());
        size_t groups = 0;
        for (size_t i = 0; i < parent_.size(); ++i) {
            const size_t r = find(i);
            group[i] = r == i ? groups++ : group[r];
        }
        return group;
    }

private:
    size_t find(size_t i) {
        while (parent_[i] != i) i = parent_[i] = parent_[parent_[i]];
        return i;
    }
    std::vector<size_t> parent_;  // a group's root is its lowest item
};

// Calls f(first, end) for each piece of rings: an outer ring and the holes
// that follow it.
template <class Rings, class F>
void for_each_piece(Rings& rings, F&& f) {
    for (size_t i = 0; i < rings.size();) {
        size_t end = i + 1;
        while (end < rings.size() && rings[end].hole) ++end;
        f(i, end);
        i = end;
    }
}

// Boxes of shapes with a grid over them; the boxes stay where the grid
// found them.
struct box_index {
    std::vector<clip_box> boxes;
    std::unique_ptr<box_grid> grid;
    void build() { grid = std::make_unique<box_grid>(boxes); }
    // The same in steps; false when go_on stopped it.
    bool build(const std::function<bool()>& go_on) {
        grid = box_grid::make(boxes, go_on);
        return grid != nullptr;
    }
    // The same in runs side by side.
    bool build(const job_runner& run, size_t ways) {
        grid = box_grid::make(boxes, run, ways);
        return grid != nullptr;
    }
};

// Runs job(i) for i below count on the pool's workers, as nodes of a tree
// without edges. False when a job answered false.
bool run_on_pool(merge_pool& pool, size_t count, union_monitor& monitor, std::function<bool(size_t)> job) {
    merge_tree jobs;
    for (size_t i = 0; i < count; ++i) {
        jobs.nodes.push_back(std::make_unique<merge_node>());
        jobs.nodes.back()->id = static_cast<uint32_t>(i);
    }
    const auto call = [](merge_node& n, void* context) {
        return (*static_cast<std::function<bool(size_t)>*>(context))(n.id);
    };
    return pool.run(jobs, call, &job, &monitor);
}

// Shapes boxed, or made from rings, in runs of this many, one run per pool
// job.
constexpr size_t shapes_per_job = 4096;

// Nodes whose reach grids one pool job builds.
constexpr size_t nodes_per_reach_job = 64;

// Shapes one registering job registers: enough that each of its arrays
// outgrows a large page and is mapped on large pages, not taken from the
// worker's heap 4 KB page by 4 KB page.
constexpr size_t shapes_per_register_job = 8192;
// A piece near this many shapes has its arcs registered and its point keys
// sorted on all workers (a pour is one piece near every shape).
constexpr size_t shapes_to_spread = 2 * shapes_per_register_job;

// The arcs of the rings settled at one node, held to the end of the union:
// the root's block of a pour is tens of megabytes, grown as its rings are
// rebuilt, so it lies on large pages.
using arc_block = std::vector<arc_vertex, large_block_allocator<arc_vertex>>;

struct union_job {
    explicit union_job(union_monitor& m) : monitor(m) {}
    union_monitor& monitor;
    merge_tree* tree = nullptr;
    const merge_node* root = nullptr;
    std::vector<calc_shape*> clears;
    // Per node id, the clear shapes it cuts (see place_clears).
    std::vector<std::vector<calc_shape*>> node_clears;
    // Rebuild arcs of pieces that can no longer change; without it every
    // ring reaches the root raw.
    bool rebuild = false;
    // Every shape, in input order, and where its outline lies: the arcs a
    // piece is rebuilt against, registered in the order a single union
    // registers them.
    shape_set shapes;
    box_index shape_index;
    // Per node id, for nodes with children: the outlines the node merges
    // itself (the root's include the clear shapes). A piece that none of
    // its ancestors' outlines reaches is passed up unchanged to the root.
    std::vector<box_index> reach;
    // Per node id, the arcs of the rings settled there, in one block: held
    // to the end of the union, so one allocation per node rather than one
    // per ring keeps them from peppering the heap that each clipper call
    // allocates its short-lived points from (scattered, they slowed every
    // later call several-fold at a million shapes). The runs of rings that
    // the workers rebuild together at the root add a block each, after the
    // nodes'.
    std::vector<arc_block>* arc_blocks = nullptr;
    // With a pool the root's pieces are settled after the tree's run, when
    // every worker is free to share the work of a piece near most shapes.
    merge_pool* pool = nullptr;
};

bool reached_further_up(const union_job& job, const merge_node& node, const clip_box& box) {
    for (const merge_node* a = node.parent; a; a = a->parent) {
        const box_index& r = job.reach[a->id];
        if (r.grid && r.grid->any_overlaps(box)) return true;
    }
    return false;
}

struct rebuild_scratch {
    std::vector<size_t> near;
    // Of `near`, the shapes whose outline box holds a vertex of the piece,
    // and the map of the cells that hold one (see shapes_at_vertices).
    std::vector<size_t> at_vertices;
    std::vector<uint8_t> cells;
    std::vector<geo_point> points;
    std::vector<arc_vertex> arcs;
    arc_registry registry;
    // The node's settled arcs, and per settled ring where its arcs start.
    arc_block block;
    std::vector<std::pair<clip_ring*, size_t>> starts;
};

// Rebuilds the arcs of the rings of one piece against the arcs of the
// shapes whose outlines reach its box: every registered point a ring's
// vertex can equal lies in that box. `union_points` is the count of points
// the whole union registers, known at the root; without it a piece near
// fewer than 3 registered points is left raw (false), as only the whole
// count decides whether it keeps the clipper's point polygon. False also
// when the union is to stop, the piece then left part settled.
job_runner pool_runner(const union_job& job, merge_pool& pool) {
    return [&job, &pool](size_t count, const std::function<bool(size_t)>& f) {
        return run_on_pool(pool, count, job.monitor, f) && job.monitor.checkpoint();
    };
}

// Runs f(i) for every i below count: from inside a merge on a pool, shared
// with the workers that wait for a node meanwhile; else one after another.
// False when one answered false.
bool share_out(const union_job& job, size_t count, const std::function<bool(size_t)>& f) {
    if (job.pool && count > 1) return job.pool->share(count, f);
    for (size_t i = 0; i < count; ++i)
        if (!f(i)) return false;
    return true;
}

// Registers the near shapes' arcs in runs on the pool, each in a registry of
// its own, then appends those in order: the registry a single thread fills.
bool register_near_on_pool(const union_job& job, rebuild_scratch& sc, merge_pool& pool) {
    const size_t runs = (sc.near.size() + shapes_per_register_job - 1) / shapes_per_register_job;
    std::vector<arc_registry> parts(runs);
    const bool ok = run_on_pool(pool, runs, job.monitor, [&](size_t j) {
        std::vector<geo_point> points;
        const size_t first = j * shapes_per_register_job;
        const size_t end = std::min(sc.near.size(), first + shapes_per_register_job);
        for (size_t i = first; i < end; ++i) {
            if ((i - first) % checkpoint_stride == 0) {
                if (!job.monitor.checkpoint()) return false;
                parts[j].reserve_for_rest(i - first, end - first);
            }
            points.clear();
            calc_shape_clip_outline(*job.shapes[sc.near[i]], points, parts[j]);
        }
        return true;
    });
    return ok && join_registries(sc.registry, parts, pool_runner(job, pool));
}

// Rebuilds ring r of a piece, appending its arcs to `block` and where they
// start to `starts`; a ring left without arcs keeps its points.
void rebuild_ring(const arc_registry& reg, rebuild_marks& marks, clip_ring& r, std::vector<arc_vertex>& arcs,
                  arc_block& block, std::vector<std::pair<clip_ring*, size_t>>& starts) {
    r.settled = true;
    r.points = r.xy.size() / 2;
    rebuild_arcs(reg, marks, r.xy, arcs);
    if (arcs.empty()) return;
    starts.emplace_back(&r, block.size());
    block.insert(block.end(), arcs.begin(), arcs.end());
    release(r.xy);
}

// Rebuilds the rings of a piece in runs on the pool, each run with marks of
// its own against the one registry: the rings come out as rebuilt one after
// another. Each run's arcs stay in a block of their own, appended to the
// union's blocks (nothing else touches them while the root is settled).
bool rebuild_rings_on_pool(const union_job& job, std::span<clip_ring> piece, const arc_registry& reg,
                           merge_pool& pool) {
    // Runs of about equal points, a few per worker: the outer ring of a
    // pour has far more points than any of its holes.
    size_t total = 0;
    for (const clip_ring& r : piece) total += r.xy.size() / 2;
    const size_t wanted = 4 * pool.workers();
    std::vector<size_t> run_starts{0};
    for (size_t i = 0, points = 0; i < piece.size(); ++i) {
        points += piece[i].xy.size() / 2;
        if (i + 1 < piece.size() && points * wanted >= total * run_starts.size()) run_starts.push_back(i + 1);
    }
    run_starts.push_back(piece.size());
    struct run_arcs {
        arc_block block;
        std::vector<std::pair<clip_ring*, size_t>> starts;
    };
    std::vector<run_arcs> runs(run_starts.size() - 1);
    const bool ok = run_on_pool(pool, runs.size(), job.monitor, [&](size_t j) {
        rebuild_marks marks;
        std::vector<arc_vertex> arcs;
        for (size_t i = run_starts[j]; i < run_starts[j + 1]; ++i) {
            if ((i - run_starts[j]) % checkpoint_stride == 0 && !job.monitor.checkpoint()) return false;
            rebuild_ring(reg, marks, piece[i], arcs, runs[j].block, runs[j].starts);
        }
        return true;
    });
    if (!ok) return false;
    std::vector<arc_block>& blocks = *job.arc_blocks;
    blocks.reserve(blocks.size() + runs.size());
    for (run_arcs& run : runs) {
        const auto id = static_cast<uint32_t>(blocks.size());
        // Moving a block keeps its memory where the rings' arcs point.
        arc_block& block = blocks.emplace_back(std::move(run.block));
        for (size_t i = 0; i < run.starts.size(); ++i) {
            const size_t end = i + 1 < run.starts.size() ? run.starts[i + 1].second : block.size();
            run.starts[i].first->arcs = std::span(block).subspan(run.starts[i].second, end - run.starts[i].second);
            run.starts[i].first->block = id;
        }
    }
    return job.monitor.checkpoint();
}

// Of the shapes `near` a piece (positions into `boxes`, ascending), those
// whose outline box holds a vertex of one of its rings, in the same order,
// into `out`. A rebuild matches a ring's vertices to registered points
// exactly, and every point a shape registers lies in its outline box, so a
// shape holding no vertex registers arcs that no vertex takes: without
// them the piece is rebuilt as with them, arc numbers aside, and those keep
// their order. The box of a long piece holds many shapes that lie beside
// it. A map of cells over the piece's box marks the cells holding a vertex;
// a shape is kept when its box covers a marked cell, so it may still hold
// none, but never one that holds a vertex is left out. `cells` is scratch.
void shapes_at_vertices(std::span<const clip_ring> piece, const clip_box& box, std::span<const clip_box> boxes,
                        std::span<const size_t> near, std::vector<uint8_t>& cells, std::vector<size_t>& out) {
    out.clear();
    // About as fine as the shapes near a small piece; at most 64 cells a
    // side, square cells along the longer side of the box.
    constexpr double cells_along = 64;
    const double side = std::max(box.xmax - box.xmin, box.ymax - box.ymin) / cells_along;
    if (near.size() < 2 || !(side > 0) || !std::isfinite(side)) {
        out.assign(near.begin(), near.end());
        return;
    }
    const double per_unit = 1 / side;
    const auto columns = static_cast<size_t>(std::floor((box.xmax - box.xmin) * per_unit)) + 1;
    const auto rows = static_cast<size_t>(std::floor((box.ymax - box.ymin) * per_unit)) + 1;
    // The same rounding for vertices and box sides: a vertex inside a box
    // lands in a cell between those of the box's sides.
    const auto cell = [&](double v, double low, size_t count) { return cell_along((v - low) * per_unit, count); };
    cells.assign(columns * rows, 0);
    for (const clip_ring& r : piece)
        for (size_t i = 0; i + 1 < r.xy.size(); i += 2)
            cells[cell(r.xy[i + 1], box.ymin, rows) * columns + cell(r.xy[i], box.xmin, columns)] = 1;
    for (const size_t k : near) {
        const clip_box& b = boxes[k];
        const size_t x0 = cell(b.xmin, box.xmin, columns), x1 = cell(b.xmax, box.xmin, columns);
        const size_t y0 = cell(b.ymin, box.ymin, rows), y1 = cell(b.ymax, box.ymin, rows);
        bool holds = false;
        for (size_t y = y0; y <= y1 && !holds; ++y)
            for (size_t x = x0; x <= x1 && !holds; ++x) holds = cells[y * columns + x] != 0;
        if (holds) out.push_back(k);
    }
}

// Registers the arcs of the shapes, in the order given; false when the
// union is to stop.
bool register_shapes(const union_job& job, std::span<const size_t> shapes, rebuild_scratch& sc) {
    arc_registry& reg = sc.registry;
    for (size_t i = 0; i < shapes.size(); ++i) {
        // A pour is one piece near every shape of the union.
        if (i % checkpoint_stride == 0) {
            if (!job.monitor.checkpoint()) return false;
            reg.reserve_for_rest(i, shapes.size());
        }
        sc.points.clear();
        calc_shape_clip_outline(*job.shapes[shapes[i]], sc.points, reg);
    }
    return true;
}

bool rebuild_piece(const union_job& job, std::span<clip_ring> piece, std::optional<size_t> union_points,
                   rebuild_scratch& sc, merge_pool* pool) {
    arc_registry& reg = sc.registry;
    reg.clear();
    const clip_box& box = piece.front().box;
    job.shape_index.grid->overlapping(box, sc.near);
    const bool spread = pool && sc.near.size() >= shapes_to_spread;
    if (spread) {
        if (!register_near_on_pool(job, sc, *pool) ||
            !build_arc_point_keys(reg, pool_runner(job, *pool), pool->workers()))
            return false;
    } else {
        shapes_at_vertices(piece, box, job.shape_index.boxes, sc.near, sc.cells, sc.at_vertices);
        if (union_points && !job.shapes.empty()) {
            // At the root the points of the whole union are known: room for
            // this piece's share at once, so that the registry of a piece
            // near many shapes is not grown, and copied, step after step.
            const double share =
                static_cast<double>(sc.at_vertices.size()) / static_cast<double>(job.shapes.size());
            const auto points = static_cast<size_t>(static_cast<double>(*union_points) * share * 1.125);
            if (points > reg.points.capacity()) reg.reserve(reg.arcs.capacity(), points);
        }
        if (!register_shapes(job, sc.at_vertices, sc)) return false;
        // Below the root fewer than 3 registered points leave the piece raw;
        // that count is of every shape near the piece, so it is taken whole
        // when the shapes at its vertices give fewer.
        if (!union_points && reg.point_count() < 3 && sc.at_vertices.size() < sc.near.size()) {
            reg.clear();
            if (!register_shapes(job, sc.near, sc)) return false;
        }
    }
    const size_t here = reg.point_count();
    if (!union_points && here < 3) return false;
    if (!spread && !build_arc_point_keys(reg, [&] { return job.monitor.checkpoint(); })) return false;
    reg.points_elsewhere = union_points ? *union_points - std::min(*union_points, here) : 0;
    if (spread) return rebuild_rings_on_pool(job, piece, reg, *pool);
    for (size_t i = 0; i < piece.size(); ++i) {
        if (i % checkpoint_stride == 0 && !job.monitor.checkpoint()) return false;
        rebuild_ring(reg, reg.marks, piece[i], sc.arcs, sc.block, sc.starts);
    }
    return true;
}

// Moves the node's settled arcs into its block and points their rings at
// them; each node writes only its own block.
void store_settled_arcs(const merge_node& node, const union_job& job, rebuild_scratch& sc) {
    arc_block& block = (*job.arc_blocks)[node.id];
    // Moved, not copied: the root's block of a pour is tens of megabytes.
    block = std::move(sc.block);
    for (size_t i = 0; i < sc.starts.size(); ++i) {
        const size_t end = i + 1 < sc.starts.size() ? sc.starts[i + 1].second : block.size();
        sc.starts[i].first->arcs = std::span(block).subspan(sc.starts[i].second, end - sc.starts[i].second);
        sc.starts[i].first->block = node.id;
    }
}

// Shapes of a node flattened by one job, and pieces handed up to a node
// that one job looks at: the jobs are shared out.
constexpr size_t shapes_per_flatten_run = 32;
constexpr size_t pieces_per_reach_run = 2048;

// Pieces of a node settled by one job, each job with a registry of its own;
// the jobs of a node near the root are shared out.
constexpr size_t pieces_per_settle_run = 64;

// Rebuilds the pieces of the node's rings that nothing further up reaches;
// at the root, all that are left. With a pool the root's pieces are settled
// by its workers (called after the tree's run), and a piece near most shapes
// by all of them at once; elsewhere the runs of pieces are shared out from
// inside the node's merge. Each piece is rebuilt against the arcs near it
// alone, so the runs give what one registry refilled piece after piece
// gives. False when the union is to stop.
bool settle_pieces(merge_node& node, const union_job& job, merge_pool* pool) {
    const bool at_root = &node == job.root;
    std::optional<size_t> union_points;
    if (at_root) {
        union_points = 0;
        for (const auto& n : job.tree->nodes) *union_points += n->arc_points;
    }
    std::vector<std::pair<size_t, size_t>> pieces;
    for_each_piece(node.rings, [&](size_t first, size_t end) {
        if (!node.rings[first].settled) pieces.emplace_back(first, end);
    });
    const size_t runs = std::max<size_t>(1, (pieces.size() + pieces_per_settle_run - 1) / pieces_per_settle_run);
    std::vector<rebuild_scratch> scratch(runs);
    // Pieces near enough shapes to be settled by all workers wait for them.
    std::vector<std::vector<size_t>> widespread(runs);
    const auto settle_run = [&](size_t j) {
        rebuild_scratch& sc = scratch[j];
        for (size_t p = j * pieces_per_settle_run, end = std::min(pieces.size(), p + pieces_per_settle_run); p < end;
             ++p) {
            const auto [first, last] = pieces[p];
            const clip_box& box = node.rings[first].box;
            if (!at_root && reached_further_up(job, node, box)) continue;
            if (pool) {
                job.shape_index.grid->overlapping(box, sc.near);
                if (sc.near.size() >= shapes_to_spread) {
                    widespread[j].push_back(p);
                    continue;
                }
            }
            rebuild_piece(job, std::span(node.rings).subspan(first, last - first), union_points, sc, nullptr);
            if (!job.monitor.checkpoint()) return false;
        }
        return true;
    };
    bool go_on = pool ? run_on_pool(*pool, runs, job.monitor, settle_run) : share_out(job, runs, settle_run);
    // The runs' arcs in one block, in the order of the runs.
    rebuild_scratch& all = scratch[0];
    for (size_t j = 1; j < runs; ++j) {
        const size_t offset = all.block.size();
        all.block.insert(all.block.end(), scratch[j].block.begin(), scratch[j].block.end());
        for (const auto& [ring, start] : scratch[j].starts) all.starts.emplace_back(ring, start + offset);
        scratch[j] = rebuild_scratch();
    }
    store_settled_arcs(node, job, all);
    for (const auto& run : widespread)
        for (const size_t p : run) {
            if (!go_on) break;
            const auto [first, last] = pieces[p];
            rebuild_scratch sc;
            rebuild_piece(job, std::span(node.rings).subspan(first, last - first), union_points, sc, pool);
            go_on = job.monitor.checkpoint();
        }
    return go_on;
}

// The outlines that reach a piece: those crossing or touching its outer
// ring, or lying inside it. The box of a long piece holds many outlines that
// do neither. An outline box that meets no edge's box lies wholly inside or
// wholly outside the ring, so one of its points decides. `hit` is all zero
// on entry and on return.
void outlines_reaching(const clip_ring& ring, const box_grid& grid, std::span<const clip_box> reach,
                       std::vector<char>& hit, std::vector<size_t>& near, std::vector<size_t>& out) {
    out.clear();
    grid.overlapping(ring.box, near);
    const std::span<const double> outer = ring.xy;
    if (near.empty()) return;
    std::vector<size_t> at_edge;
    const size_t n = outer.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        clip_box e;
        e.add(outer[2 * i], outer[2 * i + 1]);
        e.add(outer[2 * j], outer[2 * j + 1]);
        grid.overlapping(e, at_edge);
        for (const size_t k : at_edge) hit[k] = 1;
    }
    for (const size_t k : near)
        if (hit[k] || inside_ring(outer, reach[k].xmin, reach[k].ymin)) out.push_back(k);
    // Every edge lies in the piece's box, so every hit is in `near`.
    for (const size_t k : near) hit[k] = 0;
}

double ring_area(std::span<const double> xy) {
    double sum = 0;
    const size_t n = xy.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++) sum += xy[2 * j] * xy[2 * i + 1] - xy[2 * i] * xy[2 * j + 1];
    return std::abs(sum) / 2;
}

bool box_holds(const clip_box& outer, const clip_box& inner) {
    return inner.xmin >= outer.xmin && inner.xmax <= outer.xmax && inner.ymin >= outer.ymin &&
           inner.ymax <= outer.ymax;
}

// Gives holes that sat out a clip back to the outer rings of its result:
// each to the smallest outer ring holding it (the largest candidate is not
// tested: it holds the hole when no smaller one does), after that ring's own
// holes. A hole no ring holds, which cannot happen as nothing touched it,
// stays at the end rather than being lost.
std::vector<clip_ring> with_holes_back(std::vector<clip_ring>&& rings, std::vector<clip_ring>&& holes) {
    if (holes.empty()) return std::move(rings);
    std::vector<size_t> outers;
    std::vector<clip_box> boxes;
    for (size_t i = 0; i < rings.size(); ++i)
        if (!rings[i].hole) outers.push_back(i), boxes.push_back(rings[i].box);
    std::vector<double> areas(outers.size(), -1);
    const box_grid grid(boxes);
    constexpr size_t none = static_cast<size_t>(-1);
    std::vector<size_t> owner(holes.size(), none);  // position in outers
    std::vector<size_t> near;
    for (size_t h = 0; h < holes.size(); ++h) {
        const clip_box& hb = holes[h].box;
        grid.overlapping(hb, near);
        std::erase_if(near, [&](size_t o) { return !box_holds(boxes[o], hb); });
        for (const size_t o : near)
            if (areas[o] < 0) areas[o] = ring_area(rings[outers[o]].xy);
        std::sort(near.begin(), near.end(),
                  [&](size_t a, size_t b) { return areas[a] < areas[b] || (areas[a] == areas[b] && a < b); });
        for (size_t k = 0; k < near.size(); ++k) {
            if (k + 1 == near.size() || inside_ring(rings[outers[near[k]]].xy, holes[h].xy[0], holes[h].xy[1])) {
                owner[h] = near[k];
                break;
            }
        }
    }
    std::vector<std::vector<size_t>> attached(outers.size());
    for (size_t h = 0; h < holes.size(); ++h)
        if (owner[h] != none) attached[owner[h]].push_back(h);
    std::vector<clip_ring> out;
    out.reserve(rings.size() + holes.size());
    size_t o = 0;
    for_each_piece(rings, [&](size_t first, size_t end) {
        for (size_t i = first; i < end; ++i) out.push_back(std::move(rings[i]));
        if (rings[first].hole) return;  // holes ahead of any outer ring
        for (const size_t h : attached[o]) out.push_back(std::move(holes[h]));
        ++o;
    });
    for (size_t h = 0; h < holes.size(); ++h)
        if (owner[h] == none) out.push_back(std::move(holes[h]));
    return out;
}

// Items that are clipped together: reached pieces (0 .. pieces-1) with the
// outlines that reach them (pieces + outline), and outlines whose boxes
// meet. Groups come in the order of their first item, items ascending.
std::vector<std::vector<size_t>> clip_groups(size_t pieces, std::span<const std::pair<size_t, size_t>> links,
                                             std::span<const clip_box> reach, const box_grid& grid) {
    item_groups joined(pieces + reach.size());
    for (const auto& [p, k] : links) joined.join(p, pieces + k);
    std::vector<size_t> near;
    for (size_t k = 0; k < reach.size(); ++k) {
        grid.overlapping(reach[k], near);
        for (const size_t m : near) joined.join(pieces + k, pieces + m);
    }
    const std::vector<size_t> number = joined.numbers();
    std::vector<std::vector<size_t>> groups;
    for (size_t i = 0; i < number.size(); ++i) {
        if (number[i] == groups.size()) groups.emplace_back();
        groups[number[i]].push_back(i);
    }
    return groups;
}

// Unions the node's own shapes, its children's rings and, at the root, the
// clear shapes (cut out of everything) into the node's rings. Child pieces
// that no shape of the node reaches are passed on untouched.
bool merge_node_rings(merge_node& node, const union_job& job) {
    const polyclip_table* clip = outside().polyclip();
    if (!clip || !job.monitor.checkpoint()) return false;
    const shape_set clears(job.node_clears[node.id]);
    ring_list from_children;
    for (merge_node* child : {node.left, node.right}) {
        if (!child) continue;
        if (from_children.empty())
            from_children = std::move(child->rings);
        else
            std::move(child->rings.begin(), child->rings.end(), std::back_inserter(from_children));
        release(child->rings);
    }

    // The node's own outlines, flattened here so that the work spreads over
    // the workers.
    struct outline {
        std::vector<double> xy;
        uint8_t kind;
    };
    // In runs shared out, joined in order: near the root a node holds
    // hundreds of shapes, and every other worker waits for it.
    const size_t own_count = node.own.size() + clears.size();
    const size_t flatten_runs = (own_count + shapes_per_flatten_run - 1) / shapes_per_flatten_run;
    std::vector<std::vector<outline>> flattened(flatten_runs);
    std::vector<size_t> run_points(flatten_runs, 0);
    const auto flatten_run = [&](size_t j) {
        std::vector<geo_point> points;
        for (size_t i = j * shapes_per_flatten_run, end = std::min(own_count, i + shapes_per_flatten_run); i < end;
             ++i) {
            const calc_shape* s = i < node.own.size() ? node.own[i] : clears[i - node.own.size()];
            points.clear();
            run_points[j] += calc_shape_clip_points(*s, points);
            if (points.size() >= 2)
                flattened[j].push_back({to_clip_units(points), s->tag < 0 ? clip_hole_path : clip_solid_path});
        }
        return true;
    };
    share_out(job, flatten_runs, flatten_run);
    std::vector<outline> own;
    own.reserve(own_count);
    node.arc_points = 0;
    for (size_t j = 0; j < flatten_runs; ++j) {
        node.arc_points += run_points[j];
        std::move(flattened[j].begin(), flattened[j].end(), std::back_inserter(own));
    }
    release(flattened);

    // The children's results are disjoint (the split keeps their shapes
    // apart), so a piece that no outline of this node reaches is part of
    // the union as it is; a rebuilt piece is one that nothing reaches.
    std::vector<clip_box> reach;
    reach.reserve(own.size());
    for (const auto& o : own) {
        // The clipper rounds the outline's points to the grid.
        clip_box b = ring_box(o.xy);
        b.xmin -= 1, b.ymin -= 1, b.xmax += 1, b.ymax += 1;
        reach.push_back(b);
    }
    const box_grid grid(reach);
    ring_list kept;
    std::vector<clip_ring> to_clip;
    std::vector<size_t> piece_starts;  // per reached piece, its outer ring in to_clip
    // Holes of reached pieces that no outline reaches, per reached piece:
    // they come out of the clip as they went in, so they sit it out (a pour
    // is one piece with thousands of holes) and rejoin its result.
    std::vector<std::vector<clip_ring>> aside;
    std::vector<std::pair<size_t, size_t>> links;  // (reached piece, outline)
    // Which pieces the outlines reach, found in runs shared out: near the
    // root of a million shapes the children hand up hundreds of thousands
    // of pieces. Per run, the reached pieces in order with their outlines,
    // and per ring of a reached piece whether an outline may meet it.
    std::vector<std::pair<size_t, size_t>> ranges;
    for_each_piece(from_children, [&](size_t first, size_t end) { ranges.emplace_back(first, end); });
    const size_t find_runs = (ranges.size() + pieces_per_reach_run - 1) / pieces_per_reach_run;
    struct reached {
        size_t piece;
        size_t first_link, end_link;  // into links
    };
    std::vector<std::vector<reached>> found(find_runs);
    std::vector<std::vector<size_t>> found_links(find_runs);
    std::vector<char> hole_reached(from_children.size(), 0);
    const auto find_run = [&](size_t j) {
        if (!job.monitor.checkpoint()) return false;
        std::vector<size_t> near, reaching;
        std::vector<char> hit(own.size(), 0);
        for (size_t p = j * pieces_per_reach_run, end = std::min(ranges.size(), p + pieces_per_reach_run); p < end;
             ++p) {
            const auto [first, last] = ranges[p];
            if (from_children[first].settled) continue;
            outlines_reaching(from_children[first], grid, reach, hit, near, reaching);
            if (reaching.empty()) continue;
            auto& links_here = found_links[j];
            found[j].push_back({p, links_here.size(), links_here.size() + reaching.size()});
            links_here.insert(links_here.end(), reaching.begin(), reaching.end());
            for (size_t i = first + 1; i < last; ++i)
                hole_reached[i] = grid.any_overlaps(from_children[i].box);
        }
        return true;
    };
    if (!share_out(job, find_runs, find_run)) return false;
    kept.reserve(from_children.size());
    for (size_t j = 0, next = 0; j < find_runs; ++j) {
        for (const reached& r : found[j]) {
            // The pieces before it that nothing reaches are kept as they are.
            for (; next < r.piece; ++next)
                for (size_t i = ranges[next].first; i < ranges[next].second; ++i)
                    kept.push_back(std::move(from_children[i]));
            const auto [first, last] = ranges[r.piece];
            for (size_t l = r.first_link; l < r.end_link; ++l) links.emplace_back(piece_starts.size(), found_links[j][l]);
            piece_starts.push_back(to_clip.size());
            to_clip.push_back(std::move(from_children[first]));
            auto& sitting_out = aside.emplace_back();
            for (size_t i = first + 1; i < last; ++i)
                (hole_reached[i] ? to_clip : sitting_out).push_back(std::move(from_children[i]));
            next = r.piece + 1;
        }
        if (j + 1 == find_runs)
            for (; next < ranges.size(); ++next)
                for (size_t i = ranges[next].first; i < ranges[next].second; ++i)
                    kept.push_back(std::move(from_children[i]));
    }
    release(from_children);
    piece_starts.push_back(to_clip.size());
    const size_t pieces = piece_starts.size() - 1;

    // Groups apart from each other are clipped each on its own, so a sweep
    // line crosses only the edges of its group. With no reached piece (a
    // leaf, for one) the outlines go in one call.
    std::vector<std::vector<size_t>> groups;
    if (pieces > 0) {
        groups = clip_groups(pieces, links, reach, grid);
    } else if (!own.empty()) {
        groups.emplace_back(own.size());
        for (size_t k = 0; k < own.size(); ++k) groups[0][k] = k;
    }
    // Groups are clipped apart from each other, so they are shared out;
    // their results join in the order of the groups.
    const auto clip_group = [&](const std::vector<size_t>& members, std::vector<clip_ring>& out) {
        if (!job.monitor.checkpoint()) return false;
        int32_t paths = 0;
        for (const size_t i : members)
            paths += static_cast<int32_t>(i < pieces ? piece_starts[i + 1] - piece_starts[i] : 1);
        void* result = nullptr;
        {
            clip_handle clipper(clip->create(paths), clip->destroy);
            if (!clipper.get()) return false;
            int32_t index = 0;
            for (const size_t i : members) {
                if (i < pieces) {
                    for (size_t k = piece_starts[i]; k < piece_starts[i + 1]; ++k) {
                        clip_ring& r = to_clip[k];
                        clip->add(clipper.get(), index++, r.xy.data(), static_cast<int32_t>(r.xy.size() / 2),
                                  clip_oriented_path);
                        release(r.xy);
                    }
                } else {
                    outline& o = own[i - pieces];
                    clip->add(clipper.get(), index++, o.xy.data(), static_cast<int32_t>(o.xy.size() / 2), o.kind);
                    release(o.xy);
                }
            }
            result = clip->outpol(clipper.get());
        }
        if (!result) return false;
        clip_handle guard(result, clip->destroy_ex);
        for_each_result_polygon(*clip, result, [&](std::span<const double> xy, int32_t, bool hole) {
            clip_ring r;
            r.xy.assign(xy.begin(), xy.end());
            r.box = ring_box(xy);
            r.hole = hole;
            out.push_back(std::move(r));
        });
        std::vector<clip_ring> back;
        for (const size_t i : members) {
            if (i >= pieces) break;  // pieces come first in a group
            std::move(aside[i].begin(), aside[i].end(), std::back_inserter(back));
            release(aside[i]);
        }
        out = with_holes_back(std::move(out), std::move(back));
        return true;
    };
    std::vector<std::vector<clip_ring>> clipped(groups.size());
    if (!share_out(job, groups.size(), [&](size_t g) { return clip_group(groups[g], clipped[g]); })) return false;
    for (auto& out : clipped) {
        std::move(out.begin(), out.end(), std::back_inserter(kept));
        release(out);
    }
    node.rings = std::move(kept);
    const bool root_later = &node == job.root && job.pool;
    if (job.rebuild && !root_later && !settle_pieces(node, job, nullptr)) return false;
    job.monitor.advance(node.own.size() + clears.size());
    return true;
}

bool merge_node_job(merge_node& node, void* context) {
    return merge_node_rings(node, *static_cast<const union_job*>(context));
}

// Evaluates the tree in post-order on this thread.
bool run_serially(merge_tree& tree, union_job& job) {
    for (auto& n : tree.nodes) n->state = 0;
    for (auto& n : tree.nodes) {
        n->state = 1;
        const bool ok = merge_node_job(*n, &job);
        n->state = 2;
        if (!ok) return false;
    }
    return job.monitor.checkpoint();
}

// Gives each clear shape to the lowest node whose subtree holds every dark
// shape its outline may meet. No dark shape merged elsewhere comes near it,
// so cutting it there takes away what cutting it out of the whole union
// would; a pour's clearances are then cut by the leaves, on all workers, not
// all at the root in one clipper call. A clear meeting no dark shape is cut
// at the root. False when the union is to stop.
bool place_clears(merge_tree& tree, union_job& job) {
    job.node_clears.assign(tree.nodes.size(), {});
    if (job.clears.empty()) return true;
    // Nodes come children first, so from the root down a parent's depth is
    // known before its children's.
    std::vector<uint32_t> depth(tree.nodes.size(), 0);
    for (size_t i = tree.nodes.size(); i-- > 0;) {
        const merge_node& n = *tree.nodes[i];
        if (n.parent) depth[n.id] = depth[n.parent->id] + 1;
    }
    const auto common = [&](const merge_node* a, const merge_node* b) {
        while (depth[a->id] > depth[b->id]) a = a->parent;
        while (depth[b->id] > depth[a->id]) b = b->parent;
        while (a != b) a = a->parent, b = b->parent;
        return a;
    };
    // The clears are far fewer than the dark shapes: each dark shape looks
    // up the clears it may meet.
    box_index clear_index;
    std::vector<geo_point> scratch;
    for (const calc_shape* s : job.clears) clear_index.boxes.push_back(outline_box(*s, scratch));
    clear_index.build();
    std::vector<const merge_node*> at(job.clears.size(), nullptr);
    std::vector<size_t> near;
    size_t seen = 0;
    for (const auto& n : tree.nodes) {
        for (const calc_shape* s : n->own) {
            if (++seen % checkpoint_stride == 0 && !job.monitor.checkpoint()) return false;
            clear_index.grid->overlapping(outline_box(*s, scratch), near);
            for (const size_t c : near) at[c] = at[c] ? common(at[c], n.get()) : n.get();
        }
    }
    for (size_t c = 0; c < job.clears.size(); ++c)
        job.node_clears[(at[c] ? at[c] : job.root)->id].push_back(job.clears[c]);
    return job.monitor.checkpoint();
}

// Splits the shapes into a tree and prepares what the nodes look up. False
// when the union is to stop.
bool plan(merge_tree& tree, union_job& job, shape_set shapes, bool rebuild, merge_pool* pool) {
    std::vector<calc_shape*> darks;
    for (calc_shape* s : shapes) (s->tag < 0 ? job.clears : darks).push_back(s);
    job.tree = &tree;
    // Splitting a million shapes takes seconds on one thread.
    const job_runner run = pool ? pool_runner(job, *pool) : job_runner();
    job.root = make_merge_tree(tree, darks, union_leaf_size, union_tree_start_depth(darks.size()), run,
                               pool ? pool->workers() : 1, [&] { return job.monitor.checkpoint(); });
    if (!job.root || !job.monitor.checkpoint()) return false;
    job.rebuild = rebuild;
    job.shapes = shapes;
    for (size_t i = 0; i < tree.nodes.size(); ++i) tree.nodes[i]->id = static_cast<uint32_t>(i);
    if (!place_clears(tree, job)) return false;
    if (!rebuild) return true;
    // Runs f(j) for j below count: side by side when there is a pool.
    const auto in_runs = [&](size_t count, const std::function<bool(size_t)>& f) {
        if (run && count > 1) return run(count, f);
        for (size_t j = 0; j < count; ++j)
            if (!f(j)) return false;
        return true;
    };
    // Each shape's outline box.
    job.shape_index.boxes.resize(shapes.size());
    const auto box_run = [&](size_t j) {
        std::vector<geo_point> scratch;
        for (size_t i = j * shapes_per_job, end = std::min(shapes.size(), i + shapes_per_job); i < end; ++i) {
            if (i % checkpoint_stride == 0 && !job.monitor.checkpoint()) return false;
            job.shape_index.boxes[i] = outline_box(*shapes[i], scratch);
        }
        return true;
    };
    if (!in_runs((shapes.size() + shapes_per_job - 1) / shapes_per_job, box_run)) return false;
    if (!(run ? job.shape_index.build(run, pool->workers())
              : job.shape_index.build([&] { return job.monitor.checkpoint(); })))
        return false;
    // The outlines each node with children merges itself, looked up by the
    // pieces below it.
    job.reach.resize(tree.nodes.size());
    std::vector<const merge_node*> inner;
    for (const auto& n : tree.nodes)
        if (n->left || n->right) inner.push_back(n.get());
    const auto reach_run = [&](size_t j) {
        std::vector<geo_point> scratch;
        for (size_t k = j * nodes_per_reach_job, end = std::min(inner.size(), k + nodes_per_reach_job); k < end; ++k) {
            if (!job.monitor.checkpoint()) return false;
            const merge_node& n = *inner[k];
            box_index& r = job.reach[n.id];
            for (const calc_shape* s : n.own) r.boxes.push_back(outline_box(*s, scratch));
            for (const calc_shape* s : job.node_clears[n.id]) r.boxes.push_back(outline_box(*s, scratch));
            r.build();
        }
        return true;
    };
    if (!in_runs((inner.size() + nodes_per_reach_job - 1) / nodes_per_reach_job, reach_run)) return false;
    return job.monitor.checkpoint();
}

// `arc_blocks` holds the arcs the rings point at.
bool run_tree(shape_set shapes, merge_pool* pool, bool rebuild, union_monitor& monitor,
              ring_list& rings, std::vector<arc_block>& arc_blocks) {
    if (!outside().polyclip()) return false;
    merge_tree tree;
    union_job job(monitor);
    const bool pooled = pool && pool->workers() >= 2;
    if (!plan(tree, job, shapes, rebuild, pooled ? pool : nullptr)) return false;
    arc_blocks.assign(tree.nodes.size(), {});
    job.arc_blocks = &arc_blocks;
    if (pooled) job.pool = pool;
    if (!(pooled ? pool->run(tree, merge_node_job, &job, &monitor) : run_serially(tree, job))) return false;
    if (pooled && rebuild && !settle_pieces(tree.root(), job, pool)) return false;
    rings = std::move(tree.root().rings);
    return true;
}

// The settled rings' arcs while the rings become shapes: a node's block
// goes as soon as the last ring pointing into it is made, so the arcs and
// the shapes' copies of them are not all held at once.
class arc_block_release {
public:
    arc_block_release(std::vector<arc_block>& blocks, std::span<const clip_ring> rings)
        : blocks_(blocks), waiting_(blocks.size()) {
        for (const clip_ring& r : rings)
            if (r.block < waiting_.size()) waiting_[r.block].fetch_add(1, std::memory_order_relaxed);
    }
    // After ring r is made a shape; any thread.
    void made(const clip_ring& r) {
        if (r.block < waiting_.size() && waiting_[r.block].fetch_sub(1, std::memory_order_acq_rel) == 1)
            release(blocks_[r.block]);
    }

private:
    std::vector<arc_block>& blocks_;
    std::vector<std::atomic<uint32_t>> waiting_;  // per block, rings not yet made
};

// Ring r as a shape; its points and, with the last ring of its block, the
// block's arcs are freed.
shape_ptr settled_shape(clip_ring& r, arc_block_release& blocks) {
    shape_ptr s = r.arcs.empty() ? make_polygon(from_clip_units(r.xy)) : make_arc_polygon(r.arcs);
    release(r.xy);
    r.arcs = {};
    blocks.made(r);
    return s;
}

// Making a shape flattens its arcs for its box: at a million shapes that
// is many seconds, so on a pool the runs of rings go to the workers, as
// nodes of a tree without edges. `made` gets one shape per ring.
bool make_shapes_on_pool(ring_list& rings, merge_pool& pool, arc_block_release& blocks,
                         union_monitor& monitor, std::vector<shape_ptr>& made) {
    made.clear();
    made.resize(rings.size());
    const size_t runs = (rings.size() + shapes_per_job - 1) / shapes_per_job;
    const auto make_run = [&](size_t j) {
        const size_t first = j * shapes_per_job, end = std::min(first + shapes_per_job, rings.size());
        for (size_t k = first; k < end; ++k) {
            if (k % checkpoint_stride == 0 && !monitor.checkpoint()) return false;
            made[k] = settled_shape(rings[k], blocks);
        }
        return true;
    };
    return run_on_pool(pool, runs, monitor, make_run) && monitor.checkpoint();
}

}  // namespace

bool tree_union_rings(shape_set shapes, merge_pool* pool, std::vector<clip_ring>& rings) {
    union_monitor silent(nullptr, shapes.size());
    // Without rebuilding no ring is settled, so no ring's arcs point into
    // these blocks, which end here.
    std::vector<arc_block> no_arcs;
    ring_list list;
    if (!run_tree(shapes, pool, false, silent, list, no_arcs)) return false;
    rings.assign(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    return true;
}

bool tree_union(shape_set shapes, calc_list& dest, merge_pool* pool, size_t min_points,
                const union_progress* progress) {
    union_monitor monitor(progress, shapes.size());
    if (!monitor.report_if_due()) return false;
    ring_list rings;
    std::vector<arc_block> arc_blocks;
    if (!run_tree(shapes, pool, true, monitor, rings, arc_blocks)) return false;
    arc_block_release blocks(arc_blocks, rings);
    if (!pool || pool->workers() < 2) {
        // Built apart and moved over at the end, so a failure writes nothing.
        calc_list out;
        out.tag = dest.tag, out.attr1 = dest.attr1, out.attr2 = dest.attr2;
        for (size_t k = 0; k < rings.size(); ++k) {
            if (k % checkpoint_stride == 0 && !monitor.checkpoint()) return false;
            append_result_shape(settled_shape(rings[k], blocks), rings[k].points, static_cast<int32_t>(k),
                                rings[k].hole, out, min_points);
        }
        dest.shapes.reserve(dest.shapes.size() + out.shapes.size());
        for (auto& s : out.shapes) dest.shapes.push_back(std::move(s));
        dest.tag = out.tag;
        return true;
    }
    // Numbered by position in the root's rings, holes negative.
    std::vector<shape_ptr> made;
    if (!make_shapes_on_pool(rings, *pool, blocks, monitor, made)) return false;
    dest.shapes.reserve(dest.shapes.size() + made.size());
    for (const bool holes : {false, true}) {
        for (size_t k = 0; k < rings.size(); ++k) {
            if (rings[k].hole != holes) continue;
            const int32_t number = static_cast<int32_t>(k + 1);
            made[k]->tag = holes ? -number : number;
            dest.shapes.push_back(std::move(made[k]));
        }
    }
    return true;
}

}  // namespace polycalc

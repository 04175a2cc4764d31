#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "list/calc_list.h"
#include "list/arc_rebuild.h"
#include "sync/sync.h"
#include "union/tree_union.h"
#include "union/union.h"
#include "union/union_progress.h"

// Large unions are cut into a merge tree by splitting the shapes at the
// centre of their box: neighbouring shapes stay together, straddling shapes
// are merged at the node whose split they cross. A pool of worker threads
// evaluates the tree bottom-up, several nodes at once.
namespace polycalc {

struct merge_node {
    uint32_t id = 0;
    // 0 waiting, 1 being merged, 2 done.
    int32_t state = 0;
    merge_node* parent = nullptr;
    merge_node* left = nullptr;  // low side
    merge_node* right = nullptr; // high side
    std::vector<calc_shape*> all;
    std::vector<calc_shape*> low;
    std::vector<calc_shape*> high;
    // Merged at this node itself: the straddling shapes of a split node,
    // every shape of a leaf.
    std::vector<calc_shape*> own;
    // The node's result as shapes (the grouping engine's trees); written only
    // by the worker merging the node, read only by the one merging its parent.
    calc_list result;
    // The node's union result in the union's trees, handed up the same way.
    ring_list rings;
    // Points the arcs of the node's own shapes register.
    size_t arc_points = 0;
};

// The nodes of one tree in post-order: children before parents, the root
// last. Owns the nodes.
struct merge_tree {
    std::vector<std::unique_ptr<merge_node>> nodes;
    merge_node& root() { return *nodes.back(); }
};

struct shape_split {
    std::vector<calc_shape*> low;
    std::vector<calc_shape*> high;
    std::vector<calc_shape*> straddling;
};

// Splits at the centre of the set's box, along the axis that puts more
// shapes cleanly on both sides (y on a tie), unless the boxes of the shapes
// across that axis's line cover far more than the other's; each part keeps
// input order.
shape_split split_shapes_at_centre(shape_set shapes);

// Builds the subtree of `node`: split while the set is above the leaf size,
// depth is below 10 and both sides keep at least 11 shapes. Children are
// appended to the tree after their own subtrees. `go_on`, when given, is
// asked before each split; once it answers false nothing more is split.
void build_merge_tree(merge_tree& tree, shape_set shapes, size_t leaf_size, merge_node& node, int depth,
                      const std::function<bool()>& go_on = {});
// A root built from the whole set and appended last.
merge_node& make_merge_tree(merge_tree& tree, shape_set shapes, size_t leaf_size, int start_depth,
                            const std::function<bool()>& go_on = {});
// The tree make_merge_tree builds, node for node in the same order, with
// only what a union reads of it: each node's own shapes and its links (all,
// low and high stay empty). Each shape's box is taken once; the splits of
// large sets are shared out in runs through `run`, and the subtrees below
// them built by its jobs side by side (`run` empty: all on this thread;
// `ways` is how many threads it has). Null, with the tree unchanged, when
// `run` stopped it; once `go_on` answers false nothing more is split.
merge_node* make_merge_tree(merge_tree& tree, shape_set shapes, size_t leaf_size, int start_depth,
                            const job_runner& run, size_t ways, const std::function<bool()>& go_on = {});

// Worker threads that evaluate merge trees. Workers sleep on condition
// variables: on their start semaphore between runs, and on a node-finished
// signal while the only waiting nodes still wait for their children.
class merge_pool {
public:
    // False when the merge failed; the run goes on and reports it at the end.
    using merge_fn = bool (*)(merge_node& node, void* context);

    explicit merge_pool(size_t workers);
    ~merge_pool();
    merge_pool(const merge_pool&) = delete;
    merge_pool& operator=(const merge_pool&) = delete;

    size_t workers() const { return slots_.size(); }
    // Merges every node after its children and returns when all are done;
    // false when a merge failed. Runs of one pool are serialised. With a
    // monitor the calling thread makes its reports while it waits; the
    // merges see it stop through their context.
    bool run(merge_tree& tree, merge_fn merge, void* context, union_monitor* monitor = nullptr);
    // From inside a merge of a run: job(i) for every i below count, on this
    // thread and on the workers that have no node to merge meanwhile (near
    // the root of a tree most of them wait for one node). Returns when every
    // job is done; false when one answered false or threw.
    bool share(size_t count, const std::function<bool(size_t)>& job);

private:
    // Jobs a merge shares out; guarded by nodes_mutex_ except `next`.
    struct shared_jobs {
        const std::function<bool(size_t)>* job = nullptr;
        size_t count = 0;
        std::atomic<size_t> next{0};
        size_t done = 0;
        bool failed = false;
    };
    // Runs one job of `jobs` taken by `i`, with nodes_mutex_ held by `lock`
    // on entry and on return.
    void run_shared(shared_jobs& jobs, size_t i, std::unique_lock<std::mutex>& lock);
    // A batch with a job still to take, or null; nodes_mutex_ held.
    shared_jobs* batch_with_work();

    struct slot {
        dova::platform::semaphore start;
        dova::platform::semaphore done;
        std::thread thread;
    };
    void work();
    void stop();

    std::vector<std::unique_ptr<slot>> slots_;
    std::mutex run_mutex_;
    std::mutex nodes_mutex_;  // guards node states, the run's lists and the job below
    std::condition_variable node_finished_;
    merge_tree* tree_ = nullptr;
    // The run's nodes ready to merge, by position in the tree (a heap, the
    // first on top), each node's parent's position (no_parent: none in the
    // tree), and the nodes not yet done. A worker takes the first ready
    // node from the heap: a tree of a million shapes has thousands of
    // nodes, and looking through them all for one, under the lock, at
    // every turn of every worker held the others up for a second in all.
    static constexpr uint32_t no_parent = UINT32_MAX;
    std::vector<uint32_t> ready_;
    std::vector<uint32_t> parent_at_;
    size_t unfinished_ = 0;
    merge_fn merge_ = nullptr;
    void* context_ = nullptr;
    bool failed_ = false;
    std::vector<shared_jobs*> shared_;
    std::atomic<bool> stopping_{false};
};

// Leaves of the union's merge tree hold about this many shapes.
inline constexpr size_t union_leaf_size = 300;
inline constexpr int union_start_depth = 5;
// More workers than the tree has leaves never run at once.
inline constexpr size_t max_union_workers = 32;

// Depth the union's tree starts at: 5 (at most 32 leaves) up to 9600
// shapes, one level less for every doubling beyond. It goes below 0 (more
// than 10 levels) above 307 200 shapes: leaves of a thousand shapes and more
// cost the clipper far more than the levels that keep them small.
int union_tree_start_depth(size_t shapes);

// The union's pool, decided once per process at its first use from the
// worker-thread count: count - 1 workers when the count is 3 or more,
// otherwise no pool (null) for the rest of the process.
merge_pool* union_pool();
// A pool of count - 1 workers (at most max_workers) when the worker-thread
// count is 3 or more, else null; a count below 1 is stored back as 1.
std::unique_ptr<merge_pool> pool_for_thread_count(size_t max_workers);

// Union through the merge tree (tree_union) on the pool; without a pool of
// 2 or more workers the tree runs on the calling thread and the result is
// that of union_shape_set. The tree unions the dark shapes; each clear one
// is cut out at the lowest node that merges every dark shape it may meet,
// so that it cuts everything, as in a serial union. False, with dest
// unchanged, when the union failed.
bool parallel_union(shape_set shapes, calc_list& dest, const union_progress* progress = nullptr);
bool parallel_union(shape_set shapes, calc_list& dest, merge_pool* pool, const union_progress* progress = nullptr);

}  // namespace polycalc

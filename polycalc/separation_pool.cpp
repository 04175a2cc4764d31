/*
 * Groups touching shapes by divide and conquer: positions into the run's boxes are split at box
 * centres into a binary tree, and each node's group table is built from those of its children.
 * Nodes are stored children first, which lets a plain loop work them in order when there are no
 * threads. Otherwise workers take whichever node has both children done, with node states and the
 * current job guarded by one mutex. One condition variable serves both the workers and the caller
 * waiting in run(). The root's table ends up holding the result.
 */
#include "separation_pool.h"

#include <algorithm>
#include <cstdio>

#include "library_state.h"

namespace polycalc {
namespace {

void build_subtree(separation_tree& tree, const separation_run& run, separation_node& node,
                   std::vector<uint32_t> shapes, int depth) {
    // Splits happen at depths 1 to 9, so the tree has at most 2^9 = 512 leaves however many shapes
    // come in.
    if (shapes.size() > separation_leaf_size && depth < merge_depth_limit) {
        index_split split = split_at_centre(run, shapes);
        if (split.low.size() > merge_side_minimum && split.high.size() > merge_side_minimum) {
            // Copied, not moved: the child consumes its list below, while this node still needs
            // both sides to match its straddling shapes against.
            node.low = split.low;
            node.high = split.high;
            node.own = std::move(split.straddling);
            auto left = std::make_unique<separation_node>();
            build_subtree(tree, run, *left, std::move(split.low), depth + 1);
            node.left = left.get();
            // Appended only after the recursion has appended the child's own descendants, which
            // gives the post-order. The raw pointer stays valid as the vector grows because the
            // nodes live on the heap.
            tree.nodes.push_back(std::move(left));
            auto right = std::make_unique<separation_node>();
            build_subtree(tree, run, *right, std::move(split.high), depth + 1);
            node.right = right.get();
            tree.nodes.push_back(std::move(right));
            return;
        }
    }
    // Also reached when a split is too lopsided; shapes is still whole then, as the split only
    // read it.
    node.own = std::move(shapes);
}

struct node_job {
    separation_run* run;
};

void run_separation_node(separation_node& node, void* context) {
    separation_run& run = *static_cast<node_job*>(context)->run;
    auto table = std::make_unique<group_table>(run.group_of);
    for (separation_node* child : {node.left, node.right}) {
        if (!child) continue;
        if (child->state != 2 || !child->table) {
            std::fputs("err\tERRRROR ERR\r\n", stdout);
            if (!child->table) continue;
        }
        // The children's groups go in before the search below, so that its contacts can join
        // groups from both sides.
        table->take_groups_from(*child->table);
        child->table.reset();
    }
    find_touching_pairs(run, *table, node.own, node.low, node.high);
    node.table = std::move(table);
    // The parent needs only its own lists; the shape sets of the children
    // are no longer read.
    std::vector<uint32_t>().swap(node.low);
    // Swapping with an empty temporary releases the storage, which clear() would keep.
    std::vector<uint32_t>().swap(node.high);
    std::vector<uint32_t>().swap(node.own);
}

}  // namespace

index_split split_at_centre(const separation_run& run, std::span<const uint32_t> shapes) {
    calc_box all;
    for (const uint32_t i : shapes) all.add(run.boxes[i]);
    const double cx = (all.xmin + all.xmax) / 2, cy = (all.ymin + all.ymax) / 2;
    size_t left = 0, right = 0, below = 0, above = 0;
    for (const uint32_t i : shapes) {
        const calc_box& b = run.boxes[i];
        left += b.xmax < cx;
        right += b.xmin > cx;
        below += b.ymax < cy;
        above += b.ymin > cy;
    }
    // Compares the pairs each axis separates: 3 left and 4 right give 12, 2 below and 5 above give
    // 10, so x wins.
    const bool along_x =
        static_cast<double>(left) * static_cast<double>(right) > static_cast<double>(below) * static_cast<double>(above);
    index_split split;
    for (const uint32_t i : shapes) {
        const calc_box& b = run.boxes[i];
        // Strict comparisons send a box that touches the centre line to straddling. A low box and
        // a high box therefore never touch, and the parent need not compare the two sides.
        const bool lo = along_x ? b.xmax < cx : b.ymax < cy;
        const bool hi = along_x ? b.xmin > cx : b.ymin > cy;
        (lo ? split.low : hi ? split.high : split.straddling).push_back(i);
    }
    return split;
}

void build_separation_tree(separation_tree& tree, const separation_run& run, std::vector<uint32_t> shapes) {
    tree.nodes.clear();
    if (shapes.empty()) return;
    auto root = std::make_unique<separation_node>();
    build_subtree(tree, run, *root, std::move(shapes), separation_start_depth);
    tree.nodes.push_back(std::move(root));
}

separation_pool::separation_pool(size_t workers) {
    workers = std::min(workers, max_separation_workers);
    threads_.reserve(workers);
    try {
        for (size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { worker(); });
    } catch (...) {
        // Fewer threads than asked: the pool works with those it has.
    }
}

separation_pool::~separation_pool() {
    {
        // Set under the mutex so that a worker about to sleep cannot miss the wake-up.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (auto& t : threads_)
        if (t.joinable()) t.join();
}

// Call with mutex_ held, and mark the node running before letting go, or two workers could take
// the same one.
separation_node* separation_pool::ready_node() {
    if (!tree_) return nullptr;
    for (auto& n : tree_->nodes) {
        if (n->state != 0) continue;
        if ((!n->left || n->left->state == 2) && (!n->right || n->right->state == 2)) return n.get();
    }
    return nullptr;
}

void separation_pool::worker() {
    std::unique_lock lock(mutex_);
    for (;;) {
        separation_node* node = nullptr;
        // Sleeps between runs and while every waiting node still waits for
        // its children.
        changed_.wait(lock, [&] { return stopping_ || (node = ready_node()) != nullptr; });
        if (stopping_) return;
        node->state = 1;
        lock.unlock();
        try {
            work_(*node, context_);
        } catch (...) {
            lock.lock();
            if (!failure_) failure_ = std::current_exception();
            lock.unlock();
        }
        lock.lock();
        // Marked done even after a failure; otherwise its ancestors would never become ready and
        // run() would wait forever.
        node->state = 2;
        ++finished_;
        changed_.notify_all();
    }
}

void separation_pool::run(separation_tree& tree, node_fn work, void* context) {
    if (tree.nodes.empty()) return;
    if (threads_.empty()) {  // no thread could be started: post-order on the caller's thread
        for (auto& n : tree.nodes) {
            work(*n, context);
            n->state = 2;
        }
        return;
    }
    std::lock_guard serial(run_mutex_);
    std::unique_lock lock(mutex_);
    tree_ = &tree;
    work_ = work;
    context_ = context;
    finished_ = 0;
    failure_ = nullptr;
    changed_.notify_all();
    changed_.wait(lock, [&] { return finished_ == tree.nodes.size(); });
    // Cleared under the lock, so workers waking later find no job and leave the caller's tree
    // alone.
    tree_ = nullptr;
    const std::exception_ptr failure = failure_;
    failure_ = nullptr;
    lock.unlock();
    if (failure) std::rethrow_exception(failure);
}

separation_pool* process_separation_pool() {
    static const std::unique_ptr<separation_pool> pool = []() -> std::unique_ptr<separation_pool> {
        int32_t count = settings().worker_thread_count.load();
        if (count < 1) {
            count = 1;
            settings().worker_thread_count.store(1);
        }
        // A count of 8 gives 7 workers; 1 or 2 gives no pool.
        if (count < 3) return nullptr;
        return std::make_unique<separation_pool>(static_cast<size_t>(count - 1));
    }();
    return pool.get();
}

void separate_with_pool(separation_run& run, group_table& table, separation_pool& pool) {
    separation_tree tree;
    std::vector<uint32_t> all(run.shapes.size());
    for (uint32_t i = 0; i < all.size(); ++i) all[i] = i;
    build_separation_tree(tree, run, std::move(all));
    // May live on the stack, since run() returns only once no worker is using it.
    node_job job{&run};
    pool.run(tree, run_separation_node, &job);
    // A run without shapes builds no nodes, and root() needs at least one.
    if (tree.nodes.empty() || !tree.root().table) return;
    table.take_groups_from(*tree.root().table);
}

}  // namespace polycalc

#include "union/merge_pool.h"

#include <algorithm>
#include <cstdio>

#include "frame/library_state.h"
#include "list/primitives.h"
#include "frame/raster_search.h"

namespace polycalc {
namespace {

constexpr size_t min_side_shapes = 11;
constexpr int max_tree_depth = 10;
// 30 levels: a billion leaves, more than any count of shapes reaches.
constexpr int min_union_start_depth = -20;

bool ready(const merge_node& n) {
    return n.state == 0 && (!n.left || n.left->state == 2) && (!n.right || n.right->state == 2);
}

}  // namespace

shape_split split_shapes_at_centre(shape_set shapes) {
    const calc_box box = shapes_bounds(shapes);
    const double cx = (box.xmin + box.xmax) / 2, cy = (box.ymin + box.ymax) / 2;
    shape_split x, y;
    // Room for every shape on each side at once: a list is filled only as
    // far as it goes, so the memory never touched costs nothing, while
    // growing by doubling would copy (and first touch) each list again and
    // again on the thread that plans a union of a hundred thousand shapes.
    for (shape_split* split : {&x, &y})
        for (auto* side : {&split->low, &split->high, &split->straddling}) side->reserve(shapes.size());
    for (calc_shape* s : shapes) {
        const calc_box b = calc_shape_box(*s);
        (b.xmax < cx ? x.low : b.xmin > cx ? x.high : x.straddling).push_back(s);
        (b.ymax < cy ? y.low : b.ymin > cy ? y.high : y.straddling).push_back(s);
    }
    const double x_pairs = static_cast<double>(x.low.size()) * static_cast<double>(x.high.size());
    const double y_pairs = static_cast<double>(y.low.size()) * static_cast<double>(y.high.size());
    return x_pairs > y_pairs ? std::move(x) : std::move(y);
}

void build_merge_tree(merge_tree& tree, shape_set shapes, size_t leaf_size, merge_node& node, int depth,
                      const std::function<bool()>& go_on) {
    node.all.assign(shapes.begin(), shapes.end());
    if (shapes.size() > leaf_size && depth < max_tree_depth && (!go_on || go_on())) {
        shape_split split = split_shapes_at_centre(shapes);
        if (split.low.size() >= min_side_shapes && split.high.size() >= min_side_shapes) {
            node.low = std::move(split.low);
            node.high = std::move(split.high);
            node.own = std::move(split.straddling);
            auto left = std::make_unique<merge_node>();
            left->parent = &node;
            build_merge_tree(tree, node.low, leaf_size, *left, depth + 1, go_on);
            node.left = left.get();
            tree.nodes.push_back(std::move(left));
            auto right = std::make_unique<merge_node>();
            right->parent = &node;
            build_merge_tree(tree, node.high, leaf_size, *right, depth + 1, go_on);
            node.right = right.get();
            tree.nodes.push_back(std::move(right));
            return;
        }
    }
    node.own = node.all;
}

merge_node& make_merge_tree(merge_tree& tree, shape_set shapes, size_t leaf_size, int start_depth,
                            const std::function<bool()>& go_on) {
    auto root = std::make_unique<merge_node>();
    build_merge_tree(tree, shapes, leaf_size, *root, start_depth, go_on);
    tree.nodes.push_back(std::move(root));
    return tree.root();
}

merge_pool::merge_pool(size_t workers) {
    try {
        for (size_t i = 0; i < workers; ++i) {
            slots_.push_back(std::make_unique<slot>());
            slots_.back()->thread = std::thread([this, s = slots_.back().get()] {
                for (;;) {
                    s->start.wait();
                    if (stopping_.load()) return;
                    work();
                    s->done.post();
                }
            });
        }
    } catch (...) {
        stop();
        throw;
    }
}

merge_pool::~merge_pool() { stop(); }

void merge_pool::stop() {
    stopping_.store(true);
    for (auto& s : slots_)
        if (s->thread.joinable()) s->start.post();
    for (auto& s : slots_)
        if (s->thread.joinable()) s->thread.join();
}

void merge_pool::work() {
    std::unique_lock lock(nodes_mutex_);
    for (;;) {
        merge_node* pick = nullptr;
        bool waiting = false;
        for (auto& n : tree_->nodes) {
            if (n->state != 0) continue;
            waiting = true;
            if (ready(*n)) {
                pick = n.get();
                break;
            }
        }
        if (!waiting) return;
        if (!pick) {
            // Another worker is merging a child; its finish wakes us.
            node_finished_.wait(lock);
            continue;
        }
        pick->state = 1;
        lock.unlock();
        bool ok = false;
        try {
            ok = merge_(*pick, context_);
        } catch (...) {
        }
        lock.lock();
        if (!ok) failed_ = true;
        pick->state = 2;
        node_finished_.notify_all();
    }
}

bool merge_pool::run(merge_tree& tree, merge_fn merge, void* context, union_monitor* monitor) {
    std::lock_guard run_lock(run_mutex_);
    {
        std::lock_guard lock(nodes_mutex_);
        for (auto& n : tree.nodes) n->state = 0;
        tree_ = &tree;
        merge_ = merge;
        context_ = context;
        failed_ = false;
    }
    for (auto& s : slots_) s->start.post();
    for (auto& s : slots_) {
        if (monitor && monitor->reporting()) {
            while (!s->done.wait_for(monitor->interval())) monitor->report_if_due();
        } else {
            s->done.wait();
        }
    }
    std::lock_guard lock(nodes_mutex_);
    tree_ = nullptr;
    return !failed_;
}

std::unique_ptr<merge_pool> pool_for_thread_count(size_t max_workers) {
    auto& count = settings().worker_thread_count;
    if (count.load() < 1) count.store(1);
    const int32_t n = count.load();
    if (n < 3) return nullptr;
    try {
        return std::make_unique<merge_pool>(std::min(static_cast<size_t>(n - 1), max_workers));
    } catch (...) {
        return nullptr;  // no threads to be had: the work stays serial
    }
}

merge_pool* union_pool() {
    static std::unique_ptr<merge_pool> pool;
    static std::once_flag decided;
    std::call_once(decided, [] { pool = pool_for_thread_count(max_union_workers); });
    return pool.get();
}

int union_tree_start_depth(size_t shapes) {
    int depth = union_start_depth;
    // Leaves of thousands of crowded shapes make the clipper's hole fixing
    // quadratic; deeper trees keep leaves near the leaf size.
    for (size_t leaves = size_t{1} << (max_tree_depth - depth);
         depth > min_union_start_depth && shapes > leaves * union_leaf_size; leaves *= 2)
        --depth;
    return depth;
}

bool parallel_union(shape_set shapes, calc_list& dest, const union_progress* progress) {
    return parallel_union(shapes, dest, union_pool(), progress);
}

bool parallel_union(shape_set shapes, calc_list& dest, merge_pool* pool, const union_progress* progress) {
    if (!pool || pool->workers() < 2) return union_shape_set(shapes, dest, progress);
    return tree_union(shapes, dest, pool, 0, progress);
}

}  // namespace polycalc

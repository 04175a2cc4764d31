#include "union/merge_pool.h"

#include <algorithm>
#include <array>
#include <functional>
#include <unordered_map>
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

// How much less the boxes of the shapes across one axis's line must cover
// than the other's for that axis to win a split it makes less evenly.
constexpr double across_cover_ratio = 4;

double box_area(const calc_box& b) { return (b.xmax - b.xmin) * (b.ymax - b.ymin); }

// The areas across each line are summed in chunks of this many shapes in
// order, then chunk by chunk, by the split shape by shape and by the split
// in shared runs alike: the same sums, so the same axis and the same tree.
constexpr size_t area_chunk = 16384;

// The axis of a split at the centre (0 for x, 1 for y): the one that puts
// more pairs of shapes on opposite sides, unless the boxes of the shapes
// across its line cover several times the area that the other axis's do
// while the other still splits at least half as many pairs. The shapes
// across the line are the node's own, and the node merges every piece of
// its children that their boxes reach: a trace along each row of a pour
// crosses every line across the rows and reaches every pad, so the node
// would unite the whole pour in one call, where a line along the rows has a
// few pads across it and reaches only their neighbours.
int split_axis(const std::array<double, 2>& pairs, const std::array<double, 2>& across_area) {
    const int by_pairs = pairs[0] > pairs[1] ? 0 : 1;
    const int other = 1 - by_pairs;
    const bool covers_far_less = across_area[other] * across_cover_ratio < across_area[by_pairs];
    return covers_far_less && pairs[other] * 2 >= pairs[by_pairs] ? other : by_pairs;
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
    std::array<double, 2> across_area{0, 0}, chunk{0, 0};
    for (size_t k = 0; k < shapes.size(); ++k) {
        calc_shape* s = shapes[k];
        const calc_box b = calc_shape_box(*s);
        auto& on_x = b.xmax < cx ? x.low : b.xmin > cx ? x.high : x.straddling;
        auto& on_y = b.ymax < cy ? y.low : b.ymin > cy ? y.high : y.straddling;
        on_x.push_back(s);
        on_y.push_back(s);
        if (&on_x == &x.straddling) chunk[0] += box_area(b);
        if (&on_y == &y.straddling) chunk[1] += box_area(b);
        if ((k + 1) % area_chunk == 0 || k + 1 == shapes.size()) {
            across_area[0] += chunk[0], across_area[1] += chunk[1];
            chunk = {0, 0};
        }
    }
    const double x_pairs = static_cast<double>(x.low.size()) * static_cast<double>(x.high.size());
    const double y_pairs = static_cast<double>(y.low.size()) * static_cast<double>(y.high.size());
    return split_axis({x_pairs, y_pairs}, across_area) == 0 ? std::move(x) : std::move(y);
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

namespace {

// Builds a merge tree from the positions of the shapes in the set, with
// every shape's box taken once into one array: the splits read the boxes in
// order instead of each shape's record, which lies anywhere in memory, once
// or twice at every level.
class tree_builder {
public:
    tree_builder(shape_set shapes, size_t leaf_size, const job_runner& run, size_t ways,
                 const std::function<bool()>& go_on)
        : shapes_(shapes), leaf_size_(leaf_size), run_(run), go_on_(go_on) {
        if (run_ && ways > 1) {
            // Subtrees of about a quarter of a worker's share are built by
            // jobs of their own; the splits above them share out their runs.
            subtree_limit_ = std::max(shapes.size() / (4 * ways), min_subtree);
        }
    }

    merge_node* build(merge_tree& tree, int start_depth) {
        boxes_.resize(shapes_.size());
        const auto box_run = [&](size_t j) {
            const size_t first = j * run_length, end = std::min(shapes_.size(), first + run_length);
            for (size_t i = first; i < end; ++i) boxes_[i] = calc_shape_box(*shapes_[i]);
            return true;
        };
        if (!run_each(runs_of(shapes_.size()), box_run)) return nullptr;
        std::vector<uint32_t> all(shapes_.size());
        for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint32_t>(i);
        auto root = std::make_unique<merge_node>();
        std::vector<entry> order;
        if (!build_shared(*root, std::move(all), start_depth, order)) return nullptr;
        // The subtrees left to jobs, each into a tree of its own.
        std::vector<size_t> waiting;
        for (size_t k = 0; k < order.size(); ++k)
            if (!order[k].node) waiting.push_back(k);
        const auto subtree_job = [&](size_t j) {
            entry& e = order[waiting[j]];
            auto top = std::make_unique<merge_node>();
            build_alone(e.subtree, *top, std::move(e.items), e.depth);
            e.subtree.nodes.push_back(std::move(top));
            return true;
        };
        if (!run_each(waiting.size(), subtree_job)) return nullptr;
        for (entry& e : order) {
            if (e.node) {
                tree.nodes.push_back(std::move(e.node));
                continue;
            }
            merge_node& top = e.subtree.root();
            top.parent = e.parent;
            (e.low_side ? e.parent->left : e.parent->right) = &top;
            for (auto& n : e.subtree.nodes) tree.nodes.push_back(std::move(n));
        }
        tree.nodes.push_back(std::move(root));
        return &tree.root();
    }

private:
    // Positions of the shapes a run of a split reads or a job boxes.
    static constexpr size_t run_length = 16384;
    static constexpr size_t min_subtree = 4096;

    // A node of the tree in the order the nodes are appended: made here, or
    // a subtree still to be built by a job from `items`.
    struct entry {
        std::unique_ptr<merge_node> node;
        std::vector<uint32_t> items;
        merge_node* parent = nullptr;
        bool low_side = true;
        int depth = 0;
        merge_tree subtree;
    };

    // How a split sorts the shapes: counts per side along each axis, then
    // the positions of the chosen axis in order.
    struct side_counts {
        size_t low = 0, high = 0, straddling = 0;
    };
    struct item_split {
        std::vector<uint32_t> low, high, straddling;
    };

    static size_t runs_of(size_t n) { return (n + run_length - 1) / run_length; }

    bool run_each(size_t count, const std::function<bool(size_t)>& job) const {
        if (run_ && count > 1) return run_(count, job);
        for (size_t j = 0; j < count; ++j)
            if (!job(j)) return false;
        return true;
    }

    bool splits(size_t n, int depth) const { return n > leaf_size_ && depth < max_tree_depth && (!go_on_ || go_on_()); }

    // As split_shapes_at_centre, on positions; runs through `run_` when
    // `shared`. False when the runner stopped it.
    bool split_items(std::span<const uint32_t> items, bool shared, item_split& out) const {
        const size_t runs = shared ? runs_of(items.size()) : 1;
        const size_t length = shared ? run_length : items.size();
        const auto range = [&](size_t j) {
            return items.subspan(j * length, std::min(items.size(), (j + 1) * length) - j * length);
        };
        const auto each = [&](auto&& f) { return shared ? run_each(runs, f) : f(size_t{0}); };
        // Bounds of the boxes: minima and maxima come out the same in any order.
        std::vector<calc_box> bounds(runs);
        if (!each([&](size_t j) {
                for (const uint32_t i : range(j)) bounds[j].add(boxes_[i]);
                return true;
            }))
            return false;
        calc_box box;
        for (const calc_box& b : bounds) box.add(b);
        const double cx = (box.xmin + box.xmax) / 2, cy = (box.ymin + box.ymax) / 2;
        const auto side_x = [&](const calc_box& b) { return b.xmax < cx ? 0 : b.xmin > cx ? 1 : 2; };
        const auto side_y = [&](const calc_box& b) { return b.ymax < cy ? 0 : b.ymin > cy ? 1 : 2; };
        std::vector<std::array<side_counts, 2>> counts(runs);
        // A shared run is one chunk of the area sums; a run alone sums them
        // chunk by chunk as well.
        static_assert(run_length == area_chunk);
        std::vector<std::array<double, 2>> chunk_areas((items.size() + area_chunk - 1) / area_chunk, {0, 0});
        const auto tally = [](side_counts& c, int side) { (side == 0 ? c.low : side == 1 ? c.high : c.straddling)++; };
        if (!each([&](size_t j) {
                size_t k = j * length;
                for (const uint32_t i : range(j)) {
                    const int sx = side_x(boxes_[i]), sy = side_y(boxes_[i]);
                    tally(counts[j][0], sx);
                    tally(counts[j][1], sy);
                    auto& chunk = chunk_areas[k++ / area_chunk];
                    if (sx == 2) chunk[0] += box_area(boxes_[i]);
                    if (sy == 2) chunk[1] += box_area(boxes_[i]);
                }
                return true;
            }))
            return false;
        std::array<side_counts, 2> total{};
        for (const auto& c : counts)
            for (int a = 0; a < 2; ++a) {
                total[a].low += c[a].low, total[a].high += c[a].high, total[a].straddling += c[a].straddling;
            }
        std::array<double, 2> across_area{0, 0};
        for (const auto& chunk : chunk_areas) across_area[0] += chunk[0], across_area[1] += chunk[1];
        const double x_pairs = static_cast<double>(total[0].low) * static_cast<double>(total[0].high);
        const double y_pairs = static_cast<double>(total[1].low) * static_cast<double>(total[1].high);
        const int axis = split_axis({x_pairs, y_pairs}, across_area);
        out.low.resize(total[axis].low);
        out.high.resize(total[axis].high);
        out.straddling.resize(total[axis].straddling);
        // Each run writes its positions after those of the runs before it.
        std::vector<side_counts> at(runs);
        for (size_t j = 1; j < runs; ++j) {
            at[j].low = at[j - 1].low + counts[j - 1][axis].low;
            at[j].high = at[j - 1].high + counts[j - 1][axis].high;
            at[j].straddling = at[j - 1].straddling + counts[j - 1][axis].straddling;
        }
        return each([&](size_t j) {
            side_counts w = at[j];
            for (const uint32_t i : range(j)) {
                const int side = axis == 0 ? side_x(boxes_[i]) : side_y(boxes_[i]);
                if (side == 0)
                    out.low[w.low++] = i;
                else if (side == 1)
                    out.high[w.high++] = i;
                else
                    out.straddling[w.straddling++] = i;
            }
            return true;
        });
    }

    void set_own(merge_node& node, std::span<const uint32_t> items) const {
        node.own.resize(items.size());
        for (size_t k = 0; k < items.size(); ++k) node.own[k] = shapes_[items[k]];
    }

    // build_merge_tree on this thread.
    void build_alone(merge_tree& tree, merge_node& node, std::vector<uint32_t> items, int depth) const {
        if (splits(items.size(), depth)) {
            item_split split;
            split_items(items, false, split);
            if (split.low.size() >= min_side_shapes && split.high.size() >= min_side_shapes) {
                release_items(items);
                set_own(node, split.straddling);
                for (const bool low : {true, false}) {
                    auto child = std::make_unique<merge_node>();
                    child->parent = &node;
                    build_alone(tree, *child, std::move(low ? split.low : split.high), depth + 1);
                    (low ? node.left : node.right) = child.get();
                    tree.nodes.push_back(std::move(child));
                }
                return;
            }
        }
        set_own(node, items);
    }

    // The same for a set above the subtree limit: its split shared out, its
    // children appended to `order` or left to jobs there. False when stopped.
    bool build_shared(merge_node& node, std::vector<uint32_t> items, int depth, std::vector<entry>& order) {
        if (splits(items.size(), depth)) {
            item_split split;
            if (!split_items(items, items.size() > run_length, split)) return false;
            if (split.low.size() >= min_side_shapes && split.high.size() >= min_side_shapes) {
                release_items(items);
                set_own(node, split.straddling);
                for (const bool low : {true, false}) {
                    std::vector<uint32_t>& side = low ? split.low : split.high;
                    if (side.size() <= subtree_limit_) {
                        entry& e = order.emplace_back();
                        e.items = std::move(side);
                        e.parent = &node;
                        e.low_side = low;
                        e.depth = depth + 1;
                        continue;
                    }
                    auto child = std::make_unique<merge_node>();
                    child->parent = &node;
                    if (!build_shared(*child, std::move(side), depth + 1, order)) return false;
                    (low ? node.left : node.right) = child.get();
                    order.emplace_back().node = std::move(child);
                }
                return true;
            }
        }
        set_own(node, items);
        return true;
    }

    static void release_items(std::vector<uint32_t>& v) { std::vector<uint32_t>().swap(v); }

    shape_set shapes_;
    size_t leaf_size_;
    const job_runner& run_;
    const std::function<bool()>& go_on_;
    size_t subtree_limit_ = SIZE_MAX;
    std::vector<calc_box> boxes_;
};

}  // namespace

merge_node* make_merge_tree(merge_tree& tree, shape_set shapes, size_t leaf_size, int start_depth,
                            const job_runner& run, size_t ways, const std::function<bool()>& go_on) {
    return tree_builder(shapes, leaf_size, run, ways, go_on).build(tree, start_depth);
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
        if (ready_.empty()) {
            // Other workers are merging: help them with jobs they share,
            // or wait for a finish or a share, which wakes us. Only when
            // every node is done is the run over.
            if (shared_jobs* jobs = batch_with_work()) {
                const size_t i = jobs->next.fetch_add(1);
                if (i < jobs->count) run_shared(*jobs, i, lock);
                continue;
            }
            if (unfinished_ == 0) return;
            node_finished_.wait(lock);
            continue;
        }
        std::pop_heap(ready_.begin(), ready_.end(), std::greater<>());
        const uint32_t at = ready_.back();
        ready_.pop_back();
        merge_node* pick = tree_->nodes[at].get();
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
        --unfinished_;
        // A parent is ready once its last child is done.
        const uint32_t parent = parent_at_[at];
        if (parent != no_parent && ready(*tree_->nodes[parent])) {
            ready_.push_back(parent);
            std::push_heap(ready_.begin(), ready_.end(), std::greater<>());
        }
        node_finished_.notify_all();
    }
}

merge_pool::shared_jobs* merge_pool::batch_with_work() {
    for (shared_jobs* jobs : shared_)
        if (jobs->next.load() < jobs->count) return jobs;
    return nullptr;
}

void merge_pool::run_shared(shared_jobs& jobs, size_t i, std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    bool ok = false;
    try {
        ok = (*jobs.job)(i);
    } catch (...) {
    }
    lock.lock();
    if (!ok) jobs.failed = true;
    // The sharing merge waits for the last one.
    if (++jobs.done == jobs.count) node_finished_.notify_all();
}

bool merge_pool::share(size_t count, const std::function<bool(size_t)>& job) {
    if (count == 0) return true;
    shared_jobs jobs;
    jobs.job = &job;
    jobs.count = count;
    std::unique_lock lock(nodes_mutex_);
    shared_.push_back(&jobs);
    node_finished_.notify_all();
    for (size_t i; (i = jobs.next.fetch_add(1)) < count;) run_shared(jobs, i, lock);
    node_finished_.wait(lock, [&] { return jobs.done == count; });
    std::erase(shared_, &jobs);
    return !jobs.failed;
}

bool merge_pool::run(merge_tree& tree, merge_fn merge, void* context, union_monitor* monitor) {
    std::lock_guard run_lock(run_mutex_);
    {
        std::lock_guard lock(nodes_mutex_);
        for (auto& n : tree.nodes) n->state = 0;
        std::unordered_map<const merge_node*, uint32_t> position;
        position.reserve(tree.nodes.size());
        for (size_t i = 0; i < tree.nodes.size(); ++i) position.emplace(tree.nodes[i].get(), static_cast<uint32_t>(i));
        parent_at_.assign(tree.nodes.size(), no_parent);
        ready_.clear();
        for (size_t i = 0; i < tree.nodes.size(); ++i) {
            const merge_node& n = *tree.nodes[i];
            if (const auto p = position.find(n.parent); n.parent && p != position.end()) parent_at_[i] = p->second;
            if (ready(n)) ready_.push_back(static_cast<uint32_t>(i));
        }
        std::make_heap(ready_.begin(), ready_.end(), std::greater<>());
        unfinished_ = tree.nodes.size();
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

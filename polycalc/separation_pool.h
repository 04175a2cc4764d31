#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "separation.h"

// Large separations are cut into a tree by splitting the shapes at the
// centre of their box; each node joins the contacts of its straddling
// shapes with everything on both sides, after its children have joined
// theirs. A pool of worker threads works the nodes bottom-up.
namespace polycalc {

struct separation_node {
    // 0 waiting, 1 running, 2 done.
    int32_t state = 0;
    separation_node* left = nullptr;
    separation_node* right = nullptr;
    std::vector<uint32_t> low;   // shapes of the left subtree
    std::vector<uint32_t> high;  // shapes of the right subtree
    std::vector<uint32_t> own;   // straddling shapes, or all shapes of a leaf
    std::unique_ptr<group_table> table;
};

// Nodes in post-order: children before parents, the root last.
struct separation_tree {
    std::vector<std::unique_ptr<separation_node>> nodes;
    separation_node& root() { return *nodes.back(); }
};

inline constexpr size_t separation_leaf_size = 10000;
inline constexpr int separation_start_depth = 1;
inline constexpr int merge_depth_limit = 10;
// A split must leave more than this many shapes on each side.
inline constexpr size_t merge_side_minimum = 10;

struct index_split {
    std::vector<uint32_t> low, high, straddling;
};
// Splits at the centre of the box of the shapes, along the axis that puts
// more shapes cleanly on both sides (y on a tie); input order kept.
index_split split_at_centre(const separation_run& run, std::span<const uint32_t> shapes);

void build_separation_tree(separation_tree& tree, const separation_run& run, std::vector<uint32_t> shapes);

class separation_pool {
public:
    using node_fn = void (*)(separation_node& node, void* context);

    explicit separation_pool(size_t workers);
    ~separation_pool();
    separation_pool(const separation_pool&) = delete;
    separation_pool& operator=(const separation_pool&) = delete;

    size_t workers() const { return threads_.size(); }
    // Works every node after its children; returns when all are done.
    // Rethrows the first failure of a node. Runs are serialised.
    void run(separation_tree& tree, node_fn work, void* context);

private:
    separation_node* ready_node();
    void worker();

    std::vector<std::thread> threads_;
    std::mutex run_mutex_;
    std::mutex mutex_;  // guards the node states and the job below
    std::condition_variable changed_;
    separation_tree* tree_ = nullptr;
    node_fn work_ = nullptr;
    void* context_ = nullptr;
    size_t finished_ = 0;
    std::exception_ptr failure_;
    bool stopping_ = false;
};

// More workers than this never find work in a tree of 512 leaves at once.
inline constexpr size_t max_separation_workers = 64;

// The process's pool, decided at its first use from the worker-thread
// count: count - 1 workers when the count is 3 or more, otherwise none
// (null) for the rest of the process.
separation_pool* process_separation_pool();

// Joins every contact of the run's shapes through the tree on the pool and
// moves the root's groups behind those of `table`.
void separate_with_pool(separation_run& run, group_table& table, separation_pool& pool);

}  // namespace polycalc

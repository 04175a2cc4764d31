#include "separation/separation_pool.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <new>
#include <unordered_map>


namespace polycalc {
namespace {

// Every node's group table, made before the run so that workers only read
// the map; each table is written by the worker of its node, then read by
// the worker of the parent.
struct separation_job {
    separation_run* run;
    std::unordered_map<const merge_node*, std::unique_ptr<group_table>> tables;
};

std::vector<uint32_t> indices_of(const std::vector<calc_shape*>& shapes) {
    std::vector<uint32_t> out;
    out.reserve(shapes.size());
    for (const calc_shape* s : shapes) out.push_back(s->attr1);  // attr1 holds the index during a run
    return out;
}

bool run_separation_node(merge_node& node, void* context) {
    auto& job = *static_cast<separation_job*>(context);
    if (!job.run->go_on()) return false;  // stopped: the rest of the tree is passed over
    group_table& table = *job.tables.at(&node);
    for (const merge_node* child : {node.left, node.right}) {
        if (!child) continue;
        if (child->state != 2) std::fputs("err\tERRRROR ERR\r\n", stdout);
        table.take_groups_from(*job.tables.at(child));
    }
    find_touching_pairs(*job.run, table, indices_of(node.own), indices_of(node.low), indices_of(node.high));
    return true;
}

}  // namespace

merge_pool* process_separation_pool() {
    static std::unique_ptr<merge_pool> pool;
    static std::once_flag decided;
    std::call_once(decided, [] { pool = pool_for_thread_count(max_separation_workers); });
    return pool.get();
}

void separate_with_pool(separation_run& run, group_table& table, merge_pool& pool) {
    if (run.shapes.empty()) return;
    merge_tree tree;
    make_merge_tree(tree, run.shapes, separation_leaf_size, separation_start_depth);
    separation_job job{&run, {}};
    for (const auto& n : tree.nodes) job.tables.emplace(n.get(), std::make_unique<group_table>(run.group_of));
    if (!pool.run(tree, run_separation_node, &job, run.monitor)) {
        if (run.monitor && run.monitor->stopped()) return;
        throw std::bad_alloc();
    }
    table.take_groups_from(*job.tables.at(&tree.root()));
}

}  // namespace polycalc

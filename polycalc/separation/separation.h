#pragma once

#include <cstdint>
#include <memory>
#include <queue>
#include <span>
#include <vector>

#include "list/calc_list.h"
#include "union/union_progress.h"

// Which shapes of a list belong together: shapes that touch or overlap are
// connected, connection is transitive, and the shapes of one object (a run
// of consecutive shapes with equal tags) always belong together. Nets,
// single pads out of pad outlines and words out of characters all come from
// here: a missed contact splits a net, a false one merges two.
namespace polycalc {

class merge_pool;

// Lists of this many shapes or more are searched on a raster, split into a
// merge tree when a pool is there.
inline constexpr size_t separation_pool_threshold = 800;

struct shape_group {
    std::vector<uint32_t> members;  // shape indices
    size_t slot = 0;
};

// Groups in slots. A new group takes the first empty slot, or is appended;
// a slot empties when its group is merged into another. The slot order is
// the numbering order, so it follows the order in which contacts are found.
class group_table {
public:
    // `group_of` maps each shape index to its group (null: none); it is
    // shared by the tables of one separation, each writing its own shapes.
    explicit group_table(std::vector<shape_group*>& group_of) : group_of_(&group_of) {}

    // Puts a and b into one group (the larger set of members moves the
    // fewer; the group keeps the slot of a's group).
    void join(uint32_t a, uint32_t b);
    // Moves the other table's groups, in slot order, behind this table's.
    void take_groups_from(group_table& other);
    // Drops empty slots, order kept.
    void compact();

    template <class F>
    void for_each_group(F&& f) const {
        for (const auto& g : slots_)
            if (g) f(*g);
    }

private:
    shape_group* place(std::unique_ptr<shape_group> g);

    std::vector<shape_group*>* group_of_;
    std::vector<std::unique_ptr<shape_group>> slots_;
    std::priority_queue<size_t, std::vector<size_t>, std::greater<>> free_slots_;
};

// The state of one separation: the shapes, their boxes and group refs.
// While it runs each shape's attr1 holds its index.
struct separation_run {
    std::span<calc_shape* const> shapes;
    std::vector<calc_box> boxes;
    std::vector<shape_group*> group_of;
    // Counts the own shapes searched and stops the search; null: no progress.
    union_monitor* monitor = nullptr;

    explicit separation_run(std::span<calc_shape* const> s);
    // False once the search is to stop (any thread).
    bool go_on() const { return !monitor || monitor->checkpoint(); }
    // Both boxes overlap (closed intervals) and the exact contact test holds.
    bool touching(uint32_t a, uint32_t b) const;
};

// Joins a and b when they are not yet together and touch.
void join_if_touching(separation_run& run, group_table& table, uint32_t a, uint32_t b);

// Every contact among `own`, and of `own` with `low` and `high`: all pairs
// below 100 shapes, else a raster search in at most 16 cells. Returns early,
// its contacts incomplete, once the run's monitor stops.
void find_touching_pairs(separation_run& run, group_table& table, std::span<const uint32_t> own,
                         std::span<const uint32_t> low, std::span<const uint32_t> high);

// Cells of the search over a box: columns and rows added until each holds
// at most 40000 own shapes, at most 16 cells, listed column by column.
std::vector<calc_box> split_into_cells(const calc_box& box, size_t own_count);

// Numbers the connected groups: the groups in slot order 1..G, then the
// shapes in no group G+1, ... in list order. Every shape's attr1 receives
// its number, `groups` one entry per object in list order. Tags are left as
// they are. `pool` null: the caller's thread only; the process pool by
// default. With a progress that stops it: false, groups empty and every
// shape's attr1 as it was before.
bool separate_objects(std::span<calc_shape* const> shapes, std::vector<uint32_t>& groups,
                      const union_progress* progress = nullptr);
bool separate_objects(std::span<calc_shape* const> shapes, std::vector<uint32_t>& groups, merge_pool* pool,
                      const union_progress* progress = nullptr);

// The same numbering found by a sweep over the shapes sorted by xmin.
void separate_objects_sweep(std::span<calc_shape* const> shapes, std::vector<uint32_t>& groups);

// flags[i] = 0 and flags[tag of shape i] = 0 for every shape, then
// flags[tag] = 1 for every shape connected to the first object. Positions
// and tags outside [0, flag_count) are left alone.
void objects_connected_to_first(std::span<calc_shape* const> shapes, uint32_t* flags, size_t flag_count);

// Tags above 0 of the shapes touching the disc, one per report, through a
// raster of the list kept between calls (rebuilt when another list, or the
// same list with another shape count, is asked). Null with count 0 when
// nothing touches. d below -1 releases the cache. The array lives until
// the next call.
const uint32_t* find_ids_at_disc(std::span<calc_shape* const> shapes, const void* list_identity, double x, double y,
                                 double d, uint32_t* count);

// Three-way comparisons of records that start with xmin, xmax, ymin, ymax:
// equal within 1e-6. Not a strict weak order: never a sort predicate.
int compare_xmin(const calc_box& a, const calc_box& b);
int compare_ymin(const calc_box& a, const calc_box& b);

}  // namespace polycalc

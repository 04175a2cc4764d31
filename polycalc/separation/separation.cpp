#include "separation/separation.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numeric>
#include <stdexcept>

#include "list/primitives.h"
#include "frame/raster_search.h"
#include "separation/separation_pool.h"

namespace polycalc {
namespace {

// Below this many shapes a node of work tests all pairs.
constexpr size_t pairwise_limit = 100;
constexpr size_t cell_own_limit = 40000;
constexpr size_t max_cells = 16;
// A cell's grid: at least this many cells, and about this many per shape
// drawn into it. A grid of fixed size grew its cells with the board, and
// every cell gathered more stored shapes to offer: ten times the shapes
// made thirty times the candidates visited and seventy times the pairs
// offered. Small lists keep the fixed grid.
constexpr double separation_min_cells = 81920;
constexpr double separation_cells_per_shape = 8;
constexpr double ids_target = 512000;
constexpr int32_t search_margin = 5;
constexpr double same_coordinate = 1e-6;
// Shapes drawn between two looks at the progress.
constexpr size_t look_stride = 256;

bool boxes_meet(const calc_box& a, const calc_box& b) {
    return !(a.xmin > b.xmax || b.xmin > a.xmax || a.ymin > b.ymax || b.ymin > a.ymax);
}

// A box a raster can hold: finite and not inverted.
bool drawable(const calc_box& b) {
    return !b.is_empty() && std::isfinite(b.xmin) && std::isfinite(b.xmax) && std::isfinite(b.ymin) &&
           std::isfinite(b.ymax);
}

struct join_context {
    separation_run* run;
    group_table* table;
};

int32_t join_reported(void* context, calc_shape* stored, calc_shape* drawn) {
    auto* c = static_cast<join_context*>(context);
    join_if_touching(*c->run, *c->table, stored->attr1, drawn->attr1);
    return 1;
}

// Joins the shapes of every object (consecutive equal tags).
void join_objects(group_table& table, std::span<calc_shape* const> shapes) {
    for (size_t k = 1; k < shapes.size(); ++k)
        if (shapes[k]->tag == shapes[k - 1]->tag) table.join(static_cast<uint32_t>(k - 1), static_cast<uint32_t>(k));
}

// Numbers the groups, writes attr1 and one entry per object.
void number_groups(separation_run& run, const group_table& table, std::vector<uint32_t>& groups) {
    const auto shapes = run.shapes;
    std::vector<uint32_t> number(shapes.size(), 0);
    uint32_t next = 0;
    table.for_each_group([&](const shape_group& g) {
        ++next;
        for (const uint32_t m : g.members) number[m] = next;
    });
    for (auto& n : number)
        if (n == 0) n = ++next;
    groups.clear();
    for (size_t k = 0; k < shapes.size(); ++k) {
        if (k == 0 || shapes[k]->tag != shapes[k - 1]->tag) groups.push_back(number[k]);
        shapes[k]->attr1 = number[k];
    }
}

// The set in the order of its boxes' centres along a Z curve over `all`,
// after the shapes that cannot be drawn (their count in `hidden`): shapes
// drawn one after another then lie near each other, so the grid's cells,
// the candidates and the shapes a report reads are mostly still in the
// cache. The pairs found do not depend on the order drawn.
std::vector<uint32_t> in_space_order(const separation_run& run, std::span<const uint32_t> set, const calc_box& all,
                                     size_t& hidden) {
    constexpr double steps = 65535;
    const double sx = steps / std::max(all.xmax - all.xmin, 1e-12), sy = steps / std::max(all.ymax - all.ymin, 1e-12);
    const auto spread = [](uint64_t v) {  // 16 bits to the even places of 32
        v = (v | (v << 8)) & 0x00FF00FFu;
        v = (v | (v << 4)) & 0x0F0F0F0Fu;
        v = (v | (v << 2)) & 0x33333333u;
        return (v | (v << 1)) & 0x55555555u;
    };
    std::vector<std::pair<uint64_t, uint32_t>> keyed;
    keyed.reserve(set.size());
    hidden = 0;
    for (const uint32_t i : set) {
        const calc_box& b = run.boxes[i];
        uint64_t key = 0;  // hidden shapes first
        if (drawable(b)) {
            const double cx = std::clamp(((b.xmin + b.xmax) / 2 - all.xmin) * sx, 0.0, steps);
            const double cy = std::clamp(((b.ymin + b.ymax) / 2 - all.ymin) * sy, 0.0, steps);
            key = 1 + (spread(static_cast<uint64_t>(cx)) | (spread(static_cast<uint64_t>(cy)) << 1));
        } else {
            ++hidden;
        }
        keyed.emplace_back(key, i);
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<uint32_t> out;
    out.reserve(keyed.size());
    for (const auto& k : keyed) out.push_back(k.second);
    return out;
}

}  // namespace

void group_table::join(uint32_t a, uint32_t b) {
    auto& of = *group_of_;
    shape_group* ga = of[a];
    shape_group* gb = of[b];
    if (ga && ga == gb) return;
    if (ga && !gb) {
        ga->members.push_back(b);
        of[b] = ga;
        return;
    }
    if (gb && !ga) {
        gb->members.push_back(a);
        of[a] = gb;
        return;
    }
    if (!ga) {
        auto g = std::make_unique<shape_group>();
        g->members = {a, b};
        shape_group* placed = place(std::move(g));
        of[a] = of[b] = placed;
        return;
    }
    // Two groups: the merged group keeps a's slot, b's slot empties. The
    // fewer members move, so long chains of merges stay cheap.
    const size_t sa = ga->slot, sb = gb->slot;
    std::unique_ptr<shape_group> keep = std::move(slots_[sa]);
    std::unique_ptr<shape_group> gone = std::move(slots_[sb]);
    if (gone->members.size() > keep->members.size()) std::swap(keep, gone);
    for (const uint32_t m : gone->members) of[m] = keep.get();
    keep->members.insert(keep->members.end(), gone->members.begin(), gone->members.end());
    keep->slot = sa;
    slots_[sa] = std::move(keep);
    free_slots_.push(sb);
}

shape_group* group_table::place(std::unique_ptr<shape_group> g) {
    shape_group* raw = g.get();
    if (!free_slots_.empty()) {
        g->slot = free_slots_.top();
        free_slots_.pop();
        slots_[g->slot] = std::move(g);
    } else {
        g->slot = slots_.size();
        slots_.push_back(std::move(g));
    }
    return raw;
}

void group_table::take_groups_from(group_table& other) {
    for (auto& g : other.slots_) {
        if (!g || g->members.empty()) continue;
        g->slot = slots_.size();
        slots_.push_back(std::move(g));
    }
    other.slots_.clear();
    other.free_slots_ = {};
}

void group_table::compact() {
    std::erase_if(slots_, [](const std::unique_ptr<shape_group>& g) { return !g || g->members.empty(); });
    for (size_t i = 0; i < slots_.size(); ++i) slots_[i]->slot = i;
    free_slots_ = {};
}

separation_run::separation_run(std::span<calc_shape* const> s) : shapes(s) {
    // Shapes are numbered through attr1, a 32-bit word.
    if (s.size() >= UINT32_MAX) throw std::length_error("too many shapes to separate");
    group_of.assign(s.size(), nullptr);
    boxes.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        boxes.push_back(calc_shape_box(*s[i]));
        s[i]->attr1 = static_cast<uint32_t>(i);
    }
}

bool separation_run::touching(uint32_t a, uint32_t b) const {
    return boxes_meet(boxes[a], boxes[b]) && calc_shapes_touch(*shapes[a], *shapes[b]);
}

void join_if_touching(separation_run& run, group_table& table, uint32_t a, uint32_t b) {
    if (a == b) return;
    const shape_group* ga = run.group_of[a];
    if (ga && ga == run.group_of[b]) return;
    if (run.touching(a, b)) table.join(a, b);
}

std::vector<calc_box> split_into_cells(const calc_box& box, size_t own_count) {
    const double w = box.xmax - box.xmin, h = box.ymax - box.ymin;
    size_t columns = 1, rows = 1;
    while (own_count / (columns * rows) > cell_own_limit && columns * rows < max_cells) {
        if (w / static_cast<double>(columns) > h / static_cast<double>(rows))
            ++columns;
        else
            ++rows;
    }
    std::vector<calc_box> cells;
    cells.reserve(columns * rows);
    for (size_t c = 0; c < columns; ++c)
        for (size_t r = 0; r < rows; ++r) {
            const double cx = static_cast<double>(c), rx = static_cast<double>(r);
            const double nc = static_cast<double>(columns), nr = static_cast<double>(rows);
            calc_box cell{box.xmin + cx * w / nc, box.xmin + (cx + 1) * w / nc, box.ymin + rx * h / nr,
                          box.ymin + (rx + 1) * h / nr};
            // The last column and row end exactly on the box.
            if (c + 1 == columns) cell.xmax = box.xmax;
            if (r + 1 == rows) cell.ymax = box.ymax;
            cells.push_back(cell);
        }
    return cells;
}

void find_touching_pairs(separation_run& run, group_table& table, std::span<const uint32_t> own,
                         std::span<const uint32_t> low, std::span<const uint32_t> high) {
    if (own.empty()) return;  // low and high lie on two sides of a split and never meet
    // A shape of low or high can touch an own shape only when its box meets
    // the box of all own shapes; at a split node that keeps the search to
    // the neighbourhood of the split line.
    calc_box own_box;
    for (const uint32_t i : own)
        if (drawable(run.boxes[i])) own_box.add(run.boxes[i]);
    if (own_box.is_empty()) return;
    std::vector<uint32_t> near_low, near_high;
    for (auto [from, to] : {std::pair{low, &near_low}, std::pair{high, &near_high}})
        for (const uint32_t i : from)
            if (drawable(run.boxes[i]) && boxes_meet(run.boxes[i], own_box)) to->push_back(i);
    low = near_low;
    high = near_high;

    if (own.size() + low.size() + high.size() < pairwise_limit) {
        for (size_t i = 0; i < own.size(); ++i)
            for (size_t j = i + 1; j < own.size(); ++j) join_if_touching(run, table, own[i], own[j]);
        for (const uint32_t a : own)
            for (const uint32_t b : low) join_if_touching(run, table, a, b);
        for (const uint32_t a : own)
            for (const uint32_t b : high) join_if_touching(run, table, a, b);
        table.compact();
        if (run.monitor) run.monitor->advance(own.size());
        return;
    }
    // Shapes without a finite box touch nothing and would spoil the layout.
    calc_box all;
    for (auto set : {own, low, high})
        for (const uint32_t i : set)
            if (drawable(run.boxes[i])) all.add(run.boxes[i]);
    if (all.is_empty()) return;
    join_context context{&run, &table};
    // Two shapes that touch meet at a point of both boxes, and that point
    // lies in some cell: drawing into a cell only the shapes whose boxes
    // meet it loses no contact. A single cell is the box of all: every
    // drawable shape meets it.
    const std::vector<calc_box> cells = split_into_cells(all, own.size());
    const bool single = cells.size() == 1;
    size_t own_hidden = 0, low_hidden = 0, high_hidden = 0;
    const std::vector<uint32_t> own_sorted = in_space_order(run, own, all, own_hidden);
    const std::vector<uint32_t> low_sorted = in_space_order(run, low, all, low_hidden);
    const std::vector<uint32_t> high_sorted = in_space_order(run, high, all, high_hidden);
    for (const calc_box& cell : cells) {
        size_t in_cell = own.size() + low.size() + high.size() - own_hidden - low_hidden - high_hidden;
        if (!single) {
            in_cell = 0;
            for (auto set : {own, low, high})
                for (const uint32_t i : set)
                    if (drawable(run.boxes[i]) && boxes_meet(run.boxes[i], cell)) ++in_cell;
        }
        const double target = std::clamp(separation_cells_per_shape * static_cast<double>(in_cell),
                                         separation_min_cells, pair_search_max_cells);
        contact_search search(cell, target, search_margin, join_reported, &context);
        // False once the run stops; `counted` sets advance the run's work.
        auto draw_set = [&](std::span<const uint32_t> set, size_t hidden, bool counted) {
            size_t since_look = 0;
            for (size_t k = 0; k < set.size(); ++k) {
                if (++since_look == look_stride) {
                    if (counted && run.monitor) run.monitor->advance(since_look / cells.size());
                    since_look = 0;
                    if (!run.go_on()) return false;
                }
                const uint32_t i = set[k];
                if (k >= hidden && (single || boxes_meet(run.boxes[i], cell))) search.draw(*run.shapes[i]);
            }
            if (counted && run.monitor) run.monitor->advance(since_look / cells.size());
            return true;
        };
        search.set_mode(GRID_STORE_AND_REPORT);
        if (!draw_set(own_sorted, own_hidden, true)) return;
        search.set_mode(GRID_REPORT_ONLY);
        if (!draw_set(low_sorted, low_hidden, false) || !draw_set(high_sorted, high_hidden, false)) return;
    }
    table.compact();
}

bool separate_objects(std::span<calc_shape* const> shapes, std::vector<uint32_t>& groups,
                      const union_progress* progress) {
    return separate_objects(shapes, groups, process_separation_pool(), progress);
}

bool separate_objects(std::span<calc_shape* const> shapes, std::vector<uint32_t>& groups, merge_pool* pool,
                      const union_progress* progress) {
    groups.clear();
    if (shapes.empty()) return true;
    union_monitor monitor(progress, shapes.size());
    // The run numbers the shapes through attr1; a stopped run puts the
    // caller's words back.
    std::vector<uint32_t> kept_attr1;
    if (monitor.reporting()) {
        kept_attr1.reserve(shapes.size());
        for (const calc_shape* s : shapes) kept_attr1.push_back(s->attr1);
    }
    const auto stopped = [&] {
        for (size_t k = 0; k < kept_attr1.size(); ++k) shapes[k]->attr1 = kept_attr1[k];
        groups.clear();
        return false;
    };
    if (!monitor.report_if_due()) return stopped();
    separation_run run(shapes);
    run.monitor = monitor.reporting() ? &monitor : nullptr;
    group_table table(run.group_of);
    const auto n = static_cast<uint32_t>(shapes.size());
    if (shapes.size() < separation_pool_threshold) {
        for (uint32_t i = 0; i < n; ++i)
            for (uint32_t j = i + 1; j < n; ++j) join_if_touching(run, table, i, j);
    } else if (pool && pool->workers() >= 2) {
        separate_with_pool(run, table, *pool);
    } else {
        std::vector<uint32_t> all(n);
        std::iota(all.begin(), all.end(), 0u);
        find_touching_pairs(run, table, all, {}, {});
    }
    if (monitor.stopped() || !monitor.report_if_due()) return stopped();
    join_objects(table, shapes);
    number_groups(run, table, groups);
    return true;
}

void separate_objects_sweep(std::span<calc_shape* const> shapes, std::vector<uint32_t>& groups) {
    groups.clear();
    if (shapes.empty()) return;
    separation_run run(shapes);
    group_table table(run.group_of);
    join_objects(table, shapes);
    std::vector<uint32_t> order(shapes.size());
    std::iota(order.begin(), order.end(), 0u);
    // Exact xmin: a sort needs a strict order, and the sweep needs every
    // later record to start no further left.
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return run.boxes[a].xmin < run.boxes[b].xmin; });
    for (size_t i = 0; i < order.size(); ++i) {
        const calc_box& bi = run.boxes[order[i]];
        if (!drawable(bi)) continue;
        for (size_t j = i + 1; j < order.size() && bi.xmax >= run.boxes[order[j]].xmin; ++j)
            join_if_touching(run, table, order[i], order[j]);
    }
    number_groups(run, table, groups);
}

void objects_connected_to_first(std::span<calc_shape* const> shapes, uint32_t* flags, size_t flag_count) {
    if (shapes.empty() || !flags) return;
    const size_t n = shapes.size();
    const int32_t first_tag = shapes[0]->tag;
    size_t seed_end = 1;
    while (seed_end < n && shapes[seed_end]->tag == first_tag) ++seed_end;

    // Connection through direct contacts; only the first object is joined
    // as a whole, the other objects are reached shape by shape.
    std::vector<int32_t> tags(n);
    std::vector<uint32_t> words(n);
    for (size_t i = 0; i < n; ++i) {
        tags[i] = shapes[i]->tag;
        words[i] = shapes[i]->attr1;
    }
    separation_run run(shapes);
    group_table table(run.group_of);
    if (n < separation_pool_threshold) {
        for (uint32_t i = 0; i < n; ++i)
            for (uint32_t j = i + 1; j < n; ++j) join_if_touching(run, table, i, j);
    } else {
        std::vector<uint32_t> all(n);
        std::iota(all.begin(), all.end(), 0u);
        find_touching_pairs(run, table, all, {}, {});
    }
    for (size_t k = 1; k < seed_end; ++k) table.join(0, static_cast<uint32_t>(k));
    const shape_group* seed_group = run.group_of[0];

    auto put = [&](int64_t at, uint32_t v) {
        if (at >= 0 && static_cast<uint64_t>(at) < flag_count) flags[at] = v;
    };
    for (size_t i = 0; i < n; ++i) {
        put(static_cast<int64_t>(i), 0);
        put(tags[i], 0);
    }
    for (size_t i = 0; i < n; ++i)
        if (i == 0 || (seed_group && run.group_of[i] == seed_group)) put(tags[i], 1);
    // attr1 held the indices while the search ran; the words are the
    // caller's and come back as they were.
    for (size_t i = 0; i < n; ++i) shapes[i]->attr1 = words[i];
}

namespace {

// The raster of the list last asked, over copies of its shapes, so that a
// list destroyed between calls leaves nothing dangling.
struct ids_cache {
    std::mutex mutex;
    const void* list = nullptr;
    size_t shape_count = 0;
    std::vector<shape_ptr> copies;
    std::unique_ptr<contact_search> search;
    std::vector<uint32_t> result;

    void release() {
        search.reset();
        copies.clear();
        list = nullptr;
        shape_count = 0;
    }
};

ids_cache& cache() {
    static ids_cache c;
    return c;
}

int32_t collect_touching_tags(void* context, calc_shape* stored, calc_shape* drawn) {
    if (!boxes_meet(calc_shape_box(*stored), calc_shape_box(*drawn)) || !calc_shapes_touch(*stored, *drawn)) return 1;
    auto& result = *static_cast<std::vector<uint32_t>*>(context);
    if (stored->tag > 0) result.push_back(static_cast<uint32_t>(stored->tag));
    if (drawn->tag > 0) result.push_back(static_cast<uint32_t>(drawn->tag));
    return 1;
}

shape_ptr copy_for_cache(const calc_shape& s) {
    shape_ptr c = s.type == CALC_ARC_POLYLINE ? make_arc_polyline(s.vertices) : calc_shape_copy(s);
    if (c) c->tag = s.tag;
    return c;
}

}  // namespace

const uint32_t* find_ids_at_disc(std::span<calc_shape* const> shapes, const void* list_identity, double x, double y,
                                 double d, uint32_t* count) {
    ids_cache& c = cache();
    std::lock_guard lock(c.mutex);
    c.result.clear();
    if (count) *count = 0;
    if (d < -1) {
        c.release();
        return nullptr;
    }
    if (shapes.empty()) return nullptr;
    if (!c.search || c.list != list_identity || c.shape_count != shapes.size()) {
        c.release();
        for (const calc_shape* s : shapes)
            if (auto copy = copy_for_cache(*s)) c.copies.push_back(std::move(copy));
        calc_box box;
        for (const auto& s : c.copies)
            if (drawable(calc_shape_box(*s))) box.add(calc_shape_box(*s));
        c.search = std::make_unique<contact_search>(box, ids_target, search_margin, collect_touching_tags, &c.result);
        c.search->set_mode(GRID_STORE_ONLY);
        for (const auto& s : c.copies)
            if (drawable(calc_shape_box(*s))) c.search->draw(*s);
        c.list = list_identity;
        c.shape_count = shapes.size();
    }
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(d)) return nullptr;
    calc_shape disc;
    disc.type = CALC_ROUND;
    disc.round = {{x, y}, std::max(d, 0.0)};
    disc.tag = 0;
    c.search->set_mode(GRID_REPORT_ONLY);
    c.search->draw(disc);
    if (c.result.empty()) return nullptr;
    if (count) *count = static_cast<uint32_t>(c.result.size());
    return c.result.data();
}

int compare_xmin(const calc_box& a, const calc_box& b) {
    if (std::fabs(a.xmin - b.xmin) < same_coordinate) return 0;
    return a.xmin < b.xmin ? -1 : 1;
}

int compare_ymin(const calc_box& a, const calc_box& b) {
    if (std::fabs(a.ymin - b.ymin) < same_coordinate) return 0;
    return a.ymin < b.ymin ? -1 : 1;
}

}  // namespace polycalc

#include "model/pad_groups.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory_resource>
#include <numeric>
#include <optional>
#include <utility>

#include "common/large_block.h"
#include "model/gbr_dcode.h"
#include "model/gbr_sublayer.h"
#include "model/key_sort.h"

namespace dova::boardcore {

namespace {

// Sizes of pads in one line: across the line they must agree within this
// ratio band, along it they may vary within the wide band.
constexpr double ratio_exact_low = 0.9999;
constexpr double ratio_exact_high = 1.0001;
constexpr double ratio_along_low = 0.79;
constexpr double ratio_along_high = 1.55;

// Flashes picked from a list of items by index: lists of them hold no
// shared pointers, whose counts would be written in every item.
struct picked_flashes {
    std::span<const item_ptr> items;
    std::span<const uint32_t> pick;
    size_t size() const { return pick.size(); }
    const item_ptr& operator[](size_t i) const { return items[pick[i]]; }
};

// What the line grouping reads of a flash, read once in the layer's order:
// a large layer's flashes do not stay in the cache, and the grouping visits
// them in line order, all over the layer.
struct flash_place {
    geo_point at;  // reference point
    geo_rect box;  // the cached box
    double width() const { return box.x2 - box.x1; }
    double height() const { return box.y2 - box.y1; }
};

flash_place place_of(const gbr_item& f) { return {f.ref_point(), f.bounds}; }

bool ratio_within(double reference, double size, double low, double high) {
    const double r = reference / size;
    return r >= low && r <= high;  // false for NaN
}

// Whether f's size fits the reference flash's for a line along the axis.
bool size_fits(const flash_place& reference, const flash_place& f, int32_t axis) {
    const bool columns = axis == pad_axis_columns;
    return ratio_within(reference.width(), f.width(), columns ? ratio_exact_low : ratio_along_low,
                        columns ? ratio_exact_high : ratio_along_high) &&
           ratio_within(reference.height(), f.height(), columns ? ratio_along_low : ratio_exact_low,
                        columns ? ratio_along_high : ratio_exact_high);
}

double distance(const flash_place& a, const flash_place& b) { return std::hypot(b.at.x - a.at.x, b.at.y - a.at.y); }

// Whether a keyed index goes before another: by the exact key, ties (-0
// and +0 included) by index, keys that are not numbers after all others.
// A strict ordering whatever the keys hold, so the sort stays in range.
bool key_before(const std::pair<double, size_t>& a, const std::pair<double, size_t>& b) {
    const bool a_nan = std::isnan(a.first), b_nan = std::isnan(b.first);
    if (a_nan != b_nan) return b_nan;
    if (!a_nan && a.first != b.first) return a.first < b.first;
    return a.second < b.second;
}

// Indices of the flashes sorted by key_before (the tolerance applies only
// when neighbours are compared afterwards). Sorted as pairs that carry
// their keys: an index sort would look each key up anew at every
// comparison, all over a large layer's key array. A line's flashes mostly
// come in the layer's order along it, which needs no sort.
std::pmr::vector<size_t> sorted_by(const std::pmr::vector<double>& key, std::span<const size_t> idx,
                                   std::pmr::memory_resource* memory) {
    std::pmr::vector<std::pair<double, size_t>> keyed(idx.size(), memory);
    for (size_t i = 0; i < idx.size(); ++i) keyed[i] = {key[idx[i]], idx[i]};
    if (!std::is_sorted(keyed.begin(), keyed.end(), key_before)) std::sort(keyed.begin(), keyed.end(), key_before);
    std::pmr::vector<size_t> out(keyed.size(), memory);
    for (size_t i = 0; i < keyed.size(); ++i) out[i] = keyed[i].second;
    return out;
}

// Every index in the order sorted_by gives, gathered by key: the flashes
// of a layer share few exact keys across a line (a line's pads one x, a
// row's one y), so each key's indices are collected in one pass and only
// the distinct keys are sorted, where a sort of every flash grows by a
// factor of its logarithm with the layer and reads memory far beyond the
// cache. A layer of mostly distinct keys is sorted whole.
std::pmr::vector<size_t> gathered_by(const std::pmr::vector<double>& key, std::pmr::memory_resource* memory) {
    const size_t n = key.size();
    // At most this many distinct keys are gathered.
    const size_t most = n / 4;
    constexpr uint32_t empty = UINT32_MAX;
    std::pmr::vector<uint32_t> table(64, empty, memory);  // distinct key numbers by hash, open addressing
    std::pmr::vector<double> distinct(memory);
    std::pmr::vector<uint32_t> of(n, memory);  // each index's distinct key number (empty: not a number)
    const auto slot_of = [&](double k) {
        uint64_t bits = 0;
        std::memcpy(&bits, &k, sizeof bits);
        bits ^= bits >> 31;
        bits *= 0x9e3779b97f4a7c15u;
        size_t s = static_cast<size_t>(bits >> 32) & (table.size() - 1);
        while (table[s] != empty && !(distinct[table[s]] == k)) s = (s + 1) & (table.size() - 1);
        return s;
    };
    for (size_t i = 0; i < n; ++i) {
        if (std::isnan(key[i])) {
            of[i] = empty;
            continue;
        }
        const double k = key[i] + 0.0;  // -0 is +0
        const size_t s = slot_of(k);
        if (table[s] == empty) {
            if (distinct.size() >= most) {
                std::pmr::vector<size_t> all(n, memory);
                std::iota(all.begin(), all.end(), size_t{0});
                return sorted_by(key, all, memory);
            }
            table[s] = static_cast<uint32_t>(distinct.size());
            distinct.push_back(k);
            if (2 * distinct.size() > table.size()) {
                std::fill(table.begin(), table.end(), empty);
                table.resize(table.size() * 2, empty);
                for (size_t d = 0; d < distinct.size(); ++d) table[slot_of(distinct[d])] = static_cast<uint32_t>(d);
                of[i] = static_cast<uint32_t>(distinct.size() - 1);
                continue;
            }
        }
        of[i] = table[s];
    }
    // Each distinct key's first place in the order: keys ascending, then
    // the keys that are not numbers.
    std::pmr::vector<uint32_t> rank(distinct.size(), memory);
    std::iota(rank.begin(), rank.end(), uint32_t{0});
    std::sort(rank.begin(), rank.end(), [&](uint32_t a, uint32_t b) { return distinct[a] < distinct[b]; });
    std::pmr::vector<size_t> start(distinct.size() + 1, 0, memory);
    for (size_t i = 0; i < n; ++i)
        if (of[i] != empty) ++start[of[i]];
    size_t place = 0;
    for (const uint32_t d : rank) place += std::exchange(start[d], place);
    size_t last = place;
    std::pmr::vector<size_t> out(n, memory);
    for (size_t i = 0; i < n; ++i) out[of[i] == empty ? last++ : start[of[i]]++] = i;
    return out;
}

// The items as a sorted list of addresses, asked by binary search: one
// block, where a hash set takes a node per item.
class item_set {
public:
    explicit item_set(std::pmr::memory_resource* memory) : items_(memory) {}
    void add(const gbr_item* item) { items_.push_back(item); }
    void seal() { std::sort(items_.begin(), items_.end()); }
    bool contains(const gbr_item* item) const { return std::binary_search(items_.begin(), items_.end(), item); }
    void reserve(size_t n) { items_.reserve(n); }

private:
    std::pmr::vector<const gbr_item*> items_;
};

// The working memory of one grouping. A large layer's grouping fills
// megabytes of short-lived lists at once (keys, orders, lines and their
// groups), on pages the heap has mostly never used or has handed back
// since: each 4 KB a first-touch fault dearer than filling it. From this
// many flashes on they are taken in turn from one mapping on large pages
// (a fault per 2 MB), given back whole at the end; smaller layers use the
// heap as usual.
constexpr size_t grouping_mapped_from = 4096;
// Room asked per flash [bytes]: about what a grouping of pads in small
// groups takes (beyond it the heap serves). Room to spare is not free: each
// large page touched is cleared whole.
constexpr size_t grouping_bytes_per_flash = 192;

// The mapping is sized by the items of the layer (before the candidates
// among them are known), at most this many [bytes]: only the pages used
// are ever touched, and a larger need goes on in the heap.
constexpr size_t grouping_most_bytes = size_t(64) << 20;

class grouping_memory {
public:
    explicit grouping_memory(size_t flashes) {
        if (flashes < grouping_mapped_from) return;
        block_ = large_block(std::min(flashes * grouping_bytes_per_flash, grouping_most_bytes));
        arena_.emplace(block_.data(), block_.size(), std::pmr::new_delete_resource());
    }
    std::pmr::memory_resource* resource() { return arena_ ? &*arena_ : std::pmr::new_delete_resource(); }

private:
    large_block block_;
    std::optional<std::pmr::monotonic_buffer_resource> arena_;
};

// Splits one run (indices in order along the line) into groups of equal
// pitch and size, each with the box over its members' boxes; every flash
// of the run is marked in grouped.
template <class Groups>
void split_run(const picked_flashes& flashes, std::span<const flash_place> places,
               const std::pmr::vector<size_t>& run, int32_t axis, Groups& out, std::span<uint8_t> grouped) {
    const auto at = [&](size_t k) -> const flash_place& { return places[run[k]]; };
    const auto start = [&](size_t k) {
        out.push_back({{flashes[run[k]]}, at(k).box, 0});
        grouped[run[k]] = 1;
    };
    size_t ref = 0;  // the group's first flash
    double pitch = run.size() > 1 ? distance(at(0), at(1)) : 0.0;
    start(0);
    for (size_t k = 1; k < run.size(); ++k) {
        const double step = distance(at(k - 1), at(k));
        if (std::fabs(step - pitch) <= pad_pitch_tolerance && size_fits(at(ref), at(k), axis)) {
            out.back().members.push_back(flashes[run[k]]);
            unite_box(out.back().box, at(k).box);
            grouped[run[k]] = 1;
            continue;
        }
        ref = k;
        pitch = k + 1 < run.size() ? distance(at(k), at(k + 1)) : 0.0;
        start(k);
    }
}

void append_members(pad_group& to, pad_group& from) {
    to.members.insert(to.members.end(), from.members.begin(), from.members.end());
}

// Pairs of lines: for each unpaired line in order the first later unpaired
// one whose ends agree. Lines can only agree when their keys (the box edge
// that ends() compares within pad_pair_tolerance) do, so each line asks
// only the lines near its key in key order, not every later line; the pair
// is the same as a scan of every later line would give. Key order is found
// in linear time and each line's own place in it kept, where a comparison
// sort and searches for every line grow faster than the board: a large
// board's lines share few keys (a row of parts repeated down the board).
template <class Key, class Ends>
std::vector<std::pair<pad_group*, pad_group*>> pair_lines(const std::vector<pad_group*>& lines, Key key, Ends ends) {
    std::vector<std::pair<pad_group*, pad_group*>> pairs;
    std::vector<uint8_t> paired(lines.size(), 0);
    // Lines with a key that is not finite agree with none. Equal keys in
    // line order.
    std::vector<keyed_index> by_key, spare;
    by_key.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const double k = key(*lines[i]);
        if (std::isfinite(k)) by_key.push_back({k, static_cast<int32_t>(i)});
    }
    sort_keys_stably(by_key, spare);
    // Each line's place in key order, and the run of one key each place
    // belongs to: [run_start, run_end).
    constexpr uint32_t nowhere = UINT32_MAX;
    std::vector<uint32_t> place(lines.size(), nowhere);
    std::vector<uint32_t> run_start(by_key.size()), run_end(by_key.size());
    for (size_t p = 0; p < by_key.size(); ++p) {
        place[static_cast<size_t>(by_key[p].index)] = static_cast<uint32_t>(p);
        run_start[p] = p > 0 && by_key[p].key == by_key[p - 1].key ? run_start[p - 1] : static_cast<uint32_t>(p);
    }
    for (size_t p = by_key.size(); p-- > 0;)
        run_end[p] = p + 1 < by_key.size() && by_key[p + 1].key == by_key[p].key ? run_end[p + 1]
                                                                                  : static_cast<uint32_t>(p + 1);
    // Wider than the tolerance, so that rounding of the bounds never hides
    // a line that ends() accepts.
    constexpr double reach = 2 * pad_pair_tolerance;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (paired[i] || place[i] == nowhere) continue;
        const uint32_t at = place[i];
        const double k = by_key[at].key;
        size_t best = lines.size();
        // One run of one key, in line order, from its first line after i up
        // to the best so far: the first that agrees is the run's best.
        const auto ask_run = [&](uint32_t first, uint32_t end) {
            const auto later = std::upper_bound(by_key.begin() + first, by_key.begin() + end, i,
                                                [](size_t line, const keyed_index& e) { return line < static_cast<size_t>(e.index); });
            for (auto e = later; e != by_key.begin() + end && static_cast<size_t>(e->index) < best; ++e) {
                const auto j = static_cast<size_t>(e->index);
                if (paired[j] || !ends(*lines[i], *lines[j])) continue;
                best = j;
                break;
            }
        };
        ask_run(at + 1, run_end[at]);
        for (uint32_t q = run_start[at]; q > 0 && !(by_key[q - 1].key < k - reach); q = run_start[q - 1])
            ask_run(run_start[q - 1], q);
        for (uint32_t q = run_end[at]; q < by_key.size() && by_key[q].key < k + reach; q = run_end[q])
            ask_run(q, run_end[q]);
        if (best == lines.size()) continue;
        paired[i] = paired[best] = 1;
        pairs.emplace_back(lines[i], lines[best]);
    }
    return pairs;
}

}  // namespace

pad_group_queue_state& pad_group_queue() {
    static pad_group_queue_state queue;
    return queue;
}

bool is_pad_candidate(const gbr_item& item) {
    if (item.kind() != item_kind_flash || !item.dcode) return false;
    const geo_rect box = item.dcode->get_bounds();
    const double w = box.x2 - box.x1;
    const double h = box.y2 - box.y1;
    if (w > pad_candidate_max && h > pad_candidate_max) return false;
    if (w < pad_candidate_min && h < pad_candidate_min) return false;
    return true;
}

int32_t compare_ref_x(const gbr_item& a, const gbr_item& b) {
    const double d = a.ref_point().x - b.ref_point().x;
    if (std::fabs(d) < pad_line_tolerance) return 0;
    return d < 0 ? -1 : 1;
}

int32_t compare_ref_y(const gbr_item& a, const gbr_item& b) {
    const double d = a.ref_point().y - b.ref_point().y;
    if (std::fabs(d) < pad_line_tolerance) return 0;
    return d < 0 ? -1 : 1;
}

int32_t compare_group_size(const pad_group& a, const pad_group& b) {
    if (a.members.size() == b.members.size()) return 0;
    return a.members.size() > b.members.size() ? -1 : 1;
}

namespace {

template <class Groups>
void lines_into(const picked_flashes& flashes, std::span<const flash_place> places, Groups& out, int32_t axis,
                std::span<uint8_t> grouped, std::pmr::memory_resource* memory) {
    const bool columns = axis == pad_axis_columns;
    std::pmr::vector<double> fixed(flashes.size(), memory);
    std::pmr::vector<double> along(flashes.size(), memory);
    for (size_t i = 0; i < flashes.size(); ++i) {
        const geo_point p = places[i].at;
        fixed[i] = columns ? p.x : p.y;
        along[i] = columns ? p.y : p.x;
    }
    const std::pmr::vector<size_t> order = gathered_by(fixed, memory);
    // As compare_ref_x (compare_ref_y) gives 0.
    const auto same_line = [&](size_t a, size_t b) { return std::fabs(fixed[a] - fixed[b]) < pad_line_tolerance; };
    for (size_t start = 0; start < order.size();) {
        size_t end = start + 1;
        while (end < order.size() && same_line(order[end - 1], order[end])) ++end;
        if (end - start >= 2) {
            const std::pmr::vector<size_t> line = sorted_by(along, std::span(order).subspan(start, end - start), memory);
            std::pmr::vector<size_t> run(1, line[0], memory);
            for (size_t k = 1; k <= line.size(); ++k) {
                if (k < line.size() && along[line[k]] - along[line[k - 1]] <= pad_run_break) {
                    run.push_back(line[k]);
                    continue;
                }
                if (run.size() >= 2) split_run(flashes, places, run, axis, out, grouped);
                if (k < line.size()) run.assign(1, line[k]);
            }
        }
        start = end;
    }
}

}  // namespace

// Every index of a list.
std::pmr::vector<uint32_t> all_of(size_t n, std::pmr::memory_resource* memory) {
    std::pmr::vector<uint32_t> pick(n, memory);
    std::iota(pick.begin(), pick.end(), uint32_t{0});
    return pick;
}

// The places of every flash of a list.
std::pmr::vector<flash_place> places_of(std::span<const item_ptr> flashes, std::pmr::memory_resource* memory) {
    std::pmr::vector<flash_place> places(memory);
    places.reserve(flashes.size());
    for (const item_ptr& f : flashes) places.push_back(place_of(*f));
    return places;
}

void group_pads_in_lines(std::span<const item_ptr> flashes, std::vector<pad_group>& out, int32_t axis) {
    std::pmr::memory_resource* heap = std::pmr::new_delete_resource();
    const std::pmr::vector<uint32_t> pick = all_of(flashes.size(), heap);
    std::pmr::vector<uint8_t> grouped(flashes.size(), 0, heap);
    lines_into(picked_flashes{flashes, pick}, places_of(flashes, heap), out, axis, grouped, heap);
}

void pair_pad_lines(std::vector<pad_group*>& run) {
    std::vector<pad_group*> columns;
    std::vector<pad_group*> rows;
    for (pad_group* g : run) (g->direction == pad_group_column ? columns : rows).push_back(g);
    const auto column_pairs = pair_lines(columns, [](const pad_group& g) { return g.box.y2; },
                                         [](const pad_group& a, const pad_group& b) {
        return std::fabs(a.box.y2 - b.box.y2) < pad_pair_tolerance && std::fabs(a.box.y1 - b.box.y1) < pad_pair_tolerance &&
               std::fabs(a.box.x2 - b.box.x2) < pad_pair_factor * (a.box.y2 - a.box.y1);
    });
    const auto row_pairs = pair_lines(rows, [](const pad_group& g) { return g.box.x2; },
                                      [](const pad_group& a, const pad_group& b) {
        return std::fabs(a.box.x2 - b.box.x2) < pad_pair_tolerance && std::fabs(a.box.x1 - b.box.x1) < pad_pair_tolerance &&
               std::fabs(a.box.y2 - b.box.y2) < pad_pair_factor * (a.box.x2 - a.box.x1);
    });
    std::vector<uint8_t> row_used(row_pairs.size(), 0);
    std::vector<pad_group>& queue = pad_group_queue().groups;
    for (const auto& [a, b] : column_pairs) {
        append_members(*b, *a);
        const double lo_x = std::min(a->box.x2, b->box.x2), hi_x = std::max(a->box.x2, b->box.x2);
        const double lo_y = std::min(a->box.y2, b->box.y2), hi_y = std::max(a->box.y2, b->box.y2);
        for (size_t k = 0; k < row_pairs.size(); ++k) {
            if (row_used[k]) continue;
            const auto& [c, d] = row_pairs[k];
            const double rlo_x = std::min(c->box.x2, d->box.x2), rhi_x = std::max(c->box.x2, d->box.x2);
            const double rlo_y = std::min(c->box.y2, d->box.y2), rhi_y = std::max(c->box.y2, d->box.y2);
            // The rows lie between the columns and reach beyond their ends.
            if (!(lo_x < rlo_x && hi_x > rhi_x && rlo_y < lo_y && rhi_y > hi_y)) continue;
            append_members(*b, *c);
            append_members(*b, *d);
            c->members.clear();
            d->members.clear();
            row_used[k] = 1;
            break;
        }
        // Moved, not copied: b is read no more (its emptied members keep it
        // out of the two-flash groups).
        queue.push_back(std::move(*b));
    }
    for (size_t k = 0; k < row_pairs.size(); ++k) {
        if (row_used[k]) continue;
        const auto& [c, d] = row_pairs[k];
        append_members(*d, *c);
        if (d->members.size() > 2) queue.push_back(std::move(*d));
    }
}

namespace {

// find_pad_groups in the working memory given.
void find_groups(const picked_flashes& candidates, std::span<const flash_place> places,
                 std::pmr::memory_resource* memory) {
    pad_group_queue_state& q = pad_group_queue();
    q.groups.clear();
    // The columns first, then the rows among the flashes no column took.
    std::pmr::vector<pad_group> groups(memory);
    std::pmr::vector<uint8_t> in_columns(candidates.size(), 0, memory);
    lines_into(candidates, places, groups, pad_axis_columns, in_columns, memory);
    const size_t columns = groups.size();
    std::pmr::vector<uint32_t> rest(memory);
    std::pmr::vector<flash_place> rest_places(memory);
    // Sized at once: in the working memory a list that grows keeps every
    // block it outgrew.
    const size_t left = candidates.size() - static_cast<size_t>(std::count(in_columns.begin(), in_columns.end(), 1));
    rest.reserve(left);
    rest_places.reserve(left);
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (in_columns[i]) continue;
        rest.push_back(candidates.pick[i]);
        rest_places.push_back(places[i]);
    }
    std::pmr::vector<uint8_t> in_rows(rest.size(), 0, memory);
    lines_into(picked_flashes{candidates.items, rest}, rest_places, groups, pad_axis_rows, in_rows, memory);

    // Lines of two flashes or more, in place.
    size_t kept = 0;
    for (size_t i = 0; i < groups.size(); ++i) {
        if (groups[i].members.size() < 2) continue;
        pad_group& g = groups[kept++];
        if (&g != &groups[i]) g = std::move(groups[i]);
        g.direction = i < columns ? pad_group_column : pad_group_row;
    }
    groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(kept), groups.end());
    if (groups.size() <= 1) return;
    // By decreasing member count, equal counts in their order: a counting
    // sort, as the counts are few and small.
    {
        size_t most = 0;
        for (const pad_group& g : groups) most = std::max(most, g.members.size());
        std::pmr::vector<size_t> place(most + 2, 0, memory);
        for (const pad_group& g : groups) ++place[most - g.members.size() + 1];
        for (size_t k = 1; k < place.size(); ++k) place[k] += place[k - 1];
        std::pmr::vector<pad_group> by_size(groups.size(), memory);
        for (pad_group& g : groups) by_size[place[most - g.members.size()]++] = std::move(g);
        groups = std::move(by_size);
    }

    std::vector<pad_group*> run{&groups[0]};
    const auto flush = [&] {
        if (run.size() >= 2) pair_pad_lines(run);
    };
    for (size_t i = 1; i < groups.size(); ++i) {
        if (groups[i].members.size() < 3) continue;
        if (groups[i].members.size() == groups[i - 1].members.size()) {
            run.push_back(&groups[i]);
            continue;
        }
        flush();
        run.assign(1, &groups[i]);
    }
    flush();
    for (pad_group& g : groups)
        if (g.members.size() == 2) q.groups.push_back(std::move(g));
    std::reverse(q.groups.begin(), q.groups.end());
}

}  // namespace

void find_pad_groups(std::span<const item_ptr> candidates) {
    grouping_memory memory(candidates.size());
    const std::pmr::vector<uint32_t> pick = all_of(candidates.size(), memory.resource());
    find_groups(picked_flashes{candidates, pick}, places_of(candidates, memory.resource()), memory.resource());
}

bool gbr_sublayer::collect_pad_candidates() {
    pad_group_queue_state& q = pad_group_queue();
    const auto select_members = [this](const pad_group& g) {
        for (const std::weak_ptr<gbr_item>& w : g.members)
            if (const item_ptr m = w.lock()) selected.push_back(m.get());
    };
    if (q.active) {
        if (q.groups.empty()) return false;
        for (const item_ptr& item : items) item->mark = 0;
        selected.clear();
        item_set present(std::pmr::new_delete_resource());
        present.reserve(items.size());
        for (const item_ptr& item : items) present.add(item.get());
        present.seal();
        const auto intact = [&](const pad_group& g) {
            return std::all_of(g.members.begin(), g.members.end(), [&](const std::weak_ptr<gbr_item>& w) {
                const item_ptr m = w.lock();
                return m && present.contains(m.get());
            });
        };
        while (!q.groups.empty() && !intact(q.groups.back())) q.groups.pop_back();
        if (q.groups.empty()) return false;
        select_members(q.groups.back());
        q.groups.pop_back();
        return true;
    }
    q.active = 1;
    q.groups.clear();
    grouping_memory memory(items.size());
    // Each candidate's place taken as it is found: the items are read once.
    std::pmr::vector<uint32_t> candidates(memory.resource());
    std::pmr::vector<flash_place> places(memory.resource());
    candidates.reserve(items.size());
    places.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        if (!is_pad_candidate(*items[i])) continue;
        candidates.push_back(static_cast<uint32_t>(i));
        places.push_back(place_of(*items[i]));
    }
    if (candidates.size() < 2) return false;
    find_groups(picked_flashes{items, candidates}, places, memory.resource());
    if (q.groups.empty()) return false;
    selected.clear();
    select_members(q.groups.back());
    q.groups.pop_back();
    return true;
}

}  // namespace dova::boardcore

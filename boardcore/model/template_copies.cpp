// The copies of a template of pads on a layer: the same items moved by one
// offset, optionally drilled where the template's pads are drilled.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "geometry/repeated_shapes.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_layer.h"
#include "model/key_sort.h"
#include "model/sublayer_edit_p.h"

namespace dova::boardcore {

namespace {

// Items whose sort keys differ by this much or more are never copies of
// each other: another aperture number or polarity, or another angle.
constexpr double template_key_reach = 1.0;
// The items of one copy agree on its offset within this [in] (Euclidean).
constexpr double copy_offset_same_in = 1e-6;
// A copy's hole lies within this of the template's, in x and in y [in].
constexpr double copy_hole_same_in = 1e-3;
// Template holes of this diameter or less [in] are no holes.
constexpr double drilled_min_diameter = 1e-3;

using hole = gbr_layer::template_hole;

// Damaged keys sort last, so the sort stays a strict ordering.
double sortable(double key) { return std::isnan(key) ? HUGE_VAL : key; }

// Matches are kept by position (below) only while every flash of the
// template and of the layer lies within this of the origin, per axis [in]:
// beyond it the rounding of a difference of positions could outgrow the
// offset tolerance (no real board comes near).
constexpr double by_position_limit = 1e6;

// A template item: its index in the template, its sort key, its window
// (the layer items within reach of that key: the first in key order and
// how many), and its slots, one per window item in the one match store of
// a search, of which count hold matches. A template flash keeps its
// matches by position: the slots hold the matched flashes' positions, and
// its offset to one of them is its own position less that one, exactly as
// the flash's offset_to gives it. Flashes of one aperture, number, polarity
// and angle match the same items, at offsets that differ only by their own
// positions: they are twins, and all share the slots and finder of the
// first of them (class), which hold positions for every one of them. A
// template of many equal pads so keeps one set of matches, not one per pad
// (on a large layer, megabytes that every look-up would wait on).
struct template_record {
    int32_t index = 0;
    double key = 0.0;
    size_t window = 0;
    size_t first = 0;
    size_t slots = 0;
    size_t count = 0;
    bool by_position = false;
    geo_point origin{};  // the flash's position (by_position)
    size_t finder = 0;   // the finder of its class
    bool twin = false;   // not the first of its class
};

const gbr_item_flash* as_flash(const gbr_item* item) {
    return item->kind() == item_kind_flash ? static_cast<const gbr_item_flash*>(item) : nullptr;
}

bool twins(const gbr_item_flash& a, const gbr_item_flash& b) {
    return a.dcode == b.dcode && a.dcode_number == b.dcode_number && a.polarity == b.polarity && a.angle == b.angle;
}

std::vector<template_record> template_records(std::span<gbr_item* const> items) {
    std::vector<template_record> records(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        records[i].index = static_cast<int32_t>(i);
        records[i].key = sortable(items[i]->sort_key());
    }
    std::sort(records.begin(), records.end(), [](const template_record& a, const template_record& b) {
        return a.key != b.key ? a.key < b.key : a.index < b.index;
    });
    // Twins have equal keys: each record is compared only with the classes
    // of its run of equal keys.
    size_t run = 0;
    size_t finders = 0;
    for (size_t r = 0; r < records.size(); ++r) {
        if (records[r].key != records[run].key) run = r;
        template_record& t = records[r];
        const gbr_item_flash* f = as_flash(items[static_cast<size_t>(t.index)]);
        t.by_position = f && std::fabs(f->pos.x) <= by_position_limit && std::fabs(f->pos.y) <= by_position_limit;
        if (t.by_position) t.origin = f->pos;
        t.finder = finders;
        for (size_t c = run; c < r && t.by_position; ++c) {
            const template_record& other = records[c];
            if (!other.by_position || other.twin) continue;
            if (twins(*f, *as_flash(items[static_cast<size_t>(other.index)]))) {
                t.twin = true;
                t.finder = other.finder;
                break;
            }
        }
        if (!t.twin) ++finders;
    }
    return records;
}

// The offset of a match of the record.
geo_point offset_of(const template_record& t, geo_point held) {
    return t.by_position ? geo_point{t.origin.x - held.x, t.origin.y - held.y} : held;
}

// A layer item's sort key and its index in the collected items.
using keyed_item = keyed_index;

// A layer item's place in key order (-1: out of every record's reach) and
// its run of equal keys there.
struct item_place {
    int32_t place = -1;
    int32_t run = 0;
};

// The template records whose windows hold a key: [first, last).
struct record_range {
    uint32_t first = 0;
    uint32_t last = 0;
};

// A match as a finder's bucket holds it: the point it is kept by (offset
// or position), its place in match order and its layer item. A look-up
// reads the bucket alone, not the match store besides.
struct finder_entry {
    geo_point held{};
    int32_t position = 0;
    int32_t index = 0;
};

// The search's working memory, kept per thread from one search to the
// next. On a board of 1e5 pads these buffers run to megabytes, and taking
// fresh pages for them each time costs more than the search itself; their
// contents never outlive a search, and the match store is only ever grown
// (it is written before it is read).
struct search_scratch {
    std::vector<gbr_item*> items;
    std::vector<keyed_item> keys;  // ascending key, equal keys in item order
    std::vector<keyed_item> spare_keys;
    std::vector<item_place> places;     // per item
    std::vector<record_range> runs;     // per run of equal keys
    std::vector<shape_match> store;     // every template item's matches (index -1: a slot without)
    std::vector<uint32_t> starts;       // the finders' buckets
    std::vector<finder_entry> members;  // the finders' matches, bucket by bucket
    size_t starts_used = 0, members_used = 0;
    std::vector<uint8_t> used;          // per item: taken by a copy (the items' marks, at hand)
    std::vector<int32_t> slot;          // per item taken: its place among the copies' items
};

search_scratch& scratch() {
    thread_local search_scratch s;
    return s;
}

// The layer's items whose keys lie within the window (low, high), in
// ascending key order, equal keys in item order, into keys; every item's
// mark becomes 0 on the way. Whether a flash among them lies beyond
// by_position_limit (at a finite position).
bool layer_key_order(std::span<gbr_item* const> items, double low, double high, search_scratch& work) {
    std::vector<keyed_item>& keys = work.keys;
    keys.clear();
    bool far = false;
    for (size_t i = 0; i < items.size(); ++i) {
        const double key = sortable(items[i]->sort_key());
        if (key > low && key < high) {
            keys.push_back({key, static_cast<int32_t>(i)});
            if (const gbr_item_flash* f = as_flash(items[i]))
                far = far || std::fabs(f->pos.x) > by_position_limit || std::fabs(f->pos.y) > by_position_limit;
        }
        // Written only where it changes: a large layer's items are not all
        // dirtied (and written back) for nothing.
        if (items[i]->mark != 0) items[i]->mark = 0;
    }
    sort_keys_stably(keys, work.spare_keys);
    return far;
}

bool finite_point(geo_point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool same_offset(geo_point a, geo_point b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return (a.x == b.x && a.y == b.y) || dx * dx + dy * dy < copy_offset_same_in * copy_offset_same_in;
}

// Side of the offset cells a finder hashes its matches by [in]: more than
// the span of one look-up (twice the offset tolerance), so that a look-up
// reads one or two cells in x and in y.
constexpr double finder_cell = 4 * copy_offset_same_in;

// One class's matches, searchable by offset: the first match in
// match order (ascending key) that is free and lies at an offset. When
// first asked, the matches (the record's slots that hold one) are hashed
// by their offset cell, x and y, into as many buckets as there are slots
// (rounded up to a power of two), match order kept inside each bucket: a
// candidate copy that fails, as most do, asks one record only. Hashing x
// alone would put a whole column of a board's equal pads into one bucket,
// and every look-up would walk it. Offsets that are not finite are no
// one's copies and are left out.
//
// A class kept by position hashes the matched flashes' positions, and a
// look-up for a record at origin asks the cells around origin less the
// offset, wider than the tolerance by more than the rounding of either
// difference; each match found there is then tested at its exact offset.
// Its positions all lie within by_position_limit.
class match_finder {
public:
    match_finder(std::span<const shape_match> matches, bool by_position, search_scratch& scratch)
        : matches_(matches), by_position_(by_position), work_(scratch) {}

    // The index of the layer item taken for the record at origin, or -1.
    int32_t find(geo_point origin, geo_point offset, const std::vector<uint8_t>& used) {
        if (!built_) build();
        if (!finite_point(offset)) return -1;
        int32_t best = -1, taken = -1;
        const auto scan = [&](size_t b) {
            const uint32_t* bounds = work_.starts.data() + starts_base_ + b;
            for (uint32_t e = bounds[0]; e < bounds[1]; ++e) {
                const finder_entry& m = work_.members[e];
                // Match order within the bucket: the first that fits is its best.
                if (best >= 0 && m.position > best) break;
                if (!used[static_cast<size_t>(m.index)] &&
                    same_offset(by_position_ ? geo_point{origin.x - m.held.x, origin.y - m.held.y} : m.held,
                                offset)) {
                    best = m.position;
                    taken = m.index;
                    break;
                }
            }
        };
        window w;
        if (hashed_window(origin, offset, w)) {
            const double x0 = cell(w.at.x - w.reach_x), x1 = cell(w.at.x + w.reach_x);
            const double y0 = cell(w.at.y - w.reach_y), y1 = cell(w.at.y + w.reach_y);
            std::array<size_t, 4> asked{};
            size_t n = 0;
            for (const double cx : {x0, x1}) {
                for (const double cy : {y0, y1}) {
                    const size_t b = bucket(cx, cy);
                    // Neighbouring cells of one look-up may share a bucket.
                    if (std::find(asked.begin(), asked.begin() + static_cast<std::ptrdiff_t>(n), b) !=
                        asked.begin() + static_cast<std::ptrdiff_t>(n))
                        continue;
                    asked[n++] = b;
                    scan(b);
                    if (y1 == y0) break;
                }
                if (x1 == x0) break;
            }
        }
        return taken;
    }

    // The memory a look-up of an offset reads, fetched ahead of it in two
    // steps, the second found through the first: the bucket bounds, the
    // bucket.
    void fetch_bounds(geo_point origin, geo_point offset) {
        if (!built_) build();
        window w;
        if (hashed_window(origin, offset, w)) __builtin_prefetch(work_.starts.data() + starts_base_ + first_bucket(w));
    }
    void fetch_bucket(geo_point origin, geo_point offset) {
        if (!built_) build();
        window w;
        if (hashed_window(origin, offset, w))
            __builtin_prefetch(work_.members.data() + work_.starts[starts_base_ + first_bucket(w)]);
    }

private:
    // The span a look-up reads: its cells, at most two in each direction.
    struct window {
        geo_point at{};
        double reach_x = 0, reach_y = 0;
    };
    // Whether a look-up reads hashed cells, and which. Kept by position:
    // a hashed position and the origin lie within by_position_limit, so an
    // offset beyond twice that (and the tolerance) matches none of them;
    // within it the differences round by less than 1e-15 of their size.
    bool hashed_window(geo_point origin, geo_point offset, window& w) const {
        if (!finite_point(offset)) return false;
        geo_point at = offset;
        double reach_x = copy_offset_same_in, reach_y = copy_offset_same_in;
        if (by_position_) {
            constexpr double farthest = 3 * by_position_limit;
            if (!(std::fabs(offset.x) <= farthest && std::fabs(offset.y) <= farthest)) return false;
            at = {origin.x - offset.x, origin.y - offset.y};
            reach_x += 1e-15 * (std::fabs(offset.x) + std::fabs(at.x) + 1.0);
            reach_y += 1e-15 * (std::fabs(offset.y) + std::fabs(at.y) + 1.0);
        }
        w = {at, reach_x, reach_y};
        return true;
    }

    // The cell of an offset coordinate (-0 is the cell of +0). Any rounding
    // serves that never decreases with v, as hashing and look-ups share it:
    // a product, not a quotient (look-ups take several). Cells are centred
    // on multiples of their side: boards place pads on grids of such
    // multiples (1e-4 in is 25 sides), and a look-up around a point on a
    // cell's edge would read two cells each way, four buckets, not one.
    static double cell(double v) { return std::floor(v * (1.0 / finder_cell) + 0.5) + 0.0; }
    // The bucket of a cell.
    size_t bucket(double cx, double cy) const {
        uint64_t bx = 0, by = 0;
        std::memcpy(&bx, &cx, sizeof bx);
        std::memcpy(&by, &cy, sizeof by);
        uint64_t bits = bx * 0x9e3779b97f4a7c15u ^ by;
        bits ^= bits >> 29;
        bits *= 0xbf58476d1ce4e5b9u;
        bits ^= bits >> 32;
        return static_cast<size_t>(bits) & mask_;
    }
    size_t bucket_of(geo_point p) const { return bucket(cell(p.x), cell(p.y)); }
    // The first bucket a look-up reads.
    size_t first_bucket(const window& w) const { return bucket(cell(w.at.x - w.reach_x), cell(w.at.y - w.reach_y)); }
    // Counting sort of the matches by bucket, match order kept
    // inside each, appended to the shared bucket arrays, which only ever
    // grow (their entries are all written before they are read).
    void build() {
        built_ = true;
        size_t buckets = 1;
        while (buckets < matches_.size()) buckets *= 2;
        mask_ = buckets - 1;
        starts_base_ = work_.starts_used;
        const size_t members_base = work_.members_used;
        work_.starts_used += buckets + 1;
        work_.members_used += matches_.size();
        grow(work_.starts, work_.starts_used);
        grow(work_.members, work_.members_used);
        uint32_t* count = work_.starts.data() + starts_base_;
        std::fill(count, count + buckets + 1, 0);
        const auto hashed = [](const shape_match& m) { return m.index >= 0 && finite_point(m.offset); };
        for (const shape_match& m : matches_)
            if (hashed(m)) ++count[bucket_of(m.offset) + 1];
        count[0] = static_cast<uint32_t>(members_base);
        for (size_t b = 0; b < buckets; ++b) count[b + 1] += count[b];
        // Placing moves each bucket's start to its end; shifted back after.
        for (size_t i = 0; i < matches_.size(); ++i)
            if (hashed(matches_[i]))
                work_.members[count[bucket_of(matches_[i].offset)]++] = {matches_[i].offset, static_cast<int32_t>(i),
                                                                         matches_[i].index};
        for (size_t b = buckets; b > 0; --b) count[b] = count[b - 1];
        count[0] = static_cast<uint32_t>(members_base);
    }
    template <class T>
    static void grow(std::vector<T>& v, size_t size) {
        if (v.size() < size) v.resize(std::max(size, v.size() * 3 / 2));
    }

    std::span<const shape_match> matches_;
    bool by_position_ = false;
    search_scratch& work_;  // this finder's buckets from starts_base_
    bool built_ = false;
    size_t starts_base_ = 0;
    size_t mask_ = 0;
};

// Whether a copy at offset has every drilled template pad's hole.
bool copy_has_holes(geo_point offset, std::span<const hole> sorted_holes, std::span<const hole> template_holes) {
    for (const hole& t : template_holes) {
        if (!(t.diameter > drilled_min_diameter)) continue;
        const geo_point at{t.x - offset.x, t.y - offset.y};
        auto it = std::partition_point(sorted_holes.begin(), sorted_holes.end(),
                                       [&](const hole& h) { return h.x < at.x - t.diameter; });
        bool found = false;
        for (; it != sorted_holes.end() && !(it->x > at.x + t.diameter); ++it)
            if (std::fabs(it->x - at.x) <= copy_hole_same_in && std::fabs(it->y - at.y) <= copy_hole_same_in) {
                found = true;
                break;
            }
        if (!found) return false;
    }
    return true;
}

struct hole_test {
    std::vector<hole> sorted;
    std::span<const hole> per_template;
};

int32_t find_copies(gbr_layer& layer, std::span<const item_ptr> templ, item_list& matched,
                    std::vector<geo_point>& offsets, const hole_test* holes) {
    for (const item_ptr& t : templ)
        if (!t || !finite_point(t->ref_point())) return 0;
    layer.clear_selection();
    search_scratch& work = scratch();
    std::vector<gbr_item*>& items = work.items;
    items.clear();
    layer.collect_items(items);
    std::vector<gbr_item*> wanted(templ.size());
    for (size_t i = 0; i < templ.size(); ++i) wanted[i] = templ[i].get();
    std::vector<template_record> template_keys = template_records(wanted);

    // Matches of every template item among the layer items whose key lies
    // within reach of its own, in ascending key order, all in one store in
    // which each record has a slot for every item of its window. The items
    // are asked in the layer's order, as they lie in memory (in key order
    // they lie scattered, and a large layer's sweep would wait on memory for
    // every one), each by every record whose window holds it, into the slot
    // of its place in key order; a slot without a match holds index -1.
    // Items out of reach of every record are left out from the start.
    const double reach = template_key_reach;
    const bool searched = !templ.empty() && items.size() >= templ.size();
    const bool far = layer_key_order(items, searched ? template_keys.front().key - reach : 0.0,
                                     searched ? template_keys.back().key + reach : 0.0, work);
    if (!searched) return 0;
    if (far) {
        for (size_t r = 0; r < template_keys.size(); ++r) {
            template_keys[r].by_position = template_keys[r].twin = false;
            template_keys[r].finder = r;
        }
    }
    // The first record of each class.
    std::vector<size_t> class_first;
    for (size_t r = 0; r < template_keys.size(); ++r)
        if (!template_keys[r].twin) class_first.push_back(r);
    const std::vector<keyed_item>& layer_keys = work.keys;
    size_t room = 0;
    auto lo = layer_keys.begin();
    for (template_record& t : template_keys) {
        lo = std::partition_point(lo, layer_keys.end(), [&](const keyed_item& k) { return !(k.key > t.key - reach); });
        const auto hi =
            std::partition_point(lo, layer_keys.end(), [&](const keyed_item& k) { return k.key < t.key + reach; });
        t.window = static_cast<size_t>(lo - layer_keys.begin());
        t.slots = static_cast<size_t>(hi - lo);
        // A twin's key, and so its window, is its class's.
        t.first = t.twin ? template_keys[class_first[t.finder]].first : room;
        if (!t.twin) room += t.slots;
    }
    // Each item's place, and the records of each run of equal keys, the
    // records [r_lo, r_hi) moving up with the key as in a sweep.
    std::vector<item_place>& places = work.places;
    std::vector<record_range>& runs = work.runs;
    places.assign(items.size(), item_place{});
    runs.clear();
    size_t r_lo = 0, r_hi = 0;
    for (size_t p = 0; p < layer_keys.size(); ++p) {
        const double k = layer_keys[p].key;
        if (p == 0 || !(k == layer_keys[p - 1].key)) {
            while (r_hi < template_keys.size() && template_keys[r_hi].key - reach < k) ++r_hi;
            while (r_lo < r_hi && !(k < template_keys[r_lo].key + reach)) ++r_lo;
            runs.push_back({static_cast<uint32_t>(r_lo), static_cast<uint32_t>(r_hi)});
        }
        places[static_cast<size_t>(layer_keys[p].index)] = {static_cast<int32_t>(p),
                                                           static_cast<int32_t>(runs.size() - 1)};
    }
    std::vector<shape_match>& store = work.store;
    if (store.size() < room) store.resize(room);
    for (size_t i = 0; i < items.size(); ++i) {
        const item_place at = places[i];
        if (at.place < 0) continue;
        const gbr_item& candidate = *items[i];
        const record_range records = runs[static_cast<size_t>(at.run)];
        for (size_t r = records.first; r < records.last; ++r) {
            template_record& t = template_keys[r];
            if (t.twin) continue;
            shape_match& m = store[t.first + (static_cast<size_t>(at.place) - t.window)];
            const bool match = wanted[static_cast<size_t>(t.index)]->offset_to(candidate, m.offset);
            if (match && t.by_position) m.offset = static_cast<const gbr_item_flash&>(candidate).pos;
            m.index = match ? static_cast<int32_t>(i) : -1;
            t.count += match;
        }
    }
    for (template_record& t : template_keys)
        if (t.twin) t.count = template_keys[class_first[t.finder]].count;
    const auto matches_of = [&](const template_record& t) { return std::span(store).subspan(t.first, t.slots); };
    // The rarest record leads the copies; every record needs a match.
    size_t rarest = 0;
    size_t rarest_count = 990000000;
    for (size_t r = 0; r < template_keys.size(); ++r) {
        const size_t n = template_keys[r].count;
        if (n == 0) return 0;
        if (n < rarest_count) {
            rarest = r;
            rarest_count = n;
        }
    }

    std::vector<match_finder> finders;
    finders.reserve(class_first.size());
    work.starts_used = 0;
    work.members_used = 0;
    for (const size_t r : class_first)
        finders.emplace_back(matches_of(template_keys[r]), template_keys[r].by_position, work);

    std::vector<uint8_t>& used = work.used;
    used.assign(items.size(), 0);
    std::vector<int32_t> copy_items;  // copy after copy, in the order taken
    std::vector<int32_t> taken;
    int32_t copies = 0;
    // Most candidates fail at the first record asked: its look-ups for the
    // candidates ahead are fetched early.
    const template_record& lead = template_keys[rarest];
    const std::span<const shape_match> candidates = matches_of(lead);
    const template_record* ask = template_keys.size() > 1 ? &template_keys[rarest == 0 ? 1 : 0] : nullptr;
    match_finder* asked_first = ask ? &finders[ask->finder] : nullptr;
    const auto ahead = [&](size_t c) { return offset_of(lead, candidates[c].offset); };
    constexpr size_t fetch_ahead = 8;
    for (size_t c = 0; c < candidates.size(); ++c) {
        const shape_match& m = candidates[c];
        if (asked_first) {
            if (c + 2 * fetch_ahead < candidates.size())
                asked_first->fetch_bounds(ask->origin, ahead(c + 2 * fetch_ahead));
            if (c + fetch_ahead < candidates.size()) asked_first->fetch_bucket(ask->origin, ahead(c + fetch_ahead));
        }
        if (m.index < 0 || used[static_cast<size_t>(m.index)]) continue;
        const geo_point offset = offset_of(lead, m.offset);
        taken.assign(1, m.index);
        used[static_cast<size_t>(m.index)] = 1;
        bool complete = true;
        for (size_t r = 0; r < template_keys.size() && complete; ++r) {
            if (r == rarest) continue;
            const template_record& t = template_keys[r];
            const int32_t found = finders[t.finder].find(t.origin, offset, used);
            if (found < 0) {
                complete = false;
                break;
            }
            taken.push_back(found);
            used[static_cast<size_t>(found)] = 1;
        }
        if (complete && holes) complete = copy_has_holes(offset, holes->sorted, holes->per_template);
        if (!complete) {
            for (const int32_t i : taken) used[static_cast<size_t>(i)] = 0;
            continue;
        }
        offsets.push_back(offset);
        copy_items.insert(copy_items.end(), taken.begin(), taken.end());
        ++copies;
    }
    if (copies == 0) return 0;

    // The matched items, marked, leave their sub-layers and come out copy
    // by copy.
    std::vector<int32_t>& slot = work.slot;
    slot.resize(items.size());
    for (size_t c = 0; c < copy_items.size(); ++c) {
        const auto i = static_cast<size_t>(copy_items[c]);
        items[i]->mark = 1;
        slot[i] = static_cast<int32_t>(c);
    }
    item_list leaving;
    leaving.reserve(copy_items.size());
    size_t first = 0;
    for (const auto& sub : layer.sublayers) {
        const size_t count = sub->items.size();
        take_flagged_items(*sub, std::span(used).subspan(first, count), leaving);
        first += count;
    }
    const size_t base = matched.size();
    matched.resize(base + copy_items.size());
    auto left = leaving.begin();
    for (size_t i = 0; i < used.size(); ++i)
        if (used[i]) matched[base + static_cast<size_t>(slot[i])] = std::move(*left++);
    return copies;
}

}  // namespace

int32_t gbr_layer::find_template_copies(std::span<const item_ptr> templ, item_list& matched,
                                        std::vector<geo_point>& offsets) {
    return find_copies(*this, templ, matched, offsets, nullptr);
}

int32_t gbr_layer::find_template_copies_with_holes(std::span<const item_ptr> templ, item_list& matched,
                                                   std::vector<geo_point>& offsets,
                                                   std::span<const template_hole> holes,
                                                   std::span<const template_hole> template_holes) {
    hole_test test{{holes.begin(), holes.end()}, template_holes.first(std::min(template_holes.size(), templ.size()))};
    // Damaged coordinates sort last and never match.
    std::stable_sort(test.sorted.begin(), test.sorted.end(),
                     [](const template_hole& a, const template_hole& b) { return sortable(a.x) < sortable(b.x); });
    return find_copies(*this, templ, matched, offsets, &test);
}

}  // namespace dova::boardcore

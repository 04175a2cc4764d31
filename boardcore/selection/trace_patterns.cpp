// Trace patterns: signatures from items, the angle lists of the candidates,
// and the searches for every placement of a pattern in another.
#include "selection/trace_patterns.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <utility>

#include "common/large_block.h"
#include "common/shape_records.h"
#include "geometry/plane.h"
#include "geometry/shape_measures.h"
#include "model/gbr_item.h"
#include "model/gbr_item_trace.h"

namespace dova::boardcore {

namespace {

// Angles at or below this are no turn [deg].
constexpr double unturned_deg = 1e-5;
// Angle lists: the range angles are brought into, and how close two angles
// of one list may lie [deg].
constexpr double list_low = 0.001, list_high = 359.99, same_angle = 0.5;
// Angle differences of a candidate: the range they are brought into [deg].
constexpr double difference_low = 0.001, difference_high = 359.0;
// Base-relative ordering range [deg].
constexpr double base_low = -0.001, base_high = 359.99;
// matches_at reduces angle differences above this by a turn [deg].
constexpr double reduce_above = 359.0;
// Kept candidates start from this many position tolerances of error.
constexpr double first_error_factor = 3.0;
// The two-anchor search's first distance deviation [in].
constexpr double first_deviation = 1000.5;
// Shapes the area test compares (rectangles to arc polygons).
constexpr int32_t first_compared_shape = SHAPE_RECT, last_compared_shape = SHAPE_ARC_POLYGON;

geo_point turned(geo_point p, double angle) {
    if (std::fabs(angle) <= unturned_deg) return p;
    const double r = angle * std::numbers::pi / 180.0;
    const double c = std::cos(r), s = std::sin(r);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

geo_point centre_of(const trace_signature& s) { return {s.centre_x, s.centre_y}; }

// A box of held centres.
struct centre_box {
    double x1, y1, x2, y2;
    explicit centre_box(geo_point p) : x1(p.x), y1(p.y), x2(p.x), y2(p.y) {}
    void add(geo_point p) {
        x1 = std::min(x1, p.x);
        y1 = std::min(y1, p.y);
        x2 = std::max(x2, p.x);
        y2 = std::max(y2, p.y);
    }
    geo_point centre() const { return {(x1 + x2) / 2, (y1 + y2) / 2}; }
};

// The working memory of one search, one block on large pages handed out
// in turn and given back whole when the search ends. A search's arrays are
// fresh memory at every search, and on a large board megabytes of it: each
// small page would be a first touch of its own (on virtual machines over
// ten microseconds), where zeroing a large page costs about as much as ten
// of them. Below 64 KB the heap's reused memory is cheaper.
class search_memory {
public:
    static constexpr size_t mapped_from = large_page_bytes / 32;  // [bytes]

    explicit search_memory(size_t bytes) {
        if (bytes >= mapped_from) block_ = large_block(bytes);
    }
    search_memory(const search_memory&) = delete;
    search_memory& operator=(const search_memory&) = delete;

    void* allocate(size_t bytes) {
        bytes = (bytes + alignment - 1) & ~(alignment - 1);
        if (bytes <= block_.size() - used_) {
            void* p = static_cast<char*>(block_.data()) + used_;
            used_ += bytes;
            return p;
        }
        return ::operator new(bytes);
    }
    // Memory of the block goes back with the block.
    void deallocate(void* p) noexcept {
        const auto* c = static_cast<const char*>(p);
        const auto* base = static_cast<const char*>(block_.data());
        if (base != nullptr && c >= base && c < base + block_.size()) return;
        ::operator delete(p);
    }

private:
    static constexpr size_t alignment = 64;  // [bytes], a cache line
    large_block block_;
    size_t used_ = 0;
};

template <class T> struct search_allocator {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    using value_type = T;
    search_memory* memory;

    explicit search_allocator(search_memory& m) noexcept : memory(&m) {}
    template <class U> search_allocator(const search_allocator<U>& other) noexcept : memory(other.memory) {}
    T* allocate(size_t n) { return static_cast<T*>(memory->allocate(n * sizeof(T))); }
    void deallocate(T* p, size_t) noexcept { memory->deallocate(p); }
    template <class U> bool operator==(const search_allocator<U>& other) const noexcept {
        return memory == other.memory;
    }
};

template <class T> using search_vector = std::vector<T, search_allocator<T>>;

// What a search reads of the pattern searched in, and the marks it writes,
// handed back to the signatures when the search ends. Centres and angles
// are gathered in one pass into arrays of their own: the grid reads every
// centre twice and the searches read them and the angles scattered, from
// arrays a quarter the size of the signatures. A trial holds free
// signatures and then either keeps them (its mark) or frees them again
// (-1): only kept ones, and freed ones whose mark was another negative
// value, change a signature, so those are all that is written down.
struct other_view {
    other_view(const trace_pattern& p, search_memory& memory)
        : size_(p.signatures.size()), centres_(size_, search_allocator<geo_point>(memory)),
          angles_(size_, search_allocator<double>(memory)),
          taken_(words(size_), 0, search_allocator<uint64_t>(memory)),
          other_free_(words(size_), 0, search_allocator<uint64_t>(memory)),
          changed_(search_allocator<std::pair<int32_t, int32_t>>(memory)) {
        for (size_t i = 0; i < size_; ++i) {
            const trace_signature& s = p.signatures[i];
            centres_[i] = centre_of(s);
            angles_[i] = s.angle;
            const uint64_t bit = uint64_t{1} << (i % 64);
            if (s.match_mark >= 0) taken_[i / 64] |= bit;
            if (s.match_mark < -1) other_free_[i / 64] |= bit;
        }
    }
    // What the view of n signatures takes of a search's memory [bytes].
    static size_t bytes_for(size_t n) { return n * (sizeof(geo_point) + sizeof(double)) + 2 * words(n) * 8; }

    size_t size() const { return size_; }
    geo_point centre(size_t i) const { return centres_[i]; }
    double angle(size_t i) const { return angles_[i]; }
    // A hint that the angle of signature i is read soon.
    void fetch(int32_t i) const {
        if (valid(i)) __builtin_prefetch(&angles_[static_cast<size_t>(i)]);
    }
    bool valid(int32_t i) const { return i >= 0 && static_cast<size_t>(i) < size_; }
    // Read from a bit per signature, which stays in the nearest cache
    // where the marks of a large board would not.
    bool free(int32_t i) const {
        const auto u = static_cast<size_t>(i);
        return !(taken_[u / 64] >> (u % 64) & 1);
    }
    // Held by a trial.
    void hold(int32_t i) {
        const auto u = static_cast<size_t>(i);
        taken_[u / 64] |= uint64_t{1} << (u % 64);
    }
    // The trial's end for a held signature: kept with mark m, or free
    // again (m < 0) with mark -1.
    void settle(int32_t i, int32_t m) {
        const auto u = static_cast<size_t>(i);
        const uint64_t bit = uint64_t{1} << (u % 64);
        if (m >= 0) {
            taken_[u / 64] |= bit;
            changed_.emplace_back(i, m);
            return;
        }
        taken_[u / 64] &= ~bit;
        if (other_free_[u / 64] & bit) {
            other_free_[u / 64] &= ~bit;
            changed_.emplace_back(i, -1);
        }
    }
    void write_back(trace_pattern& p) const {
        for (const auto& [i, m] : changed_) p.signatures[static_cast<size_t>(i)].match_mark = m;
    }

private:
    static size_t words(size_t n) { return (n + 63) / 64; }
    size_t size_;
    search_vector<geo_point> centres_;
    search_vector<double> angles_;
    search_vector<uint64_t> taken_;
    search_vector<uint64_t> other_free_;  // free with a mark below -1
    search_vector<std::pair<int32_t, int32_t>> changed_;
};

// The centres of other in square cells four position tolerances wide, so
// that the candidates near an expected point are found without a scan of
// the whole candidate list. A query reaching a tolerance either way covers
// 1.5 cells per axis on average (2.25 in all; cells one tolerance wide
// would take nine), and each cell it covers is a look-up in memory far
// apart on a large board; centres lie much farther apart than such a cell
// on any board, so a cell still holds one centre as a rule. Flat and small
// (about 12 bytes a centre): the cells are hashed into buckets, and one
// array holds every centre's entry ordered by bucket, counted into place
// without an allocation per cell.
class centre_grid {
public:
    centre_grid(const other_view& other, double tolerance, search_memory& memory)
        : per_cell_(1.0 / (tolerances_per_cell * (tolerance > min_cell ? tolerance : min_cell))), filter_(search_allocator<uint64_t>(memory)),
          start_(search_allocator<uint32_t>(memory)), entries_(search_allocator<entry>(memory)) {
        const size_t n = other.size();
        const size_t capacity = buckets_for(n);
        mask_ = capacity - 1;
        filter_.assign(capacity * filter_bits_per_bucket / 64, 0);
        filter_mask_ = capacity * filter_bits_per_bucket - 1;
        // Counts first, each bucket's one place ahead, so that the sums
        // below leave each bucket's start in its own place.
        start_.assign(capacity + 1, 0);
        size_t held = 0;
        for (size_t i = 0; i < n; ++i) {
            uint64_t k = 0;
            if (!key_of(other.centre(i), k)) continue;
            const size_t bit = filter_bit(k);
            filter_[bit / 64] |= uint64_t{1} << (bit % 64);
            ++start_[bucket(k) + 1];
            ++held;
        }
        for (size_t b = 1; b <= capacity; ++b) start_[b] += start_[b - 1];
        // Entries in index order within each bucket; each bucket's start
        // walks to its end on the way and is put back after.
        entries_.resize(held);
        for (size_t i = 0; i < n; ++i) {
            uint64_t k = 0;
            if (!key_of(other.centre(i), k)) continue;
            entries_[start_[bucket(k)]++] = {tag(k), static_cast<int32_t>(i)};
        }
        for (size_t b = capacity; b > 0; --b) start_[b] = start_[b - 1];
        start_[0] = 0;
    }
    // What the grid of n centres takes of a search's memory [bytes].
    static size_t bytes_for(size_t n) {
        const size_t capacity = buckets_for(n);
        return capacity * filter_bits_per_bucket / 8 + (capacity + 1) * sizeof(uint32_t) + n * sizeof(entry);
    }
    // Calls f with every index whose centre may lie within reach of q in x
    // and y (a superset: callers test the exact condition).
    template <class F> void near(geo_point q, double reach, F&& f) const {
        // A margin for the rounding of q against the callers' own sums.
        const double r = reach * (1.0 + 1e-9) + 1e-12;
        const int64_t x1 = cell(q.x - r), x2 = cell(q.x + r), y1 = cell(q.y - r), y2 = cell(q.y + r);
        if (x2 - x1 > max_span || y2 - y1 > max_span) return;
        for (int64_t x = x1; x <= x2; ++x)
            for (int64_t y = y1; y <= y2; ++y) {
                const uint64_t k = key(x, y);
                const size_t bit = filter_bit(k);
                if (!(filter_[bit / 64] >> (bit % 64) & 1)) continue;  // most cells are empty
                const size_t b = bucket(k);
                const uint32_t t = tag(k);
                for (uint32_t j = start_[b]; j < start_[b + 1]; ++j)
                    if (entries_[j].tag == t) f(entries_[j].index);
            }
    }

private:
    static constexpr double min_cell = 1e-9;  // [in]
    static constexpr double tolerances_per_cell = 4.0;
    // About two centres a bucket: the tags sort them apart.
    static size_t buckets_for(size_t n) {
        size_t capacity = 16;
        while (2 * capacity < n) capacity *= 2;
        return capacity;
    }
    static constexpr int64_t max_span = 64;   // cells per axis a query may cover
    // A centre's entry: the part of its cell's key its bucket does not
    // tell, and its index. Cells whose keys agree in both share entries;
    // the callers' exact tests sort them apart.
    struct entry {
        uint32_t tag;
        int32_t index;
    };
    // Any order-keeping map of values to cells serves (a query covers the
    // cells of its range's ends): a product and a truncation rounded down.
    int64_t cell(double v) const {
        constexpr double limit = 1e15;
        const double c = std::clamp(v * per_cell_, -limit, limit);
        if (std::isnan(c)) return 0;  // no cell to convert; the exact tests refuse it
        const auto t = static_cast<int64_t>(c);
        return static_cast<double>(t) > c ? t - 1 : t;
    }
    bool key_of(geo_point c, uint64_t& k) const {
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) return false;
        k = key(cell(c.x), cell(c.y));
        return true;
    }
    // The cell's pair mixed through every bit (the low bits pick the
    // bucket, and neighbouring cells must not crowd a few buckets).
    static uint64_t key(int64_t x, int64_t y) {
        uint64_t k = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(y);
        k = (k ^ (k >> 30)) * 0xBF58476D1CE4E5B9ull;
        k = (k ^ (k >> 27)) * 0x94D049BB133111EBull;
        return k ^ (k >> 31);
    }
    size_t bucket(uint64_t k) const { return static_cast<size_t>(k) & mask_; }
    static uint32_t tag(uint64_t k) { return static_cast<uint32_t>(k >> 32); }
    // A bit per hashed cell that holds centres, sixteen times as many bits
    // as buckets: a query of empty cells reads this small array, not the
    // buckets.
    static constexpr size_t filter_bits_per_bucket = 16;
    size_t filter_bit(uint64_t k) const { return static_cast<size_t>(k >> 24) & filter_mask_; }
    double per_cell_;
    size_t mask_ = 0;
    size_t filter_mask_ = 0;
    search_vector<uint64_t> filter_;
    search_vector<uint32_t> start_;
    search_vector<entry> entries_;
};

// For each signature of a pattern, its candidate positions by the index in
// other they name, in candidate order. A list in index order is searched
// through a copy of its indices alone, packed one after another: on a large
// board the candidate lists are megabytes, and a search through the whole
// records would miss the cache at nearly every step. Only a list out of
// order gets a sorted copy of its (index, position) pairs.
class candidate_index {
public:
    candidate_index(const trace_pattern& p, search_memory& memory)
        : starts_(p.signatures.size() + 1, 0), indices_(search_allocator<int32_t>(memory)),
          sorted_(p.signatures.size()) {
        indices_.reserve(candidates_of(p));
        for (size_t k = 0; k < p.signatures.size(); ++k) {
            const auto& candidates = p.signatures[k].candidates;
            const size_t first = indices_.size();
            bool ordered = true;
            for (const trace_candidate& c : candidates) {
                ordered = ordered && (indices_.size() == first || indices_.back() <= c.index);
                indices_.push_back(c.index);
            }
            if (!ordered) {
                indices_.resize(first);
                auto& list = sorted_[k];
                list.reserve(candidates.size());
                for (size_t c = 0; c < candidates.size(); ++c)
                    list.push_back({candidates[c].index, static_cast<int32_t>(c)});
                std::sort(list.begin(), list.end());
            }
            starts_[k + 1] = indices_.size();
        }
    }
    // How many candidates the lists of p hold together.
    static size_t candidates_of(const trace_pattern& p) {
        size_t n = 0;
        for (const trace_signature& s : p.signatures) n += s.candidates.size();
        return n;
    }
    // The first candidate position of signature k, ascending, that names
    // index i and passes take; -1 when none does.
    template <class F> int32_t first_position(size_t k, int32_t i, F&& take) const {
        const auto& list = sorted_[k];
        if (!list.empty()) {
            auto at = std::lower_bound(list.begin(), list.end(), std::pair<int32_t, int32_t>{i, -1},
                                       [](const auto& a, const auto& b) { return a.first < b.first; });
            for (; at != list.end() && at->first == i; ++at)
                if (take(at->second)) return at->second;
            return -1;
        }
        const auto first = indices_.begin() + static_cast<std::ptrdiff_t>(starts_[k]);
        const auto last = indices_.begin() + static_cast<std::ptrdiff_t>(starts_[k + 1]);
        for (auto at = std::lower_bound(first, last, i); at != last && *at == i; ++at) {
            const auto position = static_cast<int32_t>(at - first);
            if (take(position)) return position;
        }
        return -1;
    }

private:
    std::vector<size_t> starts_;
    search_vector<int32_t> indices_;
    std::vector<std::vector<std::pair<int32_t, int32_t>>> sorted_;
};

bool has_angle_near(const angle_list& angles, double h) {
    for (const double a : angles)
        if (std::fabs(a - h) < angle_tolerance) return true;
    return false;
}

// Step 2 of the angle lists: each free candidate's rotations from the
// signature's own angle onto the candidate's, ordered from base.
void rewrite_angle_lists(trace_pattern& mine, const other_view& other, double base) {
    const size_t n = mine.signatures.size();
    // Candidates name signatures of other far apart on a large board:
    // their angles are asked for a few candidates ahead.
    constexpr size_t ahead = 8;
    for (trace_signature& s : mine.signatures) {
        for (size_t k = 0; k < s.candidates.size(); ++k) {
            trace_candidate& c = s.candidates[k];
            if (k + ahead < s.candidates.size()) other.fetch(s.candidates[k + ahead].index);
            if (!other.valid(c.index) || !other.free(c.index)) continue;
            // Round signatures among others keep the lists they were given.
            if (s.round && n > 1) break;
            double d = other.angle(static_cast<size_t>(c.index)) - s.angle;
            while (d < difference_low) d += 360.0;
            while (d > difference_high) d -= 360.0;
            angle_list& list = c.angles;
            list.clear();
            add_unique_angle(list, d);
            add_unique_angle(list, d + 180.0);
            if (s.square) {
                add_unique_angle(list, d + 90.0);
                add_unique_angle(list, d + 180.0);
                add_unique_angle(list, d + 270.0);
            }
            if (list.size() > 1) sort_angles_from_base(list, base);
        }
    }
}

bool extras_match(std::span<trace_pattern> extras, double angle, geo_point offset) {
    if (extras.size() < 2) return true;
    for (size_t i = 1; i < extras.size(); i += 2)
        if (!extras[i - 1].matches_at(extras[i], angle, offset)) return false;
    return true;
}

const shape_value* compared_shape(std::span<gbr_item* const> items, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= items.size() || !items[static_cast<size_t>(index)])
        return nullptr;
    const shape_value* shape = items[static_cast<size_t>(index)]->own_shape();
    if (!shape || shape->type() < first_compared_shape || shape->type() > last_compared_shape) return nullptr;
    return shape;
}

bool area_within(const trace_signature& s, double common) {
    const double bound = (s.width + s.height) * measure_tolerance.load() / (s.width * s.height) * s.measure;
    return std::fabs(s.measure - common) <= bound;
}

// The area test of one held pair: the own item turned and moved onto the
// other's place covers it as the signatures' areas say. The common area of
// two coinciding outlines is the outline's own area.
bool areas_agree(const trace_signature& mine, const trace_signature& held, std::span<gbr_item* const> own_items,
                 std::span<gbr_item* const> other_items, double angle, geo_point offset) {
    const shape_value* own = compared_shape(own_items, mine.item_index);
    const shape_value* other = compared_shape(other_items, held.item_index);
    if (!own || !other) return false;
    shape_value placed;
    own->copy_rotated_to(std::fabs(angle) <= unturned_deg ? 0.0 : angle, placed);
    placed.move_by(offset);
    const double common = shape_xor_area(placed, *other);
    return area_within(mine, common) && area_within(held, common);
}

// What a search of mine among n signatures takes of its memory, gathering
// the centres of a candidate list of the given length [bytes]. The list of
// changed marks is given room for one entry per signature; beyond that it
// takes the heap.
size_t search_bytes(const trace_pattern& mine, size_t n, size_t gathered) {
    return other_view::bytes_for(n) + centre_grid::bytes_for(n) +
           candidate_index::candidates_of(mine) * sizeof(int32_t) + gathered * sizeof(geo_point) +
           n * sizeof(std::pair<int32_t, int32_t>);
}

// The anchor search shared by both searches; strict items given when the
// area test applies.
struct anchor_search {
    trace_pattern& mine;
    const trace_pattern& other;
    other_view& view;
    search_memory& memory;
    std::vector<int32_t>& matched;
    std::vector<geo_point>& placements_out;
    std::span<trace_pattern> extras;
    bool strict;
    std::span<gbr_item* const> own_items;
    std::span<gbr_item* const> other_items;

    void run() {
        const double tol = position_tolerance.load();
        const centre_grid grid(view, tol, memory);
        const candidate_index index(mine, memory);
        trace_signature& anchor = mine.signatures.front();
        std::vector<int32_t> held;
        held.reserve(mine.signatures.size());
        // The anchor candidates' centres gathered once, in list order, for
        // the passes that follow.
        search_vector<geo_point> at(anchor.candidates.size(), search_allocator<geo_point>(memory));
        for (size_t q = 0; q < at.size(); ++q)
            if (view.valid(anchor.candidates[q].index))
                at[q] = view.centre(static_cast<size_t>(anchor.candidates[q].index));
        for (size_t n = 0;; ++n) {
            bool any = false;
            for (size_t q = 0; q < anchor.candidates.size(); ++q) {
                const trace_candidate& c = anchor.candidates[q];
                if (!view.valid(c.index) || !view.free(c.index) || c.angles.size() <= n) continue;
                any = true;
                trial(static_cast<int32_t>(q), c.angles[n], c.index, at[q], grid, index, tol, held);
            }
            if (!any) break;
        }
    }

    void trial(int32_t q, double h, int32_t o_index, geo_point o, const centre_grid& grid, const candidate_index& index,
               double tol, std::vector<int32_t>& held) {
        const trace_signature& anchor = mine.signatures.front();
        const geo_point a = turned(centre_of(anchor), h);
        const geo_point offset{o.x - a.x, o.y - a.y};
        held.clear();
        held.push_back(o_index);
        view.hold(o_index);
        centre_box box(o);
        bool ok = true;
        for (size_t k = 1; k < mine.signatures.size() && ok; ++k) {
            const trace_signature& s = mine.signatures[k];
            const geo_point p = turned(centre_of(s), h);
            const geo_point expected{p.x + offset.x, p.y + offset.y};
            int32_t best = -1, best_position = std::numeric_limits<int32_t>::max();
            double best_error = first_error_factor * tol;
            grid.near(expected, tol, [&](int32_t t_index) {
                if (!view.free(t_index)) return;
                const geo_point t = view.centre(static_cast<size_t>(t_index));
                const double dx = std::fabs(t.x - p.x - offset.x);
                const double dy = std::fabs(t.y - p.y - offset.y);
                if (dx > tol || dy > tol) return;
                const double error = dx + dy;
                // Later positions of one index only tie.
                const int32_t position = index.first_position(k, t_index, [&](int32_t at) {
                    return s.round || has_angle_near(s.candidates[static_cast<size_t>(at)].angles, h);
                });
                if (position < 0) return;
                // Least error, and of equal errors the earliest candidate.
                if (error < best_error || (error == best_error && best >= 0 && position < best_position)) {
                    best = t_index;
                    best_error = error;
                    best_position = position;
                }
            });
            if (best < 0) {
                ok = false;
                break;
            }
            view.hold(best);
            held.push_back(best);
            box.add(view.centre(static_cast<size_t>(best)));
        }
        if (ok && strict)
            for (size_t k = 0; k < held.size() && ok; ++k)
                ok = areas_agree(mine.signatures[k], other.signatures[static_cast<size_t>(held[k])], own_items,
                                 other_items, h, offset);
        if (ok) ok = extras_match(extras, h, offset);
        for (const int32_t i : held) view.settle(i, ok ? q : -1);
        if (!ok) return;
        matched.insert(matched.end(), held.begin(), held.end());
        placements_out.push_back({h, h});
        placements_out.push_back(offset);
        placements_out.push_back(box.centre());
    }
};

void two_anchor_positions(trace_pattern& mine, trace_pattern& other, std::vector<int32_t>& matched_out,
                          std::vector<geo_point>& placements_out);

// Copies of the matched signatures of other, in the order found; each
// carries the mark in other that names its placement.
void append_copies(const trace_pattern& other, std::span<const int32_t> positions,
                   std::vector<trace_signature>& matched_out) {
    matched_out.reserve(matched_out.size() + positions.size());
    for (const int32_t i : positions) matched_out.push_back(other.signatures[static_cast<size_t>(i)]);
}

// The angle lists rewritten from base, then the search that fits the
// pattern; the marks end in other, the positions in other of the matched
// signatures in matched_out.
void search(trace_pattern& mine, trace_pattern& other, std::vector<int32_t>& matched_out,
            std::vector<geo_point>& placements_out, double base, std::span<trace_pattern> extras, bool strict,
            std::span<gbr_item* const> own_items, std::span<gbr_item* const> other_items) {
    if (mine.signatures.empty()) return;
    const trace_signature& anchor = mine.signatures.front();
    search_memory memory(search_bytes(mine, other.signatures.size(), anchor.candidates.size()));
    other_view view(other, memory);
    rewrite_angle_lists(mine, view, base);
    if (anchor.round && mine.signatures.size() > 1) {
        const bool any_free = std::any_of(anchor.candidates.begin(), anchor.candidates.end(),
                                          [&](const auto& c) { return view.valid(c.index) && view.free(c.index); });
        if (any_free) {
            two_anchor_positions(mine, other, matched_out, placements_out);
            return;
        }
    }
    anchor_search{mine, other, view, memory, matched_out, placements_out, extras, strict, own_items, other_items}.run();
    view.write_back(other);
}

double normalised_from_base(double v) {
    while (v > base_high) v -= 360.0;
    while (v < base_low) v += 360.0;
    return v;
}

template <class List> void add_unique(List& list, double a) {
    if (!std::isfinite(a)) return;
    while (a < list_low) a += 360.0;
    while (a > list_high) a -= 360.0;
    for (const double e : list)
        if (std::fabs(e - a) <= same_angle) return;
    list.push_back(a);
}

template <class T> int32_t sign_of(T d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

}  // namespace

int32_t signature_class(const trace_signature& s) {
    return (s.regular ? 2 : 1) + (s.square ? 2 : 0) + (s.round ? 3 : 0);
}

int32_t compare_signature_class(const trace_signature& a, const trace_signature& b) {
    const int32_t d = signature_class(a) - signature_class(b);
    if (d != 0) return d;
    return sign_of(static_cast<int64_t>(a.candidates.size()) - static_cast<int64_t>(b.candidates.size()));
}

int32_t compare_signature_key(const trace_signature& a, const trace_signature& b) { return sign_of(a.key - b.key); }

int32_t compare_angle_from_base(double a, double b, double base) {
    return sign_of(normalised_from_base(base + a) - normalised_from_base(base + b));
}

void sort_signatures_by_class(std::span<trace_signature> list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const trace_signature& a, const trace_signature& b) { return compare_signature_class(a, b) < 0; });
}

void sort_signatures_by_key(std::span<trace_signature> list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const trace_signature& a, const trace_signature& b) { return compare_signature_key(a, b) < 0; });
}

void sort_angles_from_base(std::span<double> angles, double base) {
    // Lists hold a few angles: an insertion sort, stable and without a
    // buffer to allocate.
    for (size_t i = 1; i < angles.size(); ++i) {
        const double a = angles[i];
        size_t j = i;
        for (; j > 0 && compare_angle_from_base(a, angles[j - 1], base) < 0; --j) angles[j] = angles[j - 1];
        angles[j] = a;
    }
}

void add_unique_angle(std::vector<double>& list, double a) { add_unique(list, a); }

void add_unique_angle(angle_list& list, double a) { add_unique(list, a); }

trace_signature item_signature(const gbr_item* item, int32_t index) {
    trace_signature s;
    s.item_index = index;
    if (!item || item->kind() != item_kind_trace) return s;
    pad_params pad;
    if (get_shape_pad_params(static_cast<const gbr_item_trace*>(item)->shape, pad) != pad_none)
        take_pad_params(s, pad);
    return s;
}

void trace_pattern::build(std::span<gbr_item* const> items) {
    size_t count = 0;
    for (const gbr_item* item : items) {
        if (!item || item->kind() != item_kind_trace) continue;
        const shape_value& shape = static_cast<const gbr_item_trace*>(item)->shape;
        if (const shape_polyline* line = shape.payload_as<shape_polyline>())
            count += line->count >= 2 ? static_cast<size_t>(line->count - 1) : 0;
        else
            ++count;
    }
    signatures.assign(count, trace_signature{});
    size_t k = 0;
    auto take = [&](const pad_params& pad) { take_pad_params(signatures[k++], pad); };
    for (const gbr_item* item : items) {
        if (!item || item->kind() != item_kind_trace) continue;
        const shape_value& shape = static_cast<const gbr_item_trace*>(item)->shape;
        pad_params pad;
        if (const shape_polyline* line = shape.payload_as<shape_polyline>()) {
            for (int32_t i = 1; i < line->count; ++i) {
                segment_measure_values(line->points[i - 1], line->points[i], line->w, line->h, pad);
                take(pad);
            }
            continue;
        }
        get_shape_pad_params(shape, pad);
        take(pad);
    }
}

bool trace_pattern::matches_at(const trace_pattern& other, double angle, geo_point offset) const {
    const double tol = position_tolerance.load();
    for (const trace_signature& s : signatures) {
        const geo_point p = turned(centre_of(s), angle);
        bool found = false;
        for (const trace_candidate& c : s.candidates) {
            if (c.index < 0 || static_cast<size_t>(c.index) >= other.signatures.size()) continue;
            const trace_signature& t = other.signatures[static_cast<size_t>(c.index)];
            if (std::fabs(t.centre_x - p.x - offset.x) > tol || std::fabs(t.centre_y - p.y - offset.y) > tol) continue;
            if (!s.round) {
                bool turns = false;
                for (const double a : c.angles) {
                    double u = std::fabs(a - angle);
                    while (u > reduce_above) u -= 360.0;
                    if (std::fabs(u) < angle_tolerance) {
                        turns = true;
                        break;
                    }
                }
                if (!turns) continue;
            }
            found = true;
            break;
        }
        if (!found) return false;
    }
    return true;
}

void trace_pattern::find_placements(trace_pattern& other, std::vector<trace_signature>& matched_out,
                                    std::vector<geo_point>& placements_out, double base_angle,
                                    std::span<trace_pattern> extras) {
    if (extras.size() == 2) {
        search_memory memory(other_view::bytes_for(extras[1].signatures.size()));
        rewrite_angle_lists(extras[0], other_view(extras[1], memory), base_angle);
    }
    std::vector<int32_t> matched;
    search(*this, other, matched, placements_out, base_angle, extras, false, {}, {});
    append_copies(other, matched, matched_out);
}

void trace_pattern::find_placements_strict(trace_pattern& other, std::vector<trace_signature>& matched_out,
                                           std::vector<geo_point>& placements_out,
                                           std::span<gbr_item* const> own_items,
                                           std::span<gbr_item* const> other_items, std::span<trace_pattern> extras) {
    std::vector<int32_t> matched;
    search(*this, other, matched, placements_out, 0.0, extras, true, own_items, other_items);
    append_copies(other, matched, matched_out);
}

void trace_pattern::place_by_two_anchors(trace_pattern& other, std::vector<trace_signature>& matched_out,
                                         std::vector<geo_point>& placements_out) {
    std::vector<int32_t> matched;
    two_anchor_positions(*this, other, matched, placements_out);
    append_copies(other, matched, matched_out);
}

namespace {

// The two-anchor search's positions in other of the matched signatures.
void two_anchor_positions(trace_pattern& mine, trace_pattern& other, std::vector<int32_t>& matched_out,
                          std::vector<geo_point>& placements_out) {
    for (trace_signature& t : other.signatures) t.match_mark = -1;
    if (mine.signatures.size() < 2) return;
    const geo_point anchor_centre = centre_of(mine.signatures.front());
    size_t partner = 1;
    double r = -1.0;
    for (size_t k = 1; k < mine.signatures.size(); ++k) {
        const geo_point c = centre_of(mine.signatures[k]);
        const double d = std::hypot(c.x - anchor_centre.x, c.y - anchor_centre.y);
        if (d > r) {
            r = d;
            partner = k;
        }
    }
    std::swap(mine.signatures[1], mine.signatures[partner]);
    const double direction = point_direction_deg(anchor_centre, centre_of(mine.signatures[1]));
    const double tol = position_tolerance.load();
    const trace_signature& anchor = mine.signatures.front();
    const trace_signature& second = mine.signatures[1];
    search_memory memory(search_bytes(mine, other.signatures.size(), second.candidates.size()));
    other_view view(other, memory);
    const centre_grid grid(view, tol, memory);
    const candidate_index index(mine, memory);
    auto free = [&](int32_t i) { return view.valid(i) && view.free(i); };
    auto centre = [&](int32_t i) { return view.centre(static_cast<size_t>(i)); };

    // The second signature's candidates are scanned whole for every anchor
    // candidate: their centres gathered once, in list order.
    search_vector<geo_point> second_at(second.candidates.size(), search_allocator<geo_point>(memory));
    for (size_t j = 0; j < second_at.size(); ++j)
        if (view.valid(second.candidates[j].index)) second_at[j] = centre(second.candidates[j].index);
    std::vector<int32_t> held;
    for (size_t q = 0; q < anchor.candidates.size(); ++q) {
        const int32_t f_index = anchor.candidates[q].index;
        if (!free(f_index)) continue;
        const geo_point f = centre(f_index);
        int32_t g_index = -1;
        double deviation = first_deviation;
        for (size_t j = 0; j < second.candidates.size(); ++j) {
            const trace_candidate& c = second.candidates[j];
            if (!free(c.index) || c.index == f_index) continue;
            const geo_point g = second_at[j];
            const double e = std::fabs(std::hypot(g.x - f.x, g.y - f.y) - r);
            if (e < deviation) {
                deviation = e;
                g_index = c.index;
            }
        }
        if (g_index < 0 || !(deviation < tol)) continue;
        const geo_point g = centre(g_index);
        const double u = point_direction_deg(f, g) - direction;
        const geo_point a = turned(anchor_centre, u);
        const geo_point offset{f.x - a.x, f.y - a.y};
        held.assign({f_index, g_index});
        view.hold(f_index);
        view.hold(g_index);
        centre_box box(f);
        box.add(g);
        bool ok = true;
        for (size_t k = 2; k < mine.signatures.size() && ok; ++k) {
            const geo_point p = turned(centre_of(mine.signatures[k]), u);
            int32_t best = -1, best_position = std::numeric_limits<int32_t>::max();
            double best_error = first_error_factor * tol;
            grid.near({p.x + offset.x, p.y + offset.y}, tol, [&](int32_t t_index) {
                if (!view.free(t_index)) return;
                const geo_point t = centre(t_index);
                const double dx = std::fabs(t.x - p.x - offset.x);
                const double dy = std::fabs(t.y - p.y - offset.y);
                if (!(dx < tol) || !(dy < tol)) return;
                const int32_t position = index.first_position(k, t_index, [](int32_t) { return true; });
                if (position < 0) return;
                const double error = dx + dy;
                if (error < best_error || (error == best_error && best >= 0 && position < best_position)) {
                    best = t_index;
                    best_error = error;
                    best_position = position;
                }
            });
            if (best < 0) {
                ok = false;
                break;
            }
            view.hold(best);
            held.push_back(best);
            box.add(centre(best));
        }
        const int32_t mark = ok ? static_cast<int32_t>(q) : -1;
        for (const int32_t i : held) view.settle(i, mark);
        if (!ok) continue;
        matched_out.insert(matched_out.end(), held.begin(), held.end());
        placements_out.push_back({u, u});
        placements_out.push_back(offset);
        placements_out.push_back(box.centre());
    }
    view.write_back(other);
}


}  // namespace

}  // namespace dova::boardcore

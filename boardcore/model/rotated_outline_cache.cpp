#include "model/rotated_outline_cache.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "common/draw_records.h"

namespace dova::boardcore {

namespace {

// Blocks double from the first size (a few turned rectangles) to the last,
// so apertures met at one or two angles stay small and those met at many
// take few allocations. A larger entry the newest block has no room for
// gets a block of its own, leaving that block's room to the smaller ones.
constexpr size_t first_block_bytes = 512;
constexpr size_t last_block_bytes = 64 * 1024;
constexpr size_t own_block_above = last_block_bytes / 4;
// Entries ahead of a look-up fetched for the next: one cache line on.
constexpr size_t prefetch_entries = 3;

// The shape kernel's rotation, to the bit: the same threshold, the same
// products in the same order (tests compare the entries with
// shape_value::copy_rotated_to).
// The cosine and sine of the angle made last on this thread: a board's
// flashes come in runs at one angle over many apertures (a turned part's
// pads), and each aperture makes its own entry. The same angle gives the
// same pair, so this changes no bit.
struct turn_memo {
    double angle_deg = 0.0;
    double c = 1.0;
    double s = 0.0;
};
thread_local turn_memo last_turn;

struct point_turn {
    double c = 1.0;
    double s = 0.0;
    bool active;
    explicit point_turn(double angle_deg) : active(std::fabs(angle_deg) > 1e-5) {
        if (!active) return;
        turn_memo& m = last_turn;
        if (m.angle_deg != angle_deg) {
            const double a = angle_deg * std::numbers::pi / 180.0;
            m = {angle_deg, std::cos(a), std::sin(a)};
        }
        c = m.c;
        s = m.s;
    }
    geo_point operator()(geo_point p) const { return active ? geo_point{p.x * c - p.y * s, p.y * c + p.x * s} : p; }
};

// A rectangle's corners (x1, y1), (x2, y1), (x2, y2), (x1, y2), turned.
inline void turn_corners(const point_turn& turn, const geo_rect& b, geo_point* q) {
    if (turn.active) return turned_box_corners(b, turn.c, turn.s, q);
    q[0] = {b.x1, b.y1};
    q[1] = {b.x2, b.y1};
    q[2] = {b.x2, b.y2};
    q[3] = {b.x1, b.y2};
}

}  // namespace

void* rotated_outline_cache::take(size_t bytes) {
    bytes = (bytes + 7) & ~size_t{7};  // every record is made of 8-byte fields
    if (bytes > free_bytes_) [[unlikely]]
        return take_new_block(bytes);
    void* p = free_;
    free_ += bytes;
    free_bytes_ -= bytes;
    return p;
}

void* rotated_outline_cache::take_new_block(size_t bytes) {
    if (bytes > own_block_above) {
        blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(bytes));
        return blocks_.back().get();
    }
    block_bytes_ = std::clamp(block_bytes_ * 2, first_block_bytes, last_block_bytes);
    while (block_bytes_ < bytes) block_bytes_ *= 2;
    blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(block_bytes_));
    free_ = blocks_.back().get() + bytes;
    free_bytes_ = block_bytes_ - bytes;
    return blocks_.back().get();
}

size_t rotated_outline_cache::first_above(double low) const {
    // Where upper_bound would land. Flashes come in runs at one angle or in
    // angle order, so the place found last time and the next one are tried
    // before a search.
    const size_t n = by_angle_.size();
    for (size_t p : {finger_, finger_ + 1})
        if (p <= n && (p == 0 || !(low < by_angle_[p - 1].angle)) && (p == n || low < by_angle_[p].angle)) return p;
    const auto below = [](double a, const entry& k) { return a < k.angle; };
    return static_cast<size_t>(std::upper_bound(by_angle_.begin(), by_angle_.end(), low, below) - by_angle_.begin());
}

const rotated_outline_cache::entry& rotated_outline_cache::find_or_make(const Tbase_shapeEx& outline, double angle) {
    // A first drawing meets each aperture's angles in rising order (a
    // board's flashes, turned part by part): most often the angle lies a
    // tolerance or more beyond every entry made so far, so none can match.
    // Subtraction keeps order, so the gap to the last entry is the smallest.
    if (by_angle_.empty() || angle - by_angle_.back().angle >= tolerance_) return append(outline, angle);
    // The first entry made (not the nearest) within the tolerance. Most
    // often that is the next after the one found last, or that one again,
    // alone within the tolerance: its neighbours lie beyond it on both sides.
    const entry* const begin = by_angle_.data();
    const entry* const end = begin + by_angle_.size();
    const auto alone_within = [&](const entry* p) {
        return p < end && std::fabs(p->angle - angle) < tolerance_ &&
               (p == begin || !(angle - tolerance_ < p[-1].angle)) && (p + 1 == end || !(p[1].angle < angle + tolerance_));
    };
    const entry* near = begin + std::min(finger_ + 1, by_angle_.size());
    if (alone_within(near) || alone_within(--near)) {
        finger_ = static_cast<size_t>(near - begin);
        __builtin_prefetch(begin + std::min(finger_ + prefetch_entries, by_angle_.size()));
        return *near;
    }
    return search_or_insert(outline, angle);
}

const rotated_outline_cache::entry& rotated_outline_cache::append(const Tbase_shapeEx& outline, double angle) {
    const entry made = make(outline, angle);
    finger_ = by_angle_.size();
    return by_angle_.emplace_back(made);
}

const rotated_outline_cache::entry& rotated_outline_cache::search_or_insert(const Tbase_shapeEx& outline,
                                                                            double angle) {
    finger_ = first_above(angle - tolerance_);
    const auto first = by_angle_.begin() + static_cast<std::ptrdiff_t>(finger_);
    auto best = by_angle_.end();
    for (auto i = first; i != by_angle_.end() && i->angle < angle + tolerance_; ++i)
        if (std::fabs(i->angle - angle) < tolerance_ && (best == by_angle_.end() || i->made < best->made)) best = i;
    // The next look-up of this aperture most likely lands a little further
    // on; among many apertures' caches visited in turn the hardware would
    // not fetch it in time.
    __builtin_prefetch(by_angle_.data() + std::min(finger_ + prefetch_entries, by_angle_.size()));
    if (best != by_angle_.end()) return *best;

    const entry made = make(outline, angle);
    // Kept sorted: the place lies after the finger (every entry before it
    // is below angle - tolerance) and, no entry being within the tolerance,
    // before the first one at or above angle + tolerance, which the search
    // above has met: a step or two on, most often none.
    while (finger_ < by_angle_.size() && !(angle < by_angle_[finger_].angle)) ++finger_;
    if (finger_ == by_angle_.size()) return by_angle_.emplace_back(made);
    return *by_angle_.insert(by_angle_.begin() + static_cast<std::ptrdiff_t>(finger_), made);
}

rotated_outline_cache::entry rotated_outline_cache::make(const Tbase_shapeEx& outline, double angle) {
    const int32_t n = outline.size();
    const point_turn turn(angle);
    // Most apertures are one rectangle: a record the painter turns as it
    // draws, pointing at the outline's own rectangle.
    if (n == 1 && turn.active) {
        const shape_value& s = outline.at(0);
        if (s.payload() && (s.type() == SHAPE_RECT || s.type() == SHAPE_CENTER_RECT)) {
            struct turned_rect {
                shape_entry shape;
                turned_rect_record turn;
            };
            auto* piece = new (take(sizeof(turned_rect))) turned_rect;
            // This aperture's next angle takes the room that follows, about
            // as many flashes on as there are apertures: without a fetch
            // ahead, each entry would wait for its lines to be read in.
            if (free_bytes_ >= sizeof(turned_rect)) {
                __builtin_prefetch(free_, 1);
                __builtin_prefetch(free_ + sizeof(turned_rect) - 1, 1);
            }
            piece->turn = turned_rect_record{&s.entry(), turn.c, turn.s};
            piece->shape = shape_entry{DRAW_SHAPE_TURNED_RECT, 0, &piece->turn};
            return entry{angle, 1, static_cast<uint32_t>(by_angle_.size()), &piece->shape};
        }
    }
    auto* shapes = n > 0 ? static_cast<shape_entry*>(take(sizeof(shape_entry) * static_cast<size_t>(n))) : nullptr;
    const auto quad = [&](const geo_rect& b) {
        auto* g = new (take(sizeof(shape_polygon) + 4 * sizeof(geo_point))) shape_polygon{};
        g->count = 4;
        g->points = reinterpret_cast<geo_point*>(g + 1);
        turn_corners(turn, b, g->points);
        return shape_entry{SHAPE_POLYGON, 0, g};
    };
    for (int32_t i = 0; i < n; ++i) {
        const shape_value& s = outline.at(i);
        const void* p = s.payload();
        shape_entry& out = shapes[i];
        out = {};
        switch (p ? s.type() : SHAPE_NONE) {
        case SHAPE_RECT:
        case SHAPE_CENTER_RECT:
            out = quad(rect_payload_box(s.type(), p));
            continue;
        case SHAPE_CIRCLE: {
            auto* c = new (take(sizeof(shape_circle))) shape_circle(*static_cast<const shape_circle*>(p));
            const geo_point q = turn({c->cx, c->cy});
            c->cx = q.x;
            c->cy = q.y;
            out = {SHAPE_CIRCLE, 0, c};
            continue;
        }
        case SHAPE_TRACK: {
            const auto& src = *static_cast<const shape_track*>(p);
            if (src.rect_pen) break;  // becomes the pen's swept outline
            auto* t = new (take(sizeof(shape_track))) shape_track(src);
            const geo_point a = turn({t->x1, t->y1}), b = turn({t->x2, t->y2});
            t->x1 = a.x;
            t->y1 = a.y;
            t->x2 = b.x;
            t->y2 = b.y;
            out = {SHAPE_TRACK, 0, t};
            continue;
        }
        case SHAPE_POLYGON: {
            const auto& src = *static_cast<const shape_polygon*>(p);
            if (src.count < 1 || !src.points) break;
            auto* g = new (take(sizeof(shape_polygon) + static_cast<size_t>(src.count) * sizeof(geo_point)))
                shape_polygon{};
            g->count = src.count;
            g->points = reinterpret_cast<geo_point*>(g + 1);
            for (int32_t k = 0; k < src.count; ++k) g->points[k] = turn(src.points[k]);
            out = {SHAPE_POLYGON, 0, g};
            continue;
        }
        default:
            break;
        }
        shape_value turned;
        s.copy_rotated_to(angle, turned);
        out = turned.entry();
        kernel_turned_.push_back(std::move(turned));
    }
    return entry{angle, n, static_cast<uint32_t>(by_angle_.size()), shapes};
}

void rotated_outline_cache::clear() {
    by_angle_.clear();
    finger_ = 0;
    blocks_.clear();
    free_ = nullptr;
    free_bytes_ = 0;
    block_bytes_ = 0;
    kernel_turned_.clear();
}

}  // namespace dova::boardcore

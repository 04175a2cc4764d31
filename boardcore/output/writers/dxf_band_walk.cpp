// The slab walk of the SOLID cutter over pieces that hold stretches of the
// contour as index runs. Every step gives, point for point, what
// dxf_simplify_contour and dxf_cut_bottom_slab give on copied vectors; it
// only skips the stretches those would leave as they are.
#include <algorithm>
#include <bit>
#include <deque>
#include <utility>

#include "output/writers/dxf_band_walk.h"

namespace dova::boardcore::dxf_detail {

namespace {

// The contour the walk starts from, with what lets pieces skip over it:
// how far the simplification pass keeps every point, the lowest point of
// any run, and where each height occurs. The tables hold a few bytes per
// point: a contour of 1e4 points keeps them within a core's cache and
// takes no fresh pages from the system at every polygon.
class band_base {
public:
    explicit band_base(grid_contour c) : pts_(std::move(c)), n_(static_cast<int64_t>(pts_.size())) {
        // A pass holding points k - 1 and k keeps point k + 1 when this is set.
        std::vector<uint8_t> kept(static_cast<size_t>(n_));
        for (int64_t k = 0; k < n_; ++k)
            kept[static_cast<size_t>(k)] = at(k + 1) != at(k) && !collinear(at(k - 1), at(k), at(k + 1));
        // Runs are capped at 16 bits: a longer one is skipped in steps.
        keep_.assign(static_cast<size_t>(n_), 0);
        const auto cap = static_cast<uint32_t>(std::min<int64_t>(n_, UINT16_MAX));
        uint32_t run = 0;
        for (int64_t k = 2 * n_ - 1; k >= 0; --k) {
            run = kept[static_cast<size_t>(k % n_)] ? std::min(run + 1, cap) : 0;
            if (k < n_) keep_[static_cast<size_t>(k)] = static_cast<uint16_t>(run);
        }
        // The lowest point of every block, and a sparse table over the blocks.
        const size_t n = static_cast<size_t>(n_);
        const size_t blocks = (n + block - 1) / block;
        lowest_.emplace_back(blocks);
        for (size_t j = 0; j < blocks; ++j) lowest_[0][j] = scan(j * block, std::min(n, (j + 1) * block) - 1);
        for (size_t j = 1; (size_t{1} << j) <= blocks; ++j) {
            const std::vector<uint32_t>& prev = lowest_[j - 1];
            std::vector<uint32_t> row(blocks - (size_t{1} << j) + 1);
            for (size_t k = 0; k < row.size(); ++k) row[k] = first_lowest(prev[k], prev[k + (size_t{1} << (j - 1))]);
            lowest_.push_back(std::move(row));
        }
        heights_.resize(n);
        for (size_t k = 0; k < n; ++k) heights_[k] = static_cast<uint32_t>(k);
        std::sort(heights_.begin(), heights_.end(), [&](uint32_t a, uint32_t b) {
            return pts_[a].y != pts_[b].y ? pts_[a].y < pts_[b].y : a < b;
        });
    }

    int64_t size() const { return n_; }
    int64_t wrap(int64_t k) const { return ((k % n_) + n_) % n_; }
    grid_point at(int64_t k) const { return pts_[static_cast<size_t>(wrap(k))]; }
    // How many points after k a pass holding k - 1 and k keeps unchanged.
    int64_t kept_after(int64_t k) const { return keep_[static_cast<size_t>(wrap(k))]; }

    // The first position of the lowest, then leftmost, point of [a, b]
    // (b - a below the contour's size).
    int64_t lowest(int64_t a, int64_t b) const {
        const int64_t s = a - wrap(a);
        a -= s;
        b -= s;
        if (b < n_) return lowest_in(static_cast<size_t>(a), static_cast<size_t>(b)) + s;
        // The run wraps: its part after the seam comes later, so it wins
        // only when strictly lower.
        const uint32_t first = lowest_in(static_cast<size_t>(a), static_cast<size_t>(n_ - 1));
        const uint32_t second = lowest_in(0, static_cast<size_t>(b - n_));
        return (first_lowest(first, second) == second && !(at(first) == at(second)) ? second + n_ : first) + s;
    }

    // Calls f with each position of [a, b] whose point lies at height y, in
    // order, until f returns false.
    template <class F>
    void at_height(int32_t y, int64_t a, int64_t b, F&& f) const {
        const int64_t s = a - wrap(a);
        a -= s;
        b -= s;
        const auto visit = [&](int64_t from, int64_t to, int64_t shift) {
            auto it = std::lower_bound(heights_.begin(), heights_.end(), from, [&](uint32_t k, int64_t start) {
                return pts_[k].y != y ? pts_[k].y < y : k < start;
            });
            for (; it != heights_.end() && pts_[*it].y == y && *it <= to; ++it)
                if (!f(*it + shift + s)) return false;
            return true;
        };
        if (visit(a, std::min(b, n_ - 1), 0) && b >= n_) visit(0, b - n_, n_);
    }

private:
    static constexpr size_t block = 32;

    uint32_t first_lowest(uint32_t a, uint32_t b) const {
        const grid_point p = pts_[a], q = pts_[b];
        if (p.y != q.y) return p.y < q.y ? a : b;
        if (p.x != q.x) return p.x < q.x ? a : b;
        return std::min(a, b);
    }
    // The first lowest point of [a, b], point by point.
    uint32_t scan(size_t a, size_t b) const {
        auto best = static_cast<uint32_t>(a);
        for (size_t k = a + 1; k <= b; ++k) best = first_lowest(best, static_cast<uint32_t>(k));
        return best;
    }
    // The same within the contour (0 <= a <= b < n): whole blocks through
    // the table, the ends point by point.
    uint32_t lowest_in(size_t a, size_t b) const {
        const size_t ba = a / block, bb = b / block;
        if (bb <= ba + 1) return scan(a, b);
        uint32_t best = scan(a, (ba + 1) * block - 1);
        const size_t len = bb - ba - 1;
        const size_t j = static_cast<size_t>(std::bit_width(len) - 1);
        best = first_lowest(best, first_lowest(lowest_[j][ba + 1], lowest_[j][bb - (size_t{1} << j)]));
        return first_lowest(best, scan(bb * block, b));
    }

    grid_contour pts_;
    int64_t n_;
    std::vector<uint16_t> keep_;
    std::vector<std::vector<uint32_t>> lowest_;  // sparse table over the blocks' lowest points
    std::vector<uint32_t> heights_;              // positions by height, then position
};

// count points of the base from position a on, or (a < 0) the one point p a
// cut made.
struct stretch {
    int64_t a = -1;
    int64_t count = 1;
    grid_point p;
};

// A closed piece as stretches; neighbouring runs of the base merge.
class piece {
public:
    explicit piece(const band_base& b) : b_(&b) {}

    int64_t size() const { return size_; }
    const std::vector<stretch>& stretches() const { return s_; }
    grid_point point(const stretch& s, int64_t off) const { return s.a < 0 ? s.p : b_->at(s.a + off); }

    void push(const stretch& s) {
        if (s.count <= 0) return;
        // Most pieces are a run between two cut points: room for them at
        // once, rather than three growing blocks.
        if (s_.capacity() == 0) s_.reserve(4);
        size_ += s.count;
        if (s.a < 0) {
            s_.push_back(s);
            return;
        }
        if (const size_t k = s_.size(); k > 0) {
            stretch& l = s_[k - 1];
            if (l.a >= 0 && b_->wrap(l.a + l.count) == b_->wrap(s.a)) {
                l.count += s.count;
                return;
            }
        }
        s_.push_back({b_->wrap(s.a), s.count, {}});
    }
    void push_point(grid_point p) { push({-1, 1, p}); }

    grid_point back() const { return point(s_.back(), s_.back().count - 1); }
    grid_point back2() const {
        const stretch& l = s_.back();
        if (l.count >= 2) return point(l, l.count - 2);
        const stretch& k = s_[s_.size() - 2];
        return point(k, k.count - 1);
    }
    stretch last() const {
        const stretch& l = s_.back();
        return l.a < 0 ? l : stretch{l.a + l.count - 1, 1, {}};
    }
    void pop_back() {
        if (--s_.back().count == 0) s_.pop_back();
        --size_;
    }

    // One step of the simplification pass.
    void feed(const stretch& one) {
        const grid_point p = point(one, 0);
        if (size_ && p == back()) return;
        if (size_ >= 2 && collinear(back2(), back(), p)) pop_back();
        push(one);
    }

    // The end of the pass: the seam, the closing point, and the turn to the
    // lowest point.
    piece close() {
        if (size_ >= 3) {
            const grid_point second = s_[0].count >= 2 ? point(s_[0], 1) : point(s_[1], 0);
            if (collinear(back(), point(s_[0], 0), second)) {
                const stretch l = last();
                if (s_[0].a < 0) {
                    s_[0] = l;
                } else {
                    ++s_[0].a;
                    if (--s_[0].count == 0) s_.erase(s_.begin());
                    s_.insert(s_.begin(), l);
                }
                pop_back();
            }
        }
        if (size_ >= 2 && back() == point(s_[0], 0)) pop_back();
        piece r(*b_);
        if (size_ < 3) return r;
        size_t best = 0;
        int64_t best_off = 0;
        grid_point low = point(s_[0], 0);
        for (size_t i = 0; i < s_.size(); ++i) {
            const int64_t off = s_[i].a < 0 ? 0 : b_->lowest(s_[i].a, s_[i].a + s_[i].count - 1) - s_[i].a;
            const grid_point p = point(s_[i], off);
            if (p.y < low.y || (p.y == low.y && p.x < low.x)) {
                low = p;
                best = i;
                best_off = off;
            }
        }
        const stretch& t = s_[best];
        r.push(t.a < 0 ? t : stretch{t.a + best_off, t.count - best_off, {}});
        for (size_t i = best + 1; i < s_.size(); ++i) r.push(s_[i]);
        for (size_t i = 0; i < best; ++i) r.push(s_[i]);
        if (t.a >= 0) r.push({t.a, best_off, {}});
        return r;
    }

    grid_contour points() const {
        grid_contour c;
        c.reserve(static_cast<size_t>(size_));
        for (const stretch& s : s_)
            for (int64_t k = 0; k < s.count; ++k) c.push_back(point(s, k));
        return c;
    }

private:
    const band_base* b_;
    std::vector<stretch> s_;
    int64_t size_ = 0;
};

// Pieces in blocks: a band of a comb holds thousands, and one array of
// them, grown by doubling, took fresh pages from the system at every
// polygon.
using piece_list = std::deque<piece>;

// The walk's SOLIDs, gathered in blocks and handed over at their final
// count: an array grown by doubling to the SOLIDs of a large polygon was
// mapped afresh at every polygon.
class solid_sink {
public:
    void push(const dxf_solid& s) { solids_.push_back(s); }
    // A normalised contour of three or four corners is one SOLID; any other
    // size with at least three corners becomes triangles.
    void emit(grid_contour c) {
        if (c.size() < 3) return;
        if (c.size() <= 4) {
            push(solid_of(c));
            return;
        }
        triangles_.clear();
        dxf_triangle_solids(std::move(c), triangles_);
        solids_.insert(solids_.end(), triangles_.begin(), triangles_.end());
    }
    void hand_over(std::vector<dxf_solid>& out) const {
        out.reserve(out.size() + solids_.size());
        out.insert(out.end(), solids_.begin(), solids_.end());
    }

private:
    std::deque<dxf_solid> solids_;
    std::vector<dxf_solid> triangles_;
};

// dxf_simplify_contour on a piece.
piece simplified(const band_base& b, const piece& in) {
    piece r(b);
    for (const stretch& s : in.stretches()) {
        if (s.a < 0) {
            r.feed(s);
            continue;
        }
        for (int64_t j = s.a, end = s.a + s.count; j < end;) {
            if (r.size() >= 2 && r.back() == b.at(j - 1) && r.back2() == b.at(j - 2)) {
                const int64_t keep = std::min(b.kept_after(j - 1), end - j);
                if (keep > 0) {
                    r.push({j, keep, {}});
                    j += keep;
                    continue;
                }
            }
            r.feed({j, 1, {}});
            ++j;
        }
    }
    return r.close();
}

// Positions of a piece, counted from its start and taken modulo its size.
class piece_reader {
public:
    explicit piece_reader(const piece& q) : q_(q) {
        int64_t t = 0;
        for (const stretch& s : q.stretches()) {
            starts_.push_back(t);
            t += s.count;
        }
    }
    grid_point at(int64_t k) const {
        k %= q_.size();
        const size_t i = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), k) - starts_.begin() - 1);
        return q_.point(q_.stretches()[i], k - starts_[i]);
    }
    // Calls f(stretch, first offset, last offset, position of the first) for
    // the parts of the stretches covering positions from..to (to < from + size).
    template <class F>
    void cover(int64_t from, int64_t to, F&& f) const {
        const int64_t n = q_.size();
        const auto part = [&](int64_t u, int64_t v, int64_t shift) {
            for (size_t i = 0; i < starts_.size(); ++i) {
                const stretch& s = q_.stretches()[i];
                const int64_t lo = std::max(u, starts_[i]), hi = std::min(v, starts_[i] + s.count - 1);
                if (lo <= hi) f(s, lo - starts_[i], hi - starts_[i], lo + shift);
            }
        };
        if (from > to) return;
        const int64_t s = from - from % n;
        from -= s;
        to -= s;
        part(from, std::min(to, n - 1), s);
        if (to >= n) part(0, to - n, s + n);
    }

private:
    const piece& q_;
    std::vector<int64_t> starts_;
};

// dxf_cut_bottom_slab on a piece.
bool cut_bottom(const band_base& b, const piece& q, int32_t low, int32_t high, grid_contour& slab,
                piece_list& pieces) {
    const int64_t n = q.size();
    if (n < 3) return false;
    const piece_reader r(q);
    const auto at = [&](int64_t k) { return r.at(k); };
    int64_t i = -1;
    r.cover(0, n - 1, [&](const stretch& s, int64_t first, int64_t last, int64_t pos) {
        if (i >= 0) return;
        if (s.a < 0) {
            if (s.p.y == low) i = pos;
            return;
        }
        b.at_height(low, s.a + first, s.a + last, [&](int64_t k) {
            i = pos + (k - s.a - first);
            return false;
        });
    });
    if (i < 0) return false;

    grid_contour sl{at(i)};
    int64_t h = i + 1;
    for (; h < i + n && at(h).y == low; ++h) sl.push_back(at(h));
    if (h == i + n) return false;  // flat: every vertex on the low level
    const grid_point xf = crossing(at(h - 1), at(h), high);

    grid_contour back;
    int64_t m = i + n - 1;
    for (; m > h && at(m).y == low; --m) back.push_back(at(m));
    const grid_point xb = crossing(back.empty() ? at(i) : back.back(), at(m), high);
    sl.push_back(xf);
    sl.push_back(xb);
    sl.insert(sl.end(), back.rbegin(), back.rend());

    // The pieces above part where a point between the two sides lies on the
    // high level.
    const int32_t lo = std::min(xf.x, xb.x), hi = std::max(xf.x, xb.x);
    std::vector<int64_t> bounds{h};
    r.cover(h + 1, m - 1, [&](const stretch& s, int64_t first, int64_t last, int64_t pos) {
        if (s.a < 0) {
            if (s.p.y == high && s.p.x >= lo && s.p.x <= hi) bounds.push_back(pos);
            return;
        }
        b.at_height(high, s.a + first, s.a + last, [&](int64_t k) {
            const grid_point p = b.at(k);
            if (p.x >= lo && p.x <= hi) bounds.push_back(pos + (k - s.a - first));
            return true;
        });
    });
    bounds.push_back(m);
    for (size_t j = 0; j + 1 < bounds.size(); ++j) {
        piece above(b);
        if (j == 0) above.push_point(xf);
        r.cover(bounds[j], bounds[j + 1], [&](const stretch& s, int64_t first, int64_t last, int64_t) {
            above.push(s.a < 0 ? s : stretch{s.a + first, last - first + 1, {}});
        });
        if (j + 2 == bounds.size()) above.push_point(xb);
        pieces.push_back(std::move(above));
    }
    slab = std::move(sl);
    return true;
}

// One band of one piece: what lies within it becomes SOLIDs, what lies above
// goes to next. `work` is the caller's, kept from piece to piece and band
// to band.
void cut_band(const band_base& b, piece q, int32_t low, int32_t high, piece_list& next,
              piece_list& work, solid_sink& out) {
    work.clear();
    work.push_back(std::move(q));
    for (size_t w = 0; w < work.size(); ++w) {
        piece p = simplified(b, work[w]);
        work[w] = piece(b);  // its blocks serve the pieces made next
        if (p.size() < 3) continue;
        if (p.size() <= 4) {
            out.push(solid_of(p.points()));
            continue;
        }
        grid_contour slab;
        if (!cut_bottom(b, p, low, high, slab, work)) {
            next.push_back(std::move(p));
            continue;
        }
        dxf_simplify_contour(slab);
        out.emit(std::move(slab));
    }
}

void walk_bands(const band_base& b, const std::vector<int32_t>& levels, solid_sink& solids) {
    // The piece lists live through the walk.
    piece_list current, next, work;
    current.emplace_back(b);
    current.back().push({0, b.size(), {}});
    for (size_t k = 1; k < levels.size() && !current.empty(); ++k) {
        next.clear();
        for (piece& p : current) cut_band(b, std::move(p), levels[k - 1], levels[k], next, work, solids);
        std::swap(current, next);
    }
    for (const piece& p : current) {
        grid_contour c = p.points();
        dxf_simplify_contour(c);
        solids.emit(std::move(c));
    }
}

}  // namespace

void band_walk(grid_contour contour, const std::vector<int32_t>& levels, std::vector<dxf_solid>& out) {
    solid_sink solids;
    // The contour's tables are gone before the SOLIDs are handed over.
    walk_bands(band_base(std::move(contour)), levels, solids);
    solids.hand_over(out);
}

}  // namespace dova::boardcore::dxf_detail

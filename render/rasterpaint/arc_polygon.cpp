#include <cstring>

#include "arc_rows_p.h"
#include "arc_walk_p.h"
#include "arcs.h"
#include "parity_spans_p.h"
#include "row_work_p.h"

namespace dova::raster {
namespace {

// Crossings of the path with the rows, paired in the order they arrive;
// each pair toggles its span (the even-odd rule).
struct arc_crossings {
    parity_spans& parity;
    int32_t* pending;  // column + 1 (columns from W up as W + 1), -1 left of the canvas, 0 none
    i64 bottom;        // rows in use
    i64 top;
    i64 width;
    bool failed = false;  // out of memory: nothing is painted

    void add(i64 y, i64 c, bool from_arc) {
        if (y < bottom || y > top) return;
        int32_t& e = pending[y];
        if (e == 0) {
            e = c < 0 ? -1 : static_cast<int32_t>(std::min(c, width) + 1);
            return;
        }
        const i64 f = e < 1 ? -1 : e - 1;
        e = 0;
        // A pair wholly off one side of the canvas covers none of it.
        if ((f < 0 && c < 0) || (f >= width && c >= width)) return;
        const i64 a = std::clamp<i64>(std::min(f, c), 0, width - 1);
        const i64 b = std::clamp<i64>(std::max(f, c), 0, width - 1);
        // Two crossings of one arc in one column are a tangent, not a span.
        if (from_arc && a == b) return;
        failed = !parity.toggle(y, a, b) || failed;
    }

    // The straight edge crosses the rows above its lower end up to and with
    // its upper end.
    void edge(point p, point q) {
        if (p.y == q.y) return;
        const point lo = p.y < q.y ? p : q, hi = p.y < q.y ? q : p;
        const i64 dx = hi.x - lo.x, dy = hi.y - lo.y;
        const double adx = static_cast<double>(std::abs(dx)), inv = 1.0 / static_cast<double>(dy);
        const i64 s = sign_of(dx);
        const i64 y1 = std::min(hi.y, top);
        for (i64 y = std::max(lo.y + 1, bottom); y <= y1; ++y) {
            const double c = static_cast<double>(s * (y - lo.y)) * adx * inv + static_cast<double>(lo.x);
            add(y, c < -1.0 ? -1 : c > static_cast<double>(width) ? width : static_cast<i64>(std::trunc(c)), false);
        }
    }
};

// The row entries of one arc edge: end points seeded, the walk, and the
// end rows trimmed so that each crossing is counted once.
void arc_row_crossings(const raster_arc& a, arc_rows& rows) {
    walk_plan plan;
    if (!plan_walk(a.diameter, a.start, a.end, {start_rule::deferred, false, false}, plan)) return;
    const i64 r = plan.r, cx = a.x, cy = a.y;
    const offset_pair o = arc_end_offsets(a);
    for (const offset& e : {o.start, o.end}) {
        if (e.dx >= 0) rows.raise_right(cy + e.dy, cx + e.dx);
        if (e.dx <= 0) rows.lower_left(cy + e.dy, cx + e.dx);
    }
    run_walk(plan, start_rule::deferred, row_window{cy, rows.bottom, rows.top},
             [&](int k, i64 dx, i64 dy) { rows.extend(k, cy + dy, cx + dx); });

    const bool ccw = a.end > a.start;
    i64 trim_right[2], trim_left[2], trim_top[2];
    int nr = 0, nl = 0, nt = 0;
    for (int i = 0; i < 2; ++i) {
        const offset& e = i == 0 ? o.start : o.end;
        const i64 y = cy + e.dy;
        if (e.dy == -r) {
            trim_right[nr++] = y;
            trim_left[nl++] = y;
        } else if (e.dy == r) {
            trim_top[nt++] = y;
        } else if (ccw) {
            if (i == 0 && e.dx > 0) trim_right[nr++] = y;
            if (i == 1 && e.dx < 0) trim_left[nl++] = y;
        } else {
            if (i == 0 && e.dx < 0) trim_left[nl++] = y;
            if (i == 1 && e.dx > 0) trim_right[nr++] = y;
        }
    }
    for (int i = 0; i < nr; ++i)
        if (rows.in_use(trim_right[i])) rows.right[trim_right[i]] = row_empty;
    for (int i = 0; i < nl; ++i)
        if (rows.in_use(trim_left[i])) rows.left[trim_left[i]] = row_empty;
    for (int i = 0; i < nt; ++i) {
        const i64 y = trim_top[i];
        if (rows.in_use(y) && rows.left[y] != row_empty && rows.right[y] != row_empty) rows.left[y] = row_empty;
    }
}

// Sends the arc's row entries as crossings in the order in which the arc
// meets them, walked from its start point in its own direction.
void add_arc_crossings(const raster_arc& a, arc_crossings& cross, row_work& work, i64 hgt) {
    const arc_box tb = arc_bounds_thin(&a, 1);
    if (tb.top < 0 || tb.bottom > hgt - 1 || tb.bottom == tb.top) return;
    const i64 lo = std::max<i64>(tb.bottom, 0), hi = std::min(tb.top, hgt - 1);
    arc_rows rows{work.left.data(), work.right.data(), lo, hi, cross.width};
    rows.empty();
    arc_row_crossings(a, rows);

    const i64 s = std::clamp<i64>(arc_end_points(a).start.y, lo, hi);
    const bool ccw = a.end > a.start;
    const bool right_first = arc_end_offsets(a).start.dx > 0;
    const auto send = [&](const int32_t* entries, i64 from, i64 to) {
        const i64 step = from <= to ? 1 : -1;
        if ((to - from) * step < 0) return;
        for (i64 y = from;; y += step) {
            if (entries[y] != row_empty) cross.add(y, entries[y], true);
            if (y == to) break;
        }
    };
    const int32_t* near = right_first ? rows.right : rows.left;
    const int32_t* far = right_first ? rows.left : rows.right;
    // Counter-clockwise the left half is met going down, the right half
    // going up; clockwise the other way round.
    const bool near_goes_up = ccw == right_first;
    if (near_goes_up) {
        send(near, s, hi);
        send(far, hi, lo);
        if (s - 1 >= lo) send(near, lo, s - 1);
    } else {
        send(near, s, lo);
        send(far, lo, hi);
        if (s + 1 <= hi) send(near, hi, s + 1);
    }
}

}  // namespace

void fill_arc_polygon(raster_canvas& t, const raster_arc* a, int64_t n) noexcept {
    if (!a || n < 1) return;
    const i64 w = t.column_count, hgt = t.row_count;
    const arc_box box = arc_bounds_thin(a, n);
    const i64 left = std::max<i64>(box.left, 0), right = std::min(box.right, w - 1);
    const i64 bottom = std::max<i64>(box.bottom, 0), top = std::min(box.top, hgt - 1);
    if (right < 0 || left > w || top < 0 || bottom > hgt) return;
    if (right - left < 2 || top - bottom < 2) {
        draw_arc_path(t, a, n, true);
        return;
    }
    row_work* work = thread_row_work(t.row_count);
    parity_spans* parity = thread_parity();
    if (!work || !parity) return;
    for (i64 y = bottom; y <= top; ++y) work->pending[y] = 0;
    parity->start(left, bottom, right, top);
    arc_crossings cross{*parity, work->pending.data(), bottom, top, w};

    point first{a[0].x, a[0].y}, current = first;
    if (a[0].diameter != 0) {
        const end_pair ends = arc_end_points(a[0]);
        add_arc_crossings(a[0], cross, *work, hgt);
        first = ends.start;
        current = ends.end;
    }
    for (int64_t i = 1; i < n; ++i) {
        if (a[i].diameter == 0) {
            const point p{a[i].x, a[i].y};
            cross.edge(current, p);
            current = p;
            continue;
        }
        const end_pair ends = arc_end_points(a[i]);
        cross.edge(current, ends.start);
        add_arc_crossings(a[i], cross, *work, hgt);
        current = ends.end;
    }
    cross.edge(current, first);

    if (cross.failed) return;

    // Paint the covered pixels, closing gaps of one row between two covered
    // rows. A row is painted once the row above it is known.
    const uint8_t v = fill_index(t);
    const auto paint = [&](i64 y, const uint8_t* m, const uint8_t* below, const uint8_t* above) {
        uint8_t* row = t.row_table[y] + left;
        const bool inner = below && above;
        for (i64 x = 0; x <= right - left; ++x) {
            if (m[x] != 0 || (inner && below[x] != 0 && above[x] != 0)) row[x] = v;
        }
    };
    const uint8_t* below = nullptr;
    const uint8_t* middle = nullptr;
    const bool read = parity->each_row([&](i64 y, const uint8_t* bits) {
        if (middle) paint(y - 1, middle, below, bits);
        below = middle;
        middle = bits;
    });
    if (read && middle) paint(top, middle, below, nullptr);
}

}  // namespace dova::raster

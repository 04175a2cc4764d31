/*
 * Turns four clicked corners into a grid of control points held in one control_point_set, and
 * converts that set to and from file bytes. Corner clicks fill the perimeter list; BuildPerimeter
 * replaces it with a loop and fills the four sides; BuildAllPoints needs those sides and replaces
 * the loop with the whole grid. The check functions step through the perimeter list and move its
 * points, and BuildAllPoints carries moves near a side point into the sides. Saving writes all
 * five lists, so a set can be taken up again at the stage it had reached.
 */
#include "dialogs/annotation/control_points.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "dialogs/annotation/pad_image.h"
#include "fs/fs.h"

namespace {

constexpr double same_coord_in = 1e-6;                // sort ties
constexpr double same_row_in = 0.1968503937007874;   // 5 mm
constexpr int corner_reach_pitches = 4;
constexpr std::size_t point_bytes = 16;
constexpr std::size_t count_bytes = 4;
constexpr int list_count = 5;

bool ByX(geo_point a, geo_point b) { return a.x < b.x - same_coord_in; }
bool ByY(geo_point a, geo_point b) { return a.y < b.y - same_coord_in; }
// Points less than 5 mm apart in y count as one row and sort by x: y 2.0 and 1.9 share a row,
// while y 2.0 comes before 1.6.
bool RowMajor(geo_point a, geo_point b) {
    if (std::fabs(a.y - b.y) >= same_row_in) return a.y > b.y;
    return ByX(a, b);
}

std::vector<geo_point> Reversed(const std::vector<geo_point>& v) { return {v.rbegin(), v.rend()}; }

// The reach is a square around the point, not a circle, and its edge is excluded.
bool Near(geo_point a, geo_point b, double reach) {
    return std::fabs(a.x - b.x) < reach && std::fabs(a.y - b.y) < reach;
}

// Both lines are taken as endless, so the crossing may lie outside the given points. For a from
// (0,0) to (4,0) and b from (1,-1) to (1,3), det is 16 and t is 4/16, giving (1,0).
std::optional<geo_point> Intersection(geo_point a1, geo_point a2, geo_point b1, geo_point b2) {
    const double dax = a2.x - a1.x, day = a2.y - a1.y;
    const double dbx = b2.x - b1.x, dby = b2.y - b1.y;
    const double det = dax * dby - day * dbx;
    if (det == 0) return std::nullopt;
    const double t = ((b1.x - a1.x) * dby - (b1.y - a1.y) * dbx) / det;
    return geo_point{a1.x + t * dax, a1.y + t * day};
}

void PutLe(std::string& out, const void* value, std::size_t n) {
    // Little-endian hosts only; the file is little-endian too.
    out.append(static_cast<const char*>(value), n);
}

// This order is the block order of the file. Writer and reader both go through it, so changing it
// would make saved files load into the wrong lists.
std::vector<geo_point>* ListAt(control_point_set& set, int i) {
    std::vector<geo_point>* lists[list_count] = {&set.perimeter, &set.left, &set.right, &set.bottom, &set.top};
    return lists[i];
}

}  // namespace

bool InterpolateControlPoints(double pitch, int dpi, std::vector<geo_point>& list, geo_point a, geo_point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    // Adding half a pitch makes the truncation below round to the nearest step: 5.4 pitches give 5
    // steps and 6 points, 5.6 pitches give 6 steps and 7 points.
    const double steps = (pitch / 2 + std::max(std::fabs(dx), std::fabs(dy))) / pitch;
    // Beyond any scanned grid: refused rather than truncated into an int.
    if (!(steps >= 1) || steps > 1e6) return false;
    const int n = int(steps);
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n;
        list.push_back({SnapToHalfPixel(a.x + t * dx, dpi), SnapToHalfPixel(a.y + t * dy, dpi)});
    }
    return true;
}

grid_result BuildPerimeter(control_point_set& set, double pitch, int dpi) {
    set.left.clear();
    set.right.clear();
    set.bottom.clear();
    set.top.clear();
    if (set.perimeter.size() != 4) return grid_result::not_ready;
    std::vector<geo_point> c = set.perimeter;
    const double reach = corner_reach_pitches * pitch;
    // Sorted by x, the first two corners must form the left side and the last two the right. A
    // side may lean by at most four pitches, about 1.57 inches at 10 mm; the sort by y checks
    // bottom and top likewise.
    std::stable_sort(c.begin(), c.end(), ByX);
    if (std::fabs(c[0].x - c[1].x) > reach || std::fabs(c[2].x - c[3].x) > reach) return grid_result::offset;
    std::stable_sort(c.begin(), c.end(), ByY);
    if (std::fabs(c[0].y - c[1].y) > reach || std::fabs(c[2].y - c[3].y) > reach) return grid_result::offset;
    // Back in x order, the pairs are left and right again, and the swaps put the lower corner of
    // each pair first. The corners may therefore be clicked in any order.
    std::stable_sort(c.begin(), c.end(), ByX);
    if (!(c[1].y >= c[0].y)) std::swap(c[0], c[1]);
    if (!(c[3].y >= c[2].y)) std::swap(c[2], c[3]);
    const geo_point bl = c[0], tl = c[1], br = c[2], tr = c[3];

    // Opposite sides must get the same number of points, because BuildAllPoints joins them index
    // by index.
    if (!InterpolateControlPoints(pitch, dpi, set.left, bl, tl) ||
        !InterpolateControlPoints(pitch, dpi, set.right, br, tr) || set.left.size() != set.right.size()) {
        set.left.clear();
        set.right.clear();
        return grid_result::offset;
    }
    if (set.left.size() > max_side_points) {
        set.left.clear();
        set.right.clear();
        return grid_result::too_many;
    }
    // The loop starts at the top left, so the left side goes in reversed. The clicked corners are
    // gone from the list from here on.
    set.perimeter = Reversed(set.left);
    if (!InterpolateControlPoints(pitch, dpi, set.bottom, bl, br) ||
        !InterpolateControlPoints(pitch, dpi, set.top, tl, tr) || set.bottom.size() != set.top.size()) {
        set.bottom.clear();
        set.top.clear();
        return grid_result::offset;
    }
    if (set.bottom.size() > max_side_points) {
        set.left.clear();
        set.right.clear();
        set.bottom.clear();
        set.top.clear();
        return grid_result::too_many;
    }
    // The bottom and top leave out their end points, which the left and right sides already hold.
    // With 3 points on a vertical side and 4 on a horizontal one the loop has 3 + 2 + 3 + 2 = 10
    // points. Interpolation gives at least two points, so these ranges are valid.
    set.perimeter.insert(set.perimeter.end(), set.bottom.begin() + 1, set.bottom.end() - 1);
    set.perimeter.insert(set.perimeter.end(), set.right.begin(), set.right.end());
    set.perimeter.insert(set.perimeter.end(), set.top.rbegin() + 1, set.top.rend() - 1);
    return grid_result::done;
}

grid_result BuildAllPoints(control_point_set& set, int dpi) {
    const std::size_t n = set.left.size(), m = set.bottom.size();
    if (n < 3 || m < 1 || set.right.size() != n || set.top.size() != m) return grid_result::not_ready;
    // Sides and perimeter from a file are as long as its counts say. A
    // perimeter is the sides' loop, or the whole grid once built.
    if (n > max_side_points || m > max_side_points || set.perimeter.size() > std::max(2 * (n + m), n * m))
        return grid_result::too_many;
    // A corner is stored in two sides, and comparing with all four moves both copies together.
    for (const geo_point q : set.perimeter) {
        for (auto* side : {&set.left, &set.right, &set.bottom, &set.top}) {
            for (geo_point& p : *side) {
                if (Near(p, q, correction_reach_in)) p = q;
            }
        }
    }
    // Left and right bring the corners, bottom and top only their inner points, so no grid
    // position comes twice. For n = 3 and m = 4 that is 6 + 4 + 2 = 12 points, when every inner
    // crossing exists.
    std::vector<geo_point> grid = set.left;
    grid.insert(grid.end(), set.right.begin(), set.right.end());
    if (m >= 3) {
        grid.insert(grid.end(), set.bottom.begin() + 1, set.bottom.end() - 1);
        grid.insert(grid.end(), set.top.begin() + 1, set.top.end() - 1);
        for (std::size_t i = 1; i + 1 < n; ++i) {
            for (std::size_t k = 1; k + 1 < m; ++k) {
                // Parallel lines give no intersection, so no point rather
                // than one at infinity.
                if (auto p = Intersection(set.left[i], set.right[i], set.bottom[k], set.top[k])) grid.push_back(*p);
            }
        }
    }
    std::stable_sort(grid.begin(), grid.end(), RowMajor);
    for (geo_point& p : grid) p = {SnapToHalfPixel(p.x, dpi), SnapToHalfPixel(p.y, dpi)};
    set.perimeter = std::move(grid);
    return grid_result::done;
}

std::string ControlPointBytes(const control_point_set& set) {
    std::string out;
    // ListAt needs a set it may change, hence the copy of the const one.
    control_point_set copy = set;
    for (int i = 0; i < list_count; ++i) {
        const std::vector<geo_point>& list = *ListAt(copy, i);
        const std::int32_t count = std::int32_t(list.size());
        PutLe(out, &count, count_bytes);
        for (const geo_point p : list) {
            PutLe(out, &p.x, 8);
            PutLe(out, &p.y, 8);
        }
    }
    return out;
}

// The set is handed over only after the last check, so a failed read carries an error and no
// partly filled set.
control_point_read ParseControlPoints(std::string_view bytes) {
    control_point_read read;
    control_point_set set;
    std::size_t at = 0;
    for (int i = 0; i < list_count; ++i) {
        if (bytes.size() - at < count_bytes) {
            read.error = "The control-point file ends before its counts.";
            return read;
        }
        std::int32_t count = 0;
        std::memcpy(&count, bytes.data() + at, count_bytes);
        at += count_bytes;
        if (count < 0) {
            read.error = "The control-point file holds a negative count.";
            return read;
        }
        // Dividing the bytes left avoids overflow from a huge count, and checking before the
        // resize avoids a huge allocation. With 20 bytes left, 20 / 16 = 1, so a count of 2 is
        // refused.
        if ((bytes.size() - at) / point_bytes < std::size_t(count)) {
            read.error = "The control-point file is shorter than its counts.";
            return read;
        }
        std::vector<geo_point>& list = *ListAt(set, i);
        list.resize(std::size_t(count));
        for (geo_point& p : list) {
            std::memcpy(&p.x, bytes.data() + at, 8);
            std::memcpy(&p.y, bytes.data() + at + 8, 8);
            at += point_bytes;
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
                read.error = "The control-point file holds a point that is not a number.";
                return read;
            }
        }
    }
    if (at != bytes.size()) {
        read.error = "The control-point file is longer than its counts.";
        return read;
    }
    read.set = std::move(set);
    return read;
}

control_point_read LoadControlPoints(const std::filesystem::path& path) {
    const auto bytes = dova::platform::read_file(path);
    if (!bytes) return {std::nullopt, "The control-point file cannot be read."};
    return ParseControlPoints(*bytes);
}

bool SaveControlPoints(const std::filesystem::path& path, const control_point_set& set) {
    return dova::platform::save_file_atomically(path, ControlPointBytes(set));
}

std::string ControlPointFileName(std::string name) { return WithExtension(std::move(name), ".cbn"); }

// A click after the fourth changes nothing and returns false, so completion is reported once.
bool CornerClick(control_point_set& set, geo_point p) {
    if (set.perimeter.size() >= 4) return false;
    set.perimeter.push_back(p);
    return set.perimeter.size() == 4;
}

void CheckModeClick(control_point_set& set, int& index, geo_point q) {
    if (index < 0) return;
    auto& list = set.perimeter;
    // The current point is tried first, so it moves even if an earlier point is also within reach.
    // The size test is needed because CheckModeStep can leave the index past the end.
    if (std::size_t(index) < list.size() && Near(list[std::size_t(index)], q, check_reach_in)) {
        list[std::size_t(index)] = q;
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (Near(list[i], q, check_reach_in)) {
            index = int(i);
            return;
        }
    }
}

// With three points, Page Down from -1 gives index 0, 1, 2, 3 and then stays at 4, showing the
// last point from 2 on. Page Up from 4 is first cut to 3 and goes to 2. An empty list leaves the
// index as it is.
geo_point CheckModeStep(const control_point_set& set, int& index, bool next) {
    const auto& list = set.perimeter;
    if (list.empty()) return {};
    const int count = int(list.size());
    if (next) {
        index = index < 0 ? 0 : std::min(index, count) + 1;
        return list[std::size_t(std::min(index, count - 1))];
    }
    index = std::max(std::min(index, count) - 1, 0);
    return list[std::size_t(index)];
}

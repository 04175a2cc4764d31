#pragma once

#include <span>
#include <vector>

#include "list/calc_list.h"
#include "frame/outside_libs.h"

namespace polycalc {

// polyclip works on micro-inches.
inline constexpr double clip_units_per_inch = 1e6;
inline constexpr double inch_per_clip_unit = 1e-6;

// x, y pairs in clip units, from points in inches.
std::vector<double> to_clip_units(std::span<const geo_point> points);

// Owns one polyclip handle of either kind and frees it with its library.
class clip_handle {
public:
    using release_fn = void (*)(void*);
    clip_handle(void* handle, release_fn release) : handle_(handle), release_(release) {}
    ~clip_handle() {
        if (handle_ && release_) release_(handle_);
    }
    clip_handle(const clip_handle&) = delete;
    clip_handle& operator=(const clip_handle&) = delete;
    void* get() const { return handle_; }

private:
    void* handle_;
    release_fn release_;
};

// Calls f(points in inches, hole) for every polygon of a result, in order.
template <class F>
void for_each_clip_polygon(const polyclip_table& clip, void* result, F&& f) {
    std::vector<geo_point> pts;
    int32_t count = 0, hole = 0;
    for (int32_t k = 0;; ++k) {
        const double* xy = clip.get(result, k, &count, &hole);
        if (!xy) break;
        pts.resize(static_cast<size_t>(std::max(count, 0)));
        for (size_t i = 0; i < pts.size(); ++i)
            pts[i] = {xy[2 * i] * inch_per_clip_unit, xy[2 * i + 1] * inch_per_clip_unit};
        f(std::span<const geo_point>(pts), hole != 0);
    }
}

// Appends the area common to two closed polygons as polygons of tag 1, holes
// of it as tag -1; contours of fewer than 3 points are dropped. The inputs are not
// touched. False, with nothing appended, when polyclip is unavailable.
bool polygons_common_part(std::span<const geo_point> a, std::span<const geo_point> b, calc_list& result);

}  // namespace polycalc

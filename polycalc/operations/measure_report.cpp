/*
 * Measures each shape of the first list against the other two and saves one line of text per
 * shape. Common parts are merged by a union before their areas are added, so that overlapping
 * parts do not count twice. For the ring value the first list is grown and cut with the second,
 * and the result is cut again with the ungrown shapes; the difference of the two sums is what lies
 * outside them.
 */
#include "operations/measure_report.h"

#include <cstdio>
#include <string>

#include "fs/fs.h"
#include "operations/offsets.h"
#include "operations/overlap.h"
#include "list/primitives.h"

namespace polycalc {
namespace {

constexpr double ring_change_in = 0.002;  // width change: the outline moves out 0.001 inch
constexpr double mm_per_inch_half = 12.7;  // box centre: (min + max) x 25.4 / 2
constexpr double mm2_per_inch2 = 645.16;
constexpr double per_ring_mm = 19.68503937007874;  // 1 / (0.002 inch in mm)
constexpr double negligible_mm2 = 1e-5;


// The union of the common parts of two sets.
bool covered_union(shape_set a, shape_set b, calc_progress_callback progress, calc_list& out) {
    std::vector<shape_ptr> common;
    if (!overlap_lists(a, b, common, progress)) return false;
    return side_polygons(pointers_of(common), out);
}

}  // namespace

void add_covered_areas(shape_set x, shape_set y, std::vector<double>& sums) {
    for (size_t i = 0; i < x.size() && i < sums.size(); ++i)
        for (const calc_shape* s : y)
            if (calc_boxes_overlap(*x[i], *s) && calc_shapes_touch(*x[i], *s)) sums[i] += calc_shape_area(*s);
}

bool write_measure_report(calc_list& first, const calc_list& second, const calc_list& third,
                            calc_progress_callback progress, const std::filesystem::path& path) {
    const size_t n = first.shapes.size();
    std::vector<double> area(n), covered(n, 0.0), outer(n, 0.0), inner(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        first.shapes[i]->tag = static_cast<int32_t>(i);
        area[i] = calc_shape_area(*first.shapes[i]);
    }
    const auto f = shapes_of(first), s = shapes_of(second), t = shapes_of(third);
    calc_list u;
    if (!covered_union(f, t, progress, u)) return false;
    add_covered_areas(f, shapes_of(u), covered);

    // The grown shapes, each measured for the shape it came from (an offset
    // may give a shape several pieces, or none).
    calc_list grown;
    std::vector<size_t> owner;
    for (size_t i = 0; i < n; ++i) {
        if (progress) progress(static_cast<uint32_t>(100 * i / n), static_cast<uint32_t>(100 * i % n), static_cast<uint32_t>(n));
        if (!offset_shape(*first.shapes[i], ring_change_in, grown)) return false;
        // New entries get the index i, so owner stays parallel to grown.shapes. If three shapes
        // give one, no and two pieces, owner is 0, 2, 2.
        owner.resize(grown.shapes.size(), i);
    }
    const auto g = shapes_of(grown);
    calc_list uq;
    if (!covered_union(g, s, progress, uq)) return false;
    std::vector<double> by_grown(g.size(), 0.0);
    add_covered_areas(g, shapes_of(uq), by_grown);
    for (size_t j = 0; j < g.size(); ++j) outer[owner[j]] += by_grown[j];
    calc_list ur;
    // Cutting the grown result with the original shapes leaves what lies under them, to be taken
    // off the outer sum.
    if (!covered_union(f, shapes_of(uq), progress, ur)) return false;
    add_covered_areas(f, shapes_of(ur), inner);

    std::string text;
    char line[256];
    for (size_t i = 0; i < n; ++i) {
        const calc_box b = calc_shape_box(*first.shapes[i]);
        double e = (outer[i] - inner[i]) * mm2_per_inch2;
        // Tiny or negative differences, as rounding can leave them, are written as zero.
        if (e < negligible_mm2) e = 0;
        // Rows are numbered from 1. A box from 1 to 3 inches has its centre at 4 x 12.7 = 50.8 mm.
        std::snprintf(line, sizeof line, "%d,%.3f,%.3f,%.3f,%.3f,%.3f\r\n", static_cast<int>(i + 1),
                      (b.xmin + b.xmax) * mm_per_inch_half, (b.ymin + b.ymax) * mm_per_inch_half,
                      area[i] * mm2_per_inch2, covered[i] * mm2_per_inch2, e * per_ring_mm);
        text += line;
    }
    return dova::platform::save_file_atomically(path, text);
}

}  // namespace polycalc

/*
 * Keeps a process-wide pointer to the polygon engine and forwards offset and common-area requests
 * to it, answering with nullopt or 0 while none is installed.
 */
#include "geometry/polygon_operations.h"

#include <atomic>
#include <utility>

namespace dova::boardcore {

namespace {

std::atomic<const polygon_operations*> installed{nullptr};

}  // namespace

const polygon_operations* installed_polygon_operations() { return installed.load(); }

void install_polygon_operations(const polygon_operations* operations) { installed.store(operations); }

std::optional<std::vector<contour>> offset_outer_contours(const contour& working, double distance) {
    // Loaded once into a local, so the null test and the call below use the same pointer even if
    // another thread installs a different one in between.
    const polygon_operations* ops = installed_polygon_operations();
    if (!ops) return std::nullopt;
    if (working.too_small()) return std::vector<contour>{};
    return ops->offset_outer(working, distance);
}

std::optional<split_offset> offset_contour(const contour& working, double distance) {
    std::optional<std::vector<contour>> outer = offset_outer_contours(working, distance);
    if (!outer) return std::nullopt;
    split_offset result;
    // The largest outer contour is the result, whichever form it has.
    const size_t best = largest_contour(*outer);
    // An empty list skips the loop, leaving both largest and split empty, which differs from the
    // nullopt of an offset that did not run.
    for (size_t i = 0; i < outer->size(); ++i) {
        if (i == best)
            result.largest = std::move((*outer)[i]);
        else
            result.split.push_back(std::move((*outer)[i]));
    }
    return result;
}

double polygons_common_area(std::span<const geo_point> a, std::span<const geo_point> b) {
    const polygon_operations* ops = installed_polygon_operations();
    return ops ? ops->common_area(a, b) : 0.0;
}

}  // namespace dova::boardcore

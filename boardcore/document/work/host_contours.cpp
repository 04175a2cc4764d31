/*
 * Offsets or rounds one contour that the host passes by pointer, and answers through the same
 * pointer, kind and returned count. Both operations run through in_place, which copies the host's
 * records, empties the operation's static buffers, lets a lambda refill them and publishes what
 * they then hold. A lambda that returns early leaves the buffers empty, so a failed operation
 * reaches the host as null and 0.
 */
#include "document/work/host_contours.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/contour.h"
#include "output/contour_offset.h"

namespace dova::boardcore {

namespace {

struct contour_buffers {
    point_contour points;
    arc_contour arcs;
};

// A copy of the host's records; empty for a kind or count that names none.
contour read_host_contour(const void* data, int32_t count, int32_t kind) {
    contour c;
    if (!data || count <= 0) return c;
    const auto n = static_cast<size_t>(count);
    if (kind == host_contour_points) {
        const auto* p = static_cast<const geo_point*>(data);
        c.points.assign(p, p + n);
    } else if (kind == host_contour_arcs) {
        const auto* v = static_cast<const arc_vertex*>(data);
        c.arcs.assign(v, v + n);
    }
    return c;
}

// Points win when both vectors are filled. With both empty, *kind keeps the value the host passed
// in, so only the null pointer and the 0 tell of an empty result.
int32_t give_host_contour(contour_buffers& b, void** out, int32_t* kind) {
    if (!b.points.empty()) {
        *kind = host_contour_points;
        *out = b.points.data();
        return static_cast<int32_t>(b.points.size());
    }
    if (!b.arcs.empty()) {
        *kind = host_contour_arcs;
        *out = b.arcs.data();
        return static_cast<int32_t>(b.arcs.size());
    }
    *out = nullptr;
    return 0;
}

// Reads the input, empties the buffers, lets op fill them from the working
// contour, and hands them back.
template <class Op>
int32_t in_place(contour_buffers& b, void** out, int32_t count, int32_t* kind, Op&& op) {
    // Returns before the buffers are cleared, so the previous result stays readable.
    if (!out) return 0;
    contour working = kind ? read_host_contour(*out, count, *kind) : contour{};
    b.points.clear();
    b.arcs.clear();
    if (!kind) {
        *out = nullptr;
        return 0;
    }
    if (!working.empty()) std::forward<Op>(op)(std::move(working), b);
    return give_host_contour(b, out, kind);
}

}  // namespace

int32_t offset_host_contour(void** contour_ptr, int32_t count, double distance, int32_t* kind) {
    static contour_buffers buffers;
    return in_place(buffers, contour_ptr, count, kind, [distance](contour working, contour_buffers& b) {
        if (!std::isfinite(distance)) return;
        std::optional<std::vector<contour>> outer = polycalc_offset_outer(working, distance);
        if (!outer) return;
        const size_t best = largest_contour(*outer);
        // Keeps the index inside the list, also when the offset left no contour at all.
        if (best >= outer->size()) return;
        b.points = std::move((*outer)[best].points);
        b.arcs = std::move((*outer)[best].arcs);
    });
}

int32_t round_host_contour(void** contour_ptr, int32_t count, double radius, int32_t* kind) {
    static contour_buffers buffers;
    return in_place(buffers, contour_ptr, count, kind, [radius](contour working, contour_buffers& b) {
        if (!std::isfinite(radius)) return;
        b.points = std::move(working.points);
        b.arcs = std::move(working.arcs);
        // Rounding works directly on the output buffers, which already hold the input. They must
        // be emptied on failure, or the host would take what is left there for a rounded contour.
        if (!contour_round_corners(b.points, b.arcs, radius)) {
            b.points.clear();
            b.arcs.clear();
        }
    });
}

}  // namespace dova::boardcore

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/large_block.h"
#include "list/arc_flatten.h"
#include "list/calc_shape.h"

// polyclip knows only point polygons on a micro-inch grid. While outlines are
// flattened for one clipping operation, every arc they come from is
// registered here with its flattened points; afterwards each result polygon
// is matched against those points and its stretches of arc points become
// true arcs again, so rounds stay round through unions, cuts and offsets.
namespace polycalc {

// Below this a stroke is a hairline: its caps are cut coarsely and no arc is
// registered for them [inch] (0.00151 mm).
inline constexpr double hair_line_width = 5.94488188976378e-05;

// A flattened point of a registered arc, on the clip grid [micro-inch].
// The point's angle on the arc is not kept: nothing reads it, and a union
// of a million shapes holds tens of millions of these.
// Left unset when made (as the key below): the registry's arrays grow
// without touching their memory, which the threads that fill them touch.
struct arc_grid_point {
    int64_t x;
    int64_t y;
};

// A registered arc; its points lie in the registry's flat array, from
// `first` on, so that refilling an emptied registry allocates nothing.
struct registered_arc {
    arc_vertex arc{};
    uint32_t first = 0;
    uint32_t count = 0;
};

struct arc_point_key {
    int64_t x;
    int64_t y;
    uint32_t arc;
    uint32_t point;
};

struct clip_point {
    int64_t x = 0;
    int64_t y = 0;
    std::vector<std::pair<uint32_t, uint32_t>> matches;  // (registered arc, point)
    int32_t arc = -1;  // rebuilt arc owning the point
    // 0 free, 1 inside a rebuilt arc, 2 end of a rebuilt run, 3 reached by an
    // edge extension, 4 end of an arc taken whole.
    int32_t state = 0;
};

// What rebuilding one polygon writes: its clip points and the marks of the
// registered arcs it matched. The registry is only read, so threads that
// each hold their own marks rebuild polygons against one registry at once.
// A polygon matches a few arcs of millions: marks are kept for those only,
// and cleared with them before the next polygon.
struct rebuild_marks {
    struct marked_arc {
        uint32_t at = 0;  // its points' marks in out and state, from here on
        // Points matched to clip points; -10 once the arc was taken whole.
        int32_t matched = 0;
    };
    // Per registered arc, its place in `marked` (and `touched`), -1 when the
    // polygon did not match it.
    std::vector<int32_t> slot;
    std::vector<uint32_t> touched;    // arcs the polygon matched, in the order first matched
    std::vector<marked_arc> marked;   // per touched arc
    // Per point of a touched arc: the clip point matched to it, -1 when
    // none (in an arc taken whole its bitwise complement); and 0 free, 1
    // taken, 4 taken as an end (may still start or end another arc), 0 and 4
    // counting as not taken.
    std::vector<int32_t> out;
    std::vector<int32_t> state;
    std::vector<clip_point> clip;     // the polygon being rebuilt, at its start; only grows
    std::vector<arc_vertex> rebuilt;  // arcs made from that polygon
    std::vector<uint32_t> order;      // touched arcs to try, best covered first
    // Forgets the last polygon's marks.
    void reset();
};

// The arcs of one clipping operation. Filled while outlines are built, then
// read for every result polygon of that operation.
// The arrays that grow with the points registered are on large pages: the
// registry of a pour near a hundred thousand shapes holds millions of points,
// hundreds of megabytes touched for the first time while one thread works.
// Growing one makes its new elements as a plain `T t;` does, so that of
// plain numbers and the point records no memory is touched until filled.
template <class T>
struct registry_allocator : large_block_allocator<T> {
    template <class U>
    struct rebind {
        using other = registry_allocator<U>;
    };
    registry_allocator() = default;
    template <class U>
    registry_allocator(const registry_allocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};
template <class T>
using registry_array = std::vector<T, registry_allocator<T>>;

struct arc_registry {
    registry_array<registered_arc> arcs;
    registry_array<arc_grid_point> points;  // per registered point, arc after arc
    registry_array<arc_point_key> keys;     // sorted by x, then y; built on first use
    // The marks of rebuilds on the thread that filled the registry.
    rebuild_marks marks;
    // Points that arcs of the same operation registered in other registries.
    // A rebuild against fewer than 3 points in all keeps the clipper's point
    // polygon; a registry holding only the arcs near one result polygon
    // counts the others here so that it rebuilds as the whole one would.
    size_t points_elsewhere = 0;
    size_t point_count() const { return points.size(); }
    // Empties the registry for another operation, keeping its memory.
    void clear();
    // Room for this many arcs and points in all, so that registering them
    // copies nothing.
    void reserve(size_t arc_count, size_t point_count);
    // While `done` of `all` shapes are registered: makes room for the rest
    // at the rate of those so far, with a quarter to spare, at most four
    // times what is there. Grown by
    // doubling, the arrays of a registry near a hundred thousand shapes would
    // copy millions of points in one step.
    void reserve_for_rest(size_t done, size_t all);
};

// Builds the table of registered points that rebuilds look points up in,
// asking go_on (when given) between steps of a few milliseconds: the
// registry of a piece near a hundred thousand shapes holds millions of
// points. Rebuilds build the table themselves when it is missing. False,
// with the table left empty, once go_on answers false.
bool build_arc_point_keys(arc_registry& registry, const std::function<bool()>& go_on);

// Runs job(i) for every i below count, perhaps on several threads at once;
// false when a job answered false or the work is to stop.
using job_runner = std::function<bool(size_t count, const std::function<bool(size_t)>& job)>;
// Fills the empty registry `into` as registering the parts' arcs one part
// after another would, each part copied in (and freed) by a job of `run`.
// False, with `into` to be cleared, when a job answered false.
bool join_registries(arc_registry& into, std::vector<arc_registry>& parts, const job_runner& run);
// The same table with its filling and sorting spread over `ways` threads
// through `run`: the same keys in the same order.
bool build_arc_point_keys(arc_registry& registry, const job_runner& run, size_t ways);

// Registers the arc with its flattened points.
void register_arc(arc_registry& registry, const arc_vertex& arc, std::span<const angled_point> points);

// Outline of a shape for clipping, in inches, appended to `out`; the arcs it
// flattens are registered. Arcs and arc polylines give nothing.
void calc_shape_clip_outline(const calc_shape& shape, std::vector<geo_point>& out, arc_registry& registry);
// The same outline without registering; returns how many points its arcs
// would register.
size_t calc_shape_clip_points(const calc_shape& shape, std::vector<geo_point>& out);
// Outline of an arc polygon for an offset by the diameter change d; its arcs
// are registered grown and shrunk by d, where the offset outline will lie.
void calc_shape_offset_outline(const calc_shape& shape, double d, std::vector<geo_point>& out,
                               arc_registry& registry);

// Rebuilds one result polygon (x, y pairs in micro-inches, whole numbers as
// polyclip gives them) into `out` [inch]. `out` stays empty when the registry
// holds fewer than 3 points: the caller then keeps the point polygon.
void rebuild_arcs(arc_registry& registry, std::span<const double> xy, std::vector<arc_vertex>& out);
// The same with the caller's marks against a registry whose key table is
// built: any number of threads at once, each with marks of its own.
void rebuild_arcs(const arc_registry& registry, rebuild_marks& marks, std::span<const double> xy,
                  std::vector<arc_vertex>& out);
// The same after an offset: points are matched to the nearest registered
// point within 1.5 t micro-inches.
void rebuild_arcs_near(arc_registry& registry, std::span<const double> xy, std::vector<arc_vertex>& out,
                       int64_t t);

// An element of a rebuilt list is an arc when it sweeps 0.1 degree or more
// on a diameter of 1e-6 inch or more; otherwise a plain vertex at (x, y).
bool is_rebuilt_arc(const arc_vertex& v);
geo_point arc_start_point(const arc_vertex& v);
geo_point arc_end_point(const arc_vertex& v);

// The two points where the line pq meets the circle; none when the line
// passes 1e-4 inch or more outside it.
std::optional<std::pair<geo_point, geo_point>> line_circle_intersections(geo_point c, double r, geo_point p,
                                                                        geo_point q);

// Moving an arc end onto the line (p0, p1) where it meets the arc's circle,
// when p1 lies on the circle close to that end. True when the arc changed.
bool extend_arc_start(arc_vertex& arc, geo_point p1, geo_point p0);
bool extend_arc_start_tangent(arc_vertex& arc, geo_point p1, geo_point p0);
bool extend_arc_end(arc_vertex& arc, geo_point p1, geo_point p0);
bool extend_arc_end_tangent(arc_vertex& arc, geo_point p1, geo_point p0);
// Makes a end and b start on the same intersection point of their circles.
bool join_arcs(arc_vertex& a, arc_vertex& b);
bool join_arcs_loose(arc_vertex& a, arc_vertex& b);

}  // namespace polycalc

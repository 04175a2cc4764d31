/*
 * Converts shapes between the board model and flat host records, using the polygon library's
 * object list in the middle. One path loads an outline into such a list, reads the objects back
 * and turns each into a record. The other turns host records into shapes, resolves the later ones
 * against the first by polarity, and reads the result out the same way. Records and the point
 * arrays they refer to live in static buffers, one set per path, so the pointers handed out last
 * only until that set is cleared or grows.
 */
#include "model/host_primitives.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "geometry/arc_flatten.h"
#include "geometry/hull.h"
#include "model/sublayer_input_p.h"
#include "output/calc_list_handle.h"
#include "output/calc_outline.h"
#include "output/calc_shape_adders.h"

namespace dova::boardcore {

namespace {

// One set of records handed to the host and the arrays they point to.
// The arrays are allocated one by one, so records appended later never
// move the arrays of earlier ones.
struct record_buffers {
    std::vector<host_primitive> records;
    std::vector<std::unique_ptr<geo_point[]>> points;
    std::vector<std::unique_ptr<arc_vertex[]>> vertices;

    // The records hold raw pointers into the two array lists, so all three are emptied together.
    void clear() {
        records.clear();
        points.clear();
        vertices.clear();
    }
    geo_point* keep_points(const geo_point* from, int32_t count) {
        points.push_back(std::make_unique<geo_point[]>(static_cast<size_t>(count)));
        std::copy(from, from + count, points.back().get());
        return points.back().get();
    }
    arc_vertex* keep_vertices(const arc_vertex* from, int32_t count) {
        vertices.push_back(std::make_unique<arc_vertex[]>(static_cast<size_t>(count)));
        std::copy(from, from + count, vertices.back().get());
        return vertices.back().get();
    }
    // Returns the count of everything gathered since the last clear, not just the latest call's
    // share. With no records, out is left untouched, so a caller must go by the count. A later
    // push_back may move the records, which makes an earlier pointer stale.
    int32_t hand_out(host_primitive*& out) {
        if (records.empty()) return 0;
        out = records.data();
        return static_cast<int32_t>(records.size());
    }
};

record_buffers& export_buffers() {
    static record_buffers buffers;
    return buffers;
}

record_buffers& subtraction_buffers() {
    static record_buffers buffers;
    return buffers;
}

// The library's entry points can be null when it is not bound; nothing here may create or read a
// list before this holds.
bool reading_bound(const polycalc_table& pc) { return pc.create && pc.destroy && pc.set_tag && pc.rewind && pc.read; }

double distance(geo_point a, geo_point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The polygon's points without near repeats and without a closing point
// that repeats the first; the kept count.
int32_t drop_repeated_points(geo_point* p, int32_t count) {
    if (count < 1) return 0;
    int32_t kept = 1;
    for (int32_t i = 1; i < count; ++i)
        if (distance(p[i], p[kept - 1]) >= export_duplicate_point_in) p[kept++] = p[i];
    if (kept > 1 && distance(p[kept - 1], p[0]) < export_duplicate_point_in) --kept;
    return kept;
}

host_primitive record_of(int32_t kind, int32_t tag) {
    host_primitive r;
    r.kind = kind;
    r.tag = tag;
    return r;
}

// The records of the objects that carry only points and one size: rounds,
// round-ended lines and rectangles. False for other objects.
bool plain_record(const calc_object& o, host_primitive& r) {
    switch (o.kind) {
    case polycalc_api::read_round:
        r.kind = host_kind_round;
        r.size = o.va;
        break;
    case polycalc_api::read_line:
        r.kind = host_kind_track;
        r.size = o.va;
        break;
    case polycalc_api::read_rect:
        r.kind = host_kind_rect;
        break;
    default:
        return false;
    }
    r.x1 = o.a.x;
    r.y1 = o.a.y;
    // A round has one point only, so its second corner keeps the record's default.
    if (o.kind != polycalc_api::read_round) {
        r.x2 = o.b.x;
        r.y2 = o.b.y;
    }
    return true;
}

// The export's record of one polycalc object.
host_primitive export_record(const calc_object& o, record_buffers& b) {
    host_primitive r = record_of(0, o.tag);
    if (plain_record(o, r)) return r;
    switch (o.kind) {
    case polycalc_api::read_polygon: {
        r.kind = host_kind_polygon;
        // Without data the record still goes out, with its kind set but no points.
        if (!o.data || o.count < 1) break;
        geo_point* copy = b.keep_points(static_cast<const geo_point*>(o.data), o.count);
        r.points = copy;
        // The count shrinks here while the array keeps its full allocated length.
        r.count = drop_repeated_points(copy, o.count);
        break;
    }
    case polycalc_api::read_arc_polygon:
        r.kind = host_kind_curve;
        if (!o.data || o.count < 1) break;
        r.arcs = b.keep_vertices(static_cast<const arc_vertex*>(o.data), o.count);
        r.count = o.count;
        break;
    case polycalc_api::read_arc:
        r.kind = host_kind_arc;
        if (!o.data) break;
        {
            const auto& v = *static_cast<const arc_vertex*>(o.data);
            // An arc has no array: its diameter travels in x2 and its start and end angles in x3
            // and y3, while y2 stays unset.
            r.x1 = v.x;
            r.y1 = v.y;
            r.x2 = v.diameter;
            r.x3 = v.start_angle;
            r.y3 = v.end_angle;
        }
        break;
    default:
        std::fputs("err ?\n", stdout);
        break;
    }
    return r;
}

// Flattens the arcs for measuring only; the record made from the path keeps its arc vertices.
double vertex_path_area(const arc_vertex* v, int32_t count) {
    std::vector<geo_point> flat;
    append_flattened_path(v, count, flat);
    return polygon_area(static_cast<int32_t>(flat.size()), flat.data());
}

// A subtraction result as a record of tag -1; false for a sliver.
bool subtraction_record(const calc_object& o, record_buffers& b, host_primitive& r) {
    r = record_of(0, -1);
    // Rounds, lines and rectangles return here, so the sliver test applies to polygons and arc
    // polygons alone.
    if (plain_record(o, r)) return true;
    switch (o.kind) {
    case polycalc_api::read_polygon: {
        const auto* p = static_cast<const geo_point*>(o.data);
        if (!p || o.count < 1 || polygon_area(o.count, p) <= subtract_sliver_area) return false;
        r.kind = host_kind_polygon;
        r.points = b.keep_points(p, o.count);
        r.count = o.count;
        return true;
    }
    case polycalc_api::read_arc_polygon: {
        const auto* v = static_cast<const arc_vertex*>(o.data);
        if (!v || o.count < 1 || vertex_path_area(v, o.count) <= subtract_sliver_area) return false;
        r.kind = host_kind_curve;
        r.arcs = b.keep_vertices(v, o.count);
        r.count = o.count;
        return true;
    }
    default:
        return true;  // kind 0, no geometry
    }
}

int32_t no_progress(uint32_t, uint32_t, uint32_t) { return 0; }

}  // namespace

// Mode 0 only frees the buffers, mode 2 starts a fresh set, and other modes append to what is
// there. After a mode 2 call that made 3 records, a mode 1 call making 2 returns 5. If the library
// is not bound nothing is added, and the count covers the earlier records.
int32_t export_primitives(const Tbase_shapeEx& outline, host_primitive*& out, int32_t mode) {
    record_buffers& b = export_buffers();
    if (mode == 0 || mode == 2) b.clear();
    if (mode == 0) return 0;
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    if (reading_bound(pc)) {
        calc_list_handle list(pc);
        if (list.get()) {
            pc.set_tag(list.get(), 0);
            for (int32_t i = 0; i < outline.size(); ++i) add_shape_to_calc_flat_arcs(list.get(), outline.at(i));
            pc.rewind(list.get());
            calc_object o;
            while (calc_read_next(list.get(), o)) b.records.push_back(export_record(o, b));
        }
    }
    return b.hand_out(out);
}

// Checks only the fields that the given kind reads, so leftovers in other fields do no harm. Kinds
// not listed, arcs among them, are refused.
bool host_record_usable(const host_primitive& r, int32_t kind) {
    switch (kind) {
    case host_kind_round:
        return all_finite({r.x1, r.y1, r.size});
    case host_kind_rect:
        return all_finite({r.x1, r.y1, r.x2, r.y2});
    case host_kind_track:
        return all_finite({r.x1, r.y1, r.x2, r.y2, r.size});
    case host_kind_polygon:
        return points_usable(r.points, r.count, 1);
    case host_kind_curve:
        return vertices_usable(r.arcs, r.count, 1);
    default:
        return false;
    }
}

bool host_record_to_shape(const host_primitive& r, int32_t kind, shape_value& out) {
    if (!host_record_usable(r, kind)) return false;
    switch (kind) {
    case host_kind_round:
        return out.set_circle({r.x1, r.y1}, r.size);
    case host_kind_rect:
        return out.set_rect({r.x1, r.y1, r.x2, r.y2});
    case host_kind_track:
        return out.set_track(r.size, r.size, {r.x1, r.y1}, {r.x2, r.y2}, 0);
    case host_kind_polygon:
        return out.set_polygon(r.points, r.count);
    // Only curves get here, since the check above has already refused unlisted kinds.
    default:
        return out.set_arc_polygon(r.arcs, r.count);
    }
}

int32_t shapes_subtract_from_first(const host_primitive* records, int32_t count, host_primitive*& out) {
    record_buffers& b = subtraction_buffers();
    // A null record pointer is the request to free the results. Calls with records do not clear,
    // so their results join those already held.
    if (!records) {
        b.clear();
        return 0;
    }
    Tbase_shapeEx outline;
    for (int32_t i = 0; i < count; ++i) {
        shape_value s;
        // An unusable record is skipped and the others still count.
        if (!host_record_to_shape(records[i], records[i].kind, s)) continue;
        // The tag follows the record's index, not the shapes accepted: three records get 1, -1,
        // -1, and if the first is skipped no other takes its place.
        outline.set_current_tag(i == 0 ? 1 : -1);
        outline.add_shape(std::move(s));
    }
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    const auto resolve = reinterpret_cast<polycalc_api::polarity_fn>(pc.polarity);
    if (!reading_bound(pc) || !resolve) return 0;
    calc_list_handle source(pc);
    calc_list_handle result(pc);
    if (!source.get() || !result.get()) return 0;
    int32_t capacity = 0;
    bool has_clear = false;
    calc_list_add_outline(outline, source.get(), capacity, has_clear);
    // With nothing to take off the first shape there is no result to report.
    if (!has_clear) return 0;
    if (resolve(source.get(), result.get(), no_progress, 0.0) != 1) return 0;
    pc.rewind(result.get());
    calc_object o;
    host_primitive r;
    // r can be reused across rounds because subtraction_record resets it before filling it.
    while (calc_read_next(result.get(), o))
        if (subtraction_record(o, b, r)) b.records.push_back(r);
    return b.hand_out(out);
}

}  // namespace dova::boardcore

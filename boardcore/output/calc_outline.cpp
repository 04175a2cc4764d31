#include "output/calc_outline.h"

#include <utility>

#include "document/polycalc_binding.h"
#include "geometry/shape_list.h"
#include "geometry/stroke_outlines.h"

namespace dova::boardcore {

namespace {

int32_t add_segment(const polycalc_table& pc, polycalc_api::list list, geo_point a, geo_point b, double w, double h,
                    bool rect_pen) {
    if (rect_pen) {
        geo_point outline[6];
        const int32_t n = rect_pen_sweep_outline(outline, a, b, w, h);
        pc.insert_polygon(list, outline, n);
    } else {
        pc.insert_line(list, &a, &b, w);
    }
    return 1;
}

}  // namespace

bool calc_read_next(polycalc_api::list list, calc_object& out) {
    const polycalc_table& pc = polycalc();
    out = {};
    if (!list || !pc.read) return false;
    out.kind = pc.read(list, &out.a, &out.b, &out.va, &out.vb, &out.tag, &out.data, &out.count);
    return out.kind != polycalc_api::read_end;
}

int32_t add_shape_to_calc(polycalc_api::list list, const shape_value& shape) {
    const polycalc_table& pc = polycalc();
    if (!list || !shape.has_payload()) return 0;
    if (!pc.insert_rect || !pc.insert_round || !pc.insert_polygon || !pc.insert_line || !pc.insert_arc ||
        !pc.insert_arc_polygon)
        return 0;
    switch (shape.type()) {
    case SHAPE_RECT: {
        const geo_rect& r = *shape.payload_as<geo_rect>();
        pc.insert_rect(list, r.x1, r.y1, r.x2, r.y2);
        return 1;
    }
    case SHAPE_CENTER_RECT: {
        const shape_center_rect& r = *shape.payload_as<shape_center_rect>();
        pc.insert_rect(list, r.cx - r.width / 2, r.cy - r.height / 2, r.cx + r.width / 2, r.cy + r.height / 2);
        return 1;
    }
    case SHAPE_CIRCLE: {
        const shape_circle& c = *shape.payload_as<shape_circle>();
        const geo_point centre{c.cx, c.cy};
        pc.insert_round(list, &centre, c.diameter);
        return 1;
    }
    case SHAPE_TRACK: {
        const shape_track& t = *shape.payload_as<shape_track>();
        return add_segment(pc, list, {t.x1, t.y1}, {t.x2, t.y2}, t.w, t.h, t.rect_pen != 0);
    }
    case SHAPE_ARC: {
        const shape_arc& a = *shape.payload_as<shape_arc>();
        const arc_vertex v{a.width, a.cx, a.cy, a.diameter, a.start_angle, a.end_angle};
        pc.insert_arc(list, &v);
        return 1;
    }
    case SHAPE_POLYLINE: {
        const shape_polyline& p = *shape.payload_as<shape_polyline>();
        int32_t added = 0;
        for (int32_t i = 1; i < p.count; ++i)
            added += add_segment(pc, list, p.points[i - 1], p.points[i], p.w, p.h, p.rect_pen != 0);
        return added;
    }
    case SHAPE_POLYGON: {
        const shape_polygon& p = *shape.payload_as<shape_polygon>();
        if (p.count < 1) return 0;
        pc.insert_polygon(list, p.points, p.count);
        return 1;
    }
    case SHAPE_ARC_POLYLINE: {
        const shape_arc_polyline& p = *shape.payload_as<shape_arc_polyline>();
        int32_t added = 0;
        geo_point previous{};
        for (int32_t i = 0; i < p.count; ++i) {
            const arc_vertex& v = p.vertices[i];
            if (arc_vertex_is_plain(v)) {
                const geo_point here{v.x, v.y};
                if (i > 0) added += add_segment(pc, list, previous, here, p.width, p.width, false);
                previous = here;
                continue;
            }
            arc_vertex arc = v;
            arc.width = p.width;
            pc.insert_arc(list, &arc);
            ++added;
            if (i > 0) added += add_segment(pc, list, previous, arc_vertex_start_point(v), p.width, p.width, false);
            previous = arc_vertex_end_point(v);
        }
        return added;
    }
    case SHAPE_ARC_POLYGON: {
        const shape_arc_polygon& p = *shape.payload_as<shape_arc_polygon>();
        if (p.count < 1) return 0;
        pc.insert_arc_polygon(list, p.vertices, p.count);
        return 1;
    }
    default:
        return 0;
    }
}

int32_t calc_list_add_outline_normalized(Tbase_shapeEx& outline, polycalc_api::list list, bool& has_clear) {
    has_clear = false;
    const polycalc_table& pc = polycalc();
    if (!list || !pc.set_tag) return 0;
    outline.remove_duplicates();
    int32_t produced = 0;
    for (int32_t i = 0; i < outline.size(); ++i) {
        const int32_t tag = static_cast<size_t>(i) < outline.tags().size() ? outline.tags()[i] : outline.current_tag();
        pc.set_tag(list, tag);
        if (add_shape_to_calc(list, outline.at(i)) > 0) {
            ++produced;
            if (tag < 0) has_clear = true;
        }
    }
    return produced;
}

void calc_list_read_outline(polycalc_api::list list, Tbase_shapeEx& outline) {
    const polycalc_table& pc = polycalc();
    if (!list || !pc.rewind || !pc.read) return;
    pc.rewind(list);
    calc_object o;
    while (calc_read_next(list, o)) {
        const geo_point a = o.a, b = o.b;
        const double va = o.va;
        const int32_t tag = o.tag, count = o.count;
        void* const data = o.data;
        outline.set_current_tag(tag);
        switch (o.kind) {
        case polycalc_api::read_round:
            outline.add_circle(a, va);
            break;
        case polycalc_api::read_polygon:
            if (data && count > 0) outline.add_polygon(static_cast<const geo_point*>(data), count);
            break;
        case polycalc_api::read_line:
            outline.add_track(va, a, b, 0);
            break;
        case polycalc_api::read_rect:
            outline.add_rect(a, b);
            break;
        case polycalc_api::read_arc_polygon:
            if (data && count > 0) outline.add_arc_polygon(static_cast<const arc_vertex*>(data), count);
            break;
        case polycalc_api::read_arc:
            if (data) {
                const auto& v = *static_cast<const arc_vertex*>(data);
                outline.add_arc({v.x, v.y}, v.diameter, v.start_angle, v.end_angle);
            }
            break;
        default:
            break;
        }
    }
}

bool calc_outline_apply(Tbase_shapeEx& outline,
                        const std::function<void(polycalc_api::list source, polycalc_api::list result)>& op) {
    const polycalc_table& pc = polycalc();
    if (!pc.create || !pc.destroy || !pc.set_tag) return false;
    const int32_t threads = worker_threads_for_polycalc();
    polycalc_api::list source = pc.create(0, threads);
    polycalc_api::list result = pc.create(0, threads);
    const bool made = source && result;
    if (made) {
        bool has_clear = false;
        calc_list_add_outline_normalized(outline, source, has_clear);
        op(source, result);
        outline.clear();
        calc_list_read_outline(result, outline);
    }
    if (source) pc.destroy(source);
    if (result) pc.destroy(result);
    return made;
}

}  // namespace dova::boardcore

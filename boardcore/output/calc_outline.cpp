/*
 * Moves shapes between outlines and polycalc lists in both directions. On the way in, one loader
 * offers the shapes to the list under their tags and drops from the outline those that gave no
 * object. On the way out, a reader rewinds the list and appends its objects to the outline chosen
 * by tag. The group query and the readers share the list's one cursor, so they rewind before they
 * walk it. calc_outline_apply chains the load, an operation and the read back over two temporary
 * lists.
 */
#include "output/calc_outline.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "geometry/shape_list.h"

namespace dova::boardcore {

namespace {

constexpr int32_t outline_capacity_base = 100;  // room a separation needs beyond one entry per shape

// The tag array may be shorter than the shape list; a shape past its end has the current tag. With
// tags 5, -2 and current tag 7, shape 1 gives -2 and shape 2 gives 7.
int32_t tag_at(const Tbase_shapeEx& outline, int32_t i) {
    return static_cast<size_t>(i) < outline.tags().size() ? outline.tags()[static_cast<size_t>(i)]
                                                          : outline.current_tag();
}

bool inserts_bound(const polycalc_table& pc) {
    return pc.set_tag && pc.insert_rect && pc.insert_round && pc.insert_polygon && pc.insert_line &&
           pc.insert_arc && pc.insert_arc_polygon && pc.insert_arc_polyline;
}

enum class outline_tags { own, numbered };

int32_t load_outline(Tbase_shapeEx& outline, polycalc_api::list list, double grow_width, outline_tags tags,
                     bool normalize, int32_t& capacity, bool& has_clear) {
    capacity = outline_capacity_base;
    has_clear = false;
    const polycalc_table& pc = polycalc();
    // Has to come before remove_duplicates and keep_flagged, the two calls here that change the
    // outline.
    if (!list || !inserts_bound(pc) || !std::isfinite(grow_width)) return 0;
    if (normalize) outline.remove_duplicates();
    // The flags' buffer is kept per thread: a layer's regions are loaded
    // one after the other, most of a shape or two, and a fresh allocation
    // each time costs more than the flags.
    thread_local std::vector<uint8_t> keep;
    // assign both sizes and clears the buffer, so no flag of the previous outline survives. It
    // follows remove_duplicates because that can shorten the outline.
    keep.assign(static_cast<size_t>(outline.size()), 0);
    int32_t kept = 0;
    for (int32_t i = 0; i < outline.size(); ++i) {
        // The number advances only with kept shapes: if the second of three shapes gives no
        // object, its tag 2 is used again for the third, which ends up as shape 2 of the outline.
        const int32_t tag = tags == outline_tags::numbered ? kept + 1 : tag_at(outline, i);
        pc.set_tag(list, tag);
        // Counted before the add, so dropped shapes take room too; at INT32_MAX the count stays
        // put instead of overflowing.
        if (capacity < INT32_MAX) ++capacity;
        if (add_grown_shape_to_calc(list, outline.at(i), grow_width) == 0) continue;
        keep[static_cast<size_t>(i)] = 1;
        ++kept;
        if (tags == outline_tags::own && tag < 0) has_clear = true;
    }
    // Dropping waits until the loop is over, since removing a shape earlier would shift the
    // indices that the flags and tag_at use.
    outline.keep_flagged(keep);
    return kept;
}

// Two half circles of the diameter about the centre: the region of a round.
void add_disc_region(Tbase_shapeEx& outline, geo_point c, double diameter) {
    const arc_vertex halves[2] = {{0.0, c.x, c.y, diameter, 0.0, 180.0}, {0.0, c.x, c.y, diameter, 180.0, 360.0}};
    outline.add_arc_polygon(halves, 2);
}

// The round-ended region of a line: a half circle about each end.
void add_line_region(Tbase_shapeEx& outline, geo_point a, geo_point b, double width) {
    // The line's direction plus a quarter turn. From (0,0) to (10,0) turn is 90, so the first half
    // circle runs from 90 to 270 about the start and the second from 270 to 450 about the end; the
    // straight edges join them. Equal ends give a direction of 0 and a full disc.
    const double turn = std::atan2(b.y - a.y, b.x - a.x) * 180.0 / std::numbers::pi + 90.0;
    const arc_vertex ends[2] = {{0.0, a.x, a.y, width, turn, turn + 180.0},
                                {0.0, b.x, b.y, width, turn + 180.0, turn + 360.0}};
    outline.add_arc_polygon(ends, 2);
}

void add_rect_region(Tbase_shapeEx& outline, geo_point a, geo_point b) {
    // The two points are opposite corners; this order walks round the edge, where swapping two
    // neighbours would make the polygon cross itself.
    const geo_point corners[4] = {{a.x, a.y}, {a.x, b.y}, {b.x, b.y}, {b.x, a.y}};
    outline.add_polygon(corners, 4);
}

}  // namespace

bool calc_read_next(polycalc_api::list list, calc_object& out) {
    const polycalc_table& pc = polycalc();
    // Clears what the previous object left, so that a field the reader does not write reads as its
    // default.
    out = {};
    if (!list || !pc.read) return false;
    out.kind = pc.read(list, &out.a, &out.b, &out.va, &out.vb, &out.tag, &out.data, &out.count);
    return out.kind != polycalc_api::read_end;
}

int32_t calc_list_add_outline(Tbase_shapeEx& outline, polycalc_api::list list, int32_t& capacity, bool& has_clear) {
    return load_outline(outline, list, 0.0, outline_tags::own, false, capacity, has_clear);
}

int32_t calc_list_add_outline_normalized(Tbase_shapeEx& outline, polycalc_api::list list, int32_t& capacity,
                                         bool& has_clear) {
    return load_outline(outline, list, 0.0, outline_tags::own, true, capacity, has_clear);
}

int32_t calc_list_add_outline_numbered(Tbase_shapeEx& outline, polycalc_api::list list, double grow_width,
                                       int32_t& capacity, bool& has_clear) {
    return load_outline(outline, list, grow_width, outline_tags::numbered, false, capacity, has_clear);
}

bool calc_list_tag_groups(polycalc_api::list list, std::vector<calc_tag_group>& out) {
    out.clear();
    const polycalc_table& pc = polycalc();
    const auto separate = reinterpret_cast<polycalc_api::separate_fn>(pc.separate);
    if (!list || !separate || !pc.rewind || !pc.read) return false;
    // The separation writes one number per run of equal tags: read the runs
    // the same way.
    pc.rewind(list);
    calc_object o;
    while (calc_read_next(list, o))
        if (out.empty() || out.back().tag != o.tag) out.push_back({o.tag, 0});
    std::vector<uint32_t> numbers(out.size() + outline_capacity_base, 0);
    // An empty list skips the separation and counts as success with no groups.
    if (!out.empty() && separate(list, numbers.data(), 0) != 1) {
        out.clear();
        return false;
    }
    for (size_t k = 0; k < out.size(); ++k) out[k].group = numbers[k];
    return true;
}

std::vector<uint32_t> groups_of_tags(const std::vector<calc_tag_group>& runs, size_t count) {
    std::vector<uint32_t> groups(count, 0);
    for (const calc_tag_group& r : runs) {
        // Negative tags, those of clear shapes, have no entry and are passed over, as are 0 and
        // tags above count.
        if (r.tag < 1 || static_cast<size_t>(r.tag) > count) continue;
        uint32_t& g = groups[static_cast<size_t>(r.tag - 1)];
        // A later run with the same tag changes nothing once a group is set: the runs (1,4),
        // (2,5), (1,6) with count 3 give 4, 5, 0.
        if (g == 0) g = r.group;
    }
    return groups;
}

void calc_list_read_outline(polycalc_api::list list, Tbase_shapeEx& outline) {
    calc_list_read_routed(list, [&outline](int32_t tag) {
        outline.set_current_tag(tag);
        return &outline;
    });
}

void calc_list_read_routed(polycalc_api::list list, const calc_object_route& route) {
    const polycalc_table& pc = polycalc();
    if (!list || !pc.rewind || !pc.read) return;
    // Read once, so that one list is not turned partly into regions and partly into plain shapes
    // if the switch changes meanwhile.
    const bool regions = calc_read_as_regions.load(std::memory_order_relaxed);
    pc.rewind(list);
    calc_object o;
    while (calc_read_next(list, o)) {
        // route is asked before the kind is looked at, so it also runs for objects that the switch
        // below skips.
        Tbase_shapeEx* const to = route(o.tag);
        if (!to) continue;
        Tbase_shapeEx& outline = *to;
        switch (o.kind) {
        case polycalc_api::read_round:
            if (regions)
                add_disc_region(outline, o.a, o.va);
            else
                outline.add_circle(o.a, o.va);
            break;
        case polycalc_api::read_polygon:
            if (o.data && o.count > 0) outline.add_polygon(static_cast<const geo_point*>(o.data), o.count);
            break;
        case polycalc_api::read_line:
            if (regions)
                add_line_region(outline, o.a, o.b, o.va);
            else
                outline.add_track(o.va, o.a, o.b, 0);
            break;
        case polycalc_api::read_rect:
            if (regions)
                add_rect_region(outline, o.a, o.b);
            else
                outline.add_rect(o.a, o.b);
            break;
        case polycalc_api::read_arc_polygon:
            if (o.data && o.count > 0) outline.add_arc_polygon(static_cast<const arc_vertex*>(o.data), o.count);
            break;
        case polycalc_api::read_arc:
            if (o.data) {
                const auto& v = *static_cast<const arc_vertex*>(o.data);
                outline.add_arc({v.x, v.y}, v.diameter, v.start_angle, v.end_angle);
            }
            break;
        default:  // arc polylines and anything else
            break;
        }
    }
}

bool calc_outline_apply(Tbase_shapeEx& outline, const calc_operation& op) {
    const polycalc_table& pc = polycalc();
    if (!pc.create || !pc.destroy || !inserts_bound(pc)) return false;
    const int32_t threads = worker_threads_for_polycalc();
    polycalc_api::list source = pc.create(0, threads);
    polycalc_api::list result = pc.create(0, threads);
    bool done = false;
    if (source && result) {
        // The loader drops and retags shapes; it works on a borrowed view so
        // that a failed operation leaves the caller's outline as it was.
        Tbase_shapeEx view;
        for (int32_t i = 0; i < outline.size(); ++i) {
            view.set_current_tag(tag_at(outline, i));
            view.add_lent(outline.at(i));
        }
        int32_t capacity = 0;
        bool has_clear = false;
        // The number of kept shapes is not tested: the operation also runs when the source list is
        // empty.
        calc_list_add_outline_normalized(view, source, capacity, has_clear);
        done = op(source, result) == 1;
        if (done) {
            // The view goes first because it borrows the outline's shapes, which the next line
            // discards.
            view.clear();
            outline.clear();
            calc_list_read_outline(result, outline);
        }
    }
    // The lists live until the result has been read back, because the payloads of its objects
    // belong to it. Either may be null when its creation failed.
    if (source) pc.destroy(source);
    if (result) pc.destroy(result);
    return done;
}

}  // namespace dova::boardcore

// Growth of a sub-layer's selection: by likeness (aperture, stroke width,
// trace shape), by group tag, along chained strokes, through connected
// copper and by area.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>

#include "document/bindings/polycalc_binding.h"
#include "geometry/shape_list.h"
#include "geometry/shape_measures.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_sublayer.h"
#include "model/item_shapes.h"
#include "model/trace_signature.h"
#include "output/calc_outline.h"
#include "output/calc_switches.h"

namespace dova::boardcore {

namespace {

// Apertures below this number are never taken as a likeness.
constexpr int32_t first_like_aperture = 10;
constexpr double width_tolerance = 1e-6;

const gbr_item_trace* as_trace(const gbr_item& item) {
    return item.kind() == item_kind_trace ? static_cast<const gbr_item_trace*>(&item) : nullptr;
}

// The stroke width of a round-pen stroke, -1 for shapes without one.
double stroke_width(const shape_value& shape) {
    // A rectangular pen reports no width, so such a track is never matched to a round one by its
    // stroke.
    if (const auto* t = shape.payload_as<shape_track>()) return t->rect_pen == 0 ? t->w : -1.0;
    if (const auto* a = shape.payload_as<shape_arc>()) return a->width;
    if (const auto* p = shape.payload_as<shape_polyline>()) return p->w;
    if (const auto* p = shape.payload_as<shape_arc_polyline>()) return p->width;
    return -1.0;
}

// A signature of the trace's shape, or one that never matches.
trace_signature signature_of(const gbr_item* item, int32_t index) {
    // The index is set before the early return, so even a signature that matches nothing still
    // names its item. NaN does that job because it compares unequal to every number, itself
    // included.
    trace_signature s;
    s.item_index = index;
    const gbr_item_trace* trace = item ? as_trace(*item) : nullptr;
    pad_params pad;
    if (!trace || get_shape_pad_params(trace->shape, pad) == pad_none) {
        s.measure = std::numeric_limits<double>::quiet_NaN();
        return s;
    }
    take_pad_params(s, pad);
    return s;
}

// The centre-line ends of a track or an arc; false for other shapes.
bool stroke_ends(const shape_value& shape, geo_point& a, geo_point& b, double& width) {
    if (const auto* t = shape.payload_as<shape_track>()) {
        a = {t->x1, t->y1};
        b = {t->x2, t->y2};
        width = t->w;
        return true;
    }
    if (const auto* arc = shape.payload_as<shape_arc>()) {
        // Angles are in degrees. An arc of diameter 2 around (0, 0) from 0 to 90 ends at (1, 0)
        // and (0, 1).
        const double r = arc->diameter / 2;
        const double s = arc->start_angle * std::numbers::pi / 180.0;
        const double e = arc->end_angle * std::numbers::pi / 180.0;
        a = {arc->cx + r * std::cos(s), arc->cy + r * std::sin(s)};
        b = {arc->cx + r * std::cos(e), arc->cy + r * std::sin(e)};
        width = arc->width;
        return true;
    }
    return false;
}

// Ends and width are worked out once, so that comparing many pairs need not go back to the shapes.
// The item is borrowed from the sub-layer's list.
struct stroke {
    gbr_item* item;
    geo_point a, b;
    double width;
};

// On false the ends and width may be unset, so callers use the stroke only after true.
bool as_stroke(gbr_item* item, stroke& out) {
    const gbr_item_trace* trace = as_trace(*item);
    out.item = item;
    return trace && stroke_ends(trace->shape, out.a, out.b, out.width);
}

bool strokes_meet(const stroke& s, const stroke& t) {
    if (s.item->polarity != t.item->polarity) return false;
    // A third of the summed widths, where round pens would just touch at half: two strokes 0.3
    // wide must have ends closer than 0.2. The comparison is strict, so two zero-width strokes do
    // not meet even at a shared point.
    const double limit = (s.width + t.width) / 3;
    for (geo_point p : {s.a, s.b})
        for (geo_point q : {t.a, t.b})
            if (std::hypot(p.x - q.x, p.y - q.y) < limit) return true;
    return false;
}


}  // namespace

void push_unique_int(std::vector<int32_t>& list, int32_t value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

// Compares addresses, so two equal apertures held as separate objects count as different.
void push_unique_pointer(std::vector<const void*>& list, const void* value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

// A new value is held against the kept ones only: of 0.01, 0.0100009 and 0.0100018 the second is
// dropped, yet the third stays because it is 0.0000018 away from the first.
void push_unique_width(std::vector<double>& list, double value) {
    const bool present =
        std::any_of(list.begin(), list.end(), [&](double w) { return std::fabs(w - value) <= width_tolerance; });
    if (!present) list.push_back(value);
}

// Needs a valid mark on every item. The result follows the item list's order and holds each listed
// item once, whatever the order or repeats of the old selection.
void gbr_sublayer::select_marked_by_mark() {
    selected.clear();
    for (const auto& item : items)
        if (item->mark != 0) selected.push_back(item.get());
}

// An item joins if it shares an aperture, a stroke width or a trace shape with the selection; one
// of the three is enough. Marks collect the result, and the selection itself stays as it was until
// the end because the shape pass still reads it.
void gbr_sublayer::select_similar() {
    mark_selection();
    std::vector<const void*> apertures;
    std::vector<double> widths;
    for (const gbr_item* item : selected) {
        if (item->dcode && item->dcode_number >= first_like_aperture) push_unique_pointer(apertures, item->dcode);
        if (const gbr_item_trace* trace = as_trace(*item)) {
            const double w = stroke_width(trace->shape);
            // Tells the -1 of a shape without a stroke width from a real width, and lets zero
            // through as a real one.
            if (w > -1e-5) push_unique_width(widths, w);
        }
    }
    for (const auto& item : items) {
        if (item->mark != 0) continue;
        if (item->dcode && item->dcode_number >= first_like_aperture &&
            std::find(apertures.begin(), apertures.end(), item->dcode) != apertures.end()) {
            item->mark = 1;
            continue;
        }
        const gbr_item_trace* trace = as_trace(*item);
        if (!trace) continue;
        const double w = stroke_width(trace->shape);
        if (w > -1e-5 && std::any_of(widths.begin(), widths.end(),
                                     [&](double c) { return std::fabs(c - w) <= width_tolerance; }))
            item->mark = 1;
    }

    trace_pattern chosen, all;
    for (size_t i = 0; i < selected.size(); ++i)
        chosen.signatures.push_back(signature_of(selected[i], static_cast<int32_t>(i)));
    all.signatures.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        // Items already taken get a signature that matches nothing instead of being left out, so
        // that an index in the list still equals the position in items.
        const gbr_item* item = items[i]->mark == 0 ? items[i].get() : nullptr;
        all.signatures.push_back(signature_of(item, static_cast<int32_t>(i)));
    }
    chosen.group_similar(all);
    // A candidate's index is used as a position in items, which holds because the signatures in
    // all were numbered that way.
    for (const auto& s : chosen.signatures)
        for (const auto& c : s.candidates) items[static_cast<size_t>(c.index)]->mark = 1;
    select_marked_by_mark();
}

// Tags of zero or below do not count as a group. Selected items without a positive tag therefore
// drop out: from tags 0 and 3, only the items tagged 3 remain, and with no positive tag the
// selection ends up empty.
void gbr_sublayer::select_same_group() {
    std::set<int32_t> tags;
    for (const gbr_item* item : selected)
        if (item->tag > 0) tags.insert(item->tag);
    selected.clear();
    for (const auto& item : items)
        if (tags.contains(item->tag)) selected.push_back(item.get());
}

// Grows in waves: with A selected in a chain A-B-C-D, the first pass takes B, the second C, the
// third D, and the fourth finds nothing and ends the loop. Selected items that are not tracks or
// arcs stay selected but attract nothing.
void gbr_sublayer::select_chained_traces(draw_handle o) {
    mark_selection();
    std::vector<stroke> front;
    for (gbr_item* item : selected) {
        stroke s;
        if (as_stroke(item, s)) front.push_back(s);
    }
    // The strokes that may still join, found once.
    std::vector<stroke> candidates;
    for (const auto& item : items) {
        stroke s;
        if (item->mark == 0 && as_stroke(item.get(), s)) candidates.push_back(s);
    }
    while (!front.empty()) {
        std::vector<stroke> next;
        for (const stroke& c : candidates) {
            // Each candidate joins at most once, which is what makes the loop end on closed
            // chains.
            if (c.item->mark != 0) continue;
            if (std::any_of(front.begin(), front.end(), [&](const stroke& f) { return strokes_meet(f, c); })) {
                c.item->mark = 1;
                next.push_back(c);
            }
        }
        front.swap(next);
    }
    select_marked_by_mark();
    if (o)
        for (gbr_item* item : selected) item->draw(o, selection_colour, selection_colour);
}

void gbr_sublayer::select_touching_items(draw_handle o) {
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    const auto connects = reinterpret_cast<polycalc_api::connected_to_first_fn>(pc.connects);
    // Without these entry points the selection stays exactly as it was.
    if (!pc.create || !pc.destroy || !connects) return;

    mark_selection();
    // The selection's dark shapes under tag 1 go first: they are the object
    // that polycalc grows from; then each unselected dark item under
    // 2 + its position among them.
    Tbase_shapeEx seed, others;
    std::vector<gbr_item*> unselected;
    for (const auto& item : items) {
        if (item->polarity == polarity_clear) continue;
        if (item->mark != 0) {
            item_to_shapes_tagged(1, *item, seed);
            continue;
        }
        // The tag is taken before the push, so unselected[i] always has tag 2 + i. Clear items use
        // up no number: a selected, a clear and two dark items give tags 1, none, 2 and 3.
        item_to_shapes_tagged(2 + static_cast<int32_t>(unselected.size()), *item, others);
        unselected.push_back(item.get());
    }
    const polycalc_api::list list = pc.create(0, std::max(1, worker_threads_for_polycalc()));
    if (!list) return;
    {
        // Arc flattening is switched on for this block only; the guard ends before the list is
        // destroyed.
        calc_switch_guard flat(calc_flatten_arcs, true);
        int32_t capacity = 0;
        bool has_clear = false;
        // Without a selected dark shape in the list there is no object to
        // grow from (the first unselected one would take its place).
        if (calc_list_add_outline(seed, list, capacity, has_clear) > 0) {
            calc_list_add_outline(others, list, capacity, has_clear);
            // Indexed by tag. The highest tag is one more than the number of unselected items, so
            // the size leaves room for all of them.
            std::vector<uint32_t> flags(items.size() + static_cast<size_t>(seed.size() + others.size()) + 100, 0);
            connects(list, flags.data(), static_cast<int64_t>(flags.size()));
            // All selected dark shapes share tag 1, so this one entry stands for the whole
            // selection, even if its parts lie apart.
            const uint32_t group = flags[1];
            for (size_t i = 0; i < unselected.size(); ++i)
                if (flags[2 + i] == group) unselected[i]->mark = 1;
        }
    }
    pc.destroy(list);
    select_marked_by_mark();
    if (o)
        for (gbr_item* item : selected) item->draw(o, selection_colour, selection_colour);
}

// Adds to the selection and removes nothing from it. The limit is exclusive: at 0.01, an item of
// area 0.01 is left out.
void gbr_sublayer::select_small_items(double area_limit) {
    mark_selection();
    for (const auto& item : items) {
        if (item->mark != 0) continue;
        if (item->kind() == item_kind_trace && item->area() < area_limit) item->mark = 1;
        // A flash without an aperture is taken whatever the limit, and its area is not asked for.
        if (item->kind() == item_kind_flash && (!item->dcode || item->area() < area_limit)) item->mark = 1;
    }
    select_marked_by_mark();
}

}  // namespace dova::boardcore

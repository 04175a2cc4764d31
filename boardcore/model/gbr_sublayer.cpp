/*
 * Builds and trims the item list of one sub-layer. The add methods check their numbers, make a
 * flash, trace or text item and pass it on to be measured and stored; they return the item count,
 * so a refused call shows only as an unchanged count. Items keep their aperture number beside the
 * pointer, which lets resolve_apertures bind them again later. The items list holds the shared
 * ownership, while the selected and highlighted lists hold raw pointers that must be dropped
 * before their items go.
 */
#include "model/gbr_sublayer.h"

#include <algorithm>
#include <cmath>

#include "document/work/settings.h"
#include "geometry/arc_fit.h"
#include "geometry/shape.h"
#include "model/drawing_generation.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_text.h"
#include "model/gbr_item_trace.h"
#include "model/sublayer_input_p.h"

namespace dova::boardcore {

namespace {

// The arc fit of DXF polylines: both settings this tight, so only true
// arcs of the drawing come back as arcs.
constexpr double dxf_arc_fit_setting = 2e-4;

}  // namespace

gbr_sublayer::gbr_sublayer(const char* name, gbr_dcode_table* table)
    : name(name ? name : ""), dcode_table(table) {}

// Gives null when the sub-layer has no table; items are still created then, with the number kept
// and no aperture bound.
gbr_dcode* gbr_sublayer::aperture(int32_t number) const {
    return dcode_table ? dcode_table->apertures().find(number) : nullptr;
}

// The bounds are computed first, because the item is moved into the list on the next step. The tag
// is left untouched, which add_xy_record relies on.
int32_t gbr_sublayer::append_untagged(item_ptr item) {
    item->update_bounds();
    items.push_back(std::move(item));
    bounds.reset_after_append();
    return count();
}

int32_t gbr_sublayer::append(item_ptr item) {
    item->tag = current_item_tag.load();
    return append_untagged(std::move(item));
}

// An item whose number finds no aperture keeps the pointer and bounds it had. The sub-layer's box
// is emptied afterwards, since newly bound apertures can change item sizes.
int32_t gbr_sublayer::resolve_apertures() {
    for (const item_ptr& item : items) {
        if (gbr_dcode* d = aperture(item->dcode_number)) {
            item->dcode = d;
            item->update_bounds();
        }
    }
    bounds = geo_rect_empty;
    return count();
}

int32_t gbr_sublayer::add_flash(int32_t number, uint8_t polarity, double x, double y, double angle) {
    return add_flash_ex(number, polarity, x, y, angle, 0);
}

int32_t gbr_sublayer::add_flash_ex(int32_t number, uint8_t polarity, double x, double y, double angle,
                                   int32_t contour) {
    if (!all_finite({x, y, angle})) return count();
    return append(std::make_shared<gbr_item_flash>(polarity, aperture(number), number, geo_point{x, y}, angle, contour));
}

int32_t gbr_sublayer::add_flash_drawn(draw_handle o, uint32_t colour, int32_t number, double x, double y) {
    if (!all_finite({x, y})) return count();
    auto flash = std::make_shared<gbr_item_flash>(polarity_dark, aperture(number), number, geo_point{x, y}, 0.0);
    // The pointer is copied, not moved, because the flash is still needed for drawing. Appending
    // first also means its bounds are up to date when it is drawn.
    const int32_t n = append(flash);
    flash->draw(o, colour, 0);
    return n;
}

int32_t gbr_sublayer::add_xy_record(double x, double y, double angle, const char* label, const char* label2,
                                    int32_t value, int32_t flags) {
    if (!all_finite({x, y, angle})) return count();
    // Every record uses the one fixed placement aperture number, so only position, angle, labels,
    // value and flags tell records apart.
    auto flash = std::make_shared<gbr_item_flash>(polarity_dark, aperture(placement_aperture_number),
                                                  placement_aperture_number, geo_point{x, y}, angle);
    if (label) flash->set_label(label);
    if (label2) flash->set_label2(label2);
    flash->xy_value = value;
    flash->xy_flags = flags;
    return append_untagged(std::move(flash));
}

int32_t gbr_sublayer::add_line(int32_t number, uint8_t polarity, geo_point p1, geo_point p2) {
    if (!all_finite({p1.x, p1.y, p2.x, p2.y})) return count();
    auto trace = std::make_shared<gbr_item_trace>(polarity, aperture(number), number);
    // Both widths are zero because the item refers to an aperture by number; add_track_drawn does
    // the reverse, with real widths and no aperture.
    trace->shape.set_track(0.0, 0.0, p1, p2, 0);
    return append(std::move(trace));
}

int32_t gbr_sublayer::add_track_drawn(draw_handle o, uint32_t colour, double width, geo_point p1, geo_point p2) {
    if (!all_finite({width, p1.x, p1.y, p2.x, p2.y})) return count();
    auto trace = std::make_shared<gbr_item_trace>(polarity_dark, nullptr, 0);
    trace->shape.set_track(width, width, p1, p2, 0);
    const int32_t n = append(trace);
    trace->draw(o, colour, colour);
    return n;
}

int32_t gbr_sublayer::add_arc(int32_t number, uint8_t polarity, geo_point centre, double diameter, double start,
                              double end) {
    if (!all_finite({centre.x, centre.y, diameter, start, end})) return count();
    auto trace = std::make_shared<gbr_item_trace>(polarity, aperture(number), number);
    trace->shape.set_arc(0.0, centre, diameter, start, end);  // swaps start > end
    return append(std::move(trace));
}

int32_t gbr_sublayer::add_polyline(int32_t number, uint8_t polarity, const geo_point* points, int32_t count_in) {
    if (!points_usable(points, count_in, 2)) return count();
    // Two points make a plain track, so a polyline shape is built only from three points up.
    if (count_in == 2) return add_line(number, polarity, points[0], points[1]);
    auto trace = std::make_shared<gbr_item_trace>(polarity, aperture(number), number);
    trace->shape.set_polyline(points, count_in, 0.0, 0, 0.0);
    return append(std::move(trace));
}

int32_t gbr_sublayer::add_polyline_arcs(int32_t number, uint8_t polarity, const geo_point* points,
                                        int32_t count_in, bool closed) {
    if (!points_usable(points, count_in, 2)) return count();
    if (count_in == 2) return add_line(number, polarity, points[0], points[1]);
    // The fit reads its tolerance and angle from shared settings, so they are saved here and put
    // back straight after the fit. An early return in between would leave the tight values in
    // force for later fits.
    const double saved_tolerance = arc_fit_tolerance();
    const double saved_angle = arc_fit_max_angle();
    set_arc_fit_tolerance(dxf_arc_fit_setting);
    set_arc_fit_max_angle(dxf_arc_fit_setting);
    // The caller's points must stay unaltered, as the fallback below reads them again if the fit
    // yields nothing.
    std::vector<geo_point> chain(points, points + count_in);  // the fit cleans its chain in place
    std::vector<arc_vertex> path;
    arc_fit_context ctx;
    const int32_t fitted = fit_arcs_to_points(ctx, chain.data(), count_in, path,
                                              closed ? fit_chain::closed : fit_chain::open);
    set_arc_fit_tolerance(saved_tolerance);
    set_arc_fit_max_angle(saved_angle);

    auto trace = std::make_shared<gbr_item_trace>(polarity, aperture(number), number);
    if (fitted > 0 && !path.empty()) {
        // A closed path gets its own start point appended as a last vertex with no arc data. Four
        // fitted vertices starting at (0, 0) become five, the last again at (0, 0).
        if (closed) {
            const geo_point start = arc_vertex_start_point(path.front());
            path.push_back(arc_vertex{0.0, start.x, start.y, 0.0, 0.0, 0.0});
        }
        trace->shape.set_arc_polyline(path.data(), static_cast<int32_t>(path.size()), 0.0);
    } else {
        trace->shape.set_polyline(points, count_in, 0.0, 0, 0.0);
    }
    return append(std::move(trace));
}

int32_t gbr_sublayer::add_polygon(uint8_t polarity, const geo_point* points, int32_t count_in) {
    if (!points_usable(points, count_in, 1)) return count();
    // A polygon is an area in its own right, so it carries no aperture and the number 0.
    auto trace = std::make_shared<gbr_item_trace>(polarity, nullptr, 0);
    trace->shape.set_polygon(points, count_in);
    return append(std::move(trace));
}

int32_t gbr_sublayer::add_arc_polygon(uint8_t polarity, const arc_vertex* vertices, int32_t count_in) {
    if (!vertices_usable(vertices, count_in, 1)) return count();
    auto trace = std::make_shared<gbr_item_trace>(polarity, nullptr, 0);
    trace->shape.set_arc_polygon(vertices, count_in);
    return append(std::move(trace));
}

int32_t gbr_sublayer::add_text(const text_record& r) {
    // A null text is refused along with non-finite sizes, before the item is made from the record.
    if (!all_finite({r.height, r.char_width, r.gap, r.size4, r.x, r.y, r.angle}) || !r.text) return count();
    return append(std::make_shared<gbr_item_text>(r));
}

// Cuts the list's tail: with 5 items and from = 3, the items at 3 and 4 go. An index at or past
// the end changes nothing.
void gbr_sublayer::remove_from(size_t from) {
    if (from >= items.size()) return;
    auto leaving = [&](const gbr_item* p) {
        for (size_t i = from; i < items.size(); ++i)
            if (items[i].get() == p) return true;
        return false;
    };
    // Both pointer lists are purged while the tail is still in place, since the test looks
    // pointers up there; erasing first would leave dangling entries.
    std::erase_if(selected, leaving);
    std::erase_if(highlighted, leaving);
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(from), items.end());
    bounds = geo_rect_empty;
}

namespace {

// Overwrites out with the union of the item boxes, so an empty list gives the empty box and a
// count of 0. The boxes must be read before the release, which may destroy items when the list is
// their last owner.
template <class List> int32_t bounds_then_release(List& list, geo_rect& out) {
    geo_rect box = geo_rect_empty;
    for (const auto& item : list) unite_box(box, item->bounds);
    out = box;
    const auto n = static_cast<int32_t>(list.size());
    // Swapping with a fresh list also gives back the storage, which clear would keep.
    List().swap(list);
    return n;
}

}  // namespace

int32_t items_bounds_release(item_list& list, geo_rect& out) { return bounds_then_release(list, out); }
// With raw pointers only the list is emptied; the items themselves live on.
int32_t items_bounds_release(std::vector<gbr_item*>& list, geo_rect& out) { return bounds_then_release(list, out); }
void items_bounds_free(item_list& list, geo_rect& out) { bounds_then_release(list, out); }
void items_bounds_free(std::vector<gbr_item*>& list, geo_rect& out) { bounds_then_release(list, out); }

}  // namespace dova::boardcore

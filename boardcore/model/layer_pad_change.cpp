// The host's pad tools on a layer: the selected pads listed and replaced
// by pads of another shape, the interactive trace edit, and the count of
// pads within a size.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "geometry/shape_measures.h"
#include "model/gbr_dcode.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_layer.h"
#include "model/host_exchange_p.h"
#include "model/pad_change.h"
#include "model/sublayer_input_p.h"

namespace dova::boardcore {

namespace {

constexpr double degrees_per_radian = 180.0 / std::numbers::pi;

// The oval's end-arc factor by the ratio of its half sides: the highest
// threshold passed decides.
double oval_factor(double v) {
    // The thresholds must stay in falling order, since the first one passed ends the search. A
    // ratio of 3.0 misses 4.2 and 3.3, passes 2.7 and gets 1.0; exactly 1.1 passes none and also
    // gets 1.0.
    constexpr struct {
        double above;
        double factor;
    } steps[] = {{4.2, 0.8}, {3.3, 0.9}, {2.7, 1.0}, {2.3, 1.1}, {1.8, 1.2}, {1.1, 1.5}};
    for (const auto& s : steps)
        if (v > s.above) return s.factor;
    return 1.0;
}

// Four arcs round a w by h pad (w >= h): small end arcs touching x = +-w/2,
// large side arcs touching y = +-h/2, meeting tangentially.
shape_value oval_shape(double w, double h) {
    const double u = w / 2.0;
    const double s = h / 2.0;
    // x is the radius of the end arcs. A 4 by 2 pad has u = 2, s = 1 and factor 1.2, so x is about
    // 0.567 and the end centres lie at 1.433 either side of the middle.
    const double x = oval_factor(u / s) * (u / s) * (std::hypot(u, s) - u);
    const double end_x = u - x;
    // The side arcs have radius 2s + q and centres s + q off the axis. They meet the end arcs
    // without a corner when the centres are 2s + q - x apart; squaring that and solving gives q.
    // For the 4 by 2 pad q is about 1.154 and the joint angle z about 56.4 degrees.
    const double q = (end_x * end_x + s * s - (2.0 * s - x) * (2.0 * s - x)) / (2.0 * s - 2.0 * x);
    const double z = std::atan((q + s) / end_x) * degrees_per_radian;
    const double side_y = s + q;
    const double side_d = 2.0 * (2.0 * s + q);
    // The arcs run from 0 to 360 and are split at the axes, so none crosses 360. The upper side
    // arcs have their centre below the middle, the lower ones above it.
    const arc_vertex arcs[8] = {
        {0, end_x, 0, 2 * x, 0, z},           {0, 0, -side_y, side_d, z, 90},
        {0, 0, -side_y, side_d, 90, 180 - z}, {0, -end_x, 0, 2 * x, 180 - z, 180},
        {0, -end_x, 0, 2 * x, 180, 180 + z},  {0, 0, side_y, side_d, 180 + z, 270},
        {0, 0, side_y, side_d, 270, 360 - z}, {0, end_x, 0, 2 * x, 360 - z, 360},
    };
    shape_value shape;
    shape.set_arc_polygon(arcs, 8);
    return shape;
}

shape_value rounded_rect_shape(double w, double h, double radius) {
    // The cap keeps a and b from going negative. A 4 by 2 pad with radius 5 gets r = 1, a = 1 and
    // b = 0, so its short sides become half circles.
    const double r = std::min({radius, w / 2.0, h / 2.0});
    const double a = w / 2.0 - r;
    const double b = h / 2.0 - r;
    const arc_vertex corners[4] = {
        {0, -a, -b, 2 * r, 180, 270}, {0, a, -b, 2 * r, 270, 360}, {0, a, b, 2 * r, 0, 90}, {0, -a, b, 2 * r, 90, 180}};
    shape_value shape;
    shape.set_arc_polygon(corners, 4);
    return shape;
}

bool entry_holds(const stored_pad_list& list, size_t k, int32_t& at) {
    // The list may come from an earlier call with fewer pads, and -1 marks a pad without a whole
    // entry; in both cases the caller keeps the request's own values.
    if (k >= list.entry_of.size() || list.entry_of[k] < 0) return false;
    at = list.entry_of[k];
    return static_cast<size_t>(at + pad_entry_points) <= list.points.size();
}

bool within(const geo_rect& box, double limit) { return box.x2 - box.x1 <= limit && box.y2 - box.y1 <= limit; }

}  // namespace

// One list is shared by all layers: mode 0 of change_selected_pads fills it and hands out the
// address of its points, and other modes read it later. The next listing overwrites it and may
// move the points.
stored_pad_list& pad_list() {
    static stored_pad_list list;
    return list;
}

shape_value changed_pad_shape(const pad_change_request& request, double w, double h, double& angle) {
    const geo_point offset{request.offset_x, request.offset_y};
    shape_value shape;
    switch (request.kind) {
    case pad_target_circle:
        shape.set_circle(offset, w);
        break;
    case pad_target_rectangle:
        if (request.round_switch > pad_round_switch_above && request.radius > pad_round_min_radius)
            shape = rounded_rect_shape(w, h, request.radius);
        else
            shape.set_center_rect(offset, w, h);
        break;
    case pad_target_oblong:
        // The centre line covers the difference of the sides: 2 by 5 gives a stroke 2 wide from
        // (0, -1.5) to (0, 1.5), and the round ends add 1 each.
        if (h >= w)
            shape.set_track(w, w, {0.0, -(h - w) / 2.0}, {0.0, (h - w) / 2.0}, 0);
        else
            shape.set_track(h, h, {-(w - h) / 2.0, 0.0}, {(w - h) / 2.0, 0.0}, 0);
        break;
    case pad_target_oval:
        // oval_shape needs w >= h, so a 2 by 5 pad is built as 5 by 2 and the quarter turn goes
        // back to the caller through angle.
        if (w < h) {
            std::swap(w, h);
            angle += 90.0;
        }
        shape = oval_shape(w, h);
        break;
    default:
        break;
    }
    return shape;
}

int32_t gbr_layer::change_selected_pads(int32_t mode, pad_change_request& request, edit_step& step, draw_handle o) {
    // Read before the items are taken out; a merged pad is placed at the centre of this box.
    const geo_rect box = get_selection_bounds();
    stored_pad_list& list = pad_list();
    if (mode == 0) {
        std::vector<gbr_item*> chosen;
        collect_selected_items(chosen);
        if (chosen.empty()) return 0;
        // Two corner points lead the list, hence the 2 subtracted in the result. Three chosen pads
        // with the second not whole give entry_of {2, -1, 8}, 14 points and a result of 2.
        list.points.assign({{box.x1, box.y1}, {box.x2, box.y2}});
        list.entry_of.clear();
        for (const gbr_item* item : chosen) {
            const size_t start = list.points.size();
            item->append_outline(list.points, 0.0);
            // Only whole six-point entries keep the host's stride.
            const bool whole = list.points.size() - start == static_cast<size_t>(pad_entry_points);
            if (!whole) list.points.resize(start);
            list.entry_of.push_back(whole ? static_cast<int32_t>(start) : -1);
        }
        // The address is taken after the loop, as growing the list can move its points. It
        // overwrites the first bytes of request.
        const geo_point* start = list.points.data();
        std::memcpy(static_cast<void*>(&request), &start, sizeof start);
        return static_cast<int32_t>((list.points.size() - 2) / pad_entry_points);
    }

    if (!all_finite({request.offset_x, request.offset_y, request.radius, request.width, request.height,
                     request.angle}))
        return 0;
    item_list removed;
    // Below, the k-th position is paired with the k-th listed entry, so the selection and its
    // order must still be those that mode 0 listed.
    for (const auto& sub : sublayers) sub->extract_selected(o, removed);
    if (removed.empty()) return 0;
    record_layer_change(step, *this, edit_op_taken_out, removed);
    std::vector<geo_point> positions;
    if (request.merge != 0) {
        positions.push_back(box_centre(box));
    } else {
        for (const item_ptr& item : removed) positions.push_back(box_centre(item->bounds));
    }
    // A single or merged pad takes the request's angle instead of a listed one.
    const bool own_angles = request.per_item_angle != 0 && positions.size() >= 2;
    item_list made;
    for (size_t k = 0; k < positions.size(); ++k) {
        double w = std::abs(request.width);
        double h = std::abs(request.height);
        double angle = request.angle;
        int32_t at = 0;
        if (entry_holds(list, k, at)) {
            if (own_angles) angle = list.points[static_cast<size_t>(at + pad_entry_angle)].x;
            if (request.keep_width != 0) w = list.points[static_cast<size_t>(at + pad_entry_size)].x;
            if (request.keep_height != 0) h = list.points[static_cast<size_t>(at + pad_entry_size)].y;
        }
        auto trace = std::make_shared<gbr_item_trace>(polarity_dark, nullptr, 0);
        // The shape comes before the rotation because it may add 90 to angle, and the move comes
        // last so that the pad turns about its own origin.
        trace->shape = changed_pad_shape(request, w, h, angle);
        trace->shape.rotate(angle);
        trace->move(positions[k]);
        trace->update_bounds();
        if (o) trace->draw(o, colour, colour2);
        made.push_back(std::move(trace));
    }
    if (sublayers.empty()) add_sublayer(nullptr);
    sublayers.back()->add_items(made);
    record_layer_change(step, *this, edit_op_added, made);
    return 0;
}

int32_t gbr_layer::preview_change_at_point(draw_handle o, geo_point p, double tolerance, int32_t type,
                                           outline_edit_state& state, item_list& removed, item_list& added) {
    // The first sub-layer with a positive result ends the walk, and later ones are not tried.
    for (const auto& sub : sublayers) {
        const int32_t result = sub->modify_trace_at_point(o, p, tolerance, type, state, removed, added);
        draw_items(o, added, colour, colour2);
        if (result > 0) return result;
    }
    return 0;
}

// count and area_sum are added to, not reset, so the caller must set them first. The return value
// is the number of sub-layers, not of pads.
int32_t gbr_layer::count_big_traces(double min_area, double limit, int32_t& count, double& area_sum) const {
    for (const auto& sub : sublayers) {
        for (const item_ptr& item : sub->items) {
            if (item->kind() == item_kind_trace) {
                const shape_value& shape = static_cast<const gbr_item_trace&>(*item).shape;
                if (!shape.has_payload() || !within(shape.get_bounds(), limit)) continue;
                const double area = shape.get_area();
                if (area < min_area) continue;
                pad_params pad;
                get_shape_pad_params(shape, pad);
                // The box test alone is not enough: a 10 by 1 pad turned by 45 degrees has a box
                // of about 7.8 by 7.8, which passes a limit of 8, while its width of 10 does not.
                if (pad.width > limit || pad.height > limit) continue;
                ++count;
                area_sum += area;
            } else if (item->kind() == item_kind_flash && item->dcode) {
                // A flash is measured by its aperture's outline, with the same tests in the same
                // order as a trace.
                const gbr_dcode& aperture = *item->dcode;
                if (!within(aperture.get_bounds(), limit)) continue;
                const double area = aperture.outline().get_total_area();
                if (area < min_area) continue;
                std::vector<geo_point> corners;
                geo_point centre;
                double w = 0.0;
                double h = 0.0;
                double angle = 0.0;
                aperture.outline().get_min_area_rect(corners, centre, w, h, angle);
                if (w > limit || h > limit) continue;
                ++count;
                area_sum += area;
            }
        }
    }
    return static_cast<int32_t>(sublayers.size());
}

}  // namespace dova::boardcore

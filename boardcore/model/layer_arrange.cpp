// The drawing tools' adders and the arrangement of selected traces: step
// moves and size changes, aligned angles and centres, one shape for all,
// and evenly spaced copies between traces.
#include <cmath>
#include <limits>
#include <vector>

#include "model/arrangement.h"
#include "model/gbr_dcode.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_layer.h"
#include "model/host_exchange_p.h"
#include "model/sublayer_input_p.h"

namespace dova::boardcore {

namespace {

// Step edits below these sizes change nothing [in, deg].
constexpr double step_min_offset = 1e-5;
constexpr double step_min_angle = 0.001;
constexpr double step_min_size = 1e-5;
// Lines shorter than this in both coordinates define no direction [in].
constexpr double no_direction = 1e-100;

// Gives a layer without sub-layers one first, so back() is valid; the adders therefore create a
// sub-layer even when they then refuse their input.
gbr_sublayer& last_sublayer(gbr_layer& layer) {
    if (layer.sublayers.empty()) layer.add_sublayer(nullptr);
    return *layer.sublayers.back();
}

// The kind decides the cast, so flashes and texts give null and callers skip them; the item
// pointer itself must not be null.
gbr_item_trace* as_trace(const item_ptr& item) {
    return item->kind() == item_kind_trace ? static_cast<gbr_item_trace*>(item.get()) : nullptr;
}

geo_point centre_of(const gbr_item& item) { return box_centre(item.bounds); }

// A track's direction folded into [0, 180).
double folded_main_angle(const shape_value& shape) {
    // Opposite directions of one track count as the same, 270 becoming 90. There is one
    // subtraction only, so the fold relies on a main angle below 360.
    const double a = shape.get_main_angle();
    return a >= 180.0 ? a - 180.0 : a;
}

// Takes [0, 180) into [0, 90), so that perpendicular tracks count as aligned: 135 and 45 both give
// 45.
double quarter_folded(double a) { return a >= 90.0 ? a - 90.0 : a; }

// Shifts the centre to the origin, rotates there and shifts back. The bounds are renewed last
// because centre_of reads them, not the shape.
void turn_about(gbr_item_trace& trace, geo_point centre, double angle) {
    trace.shape.move_by({-centre.x, -centre.y});
    trace.shape.rotate(angle);
    trace.shape.move_by(centre);
    trace.update_bounds();
}

// The copy is dark whatever the source's polarity and has no aperture; the source is left as it
// is.
std::shared_ptr<gbr_item_trace> moved_copy(const gbr_item_trace& source, geo_point offset) {
    auto copy = std::make_shared<gbr_item_trace>(polarity_dark, nullptr, 0);
    source.shape.copy_moved_to(offset, copy->shape);
    copy->update_bounds();
    return copy;
}

void append_copies_between(const gbr_item_trace& from, geo_point to_centre, int32_t count, item_list& out) {
    const geo_point c = centre_of(from);
    const geo_point d{to_centre.x - c.x, to_centre.y - c.y};
    for (int32_t j = 1; j <= count; ++j) {
        // Dividing by count + 1 keeps the copies off both ends: a count of 3 places them at 0.25,
        // 0.5 and 0.75 of the way.
        const double f = static_cast<double>(j) / (count + 1);
        out.push_back(moved_copy(from, {d.x * f, d.y * f}));
    }
}

// Codes 11 to 13 change traces in place: drawn off, changed, highlighted.
void align_angles(gbr_layer::draw_handle o, const item_list& s) {
    // Dereferenced without a test: arrange_selected calls this only when the first selected item
    // is a trace. That trace is the reference and stays unturned.
    const gbr_item_trace* first = as_trace(s[0]);
    const double h = quarter_folded(folded_main_angle(first->shape));
    for (size_t i = 1; i < s.size(); ++i) {
        gbr_item_trace* trace = as_trace(s[i]);
        if (!trace) continue;
        // With the reference at 10 degrees, a trace at 95 folds to 5 and turns by 5, to 100: it
        // ends perpendicular to the reference, not parallel.
        const double turn = h - quarter_folded(folded_main_angle(trace->shape));
        if (std::abs(turn) > align_angle_max_deg) continue;
        // Erasing has to come before the turn, while the trace still has the shape that was drawn.
        if (o) trace->draw(o, erase_colour, erase_colour);
        turn_about(*trace, centre_of(*trace), turn);
        if (o) trace->draw(o, selection_colour, selection_colour);
    }
}

void align_centres(gbr_layer::draw_handle o, const item_list& s) {
    // The first two centres define the line and stay put; the traces from the third on are moved
    // onto it.
    const geo_point p0 = centre_of(*s[0]);
    const geo_point p1 = centre_of(*s[1]);
    const geo_point dir{p1.x - p0.x, p1.y - p0.y};
    for (size_t i = 2; i < s.size(); ++i) {
        gbr_item_trace* trace = as_trace(s[i]);
        if (!trace) continue;
        const geo_point m = centre_of(*trace);
        // When the two centres coincide there is no direction to project on, so the traces go to
        // the first centre and the division below is skipped.
        geo_point target = p0;
        if (std::abs(dir.x) >= no_direction || std::abs(dir.y) >= no_direction) {
            // Projects the centre on the line: with p0 (0, 0), p1 (2, 0) and m (3, 1), t is 6 / 4
            // = 1.5 and the target (3, 0). Targets beyond the two centres are allowed.
            const double t = ((m.x - p0.x) * dir.x + (m.y - p0.y) * dir.y) / (dir.x * dir.x + dir.y * dir.y);
            target = {p0.x + t * dir.x, p0.y + t * dir.y};
        }
        if (o) trace->draw(o, erase_colour, erase_colour);
        trace->move({target.x - m.x, target.y - m.y});
        if (o) trace->draw(o, selection_colour, selection_colour);
    }
}

void same_shape(gbr_layer::draw_handle o, const item_list& s) {
    const gbr_item_trace* first = as_trace(s[0]);
    const geo_point c0 = centre_of(*first);
    for (size_t i = 1; i < s.size(); ++i) {
        gbr_item_trace* trace = as_trace(s[i]);
        if (!trace) continue;
        const geo_point c = centre_of(*trace);
        shape_value copy;
        // The offset between the two box centres puts the copied shape where the trace was. It is
        // built aside, so that the old shape is still there to be erased.
        first->shape.copy_moved_to({c.x - c0.x, c.y - c0.y}, copy);
        if (o) trace->draw(o, erase_colour, erase_colour);
        trace->shape = std::move(copy);
        trace->update_bounds();
        if (o) trace->draw(o, selection_colour, selection_colour);
    }
}

struct step_change {
    geo_point offset{};
    double angle = 0.0;
    double grow = 0.0;  // size change: negative shrinks
    double narrow = 0.0;
    double shorten = 0.0;
};

// Sets at most one member. An unknown code gives a change of all zeros, which apply_step passes
// over; a negative value reverses the step.
step_change step_for(int32_t code, double v) {
    step_change c;
    switch (code) {
    case arrange_move_left: c.offset = {-v, 0.0}; break;
    case arrange_move_right: c.offset = {v, 0.0}; break;
    case arrange_move_up: c.offset = {0.0, v}; break;
    case arrange_move_down: c.offset = {0.0, -v}; break;
    case arrange_shrink: c.grow = -v; break;
    case arrange_grow: c.grow = v; break;
    case arrange_rotate: c.angle = v; break;
    case arrange_narrow: c.narrow = v; break;
    case arrange_shorten: c.shorten = v; break;
    default: break;
    }
    return c;
}

// One clone's step change; pieces a shrink splits off come back in pieces.
void apply_step(gbr_item_trace& trace, const step_change& c, item_list& pieces) {
    // Taken before any edit, since moving or turning the trace changes what centre_of would give.
    const geo_point centre = centre_of(trace);
    if (std::abs(c.offset.x) > step_min_offset || std::abs(c.offset.y) > step_min_offset) trace.move(c.offset);
    if (std::abs(c.angle) > step_min_angle) turn_about(trace, centre, c.angle);
    // Shortening is left out on purpose of this test: a trace that is only shortened keeps its
    // aperture.
    const bool resize = std::abs(c.grow) > step_min_size || std::abs(c.narrow) > step_min_size;
    // A size change of a stroke needs the trace's own pen: the aperture's
    // pen would undo it at the next bounds or draw.
    if (resize) {
        trace.dcode = nullptr;
        trace.dcode_number = 0;
    }
    if (std::abs(c.grow) > step_min_size) {
        // shrink takes the opposite sign of grow, so a grow of -0.01 calls shrink(0.01). The trace
        // keeps its own part; the returned pieces become new traces of the same polarity, without
        // aperture.
        for (shape_value& piece : trace.shape.shrink(-c.grow)) {
            auto split = std::make_shared<gbr_item_trace>(trace.polarity, nullptr, 0);
            split->shape = std::move(piece);
            split->update_bounds();
            pieces.push_back(std::move(split));
        }
        trace.update_bounds();
    }
    if (std::abs(c.narrow) > step_min_size) {
        trace.shape.narrow(c.narrow);
        trace.update_bounds();
    }
    if (std::abs(c.shorten) > step_min_size) {
        trace.shape.shorten(c.shorten);
        trace.update_bounds();
    }
}

}  // namespace

// The first half of the items are starts, the second half ends. Each start gets an end of its own,
// and copies are appended only once all are paired, so a refusal leaves out unchanged.
void interpolate_trace_copies(std::span<const item_ptr> items, int32_t count, item_list& out) {
    const size_t n = items.size();
    if (count < 1 || count > copy_count_max || n < 2 || n % 2 != 0) return;
    for (const item_ptr& item : items)
        if (!item || item->kind() != item_kind_trace) return;
    const auto trace = [&](size_t i) -> const gbr_item_trace& { return static_cast<gbr_item_trace&>(*items[i]); };
    const size_t half = n / 2;
    // partner holds indexes into items, taken indexes within the second half. The first items of
    // both halves are paired beforehand and set the expected offset.
    std::vector<size_t> partner(half, 0);
    std::vector<uint8_t> taken(half, 0);
    partner[0] = half;
    taken[0] = 1;
    const geo_point a0 = centre_of(trace(0));
    const geo_point b0 = centre_of(trace(half));
    for (size_t i = 1; i < half; ++i) {
        const geo_point a = centre_of(trace(i));
        // With a0 (0, 0), b0 (10, 0) and a start at (0, 1), the end is expected at (10, 1); the
        // nearest free one is chosen.
        const geo_point predicted{a.x + b0.x - a0.x, a.y + b0.y - a0.y};
        double best = std::numeric_limits<double>::infinity();
        size_t found = 0;
        for (size_t k = 1; k < half; ++k) {
            if (taken[k]) continue;
            const geo_point b = centre_of(trace(half + k));
            const double d = std::hypot(b.x - predicted.x, b.y - predicted.y);
            if (d < best) {
                best = d;
                found = k;
            }
        }
        // One start without an end inside the tolerance refuses the whole request. The negated
        // test also catches a best that stayed infinite because no distance compared smaller.
        if (!(best < copy_partner_tolerance)) return;
        taken[found] = 1;
        partner[i] = half + found;
    }
    for (size_t i = 0; i < half; ++i) append_copies_between(trace(i), centre_of(trace(partner[i])), count, out);
}

// Finds or makes the aperture, then places it by number. Refused input returns the unchanged item
// count of the target sub-layer.
int32_t gbr_layer::add_round_flash(draw_handle o, double x, double y, double diameter) {
    gbr_sublayer& target = last_sublayer(*this);
    if (!dcode_table || !all_finite({x, y, diameter})) return target.count();
    gbr_dcode* aperture = dcode_table->find_or_make_round(diameter);
    if (!aperture) return target.count();
    aperture->make_contour_parts();
    return target.add_flash_drawn(o, colour, aperture->number(), x, y);
}

namespace {

enum class box_pad { rectangle, oblong };

int32_t add_box_flash(gbr_layer& layer, gbr_layer::draw_handle o, const geo_rect& box, box_pad kind) {
    gbr_sublayer& target = last_sublayer(layer);
    if (!layer.dcode_table || !all_finite({box.x1, box.y1, box.x2, box.y2})) return target.count();
    // Absolute differences let the box be given by any two opposite corners: (3, 2) and (1, 1)
    // give a width of 2 and a height of 1.
    const double w = std::abs(box.x1 - box.x2);
    const double h = std::abs(box.y1 - box.y2);
    gbr_dcode* aperture = kind == box_pad::rectangle ? layer.dcode_table->find_or_make_rect(w, h)
                                                     : layer.dcode_table->find_or_make_oblong(w, h);
    if (!aperture) return target.count();
    aperture->make_contour_parts();
    const geo_point c = box_centre(box);
    return target.add_flash_drawn(o, layer.colour, aperture->number(), c.x, c.y);
}

}  // namespace

int32_t gbr_layer::add_rect_flash(draw_handle o, const geo_rect& box) {
    return add_box_flash(*this, o, box, box_pad::rectangle);
}

int32_t gbr_layer::add_oblong_flash(draw_handle o, const geo_rect& box) {
    return add_box_flash(*this, o, box, box_pad::oblong);
}

int32_t gbr_layer::add_line(draw_handle o, geo_point p1, geo_point p2, double width) {
    return last_sublayer(*this).add_track_drawn(o, colour2, width, p1, p2);
}

// Alignment and same-shape codes edit the selected traces in place and report nothing in removed
// or added. Copies between traces are reported in added only. The remaining codes replace the
// selected items by changed clones and report both sides.
void gbr_layer::arrange_selected(draw_handle o, const arrange_values& values, int32_t code, item_list& removed,
                                 item_list& added) {
    // This list shares ownership of the items, so they stay alive after the sub-layers drop them
    // below.
    const item_list s = selected_item_list();
    if (s.empty() || code == arrange_nothing) return;
    const bool trace_first = as_trace(s[0]) != nullptr;
    switch (code) {
    case arrange_align_angles:
        if (s.size() >= 2 && trace_first) align_angles(o, s);
        return;
    case arrange_align_centres:
        if (s.size() >= 3 && trace_first && as_trace(s[1])) align_centres(o, s);
        return;
    case arrange_same_shape:
        if (s.size() >= 2 && trace_first) same_shape(o, s);
        return;
    case arrange_copies_between: {
        item_list copies;
        // Leaves copies empty when the selection cannot be paired, and nothing is then added.
        interpolate_trace_copies(s, values.copy_count(), copies);
        draw_items(o, copies, colour, colour2);
        last_sublayer(*this).add_items(copies);
        added.insert(added.end(), copies.begin(), copies.end());
        return;
    }
    default:
        break;
    }
    // Tested before the first removal, so a value that is not finite leaves the layer as it was.
    if (!std::isfinite(values.value)) return;
    item_list clones;
    for (const item_ptr& item : s) clones.push_back(item->clone());
    // The selection may be spread over several sub-layers, so each is asked to remove it; the
    // clones all go into the first one.
    for (const auto& sub : sublayers) sub->remove_items(o, s);
    gbr_sublayer& first = first_sublayer();
    first.add_items_selected(clones);
    const step_change change = step_for(code, values.value);
    item_list pieces;
    for (const item_ptr& clone : clones) {
        gbr_item_trace* trace = as_trace(clone);
        // Clones of flashes and texts stay in the layer unchanged, and are still reported in
        // added.
        if (!trace) continue;
        if (o) trace->draw(o, erase_colour, erase_colour);
        apply_step(*trace, change, pieces);
        if (o) trace->draw(o, selection_colour, selection_colour);
    }
    // apply_step only collects the split-off pieces; they are drawn, added and selected here, once
    // the loop over the clones is done.
    draw_items(o, pieces, selection_colour, selection_colour);
    first.add_items_selected(pieces);
    removed.insert(removed.end(), s.begin(), s.end());
    added.insert(added.end(), clones.begin(), clones.end());
    added.insert(added.end(), pieces.begin(), pieces.end());
}

}  // namespace dova::boardcore

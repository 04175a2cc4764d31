#include "model/gbr_item_flash.h"

#include <cmath>

#include "document/work/settings.h"
#include "geometry/plane.h"
#include "geometry/shape_measures.h"
#include "geometry/shape_snap.h"
#include "model/drawing_generation.h"
#include "model/gbr_dcode.h"
#include "model/item_batch.h"

namespace dova::boardcore {

std::atomic<double> flash_label_size{flash_label_size_default};
std::atomic<double> marker_text_size{marker_text_size_default};

namespace {

// Flashes are turned only above this angle [degrees].
constexpr double flash_turn_above_deg = 1e-5;
// Positions and angles of like flashes agree within this.
constexpr double flash_match_tolerance = 1e-5;
// A label on a flash without aperture gets this half-size in the inspection
// view [in].
constexpr geo_point unplaced_label_half{0.019, 0.005};
// Sort keys of flashes start here, above the D-code numbers' own range.
constexpr double flash_sort_key_base = 105.0;

const std::string& empty_text() {
    static const std::string empty;
    return empty;
}

const gbr_item_flash* as_flash(const gbr_item& item) {
    return item.kind() == item_kind_flash ? static_cast<const gbr_item_flash*>(&item) : nullptr;
}

}  // namespace

gbr_item_flash::gbr_item_flash(uint8_t polarity, gbr_dcode* dcode, int32_t number, geo_point position, double angle,
                               int32_t contour_aperture)
    : gbr_item(item_kind_flash, polarity, dcode, number), contour_aperture(contour_aperture), pos(position), angle(angle) {}

gbr_item_flash::label_data& gbr_item_flash::labels() {
    if (!labels_) labels_ = std::make_unique<label_data>();
    return *labels_;
}

void gbr_item_flash::set_label(std::string text) {
    label_data& l = labels();
    l.label = std::move(text);
    // The cached strokes show the old text, and kept draw records point
    // into them.
    note_item_drawing_change(static_cast<const gbr_item*>(this));
    l.rendered = false;
    l.strokes.clear();
    l.outline.clear();
}

void gbr_item_flash::set_label2(std::string text) { labels().label2 = std::move(text); }
const std::string& gbr_item_flash::label() const { return labels_ ? labels_->label : empty_text(); }
const std::string& gbr_item_flash::label2() const { return labels_ ? labels_->label2 : empty_text(); }

geo_point gbr_item_flash::to_aperture(geo_point p) const {
    geo_point q{p.x - pos.x, p.y - pos.y};
    if (contour_aperture) q.x = -q.x;
    if (std::fabs(angle) > flash_turn_above_deg) rotate_points(&q, 1, -angle);
    return q;
}

geo_point gbr_item_flash::from_aperture(geo_point q) const {
    if (std::fabs(angle) > flash_turn_above_deg) rotate_points(&q, 1, angle);
    if (contour_aperture) q.x = -q.x;
    return {q.x + pos.x, q.y + pos.y};
}

void gbr_item_flash::update_bounds() {
    note_item_drawing_change(static_cast<const gbr_item*>(this));
    if (dcode) {
        geo_rect b = std::fabs(angle) > flash_turn_above_deg ? dcode->get_rotated_bounds(angle) : dcode->get_bounds();
        // A contour flash is drawn mirrored across the y axis after the
        // turn: its box is the mirror of the turned one.
        if (contour_aperture) b = {-b.x2, b.y1, -b.x1, b.y2};
        bounds = {b.x1 + pos.x, b.y1 + pos.y, b.x2 + pos.x, b.y2 + pos.y};
        return;
    }
    bounds = {pos.x, pos.y, pos.x, pos.y};
    if (app_mode.load() == app_mode_inspection && !label().empty())
        bounds = {pos.x - unplaced_label_half.x, pos.y - unplaced_label_half.y, pos.x + unplaced_label_half.x,
                  pos.y + unplaced_label_half.y};
}

bool gbr_item_flash::contains_point(geo_point p) const {
    const bool in_box = p.x >= bounds.x1 && p.x <= bounds.x2 && p.y >= bounds.y1 && p.y <= bounds.y2;
    if (!dcode) return app_mode.load() == app_mode_inspection && !label().empty() && in_box;
    if (!in_box) return false;
    // The point turned back into the aperture: the same answer as testing
    // the turned aperture, without turning its shapes at every call.
    return dcode->contains_point(to_aperture(p));
}

std::shared_ptr<gbr_item> gbr_item_flash::clone_in(item_batch& maker) const {
    auto copy = clone_unbounded_in(maker);
    copy->update_bounds();
    return copy;
}

std::shared_ptr<gbr_item> gbr_item_flash::clone_unbounded_in(item_batch& maker) const {
    auto copy = maker.make<gbr_item_flash>(polarity, dcode, dcode_number, pos, angle, contour_aperture);
    if (labels_) {
        copy->labels().label = labels_->label;
        copy->labels().label2 = labels_->label2;
    }
    copy->xy_flags = xy_flags;
    copy->group_value = group_value;
    copy->group_value2 = group_value2;
    return copy;
}

void gbr_item_flash::move(geo_point offset) {
    pos = {pos.x + offset.x, pos.y + offset.y};
    update_bounds();
}

bool gbr_item_flash::touches_rect(geo_point c1, geo_point c2) const {
    return dcode && dcode->touches_rect(c1, c2, pos, angle);
}

double gbr_item_flash::sort_key() const { return dcode_number + polarity + flash_sort_key_base + angle; }

bool gbr_item_flash::offset_to(const gbr_item& other, geo_point& offset) const {
    const gbr_item_flash* f = as_flash(other);
    if (!f || f->dcode != dcode || f->dcode_number != dcode_number || f->polarity != polarity) return false;
    if (!(std::fabs(f->angle - angle) <= flash_match_tolerance)) return false;
    offset = {pos.x - f->pos.x, pos.y - f->pos.y};
    return true;
}

bool gbr_item_flash::equals(const gbr_item& other, geo_point offset) const {
    const gbr_item_flash* f = as_flash(other);
    if (!f || f->dcode != dcode || f->dcode_number != dcode_number || f->polarity != polarity) return false;
    return std::fabs(pos.x - (f->pos.x + offset.x)) <= flash_match_tolerance &&
           std::fabs(pos.y - (f->pos.y + offset.y)) <= flash_match_tolerance;
}

void gbr_item_flash::rotate(double a) {
    rotate_points(&pos, 1, a);
    angle += a;
    update_bounds();
}

bool gbr_item_flash::nearest_point(geo_point p, geo_point& out, double& distance) const {
    const double d = std::hypot(p.x - pos.x, p.y - pos.y);
    if (!(d < distance)) return false;
    out = pos;
    distance = d;
    return true;
}

namespace {

// Nearest-point search of a snap kind over the aperture's primitives, in
// the aperture's own (unturned, unmoved) coordinates; true when it moved
// the answer.
bool snap_primitives(const gbr_dcode& dcode, flash_snap_fn snap, geo_point q, geo_point& best,
                     double& best_distance, double radius) {
    bool changed = false;
    for (const D_CODE_itm& prim : dcode.primitives()) {
        const double before = best_distance;
        const geo_point kept = best;
        snap(prim, q, best, best_distance, radius);
        if (best_distance != before || best.x != kept.x || best.y != kept.y) changed = true;
    }
    return changed;
}

}  // namespace

void gbr_item_flash::snap_to(flash_snap_fn snap, geo_point p, geo_point& out, double& best, double radius) const {
    nearest_point(p, out, best);
    if (!dcode) return;
    // The primitives are searched as the flash places them: the query
    // turned back into the aperture, the answer turned out again.
    geo_point found = to_aperture(out);
    if (snap_primitives(*dcode, snap, to_aperture(p), found, best, radius)) out = from_aperture(found);
}

bool gbr_item_flash::nearest_snap_point(geo_point p, geo_point& out, double& best, double radius) const {
    // A click on a pad whose centre lies within the snap radius means the
    // pad: its centre, ahead of the corners of its outline and the ends of
    // traces inside it, which lie nearer the click on any pad drawn a few
    // pixels wide (a pitch would be measured corner to corner). The click is
    // at distance zero from the pad it is on, so only an earlier pad under it
    // keeps the snap. Beyond the radius, as on a large pad clicked near a
    // corner, the outline's key points count as before.
    if (best > 0.0 && std::hypot(p.x - pos.x, p.y - pos.y) < radius && contains_point(p)) {
        out = pos;
        best = 0.0;
        return false;
    }
    snap_to(shape_nearest_key_point, p, out, best, radius);
    return false;
}

bool gbr_item_flash::nearest_snap_point2(geo_point p, geo_point& out, double& best, double radius) const {
    snap_to(shape_nearest_corner_point, p, out, best, radius);
    return false;
}

void gbr_item_flash::append_outline(std::vector<geo_point>& list, double value) const {
    list.push_back(pos);
    if (dcode && dcode->primitives().size() == 1) {
        pad_params pad;
        const auto code = static_cast<double>(get_shape_pad_params(dcode->primitives().front(), pad));
        list.push_back({pad.width, pad.height});
        list.push_back({pad.angle, pad.area});
        list.push_back({code, code});
    } else {
        list.push_back({0, 0});
        list.push_back({0, 0});
        list.push_back({pad_none, pad_none});
    }
    const double number = dcode ? static_cast<double>(dcode_number) : 0.0;
    list.push_back({number, value});
    list.push_back({number, value});
}

bool gbr_item_flash::crosses_segment(geo_point a, geo_point b) const {
    return dcode && dcode->crosses_segment(to_aperture(a), to_aperture(b));
}

double gbr_item_flash::area() const { return dcode ? dcode->outline().get_total_area() : 0.0; }
double gbr_item_flash::length() const { return dcode ? dcode->outline().get_total_perimeter() : 0.0; }

}  // namespace dova::boardcore

/*
 * Builds apertures in stages: start opens a pending one, the add calls check and collect its
 * primitives beside it, and commit joins the two and hands the result to the list, which settles
 * the number. The find_or_make calls search the list first and run the same stages when the shape
 * is missing, which discards an aperture still pending.
 */
#include "model/gbr_dcode_table.h"

#include <cmath>

namespace dova::boardcore {

namespace {

// Zero passes; -0.1, NaN and infinity fail.
bool valid_size(double v) { return std::isfinite(v) && v >= 0.0; }
bool valid_position(double v) { return std::isfinite(v); }

}  // namespace

void gbr_dcode_table::destroy() {
    drop_pending();
    apertures_.clear();
}

void gbr_dcode_table::drop_pending() {
    pending_.reset();
    pending_primitives_.clear();
}

void gbr_dcode_table::start(int32_t number, const char* name) {
    // Primitives left by an unfinished aperture would otherwise join the new one.
    drop_pending();
    pending_ = std::make_unique<gbr_dcode>(number, name);
}

// Takes the primitive by value: one moved in is gone for the caller even when refused.
bool gbr_dcode_table::add_primitive(D_CODE_itm primitive) {
    if (!pending_ || !primitive.has_payload()) return false;
    pending_primitives_.push_back(std::move(primitive));
    return true;
}

bool gbr_dcode_table::add_circle(uint8_t exposure, double x, double y, double diameter) {
    if (!pending_ || !valid_position(x) || !valid_position(y) || !valid_size(diameter)) return false;
    shape_value s;
    s.set_circle({x, y}, diameter);
    return add_primitive(D_CODE_itm(std::move(s), exposure));
}

bool gbr_dcode_table::add_rect(uint8_t exposure, double x, double y, double width, double height) {
    if (!pending_ || !valid_position(x) || !valid_position(y) || !valid_size(width) || !valid_size(height))
        return false;
    shape_value s;
    s.set_center_rect({x, y}, width, height);
    return add_primitive(D_CODE_itm(std::move(s), exposure));
}

bool gbr_dcode_table::add_track(uint8_t exposure, double width, double x1, double y1, double x2, double y2) {
    if (!pending_ || !valid_size(width) || !valid_position(x1) || !valid_position(y1) || !valid_position(x2) ||
        !valid_position(y2))
        return false;
    shape_value s;
    s.set_track(width, width, {x1, y1}, {x2, y2}, 0);
    return add_primitive(D_CODE_itm(std::move(s), exposure));
}

int32_t gbr_dcode_table::commit() {
    if (!pending_) return 0;
    std::unique_ptr<gbr_dcode> d = std::move(pending_);
    d->set_primitives(std::move(pending_primitives_));
    // Clears the moved-from primitive list, so the next aperture starts with none.
    drop_pending();
    return apertures_.add(std::move(d));
}

gbr_dcode* gbr_dcode_table::make_standard(const char* name, shape_value shape) {
    start(dcode_number_wanted, name);
    add_primitive(D_CODE_itm(std::move(shape), 1));
    // Looks up the number commit returns, not the one given to start: it may belong to an equal
    // aperture already listed.
    return apertures_.find(commit());
}

gbr_dcode* gbr_dcode_table::find_or_make_round(double diameter) {
    if (gbr_dcode* d = apertures_.find_round(diameter)) return d;
    shape_value s;
    s.set_circle({0, 0}, diameter);
    return make_standard("Round", std::move(s));
}

gbr_dcode* gbr_dcode_table::find_or_make_rect(double width, double height) {
    if (gbr_dcode* d = apertures_.find_rect(width, height)) return d;
    shape_value s;
    s.set_center_rect({0, 0}, width, height);
    return make_standard("Rectangle", std::move(s));
}

gbr_dcode* gbr_dcode_table::find_or_make_oblong(double width, double height) {
    if (gbr_dcode* d = apertures_.find_oblong(width, height)) return d;
    // A 0.05 x 0.05 oblong is still a track, of zero length, not a circle.
    return make_standard("Oblong", oblong_track(width, height));
}

}  // namespace dova::boardcore

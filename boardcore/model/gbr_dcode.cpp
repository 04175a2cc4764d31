/*
 * Keeps an aperture in two forms: the primitives it was given, and an outline derived from them in
 * which clear primitives have been cut out of the dark ones. Changes of the primitives go through
 * update_derived, which makes pad data and outline anew and drops what was cached from the old
 * outline; mirroring changes both forms in place. Hit tests and placed copies prefer the outline,
 * and the hit tests fall back to the primitives when it is empty. Flash positions and angles are
 * passed in, as the shapes stay relative to the aperture origin.
 */
#include "model/gbr_dcode.h"

#include <cmath>

#include "geometry/polygon_operations.h"
#include "model/drawing_generation.h"
#include "output/polycalc_operations.h"

namespace dova::boardcore {

namespace {

// Inverted on purpose, so that the first unite takes over the other rectangle whole. Left as it
// is, it contains no ordinary point, which makes the hit tests fail early for an aperture with
// nothing in it.
geo_rect empty_rect() { return geo_rect{1e200, 1e200, -1e200, -1e200}; }

void unite(geo_rect& a, const geo_rect& b) {
    a.x1 = std::min(a.x1, b.x1);
    a.y1 = std::min(a.y1, b.y1);
    a.x2 = std::max(a.x2, b.x2);
    a.y2 = std::max(a.y2, b.y2);
}

bool inside(const geo_rect& r, geo_point p) { return p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2; }

// Turns counterclockwise about the origin, in degrees: (1, 0) by 90 gives (0, 1).
geo_point turned(geo_point p, double angle) {
    const double a = angle * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

}  // namespace

gbr_dcode::gbr_dcode(int32_t number, const char* name) : number_(number), name_(name ? name : "") {}

// Kept draw records may point into a removed aperture.
gbr_dcode::~gbr_dcode() { note_drawing_change(); }

// The primitives must be copied before the outline takes the shapes over. update_derived is not
// run, so the outline holds the very shapes passed in, and all of them count as dark.
std::unique_ptr<gbr_dcode> gbr_dcode::from_outline(int32_t number, Tbase_shapeEx& shapes) {
    auto d = std::make_unique<gbr_dcode>(number, "aoipad");
    for (int32_t i = 0; i < shapes.size(); ++i) {
        shape_value copy;
        shapes.at(i).copy_moved_to({0.0, 0.0}, copy);
        d->primitives_.emplace_back(std::move(copy), 1);
    }
    d->outline_ = std::move(shapes);
    shapes = Tbase_shapeEx{};
    return d;
}

// The copy derives its outline and pad data afresh through set_primitives. The contour record, the
// view and the mirror twins are not carried over.
std::unique_ptr<gbr_dcode> gbr_dcode::clone() const {
    auto d = std::make_unique<gbr_dcode>(number_, name_.c_str());
    d->saved_flag = saved_flag;
    dcode_primitive_list copies;
    for (const auto& p : primitives_) copies.emplace_back(p.clone(), p.exposure);
    d->set_primitives(std::move(copies));
    return d;
}

void gbr_dcode::set_primitives(dcode_primitive_list&& primitives) {
    primitives_ = std::move(primitives);
    // A moved-from vector may hold anything valid, so it is cleared to leave the caller's list
    // surely empty.
    primitives.clear();
    update_derived();
}

// n is limited to what is there: a negative n keeps nothing, one beyond the end keeps all. With
// three primitives, n = 2 and two new ones, the result has four, the first two dark and the new
// ones with their own exposure.
void gbr_dcode::append_primitives(dcode_primitive_list&& primitives, int32_t n) {
    if (n < 0) n = 0;
    if (static_cast<size_t>(n) < primitives_.size()) primitives_.resize(static_cast<size_t>(n));
    for (auto& p : primitives_) p.exposure = 1;
    for (auto& p : primitives) primitives_.push_back(std::move(p));
    primitives.clear();
    update_derived();
}

void gbr_dcode::append_shapes(Tbase_shapeEx& shapes, int32_t n) {
    dcode_primitive_list added;
    for (int32_t i = 0; i < shapes.size(); ++i) added.emplace_back(shapes.at(i).clone(), 1);
    shapes.clear();
    append_primitives(std::move(added), n);
}

// Must run whenever the outline changes. Emptiness is the sign for side_outline_ and outline_path_
// to be made again at their next use, so a cache left filled would go on showing the old shape.
// The contour record goes too and comes back only by make_contour_parts or set_contour_parts.
void gbr_dcode::drop_outline_caches() {
    // Kept draw records point into the outline and the rotated entries.
    note_drawing_change();
    rotated_.clear();
    side_outline_.clear();
    outline_path_.clear();
    pad_record_.reset();
}

void gbr_dcode::update_derived() {
    pad_kind = 0;
    pad_width = pad_height = 0.0;
    is_standard = 0;
    if (!primitives_.empty()) {
        bool rect = false;
        // Pad size and kind come from the first primitive alone. An aperture of two primitives
        // therefore still gets a pad size, but is_standard stays 0.
        const bool accepted = primitives_.front().get_pad_size(rect, pad_width, pad_height);
        pad_kind = rect ? 1 : 0;
        is_standard = accepted && primitives_.size() == 1 ? 1 : 0;
    }
    // Dark primitives are kept as they are (overlaps are not united); clear
    // ones are cut out by polycalc's polarity resolution.
    drop_outline_caches();
    outline_.clear();
    bool any_clear = false;
    for (const auto& p : primitives_) {
        // The sign of the tag carries the polarity into the outline, 1 for dark and -1 for clear.
        // The shapes go in primitive order, as a clear primitive is meant for what came before it.
        outline_.set_current_tag(p.exposure ? 1 : -1);
        outline_.add_shape(p.clone());
        any_clear = any_clear || !p.exposure;
    }
    // Back to dark, because the flash explosion falls back on the current tag for shapes without
    // one of their own, and a negative tag there means cutting.
    outline_.set_current_tag(1);
    if (any_clear) {
        bind_polycalc_operations();
        outline_.resolve_polarity();
    }
}

// Without primitives the outline's own bounds are used. Otherwise clear primitives count like dark
// ones, so the box may be larger than the material.
geo_rect gbr_dcode::get_bounds() const {
    geo_rect r = empty_rect();
    if (primitives_.empty()) {
        outline_.get_bounds(r);
        return r;
    }
    for (const auto& p : primitives_) unite(r, p.get_bounds());
    return r;
}

geo_rect gbr_dcode::get_rotated_bounds(double angle) const {
    geo_rect r = empty_rect();
    for (const auto& p : primitives_) unite(r, p.get_rotated_bounds(angle));
    return r;
}

bool gbr_dcode::equals(const gbr_dcode& other) const {
    if (primitives_.size() != other.primitives_.size()) return false;
    for (size_t i = 0; i < primitives_.size(); ++i)
        if (primitives_[i].exposure != other.primitives_[i].exposure || !primitives_[i].equals(other.primitives_[i]))
            return false;
    return true;
}

// The box is a cheap first refusal. In the outline any shape holding the point is a hit; among
// bare primitives the last one holding it decides, so a point in a dark disc and in a later clear
// hole is outside.
bool gbr_dcode::contains_point(geo_point p) const {
    if (!inside(get_bounds(), p)) return false;
    if (outline_.size() > 0) {
        for (int32_t i = 0; i < outline_.size(); ++i)
            if (outline_.at(i).contains_point(p)) return true;
        return false;
    }
    bool in = false;
    for (const auto& s : primitives_)
        if (s.contains_point(p)) in = s.exposure != 0;
    return in;
}

bool gbr_dcode::contains_point_rotated(geo_point p, double angle) const {
    if (!inside(get_rotated_bounds(angle), p)) return false;
    if (outline_.size() > 0) {
        // Turning the point back once spares turning every outline shape: for an angle of 90, the
        // point (0, 1) is tested as (1, 0).
        const geo_point back = turned(p, -angle);
        for (int32_t i = 0; i < outline_.size(); ++i)
            if (outline_.at(i).contains_point(back)) return true;
        return false;
    }
    bool in = false;
    for (const auto& s : primitives_)
        if (s.has_payload() && s.contains_point_rotated(p, angle)) in = s.exposure != 0;
    return in;
}

bool gbr_dcode::crosses_segment(geo_point a, geo_point b) const {
    if (outline_.size() > 0) {
        for (int32_t i = 0; i < outline_.size(); ++i)
            if (outline_.at(i).hits_segment(a, b)) return true;
        return false;
    }
    bool hit = false;
    for (const auto& s : primitives_)
        if (s.hits_segment(a, b)) hit = s.exposure != 0;
    return hit;
}

bool gbr_dcode::touches_rect(geo_point c1, geo_point c2, geo_point position, double angle) const {
    // The rectangle is brought into the aperture's frame, so no shape has to be moved. The corners
    // may come in any order: (12, 8) and (10, 5) with the flash at (10, 5) give 0, 0 to 2, 3.
    const geo_rect r{std::min(c1.x, c2.x) - position.x, std::min(c1.y, c2.y) - position.y,
                     std::max(c1.x, c2.x) - position.x, std::max(c1.y, c2.y) - position.y};
    if (outline_.size() == 0) {
        for (const auto& s : primitives_)
            if (s.touches_rect_rotated(r, angle)) return true;
        return false;
    }
    for (int32_t i = 0; i < outline_.size(); ++i)
        if (outline_.at(i).touches_rect_rotated(r, angle)) return true;
    return false;
}

void gbr_dcode::append_placed_outline(Tbase_shapeEx& out, double angle, geo_point position) const {
    for (int32_t i = 0; i < outline_.size(); ++i) {
        shape_value placed;
        // Turning comes before moving, since the rotation is about the aperture origin; the other
        // way round the flash would swing away from its position. Tiny angles take the plain move.
        if (std::fabs(angle) >= placed_unrotated_below_deg) {
            outline_.at(i).copy_rotated_to(angle, placed);
            placed.move_by(position);
        } else {
            outline_.at(i).copy_moved_to(position, placed);
        }
        out.add_shape(std::move(placed));
    }
}

// Overlapping shapes are united first, so that edges inside the material are not measured. The
// united outline is kept unplaced and serves every position and angle until the outline changes. A
// single shape has nothing to unite and is placed directly.
void gbr_dcode::append_measure_shapes(Tbase_shapeEx& out, double angle, geo_point position) {
    if (outline_.size() < 2) {
        append_placed_outline(out, angle, position);
        return;
    }
    if (side_outline_.size() == 0) {
        Tbase_shapeEx source;
        for (int32_t i = 0; i < outline_.size(); ++i) source.add_shape(outline_.at(i).clone());
        source.number_tags_by_index();
        source.remove_duplicates();
        bind_polycalc_operations();
        const polygon_operations* ops = installed_polygon_operations();
        if (ops && ops->unite(source)) side_outline_ = std::move(source);
    }
    for (int32_t i = 0; i < side_outline_.size(); ++i) {
        shape_value placed;
        if (std::fabs(angle) >= placed_unrotated_below_deg) {
            side_outline_.at(i).copy_rotated_to(angle, placed);
            placed.move_by(position);
        } else {
            side_outline_.at(i).copy_moved_to(position, placed);
        }
        out.add_shape(std::move(placed));
    }
}

void gbr_dcode::mirror(bool across_y_axis) {
    if (number_ == placement_dcode_number) return;
    // Both forms are mirrored in place instead of deriving the outline again: its clear parts are
    // already resolved, and an aperture made by from_outline keeps its pad data at 0.
    for (auto& p : primitives_) across_y_axis ? p.mirror_x() : p.mirror_y();
    for (int32_t i = 0; i < outline_.size(); ++i) across_y_axis ? outline_.at(i).mirror_x() : outline_.at(i).mirror_y();
    // The caches were made from the outline before the mirror.
    drop_outline_caches();
}

void gbr_dcode::mirror_x() { mirror(true); }
void gbr_dcode::mirror_y() { mirror(false); }

// Call this after the last change of the primitives and after any mirroring, as both drop the
// record through drop_outline_caches.
void gbr_dcode::make_contour_parts() {
    pad_record_ = std::make_unique<outline_pad_record>();
    outline_to_pad_record(outline_, *pad_record_);
}

}  // namespace dova::boardcore

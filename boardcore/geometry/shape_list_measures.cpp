/*
 * Compares, measures and edits a shape list as a whole, leaving the geometry of single shapes to
 * shape_value and the hull, plane and stroke helpers. Shapes, tags and lent flags are parallel
 * arrays, so an edit that drops or splits entries has to carry all three along. A lent payload
 * belongs to another owner: code that changes a shape in place calls own() first, and code that
 * drops one releases it before the slot is cleared or destroyed. The comparisons and measures are
 * const and work on lent and owned entries alike.
 */
#include <algorithm>
#include <cmath>

#include "geometry/hull.h"
#include "geometry/plane.h"
#include "geometry/shape_list.h"
#include "geometry/stroke_outlines.h"

namespace dova::boardcore {

// Whole-list comparison, measures and clean-up.

namespace {

constexpr int32_t duplicate_window = 99;  // followers each shape is compared with

}  // namespace

bool Tbase_shapeEx::equals(const Tbase_shapeEx& other) const {
    if (shapes_.size() != other.shapes_.size()) return false;
    for (size_t i = 0; i < shapes_.size(); ++i)
        if (!shapes_[i].equals(other.shapes_[i])) return false;
    return true;
}

// The offset is found once, from the first pair, and then has to fit the other pairs at their own
// indexes. Two empty lists match without offset being written, and a mismatch in a later pair
// returns false after the first pair's test has run, so offset means nothing after false.
bool Tbase_shapeEx::is_moved_copy_of(const Tbase_shapeEx& other, geo_point& offset) const {
    if (shapes_.size() != other.shapes_.size()) return false;
    if (shapes_.empty()) return true;
    for (size_t i = 0; i < shapes_.size(); ++i)
        if (shapes_[i].type() != other.shapes_[i].type()) return false;
    const int32_t t = shapes_[0].type();
    if (t < SHAPE_RECT || t > SHAPE_ARC_POLYGON) return false;
    if (!shapes_[0].is_moved_copy_of(other.shapes_[0], offset)) return false;
    for (size_t i = 1; i < shapes_.size(); ++i)
        if (!shapes_[i].equals_moved_by(other.shapes_[i], offset)) return false;
    return true;
}

geo_rect Tbase_shapeEx::get_bounds(geo_rect& out) const {
    geo_rect box = geo_rect_empty;
    for (const shape_value& s : shapes_) {
        const geo_rect b = s.get_bounds();
        box.x1 = std::min(box.x1, b.x1);
        box.y1 = std::min(box.y1, b.y1);
        box.x2 = std::max(box.x2, b.x2);
        box.y2 = std::max(box.y2, b.y2);
    }
    // Written only after the loop, in one step, so out never holds a half-merged box.
    out = box;
    return box;
}

void Tbase_shapeEx::move_by(geo_point offset) {
    for (size_t i = 0; i < shapes_.size(); ++i) {
        // A lent entry becomes an owned clone here; moving it directly would move the lender's
        // shape too.
        own(i);
        shapes_[i].move_by(offset);
    }
}

int32_t Tbase_shapeEx::scale_xy(double sx, double sy) {
    for (size_t i = 0; i < shapes_.size(); ++i) {
        own(i);
        shapes_[i].scale_xy(sx, sy);
    }
    return size();
}

void Tbase_shapeEx::scale_marker(double factor) {
    for (size_t i = 0; i < shapes_.size(); ++i) {
        const int32_t t = shapes_[i].type();
        // Tested before own(), so a lent entry that scaling leaves alone is not cloned and stays
        // lent.
        if ((t != SHAPE_CIRCLE && t != SHAPE_POLYLINE) || !shapes_[i].has_payload()) continue;
        own(i);
        // The payload pointers are fetched after own(), which may have put a clone in place of the
        // payload.
        if (auto* c = shapes_[i].payload_as<shape_circle>()) c->diameter *= factor;
        if (auto* l = shapes_[i].payload_as<shape_polyline>()) {
            for (int32_t k = 0; l->points && k < l->count; ++k) {
                l->points[k].x *= factor;
                l->points[k].y *= factor;
            }
        }
    }
}

void Tbase_shapeEx::expand_rect_pen_strokes() {
    if (shapes_.empty()) return;
    // The swept polygons first: until the lists are swapped nothing of the
    // list has changed, so a failure leaves it as it was.
    std::vector<std::vector<shape_value>> sweeps(shapes_.size());
    std::vector<uint8_t> expand(shapes_.size(), 0);
    size_t total = 0;
    for (size_t i = 0; i < shapes_.size(); ++i) {
        const auto add_sweep = [&](geo_point a, geo_point b, double w, double h) {
            geo_point out[6];
            const int32_t n = rect_pen_sweep_outline(out, a, b, w, h);
            shape_value poly;
            poly.set_polygon(out, n);
            sweeps[i].push_back(std::move(poly));
        };
        if (const auto* t = shapes_[i].payload_as<shape_track>(); t && t->rect_pen) {
            add_sweep({t->x1, t->y1}, {t->x2, t->y2}, t->w, t->h);
            expand[i] = 1;
        } else if (const auto* l = shapes_[i].payload_as<shape_polyline>(); l && l->rect_pen) {
            for (int32_t k = 1; l->points && k < l->count; ++k) add_sweep(l->points[k - 1], l->points[k], l->w, l->h);
            // Set even when no segment was swept: a polyline of one point then adds 0 to total and
            // vanishes with its tag, while one of four points adds 3 polygons.
            expand[i] = 1;
        }
        total += expand[i] ? sweeps[i].size() : 1;
    }
    std::vector<shape_value> shapes;
    std::vector<int32_t> tags;
    std::vector<uint8_t> lent;
    // total is the exact final count, so the appends below never reallocate. That matters because
    // shapes are moved out of the old list from here on, and a failed allocation would lose them.
    shapes.reserve(total);
    tags.reserve(total);
    lent.reserve(total);
    for (size_t i = 0; i < shapes_.size(); ++i) {
        // A list with fewer tags than shapes yields the current tag for the rest, so the rebuilt
        // list has one tag per shape.
        const int32_t tag = tag_of(i);
        if (!expand[i]) {
            shapes.push_back(std::move(shapes_[i]));
            tags.push_back(tag);
            lent.push_back(lent_[i]);
            continue;
        }
        for (shape_value& poly : sweeps[i]) {
            shapes.push_back(std::move(poly));
            tags.push_back(tag);
            lent.push_back(0);
        }
        if (lent_[i]) shapes_[i].release();  // a borrowed stroke stays with its owner
    }
    shapes_ = std::move(shapes);
    tags_ = std::move(tags);
    lent_ = std::move(lent);
}

int32_t Tbase_shapeEx::get_min_area_rect(std::vector<geo_point>& corners, geo_point& centre, double& width,
                                         double& height, double& angle) const {
    centre = {};
    width = height = angle = 0.0;
    for (const shape_value& s : shapes_) s.get_outline_points(corners);
    if (corners.size() < 4) return 0;
    const int32_t n = static_cast<int32_t>(corners.size());
    std::vector<geo_point> sorted(corners);
    std::vector<geo_point> hull(corners.size());
    const int32_t h = convex_hull(n, sorted.data(), hull.data());
    // With two hull points or fewer the search runs over all n collected points instead.
    const geo_point* search = h > 2 ? hull.data() : corners.data();
    const enclosing_rect r = min_area_rect(search, h > 2 ? h : n);
    // width becomes the longer side below, so the angle must follow that side; the two cases
    // differ by the quarter turn between the sides. For r.angle 30, a 4 by 2 result gives 120, and
    // a 2 by 4 result gives 210, which is reduced to 30.
    double a = r.h <= r.w ? r.angle + 90.0 : r.angle + 180.0;
    if (std::isfinite(a)) {
        // fmod leaves the loops at most one step each, however large the angle was. 179.995
        // becomes -0.005 and stays there, so an almost full half turn reads as about zero; -30
        // becomes 150.
        a = std::fmod(a, 180.0);
        while (a > 179.99) a -= 180.0;
        while (a < -0.01) a += 180.0;
    }
    width = std::max(r.w, r.h);
    height = std::min(r.w, r.h);
    centre = r.centre;
    angle = a;
    const double hw = width / 2.0, hh = height / 2.0;
    // search may point into corners, so the collected points are replaced only once r has been
    // computed.
    corners = {{-hw, -hh}, {-hw, hh}, {hw, hh}, {hw, -hh}, {-hw, -hh}};
    rotate_points(corners.data(), 5, angle);
    return 0;
}

void Tbase_shapeEx::remove_duplicates() {
    const size_t n = shapes_.size();
    if (n < 2 || tags_.size() != n) return;
    std::vector<uint8_t> drop(n, 0);
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        // Cut off at the last index: of 200 shapes, shape 10 is compared up to 109 and shape 150
        // up to 199. Equal shapes 100 or more places apart both survive unless equal ones between
        // them link the run.
        const size_t last = std::min(n - 1, i + duplicate_window);
        for (size_t j = i + 1; j <= last; ++j) {
            if (shapes_[i].equals(shapes_[j])) {
                drop[i] = 1;
                any = true;
                break;
            }
        }
    }
    if (!any) return;
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        if (drop[i]) {
            // Released first, so that clear() frees only payloads the list owns.
            if (lent_[i]) shapes_[i].release();
            shapes_[i].clear();
            continue;
        }
        if (kept != i) {
            shapes_[kept] = std::move(shapes_[i]);
            tags_[kept] = tags_[i];
            // The flag moves with its payload; a stale one would make the list free a borrowed
            // payload or leak its own.
            lent_[kept] = lent_[i];
        }
        ++kept;
    }
    shapes_.resize(kept);
    tags_.resize(kept);
    lent_.resize(kept);
}

double Tbase_shapeEx::get_total_perimeter() const {
    double sum = 0.0;
    for (const shape_value& s : shapes_) sum += s.get_perimeter();
    return sum;
}

double Tbase_shapeEx::get_total_area() const {
    double sum = 0.0;
    // A plain sum in which tags play no part: a negative tag does not make a shape's area count
    // against the total.
    for (const shape_value& s : shapes_) sum += s.get_area();
    return sum;
}

}  // namespace dova::boardcore

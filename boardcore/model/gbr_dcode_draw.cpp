/*
 * Draws an aperture in two ways: at once through the entries of the boardpaint table, or as
 * records collected for a later batched draw. Filled drawing takes the outline, where clear parts
 * are already cut out; other modes take the primitives, so that each shows its own edges. The
 * direct calls check that the table entries they need are bound and draw nothing otherwise.
 * Collected records hold pointers to shapes, not copies, so they are good only until the
 * aperture's outline or primitives change.
 */
#include <algorithm>
#include <cmath>

#include "document/bindings/boardpaint_binding.h"
#include "document/work/settings.h"
#include "model/gbr_dcode.h"

namespace dova::boardcore {

namespace {

// Restores the draw mode it found when it goes out of scope.
class draw_mode_keeper {
public:
    // Keeps a reference to the table, which must outlive it, and calls both mode entries
    // unchecked; callers test them for null before making one.
    draw_mode_keeper(const boardpaint_table& t, boardpaint_api::draw_handle o)
        : t_(t), o_(o), mode_(t.getDrawMode(o)) {}
    ~draw_mode_keeper() { t_.setDrawMode(o_, mode_); }
    draw_mode_keeper(const draw_mode_keeper&) = delete;
    draw_mode_keeper& operator=(const draw_mode_keeper&) = delete;

private:
    const boardpaint_table& t_;
    boardpaint_api::draw_handle o_;
    int32_t mode_;
};

// A null angle picks the entry that takes no angle. Shapes are passed relative to the aperture
// origin, and the position goes along separately.
void flash(const boardpaint_table& t, boardpaint_api::draw_handle o, const shape_value& s, geo_point position,
           const double* angle) {
    if (angle)
        t.drawObjFlash_angleFirst(o, &s.entry(), &position, *angle);
    else
        t.drawObjFlash(o, &s.entry(), &position);
}

// A one-pixel dot at the position, then the outline record's box and
// classified shape when there is one; the draw mode is restored.
void draw_reference_marker(const outline_pad_record* record, boardpaint_api::draw_handle o, geo_point position,
                           const double* angle) {
    const boardpaint_table& t = boardpaint_entries();
    // Has to come before the keeper, whose constructor and destructor already call through the
    // table.
    if (!t.getDrawMode || !t.setDrawMode || !t.setC || !t.drawObjFlash || !t.drawObjFlash_angleFirst) return;
    draw_mode_keeper keep(t, o);
    t.setDrawMode(o, DRAW_FILLED);
    t.setC(o, 0xff00);
    shape_value dot;
    dot.set_circle({0, 0}, 1e-10);
    flash(t, o, dot, position, angle);
    if (!record) return;
    const outline_pad_record& r = *record;
    t.setDrawMode(o, DRAW_CENTRELINE);
    shape_value box;
    box.set_center_rect(r.centre, r.width, r.height);
    flash(t, o, box, position, angle);
    t.setC(o, 0xff0000);
    shape_value mark;
    // A round record uses its width as the diameter. For a rectangle the box is drawn a second
    // time, now in the mark's colour. An unclassified record, or a polygon without points, gets
    // the box alone.
    if (r.kind == pad_kind_round) {
        mark.set_circle(r.centre, r.width);
        flash(t, o, mark, position, angle);
    } else if (r.kind == pad_kind_rect) {
        flash(t, o, box, position, angle);
    } else if (r.kind == pad_kind_polygon && !r.points.empty()) {
        if (mark.set_polygon(r.points.data(), static_cast<int32_t>(r.points.size())))
            flash(t, o, mark, position, angle);
    }
}

}  // namespace

void gbr_dcode::draw_at(boardpaint_api::draw_handle o, geo_point position) const {
    const boardpaint_table& t = boardpaint_entries();
    if (!t.getDrawMode || !t.drawObjFlash) return;
    // The mode is asked of the handle itself, whereas collect_draw_shapes has no handle and goes
    // by the shared current_draw_mode.
    if (t.getDrawMode(o) == DRAW_FILLED) {
        for (int32_t i = 0; i < outline_.size(); ++i) flash(t, o, outline_.at(i), position, nullptr);
    } else {
        for (const auto& p : primitives_) flash(t, o, p, position, nullptr);
    }
    if (pad_record_ && !pad_record_->points.empty()) {
        shape_value path;
        if (path.set_polygon(pad_record_->points.data(), static_cast<int32_t>(pad_record_->points.size())))
            flash(t, o, path, position, nullptr);
    }
}

void gbr_dcode::draw_at_angle(boardpaint_api::draw_handle o, geo_point position, double angle) const {
    const boardpaint_table& t = boardpaint_entries();
    if (!t.getDrawMode || !t.drawObjFlash_angleFirst) return;
    if (t.getDrawMode(o) == DRAW_FILLED) {
        for (int32_t i = 0; i < outline_.size(); ++i) flash(t, o, outline_.at(i), position, &angle);
    } else {
        for (const auto& p : primitives_) flash(t, o, p, position, &angle);
    }
}

void gbr_dcode::collect_draw_shapes(std::vector<ints_item>& out, geo_point position, double angle) {
    auto add = [&](const shape_value& s) { out.push_back(ints_item{&s.entry(), position, 1}); };
    // A turned flash uses the rotated outline in every draw mode. An angle of 0.0005 is below the
    // 0.001 tolerance and draws unturned; 0.002 gets a cache entry, shared with angles close to
    // it.
    if (draws_turned(angle)) {
        const rotated_outline_cache::entry& rotated = rotated_.find_or_make(outline_, angle);
        // The shapes in the entry are already turned, so the record needs just the position. It
        // points into the cache, which is why dropping the cache is noted as a drawing change.
        for (int32_t i = 0; i < rotated.count; ++i) out.push_back(ints_item{&rotated.shapes[i], position, 1});
    } else if (current_draw_mode.load() == DRAW_FILLED) {
        for (int32_t i = 0; i < outline_.size(); ++i) add(outline_.at(i));
    } else {
        for (const auto& p : primitives_) add(p);
    }
}

void gbr_dcode::draw_marker(boardpaint_api::draw_handle o, geo_point position) const {
    draw_reference_marker(pad_record_.get(), o, position, nullptr);
}

void gbr_dcode::draw_marker_rotated(boardpaint_api::draw_handle o, geo_point position, double angle) const {
    draw_reference_marker(pad_record_.get(), o, position, &angle);
}

void gbr_dcode::draw_outline_path(boardpaint_api::draw_handle o, geo_point position, double angle, uint32_t colour) {
    const boardpaint_table& t = boardpaint_entries();
    if (!t.getDrawMode || !t.setDrawMode || !t.setC || !t.drawObjFlash_angleFirst) return;
    // The path is made at the first call and kept unturned. One path therefore serves every angle,
    // which is applied as it is drawn.
    if (outline_path_.empty()) outline_path_points(outline_, outline_path_);
    // Still empty means the outline gave no path; leaving here keeps the draw mode and colour
    // untouched.
    if (outline_path_.empty()) return;
    draw_mode_keeper keep(t, o);
    t.setDrawMode(o, DRAW_CENTRELINE);
    t.setC(o, colour);
    shape_value path;
    if (path.set_polygon(outline_path_.data(), static_cast<int32_t>(outline_path_.size())))
        flash(t, o, path, position, &angle);
}

}  // namespace dova::boardcore

#include <algorithm>
#include <cmath>

#include "document/boardpaint_binding.h"
#include "document/settings.h"
#include "model/gbr_dcode.h"

namespace dova::boardcore {

namespace {

// Restores the draw mode it found when it goes out of scope.
class draw_mode_keeper {
public:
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

const gbr_dcode::rotated_key& gbr_dcode::rotated_outline_for(double angle) {
    constexpr double tolerance = rotated_outline_tolerance_deg;
    // The first entry made (not the nearest) within the tolerance.
    auto it = std::upper_bound(rotated_index_.begin(), rotated_index_.end(), angle - tolerance,
                               [](double a, const rotated_key& k) { return a < k.angle; });
    auto best = rotated_index_.end();
    for (auto i = it; i != rotated_index_.end() && i->angle < angle + tolerance; ++i)
        if (std::fabs(i->angle - angle) < tolerance && (best == rotated_index_.end() || i->index < best->index))
            best = i;
    if (best != rotated_index_.end()) return *best;
    rotated_outline& made = rotated_.emplace_back(rotated_outline{angle, {}});
    for (int32_t i = 0; i < outline_.size(); ++i) {
        const auto& tags = outline_.tags();
        made.outline.set_current_tag(static_cast<size_t>(i) < tags.size() ? tags[static_cast<size_t>(i)]
                                                                         : outline_.current_tag());
        made.outline.add_shape(outline_.at(i).clone());
    }
    made.outline.set_current_tag(outline_.current_tag());
    made.outline.rotate_as_copies(angle);
    // The entry's shape array is not changed again while it exists.
    const rotated_key key{angle, static_cast<uint32_t>(rotated_.size() - 1), made.outline.size(),
                          made.outline.size() > 0 ? &made.outline.at(0) : nullptr};
    return *rotated_index_.insert(
        std::upper_bound(rotated_index_.begin(), rotated_index_.end(), angle,
                         [](double a, const rotated_key& k) { return a < k.angle; }),
        key);
}

void gbr_dcode::collect_draw_shapes(std::vector<ints_item>& out, geo_point position, double angle) {
    auto add = [&](const shape_value& s) { out.push_back(ints_item{&s.entry(), position, 1}); };
    if (std::fabs(angle) >= rotated_outline_tolerance_deg) {
        const rotated_key& rotated = rotated_outline_for(angle);
        for (int32_t i = 0; i < rotated.count; ++i) add(rotated.shapes[i]);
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
    if (outline_path_.empty()) outline_path_points(outline_, outline_path_);
    if (outline_path_.empty()) return;
    draw_mode_keeper keep(t, o);
    t.setDrawMode(o, DRAW_CENTRELINE);
    t.setC(o, colour);
    shape_value path;
    if (path.set_polygon(outline_path_.data(), static_cast<int32_t>(outline_path_.size())))
        flash(t, o, path, position, &angle);
}

}  // namespace dova::boardcore

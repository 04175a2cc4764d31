/*
 * Keeps the state and arithmetic of the pad shape change apart from widgets. The query's block is
 * decoded into a summary in inches, which the constructor and SetMerge() format as field texts in
 * the display unit. Shown() derives the visible fields from the shape, pad count and merge state,
 * and Request() converts typed values back to inches. factor_ is display units per inch and must
 * not be zero, since Request() divides by it.
 */
#include "dialogs/pads/pad_shape_change_edit.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "shell/window/unit_value.h"

namespace {

// The summary's layout [doubles]: the box, then a block per pad holding
// width, height and angle at these places.
constexpr std::size_t summary_box = 4;
constexpr std::size_t pad_width_at = 2;
constexpr std::size_t pad_height_at = 3;
constexpr std::size_t pad_angle_at = 4;
constexpr std::size_t pad_block = 12;
// A corner radius at or below this gives square corners [in].
constexpr double least_corner_radius = 1e-6;

// One decimal and a trailing blank: 12.34 becomes "12.3 ". SetMerge() writes its zero angle in the
// same form.
std::string angle_text(double degrees) {
    char text[400];
    std::snprintf(text, sizeof text, "%.1f ", degrees);
    return text;
}

}  // namespace

// A list that is not null must describe at least one pad, because 4 + 12 = 16 doubles are copied
// from it at once. The first pad's width is then d[6], its angle d[8].
pad_change_summary ReadPadChangeSummary(const void* block) {
    pad_change_summary s;
    if (block == nullptr) return s;
    const double* list = nullptr;
    std::memcpy(&list, block, sizeof list);
    if (list == nullptr) return s;
    double d[summary_box + pad_block];
    std::memcpy(d, list, sizeof d);
    s.box = {d[0], d[1], d[2], d[3]};
    s.width = d[summary_box + pad_width_at];
    s.height = d[summary_box + pad_height_at];
    s.angle = d[summary_box + pad_angle_at];
    static_assert(pad_angle_at < pad_block);
    return s;
}

pad_shape_change_edit::pad_shape_change_edit(int32_t initial, int32_t pad_count, const pad_change_summary& summary,
                                             double unit_factor)
    : pad_count_(pad_count), summary_(summary), factor_(unit_factor) {
    shape = initial >= pad_target_circle && initial <= pad_target_oblong ? initial : pad_target_oval;
    ShowPad();
}

std::string pad_shape_change_edit::Length(double inches) const { return FormatUnitValue(inches * factor_, factor_); }

void pad_shape_change_edit::ShowPad() {
    width_text = Length(summary_.width);
    height_text = Length(summary_.height);
    // The :: is needed because the member angle_text hides the function of the same name.
    angle_text = ::angle_text(summary_.angle);
}

// summary_ is never changed, so switching merge off can restore the first pad's values. A box from
// x 1.0 to 1.5 in at factor 25.4 shows a width of 12.7.
void pad_shape_change_edit::SetMerge(bool on) {
    merge = on;
    if (!on) {
        ShowPad();
        return;
    }
    width_text = Length(summary_.box.x2 - summary_.box.x1);
    height_text = Length(summary_.box.y2 - summary_.box.y1);
    angle_text = "0.0 ";
}

// With fewer than two pads neither merge nor a keep box is shown, and merging hides the keep boxes
// as well, since one result has no separate sizes to keep.
pad_shape_change_edit::shown_fields pad_shape_change_edit::Shown() const {
    shown_fields s;
    const bool several = pad_count_ >= 2;
    s.merge = several;
    if (shape == pad_target_circle) {
        // A circle has no height or angle of its own; only its width may be kept.
        s.keep_width = several && !merge;
        return s;
    }
    s.height = s.angle = true;
    s.corner = shape == pad_target_rectangle;
    s.keep_width = s.keep_height = s.keep_angle = several && !merge;
    return s;
}

// At factor 25.4 a typed width of 12.7 is sent as 0.5 in, while the angle stays in degrees. The
// keep flags go along with the typed values and do not replace them. unused3 carries find_all.
pad_change_request pad_shape_change_edit::Request(double width, double height, double angle, double corner) const {
    pad_change_request r;
    r.width = width / factor_;
    r.height = height / factor_;
    r.angle = angle;
    r.per_item_angle = keep_angle ? 1 : 0;
    r.unused3 = find_all ? 1 : 0;
    r.keep_height = keep_height ? 1 : 0;
    r.keep_width = keep_width ? 1 : 0;
    r.merge = merge ? 1 : 0;
    r.kind = shape;
    if (shape == pad_target_rectangle) {
        // The sign is dropped, so -2.54 at factor 25.4 gives a radius of 0.1 in. For other shapes,
        // or a radius too small, the request's corner members keep their defaults.
        const double radius = std::fabs(corner / factor_);
        if (radius > least_corner_radius) {
            r.round_switch = 1.0;
            r.radius = radius;
        }
    }
    return r;
}

/*
 * Stands in for a printer by appending an entry to ops for each accepted document call and each
 * figure. Entries go through add, which copies the drawing state of that moment, so later setter
 * calls leave earlier entries unchanged.
 */
#include "ui/recording_print_device.h"

#include <cstdlib>

namespace ui {

namespace {
constexpr int32_t default_font_px = 10;
}

// The pointers lead into ops, so they are good only until the next operation is recorded.
std::vector<const recording_print_device::op*> recording_print_device::of_kind(op_kind kind) const {
    std::vector<const op*> found;
    for (const op& o : ops)
        if (o.kind == kind) found.push_back(&o);
    return found;
}

// The reference is for immediate use, as start_doc and text do to fill in the text; the next add
// may move the entries.
recording_print_device::op& recording_print_device::add(op_kind kind, std::vector<print_point> points) {
    op o;
    o.kind = kind;
    o.points = std::move(points);
    o.pen = pen_;
    o.brush = brush_;
    o.text_colour = text_colour_;
    o.transparent = transparent_;
    o.font = font_;
    ops.push_back(std::move(o));
    return ops.back();
}

bool recording_print_device::start_doc(std::u16string_view name) {
    if (fail_start_doc) return false;
    pages_ = 0;
    add(op_kind::start_doc, {}).text = name;
    return true;
}

bool recording_print_device::start_page() {
    // Counting starts at 1, so a fail_page of 0 never matches. With 2, the second page is refused
    // and leaves no entry, while a third call succeeds.
    if (++pages_ == fail_page) return false;
    add(op_kind::start_page, {});
    return true;
}

bool recording_print_device::end_page() {
    add(op_kind::end_page, {});
    return true;
}

bool recording_print_device::end_doc() {
    add(op_kind::end_doc, {});
    return true;
}

void recording_print_device::abort_doc() { add(op_kind::abort_doc, {}); }

bool recording_print_device::set_transparent_text(bool transparent) {
    const bool was = transparent_;
    transparent_ = transparent;
    return was;
}

void recording_print_device::ellipse(int32_t l, int32_t t, int32_t r, int32_t b) {
    add(op_kind::ellipse, {{l, t}, {r, b}});
}

void recording_print_device::line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    add(op_kind::line, {{x1, y1}, {x2, y2}});
}

void recording_print_device::polygon(std::span<const print_point> points) {
    add(op_kind::polygon, {points.begin(), points.end()});
}

void recording_print_device::text(int32_t x, int32_t y, std::u16string_view text) {
    add(op_kind::text, {{x, y}}).text = text;
}

print_size recording_print_device::text_extent(std::u16string_view text) const {
    const int32_t h = font_.height != 0 ? std::abs(font_.height) : default_font_px;
    // Multiplied before halving: 3 units at height 15 give 45 / 2 = 22, not 3 * 7 = 21.
    return {static_cast<int32_t>(text.size()) * h / 2, h};
}

}  // namespace ui

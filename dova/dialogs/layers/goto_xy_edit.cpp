/*
 * Turns two typed texts into a board point in inches and drives the view to it. OnInit runs first
 * to restore the mode; OnGo then evaluates, converts, stores and moves in that order, and returns
 * before the first side effect when a field is bad. The links may be empty and are tested before
 * use, except core, which OnGo needs.
 */
#include "dialogs/layers/goto_xy_edit.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "services/window_number.h"

namespace {

namespace k = goto_xy_keys;

constexpr char16_t zero_text[] = u"0.0000";

std::optional<double> field_number(const std::u16string& text) {
    const window_number n = window_number_from_text(text);
    if (n.code != 0 || !std::isfinite(n.value)) return std::nullopt;
    return n.value;
}

}  // namespace

goto_xy_edit::goto_xy_edit(goto_xy_links links) : links_(std::move(links)) {}

// A zero, negative or non-finite factor is replaced by 1.0, so OnGo cannot divide by zero.
double goto_xy_edit::unit_factor() const {
    const double f = links_.unit_factor ? links_.unit_factor() : 25.4;
    return f > 0.0 && std::isfinite(f) ? f : 1.0;
}

void goto_xy_edit::OnInit() {
    // Going through OnRel or OnAbs also writes the mode back, so a stored 7 counts as relative and
    // becomes 1.
    const int32_t stored = links_.settings ? links_.settings->GetInt(k::section, "ref_abs", k::absolute) : k::absolute;
    if (stored != 0) OnRel();
    else OnAbs();
}

void goto_xy_edit::set_mode(bool absolute) {
    absolute_ = absolute;
    if (links_.settings) links_.settings->WriteInt(k::section, "ref_abs", absolute ? k::absolute : k::relative);
    x_text = zero_text;
    y_text = zero_text;
}

void goto_xy_edit::OnAbs() { set_mode(true); }
void goto_xy_edit::OnRel() { set_mode(false); }

goto_outcome goto_xy_edit::OnGo() {
    const std::optional<double> tx = field_number(x_text);
    if (!tx) return {false, goto_field::x};
    const std::optional<double> ty = field_number(y_text);
    if (!ty) return {false, goto_field::y};
    const double f = unit_factor();
    const double x = *tx / f, y = *ty / f;
    // A finite number divided by a very small factor can still overflow to infinity, hence a
    // second test.
    if (!std::isfinite(x)) return {false, goto_field::x};
    if (!std::isfinite(y)) return {false, goto_field::y};
    if (CIni* s = links_.settings) {
        const ini_batch once(*s);
        s->WriteDouble(k::section, "goxx", x);
        s->WriteDouble(k::section, "goyy", y);
    }
    geo_point p{x, y};
    // With factor 25.4, a last point of (1, 2) and the texts 25.4 and 0, the offset is (1, 0) and
    // the target (2, 2). The settings above keep the offset, not the sum.
    if (!absolute_) {
        const geo_point last = links_.last_point ? links_.last_point() : geo_point{};
        p = {last.x + x, last.y + y};
    }
    if (links_.set_last_point) links_.set_last_point(p);

    void* const work = links_.work ? links_.work() : nullptr;
    const BoardcoreExportTable& core = *links_.core;
    // The move comes before the pixel conversion, so that dx and dy belong to the view as it
    // stands after centring.
    core._moveLPtoMiddle(work, p.x, p.y, p.x, p.y);
    int32_t dx = 0, dy = 0;
    if (links_.to_device) {
        links_.to_device(p, dx, dy);
    } else {
        geo_point scratch = p;  // boardcore may write into its points
        int32_t d[2] = {0, 0};
        core._LPtoDPex(work, &scratch, d, 1);
        dx = d[0], dy = d[1];
    }
    if (links_.move_cursor) links_.move_cursor(dx, dy);
    if (links_.redraw_board) links_.redraw_board();
    if (links_.redraw_tools) links_.redraw_tools();
    if (links_.sync_layers) links_.sync_layers();
    if (links_.mouse_move) links_.mouse_move(dx, dy, p);
    if (links_.button_up) links_.button_up(dx, dy, p);
    return {true, goto_field::none, p};
}

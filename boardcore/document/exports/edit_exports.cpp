// Flat exports: the drawing tools' additions and the edit history.
#include <climits>
#include <cmath>
#include <cstdlib>

#include "common/dova_export.h"
#include "document/exports/flat_exports_p.h"
#include "document/exports/selection_exports.h"

using namespace dova::boardcore;

namespace {

// _EDIT_add's object types; g0 .. g4 are the geometry record's doubles.
constexpr int32_t add_round_by_radius_point = 1;  // at (g0, g1), through (g2, g3)
constexpr int32_t add_rectangle = 2;              // box g0 .. g3
constexpr int32_t add_round_by_radius = 3;        // at (g0, g1), radius g2
constexpr int32_t add_oblong = 4;                 // box g0 .. g3
constexpr int32_t add_track = 5;                  // (g0, g1) to (g2, g3), width g4

// _EDIT_bmp_gbr_add's modes (from 10 on: layer index mode - 10).
constexpr int32_t mode_first_layer = 10;
constexpr int32_t mode_arrange = 2;
constexpr int32_t mode_outline = -1;
constexpr int32_t mode_text = -2;
constexpr int32_t mode_corner_lines = -3;

// The layer index of a mode; a mode so low that it names none gives -1.
int32_t layer_index_of_mode(int32_t mode) {
    const int64_t index = static_cast<int64_t>(mode) - mode_first_layer;
    return index < INT_MIN ? -1 : static_cast<int32_t>(index);
}

}  // namespace

DOVA_EXPORT int32_t _EDIT_add(void* work, int32_t index, int32_t, const double* g, int32_t, int32_t type) noexcept {
    pcb_work* w = work_of(work);
    if (!w || !g) return 0;
    return guarded<int32_t>(0, [&] {
        switch (type) {
        case add_round_by_radius_point:
            return w->add_round_flash(index, g[0], g[1], 2 * std::hypot(g[2] - g[0], g[3] - g[1]));
        case add_rectangle: return w->add_rect_flash(index, {g[0], g[1], g[2], g[3]});
        case add_round_by_radius: return w->add_round_flash(index, g[0], g[1], 2 * g[2]);
        case add_oblong: return w->add_oblong_flash(index, {g[0], g[1], g[2], g[3]});
        case add_track: return w->add_line(index, {g[0], g[1]}, {g[2], g[3]}, g[4]);
        default: return 0;
        }
    });
}
BOARDCORE_CHECK_ROW(_EDIT_add);

DOVA_EXPORT void _EDIT_bmp_gbr_add(void* work, int32_t mode, const geo_point* points, int32_t count, int32_t code,
                                   int32_t value) noexcept {
    pcb_work* w = work_of(work);
    if (!w || count < 0) return;
    guarded([&] {
        if (code == drawn_kind_qr_code) {
            // The symbol fills the selection's box; without a selection the
            // box the tool last used stays (an empty box would spread the
            // symbol over the whole number range).
            const geo_rect b = w->selection_bounds();
            if (b.x2 >= b.x1 && b.y2 >= b.y1) qr_code_box = {b.x1, b.y1, b.x2, b.y2};
            w->add_drawn_to_layer(layer_index_of_mode(mode), points, count, code, value);
            return;
        }
        if (mode >= mode_first_layer) {
            w->add_drawn_to_layer(mode - mode_first_layer, points, count, code, value);
            return;
        }
        switch (mode) {
        case mode_arrange: {
            if (!points || count < 1 || code == INT_MIN) return;
            // The two doubles of the value record arrive as one point.
            arrange_values values;
            values.value = points[0].x;
            values.second = points[0].y;
            w->arrange_selected(values, std::abs(code));
            return;
        }
        case mode_outline: w->add_drawn_outline(points, count, code); return;
        case mode_text: w->add_drawn_to_text_layer(points, count, code, value); return;
        case mode_corner_lines: w->add_drawn_corner_lines(points, count, code); return;
        default: return;
        }
    });
}
BOARDCORE_CHECK_ROW(_EDIT_bmp_gbr_add);

DOVA_EXPORT void _EDIT_canUnDoReDo(void* work, uint8_t* can_undo, uint8_t* can_redo) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return;
    if (!can_undo && !can_redo) {
        guarded([&] { w->history.reset(); });
        return;
    }
    if (can_undo) *can_undo = w->history.can_undo() ? 1 : 0;
    if (can_redo) *can_redo = w->history.can_redo() ? 1 : 0;
}
BOARDCORE_CHECK_ROW(_EDIT_canUnDoReDo);

DOVA_EXPORT void _EDIT_UNDO(void* work) noexcept {
    pcb_work* w = work_of(work);
    if (w) guarded([&] { w->history.undo(w->draw_obj); });
}
BOARDCORE_CHECK_ROW(_EDIT_UNDO);

DOVA_EXPORT void _EDIT_REDO(void* work) noexcept {
    pcb_work* w = work_of(work);
    if (w) guarded([&] { w->history.redo(w->draw_obj); });
}
BOARDCORE_CHECK_ROW(_EDIT_REDO);

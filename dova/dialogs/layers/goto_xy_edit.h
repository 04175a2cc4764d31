#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/boardcore_api.h"
#include "common/geo_types.h"
#include "services/ini_store.h"

// The go-to-XY bar without a window: a typed board position, absolute or
// relative to the tool manager's last point, becomes the last point; the
// view is centred on it, the cursor put on it and the current tool gets a
// mouse move and a left-button release there, as if the user had clicked.

struct goto_xy_links {
    const BoardcoreExportTable* core = nullptr;
    std::function<void*()> work;
    CIni* settings = nullptr;   // null: defaults, nothing kept
    std::function<double()> unit_factor;  // display units per inch; none: 25.4
    // The tool manager's last point [inches].
    std::function<geo_point()> last_point;
    std::function<void(geo_point)> set_last_point;
    // A board point to the view's pixel (with the bottom-side mirror);
    // none: boardcore's _LPtoDPex.
    std::function<void(geo_point, int32_t& x, int32_t& y)> to_device;
    // The view's steps after the move, in this order: the cursor put on the
    // pixel, the board picture rebuilt (when the view is ready), the tools'
    // repaint, the layer list's counts, then the tool manager's mouse move
    // and the current tool's left-button release at (pixel, point).
    std::function<void(int32_t x, int32_t y)> move_cursor;
    std::function<void()> redraw_board;
    std::function<void()> redraw_tools;
    std::function<void()> sync_layers;
    std::function<void(int32_t x, int32_t y, geo_point p)> mouse_move;
    std::function<void(int32_t x, int32_t y, geo_point p)> button_up;
};

namespace goto_xy_keys {
inline constexpr char section[] = "cf_getgotoxy";
inline constexpr int32_t absolute = 0;
inline constexpr int32_t relative = 1;
}  // namespace goto_xy_keys

enum class goto_field { none, x, y };

struct goto_outcome {
    bool moved = false;
    goto_field bad = goto_field::none;  // the field that did not evaluate
    geo_point point{};                  // the new last point [inches]
};

class goto_xy_edit {
public:
    explicit goto_xy_edit(goto_xy_links links);

    // Starts in the stored mode, both fields "0.0000".
    void OnInit();
    // Each sets its mode, stores it and empties both fields to "0.0000".
    void OnAbs();
    void OnRel();
    bool absolute() const { return absolute_; }

    std::u16string x_text, y_text;

    // Evaluates both fields (arithmetic allowed). A field that does not
    // evaluate to a finite number moves nothing.
    goto_outcome OnGo();

private:
    double unit_factor() const;
    void set_mode(bool absolute);

    goto_xy_links links_;
    bool absolute_ = true;
};

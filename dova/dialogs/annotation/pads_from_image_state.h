#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/annotation/control_points.h"
#include "dialogs/annotation/image_pad_rows.h"
#include "dialogs/annotation/pad_image.h"
#include "tools/tool_host.h"

// What the pads-from-image window keeps for the whole run, and its answers
// to the tools: colour picks, the control-point markers and the image-pad
// tool's clicks by mode. Without a window, so tests drive it directly.
class pads_from_image_state {
public:
    // Reads a picture file; nothing with the message when it gives none.
    using picture_loader = std::function<std::optional<image24>(const std::string& path, std::string& error)>;
    explicit pads_from_image_state(picture_loader loader) : loader_(std::move(loader)) {}

    pad_picture picture;
    control_point_set points;
    int current_point = -1;
    int mode = 0;  // 1 corners, 4 check, 11..13 pad shapes, 14 template
    image_pad_params pad;
    double grid_pitch = 1.0;  // [inches]

    // Remembers the path and loads it; the message when it gives no
    // picture (the picture is then empty). The colour classes are emptied.
    std::string LoadPicture(const std::string& path);
    // The remembered picture again, undoing every repaint; nothing without
    // a remembered path.
    std::string ReloadPicture();
    const std::string& picture_path() const { return path_; }

    // The select tool's picks; white puts the colours in the white class
    // for this pick only. box: min x, min y, max x, max y [inches].
    bool PickAt(geo_point p, bool white);
    bool PickIn(const double* box, bool white);

    dova::tools::image_markers Markers() const;

    // What a left-button release asks of the caller.
    enum class click_result { nothing, redraw, corners_done, pad_row };
    // Mode 11..13 returns pad_row with the row's pads in `row`.
    click_result LeftButtonUp(geo_point p, std::vector<image_pad>& row);

    // The image-pad tool's key release (virtual keys). Ctrl+R and Ctrl+S
    // advance the rotate and move steps; mode 4 pages through the points
    // (the point to bring under the cursor in `show`); modes 11..13 add a
    // row at `at` on Space. False: the key was not used.
    enum class key_result { unused, used, show_point, pad_row };
    key_result KeyUp(std::uint32_t key, bool ctrl, geo_point at, geo_point& show, std::vector<image_pad>& row);
    int move_step_index = 0;
    int rotate_step_index = 0;

private:
    picture_loader loader_;
    std::string path_;
};

#pragma once

#include <cstdint>
#include <functional>

#include "dialogs/pads/chamfer_corners.h"
#include "dialogs/pads/edit_objects.h"
#include "tools/overlay_surface.h"

namespace dova::tools {
class tool_manager;
}

// The objects being edited drawn over the board view as outlines, never
// into the board picture: the edit centre's working entries and size
// markers, the outline following the cursor of the image-pad tool and the
// preview of the text and flag tools. Board points become view pixels
// through the tool manager (the bottom-side view mirrors them).

// The colours of the edit centre's figures (0x00BBGGRR).
struct edit_centre_colours {
    uint32_t working = 0x0000FF00;  // "Edit Temp Lines"
    uint32_t markers = 0x000000FF;  // "EditCenter WH"
};

// The pen the figures are drawn with, and the view's own pen they leave.
inline constexpr int32_t edit_centre_pen_width = 2;
inline constexpr dova::tools::overlay_pen cursor_outline_pen{0x00FFFFFF, dova::tools::raster_mode::invert, 1};

// The chamfer page's corner preview of one source entry: draws the checked
// corners, numbers every corner and counts them in `corners`.
using corner_preview_hook = std::function<void(const TmpEditEntry& source, int32_t& corners, double size)>;

// The corner preview drawn on the overlay through the view: the walk the
// chamfer page makes (its checked corners, straight or rounded, its font)
// with its lines converted to pixels.
corner_preview_hook CornerPreviewHook(std::function<corner_walk()> walk, const dova::tools::tool_manager& view,
                                      dova::tools::overlay_surface& overlay);

// The pixel shift of the set's place: its position's pixel less the board
// origin's pixel.
dova::tools::device_point EditDeviceOffset(const dova::tools::tool_manager& view, geo_point position);

// One entry at its board place turned by angle [degrees] about the board
// origin, then shifted by offset pixels. Unknown kinds, polygons and point
// lists under three points draw nothing.
void DrawAt(const TmpEditEntry& entry, dova::tools::device_point offset, double angle,
            const dova::tools::tool_manager& view, dova::tools::overlay_surface& overlay);

// The edit centre's set: nothing without sources; else its working entries
// and its markers in copy mode, width 2, and the corner preview when it is
// on (cornerCount counted anew). The overlay's pen comes back as it was.
void DrawEditCentreObjects(TmpEditObjSet& set, const dova::tools::tool_manager& view,
                           dova::tools::overlay_surface& overlay, const edit_centre_colours& colours,
                           const corner_preview_hook& corner_preview = {});

// The working entries inverted at the set's place and angle (the image-pad
// tool's outline); leaves the inverting white pen set.
void DrawAtCursor(const TmpEditObjSet& set, const dova::tools::tool_manager& view,
                  dova::tools::overlay_surface& overlay);

// The working entries on a copy of the board picture, at the set's place
// (its angle not applied), with the cursor cross (text and flag tools).
void DrawPreview(const TmpEditObjSet& set, dova::tools::device_point cursor, const dova::tools::tool_manager& view,
                 dova::tools::overlay_surface& overlay);

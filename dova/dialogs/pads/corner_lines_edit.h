#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/geo_types.h"
#include "dialogs/pads/pad_tool_links.h"

// The corner and centre lines and the outline rectangle without a window:
// the values kept in the settings file, the lines they make around an
// extent and their adds to the board.

// _EDIT_bmp_gbr_add's kinds: a stroked polyline (first pair the width
// twice, then the vertices), a stroked path of arc vertices; a negative
// kind joins the previous add's undo step.
inline constexpr int32_t stroked_polyline = 11;
inline constexpr int32_t stroked_arc_path = 15;
// Its mode: this plus the layer index.
inline constexpr int32_t add_to_layer_mode = 10;

// One add: the kind and what is handed over, pairs of doubles for a
// polyline, arc vertices (the first one's width the line width) for a path.
struct line_add {
    int32_t kind = stroked_polyline;
    std::vector<geo_point> points;
    std::vector<arc_vertex> arcs;

    int32_t count() const { return static_cast<int32_t>(kind == stroked_arc_path ? arcs.size() : points.size()); }
    // The export takes either list through its point pointer.
    const geo_point* data() const {
        return kind == stroked_arc_path ? reinterpret_cast<const geo_point*>(arcs.data()) : points.data();
    }
};

// The selection's or the visible layers' box; empty when it holds nothing
// (boardcore's empty box is +-1e200, or not finite).
bool UsableExtent(const geo_rect& r);

class corner_lines_edit {
public:
    // The values in inches; the switches as the check boxes stand.
    double width = 0.002, distance = 1.0, corner_length = 1.0, centre_length = 0.5;
    bool corners = true, centres = true;
    bool selection_extent = true;  // else the visible layers
    bool frame_only = false;

    void Load(CIni& env);
    void Store(CIni& env) const;

    // The adds around the extent, in order.
    std::vector<line_add> Lines(const geo_rect& extent) const;
};

class outline_rect_edit {
public:
    double width = 0.002, rect_width = 1.0, rect_height = 1.0, radius = 0.2;  // [in]

    void Load(CIni& env);
    void Store(CIni& env) const;

    // The one add centred on the point.
    line_add Outline(geo_point centre) const;
};

// The adds onto the current layer, the first with its own kind and each
// later one joined to it; each after the empty-board rule and followed by
// the undo items.
void AddLines(const pad_tool_links& links, const std::vector<line_add>& adds);

#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "common/geo_types.h"
#include "dialogs/pads/edit_objects.h"

namespace dova::tools {
class StrokeTextWriter;
}

// The chamfer page's corner walk: every corner of the objects being edited
// is numbered, and the corners the user checks are cut straight or rounded
// by the chamfer size. The same walk draws the preview and, collecting,
// builds the outlines that are written back. Lengths are inches.

struct corner_walk {
    // Whether the list row of a corner (0-based, shown one higher) is
    // checked; empty: none is.
    std::function<bool(int32_t row)> checked;
    // "直线角": cut straight; else rounded.
    bool straight = false;
    // Where the preview draws, in board coordinates; empty: nothing drawn.
    std::function<void(geo_point from, geo_point to)> line;
    // The stroke font the numbers are written in; null, or a font without
    // strokes: corners are still counted, no number is drawn.
    dova::tools::StrokeTextWriter* font = nullptr;
    // While set, the corner routines append the outline's nodes here.
    std::vector<arc_vertex>* outline = nullptr;
};

// Walks the entry's corners (rectangle, polygon, curve; a track gives its
// two half circles to the outline), numbering them from counter onwards.
int32_t ChamferEditObjCorners(const TmpEditEntry& entry, int32_t& counter, double size, const corner_walk& walk);

// One corner c between previous point a and next point b: 0 when it cannot
// be rounded (no number), 1 handled, 2 a straight cut collected. treated
// tells whether nodes for it went to the outline.
int32_t ChamferCorner(geo_point c, geo_point a, geo_point b, double size, int32_t& counter, const corner_walk& walk,
                      bool& treated);
int32_t CutCornerStraight(geo_point c, geo_point a, geo_point b, double size, int32_t& counter,
                          const corner_walk& walk, bool& treated);

struct fillet_geometry {
    geo_point centre;
    geo_point on_previous;  // tangent point on the edge towards a
    geo_point on_next;      // tangent point on the edge towards b
    double diameter = 0.0;
};
// The fillet of radius r (limited to half of either edge) in the corner c;
// false when it is under 1e-4 or the corner is nearly straight.
bool FilletCornerGeometry(geo_point c, geo_point a, geo_point b, double r, fillet_geometry& out);

// Counts the corner and writes its number at p, 17/15 x min(max(s, 0.0005),
// 0.015) inch high.
void CornerNumberLabel(geo_point p, double s, int32_t& counter, const corner_walk& walk);

// The result of an apply: one entry per source, each a closed curve with
// its checked corners treated and its own source's tag; a source without
// corners or arcs (a round) comes back as it is. The entries point into
// outlines, so the list is movable, not copyable.
struct chamfered_entries {
    chamfered_entries() = default;
    chamfered_entries(const chamfered_entries&) = delete;
    chamfered_entries& operator=(const chamfered_entries&) = delete;
    chamfered_entries(chamfered_entries&&) = default;
    chamfered_entries& operator=(chamfered_entries&&) = default;

    std::vector<std::vector<arc_vertex>> outlines;
    std::vector<TmpEditEntry> entries;
};

// Walks the set's sources collecting (cornerCount counted anew); nothing
// unless its corner preview is on.
chamfered_entries BuildChamferedEntries(TmpEditObjSet& set, const corner_walk& walk);

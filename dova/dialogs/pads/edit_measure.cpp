/*
 * Measures the entries being edited and picks the editor page from their number and position. One
 * source is measured by its own shape; several are measured by the smallest rectangle around their
 * joint outline, with an upright box beside it for the axis values. Sizes are brought to long side
 * first, and the angle turns by 90 degrees whenever the sides change places. FacingSides uses the
 * same form to see whether two pads stand opposite each other, and ClassifyEditSelection builds on
 * it.
 */
#include "dialogs/pads/edit_measure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "tools/edit_shapes.h"
#include "tools/polygon_geometry.h"

namespace {

using dova::tools::shape_measure;

// A height over width times this counts as the long side.
constexpr double long_side_factor = 1.0001;
// Neighbours within this of a middle value form a run of equal short sides.
constexpr double repeated_side_band = 1e-4;
// Over this many objects a repeated short side is looked for.
constexpr std::size_t repeated_side_min_objects = 5;

// Width the long side, the angle turned with it when the height exceeds it
// by the tolerance.
void long_side_first(shape_measure& m) {
    // The tolerance keeps nearly square shapes from flipping by 90 degrees over rounding. Width 10
    // and height 10.0005 stay as they are, since 10.001 is not below 10.0005; height 12 swaps the
    // sides and adds 90.
    if (m.width * long_side_factor < m.height) {
        std::swap(m.width, m.height);
        m.angle += 90.0;
    }
    m.angle = FoldSizeAngle(m.angle);
}

}  // namespace

double RepeatedShortSide(std::vector<double> sides) {
    std::sort(sides.begin(), sides.end());
    // Every middle value counts, the next-to-last too: a run may end at the
    // largest side.
    for (std::size_t i = 1; i + 1 < sides.size(); ++i)
        if (std::fabs(sides[i - 1] - sides[i]) <= repeated_side_band &&
            std::fabs(sides[i + 1] - sides[i]) <= repeated_side_band)
            return sides[i - 1];
    return 0.0;
}

// Resets just the centre, sides and angle; the first kind, the axis fields and the repeated side
// are written only when found, which is why the caller has to zero them.
int32_t MeasureSelectedEditObjs(const TmpEditObjSet& set, edit_measure& out) {
    out.centre = {};
    out.long_side = out.short_side = out.angle = 0.0;
    out.first_long = out.first_short = 0.0;
    const std::span<const TmpEditEntry> sources = set.Sources();
    if (sources.empty()) return 0;

    shape_measure m;
    const int32_t code = dova::tools::ShapeCenterAndSize(true, sources[0], m);
    if (code != dova::tools::shape_code_none) {
        // Stored before the group branch reuses m, so the first object's sides remain available
        // whatever the whole selection measures.
        long_side_first(m);
        out.first_kind = code;
        out.first_long = m.width;
        out.first_short = m.height;
    }
    int32_t result = code;
    if (sources.size() == 1) {
        shape_measure axis;
        out.axis_code = dova::tools::ShapeCenterAndSize(false, sources[0], axis);
        if (out.axis_code != dova::tools::shape_code_none) {
            out.axis_centre = axis.centre;
            out.axis_width = axis.width;
            out.axis_height = axis.height;
        }
        // The axis values may already be filled in here, while centre, sides and angle stay zero.
        if (code == dova::tools::shape_code_none) return code;
    } else {
        if (sources.size() > repeated_side_min_objects) {
            std::vector<double> sides;
            for (const TmpEditEntry& e : sources) {
                shape_measure s;
                if (dova::tools::ShapeCenterAndSize(true, e, s) == dova::tools::shape_code_none) continue;
                // Takes the shorter side by the same tolerance as long_side_first. Sorted short
                // sides 0.3, 0.3, 0.3, 0.5, 0.6, 0.7 give a repeated side of 0.3.
                sides.push_back(s.width * long_side_factor < s.height ? s.width : s.height);
            }
            if (const double r = RepeatedShortSide(std::move(sides)); r != 0.0) out.repeated_short = r;
        }
        std::vector<geo_point> outline;
        for (const TmpEditEntry& e : sources) dova::tools::ShapeOutlinePoints(e, outline);
        const dova::tools::min_rect rect = dova::tools::MinAreaRect(outline);
        m = {rect.centre, rect.width, rect.height, rect.angle};
        const geo_rect box = dova::tools::PointsBoundingBox(outline);
        // Without outline points there is no box to speak of, so the axis centre and size keep the
        // caller's zeros.
        if (!outline.empty()) {
            out.axis_centre = {(box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2};
            out.axis_width = box.x2 - box.x1;
            out.axis_height = box.y2 - box.y1;
        }
        out.axis_code = dova::tools::shape_code_box;
        result = measure_code_group;
    }
    // No tolerance this time, so long_side is never below short_side. The 10 by 10.0005 shape
    // above thus reports first_long 10 but long_side 10.0005, with the angle turned by 90.
    if (m.width < m.height) {
        std::swap(m.width, m.height);
        m.angle += 90.0;
    }
    out.centre = m.centre;
    out.long_side = m.width;
    out.short_side = m.height;
    out.angle = FoldSizeAngle(m.angle);
    return result;
}

namespace {

// The long-side-first rectangle of size l x s turned by angle about c, closed.
std::array<geo_point, 5> pad_rectangle(geo_point c, double l, double s, double angle) {
    // The first corner is repeated at the end so that side i always runs from point i to i + 1.
    // This corner order fixes the side numbers: 0 at +x, 1 at +y, 2 at -x and 3 at -y, before the
    // turn.
    std::array<geo_point, 5> r{{{l / 2, -s / 2}, {l / 2, s / 2}, {-l / 2, s / 2}, {-l / 2, -s / 2}, {l / 2, -s / 2}}};
    for (geo_point& p : r) p = TurnAndMove(p, angle, c);
    return r;
}

int32_t crossed_side(const std::array<geo_point, 5>& r, geo_point a, geo_point b) {
    for (int32_t i = 0; i < 4; ++i)
        if (dova::tools::SegmentsCross(r[i], r[i + 1], a, b)) return i;
    return -1;
}

}  // namespace

// For two upright pads 2 wide and 1 high, centred at (0, 0) and (0, 3), the centre line leaves the
// first through side 1 and enters the second through side 3, so they face each other. With centres
// only 0.3 apart the line stays inside both and the answer is false.
bool FacingSides(const TmpEditEntry& a, const TmpEditEntry& b, int32_t& side_a, int32_t& side_b) {
    side_a = side_b = -1;
    shape_measure ma, mb;
    if (dova::tools::ShapeCenterAndSize(true, a, ma) == dova::tools::shape_code_none ||
        dova::tools::ShapeCenterAndSize(true, b, mb) == dova::tools::shape_code_none)
        return false;
    long_side_first(ma);
    const double l = ma.width, s = ma.height;
    mb.angle = (mb.width * long_side_factor < mb.height) ? mb.angle + 90.0 : mb.angle;
    mb.angle = FoldSizeAngle(mb.angle);
    side_a = crossed_side(pad_rectangle(ma.centre, l, s, ma.angle), ma.centre, mb.centre);
    side_b = crossed_side(pad_rectangle(mb.centre, l, s, mb.angle), ma.centre, mb.centre);
    return side_a >= 0 && side_b >= 0;
}

int32_t ClassifyEditSelection(const TmpEditObjSet& set) {
    const std::span<const TmpEditEntry> s = set.Sources();
    if (s.size() < 2) return 0;
    // Only a selection of exactly two goes on to the facing test; two that fail it get page 0,
    // like a single object.
    if (s.size() > 2) return 1;
    int32_t a = -1, b = -1;
    return FacingSides(s[0], s[1], a, b) ? 3 : 0;
}

/*
 * Turns edited entries into a shape code plus point data and hands them to a target: the board,
 * the temporary layer or the pad image. shared_shape builds the kinds both forms treat alike, and
 * when it leaves code 0, Emit and add_tmp_edit_obj_1only go on to the kinds they handle
 * themselves. Coordinates are turned about the origin first and moved second, while line widths
 * travel as an extra pair that is neither turned nor moved. The magnitude of an entry's kind picks
 * the shape and its sign gives the polarity. The set functions run this over the working entries
 * at the set's angle.
 */
#include "dialogs/pads/edit_emit.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/tool_manager.h"

namespace {

// _EDIT_bmp_gbr_add's mode for a layer: its row plus this.
constexpr int32_t layer_row_mode_offset = 10;

// A shape ready to send: points, or curve nodes, and its code.
struct emitted {
    std::vector<geo_point> points;
    std::vector<arc_vertex> arcs;
    int32_t code = 0;
    // Nodes win over points when both are there, and count follows the same test, so the two
    // always describe the same array. The pointer is into this object's vectors: it is good until
    // they change or the object goes.
    const void* data() const { return arcs.empty() ? static_cast<const void*>(points.data()) : arcs.data(); }
    int32_t count() const { return static_cast<int32_t>(arcs.empty() ? points.size() : arcs.size()); }
};

// Works on a copy, so the entry's own nodes stay as they were. The arc angles are absolute
// directions, so turning the shape adds the angle to both; the sums are not folded back into one
// turn.
std::vector<arc_vertex> turned_nodes(const TmpEditEntry& o, geo_point offset, double angle) {
    std::vector<arc_vertex> nodes(o.arcs, o.arcs + o.count);
    for (arc_vertex& n : nodes) {
        const geo_point p = TurnAndMove({n.x, n.y}, angle, offset);
        n.x = p.x;
        n.y = p.y;
        n.start_angle += angle;
        n.end_angle += angle;
    }
    return nodes;
}

std::vector<geo_point> turned_points(std::span<const geo_point> points, geo_point offset, double angle) {
    std::vector<geo_point> out;
    // One place more than the points, so that the width pair a track appends does not make the
    // vector grow.
    out.reserve(points.size() + 1);
    for (const geo_point p : points) out.push_back(TurnAndMove(p, angle, offset));
    return out;
}

// The shape of the kinds both forms share; code 0 for none.
emitted shared_shape(const TmpEditEntry& o, geo_point offset, double angle) {
    emitted e;
    // A negative kind is the same shape in the other polarity, so the sign is dropped here and
    // read again when the shape is sent.
    switch (std::abs(o.kind)) {
    case host_kind_round:
        // A circle goes out as its centre and a point on its rim. Centre (10, 20) with size 4
        // gives (10, 20) and (10, 22), and the distance survives the turn.
        e.points = turned_points(std::vector<geo_point>{{o.x1, o.y1}, {o.x1, o.y1 + o.size / 2}}, offset, angle);
        e.code = emit_code_circle;
        break;
    case host_kind_rect:
        // All four corners are turned one by one, since two opposite corners no longer describe
        // the rectangle once it stands at an angle.
        e.points = turned_points(std::vector<geo_point>{{o.x1, o.y1}, {o.x2, o.y1}, {o.x2, o.y2}, {o.x1, o.y2}},
                                 offset, angle);
        e.code = emit_code_polygon;
        break;
    case host_kind_track:
        e.points = turned_points(std::vector<geo_point>{{o.x1, o.y1}, {o.x2, o.y2}}, offset, angle);
        // Appended after the turn on purpose: this is the width, not a place, and turning or
        // moving it would change the line's thickness.
        e.points.push_back({o.size, o.size});
        e.code = emit_code_track;
        break;
    case host_kind_curve:
        // Leaves code 0, which tells both callers that there is nothing to send.
        if (o.arcs == nullptr || o.count < 1) break;
        e.arcs = turned_nodes(o, offset, angle);
        e.code = emit_code_curve;
        break;
    default: break;
    }
    return e;
}

bool has_vertices(const TmpEditEntry& o) { return o.points != nullptr && o.count > 2; }

}  // namespace

void tool_manager_emit_target::AddToBoard(const void* data, int32_t count, int32_t code, bool dark) {
    // Comes before the selected row is read below, because making the layers of an empty board can
    // change which rows there are.
    tools_.MakeLayersOfEmptyBoard();
    // The board reads the drawing polarity while it adds.
    const bool kept = tools_.add_polarity;
    // Set for the length of the add and put back straight after, so the tool manager's own
    // polarity outlives the call. Row 2, for example, is added with mode 12.
    tools_.add_polarity = dark;
    tools_.boardcore()._EDIT_bmp_gbr_add(tools_.work(), tools_.host().SelectedLayerRow() + layer_row_mode_offset,
                                         static_cast<const geo_point*>(data), count, code, dark ? 1 : 0);
    tools_.add_polarity = kept;
    tools_.host().UpdateUndoRedoItems();
}

void tool_manager_emit_target::AddToTmpLayer(int32_t layer_hint, const void* data, int32_t count, int32_t code,
                                             bool dark) {
    tools_.AddShapeToTempLayer(layer_hint, static_cast<const geo_point*>(data), count, code, dark ? 1 : 0);
}

int32_t tool_manager_emit_target::RasterizeToImage(const void* data, int32_t count, int32_t code) {
    dova::tools::image_pad_actions* window = tools_.image_pad_window;
    return window ? window->RasterizeToImage(data, count, code) : -1;
}

// The polarity goes to the board only; the pad image gets the bare shape. Entries that yield no
// shape return 0 before the target is touched, so 0 does not prove that something was drawn.
int32_t Emit(const TmpEditEntry& o, geo_point offset, double angle, bool to_board, edit_emit_target& target) {
    emitted e = shared_shape(o, offset, angle);
    if (e.code == 0) {
        const int32_t k = std::abs(o.kind);
        if (k == host_kind_polygon && has_vertices(o)) {
            e.points = turned_points({o.points, static_cast<std::size_t>(o.count)}, offset, angle);
            e.code = emit_code_polygon;
        } else if (k == host_kind_point_list && o.points != nullptr && o.count > 0) {
            // In a point list the size pair comes first, where a track has it last. Three dots
            // therefore go out as four points, and the count sent includes the pair.
            e.points.push_back({o.size, o.size});
            const std::vector<geo_point> dots = turned_points({o.points, static_cast<std::size_t>(o.count)}, offset, angle);
            e.points.insert(e.points.end(), dots.begin(), dots.end());
            e.code = emit_code_point_list;
        } else {
            return 0;
        }
    }
    if (!to_board) return target.RasterizeToImage(e.data(), e.count(), e.code);
    target.AddToBoard(e.data(), e.count(), e.code, o.kind >= 0);
    return 0;
}

void add_tmp_edit_obj_1only(int32_t layer_hint, const TmpEditEntry& o, geo_point offset, double angle,
                            edit_emit_target& target) {
    emitted e = shared_shape(o, offset, angle);
    const int32_t k = std::abs(o.kind);
    if (e.code == 0) {
        if (k == host_kind_polygon || k == host_kind_place_polygon) {
            // A polygon needs at least three vertices; with fewer the entry is dropped without the
            // trace line that unknown kinds get.
            if (!has_vertices(o)) return;
            e.points = turned_points({o.points, static_cast<std::size_t>(o.count)}, offset, angle);
            e.code = emit_code_polygon;
        } else if (k == host_kind_point_list) {
            // The size pair goes in before the dots are looked at, so an entry without dots is
            // still sent here, as that one pair; Emit sends nothing for it.
            e.points.push_back({o.size, o.size});
            if (o.points != nullptr && o.count > 0) {
                const std::vector<geo_point> dots =
                    turned_points({o.points, static_cast<std::size_t>(o.count)}, offset, angle);
                e.points.insert(e.points.end(), dots.begin(), dots.end());
            }
            e.code = emit_code_point_list;
        } else if (k == host_kind_arc) {
            // Centre turned and moved; diameter kept; both angles turned.
            e.points = {TurnAndMove({o.x1, o.y1}, angle, offset), {o.x2, o.y2}, {o.x3 + angle, o.y3 + angle}};
            e.code = emit_code_arc;
        } else if (k != host_kind_curve) {
            // Curves are kept out of this branch because a curve arrives here just when it has no
            // nodes, which is not an unknown kind.
            std::fputs("error at add_tmp_edit_obj_1only\n", stdout);
            return;
        } else {
            return;  // a curve without nodes
        }
    }
    target.AddToTmpLayer(layer_hint, e.data(), e.count(), e.code, o.kind >= 0);
}

void AddToBoard(const TmpEditObjSet& set, geo_point offset, edit_emit_target& target) {
    for (const TmpEditEntry& e : set.Working()) Emit(e, offset, set.angle, true, target);
}

void AddToTmpLayer(const TmpEditObjSet& set, geo_point offset, int32_t layer_hint, edit_emit_target& target) {
    for (const TmpEditEntry& e : set.Working()) add_tmp_edit_obj_1only(layer_hint, e, offset, set.angle, target);
}

// Each entry's answer replaces the one before, so the caller gets that of the last working entry,
// and 0 when there are none.
int32_t RasterizeToImage(const TmpEditObjSet& set, geo_point offset, edit_emit_target& target) {
    int32_t last = 0;
    for (const TmpEditEntry& e : set.Working()) last = Emit(e, offset, set.angle, false, target);
    return last;
}

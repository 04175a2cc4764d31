/*
 * Draws one LayerFeature onto the host sub-layer its layerRef names. Within its Sets, a Pad is
 * gathered and flashed as a unit, while the children of a Features list are drawn one by one in
 * file order. That order matters: a Location sets the point for the primitive references after it,
 * and this point is handed by reference through the feature and contour readers. Each Pad or
 * feature passes the context's placeability check before any of it reaches the host. Apertures,
 * line widths and fills named by id are looked up in the context, so their dictionaries must have
 * been read by then.
 */
#include "ipc_features.h"

#include <cstdio>
#include <string>
#include <vector>

#include "ipc_poly.h"

namespace dova::ipc {
namespace {

// A reference that comes before any Location flashes at the origin, since the default is 0, 0 and
// placed.
struct location {
    double x = 0, y = 0;
    bool placed = true;  // false after a Location that cannot be placed: nothing flashes there
};

// The two values leave placed at its default of true, so the next readable Location ends the
// skipping begun by a bad one.
location read_location(const xml_element& e) { return {attr_double(e, "x"), attr_double(e, "y")}; }

// The aperture of the entry an element's "id" names; 0 when there is none.
const ipc_aperture_record* referenced_record(const ipc_reader_context& ctx, const xml_element& ref) {
    const std::string* id = attr_text(ref, "id");
    return id ? ctx.record(*id) : nullptr;
}

// 0 stands both for an id without a record and for a record that has no aperture; callers take
// either as nothing to flash.
int32_t referenced_dcode(const ipc_reader_context& ctx, const xml_element& ref) {
    const ipc_aperture_record* r = referenced_record(ctx, ref);
    return r ? r->dcode : 0;
}

bool is_primitive_ref(const xml_element& e) { return is(e, "StandardPrimitiveRef") || is(e, "UserPrimitiveRef"); }

// A pad is placed where its Location says, with the aperture of its
// primitive reference; without either it places nothing.
void read_pad(ipc_reader_context& ctx, void* sub, const xml_element& pad) {
    // The children are only collected in the loop and the flash comes after it, so Xform, Location
    // and reference may stand in any order.
    double rotation = 0;
    bool mirrored = false;
    bool located = false;
    location at;
    const ipc_aperture_record* record = nullptr;
    for_each_child(pad, [&](const xml_element& c) {
        if (is(c, "Xform")) {
            rotation = attr_double(c, "rotation");
            mirrored = attr_flag(c, "mirror");
        } else if (is(c, "Location")) {
            at = read_location(c);
            located = true;
        } else if (is_primitive_ref(c)) {
            // A reference without a usable aperture does not displace an earlier one that has it;
            // among usable ones the last wins.
            if (const ipc_aperture_record* r = referenced_record(ctx, c); r && r->dcode) record = r;
        }
    });
    // Unlike a loose reference in a Features list, a Pad without a Location does not fall back to
    // the origin.
    if (!located || !record) return;
    if (!ctx.flash_pad(sub, record->dcode, at.x, at.y, rotation, mirrored, record->mirror_symmetric))
        std::printf("ipcimport: mirrored pad shape placed unmirrored at %g, %g\r\n", at.x, at.y);
    std::printf("PAD %d \r\n", ++ctx.pads_placed);
}

void stroke(ipc_reader_context& ctx, void* sub, std::vector<geo_point> points, double width) {
    // One point or none is no stroke; leaving here also avoids asking for a round aperture that
    // nothing would use.
    if (points.size() < 2) return;
    ctx.trace(sub, ctx.round_aperture_for_width(width), std::move(points));
}

void read_line(ipc_reader_context& ctx, void* sub, const xml_element& line) {
    stroke(ctx, sub,
           {{attr_double(line, "startX"), attr_double(line, "startY")},
            {attr_double(line, "endX"), attr_double(line, "endY")}},
           ipc_line_width(ctx, line, 0));
}

void read_arc(ipc_reader_context& ctx, void* sub, const xml_element& arc) {
    const double sx = attr_double(arc, "startX"), sy = attr_double(arc, "startY");
    const double ex = attr_double(arc, "endX"), ey = attr_double(arc, "endY");
    ipc_vertex curve;
    curve.x = ex, curve.y = ey;
    curve.cx = attr_double(arc, "centerX"), curve.cy = attr_double(arc, "centerY");
    curve.curve = true;
    curve.clockwise = attr_flag(arc, "clockwise");
    // The flattener takes an arc's radius from its end point, so the plain vertices on both sides
    // hold the exact start and end. With start 10, 0, centre 0, 0 and end 0, 12 counter-clockwise,
    // the arc runs at radius 12 from 12, 0, and the first vertex still begins the stroke at 10, 0.
    const ipc_vertex vertices[] = {{sx, sy, 0, 0, false, false}, curve, {ex, ey, 0, 0, false, false}};
    stroke(ctx, sub, ipc_flatten_vertices(vertices, ipc_chord_tolerance(ctx)), ipc_line_width(ctx, arc, 0));
}

void flash_reference(ipc_reader_context& ctx, void* sub, const xml_element& ref, location at) {
    if (!at.placed) return;
    if (const int32_t dcode = referenced_dcode(ctx, ref)) ctx.flash(sub, dcode, at.x, at.y);
}

// The parts of one region: polygons dark, cut-outs clear; lines and
// polylines are stroked into it.
void read_contour(ipc_reader_context& ctx, void* sub, const xml_element& contour, location& at) {
    // What is drawn up to the end marker belongs to this region, so no path may leave the function
    // between the two marks.
    ctx.region_mark(sub, region_begin_marker);
    for_each_child(contour, [&](const xml_element& c) {
        if (is(c, "Location")) {
            // This writes the caller's location, which therefore stays in force for the features
            // after the contour.
            at = read_location(c);
        } else if (is(c, "Polygon") || is(c, "Cutout")) {
            ctx.region(sub, is(c, "Polygon"), ipc_read_poly_element(ctx, c).points);
        } else if (is(c, "Polyline")) {
            ipc_poly_element poly = ipc_read_poly_element(ctx, c);
            stroke(ctx, sub, std::move(poly.points), poly.line_width);
        } else if (is(c, "Line")) {
            read_line(ctx, sub, c);
        } else if (is_primitive_ref(c)) {
            flash_reference(ctx, sub, c, at);
        }
    });
    ctx.region_mark(sub, region_end_marker);
}

void read_feature(ipc_reader_context& ctx, void* sub, const xml_element& c, location& at) {
    if (is(c, "Location")) {
        at = read_location(c);
    } else if (is(c, "Polyline") || is(c, "Polygon")) {
        ipc_poly_element poly = ipc_read_poly_element(ctx, c);
        // Only a Polygon with a FILL description becomes a region. One without is stroked along
        // its points, and a Polyline is stroked whatever its fill says.
        if (is(c, "Polygon") && poly.filled) ctx.region(sub, true, std::move(poly.points));
        else stroke(ctx, sub, std::move(poly.points), poly.line_width);
    } else if (is(c, "Line")) {
        read_line(ctx, sub, c);
    } else if (is(c, "Arc")) {
        read_arc(ctx, sub, c);
    } else if (is(c, "Contour")) {
        read_contour(ctx, sub, c, at);
    } else if (is_primitive_ref(c)) {
        flash_reference(ctx, sub, c, at);
    } else if (!is(c, "Hexagon")) {
        std::printf("prase_node_EntryStandard :: %s\r\n", c.Value());
    }
}

// A feature with a value that cannot be placed is reported and skipped; a
// Location so skipped places no feature after it until the next one.
void read_features(ipc_reader_context& ctx, void* sub, streamed_element& features, const std::string& where) {
    // Lives for one call, so a Location in one Features list does not carry over to the next.
    location at;
    features.for_each_child([&](streamed_element& c) {
        // A group of features (silkscreen texts and fabrication drawings)
        // drawn as if they stood in the list itself. The nesting is
        // bounded by the depth checked before parsing.
        if (is(c, "UserSpecial")) {
            read_features(ctx, sub, c, where + "/UserSpecial");
            return;
        }
        // Parsing the element whole comes after the group test, so a large UserSpecial is still
        // streamed child by child.
        const xml_element& e = c.whole();
        // The check covers the whole element before drawing starts, so a Contour is either drawn
        // or skipped, never left with an open region.
        if (!ctx.unplaceable(e, c.line(), where)) read_feature(ctx, sub, e, at);
        else if (is(e, "Location")) at.placed = false;
    });
}

}  // namespace

// The layer is looked up before any Set is read, so a feature without a target layer costs no
// parsing of its children.
void ipc_read_layer_feature(ipc_reader_context& ctx, streamed_element& feature) {
    const std::string* ref = attr_text(feature.head(), "layerRef");
    void* sub = ref ? ctx.layer_sub(*ref) : nullptr;
    if (!sub) return;
    // The path shown in reports, such as the step's path followed by
    // /LayerFeature[@layerRef='TOP']/Set; ref is not null here because sub was found through it.
    const std::string where = ctx.step_path + "/LayerFeature[@layerRef='" + *ref + "']/Set";
    feature.for_each_child([&](streamed_element& set) {
        if (!is(set, "Set")) return;
        set.for_each_child([&](streamed_element& c) {
            if (is(c, "Pad")) {
                const xml_element& pad = c.whole();
                if (!ctx.unplaceable(pad, c.line(), where)) read_pad(ctx, sub, pad);
            } else if (is(c, "Features")) {
                read_features(ctx, sub, c, where + "/Features");
            }
        });
    });
}

}  // namespace dova::ipc

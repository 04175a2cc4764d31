// The entity records: which group fills which field, in the units the
// records promise (angles of arcs and inserts to radians).

#include <cmath>
#include <numbers>

#include "dxf_reader_p.h"

namespace dova::dxf::detail {
namespace {

// Multiplying takes degrees to radians, 90 becoming about 1.5708; the MTEXT branch divides by it
// to go back.
constexpr double radians_per_degree = std::numbers::pi / 180.0;

// Groups base+0, base+10, base+20 (10/20/30, 11/21/31, ...) fill a point.
bool point_group(const dxf_group& g, int base, dxf_point& p) {
    // The result tells the caller whether the group was used, so calls can be chained with || or
    // followed by other tests. A coordinate whose group never comes keeps the value the point had
    // before.
    if (g.code == base) p.x = g.real;
    else if (g.code == base + 10) p.y = g.real;
    else if (g.code == base + 20) p.z = g.real;
    else return false;
    return true;
}

int32_t as_int(const dxf_group& g) { return static_cast<int32_t>(g.integer); }

// Records that may follow a POLYLINE whose SEQEND is missing.
bool ends_vertex_list(std::string_view name) {
    // VERTEX and SEQEND are left out because read_polyline handles them before it asks. A kind
    // that read_entity learns to read belongs here too: otherwise, after a POLYLINE without
    // SEQEND, its record would be passed over instead of ending the list.
    static constexpr std::string_view known[] = {
        "ENDSEC", "ENDBLK", "EOF", "SECTION", "BLOCK", "POINT", "LINE", "RAY", "XLINE", "ARC", "CIRCLE",
        "ELLIPSE", "LWPOLYLINE", "POLYLINE", "SPLINE", "INSERT", "TRACE", "3DFACE", "SOLID", "MTEXT", "TEXT",
        "HATCH", "DIMENSION", "LEADER", "VIEWPORT", "IMAGE", "ATTRIB", "MLINE", "REGION", "3DSOLID", "BODY",
        "TOLERANCE", "WIPEOUT", "SHAPE", "ATTDEF", "MLEADER", "MULTILEADER", "OLE2FRAME", "OLEFRAME", "HELIX",
        "LIGHT", "MESH", "SURFACE", "ACAD_TABLE", "UNDERLAY", "PDFUNDERLAY", "DWFUNDERLAY", "DGNUNDERLAY",
    };
    for (const auto k : known)
        if (k == name) return true;
    return false;
}

}  // namespace

// A branch typically fills a local record through a callback that entity_groups runs on the
// groups, then hands it to out_. If entity_groups fails, false is returned before that call, so a
// half-filled record is not delivered. True means the record was delivered or passed over. The
// text behind kind has to stay readable throughout, since some branches compare it again after the
// groups are read.
bool reader::read_entity(std::string_view kind) {
    if (kind == "LINE") {
        dxf_line e;
        if (!entity_groups(e, [&](const dxf_group& g) {
                if (!point_group(g, 10, e.start)) point_group(g, 11, e.end);
            }))
            return false;
        out_.add_line(e);
    } else if (kind == "CIRCLE") {
        dxf_circle e;
        if (!entity_groups(e, [&](const dxf_group& g) {
                if (!point_group(g, 10, e.centre) && g.code == 40) e.radius = g.real;
            }))
            return false;
        out_.add_circle(e);
    } else if (kind == "ARC") {
        dxf_arc e;
        if (!entity_groups(e, [&](const dxf_group& g) {
                if (point_group(g, 10, e.centre)) return;
                if (g.code == 40) e.radius = g.real;
                else if (g.code == 50) e.start_angle = g.real * radians_per_degree;
                else if (g.code == 51) e.end_angle = g.real * radians_per_degree;
            }))
            return false;
        out_.add_arc(e);
    } else if (kind == "LWPOLYLINE") {
        dxf_lwpolyline e;
        if (!entity_groups(e, [&](const dxf_group& g) {
                switch (g.code) {
                case 70: e.flags = as_int(g); break;
                case 43: e.width = g.real; break;
                case 38: e.elevation = g.real; break;
                // Each 10 starts a vertex; the count of group 90 is not
                // trusted, the list grows as vertices arrive.
                case 10: e.vertices.push_back({g.real, 0.0, 0.0, 0.0, 0.0}); break;
                default:
                    // These groups go to the vertex that the last 10 started; before the first 10
                    // there is none, and back() on an empty list is undefined. So 10=1, 20=2,
                    // 42=0.5, 10=4, 20=6 gives (1, 2) with bulge 0.5 and (4, 6) with bulge 0.
                    if (e.vertices.empty()) break;
                    if (g.code == 20) e.vertices.back().y = g.real;
                    else if (g.code == 40) e.vertices.back().start_width = g.real;
                    else if (g.code == 41) e.vertices.back().end_width = g.real;
                    else if (g.code == 42) e.vertices.back().bulge = g.real;
                    break;
                }
            }))
            return false;
        out_.add_lwpolyline(e);
    } else if (kind == "POLYLINE") {
        return read_polyline();
    } else if (kind == "TEXT") {
        dxf_text e;
        if (!entity_groups(e, [&](const dxf_group& g) {
                if (point_group(g, 10, e.insertion) || point_group(g, 11, e.alignment)) return;
                switch (g.code) {
                case 1: e.text = text(g); break;
                case 7: e.style = text(g); break;
                case 40: e.height = g.real; break;
                case 41: e.width_factor = g.real; break;
                // Text angles stay in degrees here and in MTEXT, while ARC and INSERT angles are
                // turned into radians.
                case 50: e.angle = g.real; break;
                case 51: e.oblique = g.real; break;
                case 71: e.generation = as_int(g); break;
                case 72: e.align_h = as_int(g); break;
                case 73: e.align_v = as_int(g); break;
                default: break;
                }
            }))
            return false;
        out_.add_text(e);
    } else if (kind == "MTEXT") {
        dxf_mtext e;
        // Chunks are joined as bytes and decoded once: a chunk may end in
        // the middle of a two-byte character.
        std::string raw_chunks, raw_last;
        dxf_point direction;
        bool has_direction = false;
        if (!entity_groups(e, [&](const dxf_group& g) {
                if (point_group(g, 10, e.insertion)) return;
                if (point_group(g, 11, direction)) {
                    has_direction = true;
                    return;
                }
                switch (g.code) {
                // Group 1 is held apart so that it ends up last wherever it stands in the record:
                // 3="AB", 1="EF", 3="CD" is joined as "ABCDEF".
                case 1: raw_last.append(g.text); break;
                case 3: raw_chunks.append(g.text); break;
                case 7: e.style = text(g); break;
                case 40: e.height = g.real; break;
                case 41: e.reference_width = g.real; break;
                case 44: e.line_spacing = g.real; break;
                case 50: e.angle = g.real; break;
                case 71: e.attachment = as_int(g); break;
                case 72: e.direction = as_int(g); break;
                default: break;
                }
            }))
            return false;
        // Applied after the groups, so a direction vector beats group 50 whichever comes first.
        // Only x and y count: (0, 2) gives 90 degrees, (1, -1) gives -45.
        if (has_direction) e.angle = std::atan2(direction.y, direction.x) / radians_per_degree;
        raw_chunks += raw_last;
        e.text = decoder_.decode(raw_chunks);
        out_.add_mtext(e);
    } else if (kind == "INSERT") {
        dxf_insert e;
        if (!entity_groups(e, [&](const dxf_group& g) {
                if (point_group(g, 10, e.insertion)) return;
                switch (g.code) {
                case 2: e.block = text(g); break;
                case 41: e.scale_x = g.real; break;
                case 42: e.scale_y = g.real; break;
                case 43: e.scale_z = g.real; break;
                case 50: e.rotation = g.real * radians_per_degree; break;
                case 70: e.columns = as_int(g); break;
                case 71: e.rows = as_int(g); break;
                case 44: e.column_spacing = g.real; break;
                case 45: e.row_spacing = g.real; break;
                default: break;
                }
            }))
            return false;
        out_.add_insert(e);
    } else if (kind == "SOLID" || kind == "TRACE" || kind == "3DFACE") {
        dxf_3dface e;
        bool has_fourth = false;
        if (!entity_groups(e, [&](const dxf_group& g) {
                // Corner i takes groups 10+i, 20+i and 30+i, so i = 3 answers to 13, 23 and 33,
                // and one of these is enough to mark the fourth corner as given.
                for (int i = 0; i < 4; ++i)
                    if (point_group(g, 10 + i, e.corners[i])) {
                        has_fourth = has_fourth || i == 3;
                        return;
                    }
                if (g.code == 70) e.invisible_edges = as_int(g);
            }))
            return false;
        // With three corners the shape is a triangle, and repeating the third makes the side
        // between them zero long. This waits until the groups are read, because corner 2 may be
        // incomplete before.
        if (!has_fourth) e.corners[3] = e.corners[2];
        if (kind == "SOLID") out_.add_solid(static_cast<const dxf_solid&>(e));
        else if (kind == "TRACE") {
            dxf_trace t;
            // A dxf_3dface is not a dxf_trace, so its dxf_solid part is copied into a new one.
            static_cast<dxf_solid&>(t) = e;
            out_.add_trace(t);
        } else out_.add_3dface(e);
    } else if (kind == "ELLIPSE") {
        dxf_ellipse e;
        if (!entity_groups(e, [&](const dxf_group& g) {
                if (point_group(g, 10, e.centre) || point_group(g, 11, e.major_axis)) return;
                // Ellipse parameters 41 and 42 are already radians in DXF, so they are stored
                // without the factor that ARC needs.
                if (g.code == 40) e.ratio = g.real;
                else if (g.code == 41) e.start_param = g.real;
                else if (g.code == 42) e.end_param = g.real;
            }))
            return false;
        out_.add_ellipse(e);
    } else if (kind == "SPLINE") {
        dxf_spline e;
        if (!entity_groups(e, [&](const dxf_group& g) {
                switch (g.code) {
                case 70: e.flags = as_int(g); break;
                case 71: e.degree = as_int(g); break;
                case 40: e.knots.push_back(g.real); break;
                case 41: e.weights.push_back(g.real); break;
                case 10: e.control_points.push_back({g.real, 0.0, 0.0}); break;
                case 11: e.fit_points.push_back({g.real, 0.0, 0.0}); break;
                case 20:
                case 30:
                    // Case 10 has already claimed the x group, so point_group sets only y from 20
                    // or z from 30 on the newest point: 10=1, 20=2, 30=3 becomes (1, 2, 3). A 20
                    // or 30 before the first 10 is dropped.
                    if (!e.control_points.empty()) point_group(g, 10, e.control_points.back());
                    break;
                case 21:
                case 31:
                    if (!e.fit_points.empty()) point_group(g, 11, e.fit_points.back());
                    break;
                default: break;
                }
            }))
            return false;
        out_.add_spline(e);
    } else if (kind == "POINT") {
        dxf_point_entity e;
        if (!entity_groups(e, [&](const dxf_group& g) { point_group(g, 10, e.position); })) return false;
        out_.add_point(e);
    } else if (kind == "RAY" || kind == "XLINE") {
        dxf_xline e;
        if (!entity_groups(e, [&](const dxf_group& g) {
                if (!point_group(g, 10, e.base)) point_group(g, 11, e.direction);
            }))
            return false;
        // Both kinds share one record, so the call made here is what tells the receiver whether
        // the line runs one way or both.
        if (kind == "RAY") out_.add_ray(e);
        else out_.add_xline(e);
    } else if (kind == "HATCH") {
        return read_hatch();
    } else if (kind == "VERTEX" || kind == "SEQEND" || kind == "ATTRIB") {
        // Parts of a POLYLINE or an INSERT, not entities of their own; a
        // stray one is passed over.
        return skip_record();
    } else {
        dxf_other_entity e;
        e.kind = std::string(kind);
        if (!entity_groups(e, [](const dxf_group&) {})) return false;
        out_.add_other(e);
    }
    return true;
}

// Reads the POLYLINE record, then the VERTEX records behind it, and delivers one dxf_polyline with
// its vertices in file order. SEQEND closes the list, a known record closes it and is given back,
// and another record is skipped.
bool reader::read_polyline() {
    dxf_polyline e;
    if (!entity_groups(e, [&](const dxf_group& g) {
            if (point_group(g, 10, e.elevation)) return;
            if (g.code == 70) e.flags = as_int(g);
            else if (g.code == 40) e.start_width = g.real;
            else if (g.code == 41) e.end_width = g.real;
        }))
        return false;
    // The vertices follow as records of their own up to SEQEND. A polyline
    // cut short by another entity ends there and keeps what it gathered.
    while (source_.next()) {
        const std::string_view name = record_name(source_.group());
        if (name == "VERTEX") {
            dxf_vertex v;
            // entity_groups needs a record to fill, but this one is thrown away: the common fields
            // that count are the polyline's.
            dxf_entity_common vertex_common;
            if (!entity_groups(vertex_common, [&](const dxf_group& g) {
                    if (point_group(g, 10, v.position)) return;
                    switch (g.code) {
                    case 40: v.start_width = g.real; break;
                    case 41: v.end_width = g.real; break;
                    case 42: v.bulge = g.real; break;
                    case 70: v.flags = as_int(g); break;
                    case 71:
                    // Groups 71 to 74 land in indices 0 to 3, so 73 goes to indices[2].
                    case 72:
                    case 73:
                    case 74: v.indices[g.code - 71] = as_int(g); break;
                    default: break;
                    }
                }))
                return false;
            e.vertices.push_back(v);
            continue;
        }
        if (name == "SEQEND") {
            // SEQEND's own groups have to be consumed before returning, or the caller would meet
            // them where it expects the next record.
            if (!skip_record()) return false;
        } else if (!ends_vertex_list(name)) {
            // A record no drawing has (a name cut short, say) is passed over;
            // only a known one ends the list early.
            if (!skip_record()) return false;
            continue;
        } else {
            // The group that names the next record goes back to the source, so the caller's next
            // read finds that entity or ENDSEC instead of losing it.
            source_.push_back();
        }
        out_.add_polyline(e);
        return true;
    }
    // The source ran out with no record to close the list: the polyline is not delivered, whatever
    // vertices it had.
    return false;
}

}  // namespace dova::dxf::detail

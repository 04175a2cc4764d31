#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The records the DXF reader hands over: the header, layers, blocks and the
// entities cadimport converts, with the fields it reads.
//
// Units and conventions, the same as the reader library the importer was
// designed against, so its conversion rules apply unchanged:
// - coordinates are the entity's own, as stored: no extrusion (object
//   coordinate system) is applied, the importer mirrors what it must;
// - ARC start and end angles and INSERT rotation are radians; ELLIPSE
//   parameters are radians as stored; TEXT and MTEXT angles are degrees;
// - every text is UTF-8: decoded from the header's code page in files before
//   AC1021, with "\U+XXXX" escapes resolved. MTEXT format codes ("\P",
//   "{\f...;}", "%%d") are left in the text for the importer.
namespace dova::dxf {

struct dxf_point {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    bool operator==(const dxf_point&) const = default;
};

// Fields every entity carries.
struct dxf_entity_common {
    std::string layer;                  // group 8
    std::string handle;                 // group 5
    std::string line_type;              // group 6, empty: by layer
    double line_type_scale = 1.0;       // group 48
    int32_t colour = 256;               // group 62, 256: by layer
    bool paper_space = false;           // group 67 = 1
    dxf_point extrusion{0.0, 0.0, 1.0}; // groups 210, 220, 230
};

// ---- header and tables ----------------------------------------------------

// One header variable ($NAME), with the value of each kind that it gave.
struct dxf_header_variable {
    std::string name;       // with its "$"
    int code = 0;           // group code of its first value
    std::string text;       // string values
    int64_t integer = 0;    // integer values
    double real = 0.0;      // real values (a point's x goes to point)
    dxf_point point;        // point values, groups 10/20/30
};

struct dxf_header {
    std::vector<dxf_header_variable> variables;  // in file order

    const dxf_header_variable* find(std::string_view name) const;
    std::optional<int64_t> integer(std::string_view name) const;
    std::optional<std::string> text(std::string_view name) const;
};

struct dxf_layer {
    std::string name;                     // group 2
    int32_t colour = 7;                   // group 62; negative: switched off
    int32_t flags = 0;                    // group 70 of the entry: 1 frozen, 4 locked
    std::string line_type = "CONTINUOUS"; // group 6
};

// An LTYPE entry: its dash pattern [drawing units], one element per group
// 49 in order: a dash when positive, a gap when negative, a dot when 0.
// Empty for a solid line.
struct dxf_line_type {
    std::string name;             // group 2
    std::vector<double> pattern;  // groups 49, at most dxf_max_pattern_elements
};
// More elements than any line type has; further ones are passed over.
inline constexpr std::size_t dxf_max_pattern_elements = 64;

struct dxf_block {
    std::string name;    // group 2
    int32_t flags = 0;   // group 70
    dxf_point base;      // groups 10/20/30
    std::string layer;   // group 8
};

// ---- entities -------------------------------------------------------------

struct dxf_point_entity : dxf_entity_common {
    static constexpr std::string_view kind = "POINT";
    dxf_point position;
};

struct dxf_line : dxf_entity_common {
    static constexpr std::string_view kind = "LINE";
    dxf_point start;  // base point, groups 10/20/30
    dxf_point end;    // second point, groups 11/21/31
};

// RAY and XLINE: a base point and a direction.
struct dxf_ray : dxf_entity_common {
    static constexpr std::string_view kind = "RAY";
    dxf_point base;
    dxf_point direction;
};
struct dxf_xline : dxf_ray {
    static constexpr std::string_view kind = "XLINE";
};

struct dxf_circle : dxf_entity_common {
    static constexpr std::string_view kind = "CIRCLE";
    dxf_point centre;
    double radius = 0.0;
};

struct dxf_arc : dxf_entity_common {
    static constexpr std::string_view kind = "ARC";
    dxf_point centre;
    double radius = 0.0;
    double start_angle = 0.0;  // [radians]
    double end_angle = 0.0;    // [radians]
    bool counter_clockwise = true;  // always so for ARC entities
};

struct dxf_ellipse : dxf_entity_common {
    static constexpr std::string_view kind = "ELLIPSE";
    dxf_point centre;
    dxf_point major_axis;  // end point of the major axis, relative to the centre
    double ratio = 1.0;    // minor to major axis
    double start_param = 0.0;                   // [radians]
    double end_param = 6.283185307179586;       // [radians], a full turn by default
    bool counter_clockwise = true;
};

struct dxf_lw_vertex {
    double x = 0.0;
    double y = 0.0;
    double start_width = 0.0;
    double end_width = 0.0;
    double bulge = 0.0;
};

struct dxf_lwpolyline : dxf_entity_common {
    static constexpr std::string_view kind = "LWPOLYLINE";
    int32_t flags = 0;            // 1 closed, 128 plinegen
    double width = 0.0;           // constant width, group 43
    double elevation = 0.0;       // group 38
    std::vector<dxf_lw_vertex> vertices;
};

struct dxf_vertex {
    dxf_point position;
    double start_width = 0.0;
    double end_width = 0.0;
    double bulge = 0.0;
    int32_t flags = 0;                 // 128: a polyface face record
    int32_t indices[4] = {0, 0, 0, 0}; // groups 71 to 74, face records' vertex numbers
};

// An old-style POLYLINE with the VERTEX records up to its SEQEND.
struct dxf_polyline : dxf_entity_common {
    static constexpr std::string_view kind = "POLYLINE";
    int32_t flags = 0;            // 1 closed, 8 3D, 16 mesh, 64 polyface
    double start_width = 0.0;     // default start width, group 40
    double end_width = 0.0;       // default end width, group 41
    dxf_point elevation;          // groups 10/20/30
    std::vector<dxf_vertex> vertices;
};

struct dxf_spline : dxf_entity_common {
    static constexpr std::string_view kind = "SPLINE";
    int32_t flags = 0;  // 1 closed, 2 periodic, 4 rational, 8 planar
    int32_t degree = 0;
    std::vector<double> knots;             // in file order
    std::vector<double> weights;
    std::vector<dxf_point> control_points; // in file order
    std::vector<dxf_point> fit_points;
};

// SOLID, TRACE and 3DFACE: four corners. The extrusion's z (group 230) of a
// SOLID tells whether it is mirrored.
struct dxf_solid : dxf_entity_common {
    static constexpr std::string_view kind = "SOLID";
    dxf_point corners[4];  // a missing fourth corner equals the third
};
struct dxf_trace : dxf_solid {
    static constexpr std::string_view kind = "TRACE";
};
struct dxf_3dface : dxf_solid {
    static constexpr std::string_view kind = "3DFACE";
    int32_t invisible_edges = 0;  // group 70
};

struct dxf_text : dxf_entity_common {
    static constexpr std::string_view kind = "TEXT";
    dxf_point insertion;            // groups 10/20/30
    dxf_point alignment;            // groups 11/21/31
    double height = 0.0;
    double angle = 0.0;             // [degrees]
    double width_factor = 1.0;
    double oblique = 0.0;           // [degrees]
    std::string style = "STANDARD";
    int32_t generation = 0;         // 2 backwards, 4 upside down
    int32_t align_h = 0;            // group 72
    int32_t align_v = 0;            // group 73
    std::string text;
};

struct dxf_mtext : dxf_entity_common {
    static constexpr std::string_view kind = "MTEXT";
    dxf_point insertion;
    double height = 0.0;
    // [degrees]: from the x-axis direction (groups 11/21) when the entity
    // gives one, else group 50.
    double angle = 0.0;
    double reference_width = 0.0;   // group 41
    double line_spacing = 1.0;      // group 44
    int32_t attachment = 1;         // group 71
    int32_t direction = 1;          // group 72
    std::string style = "STANDARD";
    std::string text;               // the group-3 chunks in order, then group 1
};

struct dxf_insert : dxf_entity_common {
    static constexpr std::string_view kind = "INSERT";
    std::string block;
    dxf_point insertion;
    double scale_x = 1.0;
    double scale_y = 1.0;
    double scale_z = 1.0;
    double rotation = 0.0;          // [radians]
    int32_t columns = 1;
    int32_t rows = 1;
    double column_spacing = 0.0;
    double row_spacing = 0.0;
};

// A HATCH is read and kept, boundaries included: the importer fills a solid
// one and draws the boundary of a pattern one.
struct dxf_hatch_edge {
    enum class edge_kind { line = 1, arc = 2, ellipse = 3, spline = 4 };
    edge_kind type = edge_kind::line;
    dxf_point start;            // line start, arc or ellipse centre (x, y)
    dxf_point end;              // line end, ellipse major axis end (relative)
    double radius = 0.0;        // arc radius; ellipse ratio of minor to major
    double start_angle = 0.0;   // [degrees] as stored
    double end_angle = 0.0;     // [degrees] as stored
    bool counter_clockwise = true;
    // spline edges
    int32_t degree = 0;
    std::vector<double> knots;
    std::vector<dxf_point> control_points;
    std::vector<double> weights;
    std::vector<dxf_point> fit_points;
};

struct dxf_hatch_loop {
    int32_t type = 0;              // group 92: 2 polyline, 1 external, 16 outermost
    bool closed = false;           // polyline loops, group 73
    std::vector<dxf_lw_vertex> vertices;  // polyline loops: x, y, bulge
    std::vector<dxf_hatch_edge> edges;    // edge loops
    bool is_polyline() const { return (type & 2) != 0; }
};

struct dxf_hatch : dxf_entity_common {
    static constexpr std::string_view kind = "HATCH";
    std::string pattern;           // group 2
    bool solid = false;            // group 70
    bool associative = false;      // group 71
    int32_t style = 0;             // group 75
    int32_t pattern_type = 1;      // group 76
    double pattern_angle = 0.0;    // group 52 [degrees]
    double pattern_scale = 1.0;    // group 41
    dxf_point elevation;           // groups 10/20/30 before the loops
    std::vector<dxf_hatch_loop> loops;
    std::vector<dxf_point> seeds;
};

// Entities cadimport reads but draws nothing of (dimensions, leaders,
// viewports, images) and kinds this reader does not know: only their kind
// and common fields are kept.
struct dxf_other_entity : dxf_entity_common {
    std::string kind;  // the name of group 0, e.g. "DIMENSION"
};

}  // namespace dova::dxf

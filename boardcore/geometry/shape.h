#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <utility>
#include <vector>

#include "common/geo_types.h"
#include "common/shape_records.h"

namespace dova::boardcore {

struct outline_edit_state;
class Tbase_shapeEx;

// Shape values of the geometry kernel. A shape is a type code and one payload
// record (common/shape_records.h) that the shape owns; payloads of paths own
// their point or vertex arrays. Lengths in inches, angles in degrees
// counter-clockwise from +x.

template <class T> struct shape_payload_code;
template <> struct shape_payload_code<geo_point> { static constexpr int32_t value = SHAPE_POINT; };
template <> struct shape_payload_code<geo_rect> { static constexpr int32_t value = SHAPE_RECT; };
template <> struct shape_payload_code<shape_center_rect> { static constexpr int32_t value = SHAPE_CENTER_RECT; };
template <> struct shape_payload_code<shape_circle> { static constexpr int32_t value = SHAPE_CIRCLE; };
template <> struct shape_payload_code<shape_track> { static constexpr int32_t value = SHAPE_TRACK; };
template <> struct shape_payload_code<shape_arc> { static constexpr int32_t value = SHAPE_ARC; };
template <> struct shape_payload_code<shape_polyline> { static constexpr int32_t value = SHAPE_POLYLINE; };
template <> struct shape_payload_code<shape_polygon> { static constexpr int32_t value = SHAPE_POLYGON; };
template <> struct shape_payload_code<shape_arc_polyline> { static constexpr int32_t value = SHAPE_ARC_POLYLINE; };
template <> struct shape_payload_code<shape_arc_polygon> { static constexpr int32_t value = SHAPE_ARC_POLYGON; };

// Two shape values agree when they differ by at most this much [in or deg].
inline constexpr double shape_equal_tolerance = 1e-5;

// The (type, payload) pair that a Tbase_shape and every entry of a shape list
// hold: one owning value with exactly the layout of shape_entry, so the pair
// can be handed to the drawing library unchanged. Move-only; duplicates are
// made explicitly (clone, the copy transforms).
class shape_value {
public:
    shape_value() = default;
    ~shape_value() { clear(); }
    shape_value(shape_value&& other) noexcept : entry_(other.entry_) { other.entry_ = {}; }
    shape_value& operator=(shape_value&& other) noexcept;
    shape_value(const shape_value&) = delete;
    shape_value& operator=(const shape_value&) = delete;

    int32_t type() const { return entry_.type; }
    const void* payload() const { return entry_.payload; }
    bool has_payload() const { return entry_.payload != nullptr; }
    // The pair as the drawing library receives it; still owned by this value.
    const shape_entry& entry() const { return entry_; }

    // The payload as T, or null when the shape is of another type or empty.
    template <class T> T* payload_as() {
        return entry_.type == shape_payload_code<T>::value ? static_cast<T*>(entry_.payload) : nullptr;
    }
    template <class T> const T* payload_as() const {
        return entry_.type == shape_payload_code<T>::value ? static_cast<const T*>(entry_.payload) : nullptr;
    }

    // Frees the payload and its array; the shape becomes empty (type 0).
    void clear();
    // Gives up the pair without freeing it: for entries lent by another owner.
    shape_entry release();
    // A value holding the given pair as its own. For entries lent by another
    // owner: the holder must release() it instead of letting it free the payload.
    static shape_value from_entry(const shape_entry& e) {
        shape_value v;
        v.entry_ = e;
        return v;
    }
    // An exact, independent copy.
    shape_value clone() const;
    // The bytes (and alignment) of the payload when it is one record without
    // arrays (a point, rectangle, circle, track or arc); 0 for other shapes
    // and a shape without payload.
    std::size_t single_record_bytes() const;
    static constexpr std::size_t single_record_align = alignof(double);
    // The same copy, for a shape whose payload is one record, with that
    // record placed at room: single_record_bytes() bytes taken from a piece
    // of a large page (common/large_page_pieces.h) for this copy alone. The
    // copy gives the piece back where it would free its payload, whatever
    // value it has moved to by then.
    shape_value clone_into_piece(void* room) const;

    // Setters replace whatever the shape held; arrays are copied and a count
    // below 1 makes an empty array.
    bool set_point(geo_point p);
    bool set_rect(const geo_rect& r);
    bool set_center_rect(geo_point centre, double width, double height);
    bool set_circle(geo_point centre, double diameter);
    bool set_track(double w, double h, geo_point start, geo_point end, int32_t rect_pen);
    // start and end are swapped when start > end.
    bool set_arc(double width, geo_point centre, double diameter, double start, double end);
    bool set_polygon(const geo_point* points, int32_t count);
    bool set_arc_polygon(const arc_vertex* vertices, int32_t count);
    // These two refuse (false, nothing changed) when the shape holds a payload.
    bool set_polyline(const geo_point* points, int32_t count, double width, int32_t rect_pen, double height);
    bool set_arc_polyline(const arc_vertex* vertices, int32_t count, double width);

    // Same type and every value within shape_equal_tolerance, index by index.
    // A shape with a payload never equals one without.
    bool equals(const shape_value& other) const;
    // Groups shapes by type and size before matching.
    double get_sort_key() const;

    // Transforms about the origin, angles in degrees counter-clockwise;
    // coordinates are rotated only above 1e-5 degrees. Rotation turns
    // rectangles, centred rectangles and rectangular-pen tracks (and two-point
    // rectangular-pen polylines) into polygons: the pen turns with the shape.
    void rotate(double angle);
    void mirror_x();  // x becomes -x
    void mirror_y();  // y becomes -y
    void move_by(geo_point offset);
    void scale_xy(double sx, double sy);
    // A transformed copy for types 3 to 11, written only into a dest without
    // payload. The rotated copy is this shape rotated, except that an arc
    // polygon comes out as the polygon of its flattened path.
    void copy_rotated_to(double angle, shape_value& dest) const;
    void copy_moved_to(geo_point offset, shape_value& dest) const;
    // Whether this shape is other moved by offset (this minus other). Neither
    // shape is changed. Arc polylines are never moved copies.
    bool is_moved_copy_of(const shape_value& other, geo_point& offset) const;
    bool is_moved_copy_of_loose(const shape_value& other, geo_point& offset) const;
    bool equals_moved_by(const shape_value& other, geo_point offset) const;

    // Boxes (min x, min y, max x, max y); the empty box for a shape without
    // payload. A rectangle stored with reversed corners is normalised here.
    geo_rect get_bounds() const;           // including the stroke
    geo_rect get_geometry_bounds() const;  // the cached box of trace items
    // The box of the shape rotated about the origin, stroke included; a point
    // gets the empty box.
    geo_rect get_rotated_bounds(double angle) const;
    // Hit tests; the rotated forms test this shape as rotate() would leave it.
    bool contains_point(geo_point p) const;
    bool contains_point_rotated(geo_point p, double angle) const;
    bool touches_rect(const geo_rect& r) const;
    bool touches_rect_rotated(const geo_rect& r, double angle) const;

    // Measures (geometry/shape_measures.h has the pad parameters). Arc paths
    // are flattened adaptively; stroked arcs by whole degrees.
    // Outline points of the filled area, not closed; a stroked arc gives its
    // centre line and a polyline of other than two points its vertices.
    void get_outline_points(std::vector<geo_point>& out) const;
    // Centre-line points of tracks, arcs and polylines; nothing for others.
    void get_path_points(std::vector<geo_point>& out) const;
    double get_perimeter() const;
    double get_area() const;
    // Direction of a track, 90 for an upright centred rectangle, the first
    // edge of a four-point rectangular polygon; 0 otherwise.
    double get_main_angle() const;
    // Five records: centre; size (larger, smaller); angle, area; kind code
    // twice; a third value and the perimeter or length. Nothing for a point
    // or a shape without payload.
    void get_measure_values(std::vector<geo_point>& out) const;
    // The segment AB touches the shape (strokes by their width).
    bool hits_segment(geo_point a, geo_point b) const;
    // Size of a pad primitive; false (not rectangular, both sides the
    // smaller side of the box) for anything else.
    bool get_pad_size(bool& is_rectangular, double& width, double& height) const;
    // Centre line of a round-pen stroke (appended); returns its width, 0 and
    // nothing appended for other shapes.
    double get_stroke_path(std::vector<geo_point>& out) const;
    // The outline of shapes whose outline is a polygon (appended): rectangles
    // closed (5 points), the swept outlines of rectangular pens (one per
    // polyline segment), polygons as stored, arc polygons flattened.
    void get_polygon_points(std::vector<geo_point>& out) const;

    // Outline vertex editing (geometry/outline_edit.h): picks fill result
    // (which must be empty) and the state and set the edit index; place
    // phases (index >= 0) change this shape, the preview of the pick.
    bool edit_delete_vertex(geo_point cursor, double tolerance, shape_value& result) const;
    bool edit_add_vertex(geo_point cursor, double tolerance, shape_value& result, outline_edit_state& state);
    bool edit_move_vertex(geo_point cursor, double tolerance, shape_value& result, outline_edit_state& state) const;
    bool edit_move_edge(geo_point cursor, double tolerance, shape_value& result, outline_edit_state& state);
    bool edit_edge_to_arc(geo_point cursor, double tolerance, shape_value& result, outline_edit_state& state);
    // Conversions (geometry/shape_convert.cpp). to_region: strokes and simple
    // shapes become the region they cover (a wide path only where that is one
    // outline without holes; paths whose outline overlaps itself need the
    // union of the installed polygon operations); to_outline_stroke (kind:
    // type - 3): a zero-width path along the outline; others stay.
    // fit_arcs_to: a polyline, polygon or arc polygon fitted with arcs into
    // out (any shape out held is freed); false and out untouched when
    // nothing was fitted.
    void to_region();
    void to_outline_stroke(int32_t kind);
    bool fit_arcs_to(shape_value& out) const;

    // Shape records of the document files. The writers report a failed stream.
    bool write(std::ostream& out) const;
    // Replaces the shape by the next record. A damaged, truncated or unknown
    // record leaves the shape empty and returns false.
    bool read(std::istream& in);
    bool write_flat(std::ostream& out) const;

    // Size changes in place (geometry/grow_shrink.cpp). delta changes the
    // full size (diameter, stroke width, each rectangle side), so outlines
    // move by delta/2; polygons and arc polygons are offset through the
    // installed polygon operations (geometry/polygon_operations.h) and keep
    // the outer contour of largest area. Shrinking never goes below zero
    // size; a point loses its payload. shrink returns the other outer
    // contours of such an offset, the pieces the shrink split off, as
    // polygons and arc polygons in the order computed; nothing for other
    // shapes.
    void grow(double delta);
    std::vector<shape_value> shrink(double delta);
    // Two opposite sides of a centred rectangle, a four-point rectangle
    // polygon or a track move inward by d: narrow the smaller dimension
    // (a track's width), shorten the larger one (a track at both ends).
    void narrow(double d);
    void shorten(double d);

    // Contours (geometry/cut_paths.cpp). The contour or path of the shape,
    // appended; open is set for strokes traced along their centre line.
    void split_points_and_arcs(std::vector<geo_point>& points, std::vector<arc_vertex>& arcs, bool& open) const;
    // Rectangles and polygons append a point contour, arc polygons an arc
    // contour; other shapes nothing. Returns 0.
    int32_t collect_contour(std::vector<std::vector<geo_point>>& points,
                            std::vector<std::vector<arc_vertex>>& arcs) const;
    // A copy grown by delta (negative shrinks) appended to target with its
    // current tag; nothing when the copy would have no size left.
    void add_grown_to(double delta, Tbase_shapeEx& target) const;

private:
    void adopt(int32_t type, void* payload);
    bool moved_copy_test(const shape_value& other, geo_point& offset, double tol, bool loose) const;
    shape_value rotated_clone(double angle) const;
    void mirror(bool negate_x);

    shape_entry entry_{};
};
static_assert(sizeof(shape_value) == sizeof(shape_entry));

// The shape class of the board model: a shape_value behind a virtual
// destructor, so aperture classes can derive from it.
class base_shape : public shape_value {
public:
    base_shape() = default;
    base_shape(base_shape&&) noexcept = default;
    base_shape& operator=(base_shape&&) noexcept = default;
    virtual ~base_shape() = default;
};

class Tbase_shape : public base_shape {
public:
    Tbase_shape() = default;
    Tbase_shape(Tbase_shape&&) noexcept = default;
    Tbase_shape& operator=(Tbase_shape&&) noexcept = default;
    explicit Tbase_shape(shape_value&& v) { static_cast<shape_value&>(*this) = std::move(v); }
    ~Tbase_shape() override = default;
};

// Per-thread scratch point array: grows only, kept for the life of the
// thread. When n is within the capacity the current array comes back with
// whatever its last user left; otherwise n + 10 zeroed points replace it with
// capacity n + 9. Before the first growth there is no array.
geo_point* get_scratch_points(int32_t n);
int32_t scratch_points_capacity();

// Path vertices: a plain vertex when the sweep or the diameter is below 1e-10.
inline constexpr double arc_vertex_tiny = 1e-10;
bool arc_vertex_is_plain(const arc_vertex& v);
geo_point arc_vertex_start_point(const arc_vertex& v);
geo_point arc_vertex_end_point(const arc_vertex& v);

// Removes plain vertices that only repeat (within 1e-6) the start or end of a
// neighbouring arc; count is updated.
void arc_path_drop_joint_vertices(arc_vertex* vertices, int32_t& count, bool closed);

}  // namespace dova::boardcore

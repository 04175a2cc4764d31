#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <vector>

#include "geometry/shape.h"

namespace dova::boardcore {

// An ordered list of shapes with a parallel list of signed tags. A positive
// tag marks a solid shape (outer contour), a negative one a clear shape
// (hole); the owner sets the current tag and every adder stamps it on the new
// shape. The list never interprets tags.
//
// The list owns its shapes. It may also hold entries lent by another owner
// (add_lent): those are never freed or changed here; clear() and forget_all()
// drop them, and the list-wide transforms replace them by owned copies first.
struct shape_sort_record;
struct cut_step;

class tag_base_shapeEx {
public:
    virtual ~tag_base_shapeEx() = default;
};

class Tbase_shapeEx : public tag_base_shapeEx {
public:
    Tbase_shapeEx() = default;
    Tbase_shapeEx(Tbase_shapeEx&& other) noexcept;
    Tbase_shapeEx& operator=(Tbase_shapeEx&& other) noexcept;
    Tbase_shapeEx(const Tbase_shapeEx&) = delete;
    Tbase_shapeEx& operator=(const Tbase_shapeEx&) = delete;
    ~Tbase_shapeEx() override;

    int32_t size() const { return static_cast<int32_t>(shapes_.size()); }
    // A lent entry must not be changed through at().
    shape_value& at(int32_t i) { return shapes_.at(static_cast<size_t>(i)); }
    const shape_value& at(int32_t i) const { return shapes_.at(static_cast<size_t>(i)); }
    const shape_entry& entry(int32_t i) const { return at(i).entry(); }
    bool is_lent(int32_t i) const { return lent_.at(static_cast<size_t>(i)) != 0; }
    // Tags run parallel to the shapes, but a list record may carry fewer or more.
    const std::vector<int32_t>& tags() const { return tags_; }
    int32_t current_tag() const { return current_tag_; }
    void set_current_tag(int32_t tag) { current_tag_ = tag; }

    // Frees owned payloads, drops lent ones, empties both arrays, current tag 0.
    void clear();
    // The same as clear(): lent payloads stay with their owner, and owned ones
    // are freed rather than leaked.
    void forget_all();
    // Drops entries without payload, tags in step.
    void remove_empty();
    // Keeps the shapes whose flag is set, in order, each now carrying the
    // current tag; the others are dropped (owned payloads freed, lent ones
    // left to their owner). Shapes beyond the flags are dropped.
    void keep_flagged(std::span<const uint8_t> keep);
    // Tag of shape i becomes first + i; as many tags as shapes.
    void number_tags_by_index(int32_t first = 0);
    // Adds every shape to a polycalc list (the base conversion, through the
    // installed polygon operations) under the tag base + its own tag; a sum
    // outside the 32-bit range names no shape and that shape is left out.
    // Nothing without installed operations. Returns 0.
    int32_t add_to_calc_with_tag_base(void* list, int32_t base) const;

    void add_rect(geo_point a, geo_point b);
    void add_center_rect(geo_point centre, double width, double height);
    void add_circle(geo_point centre, double diameter);
    void add_track(double width, geo_point start, geo_point end, int32_t rect_pen);
    void add_arc(geo_point centre, double diameter, double start, double end);
    void add_polyline(const geo_point* points, int32_t count, double width);
    void add_polygon(const geo_point* points, int32_t count);
    void add_arc_polyline(const arc_vertex* vertices, int32_t count, double width);
    void add_arc_polygon(const arc_vertex* vertices, int32_t count);
    void add_shape(shape_value&& shape);
    // Borrows the shape's payload; the lender must outlive the entry.
    void add_lent(const shape_value& shape);

    void rotate(double angle);
    void mirror_x();
    // Every entry replaced by its rotated (moved) copy; entries of types
    // outside 3 to 11 become empty. Tags are unchanged.
    void rotate_as_copies(double angle);
    void move_as_copies(geo_point offset);

    // Joins tracks, arcs, polylines and arc polylines whose ends meet (closer
    // than tolerance, same width) into arc polylines; true when it rebuilt the
    // list. Rectangular-pen strokes are kept as they are. Kept entries keep
    // their tags; each path takes the tag and width of its first member.
    bool join_paths(double tolerance);
    // Appends one path-like entry to a vertex path (nothing for other types).
    void append_path_of(int32_t index, std::vector<arc_vertex>& path, bool reversed) const;

    // Whole-list measures and clean-up. Tags are never compared.
    // Same count and every shape equal to the one at the same index.
    bool equals(const Tbase_shapeEx& other) const;
    // Equal up to one translation (this minus other), written by the first
    // shape's test; types are compared index by index before any geometry.
    bool is_moved_copy_of(const Tbase_shapeEx& other, geo_point& offset) const;
    // Merged box of all shapes (the empty box for an empty list), also
    // written to out.
    geo_rect get_bounds(geo_rect& out) const;
    void move_by(geo_point offset);
    // Returns the shape count.
    int32_t scale_xy(double sx, double sy);
    // Unit-size marker symbols: circle diameters and polyline points (about
    // the origin) times factor; other shapes unchanged.
    void scale_marker(double factor);
    // Rectangular-pen tracks and polylines become their swept polygons (one
    // per segment), each with the stroke's tag; a rect-pen polyline of fewer
    // than two points goes with its tag.
    void expand_rect_pen_strokes();
    // The smallest rectangle around all outline points: corners receives its
    // five corners relative to the centre (closed), width >= height, angle in
    // [-0.01, 179.99]. Below four outline points every output is 0 and
    // corners keeps the collected points. Returns 0.
    int32_t get_min_area_rect(std::vector<geo_point>& corners, geo_point& centre, double& width, double& height,
                              double& angle) const;
    // Drops each shape equal to one of its next 99 followers (the last of a
    // run survives); only when there are as many tags as shapes.
    void remove_duplicates();
    double get_total_perimeter() const;
    double get_total_area() const;

    // Repeated shapes (geometry/repeated_shapes.h). Sort records, one per
    // shape, sorted by key (an empty list leaves out untouched); the offsets
    // at which the whole pattern occurs in this list (pattern minus copy,
    // appended, no shape serving two copies); every occurrence of the glyphs
    // of glyph_match_list() recorded with its glyph and removed from this
    // list with its tags.
    void build_sort_keys(std::vector<shape_sort_record>& out) const;
    void find_moved_copies(const Tbase_shapeEx& pattern, std::vector<geo_point>& out) const;
    void group_repeated_shapes();
    // Size changes of every shape (geometry/grow_shrink.cpp), with progress
    // reports. Contours that a shrink splits off follow their shape, with its
    // tag.
    void grow_all(double delta);
    void shrink_all(double delta);
    // Every shape replaced by its dashes (geometry/dash_cut.h). False, the
    // list unchanged, when the pattern is refused.
    bool cut_dashes(double dash, double gap);
    // Contours, polarity and cut paths (geometry/cut_paths.h).
    int32_t collect_contours(std::vector<std::vector<geo_point>>& points, std::vector<std::vector<arc_vertex>>& arcs,
                             Tbase_shapeEx& set_aside);
    void resolve_polarity();
    // 0, or cut_path_refused (the path untouched) for a spacing that is no
    // positive number above cut_path_min_spacing or that would give a shape
    // more than cut_path_max_passes contours.
    int32_t build_cut_path(std::vector<cut_step>& path) const;

    bool write(std::ostream& out) const;
    // Appends the next list record. A damaged record leaves the list as it
    // was before the call and returns false.
    bool read(std::istream& in);
    bool write_flat(std::ostream& out) const;

private:
    void push(shape_value&& shape, bool lent);
    void own(size_t i);
    void replace(size_t i, shape_value&& shape);
    void truncate(size_t shapes, size_t tags);
    int32_t tag_of(size_t i) const { return i < tags_.size() ? tags_[i] : current_tag_; }

    std::vector<shape_value> shapes_;
    std::vector<int32_t> tags_;
    std::vector<uint8_t> lent_;  // parallel to shapes_
    int32_t current_tag_ = 0;
};

// Appends the vertex unless it and the path's last element are both plain
// and less than 1e-8 apart.
void arc_path_push_unique(std::vector<arc_vertex>& path, const arc_vertex& v);

}  // namespace dova::boardcore

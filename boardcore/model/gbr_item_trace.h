#pragma once

#include <memory>
#include <string>

#include "geometry/shape.h"
#include "model/gbr_item.h"

namespace dova::boardcore {

struct outline_edit_state;

// A trace: one shape, a track, arc, polyline or arc polyline stroked with
// its aperture's pen, or a rectangle, circle, polygon or arc polygon drawn
// filled. The pen of a stroked trace follows its aperture: it is taken
// from the aperture's pad data before every bounds computation and draw.
class gbr_item_trace final : public gbr_item {
public:
    // An empty shape; the makers set it and call update_bounds.
    gbr_item_trace(uint8_t polarity, gbr_dcode* dcode, int32_t number) : gbr_item(item_kind_trace, polarity, dcode, number) {}

    // Sets the stroke of the shape from the aperture (nothing without one).
    void apply_pen();
    // apply_pen for a track, given the aperture's pen, written where a walk
    // over many traces reads it without a call; false when the shape is no
    // track (apply_pen then). Fields are written only when they differ: a
    // walk over unchanged traces leaves their payloads clean.
    bool apply_track_pen(double width, double height, int32_t rect_pen) {
        auto* t = shape.payload_as<shape_track>();
        if (!t) return false;
        if (t->w != width) t->w = width;
        if (t->h != height) t->h = height;
        if (t->rect_pen != rect_pen) t->rect_pen = rect_pen;
        return true;
    }

    // The box with the stroke.
    void update_bounds() override;
    int32_t kind() const override { return item_kind_trace; }
    // The box of the geometry without the stroke, computed at each call.
    geo_rect get_bounds() const override { return shape.get_geometry_bounds(); }
    void collect_draw_shapes(std::vector<ints_item>& out) override;
    void draw(draw_handle o, uint32_t colour, uint32_t label_colour) override;
    void draw_moved(draw_handle o, uint32_t colour, uint32_t label_colour, double angle, geo_point offset) override;
    bool contains_point(geo_point p) const override { return shape.contains_point(p); }
    std::shared_ptr<gbr_item> clone_in(item_batch& maker) const override;
    std::shared_ptr<gbr_item> clone_unbounded_in(item_batch& maker) const override;
    void move(geo_point offset) override;
    bool touches_rect(geo_point corner1, geo_point corner2) const override;
    double sort_key() const override;
    bool offset_to(const gbr_item& other, geo_point& offset) const override;
    bool equals(const gbr_item& other, geo_point offset) const override;
    void rotate(double angle) override;
    bool nearest_point(geo_point p, geo_point& out, double& distance) const override;
    bool nearest_snap_point(geo_point p, geo_point& out, double& best, double radius) const override;
    bool nearest_snap_point2(geo_point p, geo_point& out, double& best, double radius) const override;
    void append_outline(std::vector<geo_point>& list, double value) const override;
    geo_point ref_point() const override { return no_ref_point; }
    bool crosses_segment(geo_point a, geo_point b) const override { return shape.hits_segment(a, b); }
    double area() const override { return shape.get_area(); }
    double length() const override { return shape.get_perimeter(); }
    // The project record "line": head, label, group, shape (model/item_records.cpp).
    bool write(record_writer& out) const override;
    using gbr_item::write;
    const shape_value* own_shape() const override { return &shape; }

    const std::string& name() const;
    void set_name(std::string name);

    // New traces from one outline edit of the source's shape: the edited
    // copy with the source's polarity and aperture, tag and marks 0 and
    // bounds computed; null when the edit fails or, in a commit step,
    // changes the source's shape in place.
    static std::shared_ptr<gbr_item_trace> from_delete_vertex(const gbr_item_trace& source, geo_point p,
                                                              double tolerance);
    static std::shared_ptr<gbr_item_trace> from_add_vertex(gbr_item_trace& source, geo_point p, double tolerance,
                                                           outline_edit_state& state);
    static std::shared_ptr<gbr_item_trace> from_move_vertex(const gbr_item_trace& source, geo_point p,
                                                            double tolerance, outline_edit_state& state);
    static std::shared_ptr<gbr_item_trace> from_move_edge(gbr_item_trace& source, geo_point p, double tolerance,
                                                          outline_edit_state& state);
    static std::shared_ptr<gbr_item_trace> from_edge_to_arc(gbr_item_trace& source, geo_point p, double tolerance,
                                                            outline_edit_state& state);

    int32_t group = 0;  // group number of the clearance check, 0 none
    // The geometry; a plain shape value, as no trace shape is ever derived from.
    shape_value shape;

private:
    static std::shared_ptr<gbr_item_trace> from_edited(const gbr_item_trace& source, bool done, shape_value& edited);

    std::unique_ptr<std::string> name_;  // most traces have no name
};

// The stroke width of a trace: the pen width of a track, arc, polyline or
// arc polyline; -1 for a filled shape or a trace without payload.
double stroke_width(const gbr_item_trace& trace);

}  // namespace dova::boardcore

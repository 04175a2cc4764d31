#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "geometry/shape_list.h"
#include "model/gbr_item.h"
#include "model/text_strokes.h"

namespace dova::boardcore {

// Height of flash label texts [in]; 0.5 mm at start. Labels are rendered
// again at their next draw after it changes.
inline constexpr double flash_label_size_default = 0.01968503937007874;
extern std::atomic<double> flash_label_size;
inline std::atomic<double>& label_text_size = flash_label_size;
// Height of the marker view's label texts [in] (the host sets it with
// the flash marker colour).
inline constexpr double marker_text_size_default = 0.05;
extern std::atomic<double> marker_text_size;
inline std::atomic<double>& spi_value_size = marker_text_size;

// A snapping search of the kernel (geometry/shape_snap.h).
using flash_snap_fn = bool (*)(const shape_value&, geo_point, geo_point&, double&, double);

// A label containing this is an attribute, never drawn.
inline constexpr const char* label_attribute_mark = "dflg:D";
// The marker view draws at most this many bytes of a label.
inline constexpr size_t marker_label_max_bytes = 127;

// A flash: an aperture stamped at a position, turned by an angle. A flash
// whose aperture number is not in its table keeps a null aperture: it draws
// only its label, hits nothing and has no area.
//
// Labels (from placement data) are kept whole; their strokes come from the
// host's outliner and are cached until the label, its size or the flash's
// angle changes. Without an outliner labels draw nothing.
class gbr_item_flash final : public gbr_item {
public:
    gbr_item_flash(uint8_t polarity, gbr_dcode* dcode, int32_t number, geo_point position, double angle,
                   int32_t contour_aperture = 0);

    void set_label(std::string text);
    // Whether the flash holds label data: a walk collecting many flashes'
    // records writes those of a flash without any itself.
    bool has_label_data() const { return labels_ != nullptr; }
    void set_label2(std::string text);
    const std::string& label() const;
    const std::string& label2() const;

    void update_bounds() override;
    int32_t kind() const override { return item_kind_flash; }
    geo_rect get_bounds() const override { return bounds; }
    void collect_draw_shapes(std::vector<ints_item>& out) override;
    draw_records_taken collect_draw_shapes_apart(std::vector<ints_item>& out) override;
    void draw(draw_handle o, uint32_t colour, uint32_t label_colour) override;
    void draw_moved(draw_handle o, uint32_t colour, uint32_t label_colour, double angle, geo_point offset) override;
    void draw_flash_part(draw_handle o, uint32_t colour, uint32_t label_colour) override;
    bool contains_point(geo_point p) const override;
    std::shared_ptr<gbr_item> clone_in(item_batch& maker) const override;
    std::shared_ptr<gbr_item> clone_unbounded_in(item_batch& maker) const override;
    void draw_marker(draw_handle o, double, double) override;
    void draw_outline_polygon(draw_handle o, uint32_t colour) override;
    void move(geo_point offset) override;
    bool touches_rect(geo_point corner1, geo_point corner2) const override;
    double sort_key() const override;
    // Same aperture, number and polarity at the same angle (within 1e-5).
    bool offset_to(const gbr_item& other, geo_point& offset) const override;
    // Same aperture, number and polarity, this position at other's plus
    // offset within 1e-5 per axis; the angle is not compared.
    bool equals(const gbr_item& other, geo_point offset) const override;
    void rotate(double angle) override;
    bool nearest_point(geo_point p, geo_point& out, double& distance) const override;
    bool nearest_snap_point(geo_point p, geo_point& out, double& best, double radius) const override;
    bool nearest_snap_point2(geo_point p, geo_point& out, double& best, double radius) const override;
    void draw_label(draw_handle o, double, uint32_t colour) override;
    void append_outline(std::vector<geo_point>& list, double value) const override;
    geo_point ref_point() const override { return pos; }
    // The segment, turned back by the flash's angle about its position,
    // against the aperture.
    bool crosses_segment(geo_point a, geo_point b) const override;
    double area() const override;
    double length() const override;
    // The project record "flas" (model/item_records.cpp): head, position,
    // angle, contour flag, both labels, xy_flags, group_value, group_value2,
    // and xy_value only in the placement-export mode.
    bool write(record_writer& out) const override;
    using gbr_item::write;

    // Hands the label's box to the host's label receiver (flash_label_callback)
    // with the label and the flash's angle: centred on the flash, one
    // label_text_size wide per byte of the label and 1.55 of it tall. The host draws the text itself,
    // so a label box that drawing on the board view added to the bounds is
    // dropped (bounds recomputed). Nothing for an empty or attribute label
    // or without receiver.
    void emit_label();

    // Nonzero: drawn as the aperture outline turned by the angle, then
    // mirrored across the y axis.
    int32_t contour_aperture = 0;
    geo_point pos{};
    double angle = 0.0;
    int32_t xy_value = 0;  // value of a placement record
    int32_t xy_flags = 0;  // upper 16 bits: marker label style
    int32_t group_value = 0;
    int32_t group_value2 = 0;

private:
    // Labels and their strokes: most flashes have none, so they live apart.
    struct label_data {
        std::string label;
        std::string label2;
        double size_used = -1.0;
        double angle_used = 0.0;
        bool rendered = false;
        stroke_list strokes;
        geo_rect box = geo_rect_empty;  // of the strokes, relative to the position
        Tbase_shapeEx outline;          // the strokes as zero-width polylines
    };
    label_data& labels();
    // Renders the label when needed; false when there is nothing to draw.
    bool prepare_label();
    geo_point to_aperture(geo_point p) const;
    void snap_to(flash_snap_fn snap, geo_point p, geo_point& out, double& best, double radius) const;
    geo_point from_aperture(geo_point p) const;

    std::unique_ptr<label_data> labels_;
};

// The outline points the host shows for a flash: its aperture outline's
// first and second shapes, each as outline points (a circle as the two
// points (diameter, diameter) and centre, with count -1). The lists are
// the calling thread's and stay valid until its next call; pointers are
// null and counts unchanged for shapes that are not there.
void flash_display_shapes(const gbr_item_flash& flash, const geo_point*& first, int32_t& first_count,
                          const geo_point*& second, int32_t& second_count);

}  // namespace dova::boardcore

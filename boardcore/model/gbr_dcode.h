#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/boardpaint_api.h"
#include "geometry/shape.h"
#include "geometry/shape_list.h"
#include "model/rotated_outline_cache.h"
#include "model/record_stream.h"
#include "output/outline_pad_record.h"

namespace dova::boardcore {

// One primitive of an aperture: a shape relative to the aperture origin
// that adds (dark) or removes (clear) material.
class D_CODE_itm : public Tbase_shape {
public:
    D_CODE_itm() = default;
    D_CODE_itm(shape_value&& shape, uint8_t dark) : Tbase_shape(std::move(shape)), exposure(dark) {}
    uint8_t exposure = 1;  // 1 dark, 0 clear
};

using dcode_primitive_list = std::vector<D_CODE_itm>;

// Angles closer than this share one rotated outline [degrees]: a pixel's
// difference at the edge of a large pad.
inline constexpr double rotated_outline_tolerance_deg = 0.001;
// Placed outline copies below this angle are moved, not turned [degrees].
inline constexpr double placed_unrotated_below_deg = 1e-8;

// Number of the placement-record aperture, which mirroring leaves alone.
inline constexpr int32_t placement_dcode_number = -2;
// Number that asks the list for one when the aperture is added.
inline constexpr int32_t dcode_number_wanted = -1;

// An aperture (D-code): the shape a flash stamps and the pen a trace is
// stroked with. Derived data (pad size, outline) is recomputed after every
// change of the primitives, and every cache made from the outline is
// dropped with it.
class gbr_dcode {
public:
    gbr_dcode(int32_t number = 0, const char* name = nullptr);
    ~gbr_dcode();
    // A custom aperture "aoipad": the outline takes over the shapes of the
    // list (left empty); pad data stays 0.
    static std::unique_ptr<gbr_dcode> from_outline(int32_t number, Tbase_shapeEx& shapes);

    gbr_dcode(const gbr_dcode&) = delete;
    gbr_dcode& operator=(const gbr_dcode&) = delete;

    std::unique_ptr<gbr_dcode> clone() const;

    void set_primitives(dcode_primitive_list&& primitives);
    // Keeps the first n primitives (made dark) and appends the new ones.
    void append_primitives(dcode_primitive_list&& primitives, int32_t n);
    void append_shapes(Tbase_shapeEx& shapes, int32_t n);
    void update_derived();

    geo_rect get_bounds() const;
    geo_rect get_rotated_bounds(double angle) const;
    // Same primitives in order (exposure and shape); number and name ignored.
    bool equals(const gbr_dcode& other) const;
    bool contains_point(geo_point p) const;
    bool contains_point_rotated(geo_point p, double angle) const;
    bool crosses_segment(geo_point a, geo_point b) const;
    bool touches_rect(geo_point corner1, geo_point corner2, geo_point position, double angle) const;

    // Drawing through the bound boardpaint table.
    void draw_at(boardpaint_api::draw_handle o, geo_point position) const;
    void draw_at_angle(boardpaint_api::draw_handle o, geo_point position, double angle) const;
    // Records for the batched drawing; they point into this aperture's
    // primitives, outline or rotated-outline cache.
    void collect_draw_shapes(std::vector<ints_item>& out, geo_point position, double angle);
    // Whether a flash at this angle draws from the rotated-outline cache (a
    // non-finite angle draws unturned: each would otherwise make an entry).
    static bool draws_turned(double angle) {
        return std::isfinite(angle) && std::fabs(angle) >= rotated_outline_tolerance_deg;
    }
    void draw_marker(boardpaint_api::draw_handle o, geo_point position) const;
    void draw_marker_rotated(boardpaint_api::draw_handle o, geo_point position, double angle) const;
    void draw_outline_path(boardpaint_api::draw_handle o, geo_point position, double angle, uint32_t colour);

    void append_placed_outline(Tbase_shapeEx& out, double angle, geo_point position) const;
    void append_measure_shapes(Tbase_shapeEx& out, double angle, geo_point position);

    void mirror_x();
    void mirror_y();
    // The outline decomposed into its outline record (drawn with the
    // aperture and by the reference marker).
    void make_contour_parts();

    int32_t number() const { return number_; }
    void set_number(int32_t n) { number_ = n; }
    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const dcode_primitive_list& primitives() const { return primitives_; }
    const Tbase_shapeEx& outline() const { return outline_; }
    const outline_pad_record* contour_parts() const { return pad_record_.get(); }
    size_t rotated_cache_size() const { return rotated_.size(); }

    uint8_t saved_flag = 0;
    uint8_t pad_kind = 0;  // nonzero: a rectangular pen
    double pad_width = 0.0;
    double pad_height = 0.0;
    uint8_t is_standard = 0;
    void* view = nullptr;  // not owned
    int32_t first_seen = 0;
    // Mirror twins (gbr_dcode_list.h), indexed by mirror_twin_y_negated and
    // mirror_twin_x_negated; not owned.
    gbr_dcode* mirror_twins[2]{};
    // Scratch mark of the item-to-shape conversions (model/item_shapes.h).
    int32_t convert_mark = 0;

    // --- Aperture record "ddad" of the project file (model/dcode_records.cpp).
    // read_record fills a new aperture (number 0, no name). The contour kind
    // is 1 for an aperture that holds an outline record, or that was read
    // with kind 1 and no record; other values are kept as read.
    bool write_record(record_writer& out) const;
    bool read_record(record_reader& in);
    void set_contour_parts(std::unique_ptr<outline_pad_record> record) { pad_record_ = std::move(record); }
    int32_t contour_kind = 0;
private:
    void drop_outline_caches();
    void mirror(bool across_y_axis);

    dcode_primitive_list primitives_;
    int32_t number_ = 0;
    std::string name_;
    Tbase_shapeEx outline_;
    Tbase_shapeEx side_outline_;
    // Batched draw records point into its entries.
    rotated_outline_cache rotated_{rotated_outline_tolerance_deg};
    std::unique_ptr<outline_pad_record> pad_record_;
    std::vector<geo_point> outline_path_;
};

}  // namespace dova::boardcore

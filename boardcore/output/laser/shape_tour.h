#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "common/geo_types.h"
#include "geometry/shape.h"
#include "geometry/shape_list.h"

namespace dova::boardcore {

// Where the laser program starts cutting a shape: a rectangle at its first
// corner, a centred rectangle at its lower-left corner, a circle at its
// bottom, a track, polyline or polygon at its first point, an arc polygon
// at its first element's start. False (out untouched) for points, arcs,
// arc polylines, empty shapes and paths without points.
bool start_point(const shape_value& shape, geo_point& out);

// The working data of one single-point tour, n shapes and a home point as
// cities 1..n+1, in private memory of (5n + 10) * 4 + 1152 bytes: the int
// n + 2 at 0; city k's x, y at 1024 + 16k (city 0 unused); order entry k
// at 1024 + 16(n + 2) + 4k, initially k (entry 0 unused); zero elsewhere.
// Fields are read and written by copying, never through cast pointers.
class tour_block {
public:
    // ok() is false when the memory cannot be had.
    tour_block(std::span<const geo_point> starts, geo_point home);

    bool ok() const { return bytes_ != nullptr; }
    std::span<const std::byte> bytes() const { return {bytes_.get(), size_}; }
    int32_t city_count() const { return cities_; }  // n + 1
    geo_point city(int32_t k) const;
    int32_t order(int32_t k) const;
    void set_order(int32_t k, int32_t city);

    static constexpr size_t header_bytes = 1024;
    static constexpr size_t tail_bytes = 1152;

private:
    size_t order_offset() const { return header_bytes + 16 * (static_cast<size_t>(cities_) + 1); }

    std::unique_ptr<std::byte[]> bytes_;
    size_t size_ = 0;
    int32_t cities_ = 0;
};

// Anneals the block's order of cities 1..city_count() as the laser
// program's single tour (anneal_tour_single).
void anneal_tour_single(tour_block& block);

// Empties destination, then fills it (lending it source's shapes) with the shapes that have
// a start point, in tour order from a home point 0.2 in below and left of
// their bounds, which is written to home. Below 4 shapes, or when the
// working memory cannot be had, destination keeps the source order. The
// tour starts right after the home city, in the direction the annealing
// left it.
void order_by_tour(const Tbase_shapeEx& source, geo_point& home, Tbase_shapeEx& destination);

}  // namespace dova::boardcore

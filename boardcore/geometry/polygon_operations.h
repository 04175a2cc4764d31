#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/geo_types.h"
#include "geometry/contour.h"

namespace dova::boardcore {

class Tbase_shapeEx;
class shape_value;

// The polygon operations the kernel asks for but does not compute itself:
// offsets, unions, polarity and common areas run in polycalc. The outputs
// layer implements them over the polycalc binding and installs that
// implementation (output/polycalc_operations.h); tests may install a fake.
// With nothing installed every operation reports that it could not run, just
// as it would with polycalc missing.
class polygon_operations {
public:
    virtual ~polygon_operations() = default;

    // The outer contours of the working contour's offset (holes dropped), in
    // the order computed. distance is a change of size: every edge moves by
    // distance/2, outward for a positive distance. Empty for a working
    // contour too small to offset; nullopt when the offset cannot run.
    virtual std::optional<std::vector<contour>> offset_outer(const contour& working, double distance) const = 0;
    // The union of the list's shapes replaces them: outer contours with
    // positive tags, holes with negative ones, as computed. False, the list
    // untouched, when the union cannot run.
    virtual bool unite(Tbase_shapeEx& list) const = 0;
    // The dark shapes less the clear ones (negative tags) replace the list's
    // shapes. False, the list untouched, when the operation cannot run.
    virtual bool resolve_polarity(Tbase_shapeEx& list) const = 0;
    // The area two closed polygons have in common; 0 when it cannot be
    // computed.
    virtual double common_area(std::span<const geo_point> a, std::span<const geo_point> b) const = 0;
    // Adds the shape to a polycalc list under the tag as the base conversion
    // does; the number of objects added, 0 when it cannot run.
    virtual int32_t add_to_calc(void* /*list*/, int32_t /*tag*/, const shape_value& /*shape*/) const { return 0; }
};

// The implementation in force, or null. Installing does not take ownership:
// the installer keeps the object alive while it stays installed; null
// uninstalls.
const polygon_operations* installed_polygon_operations();
void install_polygon_operations(const polygon_operations* operations);

// The installed operation's outer contours; nullopt when no operations are
// installed or the offset failed; nothing for a working contour too small
// to offset.
std::optional<std::vector<contour>> offset_outer_contours(const contour& working, double distance);

// The offset of a working contour split as grow and shrink use it.
struct split_offset {
    contour largest;             // the outer contour of largest area; empty when nothing is left
    std::vector<contour> split;  // every other outer contour, in the order computed
};
// nullopt as for offset_outer_contours.
std::optional<split_offset> offset_contour(const contour& working, double distance);
// 0 when no operations are installed.
double polygons_common_area(std::span<const geo_point> a, std::span<const geo_point> b);

}  // namespace dova::boardcore

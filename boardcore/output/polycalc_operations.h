#pragma once

#include <cstdint>

#include "geometry/polygon_operations.h"

namespace dova::boardcore {

// The kernel's polygon operations computed by polycalc: offsets through its
// object offset, unions through its side polygons, polarity through its
// polarity resolution and common areas through its polygon intersection.
// Each call binds polycalc first (a bound library is kept) and reports that
// it could not run when polycalc or the entry it needs is missing.
class polycalc_polygon_operations final : public polygon_operations {
public:
    std::optional<std::vector<contour>> offset_outer(const contour& working, double distance) const override;
    bool unite(Tbase_shapeEx& list) const override;
    bool resolve_polarity(Tbase_shapeEx& list) const override;
    double common_area(std::span<const geo_point> a, std::span<const geo_point> b) const override;
    int32_t add_to_calc(void* list, int32_t tag, const shape_value& shape) const override;
};

// Binds polycalc (document/bindings/polycalc_binding.h) and installs the process's
// polycalc_polygon_operations into the kernel. The operations are installed
// even when binding fails: each of them tries to bind again when it runs.
// Returns bind_polycalc's code.
int32_t bind_polycalc_operations();

}  // namespace dova::boardcore

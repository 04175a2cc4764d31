#pragma once

#include <cstdint>
#include <vector>

#include "common/plugin_contract.h"

// The round apertures ("Round", one circle) a pass has asked the host for,
// by diameter in inches. The layers of a DXF import share the document's
// aperture table, so one cache serves every layer of the pass.
namespace dova::cad {

class cad_transform_stack;

class round_aperture_cache {
public:
    // Two diameters closer than this draw alike: the aperture is reused.
    static constexpr double same_diameter_in = 1e-5;

    // The D-code of a round aperture of diameter d, made through the host
    // (slots 2, 3, 7 on sub) when no cached diameter lies within
    // same_diameter_in. 0 when the host did not give those slots; what the
    // host returns is cached and used as it is.
    int32_t for_diameter(const reader_callbacks& host, void* sub, double d);
    void clear();
    std::size_t size() const { return diameters_.size(); }

private:
    std::vector<double> diameters_;  // in creation order
    std::vector<int32_t> dcodes_;    // what the host returned for each
};

int32_t round_aperture_for_diameter(round_aperture_cache& cache, const reader_callbacks& host, void* sub, double d);
// The width is first scaled by the transform stack (cad_transform_stack::transform_width).
int32_t round_aperture_for_width(round_aperture_cache& cache, const cad_transform_stack& stack,
                                 const reader_callbacks& host, void* sub, double width);

}  // namespace dova::cad

/*
 * Hands out D-codes for round apertures, creating one through the host only when no cached
 * diameter is close enough. The two free functions feed the same lookup, one with a diameter, the
 * other with a width it scales first.
 */
#include "round_aperture_cache.h"

#include <cmath>

#include "cad_transform.h"

namespace dova::cad {

namespace {
constexpr char round_aperture_name[] = "Round";
constexpr int32_t dark = 1;
constexpr int32_t any_number = -1;  // the host picks the D-code
}  // namespace

int32_t round_aperture_cache::for_diameter(const reader_callbacks& host, void* sub, double d) {
    // The first match in creation order wins: after 0.01, a request for 0.010005 reuses its
    // D-code, 0.01002 does not.
    for (std::size_t i = 0; i < diameters_.size(); ++i)
        if (std::abs(diameters_[i] - d) < same_diameter_in) return dcodes_[i];
    // Checked before the first call so no aperture is left half defined. This 0 is not cached.
    if (!host.begin_aperture || !host.aperture_circle || !host.end_aperture) return 0;
    host.begin_aperture(sub, any_number, round_aperture_name);
    host.aperture_circle(sub, dark, 0.0, 0.0, d);
    const int32_t dcode = host.end_aperture(sub);
    diameters_.push_back(d);
    dcodes_.push_back(dcode);
    return dcode;
}

void round_aperture_cache::clear() {
    // Entries pair up by index, so both vectors must be emptied together.
    diameters_.clear();
    dcodes_.clear();
}

int32_t round_aperture_for_diameter(round_aperture_cache& cache, const reader_callbacks& host, void* sub, double d) {
    return cache.for_diameter(host, sub, d);
}

int32_t round_aperture_for_width(round_aperture_cache& cache, const cad_transform_stack& stack,
                                 const reader_callbacks& host, void* sub, double width) {
    return cache.for_diameter(host, sub, stack.transform_width(width));
}

}  // namespace dova::cad

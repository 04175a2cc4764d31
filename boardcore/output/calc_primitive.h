#pragma once

#include <cstdint>

#include "common/geo_types.h"
#include "common/polycalc_api.h"

namespace dova::boardcore {

// One primitive as polycalc's sequential readers hand it out: kind (a
// read_kind), the two points, two values, the tag and the payload (points
// or arc vertices, polycalc's, valid until the next read).
struct calc_primitive {
    int32_t kind = polycalc_api::read_end;
    geo_point a{}, b{};
    double va = 0, vb = 0;
    int32_t tag = 0, count = 0;
    void* data = nullptr;
};

// Reads the next primitive through read (_ac_code_GSp or _ac_code_GSp3);
// false at the end of the list.
inline bool read_calc_primitive(polycalc_api::read_fn read, polycalc_api::list list, calc_primitive& p) {
    p = {};
    p.kind = read(list, &p.a, &p.b, &p.va, &p.vb, &p.tag, &p.data, &p.count);
    return p.kind != polycalc_api::read_end;
}

}  // namespace dova::boardcore

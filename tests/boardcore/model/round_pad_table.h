#pragma once

#include "model/gbr_dcode_table.h"

namespace dova::test {

// One aperture table for a test program: aperture 10 is a round pad of
// diameter 0.1.
inline dova::boardcore::gbr_dcode_table& round_pad_table() {
    static dova::boardcore::gbr_dcode_table t;
    if (!t.apertures().find(10)) {
        t.start(10, "C");
        t.add_circle(1, 0, 0, 0.1);
        t.commit();
    }
    return t;
}

}  // namespace dova::test

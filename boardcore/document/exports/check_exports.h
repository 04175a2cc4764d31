#pragma once

// The flat shells of the clearance check, host drawing and the origin shift,
// as this library defines them (check_exports.cpp, origin_export.cpp);
// each is checked against its row of common/boardcore_api.h where it is
// defined. Declared here for tests that build the shells in.

#include <cstdint>

#include "common/boardcore_api.h"
#include "common/geo_types.h"

extern "C" {
int32_t _get_chk_safe(void* work, int32_t code, boardcore_progress_fn, boardcore_progress_fn progress, double gap,
                      int32_t) noexcept;
int32_t _bkdraw_pcb(void* work, int32_t, int32_t, void* layer_colour, void* circle, void* line, void* polygon,
                    void* layer_end, void* label) noexcept;
void _pcbLayerMoveLayerOrg(void* work, const geo_point* offset) noexcept;
}

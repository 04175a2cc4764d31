/*
 * Exports one addition for callers outside; the sum must fit int32_t.
 */
#include <cstdint>

#include "common/dova_export.h"

DOVA_EXPORT int32_t dova_sample_add(int32_t a, int32_t b) noexcept { return a + b; }

#pragma once

// The flat shells of layers built from layers (layer_build_exports.cpp),
// declared for tests that build them in.

#include <cstdint>

extern "C" {
int32_t _make_fr4_lay(void* work, int32_t show) noexcept;
void _get_comp_pcblayers(void* work, int32_t remove_old, const void* specs, int32_t count) noexcept;
int32_t _get_lay_conf_tb(void* work, int32_t* pairs, int32_t pair_count, const int32_t* others, int32_t other_count,
                         double gap, int32_t arrangement, int32_t remove_bottom, int32_t remove_other,
                         const char* const* names) noexcept;
}

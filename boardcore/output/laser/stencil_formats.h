#pragma once

#include <cstdint>

namespace dova::boardcore {

// The stencil job formats a writer can be asked for.
inline constexpr int32_t stencil_format_lmd = 0;
inline constexpr int32_t stencil_format_stc = 1;
inline constexpr int32_t stencil_format_tcm = 2;

}  // namespace dova::boardcore

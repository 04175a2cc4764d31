#pragma once

// The flat shells of the document's ODB++ steps (step_exports.cpp), declared
// for tests that build them in.

#include <cstdint>

extern "C" {
const char* const* _get_step_names(void* work) noexcept;
void _set_step_view(void* work, int32_t index) noexcept;
}

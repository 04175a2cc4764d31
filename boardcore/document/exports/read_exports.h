#pragma once

// The flat shells of reading into a document (read_exports.cpp), declared
// for tests that build them in.

#include <cstdint>

#include "common/boardcore_api.h"

extern "C" {
int32_t _readGerbData(void* work, const void* path, boardcore_progress_fn progress, int32_t type,
                      void* option) noexcept;
int32_t _readGerbData_tolay(void* work, const void* path, boardcore_progress_fn progress, int32_t type, void* option,
                            int32_t layer_index) noexcept;
int32_t _readGerbData_error_ret(void* work) noexcept;
int32_t _dxf_re_load(void* work, double scale) noexcept;
int32_t _dxf_read_end() noexcept;
}

#pragma once

// The flat shells of project files (project_exports.cpp), declared for
// tests that build the shells in.

#include <cstdint>

#include "common/boardcore_api.h"

extern "C" {
int32_t _saveLLHfile(void* work, const char* path, int32_t mode, project_section_writer writer) noexcept;
int32_t _readLLHfile(void* work, const char* path, int32_t spare, int32_t mode,
                     project_section_reader reader) noexcept;
int32_t _add_file_to_lays(void* work, const char* path) noexcept;
}

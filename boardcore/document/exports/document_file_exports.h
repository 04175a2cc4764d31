#pragma once

// The flat shells of the clipboard file and the inspection image
// (document_file_exports.cpp), declared for tests that build the shells in.

#include <cstdint>

extern "C" {
bool _savetostreamselected(void* work, double* rect, double* ref, int32_t mode) noexcept;
bool _save_aoi_imagefile(void* work, const char* path) noexcept;
}

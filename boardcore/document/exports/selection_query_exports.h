#pragma once

// The flat shells of the questions about the selection, as this library
// defines them (selection_query_exports.cpp), each checked there against its
// row of common/boardcore_api.h. Declared here for tests and benchmarks that
// build the shells in.

#include <cstdint>

#include "common/geo_types.h"
#include "common/selection_records.h"

extern "C" {
double _getObjsArea(void* work, double* per_layer) noexcept;
double _lay_objects_Area(void* work, int32_t index) noexcept;
double _getObjsLength(void* work) noexcept;
int32_t _getObjsInfo(void* work, geo_point** first) noexcept;
int32_t _getPadsInfo(void* work, pad_info_record** first, int32_t index) noexcept;
bool _getObjObjDistance(void* work, geo_point** first, const geo_point* point, int32_t mode) noexcept;
}

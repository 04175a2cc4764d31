#pragma once

#include <cstdint>

#include "common/geo_types.h"

// Helpers shared by the shape files of the geometry kernel.

// All six fields within shape_equal_tolerance.
bool arc_vertices_agree(const arc_vertex& a, const arc_vertex& b);
bool arc_paths_agree(const arc_vertex* a, const arc_vertex* b, int32_t count);

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/geo_types.h"

// Small routines the command families share.

// The folder part of a path, up to and including its last '/'; a path
// without '/' is cut after its last '\' (paths written by the old program).
// Empty for a bare file name.
std::string GetFolderOfPath(std::string_view path);

// The bounding box of the texts' outlines, each given by its own box; the
// empty box (1e200, 1e200, -1e200, -1e200) for no texts.
geo_rect GetTextOutlinesBounds(std::span<const geo_rect> outline_boxes);

// The working record four tools keep between their steps. Reset is used on
// new records: it zeroes every field and empties the vectors without freeing
// their storage.
struct tool_work_record {
    static constexpr std::size_t name_size = 96;

    uint8_t flag_a = 0;
    char name[name_size] = {};
    uint8_t flag_b = 0;
    std::vector<geo_point> points_a;
    std::vector<geo_point> points_b;
    int64_t value_a = 0;
    int32_t count_a = 0;
    int64_t value_b = 0;
    int32_t count_b = 0;
    uint8_t tail[16] = {};
    int64_t value_c = 0;
    uint8_t flag_c = 0;
    int32_t count_c = 0;
    int64_t value_d = 0;

    tool_work_record& Reset();
    // Gives the vectors' storage back.
    void Release();
};

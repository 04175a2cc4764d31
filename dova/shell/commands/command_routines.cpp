/*
 * Small helpers that cut a path, join boxes and recycle a working record; none keeps state between
 * calls.
 */
#include "shell/commands/command_routines.h"

#include <algorithm>
#include <cstring>

std::string GetFolderOfPath(std::string_view path) {
    std::size_t cut = path.rfind('/');
    // A backslash counts only when there is no slash at all: "a/b\c.txt" gives "a/".
    if (cut == std::string_view::npos) cut = path.rfind('\\');
    if (cut == std::string_view::npos) return {};
    return std::string(path.substr(0, cut + 1));
}

geo_rect GetTextOutlinesBounds(std::span<const geo_rect> outline_boxes) {
    // Starts inside out, so the first box replaces all four sides.
    geo_rect out = geo_rect_empty;
    for (const geo_rect& b : outline_boxes) {
        out.x1 = std::min(out.x1, b.x1);
        out.y1 = std::min(out.y1, b.y1);
        out.x2 = std::max(out.x2, b.x2);
        out.y2 = std::max(out.y2, b.y2);
    }
    return out;
}

tool_work_record& tool_work_record::Reset() {
    flag_a = 0;
    std::memset(name, 0, sizeof name);
    flag_b = 0;
    points_a.clear();
    points_b.clear();
    value_a = 0;
    count_a = 0;
    value_b = 0;
    count_b = 0;
    std::memset(tail, 0, sizeof tail);
    value_c = 0;
    flag_c = 0;
    count_c = 0;
    value_d = 0;
    return *this;
}

void tool_work_record::Release() {
    // Swapping with an empty temporary frees the storage, which clear() would keep.
    std::vector<geo_point>().swap(points_b);
    std::vector<geo_point>().swap(points_a);
}

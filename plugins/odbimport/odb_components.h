#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "odb_line_reader.h"

namespace dova::odb {

// One placed component of a components file ("CMP" record).
struct odb_component {
    int32_t package_reference = 0;  // position of its package in the EDA data
    std::string name;               // reference designator
    std::string part_name;
    std::string description;        // never filled by the file; handed on empty
    double x = 0;                   // placement point [inch]
    double y = 0;
    double rotation = 0;            // degrees as written
    std::string mirror_text;        // "N" or "M" in practice
};

struct odb_component_set {
    std::vector<odb_component> top;
    std::vector<odb_component> bottom;
};

// Appends the components of one components file to the side's list (side
// 0 top, any other value bottom), in file order, in inches. Records with
// fewer than seven fields and every other line are skipped; a file that
// cannot be opened adds nothing.
void odb_read_components(int side, const std::filesystem::path& path, odb_component_set& set);
void odb_read_components(int side, odb_line_reader& lines, odb_component_set& set);

}  // namespace dova::odb

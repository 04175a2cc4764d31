#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/plugin_contract.h"
#include "odb_line_reader.h"

namespace dova::odb {

// One STEP-REPEAT entry of a step header: another step placed nx by ny
// times inside this one.
struct odb_step_repeat {
    std::string name;   // the child step's NAME with its line end, as the host expects it
    double x = 0;       // [inch]
    double y = 0;
    int32_t dx = 0;     // whole numbers as written (a fraction is cut off)
    int32_t dy = 0;
    double pitch_x = 0; // the same spacing in full [inch]
    double pitch_y = 0;
    int32_t nx = 0;
    int32_t ny = 0;
    std::string angle;  // texts after "ANGLE=" and "MIRROR="
    std::string mirror;
};

// One STEP of the matrix, with what its header adds.
struct odb_step_entry {
    std::string col;
    std::string name;
    std::vector<odb_step_repeat> step_repeats;
    double x_datum = 0;  // [inch]
    double y_datum = 0;
    double x_origin = 0;
    double y_origin = 0;
};

// Reads a step header ("stephdr") into entry: datum and origin, and one
// step-repeat per block, emitted at its MIRROR= line (values after the last
// MIRROR= line are dropped). A file that cannot be opened changes nothing.
void parse_step_header(const std::filesystem::path& path, odb_step_entry& entry);
void parse_step_header(odb_line_reader& lines, odb_step_entry& entry);

// The record that closes the step in the host (slot 24); it points into
// step_name, which must outlive it.
reader_step_record make_step_record(const std::string& step_name, const odb_step_entry& entry);
reader_step_record make_step_record(std::string&& step_name, const odb_step_entry& entry) = delete;
// The record of one step-repeat of parent for the host (slot 25); it points
// into both arguments.
reader_repeat_record make_repeat_record(const odb_step_entry& parent, const odb_step_repeat& repeat);

}  // namespace dova::odb

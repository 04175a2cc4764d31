#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "odb_line_reader.h"
#include "odb_step.h"

namespace dova::odb {

// One LAYER of the job matrix other than the two component layers.
struct odb_matrix_layer {
    int32_t layer_number = -1;
    std::string name;        // upper case
    int32_t row = 0;
    std::string context;     // as written, e.g. "BOARD"
    std::string type;        // as written, e.g. "SIGNAL", "DRILL"
    std::string polarity;
    std::string start_name;  // first and last layer of a drill span, upper case
    std::string end_name;
    std::string old_name;
};

// True when a NAME can become one step of a path below the job folder:
// not empty, not "." or "..", without '/', '\' and NUL.
bool odb_name_is_path_safe(std::string_view name);

// Reads the job matrix: a step entry per STEP block and a layer per LAYER
// block, in file order, and the upper-case names of the DRILL layers into
// drill_layers. The component layers "comp_+_top" and "comp_+_bot" (any
// case) make no layer. A step or layer whose NAME is not path-safe is
// dropped with a trace line. A file that cannot be opened adds nothing.
void parse_matrix(const std::filesystem::path& path, std::vector<odb_step_entry>& steps,
                  std::vector<odb_matrix_layer>& layers, std::vector<std::string>& drill_layers);
void parse_matrix(odb_line_reader& lines, std::vector<odb_step_entry>& steps,
                  std::vector<odb_matrix_layer>& layers, std::vector<std::string>& drill_layers);

}  // namespace dova::odb

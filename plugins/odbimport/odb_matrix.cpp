/*
 * Parses the job matrix into steps, layers and the names of drill layers. Lines are first grouped
 * into blocks, then each STEP or LAYER block becomes one entry, appended in file order to the
 * caller's lists, which are not cleared. Entries whose name cannot serve as a single path
 * component are dropped, because step names later become folder names in paths.
 */
#include "odb_matrix.h"

#include <cstdio>

#include "odb_block.h"
#include "odb_number.h"
#include "odb_text.h"

namespace dova::odb {
namespace {

bool is_component_layer(std::string_view name) {
    const std::string upper = upper_copy(name);
    return upper == "COMP_+_TOP" || upper == "COMP_+_BOT";
}

// Names from a hostile file can be long: the trace shows their start.
constexpr std::size_t traced_name_bytes = 80;

void trace_dropped(const char* what, std::string_view name) {
    name = name.substr(0, traced_name_bytes);
    // A string_view has no terminating null, so the precision limits what is printed.
    std::printf("odbimport: matrix %s with the unusable NAME \"%.*s\" dropped\r\n", what,
                static_cast<int>(name.size()), name.data());
}

void read_step(const odb_block& block, std::vector<odb_step_entry>& steps) {
    odb_step_entry step;
    // Keys are matched in upper case only and others are ignored; when a key is repeated, its last
    // value stays.
    for (const auto& [raw_key, raw_value] : block.values) {
        const std::string key = trimmed_copy(raw_key);
        if (key == "COL") step.col = trimmed_copy(raw_value);
        else if (key == "NAME") step.name = trimmed_copy(raw_value);
    }
    // A block without a NAME leaves the name empty and is dropped here too.
    if (!odb_name_is_path_safe(step.name)) {
        trace_dropped("STEP", step.name);
        return;
    }
    steps.push_back(std::move(step));
}

void read_layer(const odb_block& block, std::vector<odb_matrix_layer>& layers,
                std::vector<std::string>& drill_layers) {
    odb_matrix_layer layer;
    bool is_drill = false;
    for (const auto& [raw_key, raw_value] : block.values) {
        const std::string key = trimmed_copy(raw_key);
        const std::string value = trimmed_copy(raw_value);
        if (key == "NAME") {
            // Component layers are left out without a trace line, whatever keys came before the
            // NAME.
            if (is_component_layer(value)) return;
            // Layer names and the START_NAME and END_NAME values are all put in upper case, so
            // they can be compared directly.
            layer.name = upper_copy(value);
            layer.layer_number = -1;
        } else if (key == "ROW") {
            layer.row = leading_int(value);
        } else if (key == "TYPE") {
            layer.type = value;
            // TYPE may come before NAME, so the drill mark is kept until the name is known and
            // accepted.
            is_drill = value == "DRILL";
        } else if (key == "CONTEXT") {
            layer.context = value;
        } else if (key == "POLARITY") {
            layer.polarity = value;
        } else if (key == "OLD_NAME") {
            layer.old_name = value;
        } else if (key == "START_NAME") {
            layer.start_name = upper_copy(value);
        } else if (key == "END_NAME") {
            layer.end_name = upper_copy(value);
        }
    }
    if (!odb_name_is_path_safe(layer.name)) {
        trace_dropped("LAYER", layer.name);
        return;
    }
    // The name has to be copied before the next line moves the layer away.
    if (is_drill) drill_layers.push_back(layer.name);
    layers.push_back(std::move(layer));
}

}  // namespace

bool odb_name_is_path_safe(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

void parse_matrix(const std::filesystem::path& path, std::vector<odb_step_entry>& steps,
                  std::vector<odb_matrix_layer>& layers, std::vector<std::string>& drill_layers) {
    odb_line_reader lines(path);
    parse_matrix(lines, steps, layers, drill_layers);
}

void parse_matrix(odb_line_reader& lines, std::vector<odb_step_entry>& steps,
                  std::vector<odb_matrix_layer>& layers, std::vector<std::string>& drill_layers) {
    odb_block_list list;
    std::string_view line;
    while (lines.next(line)) add_block_line(list, line);
    // Blocks of other names are ignored.
    for (const odb_block& block : list.blocks) {
        if (block.name == "STEP") read_step(block, steps);
        else if (block.name == "LAYER") read_layer(block, layers, drill_layers);
    }
}

}  // namespace dova::odb

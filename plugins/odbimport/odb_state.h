#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/plugin_contract.h"
#include "odb_components.h"
#include "odb_eda_data.h"
#include "odb_font.h"
#include "odb_matrix.h"
#include "odb_step.h"
#include "odb_user_symbol.h"

namespace dova::odb {

// The host entries odbimport calls, one per slot of the reader host table
// it takes (slots 13 and 22 are never taken); all null until the host
// hands its table over.
using odb_host_callbacks = reader_callbacks;

// The entries of a reader host table of reader_host_table_size pointers.
odb_host_callbacks odb_callbacks_from_table(void* const* table);

// What all of one read shares. The host loads the plug-in for one read and
// unloads it after, so every read starts from these values.
struct odb_module_state {
    odb_host_callbacks host;
    void* host_context = nullptr;      // the document being read into
    std::string program_folder;
    int32_t odb_progress = 0;          // last value reported to the host [percent]
    int32_t odb_next_dcode = 10;       // next aperture number; only ever grows
    void* odb_current_sublayer = nullptr;  // where apertures are begun
    std::string odb_job_name;
    std::string odb_step_name;
    std::string odb_job_folder;
    std::vector<std::string> odb_drill_layers;  // upper-case NAMEs of DRILL layers
    std::string odb_layer_name;                 // the layer being read
    odb_font_cache odb_fonts;                   // the fonts texts asked for
};

// Moves the progress on by 5 (after 100 it starts again at 5) and reports
// it to the host's progress entry, when there is one.
void advance_progress(odb_module_state& state);

// The outside program that unpacks archives and compressed files, looked
// up on PATH.
inline constexpr const char* odb_sevenzip_program = "7z";

// The record of one read.
struct odb_reader {
    std::string step_name;
    std::string sevenzip_path = odb_sevenzip_program;
    // The first unpack runs without a progress display of 7-Zip's own; once
    // a step's EDA data had to be unpacked, later unpacks show it.
    bool unpack_quiet = true;
    std::string temp_folder;
    std::string job_folder;
    std::vector<odb_step_entry> steps;
    std::vector<odb_matrix_layer> matrix_layers;
    odb_user_symbol_library user_symbols;
    std::vector<odb_package> eda_data;
    odb_component_set components;
};

// The argument vector that unpacks source into output_folder with the
// reader's switches. The switches come first and "--" ends them, so that a
// source named like a switch is still read as a file name.
std::vector<std::string> unpack_arguments(const odb_reader& reader, const std::string& source,
                                          const std::string& output_folder);

}  // namespace dova::odb

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/plugin_contract.h"
#include "odb_block.h"
#include "odb_components.h"
#include "odb_eda_data.h"
#include "odb_matrix.h"
#include "odb_step.h"

namespace dova::odb {

// The host entries odbimport calls, one per slot of the reader host table
// it takes (slots 13 and 22 are never taken); all null until the host
// hands its table over.
struct odb_host_callbacks {
    host_open_layer_fn open_layer = nullptr;                // 1
    host_begin_aperture_fn begin_aperture = nullptr;        // 2
    host_aperture_circle_fn aperture_circle = nullptr;      // 3
    host_aperture_rect_fn aperture_rect = nullptr;          // 4
    host_aperture_polygon_fn aperture_polygon = nullptr;    // 5
    host_aperture_track_fn aperture_track = nullptr;        // 6
    host_end_aperture_fn end_aperture = nullptr;            // 7
    host_add_flash_fn add_flash = nullptr;                  // 8
    host_add_trace_fn add_trace = nullptr;                  // 9
    host_add_region_fn add_region = nullptr;                // 10
    host_add_arc_fn add_arc = nullptr;                      // 11
    host_add_text_fn add_text = nullptr;                    // 12
    host_progress_fn progress = nullptr;                    // 14
    host_add_package_fn add_package = nullptr;              // 15
    host_package_element_fn package_element = nullptr;      // 16
    host_add_part_fn add_part = nullptr;                    // 17
    host_add_part_texts_fn add_part_texts = nullptr;        // 18
    host_set_unit_scale_fn set_unit_scale = nullptr;        // 19
    host_add_flash_ex_fn add_flash_ex = nullptr;            // 20
    host_add_part_ex_fn add_part_ex = nullptr;              // 21
    host_add_test_points_fn add_test_points = nullptr;      // 23
    host_close_step_fn close_step = nullptr;                // 24
    host_repeat_step_fn repeat_step = nullptr;              // 25
    host_add_arc_region_fn add_arc_region = nullptr;        // 26
    host_add_arc_trace_fn add_arc_trace = nullptr;          // 27
    host_choose_step_fn choose_step = nullptr;              // 28
};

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
    std::vector<odb_block> odb_font_blocks;
};

// The module's one state, for its flat entries.
odb_module_state& odb_module();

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
    std::vector<odb_package> eda_data;
    odb_component_set components;
};

// The argument vector that unpacks source into output_folder with the
// reader's switches. The switches come first and "--" ends them, so that a
// source named like a switch is still read as a file name.
std::vector<std::string> unpack_arguments(const odb_reader& reader, const std::string& source,
                                          const std::string& output_folder);

}  // namespace dova::odb

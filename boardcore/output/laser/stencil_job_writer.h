#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "model/gbr_item.h"
#include "output/laser/stencil_job.h"

namespace dova::boardcore {

// What pcb_work::write_stencil_job answers.
inline constexpr int32_t stencil_job_written = 0;
inline constexpr int32_t stencil_job_no_layer = 1;     // layer_index outside the list: nothing touched
inline constexpr int32_t stencil_job_not_written = 2;  // no file, or no usable template; an old file stays
inline constexpr int32_t stencil_job_with_errors = 3;  // written, and an error layer added

// The LMD template: a site's own in the user-files folder ("userfiles/"),
// else the program's. At least lmd_template_min_bytes of it must be read;
// at most lmd_template_read_bytes are, of which the first
// lmd_header_bytes start the job, the generator text at
// lmd_generator_offset (at most lmd_generator_max bytes, no end byte).
inline constexpr const char* lmd_template_name = "lmd.demo";
inline constexpr size_t lmd_template_min_bytes = 261;
inline constexpr size_t lmd_template_read_bytes = 1024;
inline constexpr size_t lmd_header_bytes = 200;
inline constexpr size_t lmd_generator_offset = 54;
inline constexpr size_t lmd_generator_max = 29;

// The texts of the job's configuration: 48 entries, the generator at 0,
// then five output slots of eight from 8 on (laytype, then names 1 to 7).
inline constexpr int32_t lmd_config_entries = 48;
inline constexpr int32_t lmd_slot_count = 5;
inline constexpr int32_t lmd_first_slot_entry = 8;
inline constexpr int32_t lmd_slot_entries = 8;

// The error layers' apertures [in]: the lead-in failures', and the gap
// lines' when only marks too near pads made the layer.
inline constexpr double error_line_width = 0.0011;
inline constexpr double gap_line_width = 0.0021;

// The clock of the TCM header (seconds since the epoch, UTC); tests set
// their own. Null: the system clock.
extern std::time_t (*stencil_job_clock)();

// The TCM header's time stamp: "%d%02d%02d...%02d:%02d:%02d" in UTC.
std::string tcm_time_stamp(std::time_t t);

// The first header bytes of an LMD job: the template's first
// lmd_header_bytes with the generator text over them at
// lmd_generator_offset. The template holds at least lmd_header_bytes.
std::string lmd_header(const std::string& template_bytes, const char* generator);

// The error contours as dark traces without aperture: one per run of a
// path (a move starts a run), a polyline of width 0 when the run has no
// arc, else a path of points and arcs.
void cut_paths_to_traces(const std::vector<cut_path>& paths, item_list& out);

}  // namespace dova::boardcore

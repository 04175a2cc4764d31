#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/geo_types.h"
#include "common/stencil_job_params.h"
#include "geometry/cut_paths.h"

namespace dova::boardcore {

// One contour or one fill of a laser job, in cutting order.
using cut_path = std::vector<cut_step>;

// A mark that comes too close to a pad, as the gap query reports it: the
// shapes' indices in the pad and mark outline lists, the nearest points on
// each [in] and their distance [in].
struct stencil_gap_record {
    int32_t pad_index = 0;
    int32_t mark_index = 0;
    geo_point on_pad{};
    geo_point on_mark{};
    double distance = 0.0;
};

// The state of one stencil job, from its start to its last layer. The job
// writer owns it and hands it to the layer writers; worker threads read
// params only and write nothing here. Only the format choice of the
// dispatcher (stencil_job_format) stays process-wide, and the job copies it
// when it starts.
struct stencil_job {
    stencil_job(const stencil_job_params& p, int32_t job_format) : format(job_format), params(p) {}

    int32_t format = 0;                      // stencil_format_lmd, _stc or _tcm
    stencil_job_params params;               // the caller's record, copied at the start
    std::string stc_pending_header;          // written once before the next contour, then cleared
    int32_t tcm_layer_number = 0;            // ends every contour line of the TCM format
    std::vector<cut_path> error_contours;    // pad contours entered without a lead-in point
    std::vector<stencil_gap_record> gaps;    // marks too close to pads
};

}  // namespace dova::boardcore

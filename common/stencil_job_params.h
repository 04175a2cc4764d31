#pragma once

#include <cstddef>
#include <cstdint>

// The parameter record of the laser outputs that the program hands to
// boardcore's _select_test (stencil jobs and the plain laser program).
// boardcore copies the whole record, so the program always passes all of
// it; natural alignment, lengths in inches.
struct stencil_job_params {
    int32_t layer_index = 0;      // the ready-pads layer of a stencil job; 0 for the laser program
    double laser_dia = 0.0;       // kerf: the full laser diameter
    double stick_len = 0.0;       // lead-in length
    double line_gap = 0.0;        // hatch line spacing of marks
    double large_pad_area = 0.0;  // [square inch] larger pads go into a second block (LMD)
    int32_t mark_type = 0;
    int32_t calc_path = 0;        // non-zero: contours ordered by the tour optimiser
};
static_assert(sizeof(stencil_job_params) == 48);
static_assert(offsetof(stencil_job_params, laser_dia) == 8);
static_assert(offsetof(stencil_job_params, stick_len) == 16);
static_assert(offsetof(stencil_job_params, line_gap) == 24);
static_assert(offsetof(stencil_job_params, large_pad_area) == 32);
static_assert(offsetof(stencil_job_params, mark_type) == 40);
static_assert(offsetof(stencil_job_params, calc_path) == 44);

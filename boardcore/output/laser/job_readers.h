#pragma once

#include <cstdint>
#include <string_view>

namespace dova::boardcore {

class pcb_work;

// The stencil job readers over a job's bytes, as pcb_work::read_lmd_job,
// read_stc_job and read_tcm_job read the file's (results as theirs).
int32_t read_lmd_job_bytes(pcb_work& work, std::string_view bytes);
int32_t read_stc_job_bytes(pcb_work& work, std::string_view bytes);
int32_t read_tcm_job_bytes(pcb_work& work, std::string_view bytes);

}  // namespace dova::boardcore

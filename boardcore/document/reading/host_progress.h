#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/list_progress.h"

namespace dova::boardcore {

// The host's callback (geometry/list_progress.h) in the form polycalc's list
// operations take; only the percent reaches the host, and the host's stop
// answer stops the polycalc operation. What the host sees never falls back
// within one export, and inside a host_progress_part it is that part's
// share of the export.
int32_t forward_progress_to_host(uint32_t percent, uint32_t remainder, uint32_t count);
// The polycalc progress callback of operations that report nothing.
int32_t ignore_progress(uint32_t percent, uint32_t remainder, uint32_t count);

// Before item i of n of a pass that stands for from to to percent of an
// export (a writer's layer, say): reports from + (to - from) i / n, never
// falling back, every host_pass_stride items; false once the host asked to
// stop, also between the reports.
inline constexpr size_t host_pass_stride = 1024;
bool report_host_pass(size_t i, size_t n, int32_t from, int32_t to);

// Held while part i of an export of n like parts runs (one layer of several,
// say): the 0 to 100 of the polycalc operations forwarded meanwhile reach
// the host as 100 i / n to 100 (i + 1) / n. Parts do not nest.
class host_progress_part {
public:
    host_progress_part(size_t i, size_t n);
    ~host_progress_part();
    host_progress_part(const host_progress_part&) = delete;
    host_progress_part& operator=(const host_progress_part&) = delete;
};

}  // namespace dova::boardcore

#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace dova::boardcore {

// The host's progress function: (percent done, remainder of the percentage
// division). The document's read entries set it; null reports nothing.
using host_progress_fn = void (*)(int32_t percent, int32_t remainder);
extern std::atomic<host_progress_fn> host_progress_callback;

// Before item i of n of a list operation: (100 i / n, 100 i mod n) when a
// callback is set.
void report_list_progress(size_t i, size_t n);

// The callback in the form polycalc's list operations take, forwarding to
// host_progress_callback.
int32_t forward_progress_to_host(uint32_t percent, uint32_t remainder, uint32_t count);
// A polycalc progress callback that does nothing.
int32_t ignore_progress(uint32_t percent, uint32_t remainder, uint32_t count);

}  // namespace dova::boardcore

#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace dova::boardcore {

// The host's progress function: (percent done, remainder of the percentage
// division). The document's read entries set it for the length of a read;
// null reports nothing. The kernel's list operations report through it.
using host_progress_fn = void (*)(int32_t percent, int32_t remainder);
extern std::atomic<host_progress_fn> host_progress_callback;

// Before item i of n of a list operation: (100 i / n, 100 i mod n) when a
// callback is set.
void report_list_progress(size_t i, size_t n);

}  // namespace dova::boardcore

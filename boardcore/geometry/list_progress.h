#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "common/plugin_contract.h"

namespace dova::boardcore {

// The host's progress function, the one the import plug-ins get (percent
// done, 0 to 100). The document's read entries set it for the length of a
// read; null reports nothing. The kernel's list operations report through it.
using ::host_progress_fn;
extern std::atomic<host_progress_fn> host_progress_callback;

// Before item i of n of a list operation: 100 i / n when a callback is set.
void report_list_progress(size_t i, size_t n);

}  // namespace dova::boardcore

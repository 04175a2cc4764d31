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
// False once the host has asked to stop.
bool report_list_progress(size_t i, size_t n);

// Whether the host answered boardcore_progress_stop to a report since the
// running export began (any thread may report; one export runs at a time).
bool host_asked_to_stop();
// Reports percent to the host, remembering a stop; false once stopped.
bool report_host_progress(int32_t percent);
// The same, but never below the highest percentage reported this way since
// the export began (that one is reported again instead): the operations of
// one export each count from 0, and the host is to see one growing figure.
bool report_host_progress_growing(int32_t percent);
// At the start of an export that hands the host's callback down: the
// callback, and no stop asked yet.
void begin_host_progress(host_progress_fn fn);
// An export's time with the host's callback: begins as above and, at its
// end, forgets a stop, so that a stopped export never stops a later one.
class host_progress_scope {
public:
    explicit host_progress_scope(host_progress_fn fn) { begin_host_progress(fn); }
    ~host_progress_scope();
    host_progress_scope(const host_progress_scope&) = delete;
    host_progress_scope& operator=(const host_progress_scope&) = delete;
};

}  // namespace dova::boardcore

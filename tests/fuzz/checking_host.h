#pragma once

// A reader host for fuzzing: it keeps nothing, so hostile inputs run fast,
// and it stops the process (a finding for the fuzzer) when a reader breaks
// the contract: a length that is not finite or beyond the reader's range,
// an angle that is not finite, a primitive with no aperture open, or an
// array that does not hold its count.

#include "common/plugin_contract.h"

namespace dova::test {

// The callbacks, checking lengths against max_length [inch].
reader_callbacks checking_host(double max_length);
void* checking_host_work();

}  // namespace dova::test

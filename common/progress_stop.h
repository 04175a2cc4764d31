#pragma once

#include <cstdint>

// What a host's progress callback (boardcore's, and the one boardcore hands
// the reader plug-ins) answers: 1 goes on; boardcore_progress_stop asks the
// running export to stop, which then leaves the document as it was before
// the call and returns its failure value.
inline constexpr int32_t boardcore_progress_go_on = 1;
inline constexpr int32_t boardcore_progress_stop = 0;

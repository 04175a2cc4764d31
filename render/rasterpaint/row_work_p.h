#pragma once

#include <cstdint>
#include <vector>

namespace dova::raster {

// Per-row working arrays of the fills (pending crossings, left and right
// span ends, crossing counts). Each thread has its own set, so worker
// threads drawing into one canvas never share them; a set grows once to the
// tallest canvas its thread has drawn and is then reused, so the fills do
// not allocate per call.
struct row_work {
    std::vector<int32_t> pending;
    std::vector<int32_t> left;
    std::vector<int32_t> right;
    std::vector<uint8_t> counts;
};

// The calling thread's arrays with room for `rows` rows; null when the
// memory for them could not be had (the caller then draws nothing).
row_work* thread_row_work(int32_t rows) noexcept;

}  // namespace dova::raster

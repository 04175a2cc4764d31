#include "row_work_p.h"

#include <new>

namespace dova::raster {

row_work* thread_row_work(int32_t rows) noexcept {
    thread_local row_work work;
    if (rows < 0) return nullptr;
    const auto n = static_cast<std::size_t>(rows);
    try {
        // Each array is checked alone: a failed grow may have left the
        // earlier ones larger than the later ones.
        if (work.pending.size() < n) work.pending.resize(n);
        if (work.left.size() < n) work.left.resize(n);
        if (work.right.size() < n) work.right.resize(n);
        if (work.counts.size() < n) work.counts.resize(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return &work;
}

}  // namespace dova::raster

#include "parity_spans_p.h"

#include <algorithm>
#include <new>

namespace dova::raster {

namespace {

// A listed span costs its record and two flips; the list gives way to a
// mask of the box once it would take more memory than that mask, but never
// for less than this much, so small boxes never need a mask.
constexpr std::size_t span_bytes = 3 * sizeof(int32_t) + 2 * sizeof(int32_t);
constexpr std::size_t min_list_bytes = 64 * 1024;
// A mask larger than this is given back after its fill rather than kept for
// the thread's next one.
constexpr std::size_t kept_mask_bytes = 1 << 20;

}  // namespace

void parity_spans::start(i64 x0, i64 y0, i64 x1, i64 y1) noexcept {
    x0_ = x0, y0_ = y0, x1_ = x1, y1_ = y1;
    masked_ = false;
    spans_.clear();
    if (mask_.capacity() > kept_mask_bytes) std::vector<uint8_t>().swap(mask_);
}

bool parity_spans::toggle(i64 y, i64 a, i64 b) noexcept {
    // Only the box is ever painted; what lies beside it changes nothing.
    a = std::max(a, x0_);
    b = std::min(b, x1_);
    if (a > b || y < y0_ || y > y1_) return true;
    if (masked_) {
        toggle_span(mask_row(y) + (a - x0_), 0, b - a);
        return true;
    }
    const auto box_bytes = static_cast<std::size_t>((x1_ - x0_ + 1) * (y1_ - y0_ + 1));
    if ((spans_.size() + 1) * span_bytes > std::max(box_bytes, min_list_bytes)) {
        if (!to_mask()) return false;
        return toggle(y, a, b);
    }
    try {
        spans_.push_back({static_cast<int32_t>(y), static_cast<int32_t>(a), static_cast<int32_t>(b)});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool parity_spans::to_mask() noexcept {
    try {
        mask_.assign(static_cast<std::size_t>((x1_ - x0_ + 1) * (y1_ - y0_ + 1)), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    masked_ = true;
    for (const span& s : spans_) toggle_span(mask_row(s.y) + (s.a - x0_), 0, s.b - s.a);
    spans_.clear();
    return true;
}

// A counting sort by row, then each row's flips in column order.
bool parity_spans::sort_by_row() noexcept {
    const auto rows = static_cast<std::size_t>(y1_ - y0_ + 1);
    try {
        row_first_.assign(rows + 1, 0);
        flips_.resize(2 * spans_.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (const span& s : spans_) row_first_[static_cast<std::size_t>(s.y - y0_) + 1] += 2;
    for (std::size_t r = 0; r < rows; ++r) row_first_[r + 1] += row_first_[r];
    // Fill each row from its end down, then the starts are right again.
    for (const span& s : spans_) {
        uint32_t& end = row_first_[static_cast<std::size_t>(s.y - y0_) + 1];
        flips_[--end] = s.b + 1;
        flips_[--end] = s.a;
    }
    // row_first_[r + 1] now holds row r's first; shift back by one row.
    for (std::size_t r = 0; r < rows; ++r) {
        int32_t* f = flips_.data() + row_first_[r + 1];
        int32_t* l = flips_.data() + (r + 1 < rows ? row_first_[r + 2] : flips_.size());
        std::sort(f, l);
    }
    return true;
}

void parity_spans::row_flips(i64 y, int32_t*& first, int32_t*& last) noexcept {
    const auto r = static_cast<std::size_t>(y - y0_);
    const std::size_t rows = row_first_.size() - 1;
    first = flips_.data() + row_first_[r + 1];
    last = flips_.data() + (r + 1 < rows ? row_first_[r + 2] : flips_.size());
}

parity_spans* thread_parity() noexcept {
    thread_local parity_spans store;
    return &store;
}

}  // namespace dova::raster

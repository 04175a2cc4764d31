#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "pixels_p.h"

namespace dova::raster {

// The even-odd state of one fill: which pixels of the fill's box an odd
// number of spans has covered. While spans are few they are kept as a list
// and sorted by row at the end, so a fill touches memory in proportion to
// its edges and no canvas-sized plane exists (worker threads filling pours
// at once each keep only their own lists). Past a bound the list is laid
// into a byte mask of the box, so a polygon of very many edges costs at
// most the box. Either way the pixels are those of toggling a cleared
// mask span by span.
//
// One per thread (thread_parity); a fill starts it, toggles spans, then
// reads the rows back, before the next fill on that thread starts it again.
class parity_spans {
public:
    // Starts a fill over the columns x0..x1 and rows y0..y1 (already
    // clipped to the canvas, x0 <= x1, y0 <= y1), forgetting the last one.
    void start(i64 x0, i64 y0, i64 x1, i64 y1) noexcept;
    // Toggles columns a..b of row y; the parts outside the box are left
    // out. False when memory ran out; the fill then draws nothing.
    bool toggle(i64 y, i64 a, i64 b) noexcept;

    // Calls run(y, a, b) for each run of columns a..b of row y that an odd
    // number of spans covered, rows from y0 up, runs left to right. False
    // when memory ran out (nothing was called).
    template <class F>
    bool each_run(F&& run) noexcept;

    // Calls row(y, bits) for the rows y0 to y1 in turn, bits[x - x0] being
    // 1 for a covered pixel, else 0. The bits of the two rows before the
    // current one stay valid during the call. False when memory ran out.
    template <class F>
    bool each_row(F&& row) noexcept;

private:
    struct span {
        int32_t y, a, b;
    };
    bool to_mask() noexcept;
    bool sort_by_row() noexcept;
    // The sorted edges of row y's runs: positions where the parity flips.
    void row_flips(i64 y, int32_t*& first, int32_t*& last) noexcept;
    uint8_t* mask_row(i64 y) { return mask_.data() + static_cast<std::size_t>((y - y0_) * (x1_ - x0_ + 1)); }

    i64 x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
    bool masked_ = false;
    std::vector<span> spans_;
    std::vector<int32_t> flips_;        // per row, sorted: a and b + 1 of each span
    std::vector<uint32_t> row_first_;   // index into flips_ of each row's first, and one past the last row
    std::vector<uint8_t> mask_;         // the box, once spans are too many
    std::vector<uint8_t> row_bits_[3];  // each_row's rows in span mode
};

// The calling thread's store (empty until its first fill).
parity_spans* thread_parity() noexcept;

template <class F>
bool parity_spans::each_run(F&& run) noexcept {
    if (masked_) {
        for (i64 y = y0_; y <= y1_; ++y) {
            const uint8_t* m = mask_row(y);
            const i64 w = x1_ - x0_ + 1;
            for (i64 x = 0; x < w;) {
                if (m[x] == 0) {
                    ++x;
                    continue;
                }
                const i64 s = x;
                while (x < w && m[x] != 0) ++x;
                run(y, x0_ + s, x0_ + x - 1);
            }
        }
        return true;
    }
    if (!sort_by_row()) return false;
    for (i64 y = y0_; y <= y1_; ++y) {
        int32_t *f, *l;
        row_flips(y, f, l);
        // Between the flips at f[k] and f[k + 1] the parity is that of k + 1.
        for (int32_t* k = f; k + 1 < l; k += 2) {
            if (k[0] < k[1]) run(y, k[0], k[1] - 1);
        }
    }
    return true;
}

template <class F>
bool parity_spans::each_row(F&& row) noexcept {
    if (masked_) {
        for (i64 y = y0_; y <= y1_; ++y) row(y, static_cast<const uint8_t*>(mask_row(y)));
        return true;
    }
    const auto w = static_cast<std::size_t>(x1_ - x0_ + 1);
    try {
        for (auto& b : row_bits_)
            if (b.size() < w) b.resize(w);
    } catch (...) {
        return false;
    }
    if (!sort_by_row()) return false;
    for (i64 y = y0_; y <= y1_; ++y) {
        uint8_t* bits = row_bits_[(y - y0_) % 3].data();
        std::memset(bits, 0, w);
        int32_t *f, *l;
        row_flips(y, f, l);
        for (int32_t* k = f; k + 1 < l; k += 2) {
            if (k[0] < k[1]) std::memset(bits + (k[0] - x0_), 1, static_cast<std::size_t>(k[1] - k[0]));
        }
        row(y, static_cast<const uint8_t*>(bits));
    }
    return true;
}

}  // namespace dova::raster

/*
 * Cuts a byte stream into length-prefixed frames and turns a message's bytes into point lists.
 * copy_data_frames buffers incoming pieces until a frame is whole; ParseCopyData takes a kind and
 * bytes such as a frame holds, and the kind picks one of two group layouts. The two share no
 * state. The check for finite values runs ahead of both group parsers, which rely on it when they
 * turn doubles into counts.
 */
#include "shell/files/copy_data.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr std::size_t pair_bytes = 16;
constexpr std::size_t frame_header_bytes = 8;
// A kind-1 header pair has both values below this.
constexpr double outline_header_below = -1.0;

// A view that copies nothing, so the bytes must outlive it. The count rounds down: 40 bytes give
// two pairs.
class pair_reader {
public:
    explicit pair_reader(std::span<const std::byte> bytes) : bytes_(bytes), count_(bytes.size() / pair_bytes) {}
    std::size_t count() const { return count_; }
    geo_point at(std::size_t i) const {
        geo_point p;
        // Copied bytewise because the data need not be aligned for a double.
        std::memcpy(&p.x, bytes_.data() + i * pair_bytes, sizeof p.x);
        std::memcpy(&p.y, bytes_.data() + i * pair_bytes + sizeof p.x, sizeof p.y);
        return p;
    }
    bool all_finite() const {
        for (std::size_t i = 0; i < count_; ++i) {
            const geo_point p = at(i);
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        }
        return true;
    }

private:
    std::span<const std::byte> bytes_;
    std::size_t count_;
};

// The value truncated towards zero, when an int holds it.
std::optional<int32_t> as_int(double v) {
    const double t = std::trunc(v);
    // A NaN would pass both comparisons and reach the cast, so callers check for finite values
    // first.
    if (t < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
        t > static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return static_cast<int32_t>(t);
}

// Points [first, first + n) when they lie inside the data.
std::optional<std::vector<geo_point>> points_at(const pair_reader& pairs, std::size_t first, int32_t n) {
    // The order matters: a negative n is caught before the unsigned cast, and first is bounded
    // before the subtraction, which could otherwise wrap.
    if (n < 0 || first > pairs.count() || static_cast<std::size_t>(n) > pairs.count() - first) return std::nullopt;
    std::vector<geo_point> points;
    points.reserve(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) points.push_back(pairs.at(first + i));
    return points;
}

// Pair 0 gives the width for all entries. A header x of -3 at pair 1 takes pairs 2 to 4 as points,
// and the next header is looked for at pair 5. A pair that is no header ends the reading, and the
// groups before it stay.
bool parse_outlines(const pair_reader& pairs, std::vector<received_entry>& out) {
    if (pairs.count() == 0) return true;
    const double width = pairs.at(0).x;
    std::size_t i = 1;
    while (i < pairs.count()) {
        const geo_point header = pairs.at(i);
        if (!(header.x < outline_header_below && header.y < outline_header_below)) break;
        const std::optional<int32_t> value = as_int(header.x);
        // The smallest int has no positive counterpart, so negating it would overflow.
        if (!value || *value == std::numeric_limits<int32_t>::min()) return false;
        const int32_t n = -*value;
        auto points = points_at(pairs, i + 1, n);
        if (!points) return false;
        out.push_back({received_point_list_kind, width, std::move(*points)});
        i += 1 + static_cast<std::size_t>(n);
    }
    return true;
}

bool parse_shapes(const pair_reader& pairs, std::vector<received_entry>& out) {
    std::size_t i = 0;
    // A group is read only while a pair follows its two header pairs.
    while (i + 2 < pairs.count()) {
        const std::optional<int32_t> kind = as_int(pairs.at(i).x);
        const std::optional<int32_t> n = as_int(pairs.at(i + 1).x);
        // The sign of a kind carries the polarity, so its magnitude must exist.
        if (!kind || !n || *kind == std::numeric_limits<int32_t>::min()) return false;
        auto points = points_at(pairs, i + 2, *n);
        if (!points) return false;
        out.push_back({*kind, 0.0, std::move(*points)});
        i += 2 + static_cast<std::size_t>(*n);
    }
    return true;
}

uint32_t little_endian_u32(const std::byte* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

copy_data_parse ParseCopyData(int64_t kind, std::span<const std::byte> bytes) {
    copy_data_parse result;
    if (kind != copy_data_outlines && kind != copy_data_shapes) return result;
    result.ours = true;
    const pair_reader pairs(bytes);
    const bool ok = pairs.all_finite() &&
                    (kind == copy_data_outlines ? parse_outlines(pairs, result.entries)
                                                : parse_shapes(pairs, result.entries));
    if (!ok) {
        result.refused = true;
        // Groups read before the damaged one are already in the list, so they are dropped here.
        result.entries.clear();
    }
    return result;
}

void copy_data_frames::feed(std::span<const std::byte> data) {
    if (broken_) return;
    pending_.insert(pending_.end(), data.begin(), data.end());
    std::size_t at = 0;
    while (pending_.size() - at >= frame_header_bytes) {
        const auto kind = static_cast<int32_t>(little_endian_u32(pending_.data() + at));
        const uint32_t length = little_endian_u32(pending_.data() + at + 4);
        if (length > copy_data_frame_limit) {
            // Frames completed earlier stay in ready_ and can still be taken.
            broken_ = true;
            pending_.clear();
            return;
        }
        // The header stays in pending_ with the partial body and is read again at the next feed.
        if (pending_.size() - at - frame_header_bytes < length) break;
        const auto first = pending_.begin() + static_cast<std::ptrdiff_t>(at + frame_header_bytes);
        ready_.push_back({kind, std::vector<std::byte>(first, first + length)});
        at += frame_header_bytes + length;
    }
    // Erased once after the loop, so several frames in one feed shift the remaining bytes only
    // once.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
}

std::optional<copy_data_frame> copy_data_frames::take() {
    if (next_ready_ >= ready_.size()) return std::nullopt;
    copy_data_frame f = std::move(ready_[next_ready_++]);
    // Taken frames leave emptied slots behind; the list is cleared when the last one goes.
    if (next_ready_ == ready_.size()) {
        ready_.clear();
        next_ready_ = 0;
    }
    return f;
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "shell/files/copy_data.h"

// Hostile bytes as copied data: the socket's frames fed in pieces, each
// frame and the whole input parsed as both kinds. Nothing may crash or read
// past the bytes; a refused message keeps nothing, a kept one only finite
// points that lie in the data.
namespace {

void check(int64_t kind, std::span<const std::byte> bytes) {
    const copy_data_parse p = ParseCopyData(kind, bytes);
    if (p.refused && !p.entries.empty()) std::abort();
    std::size_t points = 0;
    for (const received_entry& e : p.entries) {
        if (kind == copy_data_outlines && e.kind != received_point_list_kind) std::abort();
        if (kind == copy_data_shapes && e.size != 0.0) std::abort();
        for (const geo_point& q : e.points)
            if (!std::isfinite(q.x) || !std::isfinite(q.y)) std::abort();
        points += e.points.size();
    }
    if (points > bytes.size() / 16) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bytes = std::as_bytes(std::span(data, size));
    check(copy_data_outlines, bytes);
    check(copy_data_shapes, bytes);
    if (ParseCopyData(0, bytes).ours) std::abort();

    copy_data_frames frames;
    const std::size_t piece = size > 0 ? 1 + data[0] % 7 : 1;
    for (std::size_t at = 0; at < size; at += piece) frames.feed(bytes.subspan(at, std::min(piece, size - at)));
    while (auto f = frames.take()) {
        if (f->bytes.size() > copy_data_frame_limit) std::abort();
        check(f->kind, f->bytes);
    }
    return 0;
}

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/geo_types.h"

// Shapes another program hands the main window: a kind and an array of
// doubles read as (x, y) pairs. They come from outside, so every count is
// checked against the data before anything is kept.

inline constexpr int64_t copy_data_outlines = 1;  // a line width, then point groups
inline constexpr int64_t copy_data_shapes = 2;    // groups of a kind code, a count and points

// One received shape: kind 11 (a point list with a width) for outline data,
// the sender's kind code with width 0 for shape data.
struct received_entry {
    int32_t kind = 0;
    double size = 0.0;  // [inches]
    std::vector<geo_point> points;
};

inline constexpr int32_t received_point_list_kind = 11;

struct copy_data_parse {
    bool ours = false;     // kind 1 or 2; other kinds are left to the window
    bool refused = false;  // damaged: nothing of it is kept
    std::vector<received_entry> entries;
};

// Parses one message. Bytes past the last whole pair are ignored. A message
// whose group runs past its data, or that holds a value that is not finite
// or a count outside int range, is refused whole.
copy_data_parse ParseCopyData(int64_t kind, std::span<const std::byte> bytes);

// The socket's frames: int32 kind, uint32 byte count (little-endian), then
// the bytes. A frame above the limit is refused before any of its bytes are
// read, and the stream is then of no further use.
inline constexpr uint32_t copy_data_frame_limit = 16u * 1024u * 1024u;

struct copy_data_frame {
    int64_t kind = 0;
    std::vector<std::byte> bytes;
};

class copy_data_frames {
public:
    // Takes what arrived; complete frames are kept for take().
    void feed(std::span<const std::byte> data);
    // The next complete frame, if any.
    std::optional<copy_data_frame> take();
    // A frame announced more than the limit: the connection must be closed.
    bool broken() const { return broken_; }

private:
    std::vector<std::byte> pending_;
    std::vector<copy_data_frame> ready_;
    std::size_t next_ready_ = 0;
    bool broken_ = false;
};

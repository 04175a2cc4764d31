#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>
#include <type_traits>

namespace dova::boardcore {

// Little-endian field access for the shape records. The records are packed
// (no alignment), so fields go through byte buffers, never struct casts.

static_assert(std::endian::native == std::endian::little, "shape records are little-endian");

// Most items a record's array may announce; larger counts mark a damaged
// record before anything is allocated.
inline constexpr int32_t record_max_items = 1 << 24;

template <class T> bool put(std::ostream& out, const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    return static_cast<bool>(out.write(bytes, sizeof(T)));
}

template <class T> bool get(std::istream& in, T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    char bytes[sizeof(T)];
    if (!in.read(bytes, sizeof(T))) return false;
    std::memcpy(&v, bytes, sizeof(T));
    return true;
}

class shape_value;

// Where a seekable stream ends (absolute offset), or -1 when it cannot tell.
// Found once per record read: seeking to the end drops a file stream's buffer.
int64_t stream_end(std::istream& in);
// Bytes between the read position and end, or -1 when end is unknown.
int64_t stream_bytes_left(std::istream& in, int64_t end);

// Reads one shape record into out (replaced only on success); end as from stream_end.
bool read_shape_record(std::istream& in, int64_t end, shape_value& out);
// The same from bytes in memory, cur up to end; on success cur moves past
// the record, on failure it stays.
bool read_shape_record(const char*& cur, const char* end, shape_value& out);

// The bytes of the shape's record as shape_value::write writes it, and the
// record written into out, which has room for that many.
size_t shape_record_size(const shape_value& s);
void write_shape_record(const shape_value& s, char* out);

}  // namespace dova::boardcore

#pragma once

// Little-endian file bytes built by hand, so that expected files do not come
// from the writer under test.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/shape_records.h"

namespace dova::test {

struct hand_bytes {
    std::string s;

    hand_bytes& raw(std::string_view b) {
        s += b;
        return *this;
    }
    template <class T> hand_bytes& put(T v) {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        s.append(b, sizeof(T));
        return *this;
    }
    hand_bytes& i32(int32_t v) { return put(v); }
    hand_bytes& f64(double v) { return put(v); }
    // The text in a field of width bytes, zero-padded.
    hand_bytes& field(std::string_view text, size_t width) { return raw(text).raw(std::string(width - text.size(), '\0')); }
    // Shape-list records: none, or one circle at the origin with tag 1.
    hand_bytes& empty_list() { return i32(0).i32(0).i32(0); }
    hand_bytes& circle_list(double diameter) {
        return i32(0).i32(1).i32(1).i32(1).i32(SHAPE_CIRCLE).f64(0.0).f64(0.0).f64(diameter);
    }
    // One entry of a flat list: a triangle polygon with its corner at (x, y).
    hand_bytes& flat_triangle(double x, double y) {
        i32(1).i32(0).i32(0).i32(SHAPE_POLYGON).i32(3);
        return f64(x).f64(y).f64(x + 1).f64(y).f64(x).f64(y + 1);
    }
};

}  // namespace dova::test

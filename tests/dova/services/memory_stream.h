#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// A project file section in memory, read and written like a FILE* through
// the section callbacks.
struct memory_stream {
    std::string bytes;
    std::size_t read_pos = 0;
    int reads = 0;
};

inline std::size_t write_memory(const void* buffer, std::size_t size, std::size_t count, void* stream) {
    auto* s = static_cast<memory_stream*>(stream);
    s->bytes.append(static_cast<const char*>(buffer), size * count);
    return count;
}

// Like fread: only whole elements count.
inline std::size_t read_memory(void* buffer, std::size_t size, std::size_t count, void* stream) {
    auto* s = static_cast<memory_stream*>(stream);
    ++s->reads;
    const std::size_t whole = std::min(count, (s->bytes.size() - s->read_pos) / size);
    std::memcpy(buffer, s->bytes.data() + s->read_pos, whole * size);
    s->read_pos += whole * size;
    return whole;
}

// Little-endian bytes of a value, as sections and tables store it.
template <class T>
std::string le_bytes(T value) {
    std::string b(sizeof value, '\0');
    std::memcpy(b.data(), &value, sizeof value);
    return b;
}

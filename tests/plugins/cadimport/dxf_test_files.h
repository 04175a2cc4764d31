#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Small hand-made DXF inputs for the reader's tests.
namespace dova::dxf::test {

// Text DXF from (code, value) pairs, LF line ends.
inline std::string text_dxf(std::initializer_list<std::pair<int, std::string_view>> groups) {
    std::string out;
    for (const auto& [code, value] : groups) {
        out += std::to_string(code);
        out += '\n';
        out += value;
        out += '\n';
    }
    return out;
}

// A text DXF with one ENTITIES section holding the given groups.
inline std::string entities_dxf(std::string_view body) {
    return "0\nSECTION\n2\nENTITIES\n" + std::string(body) + "0\nENDSEC\n0\nEOF\n";
}

// Binary DXF, written group by group.
class binary_dxf {
public:
    explicit binary_dxf(bool one_byte_codes = false) : one_byte_(one_byte_codes) {
        bytes_.assign("AutoCAD Binary DXF\r\n\x1a\0", 22);
    }
    binary_dxf& code(int c) {
        if (!one_byte_) return raw<uint16_t>(static_cast<uint16_t>(c));
        if (c < 255) return raw<uint8_t>(static_cast<uint8_t>(c));
        raw<uint8_t>(255);
        return raw<uint16_t>(static_cast<uint16_t>(c));
    }
    binary_dxf& str(int c, std::string_view s) {
        code(c);
        bytes_ += s;
        bytes_ += '\0';
        return *this;
    }
    binary_dxf& real(int c, double v) { return code(c).raw(v); }
    binary_dxf& i16(int c, int16_t v) { return code(c).raw(v); }
    binary_dxf& i32(int c, int32_t v) { return code(c).raw(v); }
    template <class T>
    binary_dxf& raw(T v) {
        char b[sizeof v];
        std::memcpy(b, &v, sizeof v);
        bytes_.append(b, sizeof v);
        return *this;
    }
    const std::string& bytes() const { return bytes_; }

private:
    bool one_byte_;
    std::string bytes_;
};

}  // namespace dova::dxf::test

#pragma once

// QR symbols made by qrcodegen, laid out as boardcore hands pictures to the
// decoder: one byte a pixel, 1 white and 0 black, rows padded to 4 bytes,
// stored bottom row first.

#include <qrcodegen/qrcodegen.hpp>

#include <cstdint>
#include <vector>

namespace dova::test {

struct bottom_up_picture {
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    std::vector<uint8_t> bits;  // stride x height, bottom row first
    const uint8_t* last_row() const { return bits.data() + static_cast<size_t>(stride) * (height - 1); }
    // Top-down coordinates.
    void set(int32_t x, int32_t y, uint8_t v) { bits[static_cast<size_t>(height - 1 - y) * stride + x] = v; }
};

inline bottom_up_picture blank_picture(int32_t width, int32_t height) {
    bottom_up_picture p{width, height, (width + 3) / 4 * 4, {}};
    p.bits.assign(static_cast<size_t>(p.stride) * height, 1);
    return p;
}

// Draws the symbol with its top left corner at (x, y), module pixels a side.
inline void draw_code(bottom_up_picture& p, const qrcodegen::QrCode& code, int32_t x, int32_t y, int32_t module) {
    for (int32_t j = 0; j < code.getSize(); ++j)
        for (int32_t i = 0; i < code.getSize(); ++i)
            if (code.getModule(i, j))
                for (int32_t dy = 0; dy < module; ++dy)
                    for (int32_t dx = 0; dx < module; ++dx) p.set(x + i * module + dx, y + j * module + dy, 0);
}

// One symbol alone with a quiet zone of quiet modules (0 for none).
inline bottom_up_picture code_picture(const qrcodegen::QrCode& code, int32_t module, int32_t quiet) {
    const int32_t side = (code.getSize() + 2 * quiet) * module;
    bottom_up_picture p = blank_picture(side, side);
    draw_code(p, code, quiet * module, quiet * module, module);
    return p;
}

inline qrcodegen::QrCode bytes_code(const std::string& bytes) {
    return qrcodegen::QrCode::encodeBinary(std::vector<uint8_t>(bytes.begin(), bytes.end()),
                                           qrcodegen::QrCode::Ecc::MEDIUM);
}

// Bytes after an ECI designator (26: UTF-8).
inline qrcodegen::QrCode eci_code(long eci, const std::string& bytes) {
    const std::vector<qrcodegen::QrSegment> segments{
        qrcodegen::QrSegment::makeEci(eci),
        qrcodegen::QrSegment::makeBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()))};
    return qrcodegen::QrCode::encodeSegments(segments, qrcodegen::QrCode::Ecc::MEDIUM);
}

}  // namespace dova::test

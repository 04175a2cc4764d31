#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ink_picture.h"
#include "recognise.h"

// Hostile bytes as a character picture: read, and when they read as one,
// brought to the grid and compared with every template.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto picture = glyphscan::read_bmp8(bytes)) (void)glyphscan::recognise(*picture);
    return 0;
}

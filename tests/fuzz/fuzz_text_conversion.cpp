#include <cstdint>
#include <string_view>

#include "fs/fs.h"
#include "text/text.h"

// Hostile bytes as code page 936 text, as UTF-8, and as a name from a file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    using namespace dova::platform;
    const std::u16string wide = gbk_to_utf16(bytes);
    (void)utf16_to_gbk(wide);
    (void)utf8_to_gbk(bytes);
    (void)path_inside("/tmp/dova-fuzz-root", gbk_to_utf8(bytes));
    return 0;
}

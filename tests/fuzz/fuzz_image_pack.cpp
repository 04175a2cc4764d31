#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/image_pack_file.h"

// Hostile bytes as a picture pack: every lookup must give bytes inside the
// data area or nothing, and nothing may crash, hang or read past the input.
// Decoding the pictures is the toolkit's business, not fuzzed here.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const image_pack_data pack = parse_image_pack(bytes, {});
    if (pack.data.size() > bytes.size()) std::abort();
    const char* const begin = pack.data.data();
    const char* const end = begin + pack.data.size();
    auto check = [&](std::string_view name) {
        if (const auto found = pack.find(name)) {
            if (found->data() < begin || found->data() + found->size() > end) std::abort();
            is_24_bit_picture(*found);
        }
    };
    for (const pack_entry& entry : pack.index) {
        if (entry.name.size() > pack_name_bytes) std::abort();
        check(entry.name);
    }
    check("ALL_ON.BMP");
    check("");
    is_24_bit_picture(bytes);
    return 0;
}

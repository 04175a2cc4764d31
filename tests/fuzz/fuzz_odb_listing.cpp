#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "odb_unpack.h"

// Hostile `7z l -slt` output through the check that refuses an archive
// before it is unpacked; the first byte picks small or default caps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace dova::odb;
    if (size == 0) return 0;
    const std::string_view listing(reinterpret_cast<const char*>(data) + 1, size - 1);
    odb_unpack_limits limits;
    if (data[0] & 1) {
        limits.max_entries = data[0] >> 1;
        limits.max_bytes = std::uint64_t{data[0]} << 20;
    }
    const auto verdict = check_listing(listing, limits);
    // A listing without its entries part is never taken as checked.
    if (verdict == odb_listing_verdict::ok && listing.find("----------") == std::string_view::npos) std::abort();
    return 0;
}

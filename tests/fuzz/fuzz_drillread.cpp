#include <cstdint>
#include <string_view>

#include "drill_reader.h"
#include "fake_host.h"

// Hostile bytes as a drill file, read into the recording host with and
// without a format from the options.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    {
        dova::test::fake_host host;
        (void)dova::drill::read_drill(bytes, "fuzz.drl", host.callbacks(), host.work(), nullptr);
    }
    {
        dova::test::fake_host host;
        const DrillReadOptions opt{2, 2, drill_zeros_trailing, 4, 4, 0, 50, 0, 1};
        (void)dova::drill::read_drill(bytes, "fuzz.drl", host.callbacks(), host.work(), &opt);
    }
    return 0;
}

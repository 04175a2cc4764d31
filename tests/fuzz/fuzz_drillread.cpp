#include <cstdint>
#include <string_view>

#include "checking_host.h"
#include "drill_reader.h"

// Hostile bytes as a drill file, read into a host that checks every number
// and call, with and without a format from the options.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const reader_callbacks host = dova::test::checking_host(dova::drill::max_length_in);
    void* const work = dova::test::checking_host_work();
    (void)dova::drill::read_drill(bytes, "fuzz.drl", host, work, nullptr);
    const DrillReadOptions opt{2, 2, drill_zeros_trailing, 4, 4, 0, 50, 0, 1};
    (void)dova::drill::read_drill(bytes, "fuzz.drl", host, work, &opt);
    return 0;
}

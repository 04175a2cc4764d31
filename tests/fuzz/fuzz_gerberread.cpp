#include <cstdint>
#include <string_view>

#include "checking_host.h"
#include "gerber_reader.h"

// Hostile bytes as a Gerber file, read into a host that checks every number
// and call; once with the file's own format and once with a format forced
// by the options.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const reader_callbacks host = dova::test::checking_host(dova::gerber::max_length_in);
    void* const work = dova::test::checking_host_work();
    (void)dova::gerber::read_gerber(bytes, "fuzz.gbr", host, work, nullptr);
    {
        GerberReadOptions opt;
        opt.absolute = 0;
        opt.inch = 0;
        opt.zero_suppression = 2;
        opt.integer_digits = 3;
        opt.decimal_digits = 5;
        opt.ln_new_layer = 1;
        opt.lp_new_layer = 1;
        (void)dova::gerber::read_gerber(bytes, "fuzz.gbr", host, work, &opt);
    }
    return 0;
}

#include <cstdint>
#include <cstdlib>
#include <string>

#include "odb_aperture.h"
#include "symbol_host.h"

// A symbol name of hostile bytes, parsed and defined on the recording host
// as the features reader does it, in inch and in millimetre files. No name
// may ask for more than a bounded figure.
namespace {

constexpr std::size_t max_primitives = 400;  // 360 spokes and the rings
constexpr std::size_t max_points = 2000;     // four corner arcs of 5-degree steps

void define(const std::string& name, double scale) {
    dova::odb::symbol_host h;
    dova::odb::odb_symbol symbol;
    int32_t count = 0;
    const int code = symbol.parse_standard(name, scale);
    dova::odb::emit_standard_symbol(h.state, symbol, code, count);
    if (h.host.calls_out_of_order != 0 || h.host.apertures.size() > 3) std::abort();
    for (const auto& a : h.host.apertures) {
        if (a.primitives.size() > max_primitives) std::abort();
        for (const auto& p : a.primitives)
            if (p.points.size() > max_points) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    define(name, 0.001);
    define(name, 0.001 / 25.4);
    return 0;
}

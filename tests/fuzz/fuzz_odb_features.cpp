#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "feature_host.h"
#include "odb_font.h"

// Hostile bytes read three ways at once, as a job could hand them to the
// readers: as a user symbol's features file (registered under the first
// name of its own symbol table, so that a layer naming it gets its
// aperture), as the job's stroke font "standard", and as a layer's
// features file read into the recording host with both.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    dova::odb::feature_host h;
    {
        dova::odb::odb_user_symbol symbol;
        auto lines = dova::odb::odb_line_reader::from_bytes(bytes);
        dova::odb::odb_read_user_symbol(symbol, "fuzz", lines);
        const std::string name = symbol.symbols.empty() ? std::string("fuzz") : symbol.symbols.front().name;
        if (!name.empty()) h.library.add(name) = std::move(symbol);
    }
    {
        auto lines = dova::odb::odb_line_reader::from_bytes(bytes);
        dova::odb::odb_font font = dova::odb::odb_read_font(lines);
        font.name = "standard";
        h.state.odb_fonts.push_back(std::move(font));
    }
    h.state.odb_drill_layers = {"top"};
    h.read("top", bytes);
    if (h.host.calls_out_of_order != 0) __builtin_trap();
    for (const auto& item : h.host.items)
        for (const auto& p : item.points)
            if (!(std::abs(p.x) <= 1e6 && std::abs(p.y) <= 1e6)) __builtin_trap();
    return 0;
}

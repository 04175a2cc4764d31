#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/geo_types.h"
#include "odb_state.h"
#include "odb_symbol.h"

namespace dova::odb {

// Defines apertures on the module's current sub-layer through the host's
// aperture entries, numbered from the module's one counter. A missing host
// entry is skipped; the numbers are taken all the same, so a read numbers
// its apertures alike whatever the host offers.
class odb_aperture_writer {
public:
    explicit odb_aperture_writer(odb_module_state& state) : state_(state) {}

    // Takes the next number and begins an aperture of that number and name.
    int32_t begin(const std::string& name);
    void circle(bool dark, double x, double y, double diameter);
    void rect(bool dark, double x, double y, double width, double height);
    void polygon(bool dark, std::vector<geo_point>& points);
    void track(bool dark, double width, geo_point from, geo_point to);
    // Ends the aperture begun as number: the number the host files it
    // under (the one asked for when the host gives none).
    int32_t end(int32_t number);
    // A whole aperture "Round" of one dark circle of the pen's diameter.
    int32_t round_pen(double diameter);

private:
    odb_module_state& state_;
};

// Defines the aperture of one symbol from its figure records and returns
// its number. Every pen (a record of strokes or arcs) first gets an
// aperture "Round" of its own, counted in symbol_count. No records give an
// aperture with the name and nothing in it.
int32_t emit_symbol_aperture(odb_module_state& state, int32_t& symbol_count, const std::string& name,
                             const std::vector<odb_symbol_shape>& shapes);

// The aperture of a standard symbol after its parse: its figure when the
// parse built one (parse_code other than -1), else the thermal its name
// describes; -1 when it is neither.
int32_t emit_standard_symbol(odb_module_state& state, const odb_symbol& symbol, int parse_code,
                             int32_t& symbol_count);

}  // namespace dova::odb

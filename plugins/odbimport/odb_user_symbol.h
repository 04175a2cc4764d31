#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/geo_types.h"
#include "odb_line_reader.h"
#include "odb_symbol.h"

namespace dova::odb {

// A symbol a job defines itself: a folder below the job's "symbols" folder
// whose features file draws it. Nothing reaches the host when it is read;
// a layer that names it makes an aperture of its primitives.
struct odb_user_symbol {
    std::string name;          // the folder's name
    double unit_factor = 1.0;  // [inch per file unit] of its features file
    // Its own symbol table: standard figures only (a user symbol that names
    // another one sees no figure), and no apertures.
    std::vector<odb_symbol> symbols;
    // Its drawing [inch] about its origin, in the order of its records.
    std::vector<odb_symbol_shape> primitives;
};

// The job's user symbols in reading order, found by folder name (exact).
class odb_user_symbol_library {
public:
    // Appends an empty symbol under name and returns it; valid until the
    // next add.
    odb_user_symbol& add(const std::string& name);
    const odb_user_symbol* find(std::string_view name) const;
    const std::vector<odb_user_symbol>& symbols() const { return symbols_; }

private:
    std::vector<odb_user_symbol> symbols_;
    std::map<std::string, std::size_t, std::less<>> index_;
};

// Reads a user symbol's features file into symbol (named name): its symbol
// table, units, pads (the primitives of the symbol they place, turned and
// moved), lines, arcs and contours. Every other record is passed over; a
// record whose symbol lies outside the table adds nothing; a file that
// cannot be opened leaves the symbol without primitives.
void odb_read_user_symbol(odb_user_symbol& symbol, const std::string& name, const std::filesystem::path& path);
void odb_read_user_symbol(odb_user_symbol& symbol, const std::string& name, odb_line_reader& lines);

// Appends to destination a copy of every source primitive turned
// counter-clockwise by theta [degrees] about the origin and moved to p.
// A square turned by other than a quarter turn becomes a contour.
void odb_place_primitives(geo_point p, double theta, std::vector<odb_symbol_shape>& destination,
                          const std::vector<odb_symbol_shape>& source);

}  // namespace dova::odb

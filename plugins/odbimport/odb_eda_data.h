#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "odb_contour.h"
#include "odb_line_reader.h"

namespace dova::odb {

// One shape of a package or pin outline, as one record or one contour of
// the file wrote it: a rectangle is its lower-left corner vertex followed by
// a size vertex (width, height); a circle one arc vertex (full turn); a
// contour its points and arcs.
enum class odb_shape_kind { rectangle, circle, contour };

struct odb_outline_shape {
    odb_shape_kind kind = odb_shape_kind::contour;
    std::vector<contour_vertex> vertices;
    bool hole = false;  // a contour whose OB says "H": it cuts the island before it
};

struct odb_pin {
    std::string name;  // as written; a pin number is read from it later
    double x = 0;      // centre [inch]
    double y = 0;
    int32_t type = 0;  // 1 through-hole ("T"), 2 blind ("B"), 0 otherwise
    std::vector<odb_outline_shape> outline;
};

struct odb_package {
    std::vector<odb_outline_shape> outline;  // the body
    std::vector<odb_pin> pins;
    int32_t index = -1;  // position in the table; components refer to it
    std::string name;
};

// Reads the packages of a step's EDA data file into table (emptied first),
// in file order, in inches: "PKG" opens a package, "PIN" a pin of it, and
// the outline records RC, SQ, CR and OB ... OE add shapes to the body or to
// the last pin. Records before the first "PKG", nets and every other
// record are skipped; a file that cannot be opened leaves the table empty.
void odb_read_eda_data(const std::filesystem::path& path, std::vector<odb_package>& table);
void odb_read_eda_data(odb_line_reader& lines, std::vector<odb_package>& table);

}  // namespace dova::odb

#pragma once

// The rows of a placement list of the fixtures (columns pos_x, pos_y,
// rotation, side, designator first), as the import dialog hands them over.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "services/bom_user_section.h"
#include "shell/files/placement_rules.h"

namespace dova::test {

// Positions in mm, as the file gives them; side "bottom" marks the bottom.
inline std::vector<PlacementRow> placement_rows(const std::filesystem::path& csv) {
    std::ifstream in(csv, std::ios::binary);
    std::string line;
    std::getline(in, line);  // the column names
    std::vector<PlacementRow> rows;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> cells;
        std::stringstream s(line);
        for (std::string c; std::getline(s, c, ',');) cells.push_back(c);
        if (cells.size() < 5) continue;
        PlacementRow r;
        r.x = std::stod(cells[0]);
        r.y = std::stod(cells[1]);
        r.angle = std::stod(cells[2]);
        r.ints[placement_side_field] = cells[3] == "bottom" ? 1 : 0;
        r.reference = cells[4];
        rows.push_back(r);
    }
    return rows;
}

}  // namespace dova::test

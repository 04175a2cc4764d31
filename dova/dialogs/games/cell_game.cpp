/*
 * Evolves live cells on the drawing grid, keeps them in a small binary file and resets the
 * five-in-a-row board. ToggleAt turns a board point into a grid index and flips that cell;
 * Generation replaces the whole list by its successor. Cells are an unsorted list searched
 * linearly, so the work grows quickly with their number.
 */
#include "dialogs/games/cell_game.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "fs/fs.h"

namespace dova::games {

namespace {

constexpr std::size_t record_bytes = 8;

// Shifting an unsigned copy fixes the byte order on all machines and handles negatives: -2 is
// written as FE FF FF FF.
void put_le32(unsigned char* p, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}

int32_t get_le32(const unsigned char* p) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[i]) << (8 * i);
    return static_cast<int32_t>(u);
}

}  // namespace

// Adds half a step away from zero, then truncates. With step 2, v = 3 gives (3 + 1) * 0.5 = 2, v =
// -3 gives -2, and v = 2.9 gives 1.95, so 1.
int32_t life_cell_index(double v, double step) {
    const double shifted = v >= 0 ? (v + step / 2) * (1 / step) : (v - step / 2) * (1 / step);
    // Points far off the board would overflow the index: they stay at the edge.
    constexpr double limit = 2147483647.0;
    return static_cast<int32_t>(std::clamp(std::trunc(shifted), -limit, limit));
}

bool cell_game::live(life_cell c) const { return std::find(cells_.begin(), cells_.end(), c) != cells_.end(); }

int32_t cell_game::live_neighbours(life_cell c) const {
    int32_t n = 0;
    for (int32_t dx = -1; dx <= 1; ++dx)
        for (int32_t dy = -1; dy <= 1; ++dy)
            if ((dx != 0 || dy != 0) && live({c.x + dx, c.y + dy})) ++n;
    return n;
}

void cell_game::ToggleAt(geo_point p, double step) {
    // Written as a negation so that a NaN step is refused along with zero and negative ones.
    if (!editing_ || !(step > 0)) return;
    const life_cell c{life_cell_index(p.x, step), life_cell_index(p.y, step)};
    const auto it = std::find(cells_.begin(), cells_.end(), c);
    // Erases one entry, which is enough as long as the list holds no repeated cell.
    if (it != cells_.end()) cells_.erase(it);
    else cells_.push_back(c);
}

// Candidates are the 3 by 3 blocks around the live cells; a cell outside them has no live
// neighbour and cannot be born. Cells (0,0), (1,0), (2,0) become (1,-1), (1,0), (1,1).
void cell_game::Generation() {
    std::vector<life_cell> candidates;
    for (const life_cell& c : cells_)
        for (int32_t dx = -1; dx <= 1; ++dx)
            for (int32_t dy = -1; dy <= 1; ++dy) {
                const life_cell k{c.x + dx, c.y + dy};
                if (std::find(candidates.begin(), candidates.end(), k) == candidates.end()) candidates.push_back(k);
            }
    std::vector<life_cell> next;
    for (const life_cell& k : candidates) {
        const int32_t n = live_neighbours(k);
        if (live(k) ? n == 2 || n == 3 : n == 3) next.push_back(k);
    }
    // Replaced only now, because live and live_neighbours must see the old generation throughout.
    cells_ = std::move(next);
}

std::vector<life_cell> read_life_cells(const std::filesystem::path& file) {
    std::vector<life_cell> cells;
    const std::optional<std::string> bytes = platform::read_file(file);
    if (!bytes) return cells;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes->data());
    // An incomplete record at the end is ignored: 20 bytes give two cells.
    for (std::size_t at = 0; at + record_bytes <= bytes->size(); at += record_bytes) {
        const life_cell c{get_le32(p + at), get_le32(p + at + 4)};
        if (std::find(cells.begin(), cells.end(), c) == cells.end()) cells.push_back(c);
    }
    return cells;
}

bool write_life_cells(const std::filesystem::path& file, const std::vector<life_cell>& cells) {
    // No cells make an empty file, which reads back as no cells.
    std::string bytes(cells.size() * record_bytes, '\0');
    auto* p = reinterpret_cast<unsigned char*>(bytes.data());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        put_le32(p + i * record_bytes, cells[i].x);
        put_le32(p + i * record_bytes + 4, cells[i].y);
    }
    return platform::save_file_atomically(file, bytes);
}

std::filesystem::path life_cells_file() { return platform::user_files_folder() / "cs.bn"; }

std::string five_in_a_row::Reset(bool user_is_blue) {
    over_ = false;
    moves_.clear();
    for (auto& row : board_) std::fill(std::begin(row), std::end(row), empty);
    program_ = user_is_blue ? red : blue;
    std::string trace;
    if (program_ == red) {
        // The stone's position counts from 1 and the array from 0: centre 8 is index 7, with seven
        // points on either side. The trace is then "AI: 1  8  8"; when the program plays blue it
        // is empty.
        board_[centre - 1][centre - 1] = red;
        moves_.push_back({centre, centre});
        char line[64];
        std::snprintf(line, sizeof line, "AI: %d  %d  %d\r\n", static_cast<int>(program_), centre, centre);
        trace += line;
    }
    return trace;
}

}  // namespace dova::games

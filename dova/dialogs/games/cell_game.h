#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/geo_types.h"

// The cell game on the drawing grid: live cells the user sets and clears
// with the mouse evolve by the rule B3/S23 (a dead cell with exactly three
// live neighbours is born, a live one with two or three survives). Cells
// are grid indices: cell (x, y) stands for the board point (x·s, y·s) of
// the grid step s.
namespace dova::games {

struct life_cell {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const life_cell&) const = default;
};

// The cell a board coordinate [inches] falls in for grid step s: halves go
// to the grid point farther from zero.
int32_t life_cell_index(double v, double step);

class cell_game {
public:
    const std::vector<life_cell>& cells() const { return cells_; }
    void set_cells(std::vector<life_cell> cells) { cells_ = std::move(cells); }

    // The mouse sets cells only after the first Start.
    bool editing() const { return editing_; }
    void StartEditing() { editing_ = true; }
    // Clears the cell under a board point when it lives, else sets it.
    void ToggleAt(geo_point p, double step);
    // One generation; the survivors and newborns keep the order of the
    // candidates (each live cell's neighbourhood in turn).
    void Generation();
    // The continuous run: true when it runs after the toggle.
    bool ToggleRun() { return running_ = !running_; }
    bool running() const { return running_; }

private:
    bool live(life_cell c) const;
    int32_t live_neighbours(life_cell c) const;

    std::vector<life_cell> cells_;
    bool editing_ = false;
    bool running_ = false;
};

// The cells file: 8-byte records (x, y as little-endian int32), no header.
// Reading takes whole records up to the end or the first failure and drops
// repeated cells; a missing file gives none.
std::vector<life_cell> read_life_cells(const std::filesystem::path& file);
// Writes through a temporary file renamed over the old one; false on failure.
bool write_life_cells(const std::filesystem::path& file, const std::vector<life_cell>& cells);
// The cells file in the user-files folder.
std::filesystem::path life_cells_file();

// The five-in-a-row position that Start resets: 15 × 15 points, empty,
// red or blue, and the moves. Only the reset is played.
class five_in_a_row {
public:
    enum stone : int32_t { empty = 0, red = 1, blue = 2 };
    static constexpr int32_t size = 15;
    static constexpr int32_t centre = 8;

    // Empties the board; the program plays red when the user chose blue and
    // then takes the centre at once. Returns the trace of the program's
    // moves ("AI: " and side, row, column per move).
    std::string Reset(bool user_is_blue);
    stone at(int32_t row, int32_t column) const { return board_[row - 1][column - 1]; }
    int32_t moves() const { return static_cast<int32_t>(moves_.size()); }
    stone program_side() const { return program_; }

private:
    stone board_[size][size] = {};
    std::vector<life_cell> moves_;  // (row, column)
    stone program_ = blue;
    bool over_ = false;
};

}  // namespace dova::games

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "common/draw_obj_record.h"

// The falling-blocks game without a window: pieces of four cells fall down a
// well of 10 columns by 20 rows (row 0 at the bottom), full rows are removed
// and scored, and the fall speeds up with the score. The window that shows
// it owns the timer; the game only says when the timer changes.
namespace dova::games {

inline constexpr int32_t well_columns = 10;
inline constexpr int32_t well_rows = 20;
inline constexpr int32_t piece_codes = 100;     // codes 0..99, taken modulo the orientations
inline constexpr int32_t piece_orientations = 28;  // 7 pieces × 4 turns
inline constexpr int32_t piece_colours = 6;     // colour indices 1..6; 0 is an empty cell

// A cell of a piece inside its 4 × 4 box, or of the well.
struct block_cell {
    int32_t column = 0;
    int32_t row = 0;
    bool operator==(const block_cell&) const = default;
};
using piece_cells = std::array<block_cell, 4>;

// The cells of piece code c: orientation (c mod 28) mod 4 of piece (c mod 28) div 4.
const piece_cells& piece_orientation(int32_t code);

// The colour of an index as 0x00BBGGRR (index 0 is black).
uint32_t block_colour(int32_t index);

struct fall_level {
    int32_t level = 1;
    int32_t interval_ms = 1000;
};
// The level and fall interval a score reaches.
fall_level level_for_score(int32_t score);

// Virtual keys the game reads.
inline constexpr uint32_t vk_left = 0x25;
inline constexpr uint32_t vk_up = 0x26;
inline constexpr uint32_t vk_right = 0x27;
inline constexpr uint32_t vk_down = 0x28;

class falling_blocks_game {
public:
    // Any source of non-negative numbers; the program seeds one from the clock.
    using random_source = std::function<uint32_t()>;
    // What the game asks of its surroundings; each empty one is left out.
    struct hooks {
        std::function<void()> redraw;                            // the board view
        std::function<void(int32_t interval_ms)> restart_timer;  // the fall timer, at a new interval
        std::function<void()> stop_timer;
        std::function<void(int32_t score, int32_t level)> show_score;
    };

    explicit falling_blocks_game(random_source random);

    // A fresh window: stopped, score 0, an empty well and a piece waiting.
    void Init();
    // A new game: the well emptied, the timer started, a new piece.
    void Start();
    // One fall step; the fall timer's work.
    void Tick();
    // The arrow keys move, turn and drop the piece, running or not.
    void KeyDown(uint32_t virtual_key);

    // True when every cell of the falling piece is inside the columns, on or
    // above the bottom and over an empty cell; cells above the top fit.
    bool PieceFits() const;
    // The piece's cells inside the well take its colour; true when all four were inside.
    bool FixPiece();
    void NewPiece();
    void UpdateLevel();

    // The falling piece's cells in well coordinates.
    piece_cells FallingCells() const;
    int32_t Cell(int32_t column, int32_t row) const { return well_[row][column]; }
    void SetCell(int32_t column, int32_t row, int32_t colour) { well_[row][column] = colour; }

    bool running() const { return running_; }
    int32_t score() const { return score_; }
    void set_score(int32_t score) { score_ = score; }
    int32_t shown_level() const { return shown_level_; }
    int32_t current_code() const { return current_code_; }
    int32_t current_colour() const { return current_colour_; }
    int32_t next_code() const { return next_code_; }
    int32_t next_colour() const { return next_colour_; }
    int32_t column_offset() const { return column_offset_; }
    int32_t row() const { return row_; }
    // Puts a piece in place, as a new piece or a test does.
    void Place(int32_t code, int32_t colour, int32_t column_offset, int32_t row);

    hooks on;

private:
    void draw() const {
        if (on.redraw) on.redraw();
    }
    void empty_well();
    int32_t remove_full_rows();

    random_source random_;
    std::array<std::array<int32_t, well_columns>, well_rows> well_{};
    int32_t next_code_ = 0;
    int32_t next_colour_ = 1;
    int32_t current_code_ = 0;
    int32_t current_colour_ = 1;
    int32_t column_offset_ = -1;
    int32_t row_ = 0;
    int32_t score_ = 0;
    bool running_ = false;
    int32_t shown_level_ = 1;
};

// The board view's picture of the game as one list for _draw_objs: the
// grid of the well and of the preview box, the preview, the well's cells
// and, while running, the falling piece. Lengths in inches.
std::vector<draw_obj_record> falling_blocks_drawing(const falling_blocks_game& game);

}  // namespace dova::games

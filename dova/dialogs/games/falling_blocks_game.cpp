/*
 * Holds the rules of the falling-blocks game and turns its state into a list of drawing records. A
 * piece is a code, a colour, a column offset and a row; FallingCells turns these into well cells,
 * which the fit test, the fixing and the drawing all use. Moves are made first and undone when
 * PieceFits refuses them. Tick lowers the piece, or fixes it and brings in the next, or stops the
 * game when a fixed cell lies outside the well. The timer, the redraw and the score display are
 * reached only through the hooks in on.
 */
#include "dialogs/games/falling_blocks_game.h"

#include <algorithm>
#include <chrono>
#include <random>

#include "dialogs/games/board_games.h"

namespace dova::games {

namespace {

using P = piece_cells;
// The seven pieces in four turns each, (column, row) in a 4 × 4 box with
// rows counted upward.
constexpr std::array<P, piece_orientations> pieces = {{
    // square
    P{{{1, 2}, {1, 3}, {2, 2}, {2, 3}}}, P{{{1, 2}, {1, 3}, {2, 2}, {2, 3}}},
    P{{{1, 2}, {1, 3}, {2, 2}, {2, 3}}}, P{{{1, 2}, {1, 3}, {2, 2}, {2, 3}}},
    // bar
    P{{{1, 0}, {1, 1}, {1, 2}, {1, 3}}}, P{{{0, 3}, {1, 3}, {2, 3}, {3, 3}}},
    P{{{1, 0}, {1, 1}, {1, 2}, {1, 3}}}, P{{{0, 3}, {1, 3}, {2, 3}, {3, 3}}},
    // T
    P{{{0, 2}, {1, 2}, {2, 2}, {1, 3}}}, P{{{1, 1}, {1, 2}, {1, 3}, {0, 2}}},
    P{{{0, 2}, {1, 2}, {2, 2}, {1, 1}}}, P{{{1, 1}, {1, 2}, {1, 3}, {2, 2}}},
    // L-shaped, one way
    P{{{0, 2}, {1, 2}, {2, 2}, {2, 3}}}, P{{{1, 1}, {1, 2}, {1, 3}, {0, 3}}},
    P{{{0, 2}, {1, 2}, {2, 2}, {0, 1}}}, P{{{1, 1}, {1, 2}, {1, 3}, {2, 1}}},
    // L-shaped, the other way
    P{{{0, 2}, {1, 2}, {2, 2}, {0, 3}}}, P{{{1, 1}, {1, 2}, {1, 3}, {0, 1}}},
    P{{{0, 2}, {1, 2}, {2, 2}, {2, 1}}}, P{{{1, 1}, {1, 2}, {1, 3}, {2, 3}}},
    // S-shaped, one way
    P{{{0, 3}, {1, 3}, {1, 2}, {2, 2}}}, P{{{1, 1}, {1, 2}, {2, 2}, {2, 3}}},
    P{{{0, 3}, {1, 3}, {1, 2}, {2, 2}}}, P{{{1, 1}, {1, 2}, {2, 2}, {2, 3}}},
    // S-shaped, the other way
    P{{{1, 3}, {2, 3}, {0, 2}, {1, 2}}}, P{{{1, 3}, {1, 2}, {2, 2}, {2, 1}}},
    P{{{1, 3}, {2, 3}, {0, 2}, {1, 2}}}, P{{{1, 3}, {1, 2}, {2, 2}, {2, 1}}},
}};

// Red is in the low byte: index 1 (0x0000FF) is red and index 5 (0xFF0000) is blue.
constexpr std::array<uint32_t, piece_colours + 1> colours = {0x000000, 0x0000FF, 0x00FFFF, 0x00FF00,
                                                             0xFFFF00, 0xFF0000, 0xFF00FF};

// A cell's well column is its box column plus the piece's offset plus this.
constexpr int32_t column_origin = 5;

struct level_row {
    int32_t score_up_to;
    fall_level level;
};
// Bounds are inclusive and must stay in ascending order, as the search stops at the first match.
constexpr level_row level_rows[] = {
    {19, {1, 1000}},  {39, {2, 800}},   {79, {3, 500}},   {159, {4, 300}},  {199, {5, 200}},
    {299, {6, 100}},  {399, {7, 80}},   {499, {8, 60}},   {599, {9, 50}},   {699, {10, 40}},
    {799, {11, 30}},  {899, {12, 20}},  {999, {13, 15}},  {1099, {14, 10}}, {1199, {15, 8}},
    {1299, {16, 5}},  {1399, {17, 3}},
};
constexpr fall_level top_level{18, 2};

// Points for rows removed by one fall step: 1, 3, 6, 10 for one to four.
int32_t points_for_rows(int32_t n) {
    constexpr int32_t points[] = {0, 1, 3, 6, 10};
    // A count outside 0 to 4 comes back unchanged, which keeps the index inside the array.
    return n >= 0 && n <= 4 ? points[n] : n;
}

// In C++ the remainder takes the sign of the dividend, so negative codes need the correction: -1
// gives 27, and 30 gives 2.
int32_t wrap(int32_t code) {
    const int32_t m = code % piece_orientations;
    return m < 0 ? m + piece_orientations : m;
}

}  // namespace

const piece_cells& piece_orientation(int32_t code) { return pieces[static_cast<std::size_t>(wrap(code))]; }

uint32_t block_colour(int32_t index) {
    return index >= 0 && index <= piece_colours ? colours[static_cast<std::size_t>(index)] : 0;
}

// A score of 19 gives level 1, 20 gives level 2 with 800 ms, and 1400 or more runs past the table
// to level 18.
fall_level level_for_score(int32_t score) {
    for (const level_row& r : level_rows)
        if (score <= r.score_up_to) return r.level;
    return top_level;
}

falling_blocks_game::random_source clock_seeded_random() {
    const auto seed = static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
    // The generator lives inside the lambda, which must be mutable for its state to advance. A
    // copy of the function carries its own generator and repeats the same sequence from there.
    return [g = std::minstd_rand(seed)]() mutable { return static_cast<uint32_t>(g()); };
}

falling_blocks_game::falling_blocks_game(random_source random) : random_(std::move(random)) {}

void falling_blocks_game::empty_well() {
    for (auto& r : well_) r.fill(0);
}

void falling_blocks_game::Init() {
    running_ = false;
    score_ = 0;
    // NewPiece below turns the next piece into the current one, so a next piece has to be drawn
    // beforehand. With 100 codes over 28 orientations, orientations 0 to 15 match four codes each
    // and 16 to 27 match three.
    next_code_ = static_cast<int32_t>(random_() % piece_codes);
    // Colours start at 1 because 0 marks an empty cell; a piece fixed with colour 0 would leave no
    // trace in the well.
    next_colour_ = static_cast<int32_t>(random_() % piece_colours) + 1;
    empty_well();
    NewPiece();
    UpdateLevel();
}

void falling_blocks_game::Start() {
    empty_well();
    draw();
    running_ = true;
    score_ = 0;
    // Asked for directly because UpdateLevel restarts the timer only on a level change: after a
    // game that ended at level 1, nothing else would start it again.
    if (on.restart_timer) on.restart_timer(level_for_score(0).interval_ms);
    NewPiece();
    UpdateLevel();
}

void falling_blocks_game::Place(int32_t code, int32_t colour, int32_t column_offset, int32_t row) {
    current_code_ = code;
    current_colour_ = colour;
    column_offset_ = column_offset;
    row_ = row;
}

void falling_blocks_game::NewPiece() {
    current_code_ = next_code_;
    current_colour_ = next_colour_;
    next_code_ = static_cast<int32_t>(random_() % piece_codes);
    // With column_origin this shifts the box by 4, so box columns 0 to 3 land on well columns 4 to
    // 7.
    column_offset_ = -1;
    next_colour_ = static_cast<int32_t>(random_() % piece_colours) + 1;
    const piece_cells& cells = piece_orientation(current_code_);
    // For code 8 the lowest box row is 2, so row_ becomes 17 and the cells stand in rows 19 and
    // 20, the latter above the well.
    int32_t lowest = cells[0].row;
    for (const block_cell& c : cells) lowest = std::min(lowest, c.row);
    // Only the lowest cells show, in the top row; no fit test here.
    row_ = well_rows - 1 - lowest;
    draw();
}

piece_cells falling_blocks_game::FallingCells() const {
    piece_cells out = piece_orientation(current_code_);
    for (block_cell& c : out) {
        c.column += column_offset_ + column_origin;
        c.row += row_;
    }
    return out;
}

bool falling_blocks_game::PieceFits() const {
    for (const block_cell& c : FallingCells()) {
        if (c.row < 0 || c.column < 0 || c.column >= well_columns) return false;
        // Cells above the top have no entry in well_, so the row test must come before the lookup.
        if (c.row < well_rows && well_[c.row][c.column] != 0) return false;
    }
    return true;
}

// Cells inside the well are coloured even when others are not, so the visible part of a last piece
// stays in the well.
bool falling_blocks_game::FixPiece() {
    bool inside = true;
    for (const block_cell& c : FallingCells()) {
        if (c.row >= 0 && c.row < well_rows && c.column >= 0 && c.column < well_columns)
            well_[c.row][c.column] = current_colour_;
        else
            inside = false;
    }
    return inside;
}

int32_t falling_blocks_game::remove_full_rows() {
    int32_t removed = 0;
    for (int32_t r = 0; r < well_rows;) {
        const auto& row = well_[r];
        if (std::any_of(row.begin(), row.end(), [](int32_t c) { return c == 0; })) {
            ++r;
            continue;
        }
        // The rows above drop by one and r stays put, since the row that moved into r may be full
        // too. With rows 0 and 1 full, both are removed at r = 0. The cleared top row guarantees
        // that the loop ends.
        for (int32_t k = r; k + 1 < well_rows; ++k) well_[k] = well_[k + 1];
        well_[well_rows - 1].fill(0);
        ++removed;
        draw();
    }
    return removed;
}

void falling_blocks_game::Tick() {
    --row_;
    if (PieceFits()) {
        // Rows filled by a fixed piece go on the next step that succeeds, because the fixing
        // branch below does not remove them. Four rows at once add 10 points.
        score_ += points_for_rows(remove_full_rows());
        UpdateLevel();
        draw();
        return;
    }
    // Takes the failed step back, so the piece is fixed at the last row it held.
    ++row_;
    if (FixPiece()) {
        NewPiece();
        return;
    }
    running_ = false;
    if (on.stop_timer) on.stop_timer();
}

void falling_blocks_game::KeyDown(uint32_t virtual_key) {
    switch (virtual_key) {
    case vk_left:
    case vk_right: {
        const int32_t old = column_offset_;
        column_offset_ += virtual_key == vk_left ? -1 : 1;
        if (!PieceFits()) column_offset_ = old;
        draw();
        break;
    }
    case vk_up: {
        const int32_t old = current_code_;
        const int32_t m = wrap(current_code_);
        // The division keeps the piece and the remainder cycles its four turns: 5 becomes 6, and 7
        // goes back to 4. A turn that does not fit is dropped without trying another column.
        current_code_ = m / 4 * 4 + (m % 4 + 1) % 4;
        if (!PieceFits()) current_code_ = old;
        else draw();
        break;
    }
    // The down key does a full fall step, so it can also score, fix the piece or end the game.
    case vk_down: Tick(); break;
    default: break;
    }
}

// Tick calls this on each successful step, but the timer is restarted only when the level differs
// from the one shown, for example when the score goes from 19 to 20. The score display is
// refreshed every time.
void falling_blocks_game::UpdateLevel() {
    const fall_level l = level_for_score(score_);
    if (l.level != shown_level_) {
        shown_level_ = l.level;
        if (on.restart_timer) on.restart_timer(l.interval_ms);
    }
    if (on.show_score) on.show_score(score_, shown_level_);
}

namespace {

constexpr double cm = 1.0 / 2.54;  // [inches]
constexpr double square_side_cm = 0.83;
constexpr uint32_t grid_colour = 0x50505050;
constexpr int32_t preview_left_cm = 12;
constexpr int32_t preview_bottom_cm = 17;
constexpr int32_t preview_size = 4;

draw_obj_record grid_line(double x1, double y1, double x2, double y2) {
    draw_obj_record r;
    r.draw_mode = 1;
    r.colour = grid_colour;
    r.kind = draw_obj_line;
    r.x1 = x1 * cm;
    r.y1 = y1 * cm;
    r.x2 = x2 * cm;
    r.y2 = y2 * cm;
    return r;
}

// Callers pass the middle of a 1 cm cell in centimetres; the record takes inches.
draw_obj_record square(double x, double y, uint32_t colour) {
    draw_obj_record r;
    r.colour = colour;
    r.kind = draw_obj_square;
    r.x1 = x * cm;
    r.y1 = y * cm;
    r.size = square_side_cm * cm;
    return r;
}

}  // namespace

std::vector<draw_obj_record> falling_blocks_drawing(const falling_blocks_game& game) {
    std::vector<draw_obj_record> out;
    // The well's grid: 1 cm cells from (1, 1) to (11, 21) cm.
    for (int32_t x = 1; x <= well_columns + 1; ++x) out.push_back(grid_line(x, 1, x, well_rows + 1));
    for (int32_t y = 1; y <= well_rows + 1; ++y) out.push_back(grid_line(1, y, well_columns + 1, y));
    // Four cells need five lines each way, hence the inclusive loops: 12 to 16 cm across and 17 to
    // 21 cm up.
    const int32_t pr = preview_left_cm + preview_size, pt = preview_bottom_cm + preview_size;
    for (int32_t x = preview_left_cm; x <= pr; ++x) out.push_back(grid_line(x, preview_bottom_cm, x, pt));
    for (int32_t y = preview_bottom_cm; y <= pt; ++y) out.push_back(grid_line(preview_left_cm, y, pr, y));

    const piece_cells& next = piece_orientation(game.next_code());
    for (int32_t k = 0; k < preview_size; ++k)
        for (int32_t l = 0; l < preview_size; ++l) {
            // The column comes first in block_cell, so the inner index l is the column. Unlit
            // cells still get a square, in colour 0.
            const bool lit = std::find(next.begin(), next.end(), block_cell{l, k}) != next.end();
            out.push_back(square(l + preview_left_cm + 0.5, k + preview_bottom_cm + 0.5,
                                 block_colour(lit ? game.next_colour() : 0)));
        }
    for (int32_t k = 0; k < well_rows; ++k)
        for (int32_t l = 0; l < well_columns; ++l) out.push_back(square(l + 1.5, k + 1.5, block_colour(game.Cell(l, k))));
    // Cell does no range check, so the bounds are tested before it is called; cells still above
    // the top are left out.
    if (game.running())
        for (const block_cell& c : game.FallingCells())
            if (c.row >= 0 && c.row < well_rows && c.column >= 0 && c.column < well_columns && game.Cell(c.column, c.row) == 0)
                out.push_back(square(c.column + 1.5, c.row + 1.5, block_colour(game.current_colour())));
    return out;
}

}  // namespace dova::games

// The falling-blocks game without a window: the piece table, fitting and
// turning at the walls, row removal and its score, the level table and
// the drawing list, with a scripted random source.
#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>

#include "dialogs/games/falling_blocks_game.h"

namespace {

using namespace dova::games;

// Hands out the numbers given, then zeros.
struct scripted_random {
    std::deque<uint32_t> numbers;
    uint32_t operator()() {
        if (numbers.empty()) return 0;
        const uint32_t n = numbers.front();
        numbers.pop_front();
        return n;
    }
};

struct FallingBlocksGame : ::testing::Test {
    std::shared_ptr<scripted_random> random = std::make_shared<scripted_random>();
    falling_blocks_game game{[r = random] { return (*r)(); }};
    std::vector<int32_t> timers;  // each restart's interval; -1 for a stop
    int redraws = 0;
    int32_t shown_score = -1, shown_level = -1;

    void SetUp() override {
        game.on.redraw = [this] { ++redraws; };
        game.on.restart_timer = [this](int32_t ms) { timers.push_back(ms); };
        game.on.stop_timer = [this] { timers.push_back(-1); };
        game.on.show_score = [this](int32_t s, int32_t l) {
            shown_score = s;
            shown_level = l;
        };
    }
    void fill_row(int32_t row, int32_t except_column = -1) {
        for (int32_t c = 0; c < well_columns; ++c)
            if (c != except_column) game.SetCell(c, row, 3);
    }
    bool row_empty(int32_t row) const {
        for (int32_t c = 0; c < well_columns; ++c)
            if (game.Cell(c, row) != 0) return false;
        return true;
    }
};

constexpr int32_t square_code = 0, bar_code = 4, t_code = 8;

TEST(FallingBlocksPieces, TableHoldsSevenPiecesInFourTurnsWithinTheirBox) {
    struct row {
        int32_t code;
        piece_cells cells;
    };
    // One row per distinct turn the table gives, as (column, row) sets.
    const row rows[] = {
        {0, {{{1, 2}, {1, 3}, {2, 2}, {2, 3}}}},  {3, {{{1, 2}, {1, 3}, {2, 2}, {2, 3}}}},
        {4, {{{1, 0}, {1, 1}, {1, 2}, {1, 3}}}},  {5, {{{0, 3}, {1, 3}, {2, 3}, {3, 3}}}},
        {6, {{{1, 0}, {1, 1}, {1, 2}, {1, 3}}}},  {7, {{{0, 3}, {1, 3}, {2, 3}, {3, 3}}}},
        {8, {{{0, 2}, {1, 2}, {2, 2}, {1, 3}}}},  {9, {{{1, 1}, {1, 2}, {1, 3}, {0, 2}}}},
        {10, {{{0, 2}, {1, 2}, {2, 2}, {1, 1}}}}, {11, {{{1, 1}, {1, 2}, {1, 3}, {2, 2}}}},
        {12, {{{0, 2}, {1, 2}, {2, 2}, {2, 3}}}}, {13, {{{1, 1}, {1, 2}, {1, 3}, {0, 3}}}},
        {14, {{{0, 2}, {1, 2}, {2, 2}, {0, 1}}}}, {15, {{{1, 1}, {1, 2}, {1, 3}, {2, 1}}}},
        {16, {{{0, 2}, {1, 2}, {2, 2}, {0, 3}}}}, {17, {{{1, 1}, {1, 2}, {1, 3}, {0, 1}}}},
        {18, {{{0, 2}, {1, 2}, {2, 2}, {2, 1}}}}, {19, {{{1, 1}, {1, 2}, {1, 3}, {2, 3}}}},
        {20, {{{0, 3}, {1, 3}, {1, 2}, {2, 2}}}}, {21, {{{1, 1}, {1, 2}, {2, 2}, {2, 3}}}},
        {22, {{{0, 3}, {1, 3}, {1, 2}, {2, 2}}}}, {23, {{{1, 1}, {1, 2}, {2, 2}, {2, 3}}}},
        {24, {{{1, 3}, {2, 3}, {0, 2}, {1, 2}}}}, {25, {{{1, 3}, {1, 2}, {2, 2}, {2, 1}}}},
        {26, {{{1, 3}, {2, 3}, {0, 2}, {1, 2}}}}, {27, {{{1, 3}, {1, 2}, {2, 2}, {2, 1}}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE("code " + std::to_string(r.code));
        EXPECT_EQ(piece_orientation(r.code), r.cells);
        // Codes up to 99 wrap onto the same 28 turns.
        EXPECT_EQ(piece_orientation(r.code + 28), r.cells);
        EXPECT_EQ(piece_orientation(r.code + 56), r.cells);
        std::set<std::pair<int32_t, int32_t>> distinct;
        for (block_cell c : r.cells) {
            EXPECT_TRUE(c.column >= 0 && c.column < 4 && c.row >= 0 && c.row < 4);
            distinct.insert({c.column, c.row});
        }
        EXPECT_EQ(distinct.size(), 4u);
    }
}

TEST(FallingBlocksPieces, LevelAndIntervalFollowTheScore) {
    struct row {
        int32_t score, level, interval;
    };
    for (const row r : {row{0, 1, 1000}, row{19, 1, 1000}, row{20, 2, 800}, row{39, 2, 800}, row{40, 3, 500},
                        row{1099, 14, 10}, row{1100, 15, 8}, row{1399, 17, 3}, row{1400, 18, 2}, row{99999, 18, 2}}) {
        SCOPED_TRACE("score " + std::to_string(r.score));
        EXPECT_EQ(level_for_score(r.score).level, r.level);
        EXPECT_EQ(level_for_score(r.score).interval_ms, r.interval);
    }
}

TEST_F(FallingBlocksGame, TimerRestartsOnlyWhenTheLevelChanges) {
    game.Init();
    EXPECT_TRUE(timers.empty());  // level 1 is the level shown from the start
    EXPECT_EQ(shown_level, 1);
    for (int32_t score : {19, 20, 39, 40, 1399, 1400, 1400}) {
        game.set_score(score);
        game.UpdateLevel();
        EXPECT_EQ(shown_score, score);
    }
    EXPECT_EQ(timers, (std::vector<int32_t>{800, 500, 3, 2}));
    EXPECT_EQ(shown_level, 18);
    // A new game after a fast one goes back to a second a step.
    timers.clear();
    game.Start();
    EXPECT_EQ(timers, (std::vector<int32_t>{1000, 1000}));
    EXPECT_EQ(game.shown_level(), 1);
}

TEST_F(FallingBlocksGame, NewPieceShowsOnlyItsLowestRowInTheTopRow) {
    for (int32_t code = 0; code < piece_orientations; ++code) {
        SCOPED_TRACE("code " + std::to_string(code));
        random->numbers = {static_cast<uint32_t>(code), 0};
        game.Init();  // the code given is the first piece
        EXPECT_EQ(game.current_code(), code);
        EXPECT_EQ(game.column_offset(), -1);
        int32_t lowest = 99, highest = -1;
        for (block_cell c : game.FallingCells()) {
            lowest = std::min(lowest, c.row);
            highest = std::max(highest, c.row);
            EXPECT_TRUE(c.column >= 4 && c.column <= 7);
        }
        EXPECT_EQ(lowest, well_rows - 1);
        EXPECT_GE(highest, lowest);
    }
}

TEST_F(FallingBlocksGame, MovesAndTurnsAreRefusedAtTheWallsAndOnFixedCells) {
    game.Init();
    // The upright bar in the last column: lying down would leave the columns.
    game.Place(bar_code, 2, 4, 5);  // upright bar: column 1 + 4 + 5 = 10, outside
    EXPECT_FALSE(game.PieceFits());
    game.Place(bar_code, 2, 3, 5);  // upright in column 9
    ASSERT_TRUE(game.PieceFits());
    game.KeyDown(vk_right);
    EXPECT_EQ(game.column_offset(), 3);
    game.KeyDown(vk_up);  // lying, columns 8..11: refused
    EXPECT_EQ(game.current_code(), bar_code);
    game.KeyDown(vk_left);
    game.KeyDown(vk_left);
    EXPECT_EQ(game.column_offset(), 1);
    game.KeyDown(vk_up);  // lying, columns 6..9: fits
    EXPECT_EQ(game.current_code(), bar_code + 1);

    // The left wall: an upright bar in column 0 goes no further.
    game.Place(bar_code, 2, -6, 5);
    ASSERT_TRUE(game.PieceFits());
    game.KeyDown(vk_left);
    EXPECT_EQ(game.column_offset(), -6);

    // A fixed cell beside the piece blocks the move and a turn into it.
    game.Place(square_code, 2, -1, 5);  // columns 5 and 6, rows 7 and 8
    game.SetCell(7, 7, 4);
    game.KeyDown(vk_right);
    EXPECT_EQ(game.column_offset(), -1);
    game.Place(t_code + 3, 2, -1, 5);  // upright T in column 5 pointing to column 6
    game.SetCell(4, 7, 4);  // the turn to the flat T needs column 4 of row 7
    game.KeyDown(vk_up);
    EXPECT_EQ(game.current_code(), t_code + 3);
    // The turn wraps from the fourth orientation to the first of the same piece.
    game.SetCell(4, 7, 0);
    game.KeyDown(vk_up);
    EXPECT_EQ(game.current_code(), t_code);
}

TEST_F(FallingBlocksGame, DownBeforeStartFixesAnUndrawnPieceAndStartEmptiesTheWell) {
    random->numbers = {square_code, 0};
    game.Init();
    random->numbers = {square_code, 0};
    game.NewPiece();
    ASSERT_EQ(game.current_code(), square_code);
    for (int i = 0; i < 25; ++i) game.KeyDown(vk_down);
    EXPECT_FALSE(game.running());
    EXPECT_EQ(game.Cell(5, 0), 1);
    EXPECT_EQ(game.Cell(6, 1), 1);
    // Not running: the falling piece is not in the list.
    EXPECT_EQ(falling_blocks_drawing(game).size(), 11u + 21u + 5u + 5u + 16u + 200u);
    game.Start();
    EXPECT_TRUE(game.running());
    EXPECT_TRUE(row_empty(0) && row_empty(1));
}

TEST_F(FallingBlocksGame, FullRowsGoOnTheNextSuccessfulFallAndScore) {
    struct row {
        const char* name;
        std::vector<int32_t> full_rows;
        int32_t points;
    };
    for (const row& r : {row{"four at once", {0, 1, 2, 3}, 10}, row{"two apart", {0, 5}, 3},
                         row{"one", {7}, 1}, row{"three", {0, 1, 2}, 6}, row{"the top row", {19}, 1}}) {
        SCOPED_TRACE(r.name);
        game.Init();
        game.Start();
        for (int32_t k : r.full_rows) fill_row(k);
        game.SetCell(2, 8, 5);  // a marker above the lowest removed row
        // The piece high above: the first fall step succeeds and removes.
        game.Place(square_code, 2, -1, 15);
        game.Tick();
        EXPECT_EQ(game.score(), r.points);
        int32_t below_marker = 0;
        for (int32_t k : r.full_rows) below_marker += k < 8 ? 1 : 0;
        EXPECT_EQ(game.Cell(2, 8 - below_marker), 5);
        for (int32_t k = 10; k < well_rows; ++k) EXPECT_TRUE(row_empty(k)) << "row " << k;
    }
}

TEST_F(FallingBlocksGame, RowsCompletedByFixingWaitForTheNextFall) {
    game.Init();
    game.Start();
    // The square fills columns 5 and 6 of rows 0 and 1.
    for (int32_t c = 0; c < well_columns; ++c)
        if (c != 5 && c != 6) game.SetCell(c, 0, 3);
    game.Place(square_code, 2, -1, -2);  // rows 0 and 1
    random->numbers = {bar_code, 0};
    game.Tick();  // does not fit lower: fixed, a new piece
    EXPECT_EQ(game.Cell(5, 0), 2);
    EXPECT_EQ(game.score(), 0);
    EXPECT_FALSE(row_empty(0));
    game.Tick();  // the new piece falls one row: the full row goes
    EXPECT_EQ(game.score(), 1);
    EXPECT_EQ(game.Cell(5, 0), 2);  // the square's upper row came down
    EXPECT_TRUE(row_empty(1));
}

TEST_F(FallingBlocksGame, APieceFixedAboveTheTopEndsTheGameKeepingItsInsideCells) {
    game.Init();
    game.Start();
    timers.clear();
    for (int32_t k = 0; k < well_rows; ++k) game.SetCell(5, k, 4);
    for (int32_t k : {17, 18, 19}) game.SetCell(5, k, 0);
    game.Place(bar_code, 2, -1, 17);  // upright in column 5, rows 17..20
    game.Tick();  // row 16 is taken: fixed with one cell above the top
    EXPECT_FALSE(game.running());
    EXPECT_EQ(timers, std::vector<int32_t>{-1});
    EXPECT_EQ(game.Cell(5, 17), 2);
    EXPECT_EQ(game.Cell(5, 19), 2);
}

TEST_F(FallingBlocksGame, DrawingListHoldsGridPreviewWellAndFallingPiece) {
    random->numbers = {t_code, 5, square_code, 3, t_code, 5};
    game.Init();
    game.Start();  // falling: the square in colour 4; next: the T in colour 6
    game.SetCell(0, 0, 1);
    const std::vector<draw_obj_record> list = falling_blocks_drawing(game);
    // Only the square's lower row is inside the well.
    ASSERT_EQ(list.size(), 42u + 16u + 200u + 2u);
    constexpr double cm = 1 / 2.54;
    for (std::size_t i = 0; i < 42; ++i) {
        EXPECT_EQ(list[i].draw_mode, 1);
        EXPECT_EQ(list[i].colour, 0x50505050u);
        EXPECT_EQ(list[i].kind, draw_obj_line);
        EXPECT_EQ(list[i].size, 0.0);
    }
    EXPECT_DOUBLE_EQ(list[0].x1, 1 * cm);
    EXPECT_DOUBLE_EQ(list[0].y2, 21 * cm);
    EXPECT_DOUBLE_EQ(list[32].x1, 12 * cm);  // the preview box
    EXPECT_DOUBLE_EQ(list[32].y1, 17 * cm);
    EXPECT_DOUBLE_EQ(list[41].x2, 16 * cm);
    // Preview: the T's cells (0,2) (1,2) (2,2) (1,3) lit in colour 6.
    int lit = 0;
    for (std::size_t i = 42; i < 58; ++i) {
        EXPECT_EQ(list[i].kind, draw_obj_square);
        EXPECT_DOUBLE_EQ(list[i].size, 0.83 * cm);
        lit += list[i].colour == block_colour(6) ? 1 : 0;
    }
    EXPECT_EQ(lit, 4);
    EXPECT_DOUBLE_EQ(list[42 + 2 * 4 + 1].x1, 13.5 * cm);
    EXPECT_EQ(list[42 + 2 * 4 + 1].colour, block_colour(6));
    // The well: row by row from the bottom, centres at l + 1.5, k + 1.5 cm.
    EXPECT_EQ(list[58].colour, block_colour(1));
    EXPECT_DOUBLE_EQ(list[58].x1, 1.5 * cm);
    EXPECT_DOUBLE_EQ(list[58 + 10 * 3 + 4].x1, 5.5 * cm);
    EXPECT_DOUBLE_EQ(list[58 + 10 * 3 + 4].y1, 4.5 * cm);
    EXPECT_EQ(list[59].colour, 0u);
    EXPECT_EQ(list[258].colour, block_colour(4));
    EXPECT_DOUBLE_EQ(list[258].x1, 6.5 * cm);
    EXPECT_DOUBLE_EQ(list[258].y1, 20.5 * cm);
    EXPECT_DOUBLE_EQ(list[259].x1, 7.5 * cm);
}

}  // namespace

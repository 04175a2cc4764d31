#pragma once

#include <cstdint>
#include <functional>

#include "dialogs/games/cell_game.h"
#include "dialogs/games/falling_blocks_game.h"

// The games' state for the whole run of the program: the game windows show
// and drive it, the board view draws it, and it outlives both windows.
namespace dova::games {

// Numbers from a generator seeded with the clock.
falling_blocks_game::random_source clock_seeded_random();

struct board_games {
    explicit board_games(falling_blocks_game::random_source random = clock_seeded_random())
        : falling_blocks(std::move(random)) {}
    falling_blocks_game falling_blocks;
    cell_game cells;
    five_in_a_row position;
};

// What the game windows ask of the main window; each empty one is left out.
struct game_window_links {
    std::function<void()> redraw_board;     // the board picture made again and shown
    std::function<void()> focus_board_view;  // the keys go back to the board view
};

}  // namespace dova::games

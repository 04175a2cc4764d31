#pragma once

#include <filesystem>

#include "dialogs/games/board_games.h"
#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

// The five-in-a-row window, which runs the cell game: Start lets the mouse
// set cells (and resets the five-in-a-row position), "one step" makes a
// generation, "100" runs them on a timer, Save writes the cells file. The
// cells are loaded from that file when the window is made.
class cell_game_dialog : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 182;
    static constexpr int run_timer = 111;
    static constexpr int run_interval_ms = 10;
    enum : int {
        id_start = 1029,
        id_red = 1019,
        id_blue = 1020,
        id_step = 1032,
        id_run = 1286,
        id_save = 1274,
        id_set_cells = 1001
    };

    cell_game_dialog(dova::games::board_games& games, dova::games::game_window_links links,
                     std::filesystem::path cells_file, const text_lookup& lookup, QWidget* parent = nullptr);
    ~cell_game_dialog() override;

protected:
    void on_command(int id) override;
    void on_ok() override { hide(); }
    void on_cancel() override { hide(); }
    void on_timer(int id) override;

private:
    void generation();

    dova::games::board_games& games_;
    dova::games::game_window_links links_;
    std::filesystem::path cells_file_;
};

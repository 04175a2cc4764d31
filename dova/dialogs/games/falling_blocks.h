#pragma once

#include "dialogs/games/board_games.h"
#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

// The falling-blocks window: the start button, the score and the level. It
// runs the game's fall timer; hiding it keeps a game going, destroying it
// stops the timer.
class falling_blocks_dialog : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 183;
    static constexpr int fall_timer = 2;
    enum : int { id_start = 1029, id_score = 1014, id_level = 1015 };

    falling_blocks_dialog(dova::games::falling_blocks_game& game, dova::games::game_window_links links,
                          const text_lookup& lookup, QWidget* parent = nullptr);
    ~falling_blocks_dialog() override;

protected:
    void on_command(int id) override;
    void on_ok() override { hide(); }
    void on_cancel() override { hide(); }
    void on_timer(int id) override;

private:
    dova::games::falling_blocks_game& game_;
    dova::games::game_window_links links_;
};

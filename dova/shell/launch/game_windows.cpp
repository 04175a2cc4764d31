/*
 * Connects the two game windows to the main window: the games' shared state is attached once, and
 * a maker for each window is registered under its template id. The makers keep references to that
 * state, so it must outlive them and their windows.
 */
#include "shell/launch/game_windows.h"

#include "dialogs/games/cell_game_dialog.h"
#include "dialogs/games/falling_blocks.h"
#include "shell/launch/launched_windows.h"
#include "shell/window/main_window.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"

void AddGameWindows(CdovaDlg& window, dova::tools::tool_manager& tools, dova::games::board_games& games,
                    text_lookup lookup) {
    window.AttachGames(&games);
    // Set on the game and not on its dialog, so it holds for every window made later.
    games.falling_blocks.on.redraw = [&window, &tools] {
        tools.Redraw();
        window.SyncLayerList();
    };
    const dova::games::game_window_links links{[&tools] { tools.RedrawBoard(); }, [&window] { window.FocusBoardView(); }};
    ui::dialogs().add_modeless(falling_blocks_dialog::template_id, [&games, links, lookup](QWidget* parent) -> QWidget* {
        return new falling_blocks_dialog(games.falling_blocks, links, lookup, parent);
    });
    ui::dialogs().add_modeless(cell_game_dialog::template_id, [&window, &games, links, lookup](QWidget* parent) -> QWidget* {
        auto* d = new cell_game_dialog(games, links, dova::games::life_cells_file(), lookup, parent);
        // At the main window's right edge, level with its top: the command
        // that shows it moves a new window down by its own step.
        d->show();
        // Shown first because the frame's size is known only then. With the main window at x 100
        // and 1200 wide, a dialog 300 wide lands at 100 + 1200 - 300 = 1000.
        if (!WindowsPlacedBySystem()) {
            const QRect m = window.frameGeometry();
            d->move(m.x() + m.width() - d->frameGeometry().width(), m.y());
        }
        return d;
    });
}

void RemoveGameWindows() {
    ui::dialogs().add_modeless(falling_blocks_dialog::template_id, {});
    ui::dialogs().add_modeless(cell_game_dialog::template_id, {});
}

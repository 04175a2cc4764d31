/*
 * Runs the cell game from a small modeless window. Button presses arrive in on_command and timer
 * ticks in on_timer; the single step and the timer both end in generation(), which advances the
 * shared cells and then asks the board view to redraw through links_. The games object is held by
 * reference and is still used in the destructor, so it must outlive the window. The cells are read
 * from cells_file_ at construction and written back only by the save command.
 */
#include "dialogs/games/cell_game_dialog.h"

#include <cstdio>
#include <system_error>

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = cell_game_dialog;

constexpr ui::control_row rows[] = {
    {-1, control_kind::static_text,
     "\xe7\xba\xa2\xe5\x85\x88\xe8\x93\x9d\xe5\x90\x8e  \xe6\xac\xa2\xe4\xb9\x90\xe4\xba\x94\xe5\xad\x90\xe6\xa3\x8b",
     dlu_rect{7, 7, 110, 8}},
    {dlg::id_red, control_kind::radio, "\xe6\x88\x91\xe6\x98\xaf\xe7\xba\xa2\xe6\x96\xb9", dlu_rect{7, 20, 55, 10}, 1},
    {dlg::id_blue, control_kind::radio, "\xe6\x88\x91\xe6\x98\xaf\xe8\x93\x9d\xe6\x96\xb9", dlu_rect{65, 20, 55, 10}, 1},
    {dlg::id_start, control_kind::push, "\xe5\xbc\x80\xe5\xa7\x8b", dlu_rect{7, 35, 55, 14}},
    {dlg::id_set_cells, control_kind::check, "\xe8\xae\xbe\xe7\xbd\xae\xe7\xbb\x86\xe8\x83\x9e", dlu_rect{65, 37, 55, 10}},
    {dlg::id_step, control_kind::push, "\xe4\xb8\x80\xe6\xad\xa5", dlu_rect{7, 54, 36, 14}},
    {dlg::id_run, control_kind::push, "100", dlu_rect{46, 54, 36, 14}},
    {dlg::id_save, control_kind::push, "\xe4\xbf\x9d\xe5\xad\x98", dlu_rect{85, 54, 36, 14}},
    {1, control_kind::push, "\xe7\xa1\xae\xe5\xae\x9a", dlu_rect{7, 73, 36, 14}, 0, true},
    {2, control_kind::push, "\xe5\x8f\x96\xe6\xb6\x88", dlu_rect{46, 73, 36, 14}, 0, true},
};
constexpr ui::dialog_template cell_game_template{
    dlg::template_id, "\xe5\xa8\xb1\xe4\xb9\x90 - \xe4\xba\x94\xe5\xad\x90\xe6\xa3\x8b", {0, 0, 128, 76}, rows};

}  // namespace

cell_game_dialog::cell_game_dialog(dova::games::board_games& games, dova::games::game_window_links links,
                                   std::filesystem::path cells_file, const text_lookup& lookup, QWidget* parent)
    : dlg_base(cell_game_template, parent), games_(games), links_(std::move(links)),
      cells_file_(std::move(cells_file)) {
    setModal(false);
    TranslateDialogTextsBy(*this, u"cwuziqi_five_Gobang", lookup);
    games_.cells.set_cells(dova::games::read_life_cells(cells_file_));
    // Red starts checked, so a Start with the radios untouched passes false to Reset.
    set_checked(id_red, true);
}

// ToggleRun flips the state, so running() is tested first; without the test, destroying the window
// of a stopped game would start it.
cell_game_dialog::~cell_game_dialog() {
    // The run timer goes with the window: the game is stopped with it.
    if (games_.cells.running()) games_.cells.ToggleRun();
}

void cell_game_dialog::generation() {
    games_.cells.Generation();
    if (links_.redraw_board) links_.redraw_board();
}

void cell_game_dialog::on_command(int id) {
    switch (id) {
    case id_start: {
        games_.cells.StartEditing();
        const std::string trace = games_.position.Reset(checked(id_blue));
        std::fputs(trace.c_str(), stdout);
        if (links_.redraw_board) links_.redraw_board();
        return;
    }
    case id_step: generation(); return;
    case id_run:
        // The returned value is the new state: true arms the 10 ms timer, at most about 100
        // generations a second, and false removes it.
        if (games_.cells.ToggleRun()) set_timer(run_timer, run_interval_ms);
        else kill_timer(run_timer);
        return;
    case id_save: {
        // The user-files folder may not be there yet on a first run.
        std::error_code ec;
        // The error_code form reports a failed folder creation without throwing out of the button
        // handler; the write is tried either way.
        std::filesystem::create_directories(cells_file_.parent_path(), ec);
        // A save that fails says nothing, as the window offers no message.
        (void)dova::games::write_life_cells(cells_file_, games_.cells.cells());
        return;
    }
    default: dlg_base::on_command(id);
    }
}

void cell_game_dialog::on_timer(int id) {
    if (id == run_timer) generation();
}

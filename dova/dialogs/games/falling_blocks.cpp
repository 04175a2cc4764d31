/*
 * Connects a falling-blocks game, which it does not own, to a window. Calls run both ways: the
 * start button and each fall_timer tick call into the game, and the game calls back through its
 * hooks to rearm or kill that timer and to refresh the score and level texts. The hooks capture
 * this, so they are filled in the constructor and emptied in the destructor. The redraw hook is
 * not touched here.
 */
#include "dialogs/games/falling_blocks.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = falling_blocks_dialog;

constexpr ui::control_row rows[] = {
    {-1, control_kind::static_text, "\xe6\x96\xb9\xe5\x90\x91\xe6\x8e\xa7\xe5\x88\xb6\xef\xbc\x8c", dlu_rect{7, 7, 60, 8}},
    {-1, control_kind::static_text, "\xe5\xb7\xa6\xe5\x8f\xb3\xe7\xa7\xbb\xe5\x8a\xa8\xef\xbc\x8c", dlu_rect{7, 18, 60, 8}},
    {-1, control_kind::static_text, "\xe5\x90\x91\xe4\xb8\x8b\xe9\x99\x8d\xe8\x90\xbd\xef\xbc\x8c", dlu_rect{7, 29, 60, 8}},
    {-1, control_kind::static_text, "\xe5\x90\x91\xe4\xb8\x8a\xe6\x97\x8b\xe8\xbd\xac\xef\xbc\x8c", dlu_rect{7, 40, 60, 8}},
    {-1, control_kind::static_text, "\xe5\x8f\xb3\xe9\x94\xae\xe9\x80\x80\xe5\x87\xba\xef\xbc\x8c", dlu_rect{7, 51, 60, 8}},
    {-1, control_kind::static_text, "\xe5\xbe\x97\xe5\x88\x86", dlu_rect{7, 66, 30, 8}},
    {dlg::id_score, control_kind::static_text, "156", dlu_rect{40, 66, 40, 8}},
    {-1, control_kind::static_text, "\xe6\xae\xb5\xe4\xbd\x8d", dlu_rect{7, 79, 30, 8}},
    {dlg::id_level, control_kind::static_text, "1", dlu_rect{40, 79, 40, 8}},
    {dlg::id_start, control_kind::push, "\xe5\xbc\x80\xe5\xa7\x8b", dlu_rect{7, 94, 73, 14}},
    {1, control_kind::push, "\xe7\xa1\xae\xe5\xae\x9a", dlu_rect{7, 113, 35, 14}},
    {2, control_kind::push, "\xe5\x8f\x96\xe6\xb6\x88", dlu_rect{45, 113, 35, 14}},
};
constexpr ui::dialog_template falling_blocks_template{
    dlg::template_id,
    "\xe5\xa8\xb1\xe4\xb9\x90 - \xe4\xbf\x84\xe7\xbd\x97\xe6\x96\xaf\xe6\x96\xb9\xe5\x9d\x97",
    {0, 0, 87, 134},
    rows};

}  // namespace

falling_blocks_dialog::falling_blocks_dialog(dova::games::falling_blocks_game& game,
                                             dova::games::game_window_links links, const text_lookup& lookup,
                                             QWidget* parent)
    : dlg_base(falling_blocks_template, parent), game_(game), links_(std::move(links)) {
    setModal(false);
    TranslateDialogTextsBy(*this, u"CDialog_form_tetris", lookup);
    // The hooks must be in place before Init, which ends in UpdateLevel: its show_score call
    // replaces the template's 156 with the real score, 0.
    game_.on.restart_timer = [this](int32_t ms) { set_timer(fall_timer, ms); };
    game_.on.stop_timer = [this] { kill_timer(fall_timer); };
    game_.on.show_score = [this](int32_t score, int32_t level) {
        set_text(id_score, QString::number(score));
        set_text(id_level, QString::number(level));
    };
    game_.Init();
}

// An emptied std::function tests false, and the game tests each hook before calling it, so a later
// Tick or KeyDown just skips the window's part.
falling_blocks_dialog::~falling_blocks_dialog() {
    // The game outlives its window; nothing may call back into it.
    game_.on.restart_timer = {};
    game_.on.stop_timer = {};
    game_.on.show_score = {};
}

void falling_blocks_dialog::on_command(int id) {
    if (id == id_start) {
        game_.Start();
        // The button just pressed would otherwise keep the keyboard focus; this hands it to the
        // board view.
        if (links_.focus_board_view) links_.focus_board_view();
        return;
    }
    dlg_base::on_command(id);
}

void falling_blocks_dialog::on_timer(int id) {
    if (id == fall_timer) game_.Tick();
}

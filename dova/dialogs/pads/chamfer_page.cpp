/*
 * Binds the chamfer page's window to a chamfer_page_edit, which holds the values and does the
 * work. Control signals, commands and field edits are wrapped in run(), so the controls are copied
 * into edit_ by store() before the handler and the corner list and radios are copied back by
 * load() after it. CornerChecked() and CornerWalk() skip that round trip and answer from what
 * edit_ holds already. Handlers that change edit_ outside run() would leave the list showing old
 * rows.
 */
#include "dialogs/pads/chamfer_page.h"

#include <QAbstractButton>
#include <QEvent>
#include <QSignalBlocker>

#include <utility>

#include "services/number_edit.h"
#include "ui/check_list.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
namespace C = chamfer_page;

// The text section under which the lookup finds this page's translations.
constexpr char16_t section[] = u"CDialog_editor_a4";
constexpr int corner_row_px = 16;

// Plain functions, since the constexpr rows below can hold a function pointer as the factory of a
// custom control.
QWidget* make_corner_list(QWidget* parent) { return new ui::check_list(corner_row_px, parent); }
QWidget* make_number(QWidget* parent) { return cEdit_setx::make(parent); }

enum group : int { no_group = 0, corner_group = 1 };

// The page's controls in template order; the arrows, their step and "全弧角"
// are never shown.
constexpr ui::control_row page_rows[] = {
    {-1, control_kind::static_text, "\xe5\x80\x92\xe8\xa7\x92\xe4\xbd\x8d\xe7\xbd\xae", dlu_rect{6, 6, 70, 8}},  // 倒角位置
    {C::id_corners, control_kind::custom, "", dlu_rect{6, 16, 70, 156}, 0, false, make_corner_list},
    {C::id_width, control_kind::custom, "", dlu_rect{152, 14, 50, 12}, 0, false, make_number},
    {C::id_width_label, control_kind::static_text, "\xe5\x80\x92\xe8\xa7\x92\xe5\xae\xbd\xe5\xba\xa6",
     dlu_rect{86, 16, 64, 8}},                                                                                // 倒角宽度
    {C::id_select_all, control_kind::check, "\xe5\x85\xa8\xe9\x80\x89", dlu_rect{86, 34, 60, 10}},            // 全选
    {C::id_apply, control_kind::push, "\xe7\xa1\xae\xe5\xae\x9a", dlu_rect{86, 100, 52, 14}},                 // 确定
    {-1, control_kind::group_box, "", dlu_rect{86, 50, 104, 42}},
    {C::id_arc, control_kind::radio, "\xe5\xbc\xa7\xe7\xba\xbf\xe8\xa7\x92", dlu_rect{94, 60, 80, 10}, corner_group},       // 弧线角
    {C::id_straight, control_kind::radio, "\xe7\x9b\xb4\xe7\xba\xbf\xe8\xa7\x92", dlu_rect{94, 76, 80, 10}, corner_group},  // 直线角
    {C::id_left, control_kind::push, "<", dlu_rect{86, 124, 17, 12}, 0, true},
    {C::id_right, control_kind::push, ">", dlu_rect{104, 124, 17, 12}, 0, true},
    {C::id_up, control_kind::push, "^", dlu_rect{122, 124, 17, 12}, 0, true},
    {C::id_down, control_kind::push, "V", dlu_rect{140, 124, 17, 12}, 0, true},
    {C::id_step, control_kind::custom, "", dlu_rect{158, 124, 32, 12}, 0, true, make_number},
    {C::id_round_all, control_kind::push, "\xe5\x85\xa8\xe5\xbc\xa7\xe8\xa7\x92", dlu_rect{86, 140, 52, 14}, 0, true},  // 全弧角
};
constexpr ui::dialog_template page_template{CDialog_editor_a4::template_id, "", {0, 0, 228, 180}, page_rows};

// Searched by on_command() before its switch, so a further arrow needs a row here and no case
// there.
constexpr std::pair<int, int32_t> move_buttons[] = {
    {C::id_left, move_left}, {C::id_right, move_right}, {C::id_up, move_up}, {C::id_down, move_down}};

}  // namespace

// The two default callbacks hold a reference to centre and the page's this pointer, so centre must
// outlive the page. They are filled in before links moves into edit_, which keeps callbacks the
// caller has set.
CDialog_editor_a4::CDialog_editor_a4(pad_page_links links, const edit_centre_edit& centre, const text_lookup& lookup,
                                     QWidget* parent)
    : edit_centre_page(page_template, centre, parent), edit_([&] {
          if (!links.live) links.live = [&centre] { return centre.EditPagesLive(); };
          if (!links.repaint) links.repaint = [this] { repaint(); };
          return std::move(links);
      }()) {
    TranslateDialogTextsBy(*this, section, lookup);
    // Matches edit_.straight, false at the start; store() reads just the straight radio, so the
    // two must begin in agreement.
    set_checked(C::id_arc, true);
    ui::check_list& list = corner_list();
    // A tick changes what the preview cuts: it is drawn again at once, as a
    // change of the list's selection is.
    connect(&list, &ui::check_list::check_changed, this, [this] { run([this] { edit_.Redraw(); }); });
    connect(&list, &QListWidget::currentRowChanged, this, [this] { run([this] { edit_.Redraw(); }); });
    // clicked, unlike toggled, is not emitted when load() sets the radios by program, so load()
    // cannot start another run() from here.
    for (int id : {C::id_arc, C::id_straight})
        connect(qobject_cast<QAbstractButton*>(item(id)), &QAbstractButton::clicked, this,
                [this] { run([this] { edit_.Redraw(); }); });
    connect(qobject_cast<QAbstractButton*>(item(C::id_select_all)), &QAbstractButton::clicked, this,
            [this] { run([this] { edit_.SelectAll(checked(C::id_select_all)); }); });
}

// Dereferenced without a test: it relies on make_corner_list having built the control with this
// id.
ui::check_list& CDialog_editor_a4::corner_list() const { return *qobject_cast<ui::check_list*>(item(C::id_corners)); }

// Takes the list as it stands, so edit_.corners has one flag per visible row when a handler
// starts. Four rows with the second ticked give false, true, false, false.
void CDialog_editor_a4::store() {
    const ui::check_list& list = corner_list();
    edit_.corners.assign(static_cast<std::size_t>(list.count()), false);
    for (int i = 0; i < list.count(); ++i) edit_.corners[static_cast<std::size_t>(i)] = list.is_checked(i);
    edit_.width = text(C::id_width).toStdString();
    edit_.step = text(C::id_step).toStdString();
    edit_.straight = checked(C::id_straight);
}

// Width and step are not written back, which leaves the user's typed text untouched.
void CDialog_editor_a4::load() {
    ui::check_list& list = corner_list();
    // Without the blocker, filling and ticking the list would emit check_changed and
    // currentRowChanged, and each would enter run() again in the middle of this load.
    const QSignalBlocker quiet(&list);
    const int n = static_cast<int>(edit_.corners.size());
    // Rows are rebuilt just when their number differs, so with an equal count the current row and
    // scroll position survive a handler.
    if (list.count() != n) {
        // Rebuilt, last first, as "1" to n.
        while (list.count() > 0) delete list.takeItem(list.count() - 1);
        for (int i = 1; i <= n; ++i) list.addItem(QString::number(i));
    }
    for (int i = 0; i < n; ++i) list.set_checked(i, edit_.corners[static_cast<std::size_t>(i)]);
    set_checked(C::id_straight, edit_.straight);
    set_checked(C::id_arc, !edit_.straight);
}

// Because run() stores first, the new count is compared with the rows on screen; equal counts keep
// their ticks, and load() then rebuilds the list if it changed.
void CDialog_editor_a4::SetCornerCount(int32_t count) {
    run([this, count] { edit_.SetCornerCount(count); });
}

bool CDialog_editor_a4::CornerChecked(int32_t row) const { return edit_.CornerChecked(row); }

corner_walk CDialog_editor_a4::CornerWalk() const { return edit_.Walk(); }

void CDialog_editor_a4::Apply() {
    run([this] { edit_.Apply(); });
}

void CDialog_editor_a4::OnFieldEdited(int control) {
    if (control == C::id_width) run([this] { edit_.WidthChanged(); });
}

// The arrows are looked up first and return at once; ids found in neither place are ignored.
void CDialog_editor_a4::on_command(int id) {
    for (const auto& [button, direction] : move_buttons)
        if (id == button) return run([this, direction] { edit_.Move(direction); });
    switch (id) {
    case C::id_apply: Apply(); break;
    case C::id_round_all: run([this] { edit_.RoundAll(); }); break;
    default: break;
    }
}

// The event still goes on to the base class, whose answer is returned, so the redraw does not
// swallow the key.
bool CDialog_editor_a4::pre_translate(QEvent* event) {
    if (event->type() == QEvent::KeyRelease) run([this] { edit_.Redraw(); });
    return edit_centre_page::pre_translate(event);
}

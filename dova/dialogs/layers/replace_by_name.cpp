/*
 * Connects the dialog's widgets to replace_by_name_edit, which holds the choice and talks to
 * boardcore. A filter or list change takes one path: store() copies the typed fields into the edit
 * object, one of its methods runs, and load() refills the lists from the result. The move and turn
 * buttons stop after the method, since they change only the preview. OK and Cancel are passed on
 * to the edit object before the window closes.
 */
#include "dialogs/layers/replace_by_name.h"

#include <QComboBox>
#include <QLineEdit>

#include <optional>

#include "services/gbk_text.h"
#include "services/number_edit.h"
#include "services/window_pos.h"
#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = CSelect_Aname_form;

constexpr char16_t section[] = u"CSelect_Aname_form";
constexpr char window_name[] = "CSelect_Aname_form";

constexpr ui::control_row rows[] = {
    {dlg::id_library_filter, control_kind::edit, "", dlu_rect{7, 7, 60, 14}},
    {dlg::id_libraries, control_kind::combo, "", dlu_rect{72, 7, 130, 14}},
    {dlg::id_name_filter, control_kind::edit, "", dlu_rect{7, 26, 60, 14}},
    {dlg::id_names, control_kind::combo, "", dlu_rect{72, 26, 130, 14}},
    {-1, control_kind::static_text, "移动:", dlu_rect{7, 49, 28, 9}},
    {dlg::id_move_step, control_kind::custom, "", dlu_rect{36, 47, 44, 13}, 0, false, &cEdit_setx::make},
    {-1, control_kind::static_text, "旋转:", dlu_rect{7, 67, 28, 9}},
    {dlg::id_turn_step, control_kind::custom, "", dlu_rect{36, 65, 44, 13}, 0, false, &cEdit_setx::make},
    {dlg::id_up, control_kind::push, "^", dlu_rect{120, 45, 22, 14}},
    {dlg::id_down, control_kind::push, "V", dlu_rect{120, 77, 22, 14}},
    {dlg::id_left, control_kind::push, "<", dlu_rect{96, 61, 22, 14}},
    {dlg::id_right, control_kind::push, ">", dlu_rect{144, 61, 22, 14}},
    {dlg::id_turn, control_kind::push, "旋转", dlu_rect{7, 85, 36, 14}},
    {dlg::id_auto_turn, control_kind::push, "自动旋转", dlu_rect{46, 85, 44, 14}},
    {1, control_kind::push, "确定", dlu_rect{96, 103, 50, 14}},
    {2, control_kind::push, "取消", dlu_rect{152, 103, 50, 14}},
};
constexpr ui::dialog_template replace_template{dlg::template_id, "替换 选择", {0, 0, 209, 124}, rows};

QString q(const std::u16string& s) { return QString::fromStdU16String(s); }

QComboBox& combo(const dlg& d, int id) { return *static_cast<QComboBox*>(d.item(id)); }

// A current of -1, which the edit object gives for no choice, leaves the box with nothing
// selected.
void fill(QComboBox& box, const std::vector<std::u16string>& rows, int current) {
    box.clear();
    for (const std::u16string& r : rows) box.addItem(q(r));
    box.setCurrentIndex(current);
}

}  // namespace

// links_ is declared before edit_, so it is copied before the parameter is moved from; swapping
// the two members would leave links_ with moved-from contents.
CSelect_Aname_form::CSelect_Aname_form(replace_by_name_links links, const text_lookup& lookup, QWidget* parent)
    : dlg_base(replace_template, parent), links_(links), edit_(std::move(links)) {
    TranslateDialogTextsBy(*this, section, lookup);
    edit_.OnInit();
    load();
    auto* library_filter = static_cast<QLineEdit*>(item(id_library_filter));
    connect(library_filter, &QLineEdit::textChanged, this, [this](const QString& text) {
        // A change arriving while load() runs would refill the lists in the middle of being shown.
        if (loading_) return;
        // load() writes the step texts back into their fields, so a step typed since the last
        // store() would be lost without this.
        store();
        edit_.FillLibraries(text.toStdU16String());
        load();
    });
    connect(static_cast<QLineEdit*>(item(id_name_filter)), &QLineEdit::textChanged, this, [this](const QString& text) {
        if (loading_) return;
        store();
        edit_.FilterNames(text.toStdU16String());
        load();
    });
    // QComboBox emits activated only for a choice by the user, so the setCurrentIndex() in load()
    // doesn't come back here.
    connect(&combo(*this, id_libraries), &QComboBox::activated, this, [this](int row) {
        store();
        edit_.ChooseLibrary(row);
        load();
    });
    connect(&combo(*this, id_names), &QComboBox::activated, this, [this](int row) {
        store();
        edit_.ChooseName(row);
        load();
    });
}

CSelect_Aname_form::~CSelect_Aname_form() = default;

void CSelect_Aname_form::load() {
    loading_ = true;
    fill(combo(*this, id_libraries), edit_.library_rows(), edit_.library_row());
    fill(combo(*this, id_names), edit_.name_rows(), edit_.name_row());
    set_text(id_move_step, q(edit_.move_step_text));
    set_text(id_turn_step, q(edit_.turn_step_text));
    loading_ = false;
}

// The library filter is stored as well, because Ok() writes it to the settings from the edit
// object.
void CSelect_Aname_form::store() {
    edit_.move_step_text = text(id_move_step).toStdU16String();
    edit_.turn_step_text = text(id_turn_step).toStdU16String();
    edit_.library_filter = text(id_library_filter).toStdU16String();
}

void CSelect_Aname_form::showEvent(QShowEvent* event) {
    dlg_base::showEvent(event);
    // A later show must not put the stored filter back over what the user has typed or chosen
    // since.
    if (shown_) return;
    shown_ = true;
    edit_.ShowPreview();
    // Setting the stored filter refills the libraries when it differs.
    set_text(id_library_filter, q(edit_.StoredLibraryFilter()));
    auto* filter = static_cast<QLineEdit*>(item(id_library_filter));
    filter->setFocus();
    filter->selectAll();
    if (links_.settings) RestoreWindowPos(*this, window_name, *links_.settings);
}

// Storing first lets Move() and Turn() use the step as it stands in the field now. Up passes +1
// for y, so y grows upwards. Other ids go to the base class.
void CSelect_Aname_form::on_command(int id) {
    store();
    switch (id) {
    case id_up: edit_.Move(0, 1); break;
    case id_down: edit_.Move(0, -1); break;
    case id_left: edit_.Move(-1, 0); break;
    case id_right: edit_.Move(1, 0); break;
    case id_turn: edit_.Turn(); break;
    case id_auto_turn: edit_.AutoTurn(); break;
    default: dlg_base::on_command(id); break;
    }
}

void CSelect_Aname_form::on_ok() {
    store();
    // One write of the settings file for all that OK keeps.
    std::optional<ini_batch<CIni>> batch;
    // The batch is optional because it needs a settings object to refer to, and there may be none.
    if (links_.settings) batch.emplace(*links_.settings);
    // Ok() has to stand first in the condition: it does the replacing, which must happen without
    // settings too. The position is kept only when it reports a replacement.
    if (edit_.Ok() && links_.settings) {
        const QRect frame = frameGeometry();
        namespace keys = replace_by_name_keys;
        links_.settings->WriteInt(keys::section, keys::left, frame.left());
        links_.settings->WriteInt(keys::section, keys::top, frame.top());
        SaveWindowPos(*this, window_name, *links_.settings);
    }
    // The dialog closes with id_ok even when nothing was chosen to replace the selection.
    done(ui::id_ok);
}

// The window position is kept here, but the steps and the filter are not, as Cancel() writes no
// settings.
void CSelect_Aname_form::on_cancel() {
    store();
    edit_.Cancel();
    if (links_.settings) SaveWindowPos(*this, window_name, *links_.settings);
    done(ui::id_cancel);
}

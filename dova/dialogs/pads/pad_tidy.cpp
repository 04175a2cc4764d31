/*
 * Builds the three layer pad tidy dialogs from control tables over one shared base class. The base
 * constructor fills the layer combos and loads the fields from edit_; OK stores the fields back
 * and calls edit_.apply(), which does the work. The tables differ in which controls they hold, so
 * the base checks for the second combo and the distance field before using them. Setting the
 * "mode" property reaches event(), which updates edit_ and then lets the subclass change its
 * captions.
 */
#include "dialogs/pads/pad_tidy.h"

#include <QComboBox>
#include <QDynamicPropertyChangeEvent>
#include <QEvent>

#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using base = pad_tidy_dialog;

// Frames without ids of their own get distinct ones.
constexpr int id_first_frame = -2;
constexpr int id_second_frame = -3;
constexpr int id_name_frame = -4;

constexpr char choose_layer[] = "\xe9\x80\x89\xe6\x8b\xa9\xe4\xb8\x80\xe5\xb1\x82";       // 选择一层
constexpr char result_name[] = "\xe7\xbb\x93\xe6\x9e\x9c\xe5\xb1\x82\xe5\x90\x8d";        // 结果层名
constexpr char expand_distance[] = "\xe6\x89\xa9\xe5\xbc\xa0\xe8\xb7\x9d\xe7\xa6\xbb";    // 扩张距离
constexpr char ok_text[] = "\xe7\xa1\xae\xe5\xae\x9a";                                     // 确定
constexpr char cancel_text[] = "\xe5\x8f\x96\xe6\xb6\x88";                                 // 取消
constexpr char caption[] = "\xe5\xb1\x82\xe6\x95\xb4\xe7\x90\x86\xe7\x84\x8a\xe7\x9b\x98";  // 层整理焊盘

// Has neither id_second nor id_distance, so load() and store() pass over both. id_first and
// id_name must be in each table, because load() uses them unchecked.
constexpr ui::control_row one_layer_rows[] = {
    {id_first_frame, control_kind::group_box, choose_layer, dlu_rect{7, 7, 160, 32}},
    {base::id_first, control_kind::combo, "", dlu_rect{14, 19, 146, 14}},
    {id_name_frame, control_kind::group_box, result_name, dlu_rect{7, 44, 160, 32}},
    {base::id_name, control_kind::edit, "", dlu_rect{14, 56, 146, 14}},
    {1, control_kind::push, ok_text, dlu_rect{59, 83, 50, 14}},
    {2, control_kind::push, cancel_text, dlu_rect{117, 83, 50, 14}},
};
constexpr ui::dialog_template one_layer_template{CDialog_get_alay_ares::template_id, caption, {0, 0, 174, 104},
                                                 one_layer_rows};

constexpr ui::control_row two_layer_rows[] = {
    {id_first_frame, control_kind::group_box, choose_layer, dlu_rect{7, 7, 160, 32}},
    {base::id_first, control_kind::combo, "", dlu_rect{14, 19, 146, 14}},
    {id_second_frame, control_kind::group_box, choose_layer, dlu_rect{7, 44, 160, 32}},
    {base::id_second, control_kind::combo, "", dlu_rect{14, 56, 146, 14}},
    {CDialog_get_2lay_ares::id_name_frame, control_kind::group_box, result_name, dlu_rect{7, 81, 160, 32}},
    // A plain edit: names of letters must be typed.
    {base::id_name, control_kind::edit, "", dlu_rect{14, 93, 146, 14}},
    {1, control_kind::push, ok_text, dlu_rect{59, 120, 50, 14}},
    {2, control_kind::push, cancel_text, dlu_rect{117, 120, 50, 14}},
};
constexpr ui::dialog_template two_layer_template{CDialog_get_2lay_ares::template_id, caption, {0, 0, 174, 141},
                                                 two_layer_rows};

// The distance frame has a real id, unlike the other frames here, because show_mode() changes its
// text.
constexpr ui::control_row expand_rows[] = {
    {id_first_frame, control_kind::group_box, choose_layer, dlu_rect{7, 7, 160, 32}},
    {base::id_first, control_kind::combo, "", dlu_rect{14, 19, 146, 14}},
    {id_name_frame, control_kind::group_box, result_name, dlu_rect{7, 44, 160, 32}},
    {base::id_name, control_kind::edit, "", dlu_rect{14, 56, 146, 14}},
    {base::id_distance_frame, control_kind::group_box, expand_distance, dlu_rect{7, 81, 160, 32}},
    {base::id_distance, control_kind::edit, "", dlu_rect{14, 93, 146, 14}},
    {1, control_kind::push, ok_text, dlu_rect{59, 120, 50, 14}},
    {2, control_kind::push, cancel_text, dlu_rect{117, 120, 50, 14}},
};
constexpr ui::dialog_template expand_template{CDialog_get_alay_ares_double::template_id, caption, {0, 0, 174, 141},
                                              expand_rows};

// The mode texts live in the two-layer dialog's section.
constexpr char16_t mode_section[] = u"CDialog_get_2lay_ares";

QString q(const std::u16string& s) { return QString::fromStdU16String(s); }

// Null when the control is not a combo box or the template has none with this id; the constructor
// and load() rely on this for id_second.
QComboBox* combo(const base& d, int id) { return qobject_cast<QComboBox*>(d.item(id)); }

}  // namespace

// show_mode() is not called here: during base construction the call would reach the empty base
// version and not the subclass's override. The captions of a mode therefore appear only once the
// "mode" property is set.
pad_tidy_dialog::pad_tidy_dialog(const ui::dialog_template& tmpl, const char16_t* section, pad_tidy_links links,
                                 int32_t mode, const text_lookup& lookup, QWidget* parent)
    : dlg_base(tmpl, parent), edit_(std::move(links), mode), lookup_(lookup) {
    TranslateDialogTextsBy(*this, section, lookup_);
    // Rows are added in the order of layer_names(), so a combo's index is the layer index that
    // apply() checks and sends. Adding the first item to an empty combo selects it, which is why
    // load() has to come afterwards.
    for (int id : {id_first, id_second})
        if (QComboBox* c = combo(*this, id))
            for (const std::u16string& name : edit_.layer_names()) c->addItem(q(name));
    load();
}

std::u16string pad_tidy_dialog::mode_text(const char16_t* key, const char16_t* def) const {
    return LookupText(lookup_, mode_section, key, def);
}

// Qt sends this event when setProperty() changes a dynamic property, so the launcher can switch
// the mode after construction. The event still goes on to the base class.
bool pad_tidy_dialog::event(QEvent* e) {
    if (e->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName() == "mode") {
        // edit_ must take the mode before show_mode() runs, since the two-layer dialog picks its
        // caption from edit_.mode().
        edit_.set_mode(property("mode").toInt());
        show_mode();
    }
    return dlg_base::event(e);
}

// An index of -1, as on a board without layers, leaves the combo with no selection.
void pad_tidy_dialog::load() {
    combo(*this, id_first)->setCurrentIndex(edit_.first);
    if (QComboBox* c = combo(*this, id_second)) c->setCurrentIndex(edit_.second);
    set_text(id_name, q(edit_.result_name));
    if (item(id_distance)) set_text(id_distance, q(edit_.distance_text));
}

// The reverse of load(). It must run before apply(), which sees only the members of edit_ and not
// the widgets.
void pad_tidy_dialog::store() {
    edit_.first = cur_sel(id_first);
    if (item(id_second)) edit_.second = cur_sel(id_second);
    edit_.result_name = text(id_name).toStdU16String();
    if (item(id_distance)) edit_.distance_text = text(id_distance).toStdU16String();
}

// Only a name that code page 936 cannot hold keeps the dialog open. Both other results close it
// with id_ok, so choosing the same layer twice ends the dialog without a call to boardcore.
void pad_tidy_dialog::OnConfirm() {
    store();
    if (edit_.apply() == pad_tidy_result::name_not_936) {
        ui::current_message_box().show(
            this, q(mode_text(u"NAME_936", u"The layer name has a character that cannot be saved in a layer name.")),
            windowTitle(), ui::box_buttons::ok);
        // Puts the user back in the name field, the one input that has to change before OK can
        // succeed.
        item(id_name)->setFocus();
        return;
    }
    done(ui::id_ok);
}

void pad_tidy_dialog::on_ok() { OnConfirm(); }

// Inherits the empty show_mode(), so a "mode" property changes nothing here: set_mode() ignores it
// and the caption stays.
CDialog_get_alay_ares::CDialog_get_alay_ares(pad_tidy_links links, const text_lookup& lookup, QWidget* parent)
    : pad_tidy_dialog(one_layer_template, u"CDialog_get_alay_ares", std::move(links), pad_tidy_edit::tidy_mode, lookup,
                      parent) {}

// Starts as subtract; the launcher's "mode" property may switch it to overlap. Both modes need two
// layers, so the template fits either.
CDialog_get_2lay_ares::CDialog_get_2lay_ares(pad_tidy_links links, const text_lookup& lookup, QWidget* parent)
    : pad_tidy_dialog(two_layer_template, mode_section, std::move(links), pad_tidy_edit::subtract_mode, lookup,
                      parent) {}

// Goes by edit_.mode() and not by the property: a number that set_mode() ignored leaves the
// caption of the mode really in force.
void CDialog_get_2lay_ares::show_mode() {
    if (edit_.mode() == pad_tidy_edit::subtract_mode) setWindowTitle(q(mode_text(u"tty1", u"\u56fe\u5f62\u76f8\u51cf")));
    if (edit_.mode() == pad_tidy_edit::overlap_mode) setWindowTitle(q(mode_text(u"tty2", u"\u56fe\u5f62\u91cd\u53e0")));
}

CDialog_get_alay_ares_double::CDialog_get_alay_ares_double(pad_tidy_links links, const text_lookup& lookup,
                                                           QWidget* parent)
    : pad_tidy_dialog(expand_template, u"CDialog_get_alay_ares_double", std::move(links), pad_tidy_edit::expand_mode,
                      lookup, parent) {}

// Reads the property, unlike the two-layer dialog. edit_ is in expand_mode here from the start and
// set_mode() cannot move it, so only the property tells whether the launcher asked for this mode.
void CDialog_get_alay_ares_double::show_mode() {
    if (property("mode").toInt() != pad_tidy_edit::expand_mode) return;
    setWindowTitle(q(mode_text(u"tty3", u"\u56fe\u5f62\u6269\u5f20")));
    set_text(id_distance_frame, q(mode_text(u"tty4", u"\u6269\u5f20\u8ddd\u79bb")));
}

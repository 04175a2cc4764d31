/*
 * Builds the settings dialog from a control table, fills it from edit_ and passes the user's
 * changes back. Adding, deleting or saving a template changes the set in memory at once, while own
 * texts, line lengths and flags stay in the controls until SaveAll collects them and has the file
 * written. The template list is filled in the order of the set's names, so a list row serves as
 * the index into names and texts. OK and Cancel both end in on_ok, which runs SaveAll and then
 * closes.
 */
#include "dialogs/annotation/text_template_settings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include "dialogs/annotation/edit_text_lines.h"
#include "services/edit_list.h"
#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = c_dlg_addtext_ex2;

// The section under which the dialog's translated texts are looked up; the literals passed beside
// each key are the fallbacks.
constexpr char16_t section[] = u"c_dlg_addtext_ex2";
constexpr int number_column_px = 38;
constexpr int own_text_column_px = 110;
constexpr int name_column_px = 150;

QWidget* make_own_texts(QWidget* parent) { return new CEditListCtrl(parent); }
// Single selection matters because selected_template stops at the first selected row and the
// buttons act on that one template.
QWidget* make_templates(QWidget* parent) {
    auto* l = new ui::report_list(parent);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    return l;
}

// The accessors below cast the controls to the concrete types created here, so changing the kind
// or factory of a row means changing its accessor as well. Rows with id -1 are labels and frames
// that the code does not address.
constexpr ui::control_row rows[] = {
    {-1, control_kind::group_box, "自选文字定义", dlu_rect{4, 4, 120, 236}},
    {dlg::id_own_texts, control_kind::custom, "", dlu_rect{10, 16, 108, 218}, 0, false, &make_own_texts},
    {-1, control_kind::group_box, "文字模板修改", dlu_rect{130, 4, 262, 178}},
    {dlg::id_templates, control_kind::custom, "", dlu_rect{136, 16, 110, 142}, 0, false, &make_templates},
    {dlg::id_template_text, control_kind::edit_multi, "", dlu_rect{250, 16, 136, 142}},
    {dlg::id_add, control_kind::push, "添加", dlu_rect{136, 162, 40, 14}},
    {dlg::id_delete, control_kind::push, "删除", dlu_rect{180, 162, 40, 14}},
    {dlg::id_save_text, control_kind::push, "保存", dlu_rect{250, 162, 40, 14}},
    {-1, control_kind::static_text, "中线长度:", dlu_rect{132, 190, 70, 9}},
    {dlg::id_centre_line, control_kind::edit, "", dlu_rect{204, 188, 50, 12}},
    {-1, control_kind::static_text, "角线长度:", dlu_rect{132, 205, 70, 9}},
    {dlg::id_angle_line, control_kind::edit, "", dlu_rect{204, 203, 50, 12}},
    {-1, control_kind::static_text, "中角线距离可视区:", dlu_rect{132, 220, 70, 9}},
    {dlg::id_line_distance, control_kind::edit, "", dlu_rect{204, 218, 50, 12}},
    {dlg::id_polish, control_kind::check, "选择电解抛光或蚀刻抛光时加中线", dlu_rect{260, 190, 130, 10}, 0, true},
    {dlg::id_auto_layers, control_kind::check, "外框和文字自动放到对应层", dlu_rect{260, 204, 130, 10}, 0, true},
    {dlg::id_unused_list, control_kind::list, "", dlu_rect{260, 218, 20, 10}, 0, true},
    {dlg::id_help, control_kind::static_text, "", dlu_rect{4, 244, 330, 20}},
    {1, control_kind::push, "确定", dlu_rect{342, 246, 50, 14}},
    {2, control_kind::push, "取消", dlu_rect{342, 228, 50, 14}, 0, true},
};
constexpr ui::dialog_template settings_template{dlg::template_id, "文字设置", {0, 0, 396, 266}, rows};

// The length is passed along because a string_view need not end in a zero unit.
QString q(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }


// Column 0 holds the running number and column 1 the text; SaveAll relies on this when it reads
// column 1.
void set_columns(ui::report_list& l, const QString& first, const QString& second, int second_px) {
    l.setColumnCount(2);
    l.setHeaderLabels({first, second});
    l.setColumnWidth(0, number_column_px);
    l.setColumnWidth(1, second_px);
}

}  // namespace

// The edit object is moved in but refers to a set owned elsewhere, which must outlive the dialog.
// Controls are translated first and filled afterwards, so the translation pass works on the
// template's labels and not on the user's texts.
c_dlg_addtext_ex2::c_dlg_addtext_ex2(text_template_settings_edit edit, name_prompt ask_name, text_lookup lookup,
                                     QWidget* parent)
    : dlg_base(settings_template, parent), edit_(std::move(edit)), ask_name_(std::move(ask_name)),
      lookup_(std::move(lookup)) {
    TranslateDialogTextsBy(*this, section, lookup_);
    QFont bold = template_text().font();
    bold.setBold(true);
    template_text().setFont(bold);

    const QString number = q(LookupText(lookup_, section, u"col_number", u"序号"));
    CEditListCtrl& own = own_text_list();
    set_columns(own, number, q(LookupText(lookup_, section, u"col_text", u"文字")), own_text_column_px);
    // Gives 20 rows however few texts are stored, so the user types new texts into the empty rows
    // and needs no add button for them.
    const std::vector<std::u16string> texts = edit_.OwnTextRows();
    for (std::size_t i = 0; i < texts.size(); ++i)
        own.addTopLevelItem(new QTreeWidgetItem(QStringList{QString::number(i + 1), q(texts[i])}));

    ui::report_list& templates = template_list();
    set_columns(templates, number, q(LookupText(lookup_, section, u"col_name", u"名称")), name_column_px);
    // -1 selects nothing, so the text box starts empty until a template is chosen.
    RefillTemplateList(-1);
    connect(&templates, &QTreeWidget::itemClicked, this, [this] { OnTemplateClick(); });

    const TextTemplateSet& s = edit_.set();
    set_text(id_centre_line, q(s.centre_line_length));
    set_text(id_angle_line, q(s.angle_line_length));
    set_text(id_line_distance, q(s.line_distance));
    set_checked(id_polish, s.polish_centre_line != 0);
    set_checked(id_auto_layers, s.auto_layers != 0);
}

// The cast result is dereferenced unchecked; it holds because make_own_texts creates this very
// type for the id.
CEditListCtrl& c_dlg_addtext_ex2::own_text_list() const { return *qobject_cast<CEditListCtrl*>(item(id_own_texts)); }
ui::report_list& c_dlg_addtext_ex2::template_list() const {
    return *qobject_cast<ui::report_list*>(item(id_templates));
}
QPlainTextEdit& c_dlg_addtext_ex2::template_text() const {
    return *qobject_cast<QPlainTextEdit*>(item(id_template_text));
}

void c_dlg_addtext_ex2::showEvent(QShowEvent* event) {
    dlg_base::showEvent(event);
    // The language file holds the first line; its lines cannot hold a break.
    set_text(id_help, q(LookupText(lookup_, section, u"placeholder_help",
                                   u"$$Job(工程名) $$Date(日期) $$Time(时间)  $$Area(开口面积)") +
                        u"\r\n $$P/N   $$Ref  $$Length  $$Width  $$Thickness"));
}

// Returns -1 without a selection; the edit object's methods treat that as no template, so callers
// can pass it straight on.
int c_dlg_addtext_ex2::selected_template() const {
    const ui::report_list& l = template_list();
    for (int r = 0; r < l.topLevelItemCount(); ++r)
        if (l.topLevelItem(r)->isSelected()) return r;
    return -1;
}

void c_dlg_addtext_ex2::OnTemplateClick() {
    // A null result, for no selection or a name without a text, leaves the box as it is. Text
    // typed but not stored with the save button is replaced here without a question.
    if (const std::u16string* text = edit_.TemplateText(selected_template()))
        template_text().setPlainText(PlainEditText(*text));
}

// Rebuilds all rows because the numbers in column 0 shift after a deletion: with the second of
// three removed, the old number 3 must become 2.
void c_dlg_addtext_ex2::RefillTemplateList(int row) {
    ui::report_list& l = template_list();
    l.clear();
    const std::vector<std::u16string>& names = edit_.set().template_names;
    for (std::size_t i = 0; i < names.size(); ++i)
        l.addTopLevelItem(new QTreeWidgetItem(QStringList{QString::number(i + 1), q(names[i])}));
    // Emptied before the range check, so that no text of a deleted template stays when there is no
    // row to select.
    template_text().clear();
    if (row < 0 || row >= l.topLevelItemCount()) return;
    QTreeWidgetItem* it = l.topLevelItem(row);
    l.setCurrentItem(it);
    it->setSelected(true);
    l.setFocus();
    l.scrollToItem(it);
    // Selecting an item from code does not emit itemClicked, so the text has to be fetched
    // explicitly.
    OnTemplateClick();
}

void c_dlg_addtext_ex2::OnAddTemplate() {
    std::u16string name;
    // A missing prompt, a cancelled one and an empty name all end here, before the set is touched.
    if (!ask_name_ ||
        !ask_name_(LookupText(lookup_, section, u"add_caption", u"添加文字模板"),
                   LookupText(lookup_, section, u"add_prompt", u"模板名称"), name) ||
        name.empty())
        return;
    // The new template takes the text now in the box, so an existing one can be copied by
    // selecting it and adding. With three templates present, row is 3 and the list shows 4.
    const std::size_t row = edit_.AddTemplate(name, CrLfText(template_text().toPlainText()));
    ui::report_list& l = template_list();
    auto* it = new QTreeWidgetItem(QStringList{QString::number(row + 1), q(name)});
    l.addTopLevelItem(it);
    l.clearSelection();
    l.setCurrentItem(it);
    it->setSelected(true);
    l.setFocus();
    l.scrollToItem(it);
}

void c_dlg_addtext_ex2::OnDeleteTemplate() {
    const int b = selected_template();
    // Checked first because DeleteTemplate answers -1 for an invalid row too, and refilling with
    // that would clear the text box and the selection.
    if (edit_.TemplateText(b) == nullptr) return;
    RefillTemplateList(edit_.DeleteTemplate(b));
}

void c_dlg_addtext_ex2::OnSaveTemplateText() {
    // Without a selected template this changes nothing, as the row is then -1. Only the set in
    // memory changes; the file follows when the dialog closes.
    edit_.SaveTemplateText(selected_template(), CrLfText(template_text().toPlainText()));
}

void c_dlg_addtext_ex2::SaveAll() {
    // A cell still being edited keeps what was typed.
    CEditListCtrl& own = own_text_list();
    // An open cell editor has its own text, which the list item does not yet hold. It is copied
    // into the item before the rows are collected, or the last entry would be missing from the
    // file.
    if (CListCtrlEdit* e = own.editor(); e && e->isVisible() && own.edit_row() >= 0) {
        if (QTreeWidgetItem* it = own.topLevelItem(own.edit_row())) it->setText(own.edit_column(), e->text());
        e->hide();
    }
    text_template_settings_edit::closing_values v;
    // Empty rows are passed on as well; the edit object drops them.
    for (int r = 0; r < own.topLevelItemCount(); ++r) v.rows.push_back(own.topLevelItem(r)->text(1).toStdU16String());
    v.centre_line_length = text(id_centre_line).toStdU16String();
    v.angle_line_length = text(id_angle_line).toStdU16String();
    v.line_distance = text(id_line_distance).toStdU16String();
    v.polish_centre_line = checked(id_polish);
    v.auto_layers = checked(id_auto_layers);
    // The set has already taken the new values when this fails, so after the message they remain
    // in memory for the rest of the run.
    if (!edit_.SaveAll(v))
        ui::current_message_box().show(this, q(LookupText(lookup_, section, u"saveerror", u"模板文件保存错误")),
                                       QApplication::applicationDisplayName(), ui::box_buttons::ok);
}

void c_dlg_addtext_ex2::on_command(int id) {
    switch (id) {
    case id_add: OnAddTemplate(); break;
    case id_delete: OnDeleteTemplate(); break;
    case id_save_text: OnSaveTemplateText(); break;
    default: dlg_base::on_command(id);
    }
}

// Both buttons and the close box keep everything: the dialog has no way
// to discard its changes.
void c_dlg_addtext_ex2::on_ok() {
    // Must come before done, while the controls still hold what is being saved. A failed write
    // shows its message and the dialog closes all the same.
    SaveAll();
    done(1);
}
void c_dlg_addtext_ex2::on_cancel() { on_ok(); }

// Keeps Enter and Escape from closing the dialog while a list or a line field has the focus, and
// lets the arrow keys update the template text.
bool c_dlg_addtext_ex2::pre_translate(QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return dlg_base::pre_translate(event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool escape = key->key() == Qt::Key_Escape;
    QWidget* focus = QApplication::focusWidget();
    // The focus may sit on a child inside the control, hence the ancestor test beside the direct
    // comparison.
    const bool in_text = focus != nullptr && (focus == &template_text() || template_text().isAncestorOf(focus));
    const bool in_templates =
        focus != nullptr && (focus == &template_list() || template_list().isAncestorOf(focus));
    if (in_templates && event->type() == QEvent::KeyRelease) {
        if (enter) return true;
        // Done on release because the press has by then moved the selection; itemClicked reports
        // mouse clicks only, so keyboard moves need this path.
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && selected_template() >= 0) OnTemplateClick();
    }
    // In the template text Enter has to get through to make a line break; elsewhere both press and
    // release stop here.
    if (!in_text && (enter || escape)) return true;
    return dlg_base::pre_translate(event);
}

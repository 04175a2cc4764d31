#include "dialogs/pads/edit_centre_dialog.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVariant>

#include <filesystem>

#include "fs/fs.h"
#include "services/edited_library.h"
#include "services/gbk_text.h"
#include "services/number_edit.h"
#include "services/tab_pages.h"
#include "services/window_pos.h"
#include "ui/pre_translate_filter.h"
#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using D = CDialog_editor_aa;

constexpr char16_t section[] = u"CDialog_editor_aa";
constexpr char position_name[] = "CDialog_editor_aa";

QWidget* make_tabs(QWidget* parent) { return new CSheetPageTabCtrl(parent); }

// The edit centre's controls in template order.
constexpr ui::control_row centre_rows[] = {
    {D::id_tabs, control_kind::custom, "", dlu_rect{4, 4, 232, 196}, 0, false, make_tabs},
    {D::id_cancel, control_kind::push, "cancle", dlu_rect{4, 250, 54, 14}},
    {D::id_add, control_kind::push, "add", dlu_rect{63, 250, 54, 14}},
    {D::id_replace, control_kind::push, "replace", dlu_rect{122, 250, 54, 14}},
    {D::id_ready, control_kind::push, "ready", dlu_rect{181, 250, 55, 14}},
    {D::id_to_layer, control_kind::push, "ToLayer", dlu_rect{4, 268, 54, 14}},
    {D::id_copy_to, control_kind::push, "CopyTo", dlu_rect{63, 268, 54, 14}},
    {D::id_unselect, control_kind::push, "UnSelect", dlu_rect{122, 268, 54, 14}},
    {D::id_oriented, control_kind::check, "\xe8\xa7\x92\xe5\xba\xa6", dlu_rect{184, 270, 50, 10}},  // 角度
    {D::id_other_layers, control_kind::check, "S", dlu_rect{96, 220, 20, 10}},
    {D::id_find, control_kind::push, "\xe6\x9f\xa5\xe6\x89\xbe", dlu_rect{120, 218, 56, 14}},  // 查找
    {D::id_find2, control_kind::push, "\xe6\x9f\xa5\xe6\x89\xbe" "2", dlu_rect{180, 218, 52, 14}},
    {D::id_tolerance, control_kind::custom, "", dlu_rect{36, 218, 56, 14}, 0, false, cEdit_setx::make},
    {D::id_tolerance_label, control_kind::static_text, "\xe7\xb2\xbe\xe5\xba\xa6:", dlu_rect{8, 220, 26, 10}},  // 精度:
    {D::id_status, control_kind::static_text, "", dlu_rect{4, 286, 232, 10}},
    {D::id_apply, control_kind::push, "\xe7\xa1\xae\xe8\xae\xa4\xe4\xbf\xae\xe6\x94\xb9", dlu_rect{4, 204, 60, 14}, 0,
     true},  // 确认修改
    {1, control_kind::push, "test", dlu_rect{70, 204, 40, 14}, 0, true},
    {2, control_kind::push, "\xe5\x8f\x96\xe6\xb6\x88", dlu_rect{116, 204, 40, 14}, 0, true},  // 取消
    {D::id_find_frame, control_kind::group_box, "", dlu_rect{4, 208, 232, 30}},
};
constexpr ui::dialog_template centre_template{D::template_id, "\xe7\xbc\x96\xe8\xbe\x91\xe4\xb8\xad\xe5\xbf\x83",
                                              {0, 0, 240, 300}, centre_rows};  // 编辑中心

// The pages' fields as the settings and measured values use them; each
// label stands left of its field, two columns of rows.
#define FIELD(id, label, col, row)                                                                       \
    {-1, control_kind::static_text, label, dlu_rect{6 + (col) * 112, 10 + (row) * 18, 44, 10}},        \
    {id, control_kind::custom, "", dlu_rect{52 + (col) * 112, 8 + (row) * 18, 56, 14}, 0, false, cEdit_setx::make}

constexpr ui::control_row single_rows[] = {
    FIELD(1013, "+W", 0, 0), FIELD(1221, "-W", 1, 0), FIELD(1222, "+H", 0, 1), FIELD(1223, "-H", 1, 1),
    FIELD(1015, "\xe7\xbc\xa9\xe6\x94\xbe", 0, 2),  // 缩放
    FIELD(1232, "W", 0, 3), FIELD(1233, "H", 1, 3),
};
constexpr ui::control_row multiple_rows[] = {
    FIELD(1290, "W", 0, 0), FIELD(1291, "H", 1, 0), FIELD(1294, "A", 0, 1),
    FIELD(1013, "\xe5\x89\x8d", 0, 2), FIELD(1221, "\xe5\x90\x8e", 1, 2),                    // 前 后
    FIELD(1222, "\xe5\xae\xbd\xe5\xba\xa6", 0, 3),                                          // 宽度
    FIELD(1232, "X", 0, 4), FIELD(1233, "Y", 1, 4), FIELD(1028, "X n", 0, 5), FIELD(1169, "Y n", 1, 5),
    FIELD(1237, "\xe9\x9d\xa2\xe7\xa7\xaf\xe6\xaf\x94", 0, 6),                              // 面积比
    FIELD(1234, "\xe5\x86\x85\xe9\x95\xbf", 0, 7), FIELD(1235, "\xe5\x86\x85\xe5\xae\xbd", 1, 7),  // 内长 内宽
    FIELD(1236, "\xe6\xa1\xa5\xe5\xae\xbd", 0, 8), FIELD(1172, "\xe6\xa1\xa5\xe6\x95\xb0", 1, 8),  // 桥宽 桥数
    FIELD(1171, "R", 0, 9),
};
constexpr ui::control_row chamfer_rows[] = {
    FIELD(1015, "\xe5\x80\x92\xe8\xa7\x92\xe5\xae\xbd\xe5\xba\xa6", 0, 0),  // 倒角宽度
};
constexpr ui::control_row two_pad_rows[] = {
    FIELD(1013, "\xe5\x86\x85\xe8\xbe\xb9\xe8\xb7\x9d", 0, 0),  // 内边距
};
#undef FIELD

constexpr ui::dialog_template page_templates[edit_page_count] = {
    {171, "", {0, 0, 228, 180}, single_rows},
    {172, "", {0, 0, 228, 180}, multiple_rows},
    {173, "", {0, 0, 228, 180}, chamfer_rows},
    {174, "", {0, 0, 228, 180}, two_pad_rows},
};

// The language sections of the built-in pages' labels.
constexpr const char16_t* page_sections[edit_page_count] = {u"CDialog_editor_aa_171", u"CDialog_editor_aa_172",
                                                            u"CDialog_editor_aa_173", u"CDialog_editor_aa_174"};

// Tab titles: language key and default.
struct tab_title {
    const char16_t* key;
    const char16_t* def;
};
constexpr tab_title tab_titles[edit_page_count] = {
    {u"sep1", u"\u5355\u4e2a"}, {u"sep2", u"\u591a\u4e2a"}, {u"sep3", u"\u5012\u89d2"}, {u"SEP5", u"2PAD"}};

QString q(const std::string& utf8) { return QString::fromStdString(utf8); }

std::optional<std::string> field_text(const ui::dlg_base& d, int control) {
    if (d.item(control) == nullptr) return std::nullopt;
    return d.text(control).toStdString();
}

void set_field_text(ui::dlg_base& d, int control, const std::string& text) {
    if (d.item(control) != nullptr) d.set_text(control, q(text));
}

double field_number(const ui::dlg_base& d, int control) {
    QWidget* w = d.item(control);
    return w != nullptr ? GetWindowNumber(w) : 0.0;
}

// The edit centre's own fields (the find tolerance) as a page.
class centre_fields final : public edit_page {
public:
    explicit centre_fields(ui::dlg_base& d) : d_(d) {}
    std::optional<std::string> FieldText(int control) const override { return field_text(d_, control); }
    void SetFieldText(int control, const std::string& text) override { set_field_text(d_, control, text); }
    double FieldNumber(int control) override { return field_number(d_, control); }

private:
    ui::dlg_base& d_;
};

// The settings and the window position of a close saved in one write
// (the pad editor settings live in the same file).
class close_batch {
public:
    explicit close_batch(CIni* ini) {
        if (ini) batch_.emplace(*ini);
    }

private:
    std::optional<ini_batch<CIni>> batch_;
};

}  // namespace

// --- The pages ---

const ui::dialog_template& edit_centre_page_template(int tab) {
    return page_templates[tab >= 0 && tab < edit_page_count ? tab : 0];
}

edit_centre_page::edit_centre_page(const ui::dialog_template& tmpl, const edit_centre_edit& centre, QWidget* parent)
    : dlg_base(tmpl, parent), centre_(centre) {
    setWindowFlags(Qt::Widget);
    for (const ui::control_row& row : tmpl.controls)
        if (auto* edit = qobject_cast<QLineEdit*>(item(row.id)); edit != nullptr && row.id > 0)
            connect(edit, &QLineEdit::textChanged, this, [this, id = row.id] {
                if (centre_.EditPagesLive()) OnFieldEdited(id);
            });
}

int edit_centre_page::tab() const { return layout().id - page_templates[0].id; }

std::optional<std::string> edit_centre_page::FieldText(int control) const { return field_text(*this, control); }

void edit_centre_page::SetFieldText(int control, const std::string& text) { set_field_text(*this, control, text); }

double edit_centre_page::FieldNumber(int control) { return field_number(*this, control); }

void edit_centre_page::ShowMeasuredValues(const edit_values& values) {
    for (const pad_field_text& f : values.fields)
        if (f.page == tab()) SetFieldText(f.control, f.text);
}

// --- The window ---

CDialog_editor_aa::CDialog_editor_aa(edit_centre_edit_links links, edit_page_key_up key_up, const text_lookup& lookup,
                                     QWidget* parent, const edit_page_maker& pages)
    : dlg_base(centre_template, parent), edit_(std::move(links)), key_up_(std::move(key_up)) {
    setModal(false);
    TranslateDialogTextsBy(*this, section, lookup);
    set_checked(id_oriented, true);
    // A check box runs no command of its own.
    connect(qobject_cast<QAbstractButton*>(item(id_oriented)), &QAbstractButton::clicked, this,
            [this] { edit_.SetOriented(checked(id_oriented)); });
    centre_fields_ = std::make_unique<centre_fields>(*this);
    edit_.set_centre_fields(centre_fields_.get());
    std::array<edit_page*, edit_page_count> interfaces{};
    for (int tab = 0; tab < edit_page_count; ++tab) {
        QWidget* w = pages ? pages(tab, edit_, this) : nullptr;
        if (w == nullptr) {
            auto* page = new edit_centre_page(page_templates[tab], edit_, this);
            TranslateDialogTextsBy(*page, page_sections[tab], lookup);
            w = page;
        }
        page_widgets_[tab] = w;
        interfaces[tab] = dynamic_cast<edit_page*>(w);
        const tab_title& t = tab_titles[tab];
        tabs().AddPage(w, QString::fromStdU16String(LookupText(lookup, section, t.key, t.def)));
    }
    edit_.set_pages(interfaces);
    tabs().SetActivePage(0);
    tabs().LayoutPages(1);
    tabs().set_selection_callback([this] { OnPageChanged(); });
    edit_.on_status = [this](const std::string& text) {
        set_text(id_status, q(text));
        // The find may take a while: the status shows at once.
        if (QWidget* s = item(id_status); s != nullptr && isVisible()) s->repaint();
    };
}

CSheetPageTabCtrl& CDialog_editor_aa::tabs() const { return *static_cast<CSheetPageTabCtrl*>(item(id_tabs)); }

bool CDialog_editor_aa::library_layout() const { return !item(id_find)->isVisibleTo(this); }

void CDialog_editor_aa::OnPageChanged() {
    edit_.set_current_page(tabs().currentIndex());
    edit_.PageChanged();
}

void CDialog_editor_aa::FillLibraryList() {
    if (edit_page* p = page(pad_page_multiple)) p->FillLibraryList();
}

void CDialog_editor_aa::ShowPadEditorSettings() { edit_.ShowPadEditorSettings(); }

int CDialog_editor_aa::ClassifyEditSelection() { return edit_.ClassifyEditSelection(); }

void CDialog_editor_aa::SetActivePage(int tab) {
    if (!tabs().SetActivePage(tab)) return;
    edit_.set_current_page(tab);
}

int CDialog_editor_aa::CurrentPage() { return edit_.current_page(); }

void CDialog_editor_aa::SetCommandButtons(bool shown, const QString& find2_text) {
    for (int id : {id_tolerance_label, id_tolerance, id_find, id_oriented, id_to_layer, id_copy_to, id_cancel, id_add,
                   id_replace, id_ready, id_other_layers, id_unselect, id_find_frame})
        item(id)->setVisible(shown);
    item(id_find2)->setVisible(true);
    set_text(id_find2, find2_text);
}

void CDialog_editor_aa::ShowMeasuredValues() { edit_.ShowEditValues(); }

void CDialog_editor_aa::SetTwoPadText(const QString& text) { edit_.SetTwoPadText(text.toStdString()); }

void CDialog_editor_aa::SelectShapeItem(int index) {
    for (int tab : {pad_page_multiple, pad_page_two_pads})
        if (edit_page* p = page(tab)) p->SelectShapeItem(index);
}

void CDialog_editor_aa::ReadShapeParameters() {
    if (edit_page* p = page(pad_page_two_pads)) p->ReadShapeParameters();
}

void CDialog_editor_aa::ApplyToSelection(int op) {
    if (edit_page* p = page(pad_page_two_pads)) p->ApplyToSelection(op);
}

void CDialog_editor_aa::OnBnClickedApply() {
    const int tab = edit_.current_page();
    if (tab == pad_page_two_pads) ApplyToSelection(two_pad_apply);
    else if (edit_page* p = page(tab)) p->Apply();
}

void CDialog_editor_aa::FinishClose() {
    if (position_store) SaveWindowPos(*this, position_name, *position_store);
    edit_.RestoreView();
    hide();
}

void CDialog_editor_aa::Close(edit_commit commit) {
    const close_batch batch(position_store);
    edit_.Close(commit);
    FinishClose();
}

void CDialog_editor_aa::OnBnClickedCancel() { Close(commit_cancel); }
void CDialog_editor_aa::OnBnClickedAdd() { Close(commit_add); }
void CDialog_editor_aa::OnBnClickedReplace() { Close(commit_replace); }
void CDialog_editor_aa::OnBnClickedReady() { Close(commit_ready); }

void CDialog_editor_aa::OnBnClickedToLayer() {
    const close_batch batch(position_store);
    if (edit_.CloseToLayer(false)) FinishClose();
}

void CDialog_editor_aa::OnBnClickedCopyTo() {
    const close_batch batch(position_store);
    if (edit_.CloseToLayer(true)) FinishClose();
}

void CDialog_editor_aa::OnBnClickedFind() { edit_.Find(false, checked(id_other_layers)); }

void CDialog_editor_aa::OnBnClickedFind2() {
    if (!library_layout()) {
        edit_.Find(true, checked(id_other_layers));
        return;
    }
    // The shape library window names the file it edits.
    const std::string bytes = dova::platform::gbk_from_path(std::filesystem::path(EditedLibraryPath()));
    const close_batch batch(position_store);
    edit_.SaveLibraryShape(bytes);
    FinishClose();
}

void CDialog_editor_aa::OnBnClickedSaveToLib() {
    if (edit_page* p = page(pad_page_multiple)) p->SaveToLibrary();
}

void CDialog_editor_aa::OnBnClickedUnSelect() { edit_.UnSelect(); }

void CDialog_editor_aa::on_command(int id) {
    switch (id) {
    case id_cancel:
    case 2: OnBnClickedCancel(); break;
    case id_add: OnBnClickedAdd(); break;
    case id_replace: OnBnClickedReplace(); break;
    case id_ready: OnBnClickedReady(); break;
    case id_to_layer: OnBnClickedToLayer(); break;
    case id_copy_to: OnBnClickedCopyTo(); break;
    case id_unselect: OnBnClickedUnSelect(); break;
    case id_find: OnBnClickedFind(); break;
    case id_find2: OnBnClickedFind2(); break;
    case id_apply: OnBnClickedApply(); break;
    case 1: break;  // "test" does nothing
    default: dlg_base::on_command(id); break;
    }
}

// Enter never presses anything here.
void CDialog_editor_aa::on_ok() {}

// The close box ends the edit as "cancle" does.
void CDialog_editor_aa::on_cancel() {
    if (isVisible()) OnBnClickedCancel();
}

bool CDialog_editor_aa::pre_translate(QEvent* event) {
    // The field a key went to decides whether its release reaches the board.
    QObject* receiver = ui::pre_translate_receiver();
    if (EditPageKeyFilter(receiver != nullptr ? receiver : this, event, key_up_)) return true;
    return dlg_base::pre_translate(event);
}

void CDialog_editor_aa::showEvent(QShowEvent* event) {
    dlg_base::showEvent(event);
    if (position_store) RestoreWindowPos(*this, position_name, *position_store);
}

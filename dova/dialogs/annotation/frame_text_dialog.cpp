/*
 * Builds the frame and text dialog from a constant table of controls and moves values between
 * those controls and a frame_text_form. The constructor loads the template set and the stored
 * settings, connects the change signals and then fills the lists that depend on the templates.
 * From then on a change in a connected field runs one cycle: read the controls into a form, save
 * it, compose the text block and show it. OK reads the form once more, saves it and hands it to
 * edit_ to draw on the board. Settings are therefore written while the dialog is open, and Cancel
 * does not take them back.
 */
#include "dialogs/annotation/frame_text_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <filesystem>
#include <optional>

#include "dialogs/annotation/add_text_panel.h"
#include "dialogs/annotation/edit_text_lines.h"
#include "dialogs/annotation/text_template_settings.h"
#include "services/gbk_text.h"
#include "services/number_edit.h"
#include "ui/seams.h"

namespace {

using namespace dova::dialogs::annotation;
using ui::control_kind;
using ui::dlu_rect;
using dlg = c_dlg_addtext_ex;

// Section for looking up the dialog's translated texts. The stored values go under
// frame_text_section instead.
constexpr char16_t section[] = u"c_dlg_addtext_ex";
// Two group numbers keep the radios apart, so a frame style and a text position can be ticked at
// the same time.
constexpr int frame_group = 1;
constexpr int position_group = 2;
// Ten rows at this pitch put the last box at 160 + 12 * 9 = 268, ending at 278, inside the group
// box that ends at 148 + 136 = 284.
constexpr int own_box_top = 160;
constexpr int own_box_pitch = 12;
constexpr int text_block_font_px = 18;

// Factory for the custom rows of the table. What it makes has to be a QLineEdit, because the
// constructor casts the length, width and adjustment fields to that type to connect them.
QWidget* make_number(QWidget* parent) { return cEdit_setx::make(parent); }

// One own-text box: place k of the two columns, hidden until it has a text.
constexpr ui::control_row own_box(int id) {
    // Ids from 1050 up go to the right column. Id 1053, for example, is column 1, row 3, at x 332
    // and y 196.
    const int column = id >= 1050 ? 1 : 0;
    const int row = id - (column ? 1050 : 1040);
    return {id, control_kind::check, "", dlu_rect{220 + 112 * column, own_box_top + own_box_pitch * row, 108, 10}, 0,
            true};
}

// Rows with id -1 are captions and group boxes that the code does not look up. The four style
// radios and the three position radios need consecutive ids in this order, because load computes
// the id from the stored number.
constexpr ui::control_row rows[] = {
    {-1, control_kind::group_box, "边框", dlu_rect{4, 4, 206, 126}},
    {-1, control_kind::static_text, "长度:", dlu_rect{10, 17, 30, 9}},
    {dlg::id_length, control_kind::custom, "", dlu_rect{42, 15, 50, 12}, 0, false, &make_number},
    {-1, control_kind::static_text, "宽度:", dlu_rect{10, 32, 30, 9}},
    {dlg::id_width, control_kind::custom, "", dlu_rect{42, 30, 50, 12}, 0, false, &make_number},
    {-1, control_kind::static_text, "调整:", dlu_rect{100, 17, 30, 9}},
    {dlg::id_adjustment, control_kind::custom, "", dlu_rect{132, 15, 50, 12}, 0, false, &make_number},
    {-1, control_kind::static_text, "倒角:", dlu_rect{100, 32, 30, 9}},
    {dlg::id_corner, control_kind::custom, "", dlu_rect{132, 30, 50, 12}, 0, false, &make_number},
    {-1, control_kind::static_text, "厚度:", dlu_rect{10, 47, 30, 9}},
    {dlg::id_thickness, control_kind::edit, "", dlu_rect{42, 45, 50, 12}},
    {dlg::id_centre_lines, control_kind::check, "加中线", dlu_rect{100, 46, 50, 10}},
    {dlg::id_angle_lines, control_kind::check, "加角线", dlu_rect{152, 46, 50, 10}},
    {dlg::id_full, control_kind::radio, "完整边框", dlu_rect{10, 64, 64, 10}, frame_group},
    {dlg::id_broken, control_kind::radio, "断点边框", dlu_rect{10, 79, 64, 10}, frame_group},
    {dlg::id_corners, control_kind::radio, "四角边框", dlu_rect{10, 94, 64, 10}, frame_group},
    {dlg::id_file_frame, control_kind::radio, "调入文件", dlu_rect{10, 109, 64, 10}, frame_group},
    {-1, control_kind::static_text, "X数量", dlu_rect{80, 65, 44, 9}},
    {dlg::id_breaks_x, control_kind::custom, "", dlu_rect{126, 63, 40, 12}, 0, false, &make_number},
    {-1, control_kind::static_text, "Y数量", dlu_rect{80, 80, 44, 9}},
    {dlg::id_breaks_y, control_kind::custom, "", dlu_rect{126, 78, 40, 12}, 0, false, &make_number},
    {-1, control_kind::static_text, "断点宽", dlu_rect{80, 95, 44, 9}},
    {dlg::id_gap, control_kind::custom, "", dlu_rect{126, 93, 40, 12}, 0, false, &make_number},
    {-1, control_kind::group_box, "文件调入", dlu_rect{4, 134, 206, 50}},
    {dlg::id_folder, control_kind::static_text, "", dlu_rect{10, 148, 140, 9}},
    {dlg::id_change_folder, control_kind::push, "更改目录", dlu_rect{154, 145, 50, 14}},
    {dlg::id_files, control_kind::combo, "", dlu_rect{10, 164, 194, 14}},
    {-1, control_kind::static_text, "料号:", dlu_rect{10, 194, 30, 9}},
    {dlg::id_part_number, control_kind::edit, "", dlu_rect{42, 192, 100, 12}},
    {-1, control_kind::static_text, "编号:", dlu_rect{10, 209, 30, 9}},
    {dlg::id_reference, control_kind::edit, "", dlu_rect{42, 207, 100, 12}},
    {-1, control_kind::group_box, "文字", dlu_rect{214, 4, 232, 142}},
    {-1, control_kind::static_text, "模板:", dlu_rect{220, 17, 30, 9}},
    {dlg::id_templates, control_kind::combo, "", dlu_rect{252, 15, 80, 14}},
    {-1, control_kind::static_text, "字体:", dlu_rect{336, 17, 24, 9}},
    {dlg::id_font, control_kind::combo, "", dlu_rect{362, 15, 78, 14}},
    {-1, control_kind::static_text, "字高", dlu_rect{220, 33, 30, 9}},
    {dlg::id_height, control_kind::custom, "", dlu_rect{252, 31, 40, 12}, 0, false, &make_number},
    {-1, control_kind::static_text, "线宽", dlu_rect{296, 33, 24, 9}},
    {dlg::id_stroke, control_kind::custom, "", dlu_rect{322, 31, 40, 12}, 0, false, &make_number},
    {dlg::id_hollow, control_kind::check, "空心", dlu_rect{370, 32, 60, 10}},
    {dlg::id_text, control_kind::edit_multi, "", dlu_rect{220, 47, 220, 82}},
    {dlg::id_bottom_left, control_kind::radio, "左下角", dlu_rect{220, 132, 60, 10}, position_group},
    {dlg::id_middle, control_kind::radio, "中间", dlu_rect{284, 132, 60, 10}, position_group},
    {dlg::id_bottom_right, control_kind::radio, "右下角", dlu_rect{348, 132, 60, 10}, position_group},
    {-1, control_kind::group_box, "自选文字", dlu_rect{214, 148, 232, 136}},
    own_box(1040), own_box(1041), own_box(1042), own_box(1043), own_box(1044),
    own_box(1045), own_box(1046), own_box(1047), own_box(1048), own_box(1049),
    own_box(1050), own_box(1051), own_box(1052), own_box(1053), own_box(1054),
    own_box(1055), own_box(1056), own_box(1057), own_box(1058), own_box(1059),
    {dlg::id_settings, control_kind::push, "设置", dlu_rect{10, 266, 50, 14}},
    {1, control_kind::push, "确定", dlu_rect{90, 266, 50, 14}},
    {2, control_kind::push, "取消", dlu_rect{150, 266, 50, 14}},
};
constexpr ui::dialog_template frame_text_template{dlg::template_id, "添加文字+", {0, 0, 450, 288}, rows};

// The number fields and the plain edits whose changes rebuild the text block.
constexpr int refreshing_edits[] = {dlg::id_length,     dlg::id_width,       dlg::id_thickness,
                                    dlg::id_adjustment, dlg::id_part_number, dlg::id_reference};

// The length is passed along because a string view need not end in a zero character.
QString q(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }
std::u16string u(const QString& s) { return s.toStdU16String(); }

// The text block's bold face, made once per run.
const QFont& text_block_font() {
    // Built on the first call rather than at program start, since a QFont needs the application
    // object to exist.
    static const QFont font = [] {
        QFont f(QStringLiteral("Liberation Sans"));
        f.setBold(true);
        f.setPixelSize(text_block_font_px);
        return f;
    }();
    return font;
}

// Fills in the default face test only when the caller gave none. It runs before edit_ is built,
// because that constructor fills the list of faces at once.
frame_text_links with_chinese_faces(frame_text_links links) {
    if (!links.text.writes_chinese) links.text.writes_chinese = &WritesSimplifiedChinese;
    return links;
}

// A stored row can be too large for the list as it is now. Row 7 of a five-entry list, like -1,
// leaves nothing selected.
void select_row(QComboBox& combo, int row) { combo.setCurrentIndex(row >= 0 && row < combo.count() ? row : -1); }

}  // namespace

// The fields are loaded before their signals are connected, so filling them does not start a
// refresh for each one. ApplyTemplateSet comes last because it selects a row in the font list
// filled just before, and it makes the one first refresh.
c_dlg_addtext_ex::c_dlg_addtext_ex(frame_text_links links, QWidget* parent)
    : dlg_base(frame_text_template, parent), edit_(with_chinese_faces(std::move(links))),
      box_texts_(own_text_box_count) {
    const text_lookup& lookup = edit_.links().text.lookup;
    TranslateDialogTextsBy(*this, section, lookup);
    text_block().setFont(text_block_font());
    // A failed read is reported but does not stop the dialog, which goes on with what the set
    // holds.
    if (!edit_.LoadTemplates())
        ui::current_message_box().show(this, q(LookupText(lookup, section, u"saveerror", u"read error ?")),
                                       QApplication::applicationDisplayName(), ui::box_buttons::ok);
    load(edit_.LoadSettings());
    QComboBox& fonts = combo(id_font);
    // The stroke font is row 0 and the faces follow from row 1. The row number, not the name, is
    // what gets stored and passed to the generator, so this order matters.
    fonts.addItem(q(stroke_font_name));
    for (const add_text_face& face : edit_.faces()) fonts.addItem(q(face.name));

    for (int id : refreshing_edits)
        connect(qobject_cast<QLineEdit*>(item(id)), &QLineEdit::textChanged, this, [this] { RefreshTextBlock(); });
    // activated and clicked fire for the user's own choice, not for setCurrentIndex, so refilling
    // the list in ApplyTemplateSet does not refresh by itself.
    connect(&combo(id_templates), &QComboBox::activated, this, [this] { RefreshTextBlock(); });
    for (int id : OwnTextBoxIds())
        connect(qobject_cast<QAbstractButton*>(item(id)), &QAbstractButton::clicked, this,
                [this] { RefreshTextBlock(); });
    ApplyTemplateSet();
}

QPlainTextEdit& c_dlg_addtext_ex::text_block() const { return *qobject_cast<QPlainTextEdit*>(item(id_text)); }
// The id has to be one of the combo rows of the table, as the result of the cast is dereferenced.
QComboBox& c_dlg_addtext_ex::combo(int id) const { return *qobject_cast<QComboBox*>(item(id)); }

// Sets the fields, checks and radios that do not depend on a filled list. The template, font and
// file rows and the hollow check follow in ApplyTemplateSet.
void c_dlg_addtext_ex::load(const frame_text_form& f) {
    set_text(id_length, q(f.length));
    set_text(id_adjustment, q(f.adjustment));
    set_text(id_width, q(f.width));
    set_text(id_corner, q(f.corner));
    set_text(id_thickness, q(f.thickness));
    set_text(id_breaks_x, q(f.breaks_x));
    set_text(id_breaks_y, q(f.breaks_y));
    set_text(id_gap, q(f.gap));
    set_text(id_height, q(f.height));
    set_text(id_stroke, q(f.stroke));
    set_text(id_part_number, q(f.part_number));
    set_text(id_reference, q(f.reference));
    set_checked(id_centre_lines, f.centre_lines);
    set_checked(id_angle_lines, f.angle_lines);
    // Styles 1 to 4 map onto the ids from id_full, so style 3 ticks 1022. LoadSettings keeps the
    // style and the position in range, which keeps these sums on real radios.
    set_checked(id_full + f.style - 1, true);
    set_checked(id_bottom_left + f.position - 1, true);
    ShowFolder(f.folder);
}

// Takes the values as typed, without converting units or checking ranges; Generate does that.
frame_text_form c_dlg_addtext_ex::Form() const {
    frame_text_form f;
    f.length = u(text(id_length));
    f.width = u(text(id_width));
    f.thickness = u(text(id_thickness));
    f.adjustment = u(text(id_adjustment));
    f.corner = u(text(id_corner));
    f.part_number = u(text(id_part_number));
    f.reference = u(text(id_reference));
    f.breaks_x = u(text(id_breaks_x));
    f.breaks_y = u(text(id_breaks_y));
    f.gap = u(text(id_gap));
    f.height = u(text(id_height));
    f.stroke = u(text(id_stroke));
    f.centre_lines = checked(id_centre_lines);
    f.angle_lines = checked(id_angle_lines);
    // The numbers match FrameStyle, and 0 stands for no radio ticked.
    f.style = checked(id_file_frame) ? 4 : checked(id_corners) ? 3 : checked(id_broken) ? 2 : checked(id_full) ? 1 : 0;
    f.position = checked(id_bottom_right) ? 3 : checked(id_middle) ? 2 : checked(id_bottom_left) ? 1 : 0;
    // Place k follows OwnTextBoxIds, which alternates between the columns, and box_texts_ uses the
    // same places.
    for (std::size_t k = 0; k < own_text_box_count; ++k) f.own[k] = checked(OwnTextBoxIds()[k]);
    f.template_row = cur_sel(id_templates);
    f.font_row = cur_sel(id_font);
    f.file_row = cur_sel(id_files);
    f.hollow = checked(id_hollow);
    f.folder = folder_;
    // Without a selected row the name stays empty.
    f.file = f.file_row >= 0 ? u(combo(id_files).currentText()) : std::u16string();
    // toPlainText separates lines with a bare line feed, while ComposeTextBlock adds its lines
    // with a carriage return and line feed.
    f.text = CrLfText(text_block().toPlainText());
    return f;
}

// Keeps the folder in folder_, which Form reads back instead of the label. A folder that cannot be
// read simply gives an empty file list.
void c_dlg_addtext_ex::ShowFolder(const std::u16string& folder) {
    folder_ = folder;
    set_text(id_folder, q(folder));
    QComboBox& files = combo(id_files);
    files.clear();
    for (const std::string& name : ListFrameFiles(std::filesystem::path(folder)))
        files.addItem(QString::fromStdString(name));
    // A combo box selects its first entry when it is filled from empty, so the selection is
    // cleared to avoid choosing a file nobody picked.
    files.setCurrentIndex(-1);
}

// Brings the controls in line with the template set in memory, on opening and again after the
// settings dialog.
void c_dlg_addtext_ex::ApplyTemplateSet() {
    const TextTemplateSet& set = edit_.templates();
    for (std::size_t k = 0; k < set.own_texts.size() && k < own_text_box_count; ++k) {
        const std::u16string& own = set.own_texts[k];
        // The text ends at its first zero character, if it has one: AB, zero, CD shows as AB.
        const std::u16string shown = own.substr(0, own.find(u'\0'));
        // The first empty text ends the list, so texts placed after a gap get no box.
        if (shown.empty()) break;
        QWidget* box = item(OwnTextBoxIds()[k]);
        box->show();
        set_text(OwnTextBoxIds()[k], q(shown));
        box_texts_[k] = shown;
    }
    QComboBox& templates = combo(id_templates);
    templates.clear();
    for (const std::u16string& name : set.template_names) templates.addItem(q(name));
    // Clearing the list dropped its selection, so the rows come from the settings. They have to be
    // read before RefreshTextBlock saves the controls over them.
    const frame_text_form kept = edit_.LoadSettings();
    select_row(combo(id_font), kept.font_row);
    select_row(templates, kept.template_row);
    select_row(combo(id_files), kept.file_row);
    set_checked(id_hollow, kept.hollow);
    RefreshTextBlock();
}

// Rebuilds the block from the chosen template, so anything typed into it by hand is replaced. The
// raw template goes into the control first, so that Form picks it up as form.text together with
// the other values.
void c_dlg_addtext_ex::RefreshTextBlock() {
    const TextTemplateSet& set = edit_.templates();
    const int i = cur_sel(id_templates);
    // Names and texts are separate lists, so the row must exist in both. With no such row the
    // block is left alone and nothing is saved.
    if (i < 0 || static_cast<std::size_t>(i) >= set.template_names.size() ||
        static_cast<std::size_t>(i) >= set.template_texts.size())
        return;
    text_block().setPlainText(PlainEditText(set.template_texts[static_cast<std::size_t>(i)]));
    const frame_text_form form = Form();
    // Saved before composing: ComposeTextBlock takes only the ticked boxes from the form, and its
    // placeholder sources come from links_.text, which carries the settings store.
    edit_.SaveSettings(form);
    if (form.text.empty()) return;
    text_block().setPlainText(PlainEditText(edit_.ComposeTextBlock(form.text, form, box_texts_)));
}

void c_dlg_addtext_ex::OnChangeFolder() {
    const text_lookup& lookup = edit_.links().text.lookup;
    const std::optional<QString> chosen = ui::current_file_dialogs().choose_folder(
        this, q(LookupText(lookup, u"LDOVA_EXP", u"sel_path", u"Select Folder")), q(folder_));
    // A cancelled or empty choice keeps the folder and the file list as they were.
    if (!chosen || chosen->isEmpty()) return;
    const std::u16string folder = u(*chosen);
    // The folder is stored here because SaveSettings does not write it.
    if (CIni* env = edit_.links().text.env) env->WriteString(frame_text_section, "folder", WideToGbk(folder));
    ShowFolder(folder);
}

void c_dlg_addtext_ex::OnSettings() {
    ui::dialogs().run(c_dlg_addtext_ex2::template_id, QStringLiteral("Text settings"), this);
    ApplyTemplateSet();
}

// The remaining ids, OK and Cancel among them, go to the base class.
void c_dlg_addtext_ex::on_command(int id) {
    switch (id) {
    case id_change_folder: OnChangeFolder(); break;
    case id_settings: OnSettings(); break;
    default: dlg_base::on_command(id);
    }
}

// One form serves both the save and the generator, so the stored values are those that were drawn.
// The dialog closes whatever Generate managed to do, since it returns no result.
void c_dlg_addtext_ex::on_ok() {
    const frame_text_form form = Form();
    edit_.SaveSettings(form);
    edit_.Generate(form);
    done(1);
}

// Returning true swallows the event. Press and release are both caught, and Return and the
// keypad's Enter count alike. Enter passes only while the focus is on the text block or a widget
// inside it.
bool c_dlg_addtext_ex::pre_translate(QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool escape = key->key() == Qt::Key_Escape;
        QWidget* focus = QApplication::focusWidget();
        const bool in_text = focus != nullptr && (focus == &text_block() || text_block().isAncestorOf(focus));
        // The keyboard neither confirms nor cancels; Enter makes a new line in the text block.
        if (escape || (enter && !in_text)) return true;
    }
    return dlg_base::pre_translate(event);
}

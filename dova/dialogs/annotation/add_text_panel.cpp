/*
 * Shows the add-text form in a dialog and passes its values to an add_text_edit, which does the
 * loading, saving and placing. Loading a slot rebuilds the font list and then fills the controls;
 * edits made by the user are reported through valuesChanged with a fresh form. While the code
 * itself fills controls, showing_ holds these reports back, and one report follows at the end. The
 * save button and the Enter key both apply the text, and Ctrl+wheel over the text changes its
 * display size.
 */
#include "dialogs/annotation/add_text_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWheelEvent>

#include <algorithm>
#include <array>

#include "dialogs/annotation/edit_text_lines.h"
#include "services/number_edit.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = CDialog_addtext;

constexpr char16_t section[] = u"CDialog_addtext";
constexpr int mirror_group = 1;

// The code below casts the text, height, width, font and hollow controls to their Qt classes and
// uses them without a null check, so a row's kind or factory must keep producing that class. The
// "1" on the slot button is replaced as soon as a slot is loaded.
constexpr ui::control_row rows[] = {
    {dlg::id_text, control_kind::edit_multi, "", dlu_rect{4, 4, 150, 84}},
    {-1, control_kind::static_text, "文字高度", dlu_rect{160, 7, 48, 9}},
    {dlg::id_height, control_kind::custom, "", dlu_rect{210, 5, 66, 12}, 0, false, &cEdit_setx::make},
    {-1, control_kind::static_text, "文字线条宽度", dlu_rect{160, 22, 48, 9}},
    {dlg::id_width, control_kind::custom, "", dlu_rect{210, 20, 66, 12}, 0, false, &cEdit_setx::make},
    {-1, control_kind::static_text, "字体", dlu_rect{160, 37, 48, 9}},
    {dlg::id_font, control_kind::combo, "", dlu_rect{210, 35, 66, 12}},
    {dlg::id_hollow, control_kind::check, "空心", dlu_rect{160, 52, 48, 10}},
    {dlg::id_auto_hide, control_kind::check, "", dlu_rect{264, 52, 12, 10}},
    {dlg::id_save, control_kind::push, "保存", dlu_rect{160, 66, 70, 14}},
    {dlg::id_slot, control_kind::push, "1", dlu_rect{234, 66, 42, 14}},
    {dlg::id_mirror_none, control_kind::radio, "N", dlu_rect{160, 52, 20, 10}, mirror_group, true},
    {dlg::id_mirror_x, control_kind::radio, "X", dlu_rect{182, 52, 20, 10}, mirror_group, true},
    {dlg::id_mirror_y, control_kind::radio, "Y", dlu_rect{204, 52, 20, 10}, mirror_group, true},
    {-1, control_kind::static_text, "$$job $$date  $$time", dlu_rect{160, 82, 116, 9}},
};
constexpr ui::dialog_template panel_template{dlg::template_id, "", {0, 0, 280, 92}, rows};

QString q(const std::u16string& s) { return QString::fromStdU16String(s); }

}  // namespace

bool WritesSimplifiedChinese(std::u16string_view face) {
    // The view need not be zero-terminated, so its length is passed along.
    const QString family = QString::fromUtf16(face.data(), static_cast<qsizetype>(face.size()));
    return QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese);
}

// The fonts are built at the first call and live until the program ends, so the reference stays
// valid. Size 4 gives 8 + 5 * 4 = 28 pixels; sizes outside the range take the nearest end.
const QFont& AddTextEditFont(int display_size) {
    static const std::array<QFont, display_size_max + 1> fonts = [] {
        std::array<QFont, display_size_max + 1> f;
        for (int k = display_size_min; k <= display_size_max; ++k) {
            QFont font(QStringLiteral("Liberation Sans"));
            font.setBold(true);
            font.setPixelSize(display_size_first_px + display_size_step_px * k);
            f[static_cast<std::size_t>(k)] = font;
        }
        return f;
    }();
    return fonts[static_cast<std::size_t>(std::clamp(display_size, display_size_min, display_size_max))];
}

CDialog_addtext::CDialog_addtext(add_text_links links, QWidget* parent)
    : dlg_base(panel_template, parent), edit_([&links] {
          // The default hook has to be set before the links are moved into edit_, because the face
          // list is filtered with it during the first load.
          if (!links.writes_chinese) links.writes_chinese = &WritesSimplifiedChinese;
          return std::move(links);
      }()) {
    TranslateDialogTextsBy(*this, section, edit_.links().lookup);
    display_size_ = edit_.DisplaySize();
    text_edit().setFont(AddTextEditFont(display_size_));
    // Loaded before the signals are connected, so filling the controls for the first time triggers
    // no handlers.
    LoadTextSlot(1);
    set_checked(id_auto_hide, true);
    // The mirror buttons and the auto-hide box are not connected here; a new mirror choice reaches
    // the listener with the next report.
    connect(&text_edit(), &QPlainTextEdit::textChanged, this, [this] { changed(); });
    for (int id : {id_height, id_width})
        connect(qobject_cast<QLineEdit*>(item(id)), &QLineEdit::textChanged, this, [this] { changed(); });
    connect(&font_list(), &QComboBox::currentIndexChanged, this, [this] { changed(); });
    connect(qobject_cast<QCheckBox*>(item(id_hollow)), &QCheckBox::toggled, this, [this] { changed(); });
}

QPlainTextEdit& CDialog_addtext::text_edit() const { return *qobject_cast<QPlainTextEdit*>(item(id_text)); }
QComboBox& CDialog_addtext::font_list() const { return *qobject_cast<QComboBox*>(item(id_font)); }

bool CDialog_addtext::AutoHide() const { return checked(id_auto_hide); }

add_text_form CDialog_addtext::Form() const {
    add_text_form f;
    f.height_text = text(id_height).toStdU16String();
    f.width_text = text(id_width).toStdU16String();
    // Qt ends lines with a bare LF, while the form and the slot file use CR LF.
    f.text = CrLfText(text_edit().toPlainText());
    f.height = GetWindowNumber(item(id_height));
    f.width = GetWindowNumber(item(id_width));
    // A combo box without a selection returns -1, which becomes row 0, the stroke font.
    f.font_row = std::max(0, font_list().currentIndex());
    f.mirror = checked(id_mirror_y) ? mirror_y : checked(id_mirror_x) ? mirror_x : mirror_none;
    f.hollow = checked(id_hollow);
    return f;
}

// The flag is cleared before the closing changed(), so the listener gets one report with the
// complete form instead of one per control with half-filled values. A font row outside the list
// leaves the selection as it is.
void CDialog_addtext::ShowForm(const add_text_form& f) {
    showing_ = true;
    set_text(id_height, q(f.height_text));
    set_text(id_width, q(f.width_text));
    text_edit().setPlainText(PlainEditText(f.text));
    if (f.font_row >= 0 && f.font_row < font_list().count()) font_list().setCurrentIndex(f.font_row);
    set_checked(id_mirror_none, f.mirror == mirror_none);
    set_checked(id_mirror_x, f.mirror == mirror_x);
    set_checked(id_mirror_y, f.mirror == mirror_y);
    set_checked(id_hollow, f.hollow);
    showing_ = false;
    changed();
}

void CDialog_addtext::LoadTextSlot(int slot) {
    // Clearing and refilling the list already emits index changes, so reports are held back from
    // here on; ShowForm releases them.
    showing_ = true;
    const add_text_form f = edit_.LoadTextSlot(slot);
    QComboBox& list = font_list();
    list.clear();
    // The order must match FontRowText, stroke font first and then the faces, since the combo
    // index is used as the font row.
    list.addItem(q(stroke_font_name));
    for (const add_text_face& face : edit_.faces()) list.addItem(q(face.name));
    list.setCurrentIndex(0);
    set_text(id_slot, QString::number(edit_.slot()));
    ShowForm(f);
}

// Goes through the dialog's own LoadTextSlot, not the one that edit_ offers for the next slot, so
// that the controls are refilled too.
void CDialog_addtext::NextTextSlot() { LoadTextSlot(edit_.slot() % add_text_slot_count + 1); }

void CDialog_addtext::ApplyText() { edit_.ApplyText(Form(), display_size_); }

// Changes the edit's font but writes no setting; the size is stored when the text is next applied.
void CDialog_addtext::set_display_size(int size) {
    display_size_ = std::clamp(size, display_size_min, display_size_max);
    text_edit().setFont(AddTextEditFont(display_size_));
    text_edit().repaint();
}

void CDialog_addtext::changed() {
    if (!showing_ && valuesChanged) valuesChanged(Form());
}

void CDialog_addtext::on_command(int id) {
    if (id == id_save) ApplyText();
    else if (id == id_slot) NextTextSlot();
    else dlg_base::on_command(id);
}

bool CDialog_addtext::pre_translate(QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Acts on the release and skips the releases of auto-repeat, so holding the key down
        // applies the text once. The event still goes on to the base class.
        if (!key->isAutoRepeat() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) ApplyText();
    } else if (event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<const QWheelEvent*>(event);
        QPlainTextEdit& e = text_edit();
        // The wheel position is global, so it is mapped into the edit's coordinates before testing
        // whether the pointer is over it.
        const QPoint at = e.mapFromGlobal(wheel->globalPosition().toPoint());
        if ((wheel->modifiers() & Qt::ControlModifier) && e.rect().contains(at)) {
            // One event moves one size whatever its delta: 120 goes up one, -120 down one, and 0
            // also counts as down. At either end the clamp keeps the size.
            set_display_size(display_size_ + (wheel->angleDelta().y() < 1 ? -1 : 1));
            // The edit's own Ctrl+wheel zoom would change the font once more.
            return true;
        }
    }
    return dlg_base::pre_translate(event);
}

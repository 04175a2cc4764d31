/*
 * Runs the two windows that read part names from the silkscreen, both working on one shared
 * silk_names_edit that does the search and keeps its result. The size window passes on the layer
 * and character size, hides, and calls back for the character window only when the search leaves
 * candidates. FillTemplates then rebuilds the list from the recognition result. Selecting a row
 * opens an editor over its character column, and Enter names the row and moves on to the next.
 */
#include "dialogs/parts/silk_names_dialogs.h"

#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>

#include "services/gbk_text.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;

constexpr char16_t silk_section[] = u"CDialog_get_pn_from_silk";
constexpr char16_t chars_section[] = u"CDialog_get_pn_from_s_cnf";
// The pictures' side [px] and the list's column widths [px].
constexpr int picture_side = 38;
constexpr int column_widths[] = {44, 30, 34};
const QColor picture_tile(64, 64, 64);

QString q(const std::u16string& s) { return QString::fromStdU16String(s); }
std::string utf8(const QString& s) { return s.toStdString(); }

// The u8 prefix fixes the bytes as UTF-8 whatever the compiler's own character set; the cast is
// needed because such literals are char8_t in C++20.
#define U8(s) reinterpret_cast<const char*>(u8##s)
const ui::control_row silk_rows[] = {
    {-1, control_kind::group_box, "Silk Layer", dlu_rect{7, 7, 150, 34}},
    {CDialog_get_pn_from_silk::id_layer, control_kind::combo, "", dlu_rect{14, 19, 136, 120}},
    {-1, control_kind::static_text, "Width", dlu_rect{7, 50, 40, 10}},
    {CDialog_get_pn_from_silk::id_width, control_kind::edit, "", dlu_rect{50, 48, 60, 14}},
    {-1, control_kind::static_text, "Height", dlu_rect{7, 68, 40, 10}},
    {CDialog_get_pn_from_silk::id_height, control_kind::edit, "", dlu_rect{50, 66, 60, 14}},
    {1, control_kind::push, "OK", dlu_rect{164, 7, 50, 14}},
    {2, control_kind::push, U8("取消"), dlu_rect{164, 25, 50, 14}},
};
const ui::dialog_template silk_template{CDialog_get_pn_from_silk::template_id, "Get PN from Silk", {0, 0, 221, 88},
                                        silk_rows};

// list() casts the control back to QTreeWidget and dereferences it unchecked, so this must go on
// making one.
QWidget* make_list(QWidget* parent) { return new QTreeWidget(parent); }
// The editor's row has no rectangle because open_editor places it anew over the cell each time.
const ui::control_row chars_rows[] = {
    {CDialog_get_pn_from_s_cnf::id_list, control_kind::custom, "", dlu_rect{7, 7, 110, 200}, 0, false, make_list},
    {CDialog_get_pn_from_s_cnf::id_editor, control_kind::edit, "", std::nullopt, 0, true},
    {CDialog_get_pn_from_s_cnf::id_glyph_name, control_kind::edit, "", dlu_rect{7, 212, 70, 14}},
    {CDialog_get_pn_from_s_cnf::id_add, control_kind::push, "Add", dlu_rect{80, 212, 37, 14}},
    {CDialog_get_pn_from_s_cnf::id_redraw, control_kind::push, U8("取消"), dlu_rect{7, 230, 34, 14}},
    {1, control_kind::push, U8("确定"), dlu_rect{45, 230, 34, 14}},
    {2, control_kind::push, U8("取消"), dlu_rect{83, 230, 34, 14}},
};
const ui::dialog_template chars_template{CDialog_get_pn_from_s_cnf::template_id, "Characters", {0, 0, 124, 250},
                                         chars_rows};
#undef U8

}  // namespace

// --- The size window.

CDialog_get_pn_from_silk::CDialog_get_pn_from_silk(std::shared_ptr<silk_names_edit> edit,
                                                   std::function<std::vector<silk_layer_choice>()> layers,
                                                   std::function<void()> show_characters, const text_lookup& lookup,
                                                   QWidget* parent)
    : dlg_base(silk_template, parent), edit_(std::move(edit)), layers_(std::move(layers)),
      show_characters_(std::move(show_characters)) {
    // Not modal, so that a box can be dragged on the board while the window is open.
    setModal(false);
    const auto [w, h] = edit_->stored_size();
    set_text(id_width, QString::fromStdString(w));
    set_text(id_height, QString::fromStdString(h));
    TranslateDialogTextsBy(*this, silk_section, lookup);
}

// The combo index doubles as the layer's place in the list from layers_, and on_ok hands that
// index to the search, so no layer may be skipped or sorted here. The first visible layer is
// chosen at each showing, which replaces an earlier choice: with visibility no, yes, yes the index
// is 1.
void CDialog_get_pn_from_silk::fill_layers() {
    auto* combo = qobject_cast<QComboBox*>(item(id_layer));
    combo->clear();
    int first_visible = -1;
    const std::vector<silk_layer_choice> layers = layers_ ? layers_() : std::vector<silk_layer_choice>{};
    for (size_t i = 0; i < layers.size(); ++i) {
        combo->addItem(q(layers[i].name));
        if (first_visible < 0 && layers[i].visible) first_visible = static_cast<int>(i);
    }
    // Needed even when no layer is visible: Qt selects the first item added to an empty combo, and
    // -1 clears that.
    combo->setCurrentIndex(first_visible);
}

// Filled whenever it appears; not again when it hides, which it also does
// while the main window, whose layer list it reads, is being destroyed.
void CDialog_get_pn_from_silk::showEvent(QShowEvent* event) {
    dlg_base::showEvent(event);
    fill_layers();
}

void CDialog_get_pn_from_silk::SetCharSize(double width, double height) {
    // Both fields change together or, when no texts come back, keep what they hold.
    if (const auto texts = edit_->size_texts(width, height)) {
        set_text(id_width, QString::fromStdString(texts->first));
        set_text(id_height, QString::fromStdString(texts->second));
    }
}

void CDialog_get_pn_from_silk::on_ok() {
    const std::string width = utf8(text(id_width));
    const std::string height = utf8(text(id_height));
    const int layer = cur_sel(id_layer);
    hide();
    // The texts go on as typed, so judging them is left to run_search. With an outcome other than
    // candidates, nothing further is shown from here.
    if (edit_->run_search(width, height, layer) == silk_names_edit::search_outcome::candidates && show_characters_)
        show_characters_();
}

// --- The character window.

CDialog_get_pn_from_s_cnf::CDialog_get_pn_from_s_cnf(std::shared_ptr<silk_names_edit> edit, const text_lookup& lookup,
                                                     QWidget* parent)
    : dlg_base(chars_template, parent), edit_(std::move(edit)) {
    setModal(false);
    TranslateDialogTextsBy(*this, chars_section, lookup);
    QTreeWidget& l = list();
    l.setColumnCount(3);
    l.setHeaderLabels({QStringLiteral("Img"), QStringLiteral("C"), QStringLiteral("N")});
    for (int c = 0; c < 3; ++c) l.setColumnWidth(c, column_widths[c]);
    l.setRootIsDecorated(false);
    l.setSelectionBehavior(QAbstractItemView::SelectRows);
    l.setSelectionMode(QAbstractItemView::SingleSelection);
    l.setIconSize(QSize(picture_side, picture_side));
    // Sections may change places, so code that needs a column's position must ask the header
    // instead of adding up widths.
    l.header()->setSectionsMovable(true);
    connect(&l, &QTreeWidget::itemSelectionChanged, this, [this] { on_selection_changed(); });
    // The editor's keys name and move between rows before it sees them.
    editor().installEventFilter(this);
    // A click on the header leaves the focus with the editor.
    connect(l.header(), &QHeaderView::sectionClicked, this, [this] {
        // Reopening reloads the cell's text, so typing not yet confirmed with Enter is dropped.
        if (editor().isVisible()) open_editor();
    });
}

QTreeWidget& CDialog_get_pn_from_s_cnf::list() const { return *qobject_cast<QTreeWidget*>(item(id_list)); }
QLineEdit& CDialog_get_pn_from_s_cnf::editor() const { return *qobject_cast<QLineEdit*>(item(id_editor)); }

void CDialog_get_pn_from_s_cnf::FillTemplates() {
    // Clearing and refilling can change the selection while rows are missing; the flag makes
    // on_selection_changed ignore that.
    filling_ = true;
    QTreeWidget& l = list();
    l.clear();
    editor().hide();
    // Must run before the result is read below. List row k stands for rec.hits[k], and only the
    // number shown counts from 1.
    edit_->fill();
    const silk_recognition& rec = edit_->recognition();
    for (int32_t row = 0; row < rec.count; ++row) {
        auto* it = new QTreeWidgetItem(QStringList{QString::number(row + 1), q(edit_->character_cell(row)),
                                                   QString::number(rec.hits[row].count)});
        QImage picture;
        // Black is the background of the pictures: shown transparent.
        if (picture.load(QString::fromStdString(edit_->picture_path(row).string()))) {
            QPixmap shape = QPixmap::fromImage(picture);
            shape.setMask(shape.createMaskFromColor(Qt::black));
            // The shapes are white: shown on a dark tile, not the list's white.
            QPixmap tile(shape.size());
            tile.fill(picture_tile);
            // The temporary painter ends with this statement, so painting on the tile is finished
            // before the icon copies it.
            QPainter(&tile).drawPixmap(0, 0, shape);
            it->setIcon(column_image, QIcon(tile));
        }
        // The list owns the item from here on, and clear() deletes it at the next fill.
        l.addTopLevelItem(it);
    }
    // Reset before the first row is selected; otherwise that selection would be ignored and no
    // editor would open.
    filling_ = false;
    if (l.topLevelItemCount() > 0) select_row(0);
}

void CDialog_get_pn_from_s_cnf::select_row(int row) {
    QTreeWidget& l = list();
    QTreeWidgetItem* it = l.topLevelItem(row);
    if (!it) return;
    l.setCurrentItem(it);
    it->setSelected(true);
    l.scrollToItem(it);
}

void CDialog_get_pn_from_s_cnf::on_selection_changed() {
    if (filling_) return;
    QTreeWidget& l = list();
    const QList<QTreeWidgetItem*> chosen = l.selectedItems();
    if (chosen.isEmpty()) return;
    edit_->select_row(l.indexOfTopLevelItem(chosen.front()));
    open_editor();
}

void CDialog_get_pn_from_s_cnf::open_editor() {
    QTreeWidget& l = list();
    QTreeWidgetItem* it = l.currentItem();
    if (!it) return;
    // Over the cell, one pixel lower, two wider and higher.
    const QRect cell = l.visualItemRect(it);
    // The item's rectangle serves only for top and height. The header gives the left edge, which
    // stays right after columns are moved, resized or scrolled.
    const int x = l.header()->sectionViewportPosition(column_char);
    // The editor is placed in the dialog's coordinates, not the list's, hence the mapping and the
    // raise() below.
    const QPoint at = l.viewport()->mapTo(this, QPoint(x, cell.top() + 1));
    QLineEdit& e = editor();
    e.setGeometry(at.x(), at.y(), l.columnWidth(column_char) + 2, cell.height() + 2);
    e.setText(it->text(column_char));
    e.show();
    e.raise();
    e.setFocus();
    // With everything selected, the first key typed replaces the old character.
    e.selectAll();
}

bool CDialog_get_pn_from_s_cnf::eventFilter(QObject* watched, QEvent* event) {
    QLineEdit& e = editor();
    if (watched != &e || event->type() != QEvent::KeyPress) return dlg_base::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    QTreeWidget& l = list();
    const int row = l.currentItem() ? l.indexOfTopLevelItem(l.currentItem()) : -1;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // No wrapping at the ends: in a list of 5, Down on row 4 gives 5 and the selection stays.
        // Without a current row, Down gives 0, the first row. Arrows name nothing; only Enter
        // calls name_row.
        const int next = row + (key->key() == Qt::Key_Up ? -1 : 1);
        if (next >= 0 && next < l.topLevelItemCount()) select_row(next);
        e.setFocus();
        e.selectAll();
        return false;  // the editor sees the key too
    }
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (row < 0) return true;
        const QString typed = e.text();
        // When the name is refused, the cell, the row and the typed text all stay as they are.
        if (edit_->name_row(row, typed.toStdU16String())) {
            // The cell is read back from the shared object instead of copying the typed text;
            // empty input simply blanks it.
            l.topLevelItem(row)->setText(column_char, typed.isEmpty() ? QString() : q(edit_->character_cell(row)));
            // After the last row there is nowhere to go, so the editor reopens on it with the
            // cell's new text.
            if (row + 1 < l.topLevelItemCount())
                select_row(row + 1);
            else
                open_editor();
        }
        // Enter is swallowed even when nothing was named, so it does not reach the editor.
        return true;
    }
    default: return false;
    }
}

void CDialog_get_pn_from_s_cnf::on_command(int id) {
    if (id == id_add) {
        // Cut to 120 UTF-16 units, which is what QString counts, not bytes.
        const QString name = text(id_glyph_name).left(120);
        edit_->add_glyph(name.toStdU16String());
    } else if (id == id_redraw) {
        edit_->redraw();
    } else {
        dlg_base::on_command(id);
    }
}

void CDialog_get_pn_from_s_cnf::on_ok() {
    // Text still in the editor is not named here; only Enter does that.
    edit_->finish();
    hide();
}

void CDialog_get_pn_from_s_cnf::on_cancel() {
    // The same steps as OK: the shared object is not told which button closed the window, and rows
    // already named are not taken back here.
    edit_->finish();
    hide();
}

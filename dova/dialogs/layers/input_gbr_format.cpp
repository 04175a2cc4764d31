/*
 * Puts a file list and one shared set of format controls on top of an edit object that owns the
 * entries, so the widgets only mirror it. Adding files or applying the controls changes the
 * entries first, then rebuilds the list, selects a row and loads that row's format back into the
 * controls. A click or a released arrow key ends in the same loading step. Import walks the
 * entries in order, reads each through the edit object and reports trouble in message boxes while
 * a progress window is open. The core table, detectors, folder memory and refresh callback come in
 * as links that are tested before use.
 */
#include "dialogs/layers/input_gbr_format.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QTreeWidgetItem>

#include <array>

#include "dialogs/layers/folder_memory.h"
#include "dialogs/layers/layer_type_table.h"
#include "services/file_services.h"
#include "services/gbk_text.h"
#include "services/library_bindings.h"
#include "services/progress_window.h"
#include "ui/main_window.h"
#include "ui/pre_translate_filter.h"
#include "ui/report_list.h"
#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = InputGbrFormat;

constexpr char16_t section[] = u"InputGbrFormat";

// The file list, which makes the controls follow the keyboard: releasing Up
// or Down in it shows the newly selected row's format. The release comes
// after the list moved its selection on the press.
class file_list final : public ui::report_list, public ui::pre_translating {
public:
    using ui::report_list::report_list;
    // Empty until OnInitDialog() assigns it, which is why the filter tests it before the call.
    std::function<void()> arrow_released;

    bool pre_translate(QEvent* event) override {
        // A held arrow key also sends releases, marked as auto-repeat. Leaving those out loads the
        // controls once, when the key is really let go.
        if (event->type() != QEvent::KeyRelease) return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && !key->isAutoRepeat() && arrow_released)
            arrow_released();
        return false;  // the list and the dialog still see it
    }
};

// The template creates the list through this function, so the widget behind id_list is a
// file_list. OnInitDialog() relies on that when it casts.
QWidget* make_list(QWidget* parent) { return new file_list(parent); }

// The frames have no ids of their own; distinct ones keep them apart for the
// helpers that find texts by id.
constexpr int id_type_frame = -2;
constexpr int id_units_frame = -3;
constexpr int id_digits_frame = -4;
constexpr int id_zero_frame = -5;

// Buttons with the same value form one exclusive set. load() checks one button in each set and
// leaves it to the grouping to clear the others.
enum radio_group : int { group_mode = 1, group_units = 2, group_zeros = 3 };

// Template order: the buttons and frames first, the three labels last.
constexpr ui::control_row rows[] = {
    {dlg::id_list, control_kind::custom, "", dlu_rect{7, 7, 426, 128}, 0, false, make_list},
    {dlg::id_add_file, control_kind::push, "Add File...", dlu_rect{345, 142, 88, 14}},
    {dlg::id_apply, control_kind::push, "Apply", dlu_rect{345, 160, 88, 14}},
    {dlg::id_apply_all, control_kind::push, "Apply All", dlu_rect{345, 178, 88, 14}},
    {dlg::id_import, control_kind::push, "Import", dlu_rect{345, 196, 88, 14}},
    {id_type_frame, control_kind::group_box, "Type", dlu_rect{7, 160, 72, 50}},
    {id_units_frame, control_kind::group_box, "Units", dlu_rect{84, 160, 62, 50}},
    {dlg::id_absolute, control_kind::radio, "Absolute", dlu_rect{14, 174, 60, 10}, group_mode},
    {dlg::id_incremental, control_kind::radio, "Incremental", dlu_rect{14, 190, 60, 10}, group_mode},
    {dlg::id_inch, control_kind::radio, "Inch", dlu_rect{91, 174, 50, 10}, group_units},
    {dlg::id_metric, control_kind::radio, "Metric", dlu_rect{91, 190, 50, 10}, group_units},
    {id_digits_frame, control_kind::group_box, "Digits", dlu_rect{151, 160, 96, 50}},
    {dlg::id_leading, control_kind::radio, "Leading", dlu_rect{259, 171, 60, 10}, group_zeros},
    {dlg::id_trailing, control_kind::radio, "Trailing", dlu_rect{259, 184, 60, 10}, group_zeros},
    {dlg::id_no_zeros, control_kind::radio, "None", dlu_rect{259, 197, 60, 10}, group_zeros},
    {id_zero_frame, control_kind::group_box, "Zero", dlu_rect{252, 160, 86, 50}},
    {dlg::id_ln_new_layer, control_kind::check, "LN NewLayer", dlu_rect{150, 144, 80, 10}},
    {dlg::id_lp_new_layer, control_kind::check, "LPD/LPC NewLayer", dlu_rect{235, 144, 90, 10}, 0, true},
    {dlg::id_kind, control_kind::combo, "", dlu_rect{50, 142, 90, 14}},
    {dlg::id_int_digits, control_kind::combo, "", dlu_rect{196, 171, 44, 14}},
    {dlg::id_dec_digits, control_kind::combo, "", dlu_rect{196, 189, 44, 14}},
    {-1, control_kind::static_text, "File Type:", dlu_rect{7, 145, 42, 8}},
    {-1, control_kind::static_text, "Integer:", dlu_rect{158, 174, 36, 8}},
    {-1, control_kind::static_text, "Decimal:", dlu_rect{158, 192, 36, 8}},
};
constexpr ui::dialog_template input_template{dlg::template_id, "Input Gerber", {0, 0, 440, 218}, rows};

// The file type drop-down's items, by their index.
constexpr std::array<const char*, 4> kind_items{"Gerber 274X", "Gerber 274D", "Drill", "Other"};
// Positions in kind_items. Reordering that array means changing these two and the literal 0 and 1
// in load() as well.
constexpr int kind_item_other = 3;
constexpr int kind_item_drill = 2;
// The drop-downs start with 1 to 6 integer and 1 to 7 decimal digits; select_digits() adds a count
// outside these ranges when a file needs it.
constexpr int int_digit_items = 6;
constexpr int dec_digit_items = 7;
// A digit count, not an index: count n sits at index n - 1, so 3 selects index 2.
constexpr int default_digits = 3;

struct column {
    const char16_t* key;  // empty: the heading is not translated
    const char16_t* heading;
    int width;  // [px]
};
// The first column only carries "T" or "F": one pixel wide, so out of sight.
constexpr std::array<column, 5> columns{{
    {u"title1", u"T/F", 1},
    {u"title2", u"Type", 60},
    {u"title3", u"Format", 50},
    {u"title4", u"File", 180},
    {nullptr, u" ", 320},
}};

// Needs static storage, because GerberFileFilters() hands out a span onto it and not a copy.
const std::array<ui::file_filter, 2> gerber_filters{{
    {u"ALL Files(*.*)", u"*.*"},
    {u"Gerber Files(*.GBR;*.PHO;*.LGX;*.LGR;*.X;*.274;*.ART;*.TOP)", u"*.GBR;*.PHO;*.LGX;*.LGR;*.X;*.274;*.ART;*.TOP"},
}};

QString qt_gbk(std::string_view gbk) { return QString::fromStdU16String(GbkToWide(gbk)); }

// The id must belong to a combo row of the template: the cast gives null for another kind of
// control, and the result is dereferenced at once.
QComboBox& combo(const dlg& d, int id) { return *qobject_cast<QComboBox*>(d.item(id)); }

void fill_digits(QComboBox& box, int items) {
    for (int n = 1; n <= items; ++n) box.addItem(QString::number(n));
    box.setCurrentIndex(default_digits - 1);
}

// Selects the first item that begins with the count's digits. A count the
// items lack is added, so the control shows what the file will be read with
// and a later "Apply" keeps it.
void select_digits(QComboBox& box, int32_t count) {
    // With the six integer items, a count of 4 is found at index 3. A count of 8 matches nothing,
    // is appended as the seventh item and selected at index 6, where the next 8 will find it.
    const QString text = QString::number(count);
    int at = box.findText(text, Qt::MatchStartsWith);
    if (at < 0) {
        box.addItem(text);
        at = box.count() - 1;
    }
    box.setCurrentIndex(at);
}

// The folder of a chosen file (code page 936): a root keeps its separator.
std::string folder_of(const std::string& path) {
    // "/jobs/a.gbr" is cut at 5 and gives "/jobs"; "/a.gbr" is cut at 0 and gives "/"; a name
    // without a slash gives an empty string. A byte search suffices, because the second byte of a
    // code page 936 character is at least 0x40 and so cannot be a slash.
    const std::size_t cut = path.rfind('/');
    if (cut == std::string::npos) return {};
    return path.substr(0, cut == 0 ? 1 : cut);
}

}  // namespace

std::span<const ui::file_filter> GerberFileFilters() { return gerber_filters; }

InputGbrFormat::InputGbrFormat(links l, QWidget* parent) : dlg_base(input_template, parent), links_(std::move(l)) {
    // Comes after the base class has been built from the template and links_ has been filled; the
    // set-up needs both the controls and the text lookup.
    OnInitDialog();
}

ui::report_list& InputGbrFormat::list() const { return *qobject_cast<ui::report_list*>(item(id_list)); }

void InputGbrFormat::OnInitDialog() {
    TranslateDialogTextsBy(*this, section, links_.lookup);
    set_checked(id_absolute, true);
    set_checked(id_metric, true);
    set_checked(id_leading, true);
    QComboBox& kinds = combo(*this, id_kind);
    for (const char* k : kind_items) kinds.addItem(QString::fromLatin1(k));
    // Leaves the file type blank until load() has a row to show. Adding the first item to an empty
    // combo box makes it current, so this must follow the loop.
    kinds.setCurrentIndex(-1);
    fill_digits(combo(*this, id_int_digits), int_digit_items);
    fill_digits(combo(*this, id_dec_digits), dec_digit_items);

    ui::report_list& l = list();
    l.setSelectionMode(QAbstractItemView::SingleSelection);
    l.setColumnCount(static_cast<int>(columns.size()));
    QStringList headings;
    for (const column& c : columns)
        headings << QString::fromStdU16String(c.key ? LookupText(links_.lookup, section, c.key, c.heading)
                                                    : std::u16string(c.heading));
    l.setHeaderLabels(headings);
    // Qt's own minimum section width depends on the style and would make the one-pixel first
    // column wider, bringing its letters into view.
    l.header()->setMinimumSectionSize(1);
    for (std::size_t i = 0; i < columns.size(); ++i) l.setColumnWidth(static_cast<int>(i), columns[i].width);
    connect(&l, &QTreeWidget::clicked, this, [this] { OnNMClickFileList(); });
    // The cast holds because make_list() builds this widget. Keyboard and mouse share one handler,
    // so both record the row and load its format.
    static_cast<file_list&>(l).arrow_released = [this] { OnNMClickFileList(); };
}

void InputGbrFormat::showEvent(QShowEvent* event) {
    dlg_base::showEvent(event);
    // Centred on the screen at every show.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The area's origin is added because a screen need not begin at 0,0. On a 1920 by 1080
        // screen at 0,0, a frame of 700 by 400 moves to 610,340.
        const QRect area = screen->geometry();
        const QRect frame = frameGeometry();
        move(area.x() + (area.width() - frame.width()) / 2, area.y() + (area.height() - frame.height()) / 2);
    }
}

void InputGbrFormat::on_command(int id) {
    switch (id) {
    case id_add_file: OnBnClickedAddFile(); return;
    case id_apply: OnBnClickedApply(); return;
    case id_apply_all: OnBnClickedApplyAll(); return;
    case id_import: OnBnClickedImport(); return;
    default: dlg_base::on_command(id); return;
    }
}

void InputGbrFormat::OnBnClickedAddFile() {
    const std::string start = links_.folders ? links_.folders->GetLastReadPath() : std::string();
    std::vector<std::string> paths;
    if (ShowOpenFileDialog(this, "Open Gerber File", start, GerberFileFilters(), paths) > 0) {
        if (links_.folders) {
            const std::string folder = folder_of(paths.front());
            links_.folders->SetLastReadPath(folder, static_cast<int32_t>(2 * folder.size()));
        }
        // AddFiles() takes the table by reference, so a default-constructed one fills the place
        // when no detectors are linked.
        static const OutsideEntryTable no_detectors;
        edit_.AddFiles(paths, links_.outside ? *links_.outside : no_detectors);
    }
    // Runs after a cancelled choice too. With entries in the list this loads a row's stored format
    // again, so control changes that were not applied are replaced.
    RefreshFileList();
}

// Rebuilds the whole list instead of patching rows, so that list row i stands for entry i.
// OnNMClickFileList() uses the row number directly as the index into the entries.
void InputGbrFormat::RefreshFileList() {
    ui::report_list& l = list();
    l.clear();
    const std::vector<ImportFileEntry>& entries = edit_.entries();
    // Without entries there is no row to select, and the controls keep the values they have.
    if (entries.empty()) return;
    for (const ImportFileEntry& e : entries) {
        QStringList cells{QStringLiteral("T"), {}, {}, qt_gbk(e.path)};
        // Shared by the three kinds that have a format to show; an unknown kind gets dashes in its
        // place.
        const auto readable = [&](const char* type) {
            cells[1] = QString::fromLatin1(type);
            cells[2] = qt_gbk(e.FormatText());
        };
        switch (e.kind) {
        case file_kind_rs274x: readable("GBR274X"); break;
        case file_kind_rs274d: readable("GBR274D"); break;
        case file_kind_drill: readable("DRILL"); break;
        case file_kind_unknown:
            cells[0] = QStringLiteral("F");
            cells[1] = QStringLiteral("UnKnow");
            cells[2] = QStringLiteral("------");
            break;
        default: break;  // a kind the readers do not take: no type, no format
        }
        // The list owns the item from here on, and the next clear() deletes it.
        l.addTopLevelItem(new QTreeWidgetItem(cells));
    }
    // clear() dropped the current row, so the edit object names the one to go to. Selecting in
    // code emits no clicked signal, hence the handler is called by hand afterwards.
    l.setCurrentItem(l.topLevelItem(edit_.row_to_select()));
    OnNMClickFileList();
}

void InputGbrFormat::OnNMClickFileList() {
    const QModelIndex current = list().currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    // With no current row, or one the edit object does not accept, the controls and the recorded
    // row stay as they are.
    if (row < 0 || !edit_.valid_row(row)) return;
    // Apply passes only the control values and no row, so the edit object has to know beforehand
    // which entry they belong to.
    edit_.set_current_row(row);
    load(edit_.entries()[static_cast<std::size_t>(row)]);
}

void InputGbrFormat::load(const ImportFileEntry& e) {
    // Letters that are not tested for fall to the last choice: a mode other than 'A' shows
    // Incremental, units other than 'E' show Metric, and zeros other than 'L' or 'T' show None.
    set_checked(e.mode == 'A' ? id_absolute : id_incremental, true);
    set_checked(e.zeros == 'L' ? id_leading : e.zeros == 'T' ? id_trailing : id_no_zeros, true);
    set_checked(e.units == 'E' ? id_inch : id_metric, true);
    select_digits(combo(*this, id_int_digits), e.intDigits);
    select_digits(combo(*this, id_dec_digits), e.decDigits);
    // Drill is the starting value and has no test of its own, so a kind that the tests below do
    // not name is shown as Drill as well.
    int kind_item = kind_item_drill;
    if (e.kind == file_kind_rs274x) kind_item = 0;
    else if (e.kind == file_kind_rs274d) kind_item = 1;
    else if (e.kind == file_kind_unknown) kind_item = kind_item_other;
    combo(*this, id_kind).setCurrentIndex(kind_item);
}

// The way back from load(), with the same letters: Inch gives 'E' and Metric 'M'. The drop-downs
// go over as text, so turning "3" or "Drill" into values is left to the edit object.
format_controls InputGbrFormat::store() const {
    format_controls c;
    c.mode = checked(id_absolute) ? 'A' : 'I';
    c.zeros = checked(id_leading) ? 'L' : checked(id_trailing) ? 'T' : 'N';
    c.units = checked(id_inch) ? 'E' : 'M';
    c.int_text = text(id_int_digits).toStdString();
    c.dec_text = text(id_dec_digits).toStdString();
    c.kind_text = text(id_kind).toStdString();
    return c;
}

void InputGbrFormat::OnBnClickedApply() {
    // The edit object changes first and the list is rebuilt from it, so the Type and Format
    // columns show what was stored and not merely what the controls said.
    edit_.StoreControlsIntoRow(store());
    RefreshFileList();
}

void InputGbrFormat::OnBnClickedApplyAll() {
    edit_.ApplyAll(store());
    RefreshFileList();
}

void InputGbrFormat::OnBnClickedImport() {
    // Leaves before the last import is removed, so a click without these tables changes nothing.
    if (!links_.core || !links_.types) return;
    const BoardcoreExportTable& core = *links_.core;
    // Both switches are read once before the loop. The message boxes run event loops in which the
    // user could change them, and the files of one import are to be read alike.
    const bool ln_new_layer = checked(id_ln_new_layer);
    const bool lp_new_layer = checked(id_lp_new_layer);
    // Takes out the layers of the previous import, so importing again does not add to them. The
    // removal stands first in the condition and so runs even when no refresh callback is set.
    if (edit_.RemoveLastImport(core, work()) && links_.refresh_after_layer_change) links_.refresh_after_layer_change();

    CreateProgressWindow();
    SetProgressTitle(u"Read Gerber Files");
    ShowProgressWindow();
    // Goes by index and asks for the size on each round, because entries added while a message box
    // is open could invalidate an iterator.
    for (std::size_t i = 0; i < edit_.entries().size(); ++i) {
        // A copy: the boxes below run event loops of their own.
        const std::string path = edit_.entries()[i].path;
        SetProgressItemText(path.c_str());
        // Reading blocks the event loop, so the strip is painted at once; an ordinary update would
        // wait and the file name would show too late.
        if (dlg_prc* strip = process_progress().window()) strip->cell().repaint();
        switch (edit_.ReadEntry(i, core, work(), *links_.types, ln_new_layer, lp_new_layer)) {
        case entry_read::failed:
            // One failed file does not end the import: the box names its path, and the loop goes
            // on with the next entry.
            ui::current_message_box().show(nullptr, qt_gbk(path), QStringLiteral("error"), ui::box_buttons::ok);
            break;
        case entry_read::error_layer:
            ui::current_message_box().show(
                ui::main_window(),
                QString::fromStdU16String(LookupText(links_.lookup, u"main_gbr_err_info", u"line_code",
                                                     u"Lines used dcode is not a regular shape.\nNotice at error layer!")),
                QStringLiteral("error"), ui::box_buttons::ok);
            break;
        case entry_read::read:
        case entry_read::skipped: break;
        }
        // Runs after each file whatever its result, so the layers of one file can appear before
        // the next is read.
        if (links_.refresh_after_layer_change) links_.refresh_after_layer_change();
    }
    // No case leaves the loop early, so the progress state is reset after failures as well.
    ResetProgress();
}

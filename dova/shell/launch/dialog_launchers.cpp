/*
 * Opens the program's dialogs and floating windows and carries out what has to follow them on the
 * board and in the main window. Modal launchers pass values in and out as Qt properties, look at
 * the answer and then redraw or refresh the layer list. Floating windows are kept in guarded
 * pointers or by the dialog factory, are mostly reused, and are driven by slot names. The board is
 * asked from the main window at each use. The object installs a callback in the layer panel that
 * points back to itself, so the window must still exist when the launchers are destroyed.
 */
#include "shell/launch/dialog_launchers.h"

#include <QDialog>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "common/boardcore_api.h"
#include "common/layer_para_ex.h"
#include "services/gbk_text.h"
#include "services/long_work.h"
#include "services/main_settings.h"
#include "services/shortcut_table.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/startup/dova_start.h"
#include "shell/launch/launched_windows.h"
#include "shell/window/main_window.h"
#include "shell/startup/startup_rules.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"

namespace {

// _all_funs_type's code that takes the placement text height.
constexpr int32_t text_height_code = 60002;
// _select_Named's codes: the stored names, and the objects of one name.
constexpr int32_t named_list = 2;
constexpr int32_t named_select = 11;

// Fills the first of the clearance check's two progress arguments and answers 1 to each call; the
// real progress goes through the second.
int32_t no_progress(int32_t) { return 1; }

QString q(std::u16string_view s) { return QString::fromStdU16String(std::u16string(s)); }

}  // namespace

// Kind 1 with variant 0 stays 1, and with variant 1 becomes -2. The complement of a kind of 0 or
// more is negative, so the two forms cannot be confused.
int32_t ClearanceCheckKind(int32_t kind, int32_t variant) { return variant >= 1 ? ~kind : kind; }

dialog_launchers::dialog_launchers(command_dispatcher& commands, CdovaDlg& window, launcher_links links)
    : commands_(commands), window_(window), links_(std::move(links)) {
    window_.LayerPanel().layer_count_changed = [this] {
        // A hidden window is left alone, since ShowLargePadOpeningsDialog refills the layer
        // choices before it shows the window again.
        if (large_pad_openings_ && large_pad_openings_->isVisible()) CallWindowSlot(large_pad_openings_, "FillLayerCombos");
    };
}

dialog_launchers::~dialog_launchers() {
    // The callback captures this object, so it is taken out before anything else is torn down.
    window_.LayerPanel().layer_count_changed = nullptr;
    // The tools reach the windows through the main window's hooks.
    window_.SetLauncherHooks({});
    // Windows without a parent are the launchers' own.
    delete shape_library_.data();
    delete add_text_.data();
    delete pad_align_.data();
}

// One value for the whole program run: DestroyShapeLibrary writes it and ShowShapeLibrary reads
// it.
int& dialog_launchers::library_category() {
    // No layer chosen until the user chooses one.
    static int category = -1;
    return category;
}

std::u16string dialog_launchers::text(std::u16string_view section, std::u16string_view key,
                                      std::u16string_view def) const {
    return LookupText(links_.lookup, section, key, def);
}

void* dialog_launchers::work() const { return window_.Work(); }

void dialog_launchers::redraw_sequence() { commands_.tools().RedrawBoard(); }

QWidget* dialog_launchers::once(QPointer<QWidget>& slot, int template_id, const QString& caption, QWidget* parent) {
    // The guarded pointer turns null when its window is destroyed, so a closed and deleted window
    // is made anew while a hidden one is reused. The result is null when no window could be made.
    if (!slot) slot = ui::dialogs().modeless_new(template_id, caption, parent);
    return slot.data();
}

// --- Modal dialogs ---

void dialog_launchers::ShowQrCodeDialog() {
    // An answer other than OK leaves the board as it is, so nothing is redrawn.
    if (RunModalWindow(launched_template::qr_code, QStringLiteral("QR Code"), &window_) != ui::id_ok) return;
    redraw_sequence();
    window_.FocusBoardView();
}

void dialog_launchers::ShowOneLayerPadTidyDialog() {
    RunModalWindow(launched_template::one_layer_pads, QStringLiteral("Pads of one layer"), &window_);
}

void dialog_launchers::ShowTwoLayerPadDialog(int mode) {
    // The mode is set on the dialog as a property; expected values are two_layer_subtract_mode and
    // two_layer_overlap_mode.
    RunModalWindow(launched_template::two_layer_pads, QStringLiteral("Pads of two layers"), &window_,
                   [mode](QDialog& d) { d.setProperty("mode", mode); });
}

void dialog_launchers::ShowPadExpandDialog() {
    RunModalWindow(launched_template::expand_pads, QStringLiteral("Expand pads"), &window_,
                   [](QDialog& d) { d.setProperty("mode", expand_mode); });
}

void dialog_launchers::ShowLayerPadResizeDialog() {
    RunModalWindow(launched_template::layer_pad_resize, QStringLiteral("Resize layer pads"), &window_);
}

void dialog_launchers::ShowProgramSettings() {
    // Without settings there is no language to compare and no text height to hand on, so the
    // dialog is all that happens.
    if (links_.settings == nullptr) {
        RunModalWindow(launched_template::program_settings, QStringLiteral("Settings"), &window_);
        return;
    }
    main_settings& s = *links_.settings;
    // Remembered because the dialog changes the settings in place; comparing afterwards shows
    // whether a restart is worth offering.
    const int language = s.language;
    RunModalWindow(launched_template::program_settings, QStringLiteral("Settings"), &window_);
    if (s.language != language) {
        const std::u16string question = text(u"DOVA_MAINWINDOW", u"restart", u"restart ?");
        const std::u16string caption = text(u"DOVA_MAINWINDOW", u"restartinfo", u"restart ?");
        if (ui::current_message_box().show(&window_, q(question), q(caption), ui::box_buttons::yes_no) == ui::id_yes) {
            // The project is saved before the restart closes the window.
            commands_.DoCommand(save_command);
            if (links_.restart) links_.restart();
        }
    }
    // boardcore draws placement texts at this height [mm]; the value lives
    // as long as the program's settings.
    commands_.tools().boardcore()._all_funs_type(nullptr, text_height_code, nullptr, &s.g_xy_txt_height, nullptr);
}

bool dialog_launchers::RunClearanceCheck() {
    double distance = 0.0;
    int32_t kind = 1;
    int32_t variant = 0;
    // The first function puts the starting values into the dialog, the second reads the user's
    // choice back into the same variables.
    const int answer = RunModalWindow(
        launched_template::clearance_check, QStringLiteral("Check for distance"), &window_,
        [&](QDialog& d) {
            d.setProperty("distance", distance);
            d.setProperty("check_kind", kind);
            d.setProperty("variant", variant);
        },
        [&](QDialog& d) {
            distance = d.property("distance").toDouble();
            kind = d.property("check_kind").toInt();
            variant = d.property("variant").toInt();
        });
    // Written as a negated comparison so that a distance that is not a number is refused along
    // with zero and negative ones.
    if (answer != ui::id_ok || !(distance > least_clearance)) return false;
    // The check runs off the window's thread behind the progress strip;
    // Cancel or Esc stops it, and a stopped check added nothing.
    int32_t found = 0;
    // Board and check code are settled here, on the window's thread, before the work starts.
    const BoardcoreExportTable& core = commands_.tools().boardcore();
    void* const board = work();
    const int32_t code = ClearanceCheckKind(kind, variant);
    long_work_options options;
    options.title = u"Check for distance";
    // The work writes found by reference, so it is read only after run_long_work has returned.
    const bool finished = run_long_work(
        [&] { found = core._get_chk_safe(board, code, &no_progress, LongWorkProgress, distance, 0); }, options);
    // The layer views are refreshed only after a complete check with findings.
    if (finished && found != 0) window_.RefreshAfterLayerChange();
    // The check leaves its scratch files in the private folder.
    if (!links_.scratch_folder.empty()) RemoveScratchFiles(links_.scratch_folder);
    return found != 0;
}

bool dialog_launchers::ShowSafetyCheckOfSelection() {
    double box[4] = {};
    // The call serves as a test for a selection: the rectangle it fills is not used further, and
    // without one the dialog does not open.
    if (!commands_.tools().boardcore()._EDIT_sellecGetRect(work(), box)) return false;
    if (RunModalWindow(launched_template::safety_check, QStringLiteral("Safety check"), &window_) != ui::id_ok)
        return false;
    window_.UpdateUndoRedoItems();
    redraw_sequence();
    return true;
}

void dialog_launchers::ShowSelectByNameDialog(bool library_layout_open) {
    // Needs at least one selected object, and does nothing while a library layout is open.
    if (library_layout_open || commands_.tools().selected_count <= 0) return;
    if (RunModalWindow(launched_template::select_by_name, QStringLiteral("Select by name"), &window_) != ui::id_ok)
        return;
    window_.UpdateUndoRedoItems();
    commands_.tools().Redraw();
    window_.SyncLayerList();
}

void dialog_launchers::SelectByStoredName() {
    const BoardcoreExportTable& core = commands_.tools().boardcore();
    const char** names = nullptr;
    const int64_t count =
        core._select_Named(work(), named_list, 0, 0, 0, nullptr, reinterpret_cast<void**>(&names));
    QStringList list;
    // A null name becomes an empty row instead of being skipped. Rows and stored names thus keep
    // the same numbering: with names "A", null, "B", choosing the last row gives 2, which is also
    // its index on the board. The texts are converted from code page 936.
    for (int64_t i = 0; names != nullptr && i < count; ++i)
        list.push_back(QString::fromStdU16String(GbkToWide(names[i] != nullptr ? names[i] : "")));
    int chosen = -1;
    const int answer = RunModalWindow(
        launched_template::stored_name, QStringLiteral("Stored names"), &window_,
        [&](QDialog& d) {
            d.setProperty("names", list);
            d.setProperty("chosen_index", -1);
        },
        [&](QDialog& d) { chosen = d.property("chosen_index").toInt(); });
    // A cancelled choice selects nothing.
    if (answer == ui::id_ok && chosen >= 0) core._select_Named(work(), named_select, chosen, 1, 0, nullptr, nullptr);
    // Runs after a cancelled choice as well.
    commands_.tools().Redraw();
    window_.SyncLayerList();
}

void dialog_launchers::EditShortcutKeys() {
    // Without a table or a file path there is nowhere to save, and the edited keys last only as
    // long as the table does.
    RunModalWindow(launched_template::shortcut_keys, QStringLiteral("Shortcut keys"), &window_);
    // The dialog changes the tables in place, whatever way it ends.
    if (links_.shortcuts == nullptr || links_.user_shortcut_file.empty()) return;
    if (!links_.shortcuts->SaveUserShortcutFile(links_.user_shortcut_file))
        ui::current_message_box().show(&window_,
                                       QStringLiteral("The shortcut keys could not be saved to %1.")
                                           .arg(QString::fromStdU16String(links_.user_shortcut_file.u16string())),
                                       QStringLiteral("ERROR"), ui::box_buttons::ok);
}

void dialog_launchers::ShowTextBlockGenerator() {
    // The count before the dialog marks where new layers start. With 3 layers before and 5 after,
    // the loop below handles rows 3 and 4; this relies on new layers being added at the end of the
    // list.
    const int before = window_.LayerPanel().count();
    RunModalWindow(launched_template::text_block, QStringLiteral("Text block"), &window_);
    // The panel must list the new layers before the loop can read their records.
    window_.RefillLayerList();
    layer_panel& panel = window_.LayerPanel();
    const BoardcoreExportTable& core = commands_.tools().boardcore();
    for (int row = before; row < panel.count(); ++row) {
        const layer_para_ex* r = panel.record(row);
        // Records of kind 0 keep the colour they were made with.
        if (r == nullptr || r->kind == 0) continue;
        // The panel's record is read-only here, so a copy is changed and handed to the board.
        layer_para_ex changed = *r;
        // The colour for the layer's kind comes from the settings, for kind 4 from the key "tp_4";
        // the layer's present colour is the default.
        const uint32_t colour =
            links_.env ? static_cast<uint32_t>(links_.env->GetInt("LS_COLOR_TYPE", "tp_" + std::to_string(r->kind),
                                                                   static_cast<int>(r->colour)))
                       : r->colour;
        changed.colour = colour;
        changed.colour2 = colour;
        core._setLayerParaEx(work(), &changed);
    }
    // Filled a second time so that the list shows the colours just set.
    window_.RefillLayerList();
    redraw_sequence();
}

// --- Floating windows ---

void dialog_launchers::ShowReadyPadsInfo() {
    QWidget* w = once(ready_pads_info_, launched_template::ready_pads_info, QStringLiteral("Pads information"), &window_);
    if (w == nullptr) return;
    // Called at every showing, because a reused window would still list the pads from last time.
    CallWindowSlot(w, "FillPadList");
    w->show();
}

void dialog_launchers::ShowLargePadOpeningsDialog() {
    QWidget* w =
        once(large_pad_openings_, launched_template::large_pad_openings, QStringLiteral("Openings in large pads"), &window_);
    if (w == nullptr) return;
    CallWindowSlot(w, "FillLayerCombos");
    w->show();
}

bool dialog_launchers::ShowPadExtractionDialog() {
    QWidget* w = once(pad_extraction_, launched_template::pad_extraction, QStringLiteral("Pad extraction"), &window_);
    if (w == nullptr) return false;
    CallWindowSlot(w, "InitLayerChoices");
    w->show();
    return true;
}

void dialog_launchers::DestroyShapeLibrary() {
    if (shape_library_) {
        // The choice is saved before the window goes; a window without the property leaves the
        // remembered category unchanged.
        if (const QVariant c = shape_library_->property("category"); c.isValid()) library_category() = c.toInt();
        delete shape_library_.data();
    }
}

void dialog_launchers::ShowShapeLibrary() {
    // The old window is destroyed first, which also hands its category on to the new one.
    DestroyShapeLibrary();
    shape_library_ = ui::dialogs().modeless_new(launched_template::shape_library, QStringLiteral("Shape library"), nullptr);
    if (!shape_library_) return;
    shape_library_->setProperty("category", library_category());
    shape_library_->show();
}

void dialog_launchers::OpenPadsFromImage(const std::string& picture) {
    const BoardcoreExportTable& core = commands_.tools().boardcore();
    void* const w = work();
    if (window_.LayerPanel().count() == 0) {
        // Adding a layer to an empty board makes the two pad layers first;
        // the added one goes again.
        core._addLayer(w, "tmplayer", 0);
        // The two pad layers take indexes 0 and 1, so the temporary layer is at index 2. Removing
        // it leaves just the pads.
        core._removeLayer(w, 2);
        core._setLayerEdit(w, 0, 1);
        window_.RegisterNewLayers();
    }
    if (!pads_from_image_) {
        pads_from_image_ =
            ui::dialogs().modeless_new(launched_template::pads_from_image, QStringLiteral("Pads from image"), &window_);
        // Placed only when newly made; a window the user has moved keeps its position on later
        // calls.
        if (pads_from_image_) PlaceAtUpperRight(*pads_from_image_, window_);
    }
    if (!pads_from_image_) return;
    pads_from_image_->show();
    // A given picture is loaded directly and the colour classes of the previous one are cleared.
    if (!picture.empty()) {
        CallWindowSlot(pads_from_image_, "LoadImageFile", {QString::fromStdU16String(GbkToWide(picture))});
        CallWindowSlot(pads_from_image_, "ClearColorClasses");
        const main_settings fallback;
        // The lower limit of 1 keeps the division below from dividing by zero: 600 dpi gives a
        // zoom of 1/600, and a setting of 0 gives 1. Default settings stand in when the links have
        // none.
        const int dpi = std::max(1, (links_.settings ? *links_.settings : fallback).img_dpi);
        // One picture pixel per screen pixel; the view mirrors by itself.
        core._zoom(w, 1.0 / dpi, -1, -1);
        redraw_sequence();
        window_.FocusBoardView();
    } else {
        CallWindowSlot(pads_from_image_, "OnBnClickedImportImage");
    }
    commands_.tools().Redraw();
    window_.SyncLayerList();
}

void dialog_launchers::ShowPartListWindow(int mode) {
    QWidget* w = ui::dialogs().modeless(launched_template::part_list, QStringLiteral("Part list"), &window_);
    if (w == nullptr) return;
    PlaceAtUpperRight(*w, window_);
    w->show();
    // The list is refilled after it is shown, on every call, so a reused window follows the mode
    // given now.
    CallWindowSlot(w, "RefreshPartList", {mode});
    window_.FocusBoardView();
}

void dialog_launchers::SelectPartListRow(int32_t part) {
    // Looks only for a window that exists already: selecting a part on the board must not open the
    // list.
    QWidget* list = ui::dialogs().existing(launched_template::part_list);
    if (list == nullptr || !list->isVisible()) return;
    const QVariant count = list->property("part_count");
    // With a count of 12, parts 0 to 11 pass. If the window has no such property, only negative
    // numbers are refused.
    if (part < 0 || (count.isValid() && part >= count.toInt())) return;
    CallWindowSlot(list, "SelectPart", {part});
}

void dialog_launchers::ShowPathCutDialog() {
    // One window of each kind: a later command shows the hidden one again.
    if (QWidget* w = ui::dialogs().modeless(launched_template::path_cut, QStringLiteral("Path cut"), &window_)) {
        w->show();
        // Raised as well as shown, since the window may already be open behind others.
        w->raise();
    }
}

void dialog_launchers::ShowCutLinePadDialog() {
    // Comes from the factory by template id, like the path cut window, so no pointer to it is kept
    // here.
    if (QWidget* w = ui::dialogs().modeless(launched_template::cut_line_pad, QStringLiteral("Cut lines at pads"), &window_)) {
        w->show();
        w->raise();
    }
}

void dialog_launchers::ShowLayerMergeWindow(int32_t command, int mode) {
    // The first use of a command creates an empty entry, and deleting its null pointer does
    // nothing. Merge windows of other commands stay open.
    QPointer<QWidget>& slot = merge_windows_[command];
    delete slot.data();
    slot = ui::dialogs().modeless_new(launched_template::layer_merge, QStringLiteral("Merge layers"), &window_);
    if (!slot) return;
    // The kind is set before the window appears, so it is in place at the first showing.
    slot->setProperty("merge_kind", mode);
    slot->show();
}

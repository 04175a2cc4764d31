/*
 * Runs one editing session on the board's selected objects, from opening the window to handing the
 * board back. Opening goes through Open, which loads the selection into the shared object set,
 * makes the window on first use, raises the tool manager's open flag, then drives the window
 * through named slots. That flag decides whether later commands, reloads and sizes reach the
 * window. A session ends with LeaveEditCentre and then RestoreViewAfterEditCentre, in that order:
 * the first drops the flag and gives the layer edit flags back, the second repairs the view
 * according to the layout last opened.
 */
#include "shell/launch/edit_centre.h"

#include <QDialog>

#include <cstdio>

#include "common/boardcore_api.h"
#include "common/layer_para_ex.h"
#include "dialogs/layers/layer_list_view_box.h"
#include "dialogs/pads/edit_object_drawing.h"
#include "services/main_settings.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/launch/launched_windows.h"
#include "shell/window/main_window.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"

namespace {

// _select_Named_Part's code that refreshes the parts shown after a library edit.
constexpr int32_t refresh_shown_parts = 33;
// _d_select_netobj_s's cancel of the work layer: its items go back.
constexpr int32_t cancel_op = 31;

// The edit centre's button commands and the slots they press.
struct centre_button {
    int32_t command;
    const char* slot;
};
// RunEditCentreCommand searches this table and calls the slot by its name, so each string must
// match a slot of the window exactly. Commands 80011 and 80012 are missing here because they
// depend on the current page and are handled after the search.
constexpr centre_button centre_buttons[] = {
    {80001, "OnBnClickedFind"},   {80002, "OnBnClickedReplace"}, {80003, "OnBnClickedReady"},
    {80006, "OnBnClickedFind2"},  {80007, "OnBnClickedCopyTo"},  {80008, "OnBnClickedToLayer"},
    {80009, "OnBnClickedCancel"}, {80010, "OnBnClickedAdd"},     {81008, "OnBnClickedSaveToLib"},
};

}  // namespace

edit_centre_launch::edit_centre_launch(command_dispatcher& commands, CdovaDlg& window, edit_centre_links links)
    : commands_(commands), window_(window), links_(std::move(links)) {}

void* edit_centre_launch::work() const { return window_.Work(); }

bool edit_centre_launch::is_open() const { return commands_.tools().edit_centre_open; }

// Operation 1 moves the selection onto the work layer and points records at the result, which is
// then loaded into objects_. With a null pointer the set is loaded with zero records, whatever
// count came back. The returned count is boardcore's own, so callers test it for <= 0.
int32_t edit_centre_launch::LoadSelection() {
    host_primitive* records = nullptr;
    const int32_t n = commands_.tools().boardcore()._d_select_netobj_s(work(), 0, &records, 1, nullptr, 0.0, 0.0, 0.0, 0.0);
    objects_.Load(records, records != nullptr ? n : 0);
    return n;
}

// The selection is loaded before the shape library is destroyed, so a command that finds nothing
// to edit leaves that window alone. Open then loads the selection a second time by itself.
void edit_centre_launch::OpenFromCommand() {
    dova::tools::tool_manager& tools = commands_.tools();
    if (tools.edit_centre_open || tools.selected_count <= 0) return;
    if (LoadSelection() <= 0) return;
    if (links_.shape_library_shown && links_.shape_library_shown() && links_.destroy_shape_library)
        links_.destroy_shape_library();
    commands_.HistoryReset();
    ShowEditCentre();
}

void edit_centre_launch::ShowEditCentre() { Open(edit_centre_layout::normal); }

void edit_centre_launch::OpenEditCentre() { Open(edit_centre_layout::library); }

void edit_centre_launch::Open(edit_centre_layout layout) {
    dova::tools::tool_manager& tools = commands_.tools();
    const BoardcoreExportTable& core = tools.boardcore();
    const bool normal = layout == edit_centre_layout::normal;
    // Read before the flag is raised further down: it tells a fresh session from a second opening,
    // which decides whether the saved layer flags are thrown away.
    const bool was_open = tools.edit_centre_open;
    const int32_t n = LoadSelection();
    // Only the normal layout needs a selection; the library layout carries on with an empty set.
    if (normal && n <= 0) {
        window_.FocusBoardView();
        return;
    }
    const bool had_window = centre_ != nullptr;
    if (!had_window) {
        centre_ = ui::dialogs().modeless_new(edit_centre_template, QStringLiteral("Edit centre"), &window_);
        if (!centre_) {
            // Op 1 has moved the selection onto the work layer: without the
            // window to end the edit, cancelling puts it back, so the board
            // is as it was.
            if (n > 0) tools.boardcore()._d_select_netobj_s(work(), 0, nullptr, cancel_op, nullptr, 0.0, 0.0, 0.0, 0.0);
            tools.Redraw();
            window_.SyncLayerList();
            window_.FocusBoardView();
            return;
        }
        PlaceAtUpperRight(*centre_, window_);
        // Stays hidden while the page and buttons are being set; show() comes near the end of this
        // method.
        centre_->hide();
        const auto imgid = [this](const char* section, int def) {
            return links_.env ? links_.env->GetInt(section, "imgid", def) : def;
        };
        centre_->setProperty("imgid_a1", imgid("CDialog_editor_a1", 1));
        centre_->setProperty("imgid_a2", imgid("CDialog_editor_a2", 1));
        centre_->setProperty("imgid_2pad", imgid("CDialog_editor_2PAD", 2));
        if (auto* dialog = qobject_cast<QDialog*>(centre_.data()))
            QObject::connect(dialog, &QDialog::finished, dialog, [this] {
                // LeaveEditCentre clears the open flag, so when the session has already been left
                // by another path, this handler does nothing and the flags and view are not
                // restored twice.
                if (!is_open()) return;
                LeaveEditCentre();
                RestoreViewAfterEditCentre();
            });
    }
    layout_ = layout;
    const bool auto_on = links_.settings != nullptr && links_.settings->g_ato_neg_editcenter != 0;
    if (auto_on && links_.auto_press && links_.auto_press()) {
        // Remembers the press, so that RestoreViewAfterEditCentre can press the button again on
        // the way out, which it does only if auto_press reports false by then.
        auto_flag_ = true;
        const std::function<void()>& press = normal ? links_.press_auto_button : links_.toggle_auto_button;
        if (press) press();
    }
    commands_.HistoryReset();
    tools.Redraw();
    // Op 1 put the selection on a new work layer: the panel lists it (and
    // its edit flag is kept below with the others).
    if (normal) window_.RefillLayerList();
    window_.SyncLayerList();

    if (normal && had_window) CallWindowSlot(centre_, "FillLibraryList");

    // Raised before the slots and the reload below, because ReloadEditCentreSelection and
    // ShowSizeInEditCentre do not reach the window while the flag is down.
    tools.edit_centre_open = true;
    core._set_in_editcenter(work(), 1);
    CallWindowSlot(centre_, "ShowPadEditorSettings");
    layer_panel& panel = window_.LayerPanel();
    if (normal) {
        // Opened again while open, the flags saved first are the layers'
        // own (the others are already read-only); a layer not saved yet
        // (opened first in the library layout, or added since) is saved now.
        if (!was_open) saved_flags_.clear();
        // Starts at the number already saved, so earlier entries are never overwritten by the
        // read-only state. With 4 flags saved and 5 layers in the panel, only layer 4 is added; in
        // a fresh session the list is empty and every layer is saved.
        for (int i = static_cast<int>(saved_flags_.size()); i < panel.count(); ++i)
            saved_flags_.push_back(panel.record(i)->editable);
        // The work layer stays editable: boardcore keeps a selection only on
        // editable layers, and the pages replace the selected objects there.
        for (int i = 0; i < panel.count(); ++i)
            if (const layer_para_ex* r = panel.record(i); r == nullptr || r->kind != net_object_layer_kind)
                core._setLayerEdit(work(), i, 0);
    } else if (window_.layer_list() != nullptr) {
        // The library layout lists no layers while it is open; RestoreViewAfterEditCentre reloads
        // the list for this layout.
        window_.layer_list()->clear();
    }
    current_page_ = CallWindowIntSlot(centre_, "ClassifyEditSelection").value_or(0);
    CallWindowSlot(centre_, "SetActivePage", {current_page_});
    CallWindowSlot(centre_, "SetCommandButtons",
                   {normal, normal ? QStringLiteral("Find2") : QString::fromUtf8("\xE4\xBF\x9D\xE5\xAD\x98")});
    centre_->show();
    tools.ReloadEditCentreObjects();
    tools.RedrawBoard();
    window_.FocusBoardView();
}

// Ends the session but neither hides the window nor repairs the view. layout_ and auto_flag_ are
// left as they are because RestoreViewAfterEditCentre still reads them.
void edit_centre_launch::LeaveEditCentre() {
    dova::tools::tool_manager& tools = commands_.tools();
    const BoardcoreExportTable& core = tools.boardcore();
    core._set_in_editcenter(work(), 0);
    commands_.HistoryReset();
    tools.edit_centre_open = false;
    // Flags go back by layer index, so this relies on the layers keeping their order during the
    // session. When nothing was saved, as in a session opened only in the library layout, the loop
    // does nothing.
    for (std::size_t i = 0; i < saved_flags_.size(); ++i)
        core._setLayerEdit(work(), static_cast<int32_t>(i), saved_flags_[i]);
    saved_flags_.clear();
    objects_.Clear();
}

int32_t edit_centre_launch::ReloadEditCentreSelection() {
    if (!is_open() || !centre_) return 0;
    const int32_t n = LoadSelection();
    CallWindowSlot(centre_, "ShowMeasuredValues");
    return n;
}

// In the normal layout only the auto button is dealt with. The library layout also shows the shape
// library again, refreshes the parts and rebuilds the layer list that Open cleared.
void edit_centre_launch::RestoreViewAfterEditCentre() {
    if (auto_flag_ && !(links_.auto_press && links_.auto_press()) && links_.press_auto_button) links_.press_auto_button();
    auto_flag_ = false;
    if (layout_ == edit_centre_layout::normal) return;
    if (links_.show_shape_library) links_.show_shape_library();
    commands_.tools().boardcore()._select_Named_Part(work(), refresh_shown_parts, 0, 0, 0, 0, 0, nullptr, nullptr,
                                                     nullptr, nullptr, nullptr);
    layer_panel& panel = window_.LayerPanel();
    panel.ReloadLayerList();
    panel.set_selected_row(panel.selected_row());
    commands_.tools().RedrawBoard();
}

void edit_centre_launch::RunEditCentreCommand(int32_t command) {
    if (!is_open() || !centre_) return;
    for (const centre_button& b : centre_buttons)
        if (b.command == command) {
            CallWindowSlot(centre_, b.slot);
            return;
        }
    if (command != 80011 && command != 80012) return;
    // The window is asked first because the user may have changed tabs since opening;
    // current_page_ holds only the page chosen by Open and serves when the slot gives no answer.
    const int page = CallWindowIntSlot(centre_, "CurrentPage").value_or(current_page_);
    if (page != two_pad_tab) return;
    CallWindowSlot(centre_, "ReadShapeParameters");
    CallWindowSlot(centre_, "ApplyToSelection", {command == 80011 ? two_pad_apply_op : two_pad_apply_keep_op});
}

// Formats with four decimals, so 1.23456 becomes "1.2346". The text is kept even while the centre
// is closed, and measurement() returns it later.
void edit_centre_launch::ShowSizeInEditCentre(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    measurement_ = text;
    if (is_open() && centre_) CallWindowSlot(centre_, "SetTwoPadText", {QString::fromLatin1(text)});
}

void edit_centre_launch::SelectEditCentreShapeItem(int index) {
    if (centre_) CallWindowSlot(centre_, "SelectShapeItem", {index});
}

// Works while the centre is closed too: the set is replaced either way, and an existing window is
// told to show the new values.
void edit_centre_launch::LoadEditCentreObjects(std::span<const host_primitive> records) {
    objects_.Load(records.data(), static_cast<int32_t>(records.size()));
    if (centre_) CallWindowSlot(centre_, "ShowMeasuredValues");
}

void edit_centre_launch::DrawEditCentreObjects() {
    // While the centre is closed its set may hold the replace-by-name
    // preview; leaving the centre empties it.
    if (!is_open() && objects_.sources.empty()) return;
    edit_centre_colours colours;
    if (links_.settings) {
        const auto& c = links_.settings->EnvColorTable.entries;
        colours.working = static_cast<uint32_t>(c[1]);
        colours.markers = static_cast<uint32_t>(c[2]);
    }
    // The overlay and the colours go to the free function of the same name; without the leading ::
    // the call would look up this member instead.
    dova::tools::tool_manager& tools = commands_.tools();
    ::DrawEditCentreObjects(objects_, tools, tools.overlay(), colours, links_.corner_preview);
}

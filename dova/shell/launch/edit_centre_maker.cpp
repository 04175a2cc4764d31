/*
 * Registers the maker of the edit centre window and wires that window to the rest of the program.
 * Nothing is built at registration: the maker runs when the launcher asks for the template,
 * gathers callbacks over the main window, tool manager and launcher, and constructs the dialog
 * with its pages. Dialog and pages work on the launcher's object set through a pointer, so they
 * all see the same records. Most callbacks hold references, so the objects behind them must live
 * as long as the maker and the windows it made.
 */
#include "shell/launch/edit_centre_maker.h"

#include <QPointer>

#include "dialogs/layers/layer_picker.h"
#include "dialogs/pads/edit_object_drawing.h"
#include "dialogs/pads/board_layer_names.h"
#include "dialogs/pads/ic_pin_page.h"
#include "dialogs/pads/pad_page.h"
#include "dialogs/pads/shape_library_names.h"
#include "fs/fs.h"
#include "services/gbk_text.h"
#include "services/main_settings.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/launch/edit_centre.h"
#include "shell/view/image_view.h"
#include "shell/window/main_window.h"
#include "tools/stroke_text_writer.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"

// The launcher opens the window by edit_centre_template while the dialog class carries its own id;
// the build stops if the two ever differ.
static_assert(CDialog_editor_aa::template_id == edit_centre_template);

namespace {

// The single-choice picker over the board's layers, the last one (the
// net-object layer) left out: the chosen row, or -1.
int32_t PickTargetLayer(CdovaDlg& window, const BoardcoreExportTable& core, const text_lookup& lookup) {
    std::vector<std::string> names;
    for (const std::u16string& name : WideBoardLayerNames(core, window.Work())) names.push_back(WideToGbk(name));
    // The picker writes its choice through this pointer. It starts at -1, so an OK without a
    // chosen row gives the same result as a cancel.
    int row = -1;
    CSelectALayer picker(std::move(names), &row, &window);
    picker.lookup = lookup;
    picker.m_nChoiceMode = 1;
    picker.m_bHideLastLayer = true;
    picker.current_layer_row = window.LayerPanel().selected_row();
    if (ui::current_modal_runner().run(picker) != ui::id_ok) return -1;
    return row;
}

// The pages built so far over the program's window, tools and objects.
edit_page_maker ProgramPages(CdovaDlg& window, dova::tools::tool_manager& tools, edit_centre_launch& launch,
                             main_settings& settings, CIni& env, PadEditorSettings& pad_settings,
                             const StandardShapeTable* shapes, const text_lookup& lookup) {
    // These links are shared by both page makers below. The callbacks look up the work pointer,
    // unit factor and polarity at each call, so a page sees their present values and not those
    // from when it was made.
    pad_page_links p;
    p.core = &tools.boardcore();
    p.work = [&window] { return window.Work(); };
    p.objects = &launch.objects();
    p.shapes = shapes;
    p.env = &env;
    p.unit_factor = [&settings] { return settings.DisplayUnitFactor; };
    p.redraw = [&tools] { tools.Redraw(); };
    p.sync_layer_list = [&window] { window.SyncLayerList(); };
    p.set_board_view_ready = [&window](bool ready) {
        // The main window may have no board view, in which case the request is dropped.
        if (CImageView* view = window.board_view()) view->view_ready = ready;
    };
    p.show_selection_info = [&tools] { tools.ShowSelectionInfo(); };
    p.reset_selection_marker = [&tools] { tools.selected_count = 0; };
    p.reload_selection = [&launch] { launch.ReloadEditCentreSelection(); };
    p.reload_objects = [&tools] { tools.ReloadEditCentreObjects(); };
    p.update_undo_redo = [&window] { window.UpdateUndoRedoItems(); };
    p.make_layers_of_empty_board = [&tools] { tools.MakeLayersOfEmptyBoard(); };
    p.dark_polarity = [&tools] { return tools.add_polarity ? 1 : 0; };
    // The IC-pin page's shape libraries: one list, kept by the page's own
    // links for as long as the page lives (the maker goes after use).
    // A user-files folder not seeded yet gets its libraries' folder here.
    const std::filesystem::path folder = dova::platform::user_files_folder() / "userfiles";
    // The error code overload keeps a failed folder creation from throwing; the list is then built
    // over the folder as it stands.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    auto libraries = std::make_shared<ShapeLibraryList>(folder, LocaleLibraryCollation());
    ic_pin_page_links ic;
    ic.libraries = libraries.get();
    ic.settings = &pad_settings;
    // ic.libraries is a bare pointer, so the otherwise unused capture of libraries is what keeps
    // the list alive. Without it the list would be destroyed when this function returns and the
    // page would be left with a dangling pointer.
    ic.select_library_item = [&launch, libraries](int i) { launch.SelectEditCentreShapeItem(i); };
    ic.redraw_board = [&tools] { tools.RedrawBoard(); };
    // p is copied here and moved on the next line. Swapping the two would hand this maker emptied
    // links.
    edit_page_maker ic_pin = IcPinPageMaker(p, std::move(ic), lookup);
    edit_page_maker pad_pages = PadPageMaker(std::move(p), lookup);
    return [ic_pin, pad_pages](int tab, const edit_centre_edit& centre, QWidget* parent) -> QWidget* {
        // The IC-pin maker is asked first, and a null answer passes the tab on to the pad page
        // maker. A tab neither of them makes gives whatever the second returns.
        if (QWidget* page = ic_pin(tab, centre, parent)) return page;
        return pad_pages(tab, centre, parent);
    };
}

}  // namespace

void AddEditCentreDialog(CdovaDlg& window, command_dispatcher& commands, edit_centre_launch& launch,
                         main_settings& settings, CIni& env, PadEditorSettings& pad_settings,
                         standard_shape_source shape_source, text_lookup lookup, edit_page_maker pages) {
    // shape_source, lookup and pages are captured by value because they are parameters that end
    // with this call, while the maker runs later. The rest are references to the caller's objects
    // and are captured as such.
    ui::dialogs().add_modeless(edit_centre_template, [&, shape_source, lookup, pages](QWidget* parent) -> QWidget* {
        const StandardShapeTable* shapes = shape_source.get();
        dova::tools::tool_manager& tools = commands.tools();
        edit_centre_edit_links l;
        l.core = &tools.boardcore();
        l.work = [&window] { return window.Work(); };
        l.objects = &launch.objects();
        l.settings = &pad_settings;
        l.env = &env;
        l.unit_factor = [&settings] { return settings.DisplayUnitFactor; };
        l.shapes = shapes;
        // Leaving clears the launcher's open flag. If the dialog calls this before it finishes,
        // the launcher's own handler for the finished signal sees the flag down and skips its
        // leave and restore.
        l.leave = [&launch] { launch.LeaveEditCentre(); };
        l.restore_view = [&launch] { launch.RestoreViewAfterEditCentre(); };
        l.update_undo_redo = [&window] { window.UpdateUndoRedoItems(); };
        l.redraw_board = [&tools] { tools.RedrawBoard(); };
        l.board_view_ready = [&window] { return window.RepaintEnabled(); };
        l.set_board_view_ready = [&window](bool ready) {
            if (CImageView* view = window.board_view()) view->view_ready = ready;
        };
        l.layer_count = [&window] { return static_cast<int32_t>(window.LayerPanel().count()); };
        // Gives a row in the layer list, or -1 when the user picks nothing.
        l.pick_layer = [&window, &tools, lookup] { return PickTargetLayer(window, tools.boardcore(), lookup); };
        l.refresh_layer_panel = [&window] { window.RegisterNewLayers(); };
        l.reset_selection_marker = [&tools] { tools.selected_count = 0; };
        l.reload_objects = [&tools] { tools.ReloadEditCentreObjects(); };
        l.show_selection_info = [&tools] { tools.ShowSelectionInfo(); };
        l.measurement = [&launch] { return launch.measurement(); };
        // A given pages maker is used as it is. Otherwise ProgramPages runs for each window made,
        // so each one gets its own library list.
        auto* centre = new CDialog_editor_aa(
            std::move(l), [&window](int vk, bool ctrl, bool shift) { window.Keys().HandleKeyUp(vk, ctrl, shift); },
            lookup, parent, pages ? pages : ProgramPages(window, tools, launch, settings, env, pad_settings, shapes, lookup));
        centre->position_store = &env;
        // The corner preview asks the chamfer page of this window for its
        // checks and writes its numbers in the program's stroke font.
        launch.set_corner_preview(CornerPreviewHook(
            [guarded = QPointer<CDialog_editor_aa>(centre)] {
                // The launcher keeps this hook, which can outlive the window. The guarded pointer
                // turns null when the dialog is destroyed, and the hook then works with a default
                // walk, with the font set in both cases.
                corner_walk walk = guarded ? guarded->edit().ChamferWalk() : corner_walk{};
                walk.font = &dova::tools::SharedStrokeTextWriter();
                return walk;
            },
            tools, tools.overlay()));
        return centre;
    });
}

// Replaces the maker with an empty one, so the references it captured are no longer held under
// this template.
void RemoveEditCentreDialog() { ui::dialogs().add_modeless(edit_centre_template, {}); }

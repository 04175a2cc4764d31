/*
 * Registers the functions that build the component shape library, the named list and the choice of
 * a stored name. The first two show a board preview made by image_view_maker and share one preview
 * index. The library list is made once at registration and kept by the library window's maker.
 * Most links are callbacks asked at the time of use, so the open windows follow the current work
 * and display unit.
 */
#include "shell/launch/shape_library_makers.h"

#include "dialogs/pads/pad_editor_settings.h"
#include "dialogs/pads/shape_libraries.h"
#include "dialogs/pads/shape_library_names.h"
#include "dialogs/parts/named_list.h"
#include "dialogs/parts/shape_library_dialog.h"
#include "services/main_settings.h"
#include "services/part_display_settings.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/launch/ask_for_text.h"
#include "shell/launch/dialog_launchers.h"
#include "shell/launch/edit_centre.h"
#include "shell/view/image_view2.h"
#include "shell/window/main_window.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"

// The launchers ask for the windows by these ids.
static_assert(CDialog_LibShape_table::template_id == launched_template::shape_library);
static_assert(CDialog_sel_aname_only::template_id == launched_template::stored_name);

namespace {

// Gives a function that makes a preview for a parent widget and an area. It holds the window and
// the core table by reference and is called after image_view_maker has returned, so both must be
// long-lived objects; the callers pass the dispatcher's own table.
preview_maker image_view_maker(CdovaDlg& window, const BoardcoreExportTable& core, int32_t mode) {
    return [&window, &core, mode](QWidget* parent, QSize area) -> QWidget* {
        auto* view = new CImageView2(&core, &window, parent);
        // The mode and the area are set before the view is handed out, so the dialog gets a view
        // that is ready to draw.
        view->mode = mode;
        view->area_width = area.width();
        view->area_height = area.height();
        return view;
    };
}

}  // namespace

void AddShapeLibraryDialogs(CdovaDlg& window, command_dispatcher& commands, edit_centre_launch& centre,
                            main_settings& settings, CIni& env, const PadEditorSettings& pad_settings,
                            std::filesystem::path libraries_folder, text_lookup lookup) {
    // One list for the program, read again from the folder at every fill.
    auto libraries = std::make_shared<ShapeLibraryList>(std::move(libraries_folder), LocaleLibraryCollation());
    // The list is captured as a shared pointer, so it lives as long as this maker does.
    ui::dialogs().add_modeless(CDialog_LibShape_table::template_id, [&window, &commands, &centre, &settings, &env,
                                                                     &pad_settings, libraries,
                                                                     lookup](QWidget* parent) -> QWidget* {
        dova::tools::tool_manager& tools = commands.tools();
        const BoardcoreExportTable& core = tools.boardcore();
        shape_library_links l;
        l.core = &core;
        l.work = [&window] { return window.Work(); };
        // A plain pointer into the maker's list: the maker must not be removed while this window
        // is open.
        l.libraries = libraries.get();
        l.settings = &env;
        l.unit_factor = [&settings] { return settings.DisplayUnitFactor; };
        // Read once for each window made, unlike the unit factor above, so a later change of the
        // setting shows only in the next window.
        l.find_tolerance_mils = pad_settings.value("pedt_findspc");
        l.make_preview = image_view_maker(window, core, CImageView2::mode_named_part);
        // The named list below gets the address of this same index, so a value written by one
        // window is what the other reads.
        l.preview_index = &NamedPreviewSelection().index;
        l.display = &PartDisplaySettings();
        l.load_part_display_settings = [] { LoadPartDisplaySettings(); };
        l.redraw_board = [&tools] { tools.RedrawBoard(); };
        l.refill_layer_list = [&window] { window.RefillLayerList(); };
        // Both conditions are needed: the centre may count as open only while it also has a window
        // to work with.
        l.edit_centre_open = [&centre] { return centre.is_open() && centre.window() != nullptr; };
        l.open_edit_centre = [&centre] { centre.OpenEditCentre(); };
        l.ask_library_name = [&window, lookup](std::u16string caption, std::u16string& name) {
            // name is both the starting text and the place for the answer. The copy keeps the
            // starting text unchanged while the answer is written.
            const std::u16string initial = name;
            return AskForText(caption, u"", name, initial, &window, lookup);
        };
        l.lookup = lookup;
        return new CDialog_LibShape_table(std::move(l), parent);
    });
    // The named list needs no library list, settings or edit centre. Its preview differs from the
    // library's only in the mode.
    ui::dialogs().add_modeless(CDialog_Named_table::template_id, [&window, &commands, lookup](QWidget* parent) -> QWidget* {
        const BoardcoreExportTable& core = commands.tools().boardcore();
        named_list_links l;
        l.core = &core;
        l.work = [&window] { return window.Work(); };
        l.make_preview = image_view_maker(window, core, CImageView2::mode_named_object);
        l.preview_index = &NamedPreviewSelection().index;
        l.lookup = lookup;
        return new CDialog_Named_table(std::move(l), parent);
    });
    // This window works on nothing but the language lookup, so its maker holds no reference to the
    // main window.
    ui::dialogs().add_modeless(CDialog_sel_aname_only::template_id, [lookup](QWidget* parent) -> QWidget* {
        return new CDialog_sel_aname_only(lookup, parent);
    });
}

// The maker of the library window holds the list, so replacing it with an empty function also lets
// the list go.
void RemoveShapeLibraryDialogs() {
    for (int id : {CDialog_LibShape_table::template_id, CDialog_Named_table::template_id,
                   CDialog_sel_aname_only::template_id})
        ui::dialogs().add_modeless(id, {});
}

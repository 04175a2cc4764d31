/*
 * Registers the maker of the pads-from-picture window and connects that window to the main window
 * in both directions. The window gets the tools, settings and commands; the main window gets hooks
 * for colour picking, markers and line angles, and the board view a source for the picture beneath
 * it. The hooks watch the window through a guarded pointer, and removal takes down window, maker
 * and hooks together.
 */
#include "shell/launch/pads_image_maker.h"

#include <QPointer>

#include "dialogs/annotation/pads_from_image_dialog.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/output/gerber_coords.h"
#include "shell/view/image_view.h"
#include "shell/window/main_window.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"

void AddPadsFromImageDialog(CdovaDlg& window, command_dispatcher& commands, main_settings& settings, CIni& env,
                            text_lookup lookup) {
    ui::dialogs().add_modeless(
        CDialog_GetPadsFromImage::template_id, [&window, &commands, &settings, &env, lookup](QWidget* parent) -> QWidget* {
            pads_from_image_links links;
            links.tools = &commands.tools();
            links.settings = &settings;
            links.env = &env;
            links.lookup = lookup;
            links.do_command = [&commands](int32_t id) { commands.DoCommand(id); };
            links.focus_board_view = [&window] { window.FocusBoardView(); };
            links.formatter = &FormatGerberPoint;
            auto* made = new CDialog_GetPadsFromImage(std::move(links), parent);
            // QPointer turns null when the window is destroyed, so hooks that are still installed
            // then do nothing instead of reaching a dead object.
            const QPointer<CDialog_GetPadsFromImage> w(made);
            // False both for a destroyed window and for one not showing its image mode; each hook
            // asks this before it uses w.
            const auto shown = [w] { return w && w->ImageModeShown(); };
            CdovaDlg::picture_window_hooks hooks;
            hooks.shown = shown;
            hooks.pick_at = [w, shown](geo_point p, bool white) {
                if (shown()) w->PickColorsAtPoint(p, white);
            };
            hooks.pick_in = [w, shown](const double* box, bool white) {
                if (shown()) w->PickColorsInRect(box, white);
            };
            hooks.reload_and_clear = [w, shown] {
                if (shown()) w->ReloadPadImageAndClearColors();
            };
            // Callers get a default-made set of markers when the window is not shown.
            hooks.markers = [w, shown] { return shown() ? w->ImageMarkers() : dova::tools::image_markers{}; };
            hooks.line_angle = [w, shown](geo_point a, geo_point b) {
                if (shown()) w->ShowLineAngle(a, b);
            };
            // There is one set of hooks, so a second window from this maker would take them over
            // from the first.
            window.SetPictureWindowHooks(std::move(hooks));
            if (CImageView* view = window.board_view())
                view->links().under_picture = [w]() -> const QImage* { return w ? w->UnderPicture() : nullptr; };
            return made;
        });
}

// The search covers the main window's descendants, so the window must have been made under it; if
// none is found, deleting null does nothing.
void RemovePadsFromImageDialog(CdovaDlg& window) {
    // The window leaves the tool manager on its way out, so it goes before
    // the manager does, not with the main window after it.
    delete window.findChild<CDialog_GetPadsFromImage*>();
    ui::dialogs().add_modeless(CDialog_GetPadsFromImage::template_id, {});
    // Cleared after the window has gone; until then the null QPointer keeps the hooks idle.
    window.SetPictureWindowHooks({});
    if (CImageView* view = window.board_view()) view->links().under_picture = {};
}

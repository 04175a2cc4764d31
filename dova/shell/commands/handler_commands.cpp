/*
 * Ties command ids to the dialogs, launcher windows and edit centre actions they start. A static
 * table pairs an id with a body, and AddHandlerCommands wraps each row in a dispatcher handler
 * that runs the body on one shared family object. The launchers are built before the edit centre,
 * whose default hooks call back into them, and the main window then gets hooks into both. The
 * window hooks hold plain pointers, so they rely on the shared state that the handlers and the
 * caller keep alive.
 */
#include "shell/commands/handler_commands.h"

#include <QDialog>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "common/boardcore_api.h"
#include "services/gbk_text.h"
#include "shell/launch/ask_for_text.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/startup/dova_start.h"
#include "shell/launch/launched_windows.h"
#include "shell/window/main_window.h"
#include "shell/files/project_sections.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"

namespace {

// What a body may reach. It is put together only after state holds both the launchers and the edit
// centre, because launch() and centre() dereference them without a test. The dispatcher and the
// window are references and must outlive the handlers.
struct family {
    command_dispatcher& commands;
    CdovaDlg& window;
    handler_command_links links;
    std::shared_ptr<handler_commands> state;

    dialog_launchers& launch() const { return *state->launchers; }
    edit_centre_launch& centre() const { return *state->edit_centre; }
    dova::tools::tool_manager& tools() const { return commands.tools(); }
    const BoardcoreExportTable& core() const { return tools().boardcore(); }
    void* work() const { return window.Work(); }
    bool has_selection() const { return tools().selected_count > 0; }
    std::u16string text(std::u16string_view section, std::u16string_view key, std::u16string_view def) const {
        return LookupText(links.launchers.lookup, section, key, def);
    }
    void box(const QString& text, const QString& caption) const {
        ui::current_message_box().show(&window, text, caption, ui::box_buttons::ok);
    }
    // For use after boardcore has added layers: the window takes them in first, then the undo
    // history is dropped, so call it only when layers were really added.
    void refresh_layers_and_history() const {
        window.RegisterNewLayers();
        commands.HistoryReset();
    }
};

using body = std::function<void(family&)>;

struct part_view_type {
    int32_t command;
    int32_t type;
};
// One table serves two uses: rows() registers a handler for each entry and PartViewLayerType looks
// the type up, so a new entry reaches both. Keep the array size equal to the number of entries:
// too large a size would add zero-filled entries and so register a command 0.
constexpr std::array<part_view_type, 10> part_view_types{{
    {65101, 15}, {65102, 14}, {65103, 25}, {65104, 24}, {65106, 12},
    {65107, 22}, {65121, 11}, {65122, 21}, {65123, 60}, {65124, 50},
}};

// A dialog the dispatcher builds, runs and destroys itself.
int run_own_dialog(family& f, int template_id, const char* caption) {
    // The dialog's result goes back unchanged. The outline and check dialogs compare it with
    // ui::id_ok, while other callers ignore it.
    return RunModalWindow(template_id, QString::fromLatin1(caption), &f.window);
}

// Cancelling the prompt returns before boardcore is called, so neither the layers nor the history
// change.
void add_layer(family& f) {
    std::u16string name;
    if (!AskForText(f.text(u"get_num_or_str", u"AddLayer", u"Add Layer"), f.text(u"get_num_or_str", u"LayerName", u"LayerName:"),
                    name, u"LayName", &f.window, f.links.launchers.lookup))
        return;
    // The name goes whole, however long.
    const std::string gbk = WideToGbk(name);
    // The converted name is a local that lives until the call returns; c_str() must not be taken
    // from a temporary kept past its statement.
    f.core()._addLayer(f.work(), gbk.c_str(), 0);
    f.refresh_layers_and_history();
}

// Three outcomes: no address gives one message, an address that is not http or https gives
// another, and the rest goes to the open_url hook. Without a settings store the address stays
// empty and takes the first way.
void help_page(family& f) {
    std::string address;
    if (f.links.launchers.env) address = f.links.launchers.env->GetString("BOM_BOM", "Homepage", "");
    if (address.empty()) {
        f.box(QStringLiteral("No help page is set."), QStringLiteral("Help"));
        return;
    }
    // Strict parsing makes a malformed address an invalid QUrl instead of having Qt repair it, and
    // IsWebAddress then refuses it.
    const QUrl url(QString::fromStdU16String(GbkToWide(address)), QUrl::StrictMode);
    // A settings file from elsewhere could name a program or a local file.
    if (!IsWebAddress(url)) {
        f.box(QStringLiteral("The help page is not a web address: %1").arg(url.toString()), QStringLiteral("Help"));
        return;
    }
    if (f.links.open_url) f.links.open_url(url);
}

// Runs the download first and asks about the restart only when it succeeded. An answer other than
// yes leaves the program running, with the download already done.
void settings_download(family& f) {
    if (!f.links.download_settings) return;
    if (!f.links.download_settings()) {
        f.box(QString::fromStdU16String(f.text(u"DOVAMAIN", u"LOADCONFIGERROR", u"\u4e0b\u8f7d\u5931\u8d25")),
              QStringLiteral("error"));
        return;
    }
    const std::u16string question = f.text(u"DOVA_MAINWINDOW", u"restart", u"restart ?");
    const std::u16string caption = f.text(u"DOVA_MAINWINDOW", u"restartinfo", u"restart ?");
    if (ui::current_message_box().show(&f.window, QString::fromStdU16String(question), QString::fromStdU16String(caption),
                                       ui::box_buttons::yes_no) != ui::id_yes)
        return;
    // The save command goes out before the restart hook, so the restart is not asked for ahead of
    // it. With an empty hook the save is still issued.
    f.commands.DoCommand(save_command);
    if (f.links.launchers.restart) f.links.launchers.restart();
}

// The dialogs the dispatcher opens itself: OK on the outline dialogs
// refreshes the board.
void outline_dialog(family& f, int template_id, const char* caption) {
    if (run_own_dialog(f, template_id, caption) != ui::id_ok) return;
    f.commands.FullRefresh();
    f.tools().Redraw();
    // The focus returns to the board view so that keys pressed after the dialog go there again.
    f.window.FocusBoardView();
}

// The check dialogs end with OK only when their check ran and added layers.
void check_dialog(family& f, int template_id, const char* caption) {
    if (run_own_dialog(f, template_id, caption) != ui::id_ok) return;
    // Reached on OK only: dropping the history after a cancelled check would lose steps that could
    // still be undone.
    f.refresh_layers_and_history();
    f.tools().RedrawBoard();
}

// The dialog's result is ignored, so the settings are read again after Cancel too. They are read
// before the two refresh calls so that the drawing can use them.
void part_display_dialog(family& f) {
    run_own_dialog(f, 179, "Part display");
    if (f.links.load_part_display_settings) f.links.load_part_display_settings();
    f.commands.BoardRedraw();
    f.commands.FullRefresh();
}

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
// Bodies capture no window or dispatcher; they get both through the family argument.
const std::vector<std::pair<int32_t, body>>& rows() {
    static const std::vector<std::pair<int32_t, body>> table = [] {
        std::vector<std::pair<int32_t, body>> r = {
            {add_layer_command, add_layer},
            {add_text_panel_command, [](family& f) { f.launch().ShowAddTextPanel(); }},
            {60025, [](family& f) { outline_dialog(f, 153, "Add corner lines"); }},
            {60026, [](family& f) { outline_dialog(f, 154, "Add outline"); }},
            {edit_centre_command, [](family& f) { f.centre().OpenFromCommand(); }},
            {60033, [](family& f) { f.launch().ShowOneLayerPadTidyDialog(); }},
            {60034, [](family& f) { f.launch().ShowTwoLayerPadDialog(two_layer_subtract_mode); }},
            {60035, [](family& f) { f.launch().ShowTwoLayerPadDialog(two_layer_overlap_mode); }},
            {60036, [](family& f) { f.launch().ShowPadExpandDialog(); }},
            {60037, [](family& f) { f.launch().ShowLayerPadResizeDialog(); }},
            // The window clears the history itself once pads were found:
            // showing it changes nothing.
            {60039, [](family& f) { f.launch().ShowPadExtractionDialog(); }},
            // Only added layers, which boardcore cannot undo, end the history.
            {60042, [](family& f) {
                 // A check that reports false leaves the undo history as it was.
                 if (f.launch().RunClearanceCheck()) f.refresh_layers_and_history();
             }},
            {60046, [](family& f) {
                 // True only while the edit centre is open in its library layout; the open test
                 // comes first, so the layout is not asked of a closed one.
                 f.launch().ShowSelectByNameDialog(f.centre().is_open() &&
                                                   f.centre().layout() == edit_centre_layout::library);
             }},
            {60047, [](family& f) { run_own_dialog(f, 165, "Named objects"); }},
            {60048, [](family& f) { f.launch().SelectByStoredName(); }},
            {60049, [](family& f) { f.launch().OpenPadsFromImage({}); }},
            {60051, [](family& f) { f.launch().ShowProgramSettings(); }},
            {60054, [](family& f) { f.launch().EditShortcutKeys(); }},
            {60055, [](family& f) {
                 // The redraw and the layer list update follow however the viewer was closed.
                 run_own_dialog(f, 163, "D-code viewer");
                 f.tools().Redraw();
                 f.window.SyncLayerList();
             }},
            {60056, [](family& f) { f.launch().ShowShapeLibrary(); }},
            {help_page_command, help_page},
            {60060, [](family& f) { run_own_dialog(f, 156, "About"); }},
            {60080, [](family& f) {
                 // The layers are registered again after the step view call, but HistoryReset is
                 // not called here, unlike after added layers.
                 f.core()._set_step_view(f.work(), 0);
                 f.window.RegisterNewLayers();
             }},
            {60081, part_display_dialog},
            {62005, [](family& f) { check_dialog(f, 187, "Gap check of two layers"); }},
            {62006, [](family& f) { check_dialog(f, 188, "Pad style check"); }},
            {62108, [](family& f) { f.launch().ShowTextBlockGenerator(); }},
            {62109, [](family& f) { f.launch().ShowCutLinePadDialog(); }},
            {65109, [](family& f) { f.launch().ShowReferenceDesignatorList(); }},
            {80004, [](family& f) {
                 // The code is drawn over the selection's box.
                 if (!f.has_selection()) {
                     f.box(QString::fromStdU16String(f.text(u"CCDialog_add_qrcode", u"NOSELECTION",
                                                            u"Select the area of the QR code first")),
                           QStringLiteral("DOVA"));
                     return;
                 }
                 f.launch().ShowQrCodeDialog();
                 f.tools().RedrawBoard();
             }},
            {80005, [](family& f) { CallWindowSlot(f.launch().shape_library(), "AddSelectionToOpenLibrary"); }},
            {81017, [](family& f) { f.launch().ShowSafetyCheckOfSelection(); }},
            {81033, [](family& f) { f.launch().ShowLargePadOpeningsDialog(); }},
            {81035, [](family& f) { f.launch().ShowPathCutDialog(); }},
            {81037, [](family& f) { f.launch().ShowReadyPadsInfo(); }},
            {85035, [](family& f) { f.launch().ShowPadAlignDialog(); }},
            {90002, [](family& f) { f.launch().ShowPartNumbersFromSilk(); }},
            {90055, [](family& f) { f.launch().ShowLayerMergeWindow(90055, 1); }},
            {90056, [](family& f) { f.launch().ShowLayerMergeWindow(90056, 2); }},
            {90060, [](family& f) {
                 // Calling an empty std::function throws, so the optional hook is tested first.
                 // Its result is not used.
                 if (f.links.upload_settings) f.links.upload_settings();
             }},
            {settings_download_command, settings_download},
        };
        // The type is copied into the handler, so command 65101 calls SetSelectedLayerType(15) and
        // 65103 calls it with 25.
        for (const part_view_type& p : part_view_types)
            r.emplace_back(p.command, [type = p.type](family& f) { f.launch().SetSelectedLayerType(type); });
        // These ids share one body that passes the id on to the edit centre. 80004 and 80005 are
        // left out of the list because they have rows of their own above.
        for (int32_t id : {80001, 80002, 80003, 80006, 80007, 80008, 80009, 80010, 80011, 80012, 81008})
            r.emplace_back(id, [id](family& f) { f.centre().RunEditCentreCommand(id); });
        // The sort gives HandlerCommandIds its promised id order, whatever the order of the rows
        // above. Only the ids are compared, as std::function has no ordering.
        std::sort(r.begin(), r.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return r;
    }();
    return table;
}

}  // namespace

// For example 65103 gives 25, while 65105, which is not in the table, gives 0. No entry uses 0 as
// its type, so 0 clearly means "not a part-view command".
int32_t PartViewLayerType(int32_t command) {
    for (const part_view_type& p : part_view_types)
        if (p.command == command) return p.type;
    return 0;
}

// The host must be present as well, so a web scheme with nothing behind it is refused, as is a
// file address.
bool IsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

// The ids are copied once from the same table that AddHandlerCommands registers, so the two cannot
// drift apart.
const std::vector<int32_t>& HandlerCommandIds() {
    static const std::vector<int32_t> ids = [] {
        std::vector<int32_t> out;
        for (const auto& row : rows()) out.push_back(row.first);
        return out;
    }();
    return ids;
}

std::shared_ptr<handler_commands> AddHandlerCommands(command_dispatcher& commands, CdovaDlg& window,
                                                     handler_command_links links) {
    auto state = std::make_shared<handler_commands>();
    // The launcher links are not moved out here, because help_page, settings_download and the text
    // lookup read them again through the family.
    state->launchers = std::make_unique<dialog_launchers>(commands, window, links.launchers);
    // A copy, since the empty hooks are filled in below. Hooks the caller has set are kept.
    edit_centre_links centre = links.edit_centre;
    dialog_launchers* launchers = state->launchers.get();
    if (!centre.shape_library_shown)
        centre.shape_library_shown = [launchers] {
            // The library is looked up at each call, as it may be created or destroyed in between;
            // a missing one counts as not shown.
            return launchers->shape_library() != nullptr && launchers->shape_library()->isVisible();
        };
    if (!centre.destroy_shape_library) centre.destroy_shape_library = [launchers] { launchers->DestroyShapeLibrary(); };
    if (!centre.show_shape_library)
        centre.show_shape_library = [launchers] {
            if (QWidget* w = launchers->shape_library()) w->show();
        };
    state->edit_centre = std::make_unique<edit_centre_launch>(commands, window, std::move(centre));
    // links is moved only now, after its last use above. The family holds state, and each handler
    // holds the family.
    auto f = std::make_shared<family>(family{commands, window, std::move(links), state});
    // The hooks are matched by position, so their order must follow the fields of the hook
    // structure.
    window.SetLauncherHooks({[launchers](int32_t part) { launchers->SelectPartListRow(part); },
                             [launchers] { launchers->UpdatePadAlignCentres(); },
                             [centre = state->edit_centre.get()](double v) { centre->ShowSizeInEditCentre(v); },
                             [centre = state->edit_centre.get()](std::span<const host_primitive> records) {
                                 centre->LoadEditCentreObjects(records);
                             },
                             [centre = state->edit_centre.get()] { centre->DrawEditCentreObjects(); },
                             [launchers](double w, double h) { launchers->SetCharTemplateSize(w, h); }});
    // The handlers share one family and have their own copy of the body. They report update even
    // when the body stopped early, for example on a cancelled prompt.
    for (const auto& [id, run] : rows())
        commands.add_handler(id, [f, run = run](int32_t) {
            run(*f);
            return command_end::update;
        });
    return state;
}

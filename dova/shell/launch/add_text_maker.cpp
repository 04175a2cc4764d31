/*
 * Connects the text dialogs to the main window, the tool manager and the stored text values. The
 * links are made first and then given to the makers, which build a dialog when one is asked for.
 * The add-text panel and the stored values feed each other: a project read is shown in the panel,
 * and a change in the panel is written to the values. Removal empties the makers and drops the
 * read callback, which refers to the window.
 */
#include "shell/launch/add_text_maker.h"

#include <QApplication>

#include "dialogs/annotation/add_text_panel.h"
#include "dialogs/annotation/frame_text_dialog.h"
#include "dialogs/annotation/text_outline_placing.h"
#include "dialogs/annotation/text_template_settings.h"
#include "services/main_settings.h"
#include "services/progress_window.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/files/project_sections.h"
#include "shell/launch/ask_for_text.h"
#include "shell/window/main_window.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"

namespace {

// Turns stored values into the panel's form; values_of goes the other way, so a new field has to
// be added to both.
add_text_form form_of(const add_text_values& v) {
    add_text_form f;
    f.height_text = v.height;
    f.width_text = v.line_width;
    f.font_row = v.font_row;
    f.hollow = v.hollow != 0;
    f.text = v.text;
    return f;
}

add_text_values values_of(const add_text_form& f) {
    add_text_values v;
    v.height = f.height_text;
    v.line_width = f.width_text;
    v.font_row = f.font_row;
    // The flag is stored as 0 or 1. A stored 2 shows as hollow and comes back from the form as 1.
    v.hollow = f.hollow ? 1 : 0;
    v.text = f.text;
    return v;
}

}  // namespace

add_text_links WindowAddTextLinks(CdovaDlg& window, command_dispatcher& commands, const main_settings& settings,
                                  CIni* env, text_lookup lookup, std::function<std::string()> project_path) {
    add_text_links l;
    dova::tools::tool_manager& tools = commands.tools();
    l.core = &tools.boardcore();
    // Board and unit factor are looked up at each call, so the panel follows a change of either
    // while it stays open.
    l.work = [&window] { return window.Work(); };
    l.unit_factor = [&settings] { return settings.DisplayUnitFactor; };
    l.env = env;
    l.lookup = std::move(lookup);
    l.project_path = std::move(project_path);
    // The placing code gets a function for sending commands, so it needs no knowledge of the
    // dispatcher.
    l.place = [&tools, &commands](std::span<const host_primitive> records) {
        PlaceTextOutlines(tools, [&commands](int32_t id) { commands.DoCommand(id); }, records);
    };
    return l;
}

void AddAddTextDialogs(add_text_links links, CdovaDlg& window) {
    ui::dialogs().add_modeless(CDialog_addtext::template_id, [links](QWidget* parent) -> QWidget* {
        auto* panel = new CDialog_addtext(links, parent);
        add_text_settings& kept = AddTextSettings();
        // Values a project brought before the panel existed win over the slot's.
        if (kept.exists()) panel->ShowForm(form_of(kept.values()));
        else kept.create() = values_of(panel->Form());
        // Set after the first fill, so showing the kept values above does not come back through
        // this function.
        panel->valuesChanged = [](const add_text_form& f) { AddTextSettings().create() = values_of(f); };
        return panel;
    });
    // Looks the panel up at the time of the read. If none is open, or the slot holds another kind
    // of widget, the cast gives null and the values wait for the next panel to be made.
    AddTextSettings().on_read = [&window] {
        if (auto* panel = qobject_cast<CDialog_addtext*>(window.FloatingPanels().add_text.data()))
            panel->ShowForm(form_of(AddTextSettings().values()));
    };
    ui::dialogs().add(c_dlg_addtext_ex2::template_id, [lookup = links.lookup](QWidget* parent) -> int {
        TextTemplateSet& set = TextTemplates();
        // Loaded before the dialog is built, on every opening, because the dialog edits this
        // shared set.
        set.Load();
        auto ask = [parent, lookup](std::u16string_view caption, std::u16string_view prompt, std::u16string& name) {
            return AskForText(caption, prompt, name, u"", parent, lookup);
        };
        c_dlg_addtext_ex2 dialog(text_template_settings_edit(set), ask, lookup, parent);
        return ui::current_modal_runner().run(dialog);
    });
}

void AddFrameTextDialog(add_text_links links, dova::tools::tool_manager& tools) {
    // The launcher runs the dialog and refills the layer list after it.
    ui::dialogs().add_modeless(c_dlg_addtext_ex::template_id, [links = std::move(links), &tools](QWidget* parent) {
        dova::dialogs::annotation::frame_text_links l;
        // A copy, not a move: the maker keeps its links for the next dialog it builds.
        l.text = links;
        l.tools = &tools;
        l.progress = &ProgressCallback;
        l.show_message = [parent](const std::u16string& message) {
            ui::current_message_box().show(parent, QString::fromStdU16String(message),
                                           QApplication::applicationDisplayName(), ui::box_buttons::ok);
        };
        return static_cast<QWidget*>(new c_dlg_addtext_ex(std::move(l), parent));
    });
}

void RemoveAddTextDialogs() {
    ui::dialogs().add_modeless(CDialog_addtext::template_id, {});
    ui::dialogs().add(c_dlg_addtext_ex2::template_id, {});
    ui::dialogs().add_modeless(c_dlg_addtext_ex::template_id, {});
    // The callback holds a reference to the window and must not outlive it.
    AddTextSettings().on_read = {};
}

#include "shell/output/gerber_output.h"

#include <QApplication>
#include <QString>

#include <array>
#include <cstdio>
#include <optional>

#include "fs/fs.h"
#include "services/gbk_text.h"
#include "services/main_settings.h"
#include "shell/output/export_names.h"
#include "shell/output/gerber_coords.h"
#include "shell/output/gerber_out_settings.h"
#include "shell/files/import_file_list.h"
#include "shell/output/info_popup.h"
#include "shell/files/project_slots.h"
#include "text/text.h"
#include "ui/seams.h"

namespace {

constexpr int32_t one_file_mode = 3;
constexpr int32_t all_layers = -1;
// The layer export dialog's form has room for this many choices beyond the
// layers.
constexpr int32_t spare_choices = 5;
// _pcb_modify's query type: answers the modified flag without changing it.
constexpr int32_t modified_query = 0;

layer_export_form* pending_form = nullptr;

// The form is reachable by the dialog's maker only while the dialog runs.
class pending_scope {
public:
    explicit pending_scope(layer_export_form& form) : previous_(pending_form) { pending_form = &form; }
    ~pending_scope() { pending_form = previous_; }
    pending_scope(const pending_scope&) = delete;
    pending_scope& operator=(const pending_scope&) = delete;

private:
    layer_export_form* previous_;
};

// The wait cursor for the length of a loop, taken back on every way out.
class wait_cursor {
public:
    wait_cursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~wait_cursor() { QApplication::restoreOverrideCursor(); }
    wait_cursor(const wait_cursor&) = delete;
    wait_cursor& operator=(const wait_cursor&) = delete;
};

QString q(std::u16string_view s) { return QString::fromStdU16String(std::u16string(s)); }

// Writes one file behind the progress strip; false when boardcore did not,
// after the failure pop-up unless the user stopped it (nothing was written
// then, an earlier file stays, and the command ends without a message).
bool write_gerber(const export_steps& s, int32_t layer, gerber_out_record& record, int32_t oblong, int32_t mode) {
    const std::optional<int32_t> result = s.WriteAsLongWork(u"Save gbr", [&] {
        return s.core()._si_out_gbr(s.work(), layer, record.params(), oblong, &FormatGerberPoint, mode);
    });
    if (!result) return false;
    if (*result != 0) return true;
    ShowInfoPopup("gbr error", "Out Put gerber file error!");
    return false;
}

// The text of the board's text layer beside the written files, when the
// option asks for it, then the success box.
void finish_output(const export_steps& s, const export_links& l, const std::string& text_path) {
    const std::u16string caption = s.text(u"DOVA_MAINWINDOW", u"ERROR5gbr_2", u"\u63d0\u793a");
    if (l.main && l.main->g_out_txt_togbrfolder != 0) {
        const char* layer_text = s.core()._get_text_add_ontxtlay(s.work());
        std::string text = layer_text ? layer_text : "";
        RemoveCarriageReturns(text);
        if (!text.empty() &&
            !dova::platform::save_file_atomically(dova::platform::path_from_gbk(text_path), CrLfLines(text)))
            s.ShowBox(s.text(u"DOVA_MAINWINDOW", u"ERROR5gbr_1x", u"Write file \"info.txt\" error !"), caption);
    }
    s.ShowBox(s.text(u"DOVA_MAINWINDOW", u"ERROR5gbr_1", u"\u6210\u529f\u8f93\u51fagbr!"), caption);
}

gerber_output_format output_format(const export_links& l) {
    return ReadGerberOutputFormat(*l.settings, l.main ? l.main->g_nocode_expgbr : 0);
}

void export_selection(const export_steps& s, const export_links& l, const std::string& extension) {
    std::array<int32_t, 4> counts{};  // flashes, traces, texts, parts
    s.core()._EDIT_sellectObjectNums(s.work(), counts.data());
    if (counts[0] + counts[1] < 1) return;

    const std::u16string title = s.text(u"OnTlBnSgbrgbr", u"save", u"\u9009\u62e9\u8f93\u51fa\u5230gerber");
    const std::u16string ext = GbkToWide(extension);
    const std::string project = l.project_path ? l.project_path() : std::string();
    const std::string chosen = s.ChooseSaveFile(WideToGbk(title), u"All Files(*" + ext + u")", u"*" + ext,
                                                GetProjectFileTitle(project));
    if (chosen.empty()) return;
    const std::string path = WithExtension(chosen, extension);
    // A name with a typed extension other than the output's would give the
    // text file the output's own name.
    std::string text_path = OutputTextPath(path);
    if (text_path == path) text_path += ".txt";
    gerber_out_record record(path, output_format(l));
    if (!s.MayWrite(path, chosen)) return;
    s.RememberSaveFolder(path);
    if (!write_gerber(s, all_layers, record, 0, one_file_mode)) return;
    if (l.focus_board_view) l.focus_board_view();
    finish_output(s, l, text_path);
}

// The file a chosen layer is written to, or nothing after a box naming the
// layer when its name cannot be a file in the folder.
std::optional<std::string> layer_output_path(const export_steps& s, const std::string& folder,
                                             const std::u16string& name, const std::string& extension) {
    const std::optional<std::u16string> file = LayerFileName(name);
    std::optional<std::string> gbk = file ? dova::platform::utf16_to_gbk_exact(*file) : std::nullopt;
    if (gbk) {
        std::string path = WithExtension(folder + *gbk, extension);
        const std::string inside = path.substr(folder.size());
        if (dova::platform::path_inside(dova::platform::path_from_gbk(folder),
                                        dova::platform::path_from_gbk(inside).string()))
            return path;
    }
    s.ShowBox(u"Layer \"" + name + u"\" is not written: its name cannot be a file name in the chosen folder.",
              u"gbr error");
    return std::nullopt;
}

void export_chosen_layers(int32_t mode, const export_steps& s, const export_links& l, const std::string& extension) {
    const int32_t count = s.layer_count();
    layer_export_form form;
    form.layer_count = count;
    form.choices.assign(static_cast<std::size_t>(count + spare_choices), 0);
    {
        const pending_scope scope(form);
        // The dialog translates its own caption; this one names it while it has no maker.
        if (ui::dialogs().run(layer_export_template_id, QStringLiteral("Export layers to Gerber"), l.parent) !=
            ui::id_ok)
            return;
    }
    std::optional<std::string> folder = dova::platform::utf16_to_gbk_exact(form.folder);
    if (!folder || folder->empty()) {
        s.ShowBox(u"The folder \"" + form.folder + u"\" cannot take the Gerber files.", u"gbr error");
        return;
    }
    if (folder->back() != '/' && folder->back() != '\\') *folder += '/';
    const gerber_output_format format = output_format(l);
    bool written = false;
    {
        const wait_cursor busy;
        for (int32_t i = 0; i < count; ++i) {
            const auto at = static_cast<std::size_t>(i);
            if (at >= form.choices.size() || form.choices[at] == 0) continue;
            const std::u16string name = at < form.names.size() ? form.names[at] : std::u16string();
            const std::optional<std::string> path = layer_output_path(s, *folder, name, extension);
            if (!path) continue;
            // No dialog confirmed these names.
            if (FileExistsCp936(*path) && !s.AskOverwrite(*path)) continue;
            s.RememberSaveFolder(*path);
            gerber_out_record record(*path, format);
            if (!write_gerber(s, i, record, GerberOblongFlag(*l.settings, i), mode)) return;
            written = true;
        }
    }
    if (written) finish_output(s, l, *folder + "info.txt");
}

}  // namespace

layer_export_form* PendingLayerExportForm() { return pending_form; }

void ExportLayersToGerber(int32_t mode, const export_links& links) {
    const export_steps s(links);
    if (s.layer_count() <= 0 || !links.settings) return;
    const std::string extension =
        ExtensionFromSaveName(links.settings->GetString("OnTlBnSgbrgbr", "saveexname", ".gbr"));
    if (mode == one_file_mode) export_selection(s, links, extension);
    else export_chosen_layers(mode, s, links, extension);
}

bool AskClearBoard(const BoardcoreExportTable& core, void* work, int32_t layer_count, QWidget* parent,
                   const text_lookup& lookup) {
    if (core._pcb_modify(work, modified_query) == 0 || layer_count <= 0) return true;
    const std::u16string text =
        LookupText(lookup, u"DOVA_NEW", u"CLEAR", u"Clearing memory ?  (All data will be erased)");
    return ui::current_message_box().show(parent, q(text), QStringLiteral("Clear"), ui::box_buttons::ok_cancel) ==
           ui::id_ok;
}

void OpenProjectRoute(const std::string& path, const export_links& links, const std::function<void()>& redraw,
                      const std::function<void(const std::string&)>& open_project) {
    if (!open_project) {
        std::printf("no project road yet: %s\n", path.c_str());
        return;
    }
    const export_steps s(links);
    void* const work = s.work();
    if (OnlyEmptyPadLayers(s.core(), work)) {
        s.core()._clear(work);
        if (links.refresh_layer_panel) links.refresh_layer_panel();
    }
    if (s.layer_count() > 0) {
        if (!AskClearBoard(s.core(), work, s.layer_count(), links.parent, links.lookup)) return;
        s.core()._clear(work);
        if (links.refresh_layer_panel) links.refresh_layer_panel();
        if (redraw) redraw();
    }
    open_project(path);
}

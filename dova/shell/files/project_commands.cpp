#include "shell/files/project_commands.h"

#include <QString>

#include <array>
#include <memory>
#include <span>

#include "dialogs/layers/folder_memory.h"
#include "services/file_services.h"
#include "services/gbk_text.h"
#include "services/progress_window.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/commands/command_routines.h"
#include "shell/files/dxf_open.h"
#include "shell/output/export_names.h"
#include "shell/files/import_file_list.h"
#include "shell/output/info_popup.h"
#include "shell/files/odb_step_choice.h"
#include "shell/files/open_files.h"
#include "shell/files/project_sections.h"
#include "shell/files/project_slots.h"
#include "process/output_capture.h"
#include "ui/seams.h"

namespace {

constexpr int32_t modified_clear = 1;
constexpr char project_extension[] = ".dova";
constexpr std::size_t extension_dot_from_end = 5;

// Runs an optional step.
void run(const std::function<void()>& step) {
    if (step) step();
}
bool ask(const std::function<bool()>& question) { return question && question(); }

void* work_of(const project_links& l) { return l.work ? l.work() : nullptr; }
int32_t layers_of(const project_links& l) { return l.layer_count ? l.layer_count() : 0; }

QString q(std::u16string_view text) { return QString::fromStdU16String(std::u16string(text)); }
QString q_gbk(std::string_view gbk) { return QString::fromStdU16String(GbkToWide(gbk)); }

// A dialog's chosen folder becomes the last read folder.
void remember_folder(const project_links& l, const std::string& path) {
    if (!l.folders || path.empty()) return;
    const std::u16string wide = GbkToWide(path);
    const std::size_t sep = wide.find_last_of(u"/\\");
    l.folders->SetLastReadPathW(sep == std::u16string::npos ? std::u16string() : wide.substr(0, sep == 0 ? 1 : sep));
}

// The open dialog of one import: the chosen path, empty when cancelled.
std::string choose_file(const project_links& l, std::string_view title, std::span<const ui::file_filter> filter) {
    const std::string start = l.folders ? l.folders->GetLastReadPath() : std::string();
    std::string chosen;
    if (ShowOpenFileDialog(l.parent, title, start, filter, chosen) <= 0) return {};
    remember_folder(l, chosen);
    return chosen;
}

std::string choose_one(const project_links& l, std::string_view title, std::u16string description,
                       std::u16string pattern) {
    const std::array<ui::file_filter, 1> filter{ui::file_filter{std::move(description), std::move(pattern)}};
    return choose_file(l, title, filter);
}

// The path, and below it why the reader refused the file when it said so
// on the standard output.
// The path, and below it what the reader said on its lines starting with
// reader (its name and a colon), in a box of the kind ("error", "warning").
void path_box(const std::string& path, const std::string& said, const char* reader, const QString& kind) {
    QString text = q_gbk(path);
    const std::string why = dova::platform::lines_with_prefix(said, {reader});
    if (!why.empty()) text += QLatin1Char('\n') + q_gbk(why);
    ui::current_message_box().show(nullptr, text, kind, ui::box_buttons::ok);
}

void path_error(const std::string& path, const std::string& said = {}, const char* reader = "odbimport:") {
    path_box(path, said, reader, QStringLiteral("error"));
}

// Empties a board with layers for a file that replaces it. False (nothing
// changed) when the user keeps his board.
bool clear_for_read(const project_links& l, bool with_overlays) {
    if (layers_of(l) <= 0) return true;
    if (!ask(l.ask_clear_board)) return false;
    void* const work = work_of(l);
    l.core->_clear(work);
    if (!with_overlays) l.core->_pcb_modify(work, modified_clear);
    run(l.refresh_layer_panel);
    if (with_overlays) {
        run(l.board_redraw);
        run(l.tools_redraw);
        run(l.sync_layer_list);
    } else {
        run(l.redraw_board);
    }
    run(l.tool_cancel);
    return true;
}

bool save_to(const project_links& l, const std::string& path) {
    void* const work = work_of(l);
    if (l.core->_saveLLHfile(work, path.c_str(), 0, &WriteTextSettingsSection) != 0) {
        ShowInfoPopup("error", "file error!");
        return false;
    }
    ui::current_message_box().show(l.parent, QStringLiteral("SAVED!"), QStringLiteral("OK"), ui::box_buttons::ok);
    l.core->_pcb_modify(work, modified_clear);
    return true;
}

void save_as(const project_links& l) {
    if (!CheckSaveAllowed(l) || layers_of(l) <= 0) return;
    const std::array<ui::file_filter, 2> filter{ui::file_filter{u"dova Files(*.dova)", u"*.dova"},
                                                ui::file_filter{u"All Files(*.*)", u"*.*"}};
    const std::string start = l.folders ? l.folders->GetLastReadPath() : std::string();
    const std::string title = GetProjectFileTitle(l.project_path ? l.project_path() : std::string());
    std::string chosen;
    if (ShowSaveFileDialog(l.parent, "Save dova", start, filter, chosen, title) <= 0 || chosen.empty()) return;
    remember_folder(l, chosen);
    const std::string path = ProjectSavePath(chosen);
    // The dialog confirmed only the name it showed.
    if (path != chosen && FileExistsCp936(path)) {
        const QString caption = q(LookupText(l.lookup, u"DOVA_MAINWINDOW", u"saveERR_2", u"Overwrite ?"));
        if (ui::current_message_box().show(l.parent, q_gbk(path), caption, ui::box_buttons::yes_no) != ui::id_yes)
            return;
    }
    // The project takes the new name only once it is written there: a
    // failed save keeps the old name, title and modified state.
    if (save_to(l, path) && l.set_project_title) l.set_project_title(path);
}

void save(const project_links& l) {
    if (!CheckSaveAllowed(l)) return;
    const std::string path = l.project_path ? l.project_path() : std::string();
    if (path.empty()) {
        save_as(l);
        return;
    }
    save_to(l, path);
}

void new_project(const project_links& l) {
    if (layers_of(l) <= 0 || !ask(l.ask_clear_board)) return;
    void* const work = work_of(l);
    if (l.set_project_title) l.set_project_title("");
    l.core->_clear(work);
    l.core->_pcb_modify(work, modified_clear);
    if (!ask(l.add_polarity)) run(l.press_add_polarity);
    run(l.refresh_layer_panel);
    run(l.board_redraw);
    run(l.tools_redraw);
    run(l.sync_layer_list);
    run(l.tool_cancel);
}

command_end open_project(const project_links& l) {
    const std::string path = choose_one(l, "Open dova", u"dova Files", u"*.dova");
    if (path.empty() || !clear_for_read(l, false)) return command_end::update;
    OpenProjectFile(path, l);
    l.core->_pcb_modify(work_of(l), modified_clear);
    return command_end::update;
}

void open_recent(int32_t id, const project_links& l) {
    const std::vector<std::string> recent = l.recent_projects ? l.recent_projects() : std::vector<std::string>{};
    const auto index = static_cast<std::size_t>(id - first_recent_project_command);
    if (index >= recent.size() || recent[index].empty()) return;
    const std::string path = recent[index];
    if (!clear_for_read(l, true)) return;
    remember_folder(l, path);
    OpenProjectFile(path, l);
}

command_end open_queued_project(const project_links& l) {
    const std::string path = open_project_path();
    if (path.empty()) return command_end::update;
    if (!clear_for_read(l, false)) return command_end::skip_update;
    remember_folder(l, path);
    OpenProjectFile(path, l);
    l.core->_pcb_modify(work_of(l), modified_clear);
    return command_end::update;
}

void after_import(const project_links& l) {
    l.core->_drawHome(work_of(l));
    run(l.refresh_layer_panel);
    run(l.history_reset);
    run(l.redraw_board);
}

// The job read last is read again (another of its steps: a panel after its
// board) into a board that still holds the steps it gave: the read adds its
// step to them, since a panel's copies are made from the steps held.
bool adds_a_step(const project_links& l, const std::string& path, const std::string& last_job) {
    if (last_job.empty() || path != last_job || !l.core->_get_step_names) return false;
    const char* const* names = l.core->_get_step_names(work_of(l));
    return names && names[0];
}

command_end import_odb(const project_links& l, std::string& last_job) {
    const std::array<ui::file_filter, 2> filter{ui::file_filter{u"odb++ All Files(*.*)", u"*.*"},
                                                ui::file_filter{u"Files(*.tgz)", u"*.tgz"}};
    const std::string path = choose_file(l, "Open odb++", filter);
    if (path.empty()) return command_end::update;
    if (!adds_a_step(l, path, last_job) && !clear_for_read(l, false)) return command_end::skip_update;
    // The board read replaces the project's: a Save must ask for a new name.
    if (l.set_project_title) l.set_project_title(std::string());
    ShowProgressWindow();
    SetProgressTitle(u"Load ...");
    SetProgressItemText(path.c_str());
    TakeOdbStepRefusal();  // a refusal of an earlier read is not this one's
    dova::platform::output_capture capture;
    const int32_t result = l.core->_readGerbData(work_of(l), path.c_str(), ProgressCallback, odb_read_type,
                                                 reinterpret_cast<void*>(&ChooseOdbStep));
    const std::string said = capture.finish();
    const bool refused = TakeOdbStepRefusal();
    last_job = result != 0 ? path : std::string();
    ResetProgress();
    after_import(l);
    l.core->_pcb_modify(work_of(l), modified_clear);
    if (result == 0 && !refused) path_error(path, said);
    return command_end::update;
}

void import_ipc2581(const project_links& l) {
    const std::string path = choose_one(l, "Open 2581", u"2581 Files(*.*;*.*)", u"*.*;*.*");
    if (path.empty()) return;
    int32_t option = 0;
    dova::platform::output_capture capture;
    const int32_t result =
        l.core->_readGerbData(work_of(l), path.c_str(), ProgressCallback, ipc2581_read_type, &option);
    const std::string said = capture.finish();
    after_import(l);
    // The board keeps no path: a Save must not write over the imported file.
    l.core->_pcb_modify(work_of(l), modified_clear);
    constexpr const char* reader = "ipcimport:";
    if (result == 0) path_error(path, said, reader);
    // Elements passed over (values that cannot be placed): the board is read
    // without them, and the user is told which, after the refresh.
    else if (!dova::platform::lines_with_prefix(said, {reader}).empty())
        path_box(path, said, reader, QStringLiteral("warning"));
}

// kind: the format's name in the failure pop-up ("lmd", "stc", "tcm").
void import_laser_job(int32_t op, std::string_view kind, const std::string& path, const project_links& l) {
    void* const work = work_of(l);
    const int32_t result = l.core->_select_test(work, op, path.c_str(), nullptr, 0, 0, nullptr);
    l.core->_drawHome(work);
    run(l.refresh_layer_panel);
    run(l.history_reset);
    run(l.board_redraw);
    run(l.tools_redraw);
    run(l.sync_layer_list);
    // After the refresh, so that the user sees what was read and then that
    // it is not the whole job (or that the file was not read at all).
    if (result != 0)
        ShowInfoPopup(std::string(kind) + " error", "Read " + std::string(kind) + " file error!");
}

struct laser_import {
    int32_t command;
    const char* title;
    const char16_t* description;
    const char16_t* pattern;
    void (*import)(const std::string&, const project_links&);
};

constexpr laser_import laser_imports[] = {
    {import_lmd_command, "Open lmd", u"lmd Files(*.lmd)", u"*.lmd", &ImportLmdJob},
    {import_stc_command, "Open stc", u"stc Files(*.stc)", u"*.stc", &ImportStcJob},
    {import_tcm_command, "Open tcm", u"tcm Files(*.tcm)", u"*.tcm", &ImportTcmJob},
};

}  // namespace

bool CheckSaveAllowed(const project_links& l) {
    const char16_t* text = nullptr;
    if (ask(l.shape_library_visible)) text = u"save error! Exit ShapeLibrary First! 请先退出元件库窗口！";
    else if (ask(l.edit_centre_open)) text = u"save error! 请先退出编辑中心！";
    if (!text) return true;
    ui::current_message_box().show(l.parent, q(text), QStringLiteral("error"), ui::box_buttons::ok);
    return false;
}

void OpenProjectFile(const std::string& path, const project_links& l) {
    void* const work = work_of(l);
    const int32_t result = l.core->_readLLHfile(work, path.c_str(), 0, 0, &ReadBomOrTextSection);
    if (l.set_project_title) l.set_project_title(result == 0 ? path : std::string());
    if (result != 0)
        ui::current_message_box().show(l.parent, QStringLiteral("Cannot read project\n") + q_gbk(path),
                                       QStringLiteral("error"), ui::box_buttons::ok);
    l.core->_drawHome(work);
    // The project's colours stay.
    if (l.set_recolour_new_layers) l.set_recolour_new_layers(false);
    run(l.refresh_layer_panel);
    if (l.set_recolour_new_layers) l.set_recolour_new_layers(true);
    run(l.history_reset);
    run(l.board_redraw);
    run(l.tools_redraw);
    run(l.sync_layer_list);
}

void ImportLmdJob(const std::string& path, const project_links& l) { import_laser_job(lmd_import_op, "lmd", path, l); }
void ImportStcJob(const std::string& path, const project_links& l) { import_laser_job(stc_import_op, "stc", path, l); }
void ImportTcmJob(const std::string& path, const project_links& l) { import_laser_job(tcm_import_op, "tcm", path, l); }

std::string ProjectSavePath(const std::string& chosen) {
    // Characters, not bytes: a code page 936 name may hold two-byte ones.
    const std::u16string wide = GbkToWide(chosen);
    if (wide.size() >= extension_dot_from_end && wide[wide.size() - extension_dot_from_end] == u'.') return chosen;
    return chosen + project_extension;
}

void AddProjectCommands(command_dispatcher& commands, project_links links) {
    const auto l = std::make_shared<const project_links>(std::move(links));
    const auto add = [&commands, l](int32_t id, void (*body)(const project_links&)) {
        commands.add_handler(id, [body, l](int32_t) {
            body(*l);
            return command_end::update;
        });
    };
    add(new_project_command, &new_project);
    add(save_project_command, &save);
    add(save_project_as_command, &save_as);
    add(import_ipc2581_command, &import_ipc2581);
    commands.add_handler(open_project_command, [l](int32_t) { return open_project(*l); });
    commands.add_handler(open_queued_project_command, [l](int32_t) { return open_queued_project(*l); });
    commands.add_handler(import_odb_command,
                         [l, last_job = std::make_shared<std::string>()](int32_t) { return import_odb(*l, *last_job); });
    for (int32_t id = first_recent_project_command; id <= last_recent_project_command; ++id)
        commands.add_handler(id, [l](int32_t chosen) {
            open_recent(chosen, *l);
            return command_end::update;
        });
    commands.add_handler(import_dxf_command, [l](int32_t) {
        const std::string path = choose_one(*l, "Open dxf", u"dxf Files(*.dxf; *.dwg) ", u" *.dxf; *.dwg ");
        if (!path.empty()) OpenDxfFile(path, *l);
        return command_end::update;
    });
    for (const laser_import& job : laser_imports)
        commands.add_handler(job.command, [l, &job](int32_t) {
            const std::string path = choose_one(*l, job.title, job.description, job.pattern);
            if (!path.empty()) job.import(path, *l);
            return command_end::update;
        });
}

void FillImportRoutes(import_route_table& routes, const project_links& links) {
    const auto l = std::make_shared<const project_links>(links);
    routes.set(import_route::project, [l](const std::string& path) {
        // Two empty pad layers are no work of the user's: they go without a word.
        if (OnlyEmptyPadLayers(*l->core, work_of(*l))) {
            l->core->_clear(work_of(*l));
            run(l->refresh_layer_panel);
        }
        if (!clear_for_read(*l, false)) return;
        OpenProjectFile(path, *l);
    });
    routes.set(import_route::dxf, [l](const std::string& path) { OpenDxfFile(path, *l); });
    routes.set(import_route::lmd_job, [l](const std::string& path) { ImportLmdJob(path, *l); });
    routes.set(import_route::stc_job, [l](const std::string& path) { ImportStcJob(path, *l); });
    routes.set(import_route::tcm_job, [l](const std::string& path) { ImportTcmJob(path, *l); });
}

/*
 * Steps run around the main window when the program starts, restarts or exits, written as free
 * functions that keep no state between calls. SetUpMainWindowBoard makes the first work through
 * CreateProjectWorks, hands it to the window and ends with FinishBoardSetup. The exit and restart
 * functions first ask a gate, a callback or the window itself, and go no further when it refuses.
 * Callbacks are tested before use, so an empty one is allowed.
 */
#include "shell/startup/startup.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#include "shell/window/main_window.h"
#include "shell/window/toolbar_toggle.h"
#include "ui/seams.h"

void* NewProjectWork(const BoardcoreExportTable& core, int32_t screen_side, const dova::env_color_table& host) {
    int32_t status = 0;
    return core._ssgetWorkO2(screen_side, screen_side, &status, &host, host.entries.at(100));
}

// Makes one work only. With menus for slots 0 and 2, both get the name but just work[0] gets the
// pointer. Without a menu for slot 0 the pointer is stored nowhere here, so the caller must keep
// the returned one.
void* CreateProjectWorks(const BoardcoreExportTable& core, const menu_bar_places& places, int32_t screen_side,
                         const dova::env_color_table& host, project_slots& projects) {
    for (std::size_t i = 0; i < projects.work.size(); ++i)
        if (places.slot_menus[i] != nullptr) projects.names[i] = "empty project";
    void* const current = NewProjectWork(core, screen_side, host);
    if (places.slot_menus[0] != nullptr) projects.work[0] = current;
    return current;
}

void FinishBoardSetup(const BoardcoreExportTable& core, void* work) {
    core._setDrawPart(work, 1, 1);
    core._setDrawPart(work, 0, 0);
    core._pcb_modify(work, 1);
}

const char* UnitSettingText(int32_t unit) {
    switch (unit) {
        case 0: return "Inch";
        case 1: return "mil";
        case 2: return "mm";
        // An unknown unit gives an empty text, not null, so the result can be used as a string
        // unchecked.
        default: return "";
    }
}

void OpenQueuedFilesLater(QWidget& window, std::vector<std::filesystem::path> files,
                          std::function<void(const std::vector<std::filesystem::path>&)> opener) {
    // At the loop's first turn, not after a wait: the read runs on its own
    // thread while the window thread shows and paints the window, so the
    // window's first paint and the files' reading overlap rather than the
    // reading waiting for an idle tick.
    QTimer::singleShot(0, &window, [files = std::move(files), opener = std::move(opener)] {
        // The lambda owns the files and the opener, since this function has returned by the time
        // it runs. With the window as context, Qt drops the call if the window is destroyed first.
        if (!files.empty() && opener) opener(files);
    });
}

// True means the exit may go on.
bool AskSaveOnExit(const BoardcoreExportTable& core, void* work, QWidget* owner, language_table& texts,
                   const std::function<void()>& save) {
    if (core._pcb_modify(work, 0) == 0) return true;
    const std::u16string text = texts.GetString(u"DOVA_NEW", u"CLOSEmodify", u"Save before exiting ?");
    const int answer = ui::current_message_box().show(owner, QString::fromStdU16String(text), QStringLiteral("Exit"),
                                                      ui::box_buttons::yes_no_cancel);
    if (answer == ui::id_no) return true;
    // Any answer but yes or no counts as cancel and keeps the program open.
    if (answer != ui::id_yes) return false;
    if (save) save();
    // Asked again after saving: if the work still counts as modified, because the save was given
    // up or no save was passed, the exit is refused.
    return core._pcb_modify(work, 0) == 0;
}

void ExitNow(const std::function<bool()>& may_exit, const std::function<void(int)>& end) {
    if (may_exit && !may_exit()) return;
    if (end) end(0);
}

bool RestartProgram(QWidget& window, const std::function<bool()>& start) {
    // close() returns false when the window refuses to close; no second copy is started then.
    if (!window.close()) return false;
    if (start) return start();
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
}

bool ReportBindingFailure(const boardcore_bind_result& result, QWidget* owner) {
    if (result.code == boardcore_bound) return true;
    QString text = QStringLiteral("boardcore.so cannot be used");
    if (!result.library_error.empty()) text += QStringLiteral(":\n") + QString::fromStdString(result.library_error);
    if (!result.missing_required.empty()) {
        text += QStringLiteral("\nmissing entries:");
        // A string view need not end in a null, so its length is passed along.
        for (std::string_view name : result.missing_required)
            text += QStringLiteral(" ") + QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    }
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    ui::current_message_box().show(owner, text, QStringLiteral("DOVA ERROR!"), ui::box_buttons::ok);
    return false;
}

void RestoreViewTips(CIni& settings, definition_records& records, dova::tools::tool_host& host,
                     const std::function<void(int32_t)>& run) {
    // The optional button is tested here, before it is dereferenced below.
    if (settings.GetInt("DOVA_MAIN", "VIEW_TIP", 0) == 0 || !records.view_tips_button) return;
    const int32_t command = ApplyToolbarToggleRules(records.button(*records.view_tips_button), host);
    if (run) run(command);
}

void CheckViewSizeChange(CIni& settings, int32_t view_width, int32_t view_height) {
    std::printf("IMAGE:%d %d\r\n", view_width, view_height);
    const int stored_w = settings.GetInt("DOVA_MAIN", "SCREENPIXW", 0);
    const int stored_h = settings.GetInt("DOVA_MAIN", "SCREENPIXH", 0);
    // A missing key reads as 0, so a first run with a real view size counts as a change. One
    // differing side is enough: 1920x1080 stored and 1920x1040 now rewrites both.
    if (stored_w == view_width && stored_h == view_height) return;
    settings.WriteInt("DOVA_MAIN", "SCREENPIXW", view_width);
    settings.WriteInt("DOVA_MAIN", "SCREENPIXH", view_height);
    // Positions kept for the old size would put dialogs off screen: forget them all.
    settings.RemoveSection("all_win_pos");
    settings.Save();
}

void* SetUpMainWindowBoard(const BoardcoreExportTable& core, CdovaDlg& window, int32_t polygon_offset_type,
                           int32_t screen_side, const dova::env_color_table& host, project_slots& projects,
                           const std::function<void()>& before_part_drawing) {
    core._give_pol_ofst_tp(polygon_offset_type);
    void* current = CreateProjectWorks(core, window.MenuPlaces(), screen_side, host, projects);
    // The window gets its work before it is marked ready and laid out.
    window.SetWork(current);
    window.SetWindowReady(true);
    window.LayoutAll();
    if (before_part_drawing) before_part_drawing();
    FinishBoardSetup(core, current);
    return current;
}

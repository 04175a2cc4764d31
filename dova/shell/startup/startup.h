#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/boardcore_api.h"
#include "common/host_settings.h"
#include "services/language_table.h"
#include "services/library_bindings.h"
#include "shell/window/main_menus.h"
#include "tools/tool_host.h"

class CdovaDlg;
class QWidget;

// The five project projects: each has its own work object and name once the
// menu holds its item.
struct project_slots {
    std::array<void*, 5> work{};
    std::array<std::string, 5> names{};  // code page 936
    std::string path;  // the current project's file, code page 936; empty when unnamed
};

// The work object of one slot (or of the board outside every slot):
// drawing targets square with the screen side.
void* NewProjectWork(const BoardcoreExportTable& core, int32_t screen_side, const dova::env_color_table& host);

// Names every slot whose menu item exists "empty project" and creates the
// current work object: slot 0's, or one made outside every slot when slot 0
// has no item. The other slots' work objects, each with a canvas of the
// screen side, are made when a slot is first switched to.
void* CreateProjectWorks(const BoardcoreExportTable& core, const menu_bar_places& places, int32_t screen_side,
                         const dova::env_color_table& host, project_slots& projects);

// The board steps that end the main window's set-up: part drawing on for
// switch type 1, off for type 0, and the board marked unmodified.
void FinishBoardSetup(const BoardcoreExportTable& core, void* work);

// The unit button text of the unit setting: 0 "Inch", 1 "mil", 2 "mm".
const char* UnitSettingText(int32_t unit);

// Opens the queued files at the event loop's first turn, so they are opened
// only once the window is shown (never from within the start itself);
// opener gets them in order.
void OpenQueuedFilesLater(QWidget& window, std::vector<std::filesystem::path> files,
                          std::function<void(const std::vector<std::filesystem::path>&)> opener);

// Whether the program may end: true at once for an unmodified board;
// otherwise asks Yes/No/Cancel. Yes runs save and answers whether the board
// is unmodified afterwards.
bool AskSaveOnExit(const BoardcoreExportTable& core, void* work, QWidget* owner, language_table& texts,
                   const std::function<void()>& save);

// Command 20021: ends the process with code 0 at once when may_exit allows
// it; nothing else runs. end is the process exit (tests record it).
void ExitNow(const std::function<bool()>& may_exit, const std::function<void(int)>& end);

// Closes the window through its close path (the save question included) and
// starts a new instance only when the window did close, so a Cancel restarts
// nothing. start defaults to starting this program again without arguments.
bool RestartProgram(QWidget& window, const std::function<bool()>& start = {});

// True when boardcore is bound; otherwise a box names the library's error
// and the missing entries, and start-up must end before any window.
bool ReportBindingFailure(const boardcore_bind_result& result, QWidget* owner);

// At the first show: when "DOVA_MAIN"/"VIEW_TIP" is set and a toolbar holds
// the view-tips button, that button takes the toolbar toggle rules and run
// gets the command they yield, so the tips come back as they were.
void RestoreViewTips(CIni& settings, definition_records& records, dova::tools::tool_host& host,
                     const std::function<void(int32_t)>& run);

// Writes "IMAGE:w h" and, when the view size differs from the one stored as
// "SCREENPIXW"/"SCREENPIXH", stores the new size and forgets every
// remembered dialog position (they were placed for another screen).
void CheckViewSizeChange(CIni& settings, int32_t view_width, int32_t view_height);

// The board side of the main window's set-up, after boardcore is bound:
// the polygon offset mode, a work object per project slot, the first full
// layout (boardcore learns the view size), part drawing and an unmodified
// board. before_part_drawing runs between the first layout and the part
// drawing (the slot switch and the tool state take their place there).
// Returns the current work object.
void* SetUpMainWindowBoard(const BoardcoreExportTable& core, CdovaDlg& window, int32_t polygon_offset_type,
                           int32_t screen_side, const dova::env_color_table& host, project_slots& projects,
                           const std::function<void()>& before_part_drawing = {});

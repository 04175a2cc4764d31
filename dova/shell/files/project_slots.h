#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/boardcore_api.h"
#include "shell/startup/startup.h"

class QWidget;

// The file name of a project path (code page 936) without folder and
// extension: after the last '/' or, without one, the last '\', cut before
// the last '.'.
std::string GetProjectFileTitle(std::string_view project_path);

// What switching project slots reaches: the five slots and their menu
// items, the current project's path, the window whose title shows it, and
// the steps of the main window a switch runs.
struct project_slot_links {
    project_slots* projects = nullptr;
    const menu_bar_places* places = nullptr;
    const BoardcoreExportTable* core = nullptr;
    QWidget* window = nullptr;
    std::function<void*()> current_work;
    std::function<void(void*)> set_current_work;
    // A new work object for a slot switched to for the first time.
    std::function<void*()> make_work;
    // The recent-project list and its menu items follow the path.
    std::function<void(std::string_view path)> update_recent;
    std::function<void()> layout_panels;
    std::function<void()> refresh_layer_panel;
    std::function<void()> update_undo_redo;
    std::function<void()> redraw_board;
};

// The name a slot without a project file carries.
inline constexpr char empty_project_name[] = "empty project";
inline constexpr char window_title_prefix[] = "DOVA : ";

// The current slot's name and menu item, the project path and the title.
void SetProjectTitle(project_slot_links& links, std::string_view text);
// Makes slot `index` (0 to 4) current and shows its board fitted.
void SwitchProjectSlot(project_slot_links& links, int index);

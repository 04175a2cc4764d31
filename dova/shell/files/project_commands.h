#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/boardcore_api.h"
#include "services/dialog_texts.h"

class QWidget;
class command_dispatcher;
class folder_memory;
class import_route_table;

// New, Open, Save and Save as, the recent projects, the queued project and
// the imports of ODB++, IPC-2581, DXF/DWG and laser stencil jobs. A file is
// always known (its dialog answered, its entry present) before the board is
// emptied, so a cancelled choice never costs the user his board.

inline constexpr int32_t new_project_command = 20001;
inline constexpr int32_t open_project_command = 20002;
inline constexpr int32_t save_project_command = 20003;
inline constexpr int32_t save_project_as_command = 20004;
inline constexpr int32_t import_dxf_command = 20008;
inline constexpr int32_t import_odb_command = 20010;
inline constexpr int32_t import_ipc2581_command = 20011;
inline constexpr int32_t import_lmd_command = 20012;
inline constexpr int32_t import_stc_command = 20033;
inline constexpr int32_t import_tcm_command = 20035;
inline constexpr int32_t first_recent_project_command = 20022;
inline constexpr int32_t last_recent_project_command = 20029;

// boardcore's read types of the imports.
inline constexpr int32_t odb_read_type = 5;
inline constexpr int32_t dxf_read_type = 6;
inline constexpr int32_t ipc2581_read_type = 7;
// _select_test's operations of the laser job imports.
inline constexpr int32_t lmd_import_op = 66;
inline constexpr int32_t stc_import_op = 6601;
inline constexpr int32_t tcm_import_op = 6602;

// What the commands reach beyond boardcore. Empty functions do nothing
// (no layers, no project, flags clear).
struct project_links {
    const BoardcoreExportTable* core = nullptr;
    std::function<void*()> work;
    QWidget* parent = nullptr;  // owner of the boxes and dialogs (the main window)
    folder_memory* folders = nullptr;
    text_lookup lookup;
    // The main window's layer records.
    std::function<int32_t()> layer_count;
    // The project path (code page 936) and its setter, which also sets the
    // window title and the slot's name.
    std::function<std::string()> project_path;
    std::function<void(const std::string&)> set_project_title;
    std::function<void(bool)> set_recolour_new_layers;
    std::function<void()> refresh_layer_panel;
    // The dispatcher's shared sequences.
    std::function<bool()> ask_clear_board;
    std::function<void()> history_reset;
    std::function<void()> board_redraw;
    std::function<void()> tool_cancel;
    // The tool manager's repaint of the board and overlays, its overlay
    // repaint, and the layer list's counts.
    std::function<void()> redraw_board;
    std::function<void()> tools_redraw;
    std::function<void()> sync_layer_list;
    // Saving is refused while one of these is open.
    std::function<bool()> shape_library_visible;
    std::function<bool()> edit_centre_open;
    // The add-polarity flag and the press of its toolbar button (60064).
    std::function<bool()> add_polarity;
    std::function<void()> press_add_polarity;
    std::function<std::vector<std::string>()> recent_projects;
};

// False, after a box saying why, while the shape library or the edit
// centre is open.
bool CheckSaveAllowed(const project_links& links);

// Reads a project into the board. Only a project read whole gives the
// board its path; a damaged one is reported and leaves the board untitled,
// so that a Save asks for a name instead of writing over the file.
void OpenProjectFile(const std::string& path, const project_links& links);

// The laser stencil jobs are added to the board as it is.
void ImportLmdJob(const std::string& path, const project_links& links);
void ImportStcJob(const std::string& path, const project_links& links);
void ImportTcmJob(const std::string& path, const project_links& links);

// The path a Save as writes: ".dova" appended unless the fifth character
// from the end is a dot.
std::string ProjectSavePath(const std::string& chosen);

// Registers the project and import commands with the dispatcher.
void AddProjectCommands(command_dispatcher& commands, project_links links);

// The project, DXF and laser-job roads of the automatic import.
void FillImportRoutes(import_route_table& routes, const project_links& links);

#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/games/board_games.h"
#include "dialogs/pads/pad_editor_settings.h"
#include "dialogs/pads/standard_shapes.h"
#include "services/ini_store.h"
#include "services/library_bindings.h"
#include "shell/window/main_layout.h"
#include "shell/files/import_file_list.h"
#include "shell/window/main_menus.h"
#include "shell/files/project_slots.h"
#include "services/long_work.h"
#include "shell/files/recent_projects.h"
#include "shell/startup/startup.h"

class CdovaDlg;
class command_dispatcher;
class copy_data_receiver;
class copy_data_server;
struct handler_commands;
class settings_files;
class shortcut_tables;
struct layer_type_table;
struct main_settings;

namespace dova::tools {
class tool_manager;
}  // namespace dova::tools

// What one start reads and fills. The program passes its process-wide
// services over its own folders; a test passes its own over a folder of its
// own. Everything here must outlive the session the start makes.
struct startup_context {
    std::filesystem::path program;     // boardcore and the definition files
    std::filesystem::path user_files;  // "userfiles/usershortkey.so" and scratch files
    definition_records& records;
    shortcut_tables& shortcuts;
    main_settings& settings;
    settings_files& files;
    CIni& layer_type_ini;
    layer_type_table& layer_types;
    std::string locale_name;  // decides the language of a first start
    picture_loader picture;
    binding_trace trace = print_binding_trace;
    // Gets the command-line files at the first tick of the start-up timer;
    // empty: they are opened as queued files.
    std::function<void(const std::vector<std::filesystem::path>&)> open_files;
    // Registers the command families' handlers with the dispatcher, once,
    // before the main window runs its first command.
    std::function<void(command_dispatcher&)> add_command_handlers;
    // Ends the process at once with the code (command 20021); empty ends it
    // with std::_Exit after flushing the standard streams.
    std::function<void(int)> end_process;
    // Loaders of other parts of the program that the main window runs while
    // it opens: the BOM match database and the laser job names before the
    // menus, the part display settings before project slot 0 is switched to.
    // Each is skipped while empty.
    std::function<void()> load_bom_match_database;
    std::function<void()> list_lmd_jobs;
    std::function<void()> load_part_display_settings;
};

inline constexpr int32_t exit_now_command = 20021;
inline constexpr int32_t save_command = 20003;

// The running program: what a start made that lives as long as the main
// window. Commands chosen in the window reach RunCommand.
class dova_session {
public:
    // Builds the main window over bound libraries, for a primary screen of
    // the size (pixels), and shows it maximised.
    dova_session(startup_context context, std::unique_ptr<LibraryBindings> bindings,
                 std::vector<std::filesystem::path> queued, pixel_size screen);
    ~dova_session();
    dova_session(const dova_session&) = delete;
    dova_session& operator=(const dova_session&) = delete;

    CdovaDlg& window() const { return *window_; }
    dova::tools::tool_manager& tools() const { return *tools_; }
    command_dispatcher& commands() const { return *commands_; }
    const BoardcoreExportTable& core() const { return bindings_->boardcore(); }
    const OutsideEntryTable& outside() const { return bindings_->outside(); }
    const project_slots& projects() const { return projects_; }
    const std::vector<std::filesystem::path>& queued_files() const { return queued_; }

    // Every command, through the dispatcher.
    void RunCommand(int32_t id);
    bool HasHandler(int32_t id) const;
    // The single-file roads of command 20005, filled by the parts that own them.
    import_route_table& import_routes() { return import_routes_; }
    // What other programs see of this run goes: the copied-data socket.
    void CloseOutsideLinks();

private:
    void InitMainWindow(pixel_size screen);
    bool MayExit();
    // The output commands, the board-clearing question and the project road.
    void AddOutputCommands(const BoardcoreExportTable& core, CdovaDlg& dlg, const text_lookup& lookup);
    project_slot_links ProjectSlotLinks(const BoardcoreExportTable& core, CdovaDlg& dlg, int32_t screen_side);
    // The project and import commands, their import roads, the placement
    // import and the copied-data socket.
    void AddProjectCommandFamily(const BoardcoreExportTable& core, CdovaDlg& dlg, const text_lookup& lookup);

    startup_context context_;
    std::unique_ptr<LibraryBindings> bindings_;
    std::vector<std::filesystem::path> queued_;
    recent_project_list recent_;
    project_slots projects_;
    project_slot_links slot_links_;
    import_route_table import_routes_;
    // The files of an open are read here; goes before the libraries do.
    long_work_thread reader_;
    // The games outlive the window, whose game windows drive them.
    std::unique_ptr<dova::games::board_games> games_ = std::make_unique<dova::games::board_games>();
    // Destroyed in reverse: the tools (which talk to the window) go first.
    std::unique_ptr<CdovaDlg> window_;
    std::unique_ptr<dova::tools::tool_manager> tools_;
    std::unique_ptr<command_dispatcher> commands_;
    // Shapes other programs send; gone before the tools they use.
    std::unique_ptr<copy_data_receiver> copy_data_receiver_;
    std::unique_ptr<copy_data_server> copy_data_server_;

    // The dialog launchers, floating panels, edit centre and handler commands.
    void AddHandlerCommandFamily(CdovaDlg& dlg, const text_lookup& lookup);
    std::shared_ptr<handler_commands> handler_commands_;
    // The pad editor settings, loaded once at start-up, and the standard
    // shapes the edit centre's pages offer.
    PadEditorSettings pad_settings_;
    StandardShapeTable standard_shapes_;
};

struct start_result {
    int exit_code = 0;  // 1: start-up ended before any window
    std::unique_ptr<dova_session> session;
};

// The whole start: command-line files made absolute against start_folder and
// queued; the definition files, screen side, shortcut file, processor count,
// main settings and panel width cap; boardcore bound (a failure shows a box
// and ends the start with code 1 before any window); the polygon offset mode,
// scratch files removed, the window colour as image background; then the
// main window built and shown maximised. The caller runs the event loop.
start_result StartDova(const startup_context& context, const std::vector<std::string>& arguments,
                       const std::filesystem::path& start_folder);

// After the event loop. What other programs see of this run goes first
// (the copied-data socket, the process's private temporary folders);
// then a build without sanitizers ends the process at once with the code:
// settings and user files are written as they change, and the boards, the
// window, the worker threads and the loaded libraries go back with the
// process, where freeing them piece by piece is only time the user waits for
// (for a large board, seconds). Sanitizer builds tear everything down and
// return the code, so their leak and lifetime checks see the teardown; so
// does any build run with DOVA_TEAR_DOWN=1 (the check that modules unload
// cleanly).
int EndDova(std::unique_ptr<dova_session> session, int exit_code);
bool TearDownAtEnd();

// Every start begins with grid, snaps, tips and the special views off and
// the add polarity dark; the grid steps come from the settings.
void ResetToolViewState(dova::tools::tool_manager& tools, const main_settings& settings);

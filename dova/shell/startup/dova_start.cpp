/*
 * Brings the program from its command line to a shown main window, and ends it again. StartDova
 * loads the settings and binds boardcore before it makes the session, whose constructor builds the
 * window, then the tools, then the command dispatcher, and joins them through structs of small
 * callbacks. Most of these callbacks capture the session or its window, so the destructor first
 * takes back what was registered globally and only then frees the parts, the boards last. EndDova
 * chooses between that full tear-down and leaving the process at once.
 */
#include "shell/startup/dova_start.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QPalette>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "dialogs/layers/layer_picker.h"
#include "dialogs/layers/layer_type_table.h"
#include "dialogs/pads/standard_shape_pictures.h"
#include "services/gbk_text.h"
#include "services/long_work.h"
#include "services/main_settings.h"
#include "services/processor_count.h"
#include "services/settings_files.h"
#include "services/shortcut_table.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/commands/command_entry.h"
#include "services/bom_user_section.h"
#include "shell/commands/edit_commands.h"
#include "shell/output/export_commands.h"
#include "shell/output/gerber_output.h"
#include "shell/output/layer_export_maker.h"
#include "shell/launch/check_dialogs.h"
#include "shell/launch/print_dialog_maker.h"
#include "shell/launch/laser_settings_maker.h"
#include "shell/launch/part_display_maker.h"
#include "services/part_display_settings.h"
#include "shell/launch/game_windows.h"
#include "shell/launch/pad_layer_dialogs.h"
#include "shell/launch/scale_dialogs.h"
#include "shell/launch/layer_build_makers.h"
#include "shell/launch/replace_by_name_maker.h"
#include "shell/launch/shape_library_makers.h"
#include "shell/launch/pads_image_maker.h"
#include "shell/launch/layer_type_settings_maker.h"
#include "shell/launch/add_text_maker.h"
#include "shell/launch/pad_tool_makers.h"
#include "shell/launch/part_list_makers.h"
#include "shell/launch/qr_text_maker.h"
#include "shell/launch/silk_names_maker.h"
#include "shell/launch/edit_centre_maker.h"
#include "shell/commands/print_command.h"
#include "shell/files/gerber_input_command.h"
#include "shell/files/open_files_command.h"
#include "shell/files/copy_data_server.h"
#include "shell/files/placement_import.h"
#include "shell/files/xy_import_maker.h"
#include "shell/files/project_commands.h"
#include "shell/files/project_sections.h"
#include "shell/files/received_shapes.h"
#include "shell/layers/layer_commands.h"
#include "shell/layers/layer_edit_commands.h"
#include "shell/commands/panel_commands.h"
#include "shell/window/main_window.h"
#include "shell/files/odb_step_choice.h"
#include "shell/startup/startup_rules.h"
#include "shell/view/view_report.h"
#include "memory/thread_heap.h"
#include "shell/view/image_view.h"
#include "tools/text_outlines.h"
#include "tools/tool_manager.h"
#include "shell/commands/view_commands.h"
#include "shell/commands/handler_commands.h"
#include "shell/window/menu_records.h"
#include "services/about_dialog.h"
#include "services/settings_dialog.h"
#include "services/settings_exchange.h"
#include "services/shortcut_dialogs.h"
#include <QDesktopServices>
#include "dialogs/layers/layer_list_view_box.h"
#include "ui/main_window.h"
#include "fs/fs.h"
#include "ui/text_path.h"
#include "fs/save_leftovers.h"
#include "process/exit_cleanup.h"
#include "ui/seams.h"
#include "dialogs/layers/folder_memory.h"

namespace {

pixel_size primary_screen_size() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the size stays empty; InitMainWindow sees the zero longer side and
    // uses 800 x 600 for the first geometry instead.
    if (screen == nullptr) return {};
    return {screen->size().width(), screen->size().height()};
}

// What runs that are over left behind, and this run's own scratch folder.
void RemoveLeftoversOfEndedRuns(const std::filesystem::path& program, const std::filesystem::path& user_files) {
    RemoveScratchFiles(program);
    RemoveScratchFiles(user_files);
    // Saves killed midway leave their temporary files beside the settings.
    dova::platform::remove_stale_save_files(user_files);
    dova::platform::remove_stale_save_files(user_files / "userfiles");
    // Unpacks of a killed DOVA leave their private folders; a stop asked for
    // by SIGINT or SIGTERM ends the unpack and removes its folder itself.
    dova::platform::remove_orphaned_temp_folders();
    // Scratch folders of runs that are over go; this run's own is made and
    // locked for as long as it lives.
    RemoveStaleTmpsFolders(user_files);
    TmpsFolder(user_files);
}

// The same once no long work runs: the files read at start are not kept
// waiting by it. Looks again every tenth of a second meanwhile, as long as
// the window lives.
void RemoveLeftoversWhenIdle(QObject& window, const std::filesystem::path& program,
                             const std::filesystem::path& user_files) {
    // Runs the removal directly and ends the chain of timers; only a busy program gets as far as
    // the next shot.
    if (!long_work_running()) return RemoveLeftoversOfEndedRuns(program, user_files);
    // The window is the timer's context object, so a shot still pending when the window goes is
    // dropped and the captured reference is not used afterwards. The paths are captured by value
    // because the caller's own may be gone in a tenth of a second.
    QTimer::singleShot(std::chrono::milliseconds(100), &window, [&window, program, user_files] {
        RemoveLeftoversWhenIdle(window, program, user_files);
    });
}

void end_at_once(int code) {
    // _Exit runs no exit handlers or static destructors and need not write out buffered output, so
    // the open output streams are flushed first.
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace

// Adding polarity is the one flag that starts on, and only the grid steps come from the settings.
// InitMainWindow calls this after the first slot command, so these values stand over whatever that
// command left in the tools.
void ResetToolViewState(dova::tools::tool_manager& tools, const main_settings& settings) {
    tools.grid_snap = false;
    tools.grid_visible = false;
    tools.object_snap = false;
    tools.add_polarity = true;
    tools.view_tips = false;
    tools.see_through = false;
    tools.fr4_view = false;
    tools.grid_step_x = settings.grid_step_x;
    tools.grid_step_y = settings.grid_step_y;
}

// recent_ is built from context_.files, so context_ has to be declared before it in the class:
// members are initialised in the order of their declaration, not in the order of this list.
dova_session::dova_session(startup_context context, std::unique_ptr<LibraryBindings> bindings,
                           std::vector<std::filesystem::path> queued, pixel_size screen)
    : context_(std::move(context)),
      bindings_(std::move(bindings)),
      queued_(std::move(queued)),
      recent_(context_.files.env_ini()) {
    // The files named at start are read on a thread that starts (and sets
    // up its heap) now, while the window is built, not when the read begins.
    if (!queued_.empty()) reader_.start([] { dova::platform::advise_thread_heap_large_pages(); });
    // Runs last, since it hands out pointers to members such as reader_ and recent_ and reads
    // queued_ to schedule the opening of the files.
    InitMainWindow(screen);
}

// Undoes InitMainWindow and the Add... methods in three stages: the copy data server, then
// everything registered outside the session, then the session's own parts and the boards. A new
// global registration that captures the session or its window needs its removal in the middle
// stage, before window_ is reset.
dova_session::~dova_session() {
    // The server's callback dereferences copy_data_receiver_, so the server goes well before the
    // receiver is reset below. After CloseOutsideLinks it is already empty and this does nothing.
    copy_data_server_.reset();
    // The makers of the built dialogs reach this session's settings.
    for (int id : {CDialog_setting::template_id, CDialog_form_shortcut::template_id, CAboutDlg::template_id})
        ui::dialogs().add_modeless(id, {});
    RemoveGerberInputCommand();
    RemoveLayerExportDialog();
    RemoveScaleDialogs();
    RemoveLayerBuildDialogs();
    RemovePadLayerDialogs();
    RemoveCheckDialogs();
    RemovePrintDialog();
    RemoveLaserSettingsDialog();
    // The links hold a pointer to the settings file and lambdas over boardcore and the settings,
    // so empty ones take their place before any of these go.
    SetPartDisplayLinks({});
    RemovePartDisplayDialog();
    RemoveGameWindows();
    RemoveLayerTypeSettingsDialog();
    RemovePadToolDialogs();
    RemoveAddTextDialogs();
    RemoveEditCentreDialog();
    RemovePartListDialogs();
    RemoveSilkNamesDialogs();
    RemoveQrTextDialog();
    RemoveReplaceByNameDialog();
    if (window_) RemovePadsFromImageDialog(*window_);
    SetOdbStepForm({});
    // The stored lambda reaches window_ through this session, so the settings must not keep it
    // past this point.
    context_.settings.update_unit_button = nullptr;
    // Boxes and popups take their parent from ui::main_window(), so the pointer is cleared while
    // the window still exists.
    ui::set_main_window(nullptr);
    // The boards go after everything that draws or edits them and before the
    // library that made them is unloaded: freed later, they would be freed by
    // code no longer mapped; never freed, the read boards outlive the session.
    std::vector<void*> works(projects_.work.begin(), projects_.work.end());
    // Asked for now because window_ is reset a few lines below. The window's board is added to
    // those of the slots in case it is in none of them.
    if (window_) works.push_back(window_->Work());
    // From here the parts go in reverse order of dependence: the handler commands and the receiver
    // use the dispatcher or the tools, the dispatcher was built over the tools, and the tools are
    // attached to the window.
    handler_commands_.reset();
    copy_data_receiver_.reset();
    commands_.reset();
    tools_.reset();
    window_.reset();
    // The current board may also sit in a project slot, and each board may be destroyed only once.
    // With slots A, B and null and the window on A, the list A, B, null, A sorts to null, A, A, B
    // and shrinks to null, A, B; the loop then skips the null.
    std::sort(works.begin(), works.end());
    works.erase(std::unique(works.begin(), works.end()), works.end());
    for (void* work : works)
        if (work != nullptr) bindings_->boardcore()._destroyObj(work);
    // Leaves no slot pointing at a destroyed board while the remaining members are destroyed.
    projects_.work.fill(nullptr);
}

// EndDova calls this on both ways out, because the quick one never runs the destructor that would
// otherwise close the server.
void dova_session::CloseOutsideLinks() { copy_data_server_.reset(); }

// Decides whether EndDova destroys the session. Builds with the address or thread sanitizer always
// do; other builds do so only on request through the environment.
bool TearDownAtEnd() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    const char* asked = std::getenv("DOVA_TEAR_DOWN");
    // Only the exact text "1" counts: an unset variable, "0" or "yes" all give the quick exit. The
    // null test has to come first, as a string_view must not be made from a null pointer.
    return asked != nullptr && std::string_view(asked) == "1";
#endif
}

// Returns exit_code only after a full tear-down; on the quick way the process ends inside this
// call. A null session, as StartDova gives when boardcore cannot be bound, is accepted on both
// ways.
int EndDova(std::unique_ptr<dova_session> session, int exit_code) {
    if (session) session->CloseOutsideLinks();
    if (!TearDownAtEnd()) {
        // Private folders whose owners would have removed them on the way out.
        dova::platform::remove_own_temp_folders();
        end_at_once(exit_code);
    }
    // Destroyed here, not when the parameter goes out of scope, so the tear-down is over before
    // the exit code is returned.
    session.reset();
    return exit_code;
}

// The order matters throughout: the window comes first, the tools attach to it, the dispatcher is
// built over the tools, and the command families and dialogs need all three. The board is set up
// once the commands exist, because its callback runs one, and showing the window comes last.
void dova_session::InitMainWindow(pixel_size screen) {
    const BoardcoreExportTable& boardcore = bindings_->boardcore();
    main_settings& settings = context_.settings;
    language_table& texts = context_.files.languages();
    // The longer screen edge, so a 1920 x 1080 and a 1080 x 1920 screen both give 1920. It is
    // passed on wherever a board is made.
    const int32_t side = std::max(screen.width, screen.height);

    main_window_env env;
    env.core = &boardcore;
    env.panel_width = settings.gm_VIEW_SHAPEHEIGHT;
    env.colours = &context_.files.env_ini();
    env.layer_types = &context_.layer_types;
    window_ = std::make_unique<CdovaDlg>(std::move(env));
    CdovaDlg& dlg = *window_;
    // Set as soon as the window exists, so that boxes shown during the rest of the start have a
    // parent.
    ui::set_main_window(&dlg);
    dlg.TranslateDialogTexts([&texts](std::u16string_view s, std::u16string_view k, std::u16string_view d) {
        return texts.GetString(s, k, d);
    });
    // An ODB++ job of several steps asks which one to read through the step form.
    SetOdbStepForm([&texts] {
        return RunOdbStepForm(OdbStepNames(),
                              [&texts](std::u16string_view s, std::u16string_view k, std::u16string_view d) {
                                  return texts.GetString(s, k, d);
                              });
    });
    // The context's function members are optional; each is tested before its call, and an empty
    // one skips its step.
    if (context_.load_bom_match_database) context_.load_bom_match_database();
    if (context_.list_lmd_jobs) context_.list_lmd_jobs();
    dlg.LoadWindowIcon(context_.picture);
    // A zero side means that no screen was found, and the geometry is then worked out as for a
    // screen of 800 x 600.
    const pixel_rect normal = FirstWindowGeometry(side == 0 ? pixel_size{800, 600} : screen);
    dlg.setGeometry(normal.x, normal.y, normal.width, normal.height);
    // The client area takes its size now, not at the first show, so the
    // first layout tells boardcore the view size of this geometry.
    dlg.layout()->activate();
    recent_.UpdateRecentProjects("");
    // Follows the update of the recent projects above, since the menus are built from that list.
    dlg.BuildMenusAndToolbars(context_.records, texts, recent_, context_.picture);

    // The tool manager is made after the window because it attaches to the window and its
    // overlays; the window gets its pointer back through AttachTools. The destructor therefore has
    // to reset the tools before the window.
    tools_ = std::make_unique<dova::tools::tool_manager>(boardcore, settings);
    tools_->attach(dlg, dlg.Overlays());
    tools_->attach_settings(context_.files.env_ini(), context_.files.languages());
    dlg.AttachTools(tools_.get());
    commands_ = std::make_unique<command_dispatcher>(*tools_, context_.user_files / clipboard_file_name);
    // The question and the way to end are passed separately: MayExit can still refuse, and a
    // context with its own end_process replaces end_at_once, which would end the whole process.
    commands_->add_handler(exit_now_command, [this](int32_t) {
        ExitNow([this] { return MayExit(); }, context_.end_process ? context_.end_process : end_at_once);
        return command_end::update;
    });
    // Kept as a member, not a local, because SetProjectTitle needs the same links later, from the
    // project commands.
    slot_links_ = ProjectSlotLinks(boardcore, dlg, side);
    AddLayerPanelCommands(*commands_, dlg, slot_links_);
    AddLayerEditCommands(*commands_, dlg, &context_.layer_types);
    AddPanelCommands(*commands_, dlg);
    dlg.LineWidthPanel().connections().settings = &context_.files.env_ini();
    // Holds only a reference to the language table, so copies of it may be handed to the command
    // families freely, as long as the table outlives them.
    const text_lookup lookup = [&texts](std::u16string_view s, std::u16string_view k, std::u16string_view d) {
        return texts.GetString(s, k, d);
    };
    AddGerberInputCommand(*commands_, dlg, *tools_, *bindings_, context_.layer_types, lookup);
    import_links read_links = WindowImportLinks(dlg, *bindings_, context_.layer_types, lookup, context_.user_files);
    // Points at the session's reader, whose thread the constructor has already started if files
    // were named at start.
    read_links.reader = &reader_;
    // The returned opener is kept for the command line's files, which are queued at the end of
    // this method. The routes are not complete yet: the project route is set in AddOutputCommands
    // and the picture route in AddHandlerCommandFamily.
    const queued_files_opener open_queued =
        AddOpenFilesCommands(*commands_, dlg, std::move(read_links), import_routes_, context_.files.env_ini());
    edit_command_links edit_links;
    edit_links.settings = &context_.files.env_ini();
    edit_links.parent = &dlg;
    edit_links.lookup = lookup;
    // The link allows for no position, but this one always gives the window's logical cursor.
    edit_links.cursor_in_view = [&dlg] { return std::optional(dlg.LogicalCursor()); };
    edit_links.board_outline = &BomMatchData().values;
    AddEditCommands(*commands_, std::move(edit_links));
    AddPrintCommand(*commands_);
    AddOutputCommands(boardcore, dlg, lookup);
    // The tool, toggle and view commands on the main window's flags and layer records.
    view_command_links view_links;
    view_links.settings = &context_.files.env_ini();
    view_links.parent = &dlg;
    view_links.set_bottom_side = [&dlg](bool on) { dlg.SetBottomSideView(on); };
    view_links.rotation = [&dlg] { return dlg.ViewRotation(); };
    view_links.set_rotation = [&dlg](int32_t turns) { dlg.SetViewRotation(turns); };
    view_links.layer_draw_mode = [&dlg](int32_t row) -> std::optional<int32_t> {
        // A row without a record gives an empty optional, so the caller can tell it from a layer
        // whose mode is 0.
        const layer_para_ex* r = dlg.LayerPanel().record(row);
        return r != nullptr ? std::optional(r->extra_param) : std::nullopt;
    };
    // The record changes first, as both redraws are to show the new mode. The list's viewport is
    // painted at once by repaint, ahead of the board.
    view_links.set_layer_draw_mode = [this, &dlg](int32_t row, int32_t mode) {
        dlg.LayerPanel().set_record_draw_mode(row, mode);
        dlg.layer_list()->viewport()->repaint();
        tools_->RedrawBoard();
    };
    view_links.recolour_layers = [&dlg] { RecolourLayersByType(dlg.LayerPanel()); };
    view_links.focus_board_view = [&dlg] { dlg.FocusBoardView(); };
    // handler_commands_ is still empty at this point; AddHandlerCommandFamily fills it below. The
    // lambda looks it up when it is called, so the pointer must not be fetched here in advance.
    view_links.show_falling_blocks = [this] { handler_commands_->launchers->ShowFallingBlocksGame(); };
    AddViewCommands(*commands_, std::move(view_links));
    AddProjectCommandFamily(boardcore, dlg, lookup);
    // Comes before the context's own handlers and ConnectCommandEntry, and fills
    // handler_commands_, on which the launcher callbacks depend.
    AddHandlerCommandFamily(dlg, lookup);
    AddScaleDialogs(WindowScaleDialogLinks(dlg, *commands_, settings, context_.files.env_ini(), lookup));
    AddPadLayerDialogs(dlg, *commands_, settings, context_.files.env_ini(), lookup);
    AddLayerBuildDialogs(dlg, *commands_, settings, context_.files.env_ini(), context_.layer_types, lookup);
    AddCheckDialogs(dlg, *commands_, settings, context_.files.env_ini(), lookup);
    // The path is passed as a function because projects_.path changes as projects are opened; a
    // copy taken here would stay at the value of the start.
    AddPrintDialog(dlg, *commands_, settings, context_.files.env_ini(), lookup, [this] { return projects_.path; });
    AddLaserSettingsDialog(context_.files.env_ini(), settings, context_.user_files, lookup);
    // The part display set goes to boardcore at start-up, after its dialog
    // and when the shape library closes, always over this session's links.
    SetPartDisplayLinks({&context_.files.env_ini(),
                         [&boardcore](int32_t op, int32_t* ints, double* doubles) {
                             boardcore._all_funs_type(nullptr, op, ints, doubles, nullptr);
                         },
                         [&settings] { return settings.g_xy_txt_height; }});
    AddPartDisplayDialog(context_.files.env_ini(), context_.layer_types, lookup);
    AddGameWindows(dlg, *tools_, *games_, lookup);
    // The context adds its handlers after the built-in families and before the window's commands
    // are connected to the dispatcher.
    if (context_.add_command_handlers) context_.add_command_handlers(*commands_);
    ConnectCommandEntry(dlg, *commands_);
    // Gives a view of the live table each time it is asked, so the window keeps no copy of its
    // own. The span does not own the keys and is valid only while the table stays unchanged.
    dlg.SetShortcutSource([this] { return std::span<const ShortcutKey>(context_.shortcuts.UserShortcutTable()); });
    // A border drag's panel width is saved at once.
    dlg.SetPanelWidthStore([this, &settings](int32_t width) {
        // The setting in memory and the stored one are changed together, so the width used now and
        // the one read at the next start agree.
        settings.gm_VIEW_SHAPEHEIGHT = width;
        tools_->WriteSetting("DOVA_MAIN", "gm_VIEW_SHAPEHEIGHT", std::to_string(width));
    });
    dlg.SetUnitSetting(&settings, [this] { SaveMainSettings(context_.settings, context_.files.env_ini()); });
    // Lets code that knows only the settings refresh the unit button. The destructor empties it
    // again.
    settings.update_unit_button = [this] { window_->UpdateUnitButton(); };

    // The callback captures this method's locals by reference, so it may run only before
    // InitMainWindow returns. Inside it the order counts: the view size check and the part display
    // settings come first, then the slot command, then the reset of the tools.
    SetUpMainWindowBoard(boardcore, dlg, settings.pol_ofset_type, side, settings.EnvColorTable, projects_, [&] {
        CheckViewSizeChange(context_.files.env_ini(), dlg.ViewSize().width, dlg.ViewSize().height);
        if (context_.load_part_display_settings) context_.load_part_display_settings();
        // Project slot 0 becomes current through the slot command.
        RunCommand(first_slot_command);
        // Must follow the slot command, so that the starting view state is the last word on the
        // tools' flags.
        ResetToolViewState(*tools_, settings);
    });
    dlg.UpdateUnitButton();
    // The unit record's state is the unit setting; the toggle rules cycle it.
    dlg.BuiltInButton(unit_command)->state = settings.UNIT;
    dlg.SetInfoText(u"");
    dlg.SetCoordinateText(u"");
    // Leaving removes the folder of this run's scratch files.
    dlg.SetCloseQuestion([this] {
        // A refusal leaves the window open and the scratch folder in place, since the run goes on
        // and still needs it.
        if (!MayExit()) return false;
        RemoveTmpsFolder(context_.user_files);
        return true;
    });
    // A context with its own open_files takes the place of the opener from AddOpenFilesCommands.
    // The fallback copies open_queued, a local that is gone when the files are opened later, and
    // turns the paths into UTF-16 for it.
    OpenQueuedFilesLater(dlg, queued_,
                         context_.open_files ? context_.open_files
                                             : [open_queued](const std::vector<std::filesystem::path>& files) {
                                                   std::vector<std::u16string> wide;
                                                   for (const auto& f : files) wide.push_back(f.u16string());
                                                   open_queued(wide);
                                               });
    // Has to be set before showMaximized below, which causes the first show.
    dlg.SetFirstShowHandler([this] {
        RestoreViewTips(context_.files.env_ini(), context_.records, *window_, [this](int32_t id) { RunCommand(id); });
    });
    // The geometry set earlier remains the window's normal one, to which it returns when it is no
    // longer maximized.
    dlg.showMaximized();
}

// Only collects the callbacks and calls none of them. Each reads the window, the tools or the
// settings when it is used, so a board changed in between is seen. The window and the session must
// outlive the result.
project_slot_links dova_session::ProjectSlotLinks(const BoardcoreExportTable& core, CdovaDlg& dlg,
                                                   int32_t screen_side) {
    project_slot_links links;
    links.projects = &projects_;
    links.places = &dlg.MenuPlaces();
    links.core = &core;
    links.window = &dlg;
    links.current_work = [&dlg] { return dlg.Work(); };
    links.set_current_work = [&dlg](void* w) { dlg.SetWork(w); };
    // Every new project board gets the same screen side and the colour table as it stands at that
    // moment, through the one helper.
    links.make_work = [this, &core, screen_side] {
        return NewProjectWork(core, screen_side, context_.settings.EnvColorTable);
    };
    // The list is updated before the menu is relabelled from it. A window without a recent menu
    // still gets its list updated.
    links.update_recent = [this, &dlg](std::string_view path) {
        recent_.UpdateRecentProjects(path);
        if (QMenu* menu = dlg.MenuPlaces().recent_menu) RelabelRecentMenu(*menu, recent_);
    };
    links.layout_panels = [&dlg] { dlg.LayoutPanels(); };
    links.refresh_layer_panel = [&dlg] { dlg.RegisterNewLayers(); };
    links.update_undo_redo = [&dlg] { dlg.UpdateUndoRedoItems(); };
    links.redraw_board = [this] { tools_->RedrawBoard(); };
    return links;
}

// Builds one set of links and gives it to the three users of the output code: the project route,
// the export dialog's maker and the export commands.
void dova_session::AddOutputCommands(const BoardcoreExportTable& core, CdovaDlg& dlg, const text_lookup& lookup) {
    export_links links = WindowExportLinks(dlg, core, context_.settings, context_.files.env_ini(), lookup,
                                           [this] { return projects_.path; });
    // The board and the layer count are read when the question is asked, not now, since both
    // change with every project opened. The project commands later reach this question through the
    // dispatcher.
    commands_->set_ask_clear_board([&core, &dlg, lookup] {
        return AskClearBoard(core, dlg.Work(), static_cast<int32_t>(dlg.LayerPanel().count()), &dlg, lookup);
    });
    // The project opener is not there yet: the road traces until it is.
    import_routes_.set(import_route::project, [this, links](const std::string& path) {
        OpenProjectRoute(path, links, [this] { tools_->RedrawBoard(); }, {});
    });
    AddLayerExportDialog(links);
    // The last use of links, so it is moved here; the route and the dialog maker above have taken
    // copies.
    AddExportCommands(*commands_, std::move(links));
}

bool dova_session::MayExit() {
    // The save goes through the save command; a save that does not happen
    // keeps the board modified, so the program stays.
    return AskSaveOnExit(core(), window_->Work(), window_.get(), context_.files.languages(),
                         [this] { RunCommand(save_command); });
}

void dova_session::RunCommand(int32_t id) { commands_->DoCommand(id); }

bool dova_session::HasHandler(int32_t id) const { return commands_->has_handler(id); }

// Everything the session's constructor reads has to be loaded before it is made: menu records,
// shortcuts, settings and the bound boardcore. A failed binding gives exit code 1 and no session,
// and happens before any window is built.
start_result StartDova(const startup_context& context, const std::vector<std::string>& arguments,
                       const std::filesystem::path& start_folder) {
    // Needs the start folder because names on the command line may be relative to it.
    std::vector<std::filesystem::path> queued = QueueCommandLineFiles(arguments, start_folder);
    for (const auto& p : queued) std::printf("cmd line: %s\n", p.string().c_str());

    // What must be ready before the main window exists.
    context.records = LoadToolbarAndMenuDefinitions(context.program);
    const pixel_size screen = primary_screen_size();
    const int32_t side = std::max(screen.width, screen.height);
    // One rasterpaint takes every canvas size; the variant is only reported.
    std::printf("rasterpaint size variant: %d\n", RasterpaintSizeVariant(side));
    context.shortcuts.LoadUserShortcutFile(context.user_files / "userfiles" / "usershortkey.so");
    main_settings& settings = context.settings;
    const int processors = GetProcessorCount();
    std::printf("CPU:%d\r\n", processors);
    LoadMainSettings(settings, context.files, context.layer_type_ini, context.layer_types, context.locale_name);
    // Written after the settings are loaded, so the count found on this machine stands over
    // anything the load put there. The bounds-checked at throws if the table is too short for this
    // entry.
    settings.EnvColorTable.entries.at(dova::env_processor_count_index) = processors;
    // Also after the load: a width saved on a larger screen is cut to one that suits this screen
    // before InitMainWindow gives it to the window.
    settings.gm_VIEW_SHAPEHEIGHT = CapPanelWidth(settings.gm_VIEW_SHAPEHEIGHT, side);

    // Texts in the installed faces: the dialogs, flags and printing reach
    // them through the registered entries, boardcore through its callback.
    static const gdi::qt_text_path_maker text_paths;
    // The path maker is static, so the registered services can go on using it after this function
    // has returned.
    dova::tools::RegisterTextOutlineServices(text_paths);

    // The library bindings take the program folder as code page 936 bytes, not as a wide path.
    auto bindings = std::make_unique<LibraryBindings>(WideToGbk(context.program.u16string()), context.trace);
    // Collects what boardcore needs from the program, namely the text callback and two layer
    // names. The names come from the settings, so this has to follow LoadMainSettings.
    boardcore_host_values host;
    host.text_outline_callback = reinterpret_cast<const void*>(&dova::tools::TextOutlineCallback);
    host.pads_layer_name = settings.PADS_layname;
    host.ready_pads_layer_name = settings.Ready_layname;
    // Nothing may call into boardcore through slots left empty.
    if (!ReportBindingFailure(bindings->BindBoardcoreLibrary(host), nullptr)) return {1, nullptr};

    dova::platform::clean_up_on_termination_signals();
    // The window colour of the desktop's palette replaces the loaded background, one number from 0
    // to 255 per channel: a colour of 239, 240, 241 gives MAINBCOLORR 239, MAINBCOLORG 240 and
    // MAINBCOLORB 241.
    const QColor window_colour = QGuiApplication::palette().color(QPalette::Window);
    settings.MAINBCOLORR = window_colour.red();
    settings.MAINBCOLORG = window_colour.green();
    settings.MAINBCOLORB = window_colour.blue();

    // The bindings and the queue move into the session, which owns them from here on. The local
    // queue must not be read afterwards, which is why the test below asks the session for its
    // files.
    auto session = std::make_unique<dova_session>(context, std::move(bindings), std::move(queued), screen);
    // Nothing of this run is among what ended runs left behind: it goes once
    // the board view has painted, not on the way to the first picture.
    session->window().SetFirstPaintHandler(
        [window = &session->window(), program = context.program, user_files = context.user_files] {
            // The window holds this handler itself, so a plain pointer to it is enough; the two
            // paths are copies, because the paint comes after this function has returned.
            RemoveLeftoversWhenIdle(*window, program, user_files);
        });
    // The view report's picture waits for the command line's files.
    if (CImageView* view = session->window().board_view(); view != nullptr && view->report() != nullptr &&
                                                           !session->queued_files().empty())
        view->report()->AwaitFiles();
    // Exit code 0 here only means that the start succeeded; the caller now owns the session and
    // hands it to EndDova at the end.
    return {0, std::move(session)};
}

// --- The project and import commands ---

void dova_session::AddProjectCommandFamily(const BoardcoreExportTable& core, CdovaDlg& dlg, const text_lookup& lookup) {
    // Fills one struct of callbacks for the project commands and the import routes, then reuses
    // two of them for the placement import, and last opens the way for copied data. It needs the
    // tools, the dispatcher and slot_links_ to exist already.
    project_links p;
    p.core = &core;
    p.work = [&dlg] { return dlg.Work(); };
    p.parent = &dlg;
    p.folders = &process_folder_memory();
    p.lookup = lookup;
    p.layer_count = [&dlg] { return static_cast<int32_t>(dlg.LayerPanel().count()); };
    p.project_path = [this] { return projects_.path; };
    p.set_project_title = [this](const std::string& path) { SetProjectTitle(slot_links_, path); };
    p.set_recolour_new_layers = [&dlg](bool on) { dlg.LayerPanel().recolour_new_layers = on; };
    p.refresh_layer_panel = [&dlg] { dlg.RegisterNewLayers(); };
    // Goes through the dispatcher, so opening a project asks the same question that
    // AddOutputCommands set there.
    p.ask_clear_board = [this] { return commands_->AskClearBoard(); };
    p.history_reset = [this] { commands_->HistoryReset(); };
    p.board_redraw = [this] { commands_->BoardRedraw(); };
    p.tool_cancel = [this] { commands_->ToolCancel(); };
    p.redraw_board = [this] { tools_->RedrawBoard(); };
    p.tools_redraw = [this] { tools_->Redraw(); };
    p.sync_layer_list = [&dlg] { dlg.SyncLayerList(); };
    p.edit_centre_open = [this] { return tools_->edit_centre_open; };
    p.add_polarity = [this] { return tools_->add_polarity; };
    p.press_add_polarity = [&dlg] { dlg.OnCommand(add_polarity_command); };
    p.recent_projects = [this] { return recent_.entries(); };
    // p is passed on without a move, here and in the next call, because its work and history_reset
    // callbacks are copied again for the placement import below.
    FillImportRoutes(import_routes_, p);
    AddProjectCommands(*commands_, p);

    placement_links x;
    x.core = &core;
    x.work = p.work;
    x.parent = &dlg;
    x.lookup = lookup;
    x.report_folder = context_.user_files;
    x.open_report = OpenReportWithDesktop;
    x.history_reset = p.history_reset;
    x.refresh_after_layer_change = [&dlg] { dlg.RefreshAfterLayerChange(); };
    AddPlacementImportCommand(*commands_, std::move(x));
    AddXyImportDialog();

    // Made before the server, whose callback dereferences it for each message. What it receives
    // ends in the tools or, through RunCommand, in the dispatcher.
    copy_data_receiver_ = std::make_unique<copy_data_receiver>(*tools_, [this](int32_t id) { RunCommand(id); });
    copy_data_server_ = std::make_unique<copy_data_server>(
        [this](int64_t kind, std::span<const std::byte> bytes) { copy_data_receiver_->OnCopyData(kind, bytes); });
    // A failure to listen is not fatal: the program goes on with a message on standard error and
    // the server object stays, unused.
    if (!copy_data_server_->Listen(UserRuntimeFolder()))
        std::fputs("copied data: no private runtime folder to listen in; shapes from other programs are not received\n",
                   stderr);
}

// --- The dialog launchers, floating panels, edit centre and handler commands ---

void dova_session::AddHandlerCommandFamily(CdovaDlg& dlg, const text_lookup& lookup) {
    // The dialogs built so far, made as the launchers ask for them.
    ui::dialogs().add_modeless(CDialog_setting::template_id, [this](QWidget* parent) -> QWidget* {
        // The dialog belongs to its Qt parent, which deletes it, so the maker returns a plain
        // pointer and keeps nothing.
        auto* dialog = new CDialog_setting(context_.settings, context_.files.env_ini(), parent);
        // The standard shapes' outlines, read from the program's shape file once.
        const std::filesystem::path order = context_.user_files / "userfiles" / "init_shape_order.dll";
        dialog->shape_order_file = order;
        dialog->layer_types = &context_.layer_types;
        // Only stored here; the shape files are read when the dialog asks for the thumbnails. The
        // path is captured by value, as the maker's local is gone by then.
        dialog->shape_thumbnails = [this, order] {
            return StandardShapeThumbnails(LoadStandardShapes(context_.program / "shape.bn", order).table);
        };
        return dialog;
    });
    AddLayerTypeSettingsDialog(context_.layer_types, context_.layer_type_ini, lookup);
    ui::dialogs().add_modeless(CDialog_form_shortcut::template_id, [this](QWidget* parent) -> QWidget* {
        language_table& texts = context_.files.languages();
        return new CDialog_form_shortcut(
            {context_.shortcuts, texts, context_.records.menu,
             [&texts](int32_t id, std::string_view name) { return GetMenuItemLabel(texts, id, name); }, {}},
            parent);
    });
    ui::dialogs().add_modeless(CAboutDlg::template_id, [this](QWidget* parent) -> QWidget* {
        // Without a parent there is no window icon to borrow, and the dialog gets an empty one.
        return new CAboutDlg(parent != nullptr ? parent->windowIcon() : QIcon(), context_.files.env_ini(), parent);
    });

    handler_command_links links;
    launcher_links& l = links.launchers;
    l.settings = &context_.settings;
    l.env = &context_.files.env_ini();
    l.lookup = lookup;
    l.shortcuts = &context_.shortcuts;
    // The same path from which StartDova loads the shortcuts; the two must stay alike, or changed
    // shortcuts would not be found at the next start.
    l.user_shortcut_file = context_.user_files / "userfiles" / "usershortkey.so";
    l.scratch_folder = context_.user_files;
    l.restart = [&dlg] { return RestartProgram(dlg); };
    // Looks among the loaded menu and toolbar records first and only then among the window's
    // built-in buttons, so a loaded record wins when both know the command.
    l.find_button = [this, &dlg](int32_t command) -> dova_instance_item* {
        if (const std::optional<button_link> link = FindMenuButton(context_.records, command))
            return &context_.records.button(*link);
        return dlg.BuiltInButton(command);
    };
    links.edit_centre.settings = &context_.settings;
    links.edit_centre.env = &context_.files.env_ini();
    links.open_url = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    links.upload_settings = [] { return UploadUserSettings(); };
    links.download_settings = [] { return DownloadUserSettings(); };
    links.load_part_display_settings = context_.load_part_display_settings;
    // The makers registered below dereference handler_commands_ for its launchers or its edit
    // centre, so this assignment must stay ahead of them.
    handler_commands_ = AddHandlerCommands(*commands_, dlg, std::move(links));
    AddPartListDialogs(dlg, *commands_, context_.settings, context_.files.env_ini(), *handler_commands_->launchers,
                       lookup);
    AddSilkNamesDialogs(
        dlg, *commands_, context_.settings, context_.files.env_ini(), *handler_commands_->launchers, lookup,
        [bindings = bindings_.get()] {
            // The library is bound when the dialog asks for the function, which spares the start
            // that work. The slot is read only after the binding, which is what fills it.
            bindings->BindGlyphScanLibrary();
            return bindings->outside()._glyphscanassfile;
        },
        context_.user_files);
    // The QR code reader the dialog hands boardcore is bound when the
    // dialog is first made; without it QR codes are not read.
    AddQrTextDialog(
        dlg, *commands_, lookup,
        [bindings = bindings_.get()] {
            bindings->BindQrmakerLibrary();
            return bindings->outside()._getqrstr;
        },
        context_.user_files);
    AddPadToolDialogs(WindowPadToolLinks(dlg, *commands_, context_.settings, &context_.files.env_ini(), lookup));
    AddAddTextDialogs(WindowAddTextLinks(dlg, *commands_, context_.settings, &context_.files.env_ini(), lookup,
                                         [this] { return projects_.path; }),
                      dlg);
    AddFrameTextDialog(WindowAddTextLinks(dlg, *commands_, context_.settings, &context_.files.env_ini(), lookup,
                                          [this] { return projects_.path; }),
                       commands_->tools());
    // Read before the edit centre and the shape library dialogs below are given pad_settings_.
    LoadPadEditorSettings(pad_settings_, context_.files.env_ini());
    // The shape files are read when the edit centre first opens, not on
    // the way to the first picture.
    const standard_shape_source shapes([this] {
        standard_shapes_.Load(context_.program / "shape.bn", context_.user_files / "userfiles" / "init_shape_order.dll");
        // Hands out a pointer to the session's own table, so the shapes must not be used after the
        // session is gone.
        return &standard_shapes_;
    });
    AddEditCentreDialog(dlg, *commands_, *handler_commands_->edit_centre, context_.settings, context_.files.env_ini(),
                        pad_settings_, shapes, lookup);
    AddReplaceByNameDialog(dlg, *commands_, *handler_commands_->edit_centre, context_.settings,
                           context_.files.env_ini(), context_.user_files / "userfiles", lookup);
    AddShapeLibraryDialogs(dlg, *commands_, *handler_commands_->edit_centre, context_.settings, context_.files.env_ini(),
                           pad_settings_, context_.user_files / "userfiles", lookup);
    AddPadsFromImageDialog(dlg, *commands_, context_.settings, context_.files.env_ini(), lookup);
    // A chosen picture opens in the pads-from-image window.
    import_routes_.set(import_route::picture, [launchers = handler_commands_->launchers.get()](const std::string& path) {
        // The captured launchers belong to handler_commands_, so this route may be used only while
        // that object exists.
        launchers->OpenPadsFromImage(path);
    });
}

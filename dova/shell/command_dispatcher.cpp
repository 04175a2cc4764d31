/*
 * Carries out commands by id. DoCommand runs copy and paste directly; another id first becomes the
 * current command and then goes to Dispatch, which prefers a registered handler and otherwise asks
 * the tool_manager to activate a tool. The returned command_end decides whether the undo and redo
 * items are refreshed. The core table, the host and the work pointer are fetched from the
 * tool_manager at each use, so no copy here can go stale.
 */
#include "shell/command_dispatcher.h"

#include <cstdio>
#include <system_error>

#include "common/boardcore_api.h"
#include "shell/command_index.h"
#include "tools/tool_manager.h"

namespace {

// The move family: while one of them places, it holds a reference point.
bool is_move_family(int32_t command) { return command >= 50002 && command <= 50005; }

// _savetostreamselected's modes.
constexpr int32_t clipboard_write = 0;
constexpr int32_t clipboard_read = 1;

}  // namespace

// tools is held by reference and must outlive the dispatcher.
command_dispatcher::command_dispatcher(dova::tools::tool_manager& tools, std::filesystem::path clipboard_file)
    : tools_(tools), clipboard_file_(std::move(clipboard_file)) {}

const BoardcoreExportTable& command_dispatcher::core() const { return tools_.boardcore(); }
dova::tools::tool_host& command_dispatcher::host() const { return tools_.host(); }
void* command_dispatcher::work() const { return tools_.work(); }

void command_dispatcher::add_handler(int32_t id, handler h) {
    handlers_[id] = std::move(h);
    // Called after the handler is stored, so a listener that asks has_handler already gets true. A
    // second handler for the same id replaces the first.
    if (handlers_changed_) handlers_changed_();
}

bool command_dispatcher::has_handler(int32_t id) const {
    // Wider than the map: the clipboard ids are dealt with in DoCommand, and tool ids need no
    // entry because Dispatch falls back to the tools.
    return handlers_.contains(id) || id == copy_to_clipboard_command || id == paste_from_clipboard_command ||
           IsToolActivation(id);
}

void command_dispatcher::DoCommand(int32_t id) {
    // The clipboard commands run outside the frame: a copy in the middle of
    // a move keeps the move's command, its reference point and what it
    // measured.
    if (id == copy_to_clipboard_command) {
        CopyToClipboard();
        return;
    }
    if (id == paste_from_clipboard_command) {
        PasteFromClipboard();
        return;
    }
    // Set before Dispatch, so a handler or tool sees its own id as current and starts without old
    // measurements.
    tools_.current_command = id;
    tools_.measure_segments.clear();
    if (Dispatch(id) == command_end::skip_update) return;
    host().UpdateUndoRedoItems();
}

command_end command_dispatcher::Dispatch(int32_t id) {
    // Tested before the handlers, so a guarded command is dropped even when one is registered for
    // it.
    if (tools_.edit_centre_open && IsEditCentreGuarded(id)) return command_end::update;
    if (const auto found = handlers_.find(id); found != handlers_.end()) return found->second(id);
    tools_.activate_tool_for(id);
    return command_end::update;
}

void command_dispatcher::CopyToClipboard() {
    // The old file goes first, so that a copy of nothing leaves nothing to
    // paste.
    std::error_code ignored;
    std::filesystem::remove(clipboard_file_, ignored);
    void* const w = work();
    double rect[4] = {};  // min x, min y, max x, max y [inches]
    if (!core()._EDIT_sellecGetRect(w, rect)) return;
    // The reference point is the centre of the selection: corners (1, 2) and (5, 4) give (3, 3).
    // During a move the held point replaces it, if there is one.
    double point[2] = {(rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2};
    // Works only because DoCommand leaves current_command alone for a copy; otherwise the move
    // would no longer be recognised here.
    if (is_move_family(tools_.current_command) && held_point_) {
        if (const std::optional<geo_point> held = held_point_()) {
            point[0] = held->x;
            point[1] = held->y;
        }
    }
    core()._savetostreamselected(w, rect, point, clipboard_write);
}

void command_dispatcher::PasteFromClipboard() {
    void* const w = work();
    double rect[4] = {};
    double point[2] = {};
    if (!core()._savetostreamselected(w, rect, point, clipboard_read)) return;
    // Reached only after a successful read, so a failed paste keeps the selection and the active
    // tool.
    tools_.ClearSelection();
    // Must come before current() below, which has to be the paste tool when it gets the position.
    ActivateTool(dova::tools::tool_id::clip_paste);
    // Its first mouse position: the preview starts at the reference point.
    tools_.current().OnMouseMove({0, 0}, geo_point{point[0], point[1]}, false, false);
    FullRefresh();
}

void command_dispatcher::BoardRedraw() {
    if (!host().RepaintEnabled()) return;
    void* const w = work();
    core()._clearImage(w);
    host().ResetSeeThroughCounter();
    // The image is cleared and the counter reset before drawing starts. Without see-through the
    // core gets a null callback.
    core()._draw(w, tools_.draw_mode, tools_.see_through ? host().SeeThroughCallback() : nullptr);
}

void command_dispatcher::FullRefresh() { tools_.RedrawBoard(); }

void command_dispatcher::HistoryReset() {
    core()._EDIT_canUnDoReDo(work(), nullptr, nullptr);
    host().UpdateUndoRedoItems();
}

void command_dispatcher::ToolCancel() {
    // Two complete right clicks, so each press the tool receives is followed by its release.
    for (int i = 0; i < 2; ++i) {
        tools_.OnRButtonDown({0, 0}, {0, 0}, false, false);
        tools_.OnRButtonUp({0, 0}, {0, 0}, false, false);
    }
}

bool command_dispatcher::ClearBoard() {
    void* const w = work();
    // A board without layers is cleared without asking. A refusal returns before anything is
    // changed.
    if (core()._getLayerNum(w) > 0 && !AskClearBoard()) return false;
    core()._clear(w);
    return true;
}

void command_dispatcher::ActivateTool(dova::tools::tool_id id) { tools_.MakeCurrent(id); }

bool command_dispatcher::AskClearBoard() {
    // A callback, when set, decides alone. Without one nobody can be asked, so only an unmodified
    // board may be cleared.
    if (ask_clear_board_) return ask_clear_board_();
    if (core()._pcb_modify(work(), 0) == 0) return true;
    std::fprintf(stderr, "the board is modified: it is kept\n");
    return false;
}

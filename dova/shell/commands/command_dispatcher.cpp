#include "shell/commands/command_dispatcher.h"

#include <cstdio>
#include <system_error>

#include "common/boardcore_api.h"
#include "shell/commands/command_index.h"
#include "tools/move_tools.h"
#include "tools/tool_manager.h"

namespace {

// The commands of the move family and their tools: while one of them
// places, it holds a reference point.
std::optional<dova::tools::tool_id> move_family_tool(int32_t command) {
    using dova::tools::tool_id;
    switch (command) {
        case 50002: return tool_id::move;
        case 50003: return tool_id::copy;
        case 50004: return tool_id::rotate;
        case 50005: return tool_id::mirror;
        default: return std::nullopt;
    }
}

// _savetostreamselected's modes.
constexpr int32_t clipboard_write = 0;
constexpr int32_t clipboard_read = 1;

}  // namespace

command_dispatcher::command_dispatcher(dova::tools::tool_manager& tools, std::filesystem::path clipboard_file)
    : tools_(tools), clipboard_file_(std::move(clipboard_file)) {}

const BoardcoreExportTable& command_dispatcher::core() const { return tools_.boardcore(); }
dova::tools::tool_host& command_dispatcher::host() const { return tools_.host(); }
void* command_dispatcher::work() const { return tools_.work(); }

void command_dispatcher::add_handler(int32_t id, handler h) {
    handlers_[id] = std::move(h);
    if (handlers_changed_) handlers_changed_();
}

bool command_dispatcher::has_handler(int32_t id) const {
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
    tools_.current_command = id;
    tools_.measure_segments.clear();
    if (Dispatch(id) == command_end::skip_update) return;
    host().UpdateUndoRedoItems();
}

command_end command_dispatcher::Dispatch(int32_t id) {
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
    double point[2] = {(rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2};
    if (const std::optional<geo_point> held = HeldReferencePoint()) {
        point[0] = held->x;
        point[1] = held->y;
    }
    core()._savetostreamselected(w, rect, point, clipboard_write);
}

std::optional<geo_point> command_dispatcher::HeldReferencePoint() const {
    const std::optional<dova::tools::tool_id> id = move_family_tool(tools_.current_command);
    if (!id) return std::nullopt;
    const auto* mover = dynamic_cast<const dova::tools::dova_doing_move*>(&tools_.tool(*id));
    if (mover == nullptr || !mover->placing()) return std::nullopt;
    return mover->base_point();
}

void command_dispatcher::PasteFromClipboard() {
    auto* paste = dynamic_cast<dova::tools::dova_doing_clip_paste*>(&tools_.tool(dova::tools::tool_id::clip_paste));
    if (paste == nullptr) return;
    void* const w = work();
    double rect[4] = {};
    double point[2] = {};
    if (!core()._savetostreamselected(w, rect, point, clipboard_read)) return;
    // The tool empties the selection, becomes current, places the read box
    // from the reference point, takes that point as its first mouse
    // position and repaints the board.
    paste->begin_placing(geo_point{point[0], point[1]}, rect);
}

void command_dispatcher::BoardRedraw() {
    if (!host().RepaintEnabled()) return;
    void* const w = work();
    core()._clearImage(w);
    host().ResetSeeThroughCounter();
    core()._draw(w, tools_.draw_mode, tools_.see_through ? host().SeeThroughCallback() : nullptr);
}

void command_dispatcher::FullRefresh() { tools_.RedrawBoard(); }

void command_dispatcher::HistoryReset() {
    core()._EDIT_canUnDoReDo(work(), nullptr, nullptr);
    host().UpdateUndoRedoItems();
}

void command_dispatcher::ToolCancel() {
    for (int i = 0; i < 2; ++i) {
        tools_.OnRButtonDown({0, 0}, {0, 0}, false, false);
        tools_.OnRButtonUp({0, 0}, {0, 0}, false, false);
    }
}

bool command_dispatcher::ClearBoard() {
    void* const w = work();
    if (core()._getLayerNum(w) > 0 && !AskClearBoard()) return false;
    core()._clear(w);
    return true;
}

void command_dispatcher::ActivateTool(dova::tools::tool_id id) { tools_.MakeCurrent(id); }

bool command_dispatcher::AskClearBoard() {
    if (ask_clear_board_) return ask_clear_board_();
    if (core()._pcb_modify(work(), 0) == 0) return true;
    std::fprintf(stderr, "the board is modified: it is kept\n");
    return false;
}

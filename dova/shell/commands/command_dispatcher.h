#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "common/geo_types.h"
#include "tools/tool_roster.h"

namespace dova::tools {
class tool_manager;
class tool_host;
}  // namespace dova::tools
struct BoardcoreExportTable;

// Whether a command's handler lets the end-of-command update run. A handler
// skips it only on the paths that leave the board as it was and must not
// touch the Undo and Redo items (a refused clear, a failed output, a tool
// that takes over).
enum class command_end { update, skip_update };

// Runs one command of the command table by id: the frame around every
// command, the two clipboard commands, the edit-centre guard and the
// sequences the command families share. Families register a handler per id;
// an id without one makes a tool current when it is a tool's command, else
// only runs the end update. One per program, beside the tool manager, whose
// fields (current command, measure segments, the guard flag) it works on.
class command_dispatcher {
public:
    using handler = std::function<command_end(int32_t id)>;

    // clipboard_file: where copy and paste keep the selection between
    // programs ("toclipboard.bn" in the user-files folder).
    command_dispatcher(dova::tools::tool_manager& tools, std::filesystem::path clipboard_file);
    command_dispatcher(const command_dispatcher&) = delete;
    command_dispatcher& operator=(const command_dispatcher&) = delete;

    void DoCommand(int32_t id);

    // A second handler for an id replaces the first.
    void add_handler(int32_t id, handler h);
    // Whether choosing the id does anything: a registered handler, a tool's
    // command or one of the clipboard commands.
    bool has_handler(int32_t id) const;
    // Called after each registration (the window greys and enables its
    // items by has_handler).
    void set_handlers_changed(std::function<void()> changed) { handlers_changed_ = std::move(changed); }

    // --- The shared sequences ---
    // A new board picture, when the board view is ready.
    void BoardRedraw();
    // The board picture, the overlays and the layer list counts.
    void FullRefresh();
    // Forgets the edit history and updates the Undo and Redo items.
    void HistoryReset();
    // Two right clicks at the origin to the current tool: whatever it was
    // doing ends.
    void ToolCancel();
    // Empties the board after the user agreed to discard a modified one;
    // false (nothing changed) when he did not.
    bool ClearBoard();
    void ActivateTool(dova::tools::tool_id id);
    // The one question before a modified board is emptied: the one given
    // by set_ask_clear_board (the program gives AskClearBoard). Without one
    // a modified board is refused (nothing is lost) and an unmodified one is
    // emptied without a word.
    bool AskClearBoard();
    void set_ask_clear_board(std::function<bool()> ask) { ask_clear_board_ = std::move(ask); }

    dova::tools::tool_manager& tools() const { return tools_; }
    const std::filesystem::path& clipboard_file() const { return clipboard_file_; }

private:
    void CopyToClipboard();
    void PasteFromClipboard();
    command_end Dispatch(int32_t id);
    // The base point the tool of the current command holds while it places
    // (move, copy, rotate, mirror), if any.
    std::optional<geo_point> HeldReferencePoint() const;

    const BoardcoreExportTable& core() const;
    dova::tools::tool_host& host() const;
    void* work() const;

    dova::tools::tool_manager& tools_;
    std::filesystem::path clipboard_file_;
    std::map<int32_t, handler> handlers_;
    std::function<void()> handlers_changed_;
    std::function<bool()> ask_clear_board_;
};

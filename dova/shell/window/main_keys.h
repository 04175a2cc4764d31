#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "tools/plane_geometry.h"

struct ShortcutKey;
namespace dova::tools {
class tool_manager;
}

// Virtual-key codes the main window's key handling serves itself.
namespace vk {
inline constexpr int32_t shift = 16;
inline constexpr int32_t control = 17;
inline constexpr int32_t enter = 13;
inline constexpr int32_t escape = 27;
inline constexpr int32_t page_up = 33;
inline constexpr int32_t page_down = 34;
inline constexpr int32_t home = 36;
inline constexpr int32_t del = 46;
}  // namespace vk

// The command the Delete key runs.
inline constexpr int32_t delete_command = 50001;

// What the key handlers reach of the main window. Every link may be empty.
struct main_key_links {
    dova::tools::tool_manager* tools = nullptr;
    // The user's bindings, in table order.
    std::function<std::span<const ShortcutKey>()> shortcuts;
    // Fits the board into the view (Home).
    std::function<void()> fit_view;
    // Runs a command through its menu record as a chosen menu item does;
    // false when the id has no menu record.
    std::function<bool(int32_t)> run_menu_command;
    // Runs a command directly (Delete).
    std::function<void(int32_t)> run_command;
    // The logical cursor in view client coordinates, and its program move.
    std::function<dova::tools::device_point()> cursor_point;
    std::function<void(dova::tools::device_point)> move_cursor;
    // The view size in pixels.
    std::function<dova::tools::device_point()> view_size;
    // While the pads-from-image window checks pads one by one, Page Up and
    // Page Down are its own.
    std::function<bool()> page_keys_taken;
    // The edit objects' measured size pair (long side, short side) [inches],
    // which Ctrl with a digit over two or more objects sets.
    std::function<void(double, double)> measured_size;
    // A snap onto an object point (Shift+E) found this board point.
    std::function<void(geo_point)> snapped;
};

// The keyboard of the main window: key-downs go to the current tool; key-ups
// serve the built-in keys, then the current tool, then the user's shortcuts.
class main_keys {
public:
    explicit main_keys(main_key_links links) : links_(std::move(links)) {}

    void HandleKeyDown(int32_t key, bool ctrl, bool shift);
    // True when a built-in key or the tool took the key; a shortcut's run
    // still answers false.
    bool HandleKeyUp(int32_t key, bool ctrl, bool shift);
    // Keys released with Alt held: only the bindings marked for Alt. True
    // when a binding ran a command.
    bool HandleSysKeyUp(bool ctrl, bool shift, int32_t key);

    main_key_links& links() { return links_; }

private:
    bool run_shortcut(int32_t key, bool ctrl, bool shift, bool alt);
    void zoom_at_cursor(bool in);

    main_key_links links_;
};

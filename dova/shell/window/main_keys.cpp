// The main window's key handlers: built-in keys, the current tool and the
// user's shortcut table, in that order.
#include "shell/window/main_keys.h"

#include "services/shortcut_table.h"
#include "shell/view/snap_points.h"
#include "tools/tool_manager.h"

using dova::tools::device_point;

namespace {

constexpr int32_t key_0 = 48;
constexpr int32_t key_9 = 57;
constexpr int32_t key_e = 69;
constexpr int32_t key_f = 70;
constexpr int32_t draw_mode_count = 3;

}  // namespace

void main_keys::HandleKeyDown(int32_t key, bool ctrl, bool shift) {
    if (links_.tools) links_.tools->current().OnKeyDown(static_cast<uint32_t>(key), ctrl, shift);
}

void main_keys::zoom_at_cursor(bool in) {
    dova::tools::tool_manager& tools = *links_.tools;
    const device_point p = links_.cursor_point ? links_.cursor_point() : device_point{};
    in ? tools.ZoomInAt(p) : tools.ZoomOutAt(p);
    if (links_.move_cursor && links_.view_size) {
        const device_point size = links_.view_size();
        links_.move_cursor({size.x / 2, size.y / 2});
    }
    tools.Redraw();
}

bool main_keys::HandleKeyUp(int32_t key, bool ctrl, bool shift) {
    dova::tools::tool_manager* const tools = links_.tools;
    if (tools) {
        if (key >= key_0 && key <= key_9) {
            // Every digit starts a new set of snap points: Ctrl marks a grid
            // over the selection ('0' its corners, '9' 11 × 11 points),
            // Shift samples along each selected outline.
            tools->snap_points.clear();
            const int g = key - key_0 + 2;
            if (ctrl) {
                const std::optional<measured_size> size = MarkSelectionGrid(*tools, g);
                if (size && links_.measured_size) links_.measured_size(size->width, size->height);
            } else if (shift) {
                MarkSelectionSamples(*tools, g);
            }
            if (ctrl || shift) {
                tools->Redraw();
                return true;
            }
        } else if (key == key_e && shift && !ctrl) {
            // Onto the object nearest to the cursor.
            const device_point p = links_.cursor_point ? links_.cursor_point() : device_point{};
            geo_point b = tools->to_board(p);
            SnapToObjectPoint(*tools, p, b, links_.snapped);
            tools->Redraw();
            return true;
        } else if (key == key_f && !ctrl && !shift) {
            tools->draw_mode = (tools->draw_mode + 1) % draw_mode_count;
            tools->RedrawBoard();
            return true;
        } else if (key == vk::home) {
            if (links_.fit_view) links_.fit_view();
            return true;
        } else if (key == vk::del) {
            if (links_.run_command) links_.run_command(delete_command);
            return true;
        } else if ((key == vk::page_up || key == vk::page_down) &&
                   !(links_.page_keys_taken && links_.page_keys_taken())) {
            // As the list of built-in keys says: PageUp zooms out, PageDown in.
            zoom_at_cursor(key == vk::page_down);
            return true;
        }
        if (tools->current().OnKeyUp(static_cast<uint32_t>(key), ctrl, shift)) return true;
    }
    run_shortcut(key, ctrl, shift, false);
    return false;
}

bool main_keys::HandleSysKeyUp(bool ctrl, bool shift, int32_t key) { return run_shortcut(key, ctrl, shift, true); }

bool main_keys::run_shortcut(int32_t key, bool ctrl, bool shift, bool alt) {
    if (!links_.shortcuts || !links_.run_menu_command) return false;
    for (const ShortcutKey& s : links_.shortcuts()) {
        if ((s.alt != 0) != alt || (s.ctrl != 0) != ctrl || (s.shift != 0) != shift || s.key_code != key) continue;
        // The first matching binding decides, even when it runs nothing.
        return s.command_id != 0 && links_.run_menu_command(s.command_id);
    }
    return false;
}

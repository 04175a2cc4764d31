#include "shell/commands/view_commands.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <string>
#include <utility>

#include "common/boardcore_api.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/layers/layer_panel.h"
#include "tools/measure_flag_tool.h"
#include "tools/move_tools.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"

namespace {

using dova::tools::tool_id;
using dova::tools::tool_manager;

// _setDrawPart's types: which side's parts a call switches.
constexpr int32_t side0_parts = 1;
constexpr int32_t side1_parts = 0;

// The five-in-a-row board: the square (0, 0) to 160 mm [inches].
constexpr double gobang_side = 6.299212598425197;
// The game window is moved this far down once, after it was made [pixels].
constexpr int gobang_drop = 30;

// The family's state: the dispatcher, its tools, the links and the flags of
// the part display.
struct view_family {
    command_dispatcher& commands;
    view_command_links links;
    std::shared_ptr<part_display_state> display;
    QPointer<QWidget> gobang_window;

    tool_manager& tools() const { return commands.tools(); }
    const BoardcoreExportTable& core() const { return tools().boardcore(); }
    void* work() const { return tools().work(); }
    bool bottom_side() const { return tools().host().BottomSideView(); }
};

using command_body = std::function<command_end(view_family&)>;

// A toggle of a tool-manager flag; with a key the new value is stored at once.
command_body toggle(bool tool_manager::*flag, const char* key, bool redraw = false) {
    return [flag, key, redraw](view_family& f) {
        tool_manager& t = f.tools();
        t.*flag = !(t.*flag);
        if (key != nullptr && f.links.settings) f.links.settings->WriteInt("DOVA_MAIN", key, t.*flag ? 1 : 0);
        if (redraw) t.Redraw();
        return command_end::update;
    };
}

// The parts of each side drawn as the flags say: the shown side's, or none
// while the parts are hidden.
void apply_part_sides(view_family& f) {
    const part_display_state& d = *f.display;
    const bool top = d.parts_shown && d.top_side;
    const bool bottom = d.parts_shown && !d.top_side;
    f.core()._setDrawPart(f.work(), side0_parts, top ? 1 : 0);
    f.core()._setDrawPart(f.work(), side1_parts, bottom ? 1 : 0);
}

void set_sides(view_family& f, bool top) {
    f.display->top_side = top;
    if (f.links.set_bottom_side) f.links.set_bottom_side(!top);
}

command_end show_or_hide_parts(view_family& f) {
    f.display->parts_shown = !f.display->parts_shown;
    apply_part_sides(f);
    f.commands.FullRefresh();
    return command_end::update;
}

command_end switch_part_side(view_family& f) {
    set_sides(f, !f.display->top_side);
    apply_part_sides(f);
    f.commands.FullRefresh();
    return command_end::update;
}

// The board seen from the other side: the bottom-side flag decides, the
// view mirrors with it.
command_end turn_board_over(view_family& f) {
    set_sides(f, f.bottom_side());
    apply_part_sides(f);
    f.tools().RedrawBoard();
    return command_end::update;
}

command_end rotate_view(view_family& f) {
    if (f.links.rotation && f.links.set_rotation)
        f.links.set_rotation(NextViewRotation(f.links.rotation(), f.bottom_side()));
    f.tools().Redraw();
    return command_end::update;
}

command_body layer_draw_mode(int32_t mode) {
    return [mode](view_family& f) {
        const int32_t row = f.tools().host().SelectedLayerRow();
        if (row < 0 || !f.links.layer_draw_mode || !f.links.set_layer_draw_mode) return command_end::update;
        const std::optional<int32_t> current = f.links.layer_draw_mode(row);
        if (current) f.links.set_layer_draw_mode(row, NextLayerDrawMode(*current, mode));
        return command_end::update;
    };
}

// The real-board view: boardcore makes or drops the board-material layer,
// the layers take their type colours under it, and the edit history
// starts anew (the material layer is no edit step).
command_end real_board_view(view_family& f) {
    tool_manager& t = f.tools();
    t.fr4_view = !t.fr4_view;
    f.core()._make_fr4_lay(f.work(), t.fr4_view ? 1 : 0);
    if (f.links.recolour_layers) f.links.recolour_layers();
    else t.host().RegisterNewLayers();
    f.commands.HistoryReset();
    return command_end::update;
}

command_end measurement_flag(view_family& f) {
    tool_manager& t = f.tools();
    t.ClearSelection();
    t.host().UpdateUndoRedoItems();
    f.commands.FullRefresh();
    f.commands.ActivateTool(tool_id::measurepp_addflg);
    return command_end::update;
}

void show_gobang_window(view_family& f) {
    QWidget* w = ui::dialogs().modeless(gobang_template, QStringLiteral("Gobang"), f.links.parent);
    if (w == nullptr) return;
    if (w != f.gobang_window) {
        f.gobang_window = w;
        w->move(w->x(), w->y() + gobang_drop);
    }
    w->show();
}

command_end five_in_a_row(view_family& f) {
    tool_manager& t = f.tools();
    t.SelectDefaultTool();
    show_gobang_window(f);
    if (f.links.focus_board_view) f.links.focus_board_view();
    const double square[4] = {0.0, 0.0, gobang_side, gobang_side};
    f.core()._zoom_areas(f.work(), square);
    f.commands.FullRefresh();
    t.gobang_mode = true;
    f.commands.ActivateTool(tool_id::addround_Gobang);
    return command_end::update;
}

command_end falling_blocks(view_family& f) {
    tool_manager& t = f.tools();
    t.SelectDefaultTool();
    t.tetris_mode = true;
    if (f.links.show_falling_blocks) {
        f.links.show_falling_blocks();
    } else if (QWidget* w = ui::dialogs().modeless(falling_blocks_template, QStringLiteral("Tetris"), f.links.parent)) {
        w->show();
    }
    f.commands.ActivateTool(tool_id::Tetris);
    return command_end::update;
}

// The selected texts moved as a group over the parts: the placement tool
// takes them from their common centre. Nothing selected ends the command
// with the tool as it was.
command_end place_at_selected_texts(view_family& f) {
    tool_manager& t = f.tools();
    double box[4] = {-1, -1, 1, 1};
    int32_t count = 0;
    const xy_text_record* texts = f.core()._getxyselected(f.work(), box, &count);
    if (texts == nullptr || count <= 0) return command_end::update;
    auto* paste = dynamic_cast<dova::tools::dova_doing_xy_paste*>(&t.tool(tool_id::xy_paste));
    if (paste == nullptr) return command_end::update;
    // The tool empties the selection, becomes current, takes the centre as
    // its first mouse position and refreshes the view; the Undo and Redo
    // items stay as they were until something is placed.
    paste->begin_placing(texts, count, box);
    return command_end::skip_update;
}

std::vector<std::pair<int32_t, command_body>> view_rows() {
    return {
        {22007, show_or_hide_parts},
        {60061, toggle(&tool_manager::grid_visible, "GRID_VIEW", true)},
        {60062, toggle(&tool_manager::grid_snap, "GRID_SNAP")},
        {60063, toggle(&tool_manager::object_snap, "OBJ_SNAP")},
        {60064, toggle(&tool_manager::add_polarity, nullptr)},
        {60066, toggle(&tool_manager::view_tips, "VIEW_TIP")},
        {60082, switch_part_side},
        {62002, toggle(&tool_manager::see_through, "VIEW_touming")},
        {62004, layer_draw_mode(1)},
        {62105, layer_draw_mode(2)},
        {62106, layer_draw_mode(3)},
        {62107, real_board_view},
        {62112, place_at_selected_texts},
        {63116, measurement_flag},
        {65108, turn_board_over},
        {65110, rotate_view},
        {81001, five_in_a_row},
        {81002, falling_blocks},
    };
}

}  // namespace

std::shared_ptr<part_display_state> AddViewCommands(command_dispatcher& commands, view_command_links links) {
    dova::tools::InstallMeasureFlagTool(commands.tools());
    auto display = std::make_shared<part_display_state>();
    auto family = std::make_shared<view_family>(view_family{commands, std::move(links), display, {}});
    for (auto& [id, body] : view_rows())
        commands.add_handler(id, [family, body = std::move(body)](int32_t) { return body(*family); });
    return display;
}

const std::vector<int32_t>& ViewCommandIds() {
    static const std::vector<int32_t> ids = [] {
        std::vector<int32_t> out;
        for (const auto& row : view_rows()) out.push_back(row.first);
        return out;
    }();
    return ids;
}

int32_t NextLayerDrawMode(int32_t current, int32_t mode) { return current == mode ? 0 : mode; }

int32_t NextViewRotation(int32_t rotation, bool bottom_side) {
    const int32_t r = ((rotation % 4) + 4) % 4;
    return (r + (bottom_side ? 1 : 3)) % 4;
}

void RecolourLayersByType(layer_panel& panel) {
    const bool by_type = panel.colour_by_type;
    panel.set_first_unregistered(layer_panel::first_movable_row);
    panel.recolour_new_layers = false;
    panel.colour_by_type = true;
    panel.RegisterNewLayers();
    panel.recolour_new_layers = true;
    panel.colour_by_type = by_type;
}

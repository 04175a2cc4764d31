#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "services/ini_store.h"

class QWidget;
class command_dispatcher;
class layer_panel;

// Which side of the board the parts are shown for, and whether at all. The
// two side flags stay complementary: the top side shows the parts of side
// 0, the bottom side those of side 1 and the board seen from below (the
// view mirrored left to right).
struct part_display_state {
    bool parts_shown = true;
    bool top_side = true;
};

// What the tool, toggle and view commands need beyond the dispatcher and its
// tool manager. Everything given must outlive the dispatcher; every empty
// link leaves its step out.
struct view_command_links {
    CIni* settings = nullptr;  // the toggles' keys; null: nothing stored
    QWidget* parent = nullptr;  // owner of the game window
    // The board seen from below: the main window's flag, which mirrors the
    // view. Empty: the tool host's flag is read and nothing is set.
    std::function<void(bool)> set_bottom_side;
    // The view's quarter turns (0..3), kept by the main window.
    std::function<int32_t()> rotation;
    std::function<void(int32_t)> set_rotation;
    // The selected layer's draw mode: its record's mode, none without a
    // layer at that row; the new mode goes into the record and to boardcore,
    // then the layer list and the board are redrawn.
    std::function<std::optional<int32_t>(int32_t row)> layer_draw_mode;
    std::function<void(int32_t row, int32_t mode)> set_layer_draw_mode;
    // Colours the layers from the third on by their types. Empty: the
    // host's RegisterNewLayers.
    std::function<void()> recolour_layers;
    std::function<void()> focus_board_view;
    // The falling-blocks game window's launcher. Empty: the dialog factory.
    std::function<void()> show_falling_blocks;
};

// The commands that choose a tool with steps of their own, the toggles of
// the view options and the commands of the part display and the selected
// layer's draw mode, registered with the dispatcher. The part display
// flags live in the returned state, shared with the handlers.
std::shared_ptr<part_display_state> AddViewCommands(command_dispatcher& commands, view_command_links links);

// Ids of the commands AddViewCommands registers, in id order.
const std::vector<int32_t>& ViewCommandIds();

// The next draw mode of a layer for a command whose mode is `mode`: that
// mode, or normal drawing (0) when the layer already has it.
int32_t NextLayerDrawMode(int32_t current, int32_t mode);

// The view's quarter turn after one more turn: clockwise seen from the top,
// which is the other way seen from below.
int32_t NextViewRotation(int32_t rotation, bool bottom_side);

// The layer panel's re-colour mode: the layers from the third on take the
// colours of their types; afterwards new layers are coloured by name again.
void RecolourLayersByType(layer_panel& panel);

inline constexpr int32_t gobang_template = 182;
inline constexpr int32_t falling_blocks_template = 183;

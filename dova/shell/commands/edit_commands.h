#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "services/dialog_texts.h"
#include "services/ini_store.h"
#include "tools/plane_geometry.h"

class QWidget;
class command_dispatcher;

// What the selection and edit commands need beyond the dispatcher and its
// tool manager. Everything given must outlive the dispatcher.
struct edit_command_links {
    CIni* settings = nullptr;  // the settings file; null: defaults, nothing stored
    QWidget* parent = nullptr;  // owner of the prompts and the layer chooser
    text_lookup lookup;        // the prompts' own texts; empty: the program's language table
    // The cursor in board-view client pixels; none: the view's origin.
    std::function<std::optional<dova::tools::device_point>()> cursor_in_view;
    // The layer chooser of the move to a layer: the chosen row (the row after
    // the last layer means a new layer), or none when cancelled. Empty: the
    // program's chooser.
    std::function<std::optional<int>(const std::vector<std::string>& layer_names)> choose_layer;
    // The board outline rectangle the project keeps (lower left, upper
    // right corner [inches]); null: the command does nothing.
    std::array<std::array<double, 2>, 2>* board_outline = nullptr;
};

// The commands that select objects, edit the selection through boardcore,
// extract pads, recognise parts and add snap points, registered with the
// dispatcher.
void AddEditCommands(command_dispatcher& commands, edit_command_links links);

// Ids of the commands AddEditCommands registers, in id order.
const std::vector<int32_t>& EditCommandIds();

// The layer chooser offering a new layer after the board's (code page 936
// names): the chosen row, or none when cancelled or nothing was checked.
std::optional<int> ChooseLayerForMove(const std::vector<std::string>& layer_names, QWidget* parent,
                                      const text_lookup& lookup);

// The name a new layer gets after count layers: "Layer_<count - 1>", on an
// empty board "Layer_1".
std::string NewLayerName(int count);

// A language text whose first "%d" becomes the number; any further "%"
// sequence stays as it is (the text is not a format).
std::u16string ReplaceFirstCount(std::u16string_view text, int number);

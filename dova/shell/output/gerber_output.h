#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/boardcore_api.h"
#include "dialogs/layers/layer_export_edit.h"
#include "services/dialog_texts.h"
#include "shell/output/export_links.h"

class QWidget;

// Writing board layers as Gerber files through boardcore, and the question
// before a modified board is emptied.

// Ids of the four Gerber outputs and their modes.
inline constexpr int32_t export_gerber_command = 20013;           // mode 0: chosen layers, a file each
inline constexpr int32_t export_gerber_selected_command = 50008;  // mode 1: their selected objects
inline constexpr int32_t export_gerber_to1_command = 50009;       // mode 2
inline constexpr int32_t export_gerber_selected_to1_command = 50010;  // mode 3: the selection, one file

// The layer export dialog, made by the dialog factory under this id.
inline constexpr int layer_export_template_id = 138;

// The form of the layer export dialog being run, null at any other time:
// the dialog's maker finds the running command's form through it.
layer_export_form* PendingLayerExportForm();

// Runs the mode's output: nothing on a board without layers. Modes 0 to 2
// ask the layer export dialog for layers, names and folder and write one
// file per chosen layer (a name that cannot be a file in that folder skips
// its layer with a box naming it; an existing file is asked about); mode 3
// writes the selection into one file chosen in the save dialog. After a
// written file: "info.txt" (or the output's ".txt") with the text layer's
// text when the option is on, then the success box. A failed write shows
// "Out Put gerber file error!" and ends at once.
void ExportLayersToGerber(int32_t mode, const export_links& links);

// True when the board may be emptied: at once when it is not modified or
// has no layers (layer_count: the main window's records), else the user's
// OK to "Clearing memory ?".
bool AskClearBoard(const BoardcoreExportTable& core, void* work, int32_t layer_count, QWidget* parent,
                   const text_lookup& lookup);

// The project road of the automatic import: two empty pad layers are
// cleared without a word; a board with layers is cleared only after
// AskClearBoard; then open_project opens the path. While there is no
// open_project the road only traces and changes nothing.
void OpenProjectRoute(const std::string& path, const export_links& links, const std::function<void()>& redraw,
                      const std::function<void(const std::string&)>& open_project);

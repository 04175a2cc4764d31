#pragma once

#include "dialogs/layers/input_gbr_format.h"

class CdovaDlg;
class LibraryBindings;
class command_dispatcher;
struct layer_type_table;
namespace dova::tools {
class tool_manager;
}

inline constexpr int32_t import_gerber_drill_command = 20006;

// Command 20006: a new Gerber and drill input dialog, modeless over parent,
// in place of the one before (its list is lost), and shown. Nothing happens
// while the edit centre is open. Gives the dialog shown, or null.
InputGbrFormat* ShowGerberInputDialog(QWidget* parent, InputGbrFormat::links links, bool edit_centre_open);
// The one dialog while it lives, else null.
InputGbrFormat* GerberInputDialog();

// Registers command 20006 and gives the program's folder memory the board
// of the window. Everything passed must outlive the dispatcher.
void AddGerberInputCommand(command_dispatcher& commands, CdovaDlg& window, dova::tools::tool_manager& tools,
                           const LibraryBindings& bindings, const layer_type_table& types, text_lookup lookup);
// The folder memory forgets the window's board (the session ends).
void RemoveGerberInputCommand();

#pragma once

#include "dialogs/pads/pad_tool_links.h"

class CdovaDlg;
class command_dispatcher;
struct main_settings;

// The pad tools' links to the main window: its board, unit, redraws, undo
// items, layer list and key handling. Window, dispatcher and settings must
// outlive the dialogs made with them.
pad_tool_links WindowPadToolLinks(CdovaDlg& window, command_dispatcher& commands, const main_settings& settings,
                                  CIni* env, text_lookup lookup);

// The makers of the pad tools' dialogs (templates 148, 149, 234, 197, 202,
// 153 and 154; the launchers run 148, 153 and 154 modally), so that their
// commands open them in place of the "not available" box; removed again
// before the links go.
void AddPadToolDialogs(pad_tool_links links);
void RemovePadToolDialogs();

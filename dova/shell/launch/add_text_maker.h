#pragma once

#include <functional>
#include <string>

#include "dialogs/annotation/add_text_edit.h"

class CdovaDlg;
class command_dispatcher;
struct main_settings;
namespace dova::tools {
class tool_manager;
}

// The add-text panel's links to the main window: the board, the unit, the
// settings file, the project path and the text tool. Window, dispatcher
// and settings must outlive the panel.
add_text_links WindowAddTextLinks(CdovaDlg& window, command_dispatcher& commands, const main_settings& settings,
                                  CIni* env, text_lookup lookup, std::function<std::string()> project_path);

// The makers of the add-text panel (template 152, kept in step with the
// project's "TXTS" values: a project read fills the panel, each change of
// the panel the values) and of the text template settings (template 193,
// run modally over the program's template set); removed again before the
// window goes.
void AddAddTextDialogs(add_text_links links, CdovaDlg& window);
// The maker of the frame and text dialog (template 192), run modally over
// the links' board: its run adds through the tool manager, which must
// outlive the maker. RemoveAddTextDialogs removes it too.
void AddFrameTextDialog(add_text_links links, dova::tools::tool_manager& tools);
void RemoveAddTextDialogs();

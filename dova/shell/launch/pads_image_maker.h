#pragma once

#include "services/dialog_texts.h"
#include "services/ini_store.h"

class CdovaDlg;
class command_dispatcher;
struct main_settings;

// The maker of the pads-from-picture window (template 176): made once by
// its launcher, it answers the main window's picture questions while it is
// shown and puts its picture under the board view. Window, dispatcher,
// settings and the settings file must outlive it. Removing the maker
// destroys the window too: do it before the tool manager goes.
void AddPadsFromImageDialog(CdovaDlg& window, command_dispatcher& commands, main_settings& settings, CIni& env,
                            text_lookup lookup);
void RemovePadsFromImageDialog(CdovaDlg& window);

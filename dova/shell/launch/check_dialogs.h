#pragma once

#include "services/dialog_texts.h"
#include "services/ini_store.h"

class CdovaDlg;
class command_dispatcher;
struct main_settings;

// The makers of the pad extraction (template 161, command 60039), the
// clearance checks (162 and 187; commands 60042, 62005), the stencil
// aperture check (188, 62006), the selection clearance (190, 81017) and the
// pad information list (221, 81037), over the main window, its dispatcher
// and the settings, all of which must outlive the makers.
void AddCheckDialogs(CdovaDlg& window, command_dispatcher& commands, main_settings& settings, CIni& env,
                     text_lookup lookup);
void RemoveCheckDialogs();

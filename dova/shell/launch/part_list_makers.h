#pragma once

#include "services/dialog_texts.h"
#include "services/ini_store.h"

class CdovaDlg;
class command_dispatcher;
class dialog_launchers;
struct main_settings;

// The makers of the component list (template 177, shown by the part
// commands 90010 to 90013) and the reference designator list (212, command
// 65109), over the main window, its dispatcher, the settings and the
// launchers, all of which must outlive the makers.
void AddPartListDialogs(CdovaDlg& window, command_dispatcher& commands, main_settings& settings, CIni& env,
                        dialog_launchers& launchers, text_lookup lookup);
void RemovePartListDialogs();

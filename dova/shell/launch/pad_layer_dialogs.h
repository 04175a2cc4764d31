#pragma once

#include "services/dialog_texts.h"
#include "services/ini_store.h"

class CdovaDlg;
class command_dispatcher;
struct main_settings;

// The makers of the aperture viewer (template 163, command 60055), the
// layer pad tidy dialogs (157, 158, 159; commands 60033 to 60036) and the
// openings in large pads (200, command 81033), over the main window, its
// dispatcher and the settings, all of which must outlive the makers.
void AddPadLayerDialogs(CdovaDlg& window, command_dispatcher& commands, main_settings& settings, CIni& env,
                        text_lookup lookup);
void RemovePadLayerDialogs();

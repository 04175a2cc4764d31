#pragma once

#include <functional>

#include "common/boardcore_api.h"
#include "services/dialog_texts.h"
#include "services/ini_store.h"

class CdovaDlg;
class command_dispatcher;
struct main_settings;

// The makers of the top/bottom panel layout (template 143), the layer
// merge (144) and the go-to-XY bar (150), all modeless and made as children
// of the parent the launcher gives. The main window, its dispatcher, the
// settings and the settings file must outlive the makers.
void AddLayerBuildDialogs(CdovaDlg& window, command_dispatcher& commands, main_settings& settings, CIni& env,
                          text_lookup lookup);
void RemoveLayerBuildDialogs();

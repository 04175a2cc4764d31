#pragma once

#include <functional>

#include "common/boardcore_api.h"
#include "services/dialog_texts.h"
#include "services/ini_store.h"

class CdovaDlg;
class command_dispatcher;
struct layer_type_table;
struct main_settings;

// The makers of the top/bottom panel layout (template 143), the layer
// merge (144) and the go-to-XY bar (150), all modeless and made as children
// of the parent the launcher gives; kinds are named and recognised by the
// layer-type table. The main window, its dispatcher, the settings, the
// settings file and the table must outlive the makers.
void AddLayerBuildDialogs(CdovaDlg& window, command_dispatcher& commands, main_settings& settings, CIni& env,
                          const layer_type_table& types, text_lookup lookup);
void RemoveLayerBuildDialogs();

#pragma once

#include "services/dialog_texts.h"
#include "services/ini_store.h"

struct layer_type_table;

// The layer-type recognition settings (template 224) made for the dialog
// factory, over a layer-type table and its file: the program settings'
// button asks for it. The maker stays until removed, so table and file
// must outlive it.
void AddLayerTypeSettingsDialog(layer_type_table& table, CIni& layer_type_ini, text_lookup lookup);
void RemoveLayerTypeSettingsDialog();

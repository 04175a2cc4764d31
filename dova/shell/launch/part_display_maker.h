#pragma once

#include "services/dialog_texts.h"
#include "services/ini_store.h"

struct layer_type_table;

// The maker of the part display settings (template 179, command 60081) over
// the program's part display set, the settings file and the layer-type
// table (the picker's custom colours), which must outlive the maker.
void AddPartDisplayDialog(CIni& settings, const layer_type_table& types, text_lookup lookup);
void RemovePartDisplayDialog();

#pragma once

#include <cstdint>

#include "services/dialog_texts.h"

class CdovaDlg;
class command_dispatcher;
struct layer_type_table;

// Layer commands that run a layer dialog and apply its answer: remove layers
// (30003), rename layers (30005), copy the selection to layers (50006) and
// extract pads into a layer (81009). Dialogs run through the modal runner.
// types: the layer-type table renamed layers are retyped by (null: the
// program's). The window and the dispatcher must outlive the handlers.
void AddLayerEditCommands(command_dispatcher& commands, CdovaDlg& window, const layer_type_table* types,
                          text_lookup texts = {});

// _EDIT_sellecDO's operation that copies the selection into a layer.
inline constexpr int32_t copy_selection_to_layer_op = 1005;
// _d_select_netobj_s's operation that extracts the selected pads into a layer.
inline constexpr int32_t extract_pads_to_layer_op = -10;

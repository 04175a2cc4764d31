/*
 * Registers a maker that runs the layer-type settings modally in a stack-built dialog, working on
 * the caller's own table and file, not on copies.
 */
#include "shell/launch/layer_type_settings_maker.h"

#include "dialogs/layers/layer_type_settings.h"
#include "ui/seams.h"

void AddLayerTypeSettingsDialog(layer_type_table& table, CIni& layer_type_ini, text_lookup lookup) {
    ui::dialogs().add(C_Dialog_get_lay_type_strs::template_id,
                      [&table, &layer_type_ini, lookup = std::move(lookup)](QWidget* parent) -> int {
                          C_Dialog_get_lay_type_strs dialog(table, layer_type_ini, parent);
                          // Assigned before the run, and copied, so the next opening still has it.
                          dialog.lookup = lookup;
                          return ui::current_modal_runner().run(dialog);
                      });
}

void RemoveLayerTypeSettingsDialog() { ui::dialogs().add(C_Dialog_get_lay_type_strs::template_id, {}); }

/*
 * Registers with ui::dialogs(), under the dialog's template id, a function that builds a new
 * CDialog_Part_View_setting each time it is called; removal registers an empty function under the
 * same id.
 */
#include "shell/launch/part_display_maker.h"

#include "dialogs/parts/part_display.h"
#include "ui/seams.h"

// The command builds, runs and destroys the dialog itself (RunModalWindow).
void AddPartDisplayDialog(CIni& settings, const layer_type_table& types, text_lookup lookup) {
    ui::dialogs().add_modeless(CDialog_Part_View_setting::template_id,
                               [&settings, &types, lookup = std::move(lookup)](QWidget* parent) -> QWidget* {
                                   // The program's one part display set goes in by address.
                                   return new CDialog_Part_View_setting(
                                       {&PartDisplaySettings(), &settings, &types, lookup}, parent);
                               });
}

void RemovePartDisplayDialog() { ui::dialogs().add_modeless(CDialog_Part_View_setting::template_id, {}); }

/*
 * Registers a maker that builds the layer export dialog over the form found through
 * PendingLayerExportForm, and cancels when no output command is running one.
 */
#include "shell/output/layer_export_maker.h"

#include <memory>

#include "dialogs/layers/folder_memory.h"
#include "dialogs/layers/layer_export.h"
#include "shell/output/gerber_output.h"
#include "ui/seams.h"

void AddLayerExportDialog(export_links links) {
    const auto l = std::make_shared<const export_links>(std::move(links));
    ui::dialogs().add(layer_export_template_id, [l](QWidget* parent) -> int {
        layer_export_form* form = PendingLayerExportForm();
        if (!form) return ui::id_cancel;
        std::vector<std::string> names;
        // One name is pushed per layer even without a layer_name link, so names keeps the length
        // and order of the form's layers.
        for (int32_t i = 0; i < form->layer_count; ++i) names.push_back(l->layer_name ? l->layer_name(i) : "");
        CForm_expert_sel_lay_path::links d;
        d.settings = l->settings;
        d.lookup = l->lookup;
        d.last_save_folder = l->folders ? l->folders->GetLastSavePath() : GetLastSavePath();
        CForm_expert_sel_lay_path dialog(*form, names, std::move(d), parent);
        return ui::current_modal_runner().run(dialog);
    });
}

// Puts an empty maker under the same id, which lets go of the shared links.
void RemoveLayerExportDialog() { ui::dialogs().add(layer_export_template_id, {}); }

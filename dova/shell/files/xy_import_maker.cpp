/*
 * Registers a maker that builds the placement import dialog from the links of the command now
 * pending and runs it modally. The dialog reaches the board and the row import through functions
 * that hold on to those links, so they must stay in place until the run ends.
 */
#include "shell/files/xy_import_maker.h"

#include "dialogs/layers/folder_memory.h"
#include "dialogs/layers/import_xy_dialog.h"
#include "shell/files/placement_import.h"
#include "ui/seams.h"

void AddXyImportDialog() {
    ui::dialogs().add(CImportXYDialog::template_id, [](QWidget* parent) -> int {
        // Valid for the whole run: the command clears them after the dialog ends.
        const placement_links* l = PendingPlacementLinks();
        // Without links or a board interface there is nothing to import into, so no dialog is
        // built.
        if (l == nullptr || l->core == nullptr) return ui::id_cancel;
        CImportXYDialog::links d;
        d.lookup = l->lookup;
        d.defaults_file = l->report_folder / xy_defaults::file_name;
        d.report_file = l->report_folder / placement_report_name;
        d.read_folder = GetLastReadPath();
        // The board is asked for at each call, not once at the start; with no board open the count
        // is 0.
        d.layer_count = [l]() -> int32_t {
            void* const work = l->work ? l->work() : nullptr;
            return work ? l->core->_getLayerNum(work) : 0;
        };
        // Hands the dialog's rows on together with the links, which the dialog itself does not
        // see.
        d.import = [l](std::span<const PlacementRow> rows, int32_t reuse, std::span<const int32_t> rejected,
                       int32_t listed) { ImportXyPlacementRows(rows, reuse, rejected, listed, *l); };
        CImportXYDialog dialog(std::move(d), parent != nullptr ? parent : l->parent);
        return ui::current_modal_runner().run(dialog);
    });
}

// Puts an empty maker under the same template id.
void RemoveXyImportDialog() { ui::dialogs().add(CImportXYDialog::template_id, {}); }

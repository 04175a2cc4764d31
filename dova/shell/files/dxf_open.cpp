/*
 * Reads a drawing into the board, brings the window up to date and hands over to the unit dialog.
 * The two sides share one process-wide state record, filled before the read because the earlier
 * layer count cannot be asked for afterwards.
 */
#include "shell/files/dxf_open.h"

#include <QString>

#include <algorithm>

#include "services/progress_window.h"
#include "shell/files/project_commands.h"
#include "ui/seams.h"

dxf_unit_state& DxfUnitState() {
    static dxf_unit_state state;
    return state;
}

void OpenDxfFile(const std::string& path, const project_links& l) {
    const BoardcoreExportTable& core = *l.core;
    void* const work = l.work ? l.work() : nullptr;
    dxf_unit_state& state = DxfUnitState();
    state.layer_count_before = l.layer_count ? l.layer_count() : core._getLayerNum(work);
    int32_t option = 0;
    if (core._readGerbData(work, path.c_str(), ProgressCallback, dxf_read_type, &option) == 0) {
        ui::current_message_box().show(nullptr, QStringLiteral("Open file(dxf) error."), QStringLiteral("ERROR"),
                                       ui::box_buttons::ok);
        return;
    }
    core._drawHome(work);
    if (l.refresh_layer_panel) l.refresh_layer_panel();
    if (l.history_reset) l.history_reset();
    if (l.board_redraw) l.board_redraw();
    if (!ui::dialogs().has(dxf_unit_template_id)) {
        core._dxf_read_end();
        return;
    }
    state.just_read = true;
    ui::dialogs().run(dxf_unit_template_id, QStringLiteral("DXF unit"), l.parent);
    state.just_read = false;
}

void TidyDxfLayers(const BoardcoreExportTable& core, void* work, int32_t first) {
    constexpr int32_t first_removable_layer = 2;  // the pad layers stay
    const int32_t count = core._getLayerNum(work);
    // A negative first counts as 0.
    for (int32_t i = std::max(first, 0); i < count; ++i) core._setLayerDraw(work, i, 1);
    // Runs from the top down, so a removal cannot shift a layer still to be tested. With first 0
    // and five layers, 4, 3 and 2 are tested; 0 and 1 are never reached.
    for (int32_t i = count - 1; i >= std::max(first, first_removable_layer); --i)
        if (core._getLayerObjN(work, i) == 0) core._removeLayer(work, i);
}

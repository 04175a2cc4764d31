#include "shell/files/dxf_open.h"

#include <QString>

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

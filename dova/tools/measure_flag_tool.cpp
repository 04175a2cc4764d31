#include "tools/measure_flag_tool.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "common/layer_para_ex.h"
#include "dialogs/pads/edit_emit.h"
#include "services/base64.h"
#include "services/main_settings.h"
#include "services/measure_flag_values.h"
#include "tools/measure_tools.h"
#include "tools/tool_manager.h"

namespace dova::tools {

namespace {

constexpr double same_point = 0.00001;  // [inches]
constexpr std::size_t range_text_bytes = 15;
constexpr int32_t outline_draw_mode = 1;
constexpr uint32_t key_left = 0x25, key_up = 0x26, key_right = 0x27, key_down = 0x28;
constexpr double grow = 1.2, shrink = 0.8;
constexpr int max_decimals = 6;

bool finite(geo_point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A flag whose drawing holds a point that is no number would put a pad of
// no place onto the board, which nothing can select or remove again.
bool entries_finite(const std::vector<host_primitive>& entries) {
    for (const host_primitive& e : entries) {
        for (double v : {e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.size})
            if (!std::isfinite(v)) return false;
        if (e.points != nullptr)
            for (int32_t i = 0; i < e.count; ++i)
                if (!finite(e.points[i])) return false;
        if (e.arcs != nullptr)
            for (int32_t i = 0; i < e.count; ++i)
                if (!finite({e.arcs[i].x, e.arcs[i].y})) return false;
    }
    return true;
}

int32_t last_measure_layer(const std::vector<int32_t>& kinds) {
    for (std::size_t i = kinds.size(); i-- > 0;)
        if (kinds[i] == measure_layer_kind) return static_cast<int32_t>(i);
    return -1;
}

// The layer's own draw mode set in boardcore from its full record. The
// record walk may start where an earlier walk stopped, so a second walk
// covers the layers before it; the texts are left as they are.
void set_layer_draw_mode(const BoardcoreExportTable& core, void* work, int32_t layer, int32_t mode) {
    std::optional<layer_para_ex> found;
    for (int pass = 0; pass < 2 && !found; ++pass) {
        layer_para_ex r;
        while (core._getLayerParaEx(work, &r) != 0)
            if (r.index == layer) found = r;
    }
    if (!found) return;
    found->extra_param = mode;
    found->name = nullptr;
    found->label = nullptr;
    core._setLayerParaEx(work, &*found);
}

}  // namespace

measure_flag_keys& MeasureFlagKeys() {
    static measure_flag_keys keys;
    return keys;
}

bool ApplyMeasureFlagKey(measure_flag_keys& keys, uint32_t key) {
    switch (key) {
    case key_up: keys.text_factor *= grow; return true;
    case key_down: keys.text_factor *= shrink; return true;
    case key_left: keys.arrow_factor *= grow; return true;
    case key_right: keys.arrow_factor *= shrink; return true;
    default: break;
    }
    if (key < '0' || key > '0' + max_decimals) return false;
    keys.decimals = static_cast<int>(key - '0');
    return true;
}

std::string CutGbkText(std::string_view gbk, std::size_t max_bytes) {
    std::size_t end = 0;
    while (end < gbk.size() && gbk[end] != '\0') {
        const auto lead = static_cast<unsigned char>(gbk[end]);
        const std::size_t width = lead >= 0x81 && lead <= 0xFE && end + 1 < gbk.size() ? 2 : 1;
        if (end + width > max_bytes) break;
        end += width;
    }
    return std::string(gbk.substr(0, end));
}

std::string MeasureFlagLabel(const MeasureFlagRecord& record) {
    return std::string(measure_flag_label_prefix) +
           Base64Encode(std::string_view(reinterpret_cast<const char*>(&record), sizeof record));
}

int32_t EnsureMeasureLayer(tool_manager& m) {
    tool_host& host = m.host();
    const BoardcoreExportTable& core = m.boardcore();
    void* const w = m.work();
    int32_t d = last_measure_layer(host.LayerKinds());
    if (d < 0) {
        core._addLayer(w, measure_layer_name, measure_layer_kind);
        // The flag goes where the user put it on the view: the view stays.
        host.RegisterNewLayersKeepingView();
        d = last_measure_layer(host.LayerKinds());
        if (d >= 0) set_layer_draw_mode(core, w, d, outline_draw_mode);
        host.RedrawAll();
    }
    if (d >= 0 && d != host.SelectedLayerRow()) {
        host.SelectLayerRow(d);
        core._setCurLayer(w, d);
    }
    return d;
}

void dova_doing_measurepp_addflg::Activate() {
    dova_doing_now::Activate();
    state_ = 0;
    cross_drawn_ = line_drawn_ = preview_shown_ = false;
    tool_manager& m = manager();
    if (m.measure_flag_builder == nullptr) {
        m.SelectDefaultTool();
        m.host().SetInfoText(
            m.Text(u"tipmeasure", u"noflag", u"Measurement flags are not available in this version"));
        return;
    }
    ShowMeasureStartTip(m);
}

bool dova_doing_measurepp_addflg::build() {
    tool_manager& m = manager();
    if (m.measure_flag_builder == nullptr) return false;
    const measure_flag_keys& keys = MeasureFlagKeys();
    input_ = {};
    input_.first = first_board_;
    input_.second = second_board_;
    input_.label = current_board_;
    input_.arrow_scale = keys.arrow_factor;
    input_.text_scale = keys.text_factor;
    input_.marker_size = GetMeasureFlagSize();
    input_.marker_kind = GetMeasureFlagMarkerKind();
    input_.unit_factor = m.settings().DisplayUnitFactor;
    input_.decimals = keys.decimals;
    input_.tolerance_text = GetMeasureFlagRange();
    if (!m.measure_flag_builder(flag_, input_)) return false;
    return !flag_.entries().empty() && entries_finite(flag_.entries());
}

void dova_doing_measurepp_addflg::DrawOverlay() {
    overlay_surface& o = manager().overlay();
    if (overlay_phase == overlay_erase) {
        if (cross_drawn_) o.DrawCursorCross(cross_at_);
        if (line_drawn_) o.DrawRubberLine(first_device_, line_to_);
        cross_drawn_ = line_drawn_ = false;
        return;
    }
    cross_at_ = current_device_;
    cross_drawn_ = true;
    line_drawn_ = false;
    if (state_ == 2) {
        // The preview shows the board picture with the new flag and the
        // cursor cross on it: the old flag goes with each move.
        if (build()) {
            o.DrawEditPreviewShapes(current_device_, flag_.entries(), {0.0, 0.0}, {0, 0});
            preview_shown_ = true;
            return;
        }
        if (preview_shown_) {
            manager().host().PaintBoardView();
            preview_shown_ = false;
        }
    }
    o.DrawCursorCross(current_device_);
    if (state_ == 1) {
        line_drawn_ = true;
        line_to_ = current_device_;
        o.DrawRubberLine(first_device_, current_device_);
    }
}

void dova_doing_measurepp_addflg::OnViewChanged() {
    first_device_ = manager().to_device(first_board_);
    second_device_ = manager().to_device(second_board_);
    current_device_ = manager().to_device(current_board_);
}

void dova_doing_measurepp_addflg::SetCursorPoint(device_point device, geo_point board) {
    current_device_ = device;
    current_board_ = board;
}

void dova_doing_measurepp_addflg::OnMouseMove(device_point device, geo_point board, bool, bool) {
    move_figure([&] {
        current_device_ = device;
        current_board_ = board;
    });
    if (state_ == 1) manager().host().SetInfoText(MeasuringInfoText(manager(), first_board_, current_board_));
}

void dova_doing_measurepp_addflg::OnLButtonUp(device_point device, geo_point board, bool, bool) {
    tool_manager& m = manager();
    switch (state_) {
    case 0:
        first_device_ = current_device_ = device;
        first_board_ = current_board_ = board;
        m.last_snap_point = board;
        state_ = 1;
        ShowMeasureStartTip(m);
        break;
    case 1:
        if (std::hypot(board.x - first_board_.x, board.y - first_board_.y) < same_point) return;
        second_device_ = device;
        second_board_ = board;
        m.last_snap_point = board;
        state_ = 2;
        break;
    default: place(device, board); return;
    }
    m.Redraw();
    m.host().SyncLayerList();
}

void dova_doing_measurepp_addflg::place(device_point device, geo_point board) {
    tool_manager& m = manager();
    tool_host& host = m.host();
    const BoardcoreExportTable& core = m.boardcore();
    void* const w = m.work();
    const int32_t remembered = host.SelectedLayerRow();
    // A flag that cannot be built makes no layer either. The layer's
    // making repaints (and so builds) again: the entries are taken after it.
    const int32_t d = build() ? EnsureMeasureLayer(m) : -1;
    // The shapes go to the selected row: only the measure layer's row may
    // take them, or the merge would take another layer's last items.
    if (d >= 0 && host.SelectedLayerRow() == d && build()) {
        const std::vector<host_primitive>& entries = flag_.entries();
        const auto n = static_cast<int32_t>(entries.size());
        tool_manager_emit_target target(m);
        const int32_t kept = m.add_sequence_state;
        m.add_sequence_state = 0;  // one shape sequence
        for (const host_primitive& e : entries) add_tmp_edit_obj_1only(d, e, {0.0, 0.0}, 0.0, target);
        m.add_sequence_state = kept;

        MeasureFlagRecord record;
        record.measured_length = flag_.measured_length();
        const std::string range = CutGbkText(input_.tolerance_text, range_text_bytes);
        std::memcpy(record.range_text, range.data(), range.size());
        record.orientation = flag_.layout_kind();
        record.first = first_board_;
        record.second = second_board_;
        record.marker_size = input_.marker_size;
        record.marker_kind = input_.marker_kind;
        const std::string label = MeasureFlagLabel(record);
        int32_t kind1 = 0, kind2 = 0;
        core._change_last_itms_to_a_pad(w, d, n, label.c_str(), &kind1, &kind2);
        // The merge is no step of the history: an undo or redo after it
        // would bring the flag's lines back beside its pad.
        core._EDIT_canUnDoReDo(w, nullptr, nullptr);
        host.UpdateUndoRedoItems();
    }
    if (host.SelectedLayerRow() != remembered) {
        host.SelectLayerRow(remembered);
        if (remembered >= 0) core._setCurLayer(w, remembered);
    }
    if (host.ToolOptionPanelExists()) host.ShowToolOptionPanel(false);
    state_ = 0;
    core._EDIT_sellectClear(w);
    // The picture is made again: the new layer and its pad show.
    m.RedrawBoard();
    OnRButtonUp(device, board, false, false);
}

void dova_doing_measurepp_addflg::OnRButtonUp(device_point, geo_point, bool, bool) {
    state_ = 0;
    manager().measure_segments.clear();
    manager().SelectDefaultTool();
}

bool dova_doing_measurepp_addflg::OnKeyUp(uint32_t key, bool, bool) {
    if (ApplyMeasureFlagKey(MeasureFlagKeys(), key)) {
        manager().Redraw();
        manager().host().SyncLayerList();
    }
    return false;
}

void InstallMeasureFlagTool(tool_manager& m) {
    m.replace_tool(tool_id::measurepp_addflg, std::make_unique<dova_doing_measurepp_addflg>(m));
}

}  // namespace dova::tools

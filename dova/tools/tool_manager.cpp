#include "tools/tool_manager.h"

#include <chrono>

#include "services/language_table.h"
#include "services/main_settings.h"

namespace dova::tools {

namespace {

// Until the main window hands over its clock.
class monotonic_clock final : public ui::clock {
public:
    // A steady clock does not jump when the system time is changed; only differences between two
    // readings mean something.
    std::int64_t now_ms() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

// Where AddShapeToTempLayer puts a shape: the selected layer's row plus
// this offset, or the text layer.
constexpr int32_t layer_target_offset = 10;
constexpr int32_t text_layer_target = -2;

}  // namespace

tool_manager::tool_manager(const BoardcoreExportTable& boardcore, const main_settings& settings)
    : boardcore_(boardcore),
      settings_(settings),
      bare_host_(std::make_unique<tool_host>()),
      bare_overlay_(std::make_unique<overlay_surface>()),
      own_clock_(std::make_unique<monotonic_clock>()),
      host_(bare_host_.get()),
      overlay_(bare_overlay_.get()),
      clock_(own_clock_.get()) {
    // Each tool sits at the index of its id, which tool() relies on, so the ids must run from 0 to
    // tool_count - 1 without gaps. The select tool becomes current below without being activated.
    for (std::size_t i = 0; i < tool_count; ++i) tools_[i] = make_tool(static_cast<tool_id>(i), *this);
    current_ = &tool(tool_id::select);
}

tool_manager::~tool_manager() = default;

void tool_manager::attach(tool_host& host, overlay_surface& overlay) {
    host_ = &host;
    overlay_ = &overlay;
}

void tool_manager::attach_settings(CIni& env, language_table& texts) {
    env_ = &env;
    texts_ = &texts;
}

std::u16string tool_manager::Text(std::u16string_view section, std::u16string_view key,
                                  std::u16string_view default_text) const {
    return texts_ ? texts_->GetString(section, key, default_text) : std::u16string(default_text);
}

bool tool_manager::tips_on() const { return settings_.g_show_dotip != 0; }

std::u16string tool_manager::TipText(std::u16string_view section, std::u16string_view key,
                                     std::u16string_view default_text) const {
    return tips_on() ? Text(section, key, default_text) : std::u16string();
}

int tool_manager::ReadSettingInt(std::string_view section, std::string_view key, int default_value) const {
    return env_ ? env_->GetInt(section, key, default_value) : default_value;
}

double tool_manager::ReadSettingDouble(std::string_view section, std::string_view key, double default_value) const {
    return env_ ? env_->GetDouble(section, key, default_value) : default_value;
}

void tool_manager::WriteSetting(std::string_view section, std::string_view key, std::string_view value) const {
    if (env_) env_->WriteString(section, key, value);
}

void tool_manager::replace_tool(tool_id id, std::unique_ptr<dova_doing_now> replacement) {
    if (!replacement) return;
    auto& slot = tools_[static_cast<std::size_t>(id)];
    // Has to happen before the slot is overwritten, since that destroys the old tool and would
    // leave current_ dangling. The replacement is not activated, even when it takes over as the
    // current tool.
    if (current_ == slot.get()) current_ = replacement.get();
    slot = std::move(replacement);
}

void tool_manager::MakeCurrent(tool_id id) {
    // Switched before activation, so code that Activate() runs already finds the new tool as the
    // current one.
    current_ = &tool(id);
    current_->Activate();
}

void tool_manager::OnMouseMove(device_point device, geo_point board, bool ctrl, bool shift) {
    host_->SetCoordinateText(CoordinateText(board, settings_.DisplayUnitFactor));
    current_->OnMouseMove(device, board, ctrl, shift);
}

void tool_manager::OnRButtonDown(device_point device, geo_point board, bool ctrl, bool shift) {
    current_->OnRButtonDown(device, board, ctrl, shift);
}

void tool_manager::OnRButtonUp(device_point device, geo_point board, bool ctrl, bool shift) {
    current_->OnRButtonUp(device, board, ctrl, shift);
}

void tool_manager::SelectDefaultTool() {
    gobang_mode = false;
    tetris_mode = false;
    if (host_->ToolOptionPanelExists()) host_->ShowToolOptionPanel(false);
    host_->ShowAddTextOptions(false);
    // Null spares no button: every pressed exclusive one is released.
    ReleaseGroupButtons(*host_, nullptr);
    current_command = 1;
    MakeCurrent(tool_id::select);
    Redraw();
}

void tool_manager::ClearSelection() {
    boardcore_._EDIT_sellectClear(work());
    // The count is reset and the edit centre reloaded only after boardcore has cleared its
    // selection, because the reload asks boardcore for the selected objects.
    selected_count = 0;
    ReloadEditCentreObjects();
}

void tool_manager::AddShapeToTempLayer(int32_t layer_flag, const geo_point* shape, int32_t count, int32_t value,
                                       int32_t polarity) {
    void* const w = work();
    if (layer_flag == 0) MakeLayersOfEmptyBoard();
    // Read after the empty board got its layers, as registering them may change the selected row.
    // Row 2 gives target 12; no selected row (-1) gives 9.
    const int32_t row_target = host_->SelectedLayerRow() + layer_target_offset;
    int32_t target = row_target;
    int32_t passed = value;
    // The first shape of a sequence passes its value as it is, the following ones negated: with
    // state 0 and value 5 on each shape, boardcore gets 5, -5, -5. States 10 and 11 do the same on
    // the text layer. Idle (-1) passes every value unchanged.
    switch (add_sequence_state) {
    case 1: passed = -value; break;
    case 10: target = text_layer_target; break;
    case 11: target = text_layer_target, passed = -value; break;
    default: break;
    }
    boardcore_._EDIT_bmp_gbr_add(w, target, shape, count, passed, polarity);
    host_->UpdateUndoRedoItems();
    // Moves 0 to 1 and 10 to 11 once; the state then stays until the caller resets it, so a caller
    // that forgets would have its next shapes negated too.
    if (add_sequence_state == 0 || add_sequence_state == 10) ++add_sequence_state;
}

void tool_manager::MakeLayersOfEmptyBoard() {
    void* const w = work();
    if (boardcore_._getLayerNum(w) > 0) return;
    // Adding any layer to an empty board brings the two pad layers first;
    // the added one goes again, so the pad layer takes the shape.
    boardcore_._addLayer(w, "tmplayer", 0);
    boardcore_._removeLayer(w, 2);
    boardcore_._setLayerEdit(w, 0, 1);
    host_->RegisterNewLayers();
}

void tool_manager::ReloadEditCentreObjects() {
    if (!edit_centre_open) return;
    host_primitive* records = nullptr;
    const int32_t n = boardcore_._d_select_netobj_s(work(), 0, &records, 1, nullptr, 0.0, 0.0, 0.0, 0.0);
    if (n <= 0 || !records) {
        // An empty list is still handed over, so the edit centre drops the objects of the previous
        // selection.
        host_->LoadEditCentreObjects({});
        return;
    }
    host_->LoadEditCentreObjects({records, static_cast<std::size_t>(n)});
}

void ReleaseGroupButtons(tool_host& host, const void* except) {
    for (toolbar_side side : {toolbar_side::left, toolbar_side::top}) {
        for (const toolbar_button_view& b : host.ToolbarButtons(side)) {
            // An end record stops this toolbar's list only; the other toolbar is still walked.
            if (b.number == -1 || !b.image_name) break;
            // States 1 and 2 both count as pressed. Buttons of group 2 and those without a state
            // are left alone.
            if (b.group != 1 || b.record == except || !b.state || *b.state == 0) continue;
            *b.state = 0;
            // Both toolbars are unchecked whichever list held the record, since the same command
            // may have a button in each.
            host.CheckToolbarButton(toolbar_side::left, b.command_id, false);
            host.CheckToolbarButton(toolbar_side::top, b.command_id, false);
        }
    }
}

}  // namespace dova::tools

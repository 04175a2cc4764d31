#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/dova_doing_now.h"
#include "tools/measure_flag.h"
#include "tools/measure_flag_record.h"

// The measurement flag tool: two clicks pick the measured points, the flag
// follows the cursor with its label there, and a third click puts it onto
// the board's "measure" layer as one pad whose label stores the flag's
// parameters. The right button leaves the tool from any state.
namespace dova::tools {

class tool_manager;

inline constexpr int32_t measure_layer_kind = 6703;
inline constexpr char measure_layer_name[] = "measure";

// The factors and the decimals the keys set. They hold for the run of the
// program and are not saved; every flag tool shares them.
struct measure_flag_keys {
    double arrow_factor = 1.0;
    double text_factor = 1.0;
    int decimals = 3;
};
measure_flag_keys& MeasureFlagKeys();

// Changes the keys' values by a released key: Up and Down scale the text,
// Left and Right the arrows, the digits 0 to 6 set the decimals. False for
// any other key (nothing changed).
bool ApplyMeasureFlagKey(measure_flag_keys& keys, uint32_t virtual_key);

// The index of the board's "measure" layer (kind 6703), made when the board
// has none, selected in the layer list and made boardcore's current layer;
// -1 when there is none and none could be made.
int32_t EnsureMeasureLayer(tool_manager& manager);

class dova_doing_measurepp_addflg final : public dova_doing_now {
public:
    explicit dova_doing_measurepp_addflg(tool_manager& manager)
        : dova_doing_now(manager, "dova_doing_measurepp_addflg") {}

    void Activate() override;
    void DrawOverlay() override;
    void OnViewChanged() override;
    void SetCursorPoint(device_point device, geo_point board) override;
    void OnLButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;
    void OnMouseMove(device_point device, geo_point board, bool ctrl, bool shift) override;
    void OnRButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;
    // Always false: the key also reaches the shortcut table.
    bool OnKeyUp(uint32_t virtual_key, bool ctrl, bool shift) override;

    // 0 no point, 1 the first point placed, 2 both placed.
    int32_t state() const { return state_; }
    const MeasureFlag& flag() const { return flag_; }

private:
    void show_start_tip();
    // Builds the flag with its label at the cursor; false when the builder
    // failed or gave a point that is no number.
    bool build();
    // The third click: the flag onto the "measure" layer, then leave.
    void place(device_point device, geo_point board);

    int32_t state_ = 0;
    device_point first_device_;
    device_point second_device_;
    device_point current_device_;
    geo_point first_board_{};
    geo_point second_board_{};
    geo_point current_board_{};
    MeasureFlag flag_;
    measure_flag_input input_;  // of the last build
    // What the last draw phase put on the view, for the erase phase.
    bool cross_drawn_ = false;
    bool line_drawn_ = false;
    bool preview_shown_ = false;
    device_point cross_at_;
    device_point line_to_;
};

// Puts the flag tool into the manager (the tool manager alone builds a
// stand-in that does nothing).
void InstallMeasureFlagTool(tool_manager& manager);

}  // namespace dova::tools

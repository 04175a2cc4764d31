#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "shell/files/copy_data.h"
#include "tools/text_tool.h"

namespace dova::tools {
class tool_manager;
}

// The shapes the last copied-data message brought, placed by the user with
// the add-text tool.

// The add-text tool's set over the received list: the tool previews the
// shapes at the cursor and drops them where the user clicks.
class received_shape_set final : public dova::tools::text_entry_set {
public:
    received_shape_set(dova::tools::tool_manager& manager, std::shared_ptr<const std::vector<received_entry>> list)
        : manager_(manager), list_(std::move(list)) {}

    const std::vector<received_entry>& entries() const { return *list_; }
    void SetPlacement(geo_point position, double angle) override;
    void DrawPreview(dova::tools::device_point cursor) override;
    // Point lists and polygons are added; received shapes of other kinds
    // carry no geometry beyond their points and add nothing.
    void AddToTmpLayer(geo_point offset, int32_t layer_row) override;

private:
    dova::tools::tool_manager& manager_;
    std::shared_ptr<const std::vector<received_entry>> list_;
    geo_point position_{};
};

inline constexpr int32_t place_received_command = 60023;

// The main window's handling of copied data.
class copy_data_receiver {
public:
    // run_command runs a command through the dispatcher.
    copy_data_receiver(dova::tools::tool_manager& manager, std::function<void(int32_t)> run_command)
        : manager_(manager), run_command_(std::move(run_command)) {}

    // Kinds 1 and 2: the received list is emptied and filled from the
    // message; when it holds shapes the add-text tool becomes current over
    // them. False for other kinds (left to the window).
    bool OnCopyData(int64_t kind, std::span<const std::byte> bytes);
    const std::vector<received_entry>& received() const { return *list_; }

private:
    dova::tools::tool_manager& manager_;
    std::function<void(int32_t)> run_command_;
    std::shared_ptr<std::vector<received_entry>> list_ = std::make_shared<std::vector<received_entry>>();
};

#pragma once

#include <functional>
#include <span>

#include "common/host_primitive.h"
#include "dialogs/pads/edit_objects.h"
#include "tools/text_tool.h"

namespace dova::tools {
class tool_manager;
}

// The text tool's set over outline entries a text was turned into: the
// entries are copied into an object set of its own (the builders' stores
// are rebuilt by their next text), previewed at the cursor and added to the
// board where the user drops them.
class text_outline_set final : public dova::tools::text_entry_set {
public:
    text_outline_set(dova::tools::tool_manager& manager, std::span<const host_primitive> records);

    const TmpEditObjSet& objects() const { return set_; }
    void SetPlacement(geo_point position, double angle) override;
    void DrawPreview(dova::tools::device_point cursor) override;
    void AddToTmpLayer(geo_point offset, int32_t layer_row) override;

private:
    dova::tools::tool_manager& manager_;
    TmpEditObjSet set_;
};

// Runs the placing command (through run_command), then makes the text
// tool place the records.
void PlaceTextOutlines(dova::tools::tool_manager& manager, const std::function<void(int32_t)>& run_command,
                       std::span<const host_primitive> records);

inline constexpr int32_t place_text_command = 60023;

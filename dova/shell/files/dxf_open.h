#pragma once

#include <cstdint>
#include <string>

#include "common/boardcore_api.h"

struct project_links;

// Reading a DXF or DWG drawing through boardcore's plug-in host, then the
// DXF unit dialog, which scales the drawing's layers (or keeps them) and
// ends the import.

inline constexpr int dxf_unit_template_id = 195;

// What the DXF unit dialog reads when it is shown.
struct dxf_unit_state {
    int32_t layer_count_before = 0;  // the board's layers before the read
    bool just_read = false;          // set only while the dialog is shown after a read
};
dxf_unit_state& DxfUnitState();

// A failed read gives "Open file(dxf) error."; a read drawing is fitted,
// listed and made the start of the edit history, then the unit dialog is
// shown. Without that dialog the layers stay as read and the import ends at
// once.
void OpenDxfFile(const std::string& path, const project_links& links);

// The layers a re-read of the kept drawing added, from first on, tidied as
// a read tidies them: all shown, the empty ones removed (never the two pad
// layers), so each pass leaves the same layers as the read did.
void TidyDxfLayers(const BoardcoreExportTable& core, void* work, int32_t first);

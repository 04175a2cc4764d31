#include "shell/view/board_redraw.h"

#include "shell/view/board_picture.h"
#include "tools/tool_host.h"

namespace {

struct part_colour_binding {
    const BoardcoreExportTable* core = nullptr;
    const dova::tools::tool_host* host = nullptr;
    board_picture* picture = nullptr;
};

// _draw takes a callback without arguments, so what it works on is the
// program's one board view, named here by the view that owns it.
part_colour_binding bound;

}  // namespace

void BindPartColourCallback(const BoardcoreExportTable* core, const dova::tools::tool_host* host,
                            board_picture* picture) {
    bound = {core, host, picture};
}

void PartColourDrawCallback() noexcept {
    const part_colour_binding b = bound;
    if (b.core == nullptr || b.host == nullptr || b.picture == nullptr) return;
    if (b.core->_getBmpPtr == nullptr || b.core->_clearImage == nullptr) return;
    void* const work = b.host->Work();
    try {
        b.picture->PartColourDrawPass(b.core->_getBmpPtr(work), [&] { b.core->_clearImage(work); });
    } catch (...) {
        // Out of memory for a pass bitmap: this layer stays in boardcore's image.
    }
}

bool SyncLayerList(const BoardcoreExportTable& core, void* work, std::span<layer_para_ex> records,
                   const std::function<void()>& repaint_now) {
    bool changed = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        int32_t selected = 0;
        const int32_t items = core._getLayerObjNum(work, static_cast<int32_t>(i), &selected);
        layer_para_ex& r = records[i];
        if (items == r.item_count && selected == r.selected_count) continue;
        r.item_count = items;
        r.selected_count = selected;
        changed = true;
    }
    if (changed && repaint_now) repaint_now();
    return changed;
}

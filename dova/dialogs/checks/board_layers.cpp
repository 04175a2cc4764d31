/*
 * Copies boardcore's layer records into values that own their texts, and derives from them the
 * names and starting rows of the check dialogs. A copy keeps its record's text pointers null;
 * outgoing() fills them in again from the strings.
 */
#include "dialogs/checks/board_layers.h"

#include "dialogs/layer_records.h"
#include "services/gbk_text.h"

layer_para_ex board_layer::outgoing() const {
    layer_para_ex r = record;
    // These pointers lead into this object's strings, so changing name or label afterwards leaves
    // the returned record stale.
    r.name = name.c_str();
    r.label = label.c_str();
    return r;
}

std::vector<board_layer> ReadBoardLayers(const BoardcoreExportTable& core, void* work) {
    std::vector<board_layer> layers;
    ForEachLayerRecord(core, work, [&layers](const layer_para_ex& record) {
        board_layer l;
        l.record = record;
        l.name = record.name ? record.name : "";
        l.label = record.label ? record.label : "";
        l.record.name = nullptr;
        l.record.label = nullptr;
        layers.push_back(std::move(l));
    });
    return layers;
}

std::vector<std::u16string> WideLayerNames(const std::vector<board_layer>& layers) {
    std::vector<std::u16string> names;
    names.reserve(layers.size());
    for (const board_layer& l : layers) names.push_back(GbkToWide(l.name));
    return names;
}

// Visible flags 0, 1, 0, 1 give rows 1 and 3; a single visible layer at row 2 gives 2 and -1.
visible_pair FirstVisiblePair(const std::vector<board_layer>& layers) {
    visible_pair p;
    for (int32_t i = 0; i < static_cast<int32_t>(layers.size()); ++i) {
        if (layers[static_cast<std::size_t>(i)].record.visible == 0) continue;
        if (p.first < 0) {
            p.first = i;
        } else {
            p.second = i;
            break;
        }
    }
    return p;
}

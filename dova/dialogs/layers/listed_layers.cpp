/*
 * Copies the board's layers into plain values a window can keep, and later tells by name whether
 * its layer indices still fit.
 */
#include "dialogs/layers/listed_layers.h"

#include <algorithm>

#include "dialogs/layer_records.h"

std::vector<listed_layer> ReadListedLayers(const BoardcoreExportTable& core, void* work) {
    std::vector<listed_layer> out;
    ForEachLayerRecord(core, work, [&out](const layer_para_ex& record) {
        // A null name is stored as an empty string, since std::string can't be built from null.
        out.push_back({record.name ? record.name : "", record.visible, record.kind});
    });
    return out;
}

bool SameLayersAfterPads(const std::vector<listed_layer>& built, const std::vector<listed_layer>& now) {
    const auto after_pads = [](const std::vector<listed_layer>& l) {
        // With two layers or fewer the range is empty.
        return l.size() > static_cast<std::size_t>(first_offered_layer) ? l.begin() + first_offered_layer : l.end();
    };
    return std::equal(after_pads(built), built.end(), after_pads(now), now.end(),
                      [](const listed_layer& a, const listed_layer& b) { return a.name == b.name; });
}

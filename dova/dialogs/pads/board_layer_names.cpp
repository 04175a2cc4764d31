#include "dialogs/pads/board_layer_names.h"

#include "common/layer_para_ex.h"
#include "services/gbk_text.h"

std::vector<std::u16string> WideBoardLayerNames(const BoardcoreExportTable& core, void* work) {
    std::vector<std::u16string> names;
    layer_para_ex record;
    // boardcore's cursor may stand anywhere: a walk to its end starts it anew.
    while (core._getLayerParaEx(work, &record) != 0) {
    }
    while (core._getLayerParaEx(work, &record) != 0) names.push_back(GbkToWide(record.name ? record.name : ""));
    return names;
}

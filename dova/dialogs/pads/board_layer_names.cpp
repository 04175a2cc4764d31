/*
 * Converts each layer record's GBK name to wide text; a null name still takes its place in the
 * list.
 */
#include "dialogs/pads/board_layer_names.h"

#include "dialogs/layer_records.h"
#include "services/gbk_text.h"

std::vector<std::u16string> WideBoardLayerNames(const BoardcoreExportTable& core, void* work) {
    std::vector<std::u16string> names;
    ForEachLayerRecord(core, work, [&names](const layer_para_ex& record) {
        names.push_back(GbkToWide(record.name ? record.name : ""));
    });
    return names;
}

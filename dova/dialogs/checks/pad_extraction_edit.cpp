/*
 * Chooses the layers for boardcore's pad finder, runs it and takes in the layers it adds.
 * InitLayerChoices fills the public fields, the caller may change them, and RunExtraction passes
 * them on. The choices are layer indices, so the board's layers must keep their order between the
 * two calls. links_.core is needed by both, while the settings and the callbacks may be missing.
 */
#include "dialogs/checks/pad_extraction_edit.h"

#include <string>

#include "dialogs/checks/check_values.h"
#include "dialogs/layers/layer_type_recognition.h"
#include "dialogs/layers/layer_type_table.h"

namespace {

// Serves as both callbacks of the finder; the visible progress is started and reset around the
// call through links_ instead.
int32_t no_progress(int32_t) { return 1; }

}  // namespace

pad_extraction_edit::pad_extraction_edit(pad_extraction_links links) : links_(std::move(links)) {}

double pad_extraction_edit::factor() const { return links_.unit_factor ? links_.unit_factor() : 25.4; }

void pad_extraction_edit::InitLayerChoices() {
    const layer_type_table& types = links_.types ? *links_.types : LayerTypeTable();
    std::vector<board_layer> layers = ReadBoardLayers(*links_.core, links_.work);
    // A type without a visible layer keeps -1, meaning no choice; silk is never preselected.
    signal = mask = silk = drill_layer = -1;
    for (int32_t i = 0; i < static_cast<int32_t>(layers.size()); ++i) {
        board_layer& l = layers[static_cast<std::size_t>(i)];
        if (l.record.kind == 0) {
            const int32_t kind = RecognizeLayerType(types, l.name, nullptr, nullptr);
            if (kind != 0) {
                // Set in the local copy as well as in boardcore, so that a layer typed just now
                // can still be chosen further down in the same pass.
                l.record.kind = kind;
                const layer_para_ex out = l.outgoing();
                links_.core->_setLayerParaEx(links_.work, &out);
            }
        }
        // Stands after the typing step: hidden layers get their type too, but are not preselected.
        if (l.record.visible == 0) continue;
        // A later match replaces an earlier one: with visible top copper at rows 1 and 4, signal
        // ends as 4.
        if (l.record.kind == top_copper) signal = i;
        else if (l.record.kind == top_mask) mask = i;
        else if (l.record.kind == drill) drill_layer = i;
    }
    names_ = WideLayerNames(layers);
    double hole = 0.0, add = 0.0;
    if (CIni* ini = links_.settings) {
        const ini_batch once(*ini);
        hole = ini->GetDouble(section, "dia_upper", 0.0);
        add = ini->GetDouble(section, "maskadd", 0.0);
    }
    hole_limit = ShownLength(hole, factor());
    mask_add = ShownLength(add, factor());
}

bool pad_extraction_edit::RunExtraction() {
    // Taken once, so both lengths are read in the same unit.
    const double f = factor();
    const double hole = TypedLength(hole_limit, f);
    const double add = TypedLength(mask_add, f);
    if (CIni* ini = links_.settings) {
        ini->WriteDouble(section, "dia_upper", hole);
        ini->WriteDouble(section, "maskadd", add);
    }
    if (links_.progress_shown) links_.progress_shown(links_.progress_title);
    const BoardcoreExportTable& core = *links_.core;
    // Marks where the new layers start: with 6 layers before and 7 after, only index 6 is handled
    // below. This relies on the finder appending its layers.
    const std::size_t before = ReadBoardLayers(core, links_.work).size();
    // Half the enlargement on each side makes the whole of it.
    const int32_t found = core._get_findpads(links_.work, signal, mask, silk, drill_layer, combine ? 1 : 0,
                                             &no_progress, &no_progress, hole, add / 2);
    if (found != 0) {
        if (links_.layers_added) links_.layers_added();
        const layer_type_table& types = links_.types ? *links_.types : LayerTypeTable();
        const std::vector<board_layer> layers = ReadBoardLayers(core, links_.work);
        int32_t last = -1;
        for (std::size_t i = before; i < layers.size(); ++i) {
            const board_layer& l = layers[i];
            // A new layer without a type is neither recoloured nor made current.
            if (l.record.kind == 0) continue;
            if (CIni* ini = links_.settings)
                ini->GetInt(colour_section, "tp_" + std::to_string(l.record.kind), static_cast<int>(l.record.colour));
            // Without a row of its type the layer keeps the colour it was
            // given as a new layer: colour 0 would draw it black on the
            // black board.
            uint32_t colour = l.record.colour;
            for (const LayerTypeEntry& row : types.rows)
                if (row.type_code == l.record.kind) {
                    colour = static_cast<uint32_t>(row.colour);
                    break;
                }
            layer_para_ex out = l.outgoing();
            out.colour = colour;
            out.colour2 = colour;
            core._setLayerParaEx(links_.work, &out);
            last = static_cast<int32_t>(i);
        }
        // last is still -1 when no typed layer was added, and the current layer then stays as it
        // is.
        if (last > 0) {
            if (links_.select_layer_row) links_.select_layer_row(last);
            core._setCurLayer(links_.work, last);
        }
        if (links_.extraction_done) links_.extraction_done();
    }
    // Outside the branch above, so the progress display is also reset when nothing was found.
    if (links_.progress_reset) links_.progress_reset();
    return found != 0;
}

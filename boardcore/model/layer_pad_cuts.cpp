// Pad and path cuts for stencil and laser work: the selection replaced by
// its areas cut along their centre lines, or by the dashes of its strokes.
#include <cmath>
#include <memory>

#include "model/gbr_item_trace.h"
#include "model/gbr_layer.h"
#include "model/item_shapes.h"
#include "model/layer_regions.h"
#include "model/layer_snapshot_p.h"
#include "model/shape_traces.h"
#include "output/centre_line_cuts.h"

namespace dova::boardcore {

namespace {

bool positive_length(double v) { return std::isfinite(v) && v > 0.0; }

// The pieces that become traces: a positive tag or none (holes and the
// dashes of clear items go), and a shape to hold.
void pieces_to_traces(Tbase_shapeEx& pieces, item_list& out) {
    const size_t tag_count = pieces.tags().size();
    for (int32_t i = 0; i < pieces.size(); ++i) {
        const bool kept = static_cast<size_t>(i) >= tag_count || pieces.tags()[static_cast<size_t>(i)] >= 1;
        if (!kept || pieces.is_lent(i) || !pieces.at(i).has_payload()) continue;
        std::shared_ptr<gbr_item_trace> t = take_shape_as_trace(pieces, i);
        t->polarity = polarity_dark;
        out.push_back(std::move(t));
    }
}

// Replaces the selection by what cut makes of its outline; on failure the
// layer is put back and removed and added stay as they were.
template <class Cut>
int32_t replace_selection(gbr_layer& layer, item_list& removed, item_list& added, Cut&& cut) {
    const layer_item_snapshot before(layer);
    item_list taken;
    layer.remove_selected_items(nullptr, taken);
    if (taken.empty()) return 0;
    Tbase_shapeEx outline;
    items_to_shapes(taken, outline);
    Tbase_shapeEx pieces;
    if (!cut(outline, pieces)) {
        before.restore(layer);
        return 0;
    }
    item_list made;
    pieces_to_traces(pieces, made);
    layer.first_sublayer().add_items(made);
    removed.insert(removed.end(), taken.begin(), taken.end());
    added.insert(added.end(), made.begin(), made.end());
    return 0;
}

}  // namespace

int32_t gbr_layer::cut_selected_pads(item_list& removed, item_list& added, double distance, double gap) {
    if (!positive_length(distance) || !positive_length(gap)) return 0;
    return replace_selection(*this, removed, added, [&](Tbase_shapeEx& outline, Tbase_shapeEx& pieces) {
        region_list regions;
        if (!outline_split_regions(outline, regions)) return false;
        // Each connected area is cut from a raster of its own.
        for (const std::unique_ptr<outline_region>& r : regions)
            if (r->contours.size() > 0 && !cut_along_centre_lines(r->contours, pieces, distance, gap)) return false;
        return true;
    });
}

int32_t gbr_layer::cut_selected_paths(item_list& removed, item_list& added, double dash_length, double gap) {
    if (!positive_length(dash_length) || !positive_length(gap)) return 0;
    return replace_selection(*this, removed, added, [&](Tbase_shapeEx& outline, Tbase_shapeEx& pieces) {
        if (!outline.cut_dashes(dash_length, gap)) return false;
        pieces = std::move(outline);
        return true;
    });
}

}  // namespace dova::boardcore

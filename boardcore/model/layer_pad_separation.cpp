// Pad separation: the selection's regions kept apart by clear lines across
// their narrow gaps, or replaced by the regions cut apart along them.
#include <cmath>
#include <memory>

#include "document/history/edit_change.h"
#include "fs/fs.h"
#include "model/gbr_dcode.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_layer.h"
#include "model/layer_snapshot_p.h"
#include "model/shape_traces.h"
#include "output/clearance_report.h"

namespace dova::boardcore {

namespace {

// A clear track of the round aperture (or, on a layer without aperture
// table, of the width itself) from a to b.
item_ptr clear_line(gbr_dcode* round, double width, geo_point a, geo_point b) {
    auto t = std::make_shared<gbr_item_trace>(polarity_clear, round, round ? round->number() : 0);
    // With an aperture the width fields stay 0: the trace takes its pen
    // from the aperture when its bounds are computed.
    const double w = round ? 0.0 : width;
    t->shape.set_track(w, w, a, b, 0);
    t->update_bounds();
    return t;
}

// Dark traces taking over every shape of the regions' contours.
void region_traces(const std::vector<outline_region*>& regions, item_list& out) {
    for (outline_region* r : regions) {
        for (int32_t i = 0; i < r->contours.size(); ++i) {
            if (!r->contours.at(i).has_payload() || r->contours.is_lent(i)) continue;
            std::shared_ptr<gbr_item_trace> t = take_shape_as_trace(r->contours, i);
            t->polarity = polarity_dark;
            out.push_back(std::move(t));
        }
        r->contours.clear();
    }
}

}  // namespace

clearance_status gbr_layer::separate_pads(int32_t op, double width, edit_step& step) {
    return separate_pads(op, width, step, dova::platform::user_files_folder());
}

clearance_status gbr_layer::separate_pads(int32_t op, double width, edit_step& step,
                                          const std::filesystem::path& report_folder) {
    if (!std::isfinite(width) || !(width > 0.0)) return clearance_status::failed;
    const layer_item_snapshot before(*this);
    // Every item, in collected order: op 5106 puts them all back.
    const item_list all = before.all_items();
    // What stays on the layer while the regions are built: the selection
    // (on a hidden or locked layer, which keeps its selection, the rest).
    invert_selection();
    item_list others;
    for (const auto& sub : sublayers) sub->extract_selected(nullptr, others);
    clear_selection();
    // The outline is built anew: a cached one would still hold the items
    // just taken out.
    std::vector<outline_region*> found;
    std::vector<geo_point> lines;
    clearance_status status = clearance_status::failed;
    if (build_merged_outline() && get_regions(found)) {
        std::vector<Tbase_shapeEx*> contours;
        for (outline_region* r : found) contours.push_back(&r->contours);
        status = clearance_check_report(op, width, contours, lines, report_folder);
    }
    if (status == clearance_status::failed) {
        before.restore(*this);
        merged_outline.clear();
        regions.clear();
        return status;
    }

    select_all();
    item_list replaced;
    for (const auto& sub : sublayers) sub->extract_selected(nullptr, replaced);
    item_list made;
    gbr_sublayer& first = first_sublayer();
    if (op == clearance_op_lines) {
        if (lines.size() >= 2) {
            gbr_dcode* round = dcode_table ? dcode_table->find_or_make_round(width) : nullptr;
            for (size_t i = 0; i + 1 < lines.size(); i += 2) made.push_back(clear_line(round, width, lines[i], lines[i + 1]));
        }
        first.add_items(all);
        first.add_items(made);
        replaced.clear();  // all back on the layer: nothing was taken out
    } else {
        region_traces(found, made);
        first.add_items(others);
        first.add_items(made);
    }
    // The caches were built from the selection alone.
    merged_outline.clear();
    regions.clear();

    const std::shared_ptr<gbr_layer> self = weak_from_this().lock();
    if (!replaced.empty()) step.changes.push_back(edit_change::taken_out(self, std::move(replaced)));
    step.changes.push_back(edit_change::added(self, std::move(made)));
    return status;
}

}  // namespace dova::boardcore

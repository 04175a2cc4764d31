// The document's checks: clearance between copper objects (one layer, part
// to part, two layers), stencil openings against pads, and pads found from
// the artwork layers. Each puts its findings on new last layers, and adds
// none when it could not run or its layers do not fit in the list.
#include <cmath>
#include <optional>
#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "document/reading/host_progress.h"
#include "document/work/pcb_work.h"
#include "document/work/settings.h"
#include "model/shape_traces.h"
#include "output/calc_list_handle.h"
#include "output/calc_outline.h"
#include "output/calc_shape_adders.h"
#include "selection/clearance_check.h"
#include "selection/stencil_check.h"

namespace dova::boardcore {

namespace {

constexpr const char* touching_layer_name = "ObjBounds Find";
constexpr const char* markers_layer_name = "safecheck";
constexpr const char* cuts_layer_name = "safecut";
constexpr const char* stencil_openings_layer_name = "find_p";
constexpr const char* stencil_pads_layer_name = "find_s";
constexpr const char* found_pads_layer_name = "pads_find";
constexpr int32_t found_pads_layer_kind = 75;
constexpr const char* clearance_stage = "copper to copper";
// The part-to-part variant runs on the ready-pads layer.
constexpr int32_t part_to_part_layer = 1;
// The mask grows at least this much before the pad search, so that mask
// openings drawn exactly on their pads still take them in [in].
constexpr double least_mask_grow = 0.00032;
constexpr double mask_grow_floor = 1e-5;

void report_stage(const char* stage) {
    if (const host_status_fn status = host_status_callback.load()) status(stage);
}

// The progress callback the host gave becomes the document's (a
// host_progress_scope, so it stays after the check); none counts as the one
// that reports nothing. A stop the host answers ends the polycalc search,
// the check then adds nothing and returns 0.
host_progress_fn or_none(host_progress_fn progress) { return progress ? progress : no_host_progress; }

bool layers_fit(const pcb_work& w, int32_t more) { return w.layer_count() + more <= max_layers; }

// A new last layer of kind 0 and its new sub-layer with an empty name. The
// caller checked that it fits.
gbr_sublayer& new_result_layer(pcb_work& w, const char* name) {
    gbr_layer& l = *w.layer(w.add_layer(name, 0));
    return l.add_sublayer("");
}

int32_t round_aperture(gbr_sublayer& sub, double diameter) {
    gbr_dcode* d = sub.dcode_table ? sub.dcode_table->find_or_make_round(diameter) : nullptr;
    return d ? d->number() : 0;
}

void add_lines(gbr_sublayer& sub, double width, const std::vector<clearance_line>& lines) {
    const int32_t aperture = round_aperture(sub, width);
    for (const clearance_line& l : lines) sub.add_line(aperture, polarity_dark, l.a, l.b);
}

void add_traces(gbr_sublayer& sub, const Tbase_shapeEx& shapes, bool all_dark) {
    item_list traces;
    shapes_to_traces(shapes, traces);
    if (all_dark)
        for (const item_ptr& t : traces) t->polarity = polarity_dark;
    sub.add_items(traces);
}

// The findings of a pair search on their layers: the touching regions'
// shapes (when any), the markers, and the cut lines when some record could
// have one. False, with nothing added, when they do not all fit.
bool place_clearance_findings(pcb_work& w, const item_list& touching, const clearance_marks& marks, double gap) {
    const int32_t needed = (touching.empty() ? 0 : 1) + 1 + (marks.cut_layer ? 1 : 0);
    if (!layers_fit(w, needed)) return false;
    if (!touching.empty()) new_result_layer(w, touching_layer_name).add_items(touching);
    add_lines(new_result_layer(w, markers_layer_name), clearance_marker_width, marks.markers);
    if (marks.cut_layer) add_lines(new_result_layer(w, cuts_layer_name), gap, marks.cuts);
    return true;
}

// The one-layer and part-to-part search: the objects loader fills one
// list (false: it could not), the search runs over it alone, and the
// findings are placed. 1 when placed.
template <class Load>
int32_t check_one_list(pcb_work& w, int32_t index, double gap, bool by_attr2, const item_list& touching, Load load) {
    if (bind_polycalc() != 0) return 0;
    const polycalc_table& pc = polycalc();
    calc_list_handle objects_list(pc), first(pc), second(pc);
    if (!objects_list.get() || !first.get() || !second.get()) return 0;
    clearance_objects objects;
    if (!load(objects_list.get(), objects)) return 0;
    const auto pairs = search_clearance_pairs(first.get(), second.get(), objects_list.get(), gap, index, by_attr2,
                                              forward_progress_to_host);
    if (!pairs) return 0;
    const clearance_marks marks = plan_clearance_marks(*pairs, objects.boxes, gap, true);
    return place_clearance_findings(w, touching, marks, gap) ? 1 : 0;
}

}  // namespace

int32_t pcb_work::check_clearance(int32_t index, host_progress_fn progress, double gap) {
    gbr_layer* l = layer(index);
    if (!l || !std::isfinite(gap)) return 0;
    report_stage(clearance_stage);
    const host_progress_scope reporting(or_none(progress));
    item_list touching;
    return check_one_list(*this, index, gap, false, touching,
                          [&](polycalc_api::list list, clearance_objects& objects) {
                              const std::optional<int32_t> regions = add_region_objects(*l, list, objects);
                              if (!regions || *regions == 0) return false;
                              touching_region_traces(*l, touching);
                              return true;
                          });
}

int32_t pcb_work::check_clearance_ex(int32_t index, host_progress_fn progress, double gap) {
    if (index != part_to_part_layer) return check_clearance(index, progress, gap);
    gbr_layer* l = layer(index);
    if (!l || !std::isfinite(gap)) return 0;
    const std::vector<Tbase_shapeEx> groups = part_groups(*l);
    if (groups.empty()) return check_clearance(index, progress, gap);
    report_stage(clearance_stage);
    std::vector<outline_region*> regions;
    if (!l->get_regions(regions) || regions.empty()) return 0;
    item_list touching;
    touching_region_traces(*l, touching);
    const host_progress_scope reporting(or_none(progress));
    return check_one_list(*this, index, gap, true, touching,
                          [&](polycalc_api::list list, clearance_objects& objects) {
                              add_group_objects(groups, list, objects);
                              return true;
                          });
}

int32_t pcb_work::check_clearance_two_layers(int32_t first_index, int32_t second_index, double gap,
                                             int32_t first_flag, int32_t second_flag) {
    gbr_layer* a = layer(first_index);
    gbr_layer* b = layer(second_index);
    if (!a || !b || !std::isfinite(gap)) return 0;
    report_stage(clearance_stage);
    // The document's callback stays the one the host set last.
    const host_progress_scope reporting(host_progress_callback.load());
    if (bind_polycalc() != 0) return 0;
    const polycalc_table& pc = polycalc();
    calc_list_handle first(pc), second(pc), none(pc);
    if (!first.get() || !second.get() || !none.get()) return 0;
    clearance_objects objects;
    const std::optional<int32_t> na = add_region_objects(*a, first.get(), objects);
    if (!na || *na == 0) return 0;
    const std::optional<int32_t> nb = add_region_objects(*b, second.get(), objects);
    if (!nb || *nb == 0) return 0;
    const auto pairs =
        search_clearance_pairs(first.get(), second.get(), none.get(), gap, first_index, false, forward_progress_to_host);
    if (!pairs) return 0;
    const bool cuts = first_flag != 0 && second_flag != 0;
    const clearance_marks marks = plan_clearance_marks(*pairs, objects.boxes, gap, cuts);
    return place_clearance_findings(*this, {}, marks, gap) ? 1 : 0;
}

int32_t pcb_work::check_stencil_openings(int32_t opening_index, int32_t pad_index, double safety_distance,
                                         double min_percent, double max_percent, int32_t opening_colour,
                                         int32_t pad_colour, const int32_t* switches) {
    gbr_layer* openings = layer(opening_index);
    gbr_layer* pads = layer(pad_index);
    if (!openings || !pads) return 0;
    stencil_check_rules rules{safety_distance, min_percent, max_percent, {}};
    for (int i = 0; switches && i < 6; ++i) rules.switches[i] = switches[i] != 0 ? 1u : 0u;
    const std::optional<stencil_check_findings> found = check_stencil_layers(*openings, *pads, rules);
    if (!found || !layers_fit(*this, 2)) return 0;
    const auto place = [this](const char* name, int32_t colour, const stencil_check_side& side) {
        gbr_sublayer& sub = new_result_layer(*this, name);
        gbr_layer& l = *layers.back();
        l.colour = l.colour2 = static_cast<uint32_t>(colour);
        add_traces(sub, side.several, false);
        add_traces(sub, side.found, true);
    };
    place(stencil_openings_layer_name, opening_colour, found->openings);
    place(stencil_pads_layer_name, pad_colour, found->pads);
    return 1;
}

int32_t pcb_work::find_pads(int32_t signal, int32_t mask, int32_t silk, int32_t drill, uint32_t combine,
                            host_progress_fn progress, double drill_min_size, double mask_grow) {
    if (!std::isfinite(mask_grow) || !std::isfinite(drill_min_size)) return 0;
    Tbase_shapeEx outlines[4];
    if (gbr_layer* l = layer(signal)) l->get_outline(outlines[0]);
    if (gbr_layer* l = layer(mask)) l->get_outline(outlines[1]);
    if (gbr_layer* l = layer(silk)) l->get_outline(outlines[2]);
    if (gbr_layer* l = layer(drill)) l->get_large_items_outline(outlines[3], drill_min_size);
    // The outlines handed over are copies: the layers' shapes stay as they are.
    for (Tbase_shapeEx& o : outlines) o.move_as_copies({0.0, 0.0});
    if (mask_grow > mask_grow_floor)
        outlines[1].grow_all(mask_grow);
    else if (mask_grow >= -mask_grow_floor)
        outlines[1].grow_all(least_mask_grow);
    else
        outlines[1].shrink_all(-mask_grow);

    if (bind_polycalc() != 0) return 0;
    const polycalc_table& pc = polycalc();
    const auto search = reinterpret_cast<polycalc_api::find_pads_fn>(pc.find_pads);
    if (!search || !pc.create || !pc.destroy) return 0;
    calc_list_handle l1(pc), l2(pc), l3(pc), l4(pc), result(pc);
    if (!l1.get() || !l2.get() || !l3.get() || !l4.get() || !result.get()) return 0;
    const polycalc_api::list lists[4] = {l1.get(), l2.get(), l3.get(), l4.get()};
    for (int i = 0; i < 4; ++i)
        for (int32_t k = 0; k < outlines[i].size(); ++k) add_shape_to_calc(lists[i], outlines[i].at(k));
    // The host's callback reaches the search through the document's, for
    // this call only.
    const host_progress_fn saved = host_progress_callback.load();
    bool stopped = false;
    {
        const host_progress_scope reporting(or_none(progress));
        search(l1.get(), l2.get(), l3.get(), l4.get(), result.get(), combine, 0, forward_progress_to_host);
        stopped = host_asked_to_stop();
    }
    host_progress_callback = saved;
    // The search may end its run after a stop: what it found is dropped.
    if (stopped) return 0;
    if (!pc.rewind) return 0;
    pc.rewind(result.get());
    calc_object first_found;
    if (!calc_read_next(result.get(), first_found)) return 0;
    // An empty list brings the two pad layers first.
    if (!layers_fit(*this, layers.empty() ? 3 : 1)) return 0;
    gbr_layer& found = *layer(add_layer(found_pads_layer_name, found_pads_layer_kind));
    found.add_sublayer(nullptr);
    found.add_items_from_calc_list(result.get(), false);
    found.visible = 1;
    found.editable = 1;
    return 1;
}

}  // namespace dova::boardcore

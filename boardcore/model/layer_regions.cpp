// A layer's merged outline split into connected regions, and the region
// unions collected for the layer's callers.
#include <algorithm>
#include <numeric>

#include "document/bindings/polycalc_binding.h"
#include "model/gbr_layer.h"
#include "model/layer_regions.h"
#include "output/calc_list_handle.h"
#include "output/calc_outline.h"
#include "output/calc_shape_adders.h"

namespace dova::boardcore {

namespace {

double box_area(const Tbase_shapeEx& contours) {
    geo_rect box;
    contours.get_bounds(box);
    if (box.x2 < box.x1 || box.y2 < box.y1) return 0.0;
    return (box.x2 - box.x1) * (box.y2 - box.y1);
}

// Shape i goes into the list under tag i + 1. False when a shape is too
// many for a tag or no insert is bound.
bool load_by_index(const polycalc_table& pc, polycalc_api::list list, const Tbase_shapeEx& outline,
                   double grow_width, bool arcs_as_lines) {
    // All entries are checked before the first insert, whichever kinds of shape the outline holds,
    // so a missing one fails the whole load instead of leaving some shapes out of the separation.
    if (!pc.set_tag || !pc.insert_rect || !pc.insert_round || !pc.insert_polygon || !pc.insert_line ||
        !pc.insert_arc || !pc.insert_arc_polygon || !pc.insert_arc_polyline)
        return false;
    for (int32_t i = 0; i < outline.size(); ++i) {
        // Tags start at 1 because group 0 is kept for a shape that gave no object. The tag is set
        // before the insert so that the shape's objects carry it.
        pc.set_tag(list, i + 1);
        // grow_width counts only on the second branch; shapes loaded as lines go in without
        // growth.
        if (arcs_as_lines)
            add_shape_to_calc_as_lines(list, outline.at(i));
        else
            add_grown_shape_to_calc(list, outline.at(i), grow_width);
    }
    return true;
}

// The group of each shape (0: it gave no object) from the separation's
// numbers, read against the objects' tags.
bool shape_groups(polycalc_api::list list, int32_t shape_count, std::vector<uint32_t>& groups) {
    std::vector<calc_tag_group> runs;
    if (!calc_list_tag_groups(list, runs)) return false;
    groups = groups_of_tags(runs, static_cast<size_t>(shape_count));
    return true;
}

// Copies are appended, so the regions keep their unions and can be collected again. The result is
// true in every case, which lets callers return it directly.
bool append_union_copies(const region_list& regions, const std::function<Tbase_shapeEx&(const outline_region&)>& to) {
    for (const std::unique_ptr<outline_region>& r : regions) append_shape_copies(r->union_outline, to(*r));
    return true;
}

}  // namespace

bool outline_split_regions(Tbase_shapeEx& outline, region_list& regions, double grow_width, bool arcs_as_lines) {
    // Regions already present count as the finished result, whatever growth or arc handling they
    // were made with; a caller that wants a new split must clear them first.
    if (!regions.empty() || outline.size() == 0) return true;
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    if (!pc.create || !pc.destroy) return false;
    std::vector<uint32_t> groups;
    {
        // No shape is moved until both the load and the grouping have succeeded, so each failure
        // return leaves the outline whole. The handle's scope ends before the shapes move.
        calc_list_handle list(pc);
        if (!list.get() || !load_by_index(pc, list.get(), outline, grow_width, arcs_as_lines)) return false;
        if (!shape_groups(list.get(), outline.size(), groups)) return false;
    }
    const uint32_t group_count = groups.empty() ? 0 : *std::max_element(groups.begin(), groups.end());
    // Group g lands in made[g - 1]. With groups {2, 0, 1, 2}, shapes 0 and 3 go to made[1], shape
    // 2 goes to made[0], and shape 1 is dropped when the outline is cleared.
    region_list made(group_count);
    for (std::unique_ptr<outline_region>& r : made) r = std::make_unique<outline_region>();
    const std::vector<int32_t> ids = outline.tags();
    for (int32_t i = 0; i < outline.size(); ++i) {
        const uint32_t g = groups[static_cast<size_t>(i)];
        if (g == 0) continue;
        Tbase_shapeEx& contours = made[g - 1]->contours;
        // The tag must be set before add_shape, which takes no id of its own. A shape beyond the
        // end of the id list falls back on the outline's current tag.
        contours.set_current_tag(static_cast<size_t>(i) < ids.size() ? ids[static_cast<size_t>(i)]
                                                                      : outline.current_tag());
        // A lent shape belongs to someone else, so the region gets a clone and the owner's shape
        // is not moved from.
        if (outline.is_lent(i))
            contours.add_shape(outline.at(i).clone());
        else
            contours.add_shape(std::move(outline.at(i)));
    }
    outline.clear();
    // A group number below the maximum that no shape carries leaves an empty region, which would
    // otherwise be passed on to the callers.
    std::erase_if(made, [](const std::unique_ptr<outline_region>& r) { return r->contours.size() == 0; });

    // Largest box first by the exact area; equal areas keep group order.
    std::vector<double> areas(made.size());
    for (size_t i = 0; i < made.size(); ++i) areas[i] = box_area(made[i]->contours);
    std::vector<size_t> order(made.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Indices are sorted rather than the regions, so each area is computed once. Areas {2, 5, 5}
    // give the order 1, 2, 0: the equal pair stays in group order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return areas[a] > areas[b]; });
    for (size_t i : order) regions.push_back(std::move(made[i]));
    return true;
}

// Differs from get_regions in growing the shapes by touching_grow_width and loading arcs as arcs.
// If get_regions has already filled the regions, they are kept as they are.
bool gbr_layer::build_separated_regions() {
    if (!regions.empty()) return true;
    if (merged_outline.size() == 0 && !build_merged_outline()) return false;
    return outline_split_regions(merged_outline, regions, touching_grow_width, false);
}

// The pointers are appended to out and borrowed from the layer's regions, so they dangle once
// regions is cleared.
bool gbr_layer::get_regions(std::vector<outline_region*>& out) {
    if (merged_outline.size() == 0 && !build_merged_outline()) return false;
    if (!outline_split_regions(merged_outline, regions)) return false;
    for (const std::unique_ptr<outline_region>& r : regions) out.push_back(r.get());
    return true;
}

// A layer that yields no regions succeeds without any merge.
bool gbr_layer::build_regions() {
    std::vector<outline_region*> unused;
    if (!get_regions(unused)) return false;
    return regions.empty() || regions_merge_outlines(regions);
}

// Appends to out without clearing it; when the build fails, out is left as it was.
bool gbr_layer::collect_region_outlines(Tbase_shapeEx& out) {
    scratch_outline() = Tbase_shapeEx();
    if (!build_regions()) return false;
    return append_union_copies(regions, [&](const outline_region&) -> Tbase_shapeEx& { return out; });
}

bool gbr_layer::collect_region_outlines_each(std::vector<Tbase_shapeEx>& out) {
    scratch_outline() = Tbase_shapeEx();
    if (!build_regions()) return false;
    for (const std::unique_ptr<outline_region>& r : regions) {
        // Regions with an empty union get no entry, so an index into out need not match the index
        // into regions.
        if (r->union_outline.size() == 0) continue;
        Tbase_shapeEx copy;
        append_shape_copies(r->union_outline, copy);
        out.push_back(std::move(copy));
    }
    return true;
}

bool gbr_layer::collect_region_outlines_split(Tbase_shapeEx& single, Tbase_shapeEx& several) {
    scratch_outline() = Tbase_shapeEx();
    if (!build_regions()) return false;
    return append_union_copies(regions, [&](const outline_region& r) -> Tbase_shapeEx& {
        // The choice is by shape count: a lone outer contour goes to single, while an outer
        // contour with one hole makes two shapes, and both go to several.
        return r.union_outline.size() >= 2 ? several : single;
    });
}

}  // namespace dova::boardcore

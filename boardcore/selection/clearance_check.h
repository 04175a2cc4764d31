#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/geo_types.h"
#include "common/polycalc_api.h"
#include "geometry/shape_list.h"
#include "model/gbr_item.h"
#include "output/clearance_report.h"

namespace dova::boardcore {

class gbr_layer;

// The clearance check's objects: each gets a number from 1 (its tag, or its
// second attribute word in the part-to-part variant) and a box, box k - 1
// for object k. The box is what the gap markers are cut against.
struct clearance_objects {
    std::vector<geo_rect> boxes;
    int32_t next_number() const { return static_cast<int32_t>(boxes.size()) + 1; }
};

// Each connected region of the layer becomes one object: its contours go
// into list under the region's number, so contours of one region are never
// paired. The cached regions are dropped and built again first. The
// regions' number (0 for none), or nothing when the regions could not be
// built (polycalc missing or failed).
std::optional<int32_t> add_region_objects(gbr_layer& layer, polycalc_api::list list, clearance_objects& objects);

// Copies, as traces, of the contours of every region of the layer made of
// two or more contours (items that touch or overlap), from the regions the
// layer holds now.
void touching_region_traces(gbr_layer& layer, item_list& out);

// The part-to-part groups of a layer: the items without a group number
// (flashes, texts, traces of group 0) in the first group when there are
// any, then one group per trace group number, ascending; each group's
// shapes with clear ones cut away. Leaves every item's mark at its group
// number (0 for the others). Empty when no trace has a group number.
std::vector<Tbase_shapeEx> part_groups(gbr_layer& layer);

// Each shape of each group becomes one object numbered by its running
// shape number (second attribute word); the group number is the tag, so
// shapes of one group are never paired.
void add_group_objects(std::span<const Tbase_shapeEx> groups, polycalc_api::list list, clearance_objects& objects);

// The pair search over the lists (polycalc's gap query reporting tags, or
// second attribute words when by_attr2). Every pair closer than or exactly
// at gap [in], once per pair of object numbers, with the two nearest points;
// record tags are layer_tag. Nothing when polycalc is missing or the query
// failed: that is never a clean result.
std::optional<std::vector<clearance_gap_record>> search_clearance_pairs(
    polycalc_api::list first, polycalc_api::list second, polycalc_api::list third, double gap, int32_t layer_tag,
    bool by_attr2, polycalc_api::progress_fn progress);

// What the findings draw: one marker line per pair record between the two
// nearest points, and where cuts are allowed a cut line across the gap on
// the perpendicular through the middle of the two points, as long as the
// two objects' boxes reach across it.
struct clearance_line {
    geo_point a{};
    geo_point b{};
};
struct clearance_marks {
    std::vector<clearance_line> markers;
    std::vector<clearance_line> cuts;
    bool cut_layer = false;  // some record may have a cut line: the cut layer is made
};
clearance_marks plan_clearance_marks(std::span<const clearance_gap_record> records, std::span<const geo_rect> boxes,
                                     double gap, bool cuts_allowed);

// The marker pen [in] of the findings' layer.
inline constexpr double clearance_marker_width = 0.0015;

}  // namespace dova::boardcore

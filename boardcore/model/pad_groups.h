#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "common/geo_types.h"
#include "model/gbr_item.h"

namespace dova::boardcore {

// Pad group recognition for Gerber-to-CAD: a layer's flashes grouped into
// the pad sets of components (straight lines of equal pitch and pad size,
// paired into two-row and four-sided groups), handed out one group at a
// time by gbr_sublayer::collect_pad_candidates. Positions are the flashes'
// reference points, sizes the widths and heights of their cached boxes
// [in].

// A flash whose aperture box is larger than this in both directions (5 mm),
// or smaller than pad_candidate_min in both (0.1 mm), is no pad candidate.
inline constexpr double pad_candidate_max = 0.1968503937007874;
inline constexpr double pad_candidate_min = 0.003937007874015749;
// Positions closer than this along a line's fixed axis share the line.
inline constexpr double pad_line_tolerance = 1e-5;
// A step along a line longer than this starts a new run.
inline constexpr double pad_run_break = 0.2;
// A step differing from the group's pitch by more than this starts a new group.
inline constexpr double pad_pitch_tolerance = 0.004;
// Two lines pair when their ends agree within this, at most
// pad_pair_factor times their length apart.
inline constexpr double pad_pair_tolerance = 0.003;
inline constexpr double pad_pair_factor = 1.5;

// Group directions.
inline constexpr int32_t pad_group_row = 1;     // members share y
inline constexpr int32_t pad_group_column = 2;  // members share x
// Axes of group_pads_in_lines.
inline constexpr int32_t pad_axis_rows = 0;
inline constexpr int32_t pad_axis_columns = 1;

struct pad_group {
    // Not owning: a member deleted since the group was found has expired.
    std::vector<std::weak_ptr<gbr_item>> members;
    geo_rect box = geo_rect_empty;  // over the members' cached boxes when found
    int32_t direction = 0;
};

// The groups still to hand out (requests take the last one) and whether
// the current recognition has filled them. The document clears active
// before its recognition loop. One for the process, used from the
// document's thread only.
struct pad_group_queue_state {
    std::vector<pad_group> groups;
    uint8_t active = 0;
};
pad_group_queue_state& pad_group_queue();

// Whether a flash takes part: it has an aperture of a pad's size.
bool is_pad_candidate(const gbr_item& item);

// -1, 0 or 1 by reference x (y); 0 when closer than pad_line_tolerance.
int32_t compare_ref_x(const gbr_item& a, const gbr_item& b);
int32_t compare_ref_y(const gbr_item& a, const gbr_item& b);
// Larger member count first: -1 when a has more members, 1 when fewer.
int32_t compare_group_size(const pad_group& a, const pad_group& b);

// The flashes split into lines along the axis (pad_axis_columns: lines of
// equal x), runs and groups of equal pitch and pad size; every group,
// single members included, appended to out (box over its members' cached
// boxes, direction unset).
void group_pads_in_lines(std::span<const item_ptr> flashes, std::vector<pad_group>& out, int32_t axis);
// Refills pad_group_queue() from the candidate flashes: merged multi-line
// groups by decreasing size first, then the two-flash groups, in the order
// requests take them.
void find_pad_groups(std::span<const item_ptr> candidates);
// Pairs the columns and the rows of one run of equal-size groups (entries
// may be emptied) and pushes the merged groups onto pad_group_queue().
void pair_pad_lines(std::vector<pad_group*>& run);

}  // namespace dova::boardcore

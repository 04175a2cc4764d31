#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/geo_types.h"
#include "geometry/shape_list.h"

namespace dova::boardcore {

class gbr_item;
class gbr_layer;

// Flags of a connected group: which copper classes it has, and in the low
// bits the number of pins found on it.
inline constexpr uint32_t group_has_top = 1u << 30;
inline constexpr uint32_t group_has_inner = 1u << 29;
inline constexpr uint32_t group_has_bottom = 1u << 28;
inline constexpr uint32_t group_pin_mask = (1u << 28) - 1;

// Copper classes, in the order nets are formed.
enum class copper_class : int32_t { top = 0, inner = 1, bottom = 2 };

// One copper layer taking part, listed top layers first, then inner, then
// bottom. index is its place in the document's layer list, which drill
// spans name.
struct copper_input {
    gbr_layer* layer = nullptr;
    int32_t index = 0;
    copper_class kind = copper_class::top;
};

// A drill layer joins the copper layers whose list index lies in
// span_first..span_last; it takes part only when both are non-negative and
// first < last (a span of one layer joins nothing).
struct drill_input {
    gbr_layer* layer = nullptr;
    int32_t span_first = 0;
    int32_t span_last = 0;
};
bool drill_span_takes_part(int32_t span_first, int32_t span_last);
// A copper layer whose sub-kind, read as signed, is negative draws its
// clearances: its copper is the board's extents minus what it draws.
bool is_negative_copper(const gbr_layer& layer);

// The electrical connectivity of copper layers through drill holes. Each
// copper layer is cut into its contours (outer boundaries and holes alike,
// one shape each); contours that touch form a group, and a hole that
// touches copper on several layers joins their groups. Groups are then
// numbered into nets, and each contour's tag carries its net.
//
// The polygon work runs in polycalc (bound on first use). Nothing here
// touches the layers' items: the caller rebuilds the layers from
// regions() once every step has succeeded.
class copper_connectivity {
public:
    // Cuts, separates and joins. False, with nothing built, when polycalc
    // or one of its steps failed or the host asked to stop; extents is
    // only read for negative layers.
    bool build(std::span<const copper_input> copper, std::span<const drill_input> drills, const geo_rect& extents);

    // The group of the first contour of the copper layer at position (in
    // the order given to build) that contains p; -1 when none does.
    int32_t group_at(size_t position, geo_point p) const;
    // One more pin on the group.
    void add_pin(int32_t group);
    // Numbers the groups: more pins first, then the flags word (top copper
    // before inner before bottom), then the group id, all descending but
    // the id; contours' tags become net numbers. The largest net number
    // any contour carries (0 when there is no copper).
    int32_t number_nets();
    // The net of a group, after number_nets; 0 for an unknown group.
    int32_t net_of(int32_t group) const;
    // After number_nets: every item of the drill layers that took part,
    // with the net its hole joins (0 when it touches no copper).
    std::vector<std::pair<gbr_item*, int32_t>> drill_item_nets();

    // One per copper layer, in build order: the contours, and per contour
    // its group after build, its net after number_nets.
    const std::vector<Tbase_shapeEx>& regions() const { return regions_; }
    const std::vector<std::vector<int32_t>>& region_tags() const { return tags_; }

private:
    int32_t root_of(int32_t group);
    void join(int32_t a, int32_t b);

    struct group_entry {
        int32_t root = 0;
        uint32_t flags = 0;
        int32_t net = 0;
    };
    std::vector<Tbase_shapeEx> regions_;
    std::vector<std::vector<int32_t>> tags_;
    // Per drill layer taking part: its items, and per hole shape (tagged
    // with its item's place from 1) the first group it reached.
    struct drill_holes {
        std::vector<gbr_item*> items;
        Tbase_shapeEx shapes;
        std::vector<int32_t> group;
    };
    std::vector<drill_holes> drills_;
    int32_t net_count_ = 0;
    std::vector<group_entry> groups_;
};

}  // namespace dova::boardcore

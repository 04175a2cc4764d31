#pragma once

// The similar-group search of the edit centre: copies of the group held by
// the net-object work layer among the items of the searched layer, turned
// by any angle and moved by any offset.
#include <cstdint>
#include <span>

namespace dova::boardcore {

class gbr_layer;

// The group is the first net.net_values_split items of net.net_values. A
// previous search's copies go back to the searched layer first, so they are
// searched again. Every item of the searched layer is then taken off it:
// the items of each copy found join net.net_values after the group, the
// others come back into its first sub-layer (its other sub-layers are left
// empty). net.placements become the copies' placements (angle, offset,
// centre of the copy). strict adds the area test of each matched pair.
// Each extra layer with a saved selection also has to show that selection
// at every copy's angle and offset among its own items. Returns the number
// of copies; 0 for an empty group, whose signatures (flashes and texts)
// are alike to nothing, or when none is found.
int32_t find_similar_groups(gbr_layer& net, gbr_layer& searched, std::span<gbr_layer* const> extras, bool strict);

}  // namespace dova::boardcore

/*
 * Finds an aperture's mirror image by mirroring a clone and looking that up in the list, then
 * links the two so that a repeated request returns at once.
 */
#include "model/gbr_dcode_list.h"

namespace dova::boardcore {

// Just the low byte counts: 0x100 gives false, 0x101 true.
bool mirror_negates_x(int32_t direction) { return (direction & 0xFF) != 0; }

gbr_dcode* find_or_make_mirror_twin(gbr_dcode_list& list, gbr_dcode& aperture, int32_t direction) {
    // Placement records are never mirrored: no twin may take another number.
    if (aperture.number() == placement_dcode_number) return &aperture;
    const bool negate_x = mirror_negates_x(direction);
    const int32_t side = negate_x ? mirror_twin_x_negated : mirror_twin_y_negated;
    if (gbr_dcode* twin = aperture.mirror_twins[side]) return twin;
    std::unique_ptr<gbr_dcode> mirrored = aperture.clone();
    negate_x ? mirrored->mirror_x() : mirrored->mirror_y();
    gbr_dcode* twin = list.find_or_add(mirrored.get());
    aperture.mirror_twins[side] = twin;
    // Mirroring twice the same way restores the shape, so the link also holds backwards.
    twin->mirror_twins[side] = &aperture;
    return twin;
}

}  // namespace dova::boardcore

#pragma once

// Steps of part making shared by the part regrouping.
#include <cstdint>
#include <vector>

#include "document/parts/pcb_part.h"

namespace dova::boardcore {

class pcb_work;

// The display angle of a copy turned by a [deg] from a group at theta:
// brought into -1e-5..359.9, and 0 within a degree of a whole turn.
double copy_display_angle(double theta, double a);
// One above the largest group number of the parts (1 without parts).
int32_t next_part_group(const std::vector<pcb_part>& parts);
// make_part_from_selection with the group number given.
void make_part_from_selection_as(pcb_work& w, int32_t index, bool group, int32_t serial);

}  // namespace dova::boardcore

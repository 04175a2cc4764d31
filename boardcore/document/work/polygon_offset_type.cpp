/*
 * The join type is stored before polycalc is bound, so a failed bind returns its code yet leaves
 * the new choice in place for later offsets.
 */
#include "document/work/polygon_offset_type.h"

#include "document/bindings/polycalc_binding.h"
#include "output/contour_offset.h"

namespace dova::boardcore {

int32_t give_polygon_offset_type(int32_t join_type) {
    polygon_offset_join_type = join_type;
    if (const int32_t rc = bind_polycalc(); rc != 0) return rc;
    const polycalc_table& pc = polycalc();
    polycalc_api::list list = pc.create(0, worker_threads_for_polycalc());
    pc.set_offset_join(join_type);
    pc.destroy(list);
    return 0;
}

}  // namespace dova::boardcore

// The gap query when polycalc cannot be bound: no answer, and the caller's
// pointer stays as it was. Runs in the folder of the stand-in polycalc,
// whose binding fails.
#include <gtest/gtest.h>

#include "document/bindings/polycalc_binding.h"
#include "document/exports/selection_query_exports.h"
#include "document/work/pcb_work.h"

using namespace dova::boardcore;

namespace {

TEST(DistanceUnbound, NoGapAndThePointerUntouched) {
    ASSERT_NE(bind_polycalc(), 0) << "the stand-in polycalc bound";
    pcb_work w(400, 400);
    gbr_layer& l = *w.layer(w.add_layer("pads", 0));
    const int32_t round = l.dcode_table->find_or_make_round(0.1)->number();
    l.first_sublayer().add_flash(round, polarity_dark, 0.0, 0.0, 0.0);
    l.first_sublayer().add_flash(round, polarity_dark, 1.0, 0.0, 0.0);
    l.select_all();
    geo_point sentinel{7, 7};
    const geo_point point{2, 2};
    for (const int32_t mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        geo_point* first = &sentinel;
        EXPECT_FALSE(_getObjObjDistance(&w, &first, mode == 2 ? &point : nullptr, mode));
        EXPECT_EQ(first, &sentinel);
    }
    // What needs no polycalc still answers.
    EXPECT_GT(_getObjsArea(&w, nullptr), 0.0);
}

}  // namespace

// Edit records: the values each kind of change carries for undo and redo,
// and the order undo applies a step's changes in.
#include <gtest/gtest.h>

#include <vector>

#include "document/history/edit_change.h"

using namespace dova::boardcore;

TEST(edit_change, makers_record_op_and_values) {
    struct row {
        const char* name;
        edit_change change;
        int32_t op;
        double d0, d1, d2;
    };
    // Null layers and empty item lists are enough here, since op and the values do not depend on
    // them. A mirror keeps its direction as a double in the third value: 1.0 for an x flip, 0.0
    // for a y flip.
    const row rows[] = {
        {"taken out", edit_change::taken_out(nullptr, {}), 1, 0, 0, 0},
        {"added", edit_change::added(nullptr, {}), 2, 0, 0, 0},
        {"moved", edit_change::moved(nullptr, {}, {0.5, -2}), 50, 0.5, -2, 0},
        {"x flipped", edit_change::mirrored(nullptr, {}, {1, 2}, true), 51, 1, 2, 1.0},
        {"y flipped", edit_change::mirrored(nullptr, {}, {1, 2}, false), 52, 1, 2, 0.0},
        {"rotated", edit_change::rotated(nullptr, {}, {1, 1}, 90), 53, 1, 1, 90},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.change.op, r.op);
        EXPECT_EQ(r.change.x(), r.d0);
        EXPECT_EQ(r.change.y(), r.d1);
        EXPECT_EQ(r.change.angle(), r.d2);
        // The slots past the third must be zero whichever maker was used.
        for (size_t i = 3; i < r.change.d.size(); ++i) EXPECT_EQ(r.change.d[i], 0.0);
    }
}

TEST(edit_change, undo_takes_added_items_out_first) {
    edit_step step;
    step.changes = {edit_change::taken_out(nullptr, {}), edit_change::added(nullptr, {}),
                    edit_change::moved(nullptr, {}, {1, 0}), edit_change::added(nullptr, {})};
    // Changes 1 and 3 are the added ones and come to the front, then 0 and 2 follow. Within each
    // group the stored order is kept, not reversed.
    EXPECT_EQ(step.undo_order(), (std::vector<size_t>{1, 3, 0, 2}));
    EXPECT_TRUE(edit_step{}.undo_order().empty());
}

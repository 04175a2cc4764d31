// The document's ODB++ steps: closing the layers read, step-and-repeat,
// the current step after a read, the step shown and the list of names.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "document/work/pcb_work.h"
#include "document/exports/step_exports.h"
#include "model/gbr_dcode_table.h"
#include "output/pcb_steps.h"

using namespace dova::boardcore;

namespace {

// A layer of one filled square of side d at (x, y).
gbr_layer& add_square_layer(pcb_work& w, const char* name, double x, double y, double d) {
    // The returned reference is still used after close_step has moved the layer into a step, so it
    // must refer to the layer itself and not to a slot in the work's list.
    const int32_t index = w.add_layer(name, 11);
    gbr_layer& l = *w.layer(index);
    const geo_point square[] = {{x, y}, {x + d, y}, {x + d, y + d}, {x, y + d}};
    l.first_sublayer().add_polygon(polarity_dark, square, 4);
    return l;
}

// The corners come out of sums such as 10 + 1.2 * i and out of turns, so they are compared within
// 1e-9 and not exactly.
void expect_box(const geo_rect& got, const geo_rect& want) {
    EXPECT_NEAR(got.x1, want.x1, 1e-9);
    EXPECT_NEAR(got.y1, want.y1, 1e-9);
    EXPECT_NEAR(got.x2, want.x2, 1e-9);
    EXPECT_NEAR(got.y2, want.y2, 1e-9);
}

class Steps : public testing::Test {
protected:
    std::unique_ptr<pcb_work> work = pcb_work::init_detached();
    // x and y are the datum; the origin stays at zero. With the default datum the layers keep
    // their coordinates.
    void close(const char* name, double x = 0, double y = 0) { work->close_step({name, x, y, 0, 0}); }
};

// The cut falls at whichever of \r and \n comes first, so "a\rb\n" gives "a". A null pointer gives
// an empty name, and a longer text is cut to step_name_max characters.
TEST(StepNames, CutAtTheFirstLineBreak) {
    const struct {
        const char* given;
        std::string kept;
    } rows[] = {{"pcb\r\n", "pcb"}, {"a\nb", "a"}, {"a\rb\n", "a"}, {"plain", "plain"}, {"", ""}, {nullptr, ""}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.kept);
        EXPECT_EQ(step_name_from_text(r.given), r.kept);
    }
    const std::string long_name(2000, 'x');
    EXPECT_EQ(step_name_from_text(long_name.c_str()).size(), step_name_max);
}

TEST_F(Steps, ReadWithoutStepsLeavesOneStepPcb) {
    add_square_layer(*work, "top", 1, 1, 1);
    // Copied before the sync, so that the step's list and the work's list are both compared with
    // what was read.
    const std::vector<layer_ptr> read = work->layers;
    work->sync_current_step();
    ASSERT_EQ(work->steps.size(), 1u);
    EXPECT_EQ(work->steps[0].name, "PCB");
    EXPECT_EQ(work->steps[0].layers, read);
    EXPECT_EQ(work->layers, read);
    EXPECT_EQ(work->cur_step, 0);
    expect_box(work->layers.back()->get_bounds(), {1, 1, 2, 2});
}

TEST_F(Steps, ClosingMovesTheLayersByMinusTheDatum) {
    add_square_layer(*work, "top", 2, 0, 1);
    // The pointer is taken before closing, because close_step empties work->layers.
    const layer_ptr top = work->layers.back();
    work->close_step({"board\n", 1.5, -2, 7, 8});
    EXPECT_TRUE(work->layers.empty()) << "ready for the next step's layers";
    ASSERT_EQ(work->steps.size(), 1u);
    EXPECT_EQ(work->steps[0].name, "board");
    EXPECT_EQ(work->steps[0].datum.x, 1.5);
    EXPECT_EQ(work->steps[0].origin.y, 8.0);
    EXPECT_EQ(work->steps[0].layers.back(), top);
    // The datum (1.5, -2) is subtracted: (2, 0) .. (3, 1) becomes (0.5, 2) .. (1.5, 3). The origin
    // (7, 8) is stored with the step but does not move the layers.
    expect_box(top->get_bounds(), {0.5, 2, 1.5, 3});
}

// One step-and-repeat entry: where its copies of the unit square (1, 0) ..
// (2, 1) land, in placing order (columns outer, rows inner).
TEST_F(Steps, RepeatPlacesEveryCopyMirroredTurnedAndMoved) {
    // An empty list of boxes marks a row whose entry is refused as a whole.
    struct row {
        const char* name;
        int32_t nx, ny, mirror;
        double turn;
        std::vector<geo_rect> boxes;
    };
    // Turned by -90 degrees (x, y) becomes (y, -x): the unit square lies at
    // (0, -2) .. (1, -1); mirrored first it lies at (0, 1) .. (1, 2).
    const auto grid = [](geo_rect unit, int32_t nx, int32_t ny) {
        std::vector<geo_rect> out;
        for (int32_t i = 0; i < nx; ++i)
            for (int32_t j = 0; j < ny; ++j) {
                // These are the offset and spacings set in the repeat record below, and the two
                // must be changed together. In the 3 by 2 grid, box 3 is column 1, row 1: moved by
                // (11.2, 0.8), the unit square lands at (12.2, 0.8) .. (13.2, 1.8).
                const double dx = 10 + 1.2 * i, dy = 0.8 * j;
                out.push_back({unit.x1 + dx, unit.y1 + dy, unit.x2 + dx, unit.y2 + dy});
            }
        return out;
    };
    // The last row asks for 101 * 100 = 10,100 copies, just over the limit, and none is placed
    // rather than the first 10,000.
    const row rows[] = {
        {"three by two, as placed", 3, 2, 0, 0, grid({1, 0, 2, 1}, 3, 2)},
        {"turned by the angle's negative", 3, 2, 0, 90, grid({0, -2, 1, -1}, 3, 2)},
        {"mirrored, then turned", 1, 1, 1, 90, grid({0, 1, 1, 2}, 1, 1)},
        {"mirrored only", 1, 2, 1, 0, grid({-2, 0, -1, 1}, 1, 2)},
        {"counts below 1 count as 1", 0, -4, 0, 0, grid({1, 0, 2, 1}, 1, 1)},
        {"more than 10,000 copies skip the entry", 101, 100, 0, 0, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row needs a new document, as steps and placed copies would otherwise pile up from
        // row to row.
        work = pcb_work::init_detached();
        add_square_layer(*work, "top", 1, 0, 1);
        close("unit");
        // The target's own square at (50, 50) is item 0 and the copies are appended after it,
        // hence the k + 1 and the count of one more than the boxes.
        const gbr_layer& target = add_square_layer(*work, "top", 50, 50, 1);
        add_square_layer(*work, "other", 60, 60, 1);
        close("panel");
        // The name carries a line break, so it has to be cut as in close_step before the step is
        // looked up. The 90 in the record also stays in the rows whose turn is 0, where a turned
        // copy would miss its box.
        reader_repeat_record repeat{"panel\r\n", "unit", 10, 0, 1, 0, r.nx, r.ny, 90, r.mirror};
        // The whole-number fields are not what places: a spacing of 1.2
        // reads 1 there.
        repeat.pitch_x = 1.2;
        repeat.pitch_y = 0.8;
        repeat.turn = r.turn;
        EXPECT_EQ(work->repeat_step(repeat), r.boxes.empty() ? 0 : 1);
        ASSERT_EQ(target.item_count(), static_cast<int32_t>(r.boxes.size()) + 1);
        const gbr_sublayer& sub = *target.sublayers.front();
        for (size_t k = 0; k < r.boxes.size(); ++k) {
            SCOPED_TRACE(k);
            expect_box(sub.items[k + 1]->bounds, r.boxes[k]);
            EXPECT_EQ(sub.items[k + 1]->polarity, polarity_dark);
        }
        // Layers are addressed by position here: further layers stand before those a test adds, so
        // "top" is at index 2 and "other" at index 3. Elsewhere back() picks the layer added last.
        EXPECT_EQ(work->steps[1].layers[3]->item_count(), 1) << "no layer of that name in the source";
        EXPECT_EQ(work->steps[0].layers[2]->item_count(), 1) << "the source is left as it was";
    }
}

TEST_F(Steps, RepeatWithAPlaceThatIsNoNumberAddsNothing) {
    add_square_layer(*work, "top", 0, 0, 1);
    close("unit");
    const gbr_layer& target = add_square_layer(*work, "top", 50, 50, 1);
    close("panel");
    reader_repeat_record repeat{"panel", "unit", 0, 0, 0, 0, 2, 2, 0, 0};
    // 0 * NaN is NaN too, so not even the first of the 2 x 2 copies has a place.
    repeat.pitch_x = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(work->repeat_step(repeat), 0);
    EXPECT_EQ(target.item_count(), 1);
}

TEST_F(Steps, RepeatWithoutCommonLayersOrStepsAddsNothing) {
    add_square_layer(*work, "top", 1, 0, 1);
    close("unit");
    add_square_layer(*work, "bottom", 0, 0, 1);
    close("panel");
    const int32_t before = work->steps[1].layers.back()->item_count();
    // Both steps exist, so the entry counts as done and returns 1 although "top" finds no partner
    // in the panel. A missing or null step name returns 0.
    EXPECT_EQ(work->repeat_step({"panel", "unit", 0, 0, 0, 0, 1, 1, 0, 0}), 1);
    EXPECT_EQ(work->repeat_step({"panel", "missing", 0, 0, 0, 0, 1, 1, 0, 0}), 0);
    EXPECT_EQ(work->repeat_step({nullptr, nullptr, 0, 0, 0, 0, 1, 1, 0, 0}), 0);
    EXPECT_EQ(work->steps[1].layers.back()->item_count(), before);
}

TEST_F(Steps, RepeatUsesTheLastStepOfAName) {
    add_square_layer(*work, "top", 0, 0, 1);
    close("unit");
    add_square_layer(*work, "top", 0, 0, 2);
    close("unit");
    add_square_layer(*work, "top", 50, 50, 1);
    close("panel");
    work->repeat_step({"panel", "unit", 0, 0, 0, 0, 1, 1, 0, 0});
    // The two steps named "unit" hold squares of side 1 and 2, so the box (0, 0) .. (2, 2) shows
    // that the later one was copied.
    expect_box(work->steps[2].layers.back()->sublayers[0]->items.back()->bounds, {0, 0, 2, 2});
}

TEST_F(Steps, SyncShowsTheStepOfTheLayersReadAndExplodesTurnedFlashes) {
    add_square_layer(*work, "top", 0, 0, 1);
    close("a");
    gbr_layer& b_top = add_square_layer(*work, "top", 0, 0, 1);
    // The shape is added between start and commit, and code 10 is committed before the flash
    // refers to it.
    b_top.dcode_table->start(10, "R");
    b_top.dcode_table->add_rect(1, 0, 0, 1, 0.5);
    b_top.dcode_table->commit();
    b_top.first_sublayer().add_flash(10, polarity_dark, 5, 5, 45);
    close("b");
    // The reader's list still holds step b's layers and one read after.
    work->layers = work->steps[1].layers;
    // work->layers is a copy of step b's list, so this layer is missing from steps[1] until the
    // sync writes the list back.
    add_square_layer(*work, "late", 0, 0, 1);
    work->sync_current_step();
    EXPECT_EQ(work->cur_step, 1);
    EXPECT_EQ(work->steps[1].layers, work->layers) << "the late layer joins step b";
    EXPECT_EQ(b_top.sublayers[0]->items.back()->kind(), item_kind_trace);

    // With no layers left to tell which step was being read, the sync falls back to step 0 and
    // shows its layers.
    work->layers.clear();
    work->sync_current_step();
    EXPECT_EQ(work->cur_step, 0);
    EXPECT_EQ(work->layers, work->steps[0].layers);
}

TEST_F(Steps, ViewOutsideTheStepsShowsStepZero) {
    add_square_layer(*work, "top", 0, 0, 1);
    close("a");
    add_square_layer(*work, "top", 0, 0, 1);
    close("b");
    _set_step_view(work.get(), 1);
    EXPECT_EQ(work->cur_step, 1);
    EXPECT_EQ(work->layers, work->steps[1].layers);
    // Layer, selection and mark are all added while step b is shown. Leaving b stores the layer
    // with it, while the selection and the marks are dropped.
    work->add_layer("added", 0);
    work->selected_parts.push_back(0);
    work->mark_list.push_back({"m", 1, 1, 0, 0, 0.1});
    // With two steps, 2 is the first index out of range; it and -1 both lead to step 0.
    _set_step_view(work.get(), 2);
    EXPECT_EQ(work->cur_step, 0);
    EXPECT_EQ(work->layers, work->steps[0].layers);
    EXPECT_EQ(work->steps[1].layers.back()->name, "added") << "kept with the step it was added to";
    EXPECT_TRUE(work->selected_parts.empty());
    EXPECT_TRUE(work->mark_list.empty()) << "the marks were placed on the other step";
    _set_step_view(work.get(), -1);
    EXPECT_EQ(work->cur_step, 0);
    _set_step_view(nullptr, 0);
}

TEST_F(Steps, NamesListEndsWithNull) {
    const char* const* none = _get_step_names(work.get());
    EXPECT_EQ(none[0], nullptr);
    EXPECT_EQ(_get_step_names(nullptr)[0], nullptr);
    close("a\r\n");
    close("b");
    // The list is fetched again after the steps were closed; the pointer from before is not
    // reused. A reader walks it to the null entry, which is there even without steps or without a
    // document.
    const char* const* names = _get_step_names(work.get());
    EXPECT_STREQ(names[0], "a");
    EXPECT_STREQ(names[1], "b");
    EXPECT_EQ(names[2], nullptr);
}

}  // namespace

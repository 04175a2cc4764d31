// The Gerber-to-CAD frame: the mode test, the net step with its history
// reset and progress callback, and op codes without a step.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "common/progress_stop.h"
#include "document/work/settings.h"
#include "geometry/list_progress.h"
#include "net_board.h"
#include "scoped_setting.h"

using namespace dova::boardcore;
using dova::test::net_board;

extern "C" int32_t _s_gbr_to_cad(void*, int32_t, void*) noexcept;

namespace {

std::vector<int32_t> reported;
int32_t record_progress(int32_t percent) {
    reported.push_back(percent);
    return 1;
}
int32_t stop_at_once(int32_t) { return boardcore_progress_stop; }

// The argument record of the net step: the callback in its first bytes.
// The step leaves the record's callback as the document's; the case gives
// the earlier one back, so a stopping callback never reaches a later case.
struct callback_record {
    const dova::test::scoped_setting<host_progress_fn> document_callback{host_progress_callback,
                                                                         host_progress_callback.load()};
    unsigned char bytes[16] = {};
    explicit callback_record(host_progress_fn fn) { std::memcpy(bytes, &fn, sizeof fn); }
};

// A top layer with one selected pad, a drill layer, and one undo step.
struct step_board : net_board {
    gbr_layer& top = layer(11);
    step_board() {
        pad(layer(50), 0, 0, dova::test::hole_aperture);
        w->add_round_flash(0, 0, 0, 0.05);
        top.select_all();
    }
    size_t selected() const { return top.first_sublayer().selected.size(); }
};

TEST(GerberToCad, OutsideTheMainModeNothingHappens) {
    const dova::test::scoped_setting<int32_t> mode(app_mode, app_mode_aperture_view);
    step_board b;
    ASSERT_EQ(b.w->history.step_count(), 1u);
    ASSERT_GT(b.selected(), 0u);
    EXPECT_EQ(_s_gbr_to_cad(b.w.get(), 13, nullptr), -1);
    EXPECT_EQ(b.w->history.step_count(), 1u);
    EXPECT_GT(b.selected(), 0u);
    EXPECT_TRUE(b.w->nets.empty());
    EXPECT_EQ(_s_gbr_to_cad(nullptr, 13, nullptr), -1);
}

TEST(GerberToCad, NetStepResetsTheHistoryAndExtracts) {
    ASSERT_EQ(bind_polycalc(), 0);
    const dova::test::scoped_setting<int32_t> mode(app_mode, app_mode_main);
    step_board b;
    reported.clear();
    callback_record record(record_progress);
    EXPECT_EQ(_s_gbr_to_cad(b.w.get(), 13, record.bytes), 0);
    EXPECT_EQ(b.w->history.step_count(), 0u);
    EXPECT_EQ(b.w->nets.size(), 1u);
    EXPECT_EQ(net_board::tag_at(b.top, 0, 0), 1);
    EXPECT_EQ(b.selected(), 0u);
    // polycalc's separation reports through it too; the joins report 0 for
    // the one drill layer last.
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), 0);
    EXPECT_EQ(_s_gbr_to_cad(b.w.get(), 13, nullptr), 0) << "no record: no callback";
    EXPECT_EQ(b.w->nets.size(), 1u);
}

TEST(GerberToCad, StoppedNetStepChangesNothing) {
    ASSERT_EQ(bind_polycalc(), 0);
    const dova::test::scoped_setting<int32_t> mode(app_mode, app_mode_main);
    step_board b;
    const gbr_item* pad = b.top.first_sublayer().items[0].get();
    b.w->nets.emplace_back().name = "KEEP";
    callback_record record(stop_at_once);
    EXPECT_EQ(_s_gbr_to_cad(b.w.get(), 13, record.bytes), 0);
    ASSERT_EQ(b.w->nets.size(), 1u);
    EXPECT_EQ(b.w->nets[0].name, "KEEP");
    EXPECT_EQ(b.top.first_sublayer().items[0].get(), pad);
}

TEST(GerberToCad, UnknownStepOnlyClearsTheSelection) {
    const dova::test::scoped_setting<int32_t> mode(app_mode, app_mode_main);
    for (const int32_t op : {4, 10001, -1}) {
        SCOPED_TRACE(op);
        step_board b;
        const size_t items = b.top.item_count();
        EXPECT_EQ(_s_gbr_to_cad(b.w.get(), op, nullptr), 0);
        EXPECT_EQ(b.selected(), 0u);
        EXPECT_EQ(b.w->history.step_count(), 1u) << "undo is kept";
        EXPECT_EQ(b.top.item_count(), static_cast<int32_t>(items));
        EXPECT_TRUE(b.w->nets.empty());
    }
}

}  // namespace

/*
 * Checks parts of the reader's module state without reading a job: how progress is counted and
 * reported, what a fresh state holds, how host callbacks are picked out of a table of untyped
 * pointers, and which arguments the unpacker gets. The progress hook is a plain function pointer,
 * so it records into a namespace-level vector, which a test must clear before counting.
 */
#include <gtest/gtest.h>

#include <vector>

#include "odb_state.h"
#include "common/progress_stop.h"

namespace dova::odb {
namespace {

std::vector<int32_t> reported;
int32_t record_progress(int32_t percent) {
    reported.push_back(percent);
    return boardcore_progress_go_on;
}
int32_t choose_second(const char*) { return 1; }

TEST(OdbState, ProgressRunsInStepsOfFiveAndStartsAgainAfterAHundred) {
    reported.clear();
    odb_module_state state;
    state.host.progress = record_progress;
    // Twenty calls climb from 5 to 100; the last two report 5 and 10, so no 0 is ever reported.
    for (int i = 0; i < 22; ++i) advance_progress(state);
    std::vector<int32_t> expected;
    for (int v = 5; v <= 100; v += 5) expected.push_back(v);
    expected.push_back(5);
    expected.push_back(10);
    EXPECT_EQ(reported, expected);
    odb_module_state silent;
    advance_progress(silent);  // no host entry: counted, not reported
    EXPECT_EQ(silent.odb_progress, 5);
}

TEST(OdbState, StartsFromItsInitialValues) {
    const odb_module_state state;
    EXPECT_EQ(state.odb_progress, 0);
    EXPECT_EQ(state.odb_next_dcode, 10);
    EXPECT_EQ(state.odb_current_sublayer, nullptr);
}

TEST(OdbState, CallbacksComeFromTheirSlots) {
    std::vector<void*> table(reader_host_table_size, nullptr);
    table[slot_progress] = reinterpret_cast<void*>(&record_progress);
    table[slot_choose_step] = reinterpret_cast<void*>(&choose_second);
    // Slot 13 is filled too, yet open_layer and add_test_points must stay null.
    table[13] = reinterpret_cast<void*>(&choose_second);
    const odb_host_callbacks c = odb_callbacks_from_table(table.data());
    EXPECT_EQ(c.progress, &record_progress);
    EXPECT_EQ(c.choose_step, &choose_second);
    EXPECT_EQ(c.open_layer, nullptr);
    EXPECT_EQ(c.add_test_points, nullptr);
    EXPECT_EQ(odb_callbacks_from_table(nullptr).progress, nullptr);
}

TEST(OdbState, UnpackArgumentsEndTheSwitchesBeforeTheSource) {
    odb_reader reader;
    EXPECT_EQ(reader.sevenzip_path, "7z");
    EXPECT_EQ(unpack_arguments(reader, "-job.tgz", "/tmp/out"),
              (std::vector<std::string>{"x", "-o/tmp/out", "-bd", "-y", "--", "-job.tgz"}));
    // Without unpack_quiet only -bd goes; the other arguments keep their order.
    reader.unpack_quiet = false;
    EXPECT_EQ(unpack_arguments(reader, "a.Z", "/o"), (std::vector<std::string>{"x", "-o/o", "-y", "--", "a.Z"}));
}

}  // namespace
}  // namespace dova::odb

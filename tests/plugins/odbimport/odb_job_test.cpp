// The job read in its order on the recording host: the step choice, the
// step's close and its step-repeats, with jobs made here.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fake_host.h"
#include "fs/fs.h"
#include "made_job.h"
#include "odb_job.h"
#include "test_support.h"

namespace dova::odb {
namespace {

namespace fs = std::filesystem;

// Holds a repeat by value, so a test can look at it after the read has ended.
struct repeat_seen {
    std::string parent, child;
    double x = 0, y = 0;
    int32_t dx = 0, dy = 0, nx = 0, ny = 0, angle = 0, mirror = 0;
    double pitch_x = 0, pitch_y = 0, turn = 0;
};
// Global because record_repeat does not use its context argument. The job_read constructor empties
// it, so it holds the repeats of the latest job_read; check them before making another.
std::vector<repeat_seen> repeats_seen;

int32_t record_repeat(void*, const void* record) {
    const auto* r = static_cast<const reader_repeat_record*>(record);
    repeats_seen.push_back({r->parent_name, r->child_name, r->x, r->y, r->dx, r->dy, r->nx, r->ny, r->angle, r->mirror,
                            r->pitch_x, r->pitch_y, r->turn});
    return 1;
}

// The whole read happens in the constructor. The job's folder is local to it, so tests look at
// what host and state kept. The state's context comes from this object's host, so the two belong
// together.
struct job_read {
    dova::test::fake_host host;
    odb_module_state state;
    bool stepped = false;

    // Reads the job made of steps with the chooser answering chosen
    // (std::nullopt: the host offers no chooser).
    job_read(const std::vector<std::string_view>& steps, std::optional<int32_t> chosen) {
        repeats_seen.clear();
        const platform::temp_folder folder = dova::test::make_test_folder();
        odb_reader reader;
        reader.temp_folder = folder.path().string();
        reader.job_folder = test::write_made_job(folder.path(), "job", steps).string();
        // Without a chooser the 0 is never asked for, since choose_step is cleared below.
        host.chosen_step = chosen.value_or(0);
        const std::vector<void*> table = host.table();
        // Fills all callbacks at once, so the two overrides must come after it.
        state.host = odb_callbacks_from_table(table.data());
        if (!chosen) state.host.choose_step = nullptr;
        state.host.repeat_step = record_repeat;
        state.host_context = host.work();
        stepped = read_odb_job(state, reader);
    }
    std::vector<std::string> closed() const {
        std::vector<std::string> names;
        for (const auto& s : host.steps) names.push_back(s.name);
        return names;
    }
};

TEST(OdbJobSteps, OneStepIsReadWithoutAsking) {
    // The answer 5 lies beyond a list of one, so a needless question would end with no step read.
    const job_read r({"PCB"}, 5);
    EXPECT_TRUE(r.stepped);
    EXPECT_TRUE(r.host.step_choices.empty());
    EXPECT_EQ(r.closed(), std::vector<std::string>{"PCB"});
    ASSERT_EQ(r.host.layers.size(), 2u);
    EXPECT_EQ(r.host.layers[0].name, "Profile");
    EXPECT_EQ(r.host.layers[1].name, "TOP");
    // The job was made under the name "job"; the state holds it in capitals.
    EXPECT_EQ(r.state.odb_job_name, "JOB");
    EXPECT_EQ(r.state.odb_step_name, "PCB");
}

TEST(OdbJobSteps, TwoStepsAskTheChooser) {
    struct step_case {
        const char* what;
        std::optional<int32_t> answer;
        std::vector<std::string> closed;
        std::size_t repeats;
    };
    // An answer is a zero-based index into the steps in matrix order: 1 picks PCB, while 2 equals
    // the list's size and is out of range. Out of range and cancelled both end the read with
    // nothing closed. PANEL has one step-repeat and PCB none, so the repeat count also tells which
    // step was read.
    const step_case cases[] = {
        {"PCB chosen", 1, {"PCB"}, 0},
        {"PANEL chosen", 0, {"PANEL"}, 1},
        {"cancelled", -1, {}, 0},
        {"beyond the list", 2, {}, 0},
        {"no chooser: the first", std::nullopt, {"PANEL"}, 1},
    };
    for (const step_case& c : cases) {
        SCOPED_TRACE(c.what);
        const job_read r({"PANEL", "PCB"}, c.answer);
        EXPECT_EQ(r.stepped, !c.closed.empty());
        EXPECT_EQ(r.closed(), c.closed);
        // The chooser is asked once, with the names in a single string and CR LF after each one,
        // the last included.
        EXPECT_EQ(r.host.step_choices,
                  c.answer ? std::vector<std::string>{"PANEL\r\nPCB\r\n"} : std::vector<std::string>{});
        EXPECT_EQ(repeats_seen.size(), c.repeats);
        // Nothing of a step goes to the host unless one was read.
        EXPECT_EQ(r.host.layers.empty(), c.closed.empty());
        EXPECT_EQ(r.host.items.empty(), c.closed.empty());
    }
}

TEST(OdbJobSteps, PanelHandsOverItsRepeatsAndDatum) {
    const job_read r({"PANEL", "PCB"}, 0);
    ASSERT_EQ(r.host.steps.size(), 1u);
    EXPECT_DOUBLE_EQ(r.host.steps[0].datum_x, 0.1);
    EXPECT_DOUBLE_EQ(r.host.steps[0].datum_y, 0.2);
    ASSERT_EQ(repeats_seen.size(), 1u);
    const repeat_seen& s = repeats_seen[0];
    EXPECT_EQ(s.parent, "PANEL");
    // The child name may carry a line end, so it is cut at the first CR or LF. With neither,
    // find_first_of gives npos and substr keeps the whole name.
    EXPECT_EQ(s.child.substr(0, s.child.find_first_of("\r\n")), "PCB");
    EXPECT_DOUBLE_EQ(s.x, 0.5);
    EXPECT_DOUBLE_EQ(s.y, 0.25);
    // The record carries the distances twice, as the integers dx and dy and as the doubles pitch_x
    // and pitch_y; angle and turn pair up in the same way.
    EXPECT_EQ(s.dx, 2);
    EXPECT_EQ(s.dy, 3);
    EXPECT_EQ(s.nx, 2);
    EXPECT_EQ(s.ny, 1);
    EXPECT_EQ(s.angle, 90);
    EXPECT_EQ(s.mirror, 0);
    EXPECT_DOUBLE_EQ(s.pitch_x, 2);
    EXPECT_DOUBLE_EQ(s.pitch_y, 3);
    EXPECT_DOUBLE_EQ(s.turn, 90);
}

TEST(OdbJobSteps, AJobWithoutMatrixReadsNothing) {
    const platform::temp_folder folder = dova::test::make_test_folder();
    const fs::path job = test::write_made_job(folder.path(), "job", {"PCB"});
    // The rest of the job stays in place, so the failed read is down to the matrix alone.
    fs::remove(job / "matrix/matrix");
    dova::test::fake_host host;
    odb_module_state state;
    const std::vector<void*> table = host.table();
    state.host = odb_callbacks_from_table(table.data());
    state.host_context = host.work();
    odb_reader reader;
    reader.job_folder = job.string();
    EXPECT_FALSE(read_odb_job(state, reader));
    EXPECT_TRUE(host.layers.empty());
    EXPECT_TRUE(host.steps.empty());
}

}  // namespace
}  // namespace dova::odb

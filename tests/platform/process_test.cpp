/*
 * Runs small system programs through run_program and checks the result it hands back: started or
 * not, exit code, captured output, and whether the time limit ended the run. The options choose
 * capture, limit and working folder for each run.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <thread>

#include "process/process.h"
#include "test_support.h"

using namespace dova::platform;
using namespace std::chrono_literals;

TEST(Process, RunsWithArgumentVectorAndReportsExitCode) {
    process_options o;
    o.capture_output = true;
    // A shell would expand this; an argument vector passes it literally.
    const auto r = run_program("echo", {"$HOME; rm -rf /tmp/x", "two"}, o);
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, "$HOME; rm -rf /tmp/x two\n");
    EXPECT_EQ(run_program("false", {}).exit_code, 1);
}

TEST(Process, MissingProgramDoesNotStart) {
    EXPECT_FALSE(run_program("no-such-program-dova", {}).started);
}

TEST(Process, TimeLimitKillsTheProgram) {
    process_options o;
    o.time_limit = 100ms;
    const auto r = run_program("sleep", {"30"}, o);
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.timed_out);
    EXPECT_EQ(r.exit_code, -1);
}

namespace {

// A process that no longer runs: gone, or a zombie waiting for its reaper.
bool ended(pid_t pid) {
    // Signal 0 delivers nothing and only asks whether the pid exists. A zombie still does, so its
    // state is read from /proc.
    if (::kill(pid, 0) != 0) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pid_text, name, state;
    stat >> pid_text >> name >> state;
    // A failed read means the process went after the check above.
    return !stat || state == "Z";
}

}  // namespace

TEST(Process, TimeOutEndsWhatTheProgramStartedToo) {
    process_options o;
    o.time_limit = 300ms;
    o.capture_output = true;
    // The shell prints the pid of its background sleep and waits, so the limit strikes while the
    // output already names the grandchild.
    const auto r = run_program("sh", {"-c", "sleep 30 & echo $!; wait"}, o);
    ASSERT_TRUE(r.timed_out);
    const pid_t grandchild = std::stoi(r.output);
    ASSERT_GT(grandchild, 1);
    bool gone = false;
    // At most 250 looks 20 ms apart, about 5 s: too short for the 30 s sleep to end by itself and
    // pass.
    for (int i = 0; i < 250 && !gone; ++i) {
        gone = ended(grandchild);
        if (!gone) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(gone);
}

TEST(Process, RunsInTheGivenWorkingFolderWithNoInput) {
    auto t = dova::test::make_test_folder();
    process_options o;
    o.capture_output = true;
    o.working_folder = t.path();
    EXPECT_EQ(run_program("pwd", {}, o).output, t.path().string() + "\n");
    // Standard input is /dev/null, so a program reading it ends at once.
    EXPECT_EQ(run_program("cat", {}, o).exit_code, 0);
}

#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace dova::platform {

struct process_result {
    bool started = false;    // false: the program was not found or could not start
    bool timed_out = false;  // killed when the time limit ran out
    bool stopped = false;    // killed because the watch said so
    int exit_code = -1;      // exit status, or -1 when it did not exit normally
    std::string output;      // standard output and error, when captured
};

struct process_options {
    std::filesystem::path working_folder;  // empty: the caller's
    std::chrono::milliseconds time_limit{std::chrono::minutes(5)};
    bool capture_output = false;
    std::size_t output_limit = 1 << 20;  // bytes kept of the output [bytes]
    // Asked about every watch_interval while the program runs; false ends
    // the program (and its group) as the time limit does.
    std::function<bool()> watch;
    std::chrono::milliseconds watch_interval{100};
};

// Runs program (looked up on PATH) with the argument vector, never through a
// shell, with standard input from /dev/null, in a process group of its own.
// Waits for it to end or for the time limit, after which the whole group
// (the program and whatever it started) is killed. The program dies with
// the thread that started it (a parent-death signal, SIGKILL): a killed
// DOVA leaves no unpack running.
process_result run_program(const std::string& program, const std::vector<std::string>& args,
                           const process_options& options = {});

}  // namespace dova::platform

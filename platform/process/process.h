#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace dova::platform {

struct process_result {
    bool started = false;    // false: the program was not found or could not start
    bool timed_out = false;  // killed when the time limit ran out
    int exit_code = -1;      // exit status, or -1 when it did not exit normally
    std::string output;      // standard output and error, when captured
};

struct process_options {
    std::filesystem::path working_folder;  // empty: the caller's
    std::chrono::milliseconds time_limit{std::chrono::minutes(5)};
    bool capture_output = false;
    std::size_t output_limit = 1 << 20;  // bytes kept of the output [bytes]
};

// Runs program (looked up on PATH) with the argument vector, never through a
// shell, with standard input from /dev/null, in a process group of its own.
// Waits for it to end or for the time limit, after which the whole group
// (the program and whatever it started) is killed.
process_result run_program(const std::string& program, const std::vector<std::string>& args,
                           const process_options& options = {});

}  // namespace dova::platform

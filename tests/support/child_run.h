#pragma once

#include <functional>

// Work measured apart from the test process: memory figures of a read are
// only meaningful in a process that did nothing else.
namespace dova::test {

struct child_figures {
    bool exited = false;  // ended by exit, not by a signal
    int exit_code = -1;
    long long peak_rss_bytes = 0;  // the child's peak resident memory [bytes]
    double seconds = 0.0;          // wall time from fork to exit
};

// Runs code in a forked child, which exits with code's result (127 when it
// throws). The child starts with a copy of this process, so its peak
// includes what the test had resident before the fork.
child_figures run_in_child(const std::function<int()>& code);

}  // namespace dova::test

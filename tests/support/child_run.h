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

// The bound on a child's peak for work that needs at most work_bytes. Built
// with the address sanitizer, the sanitizer's own memory comes on top:
// freed blocks wait in its quarantine (256 MB by default) before reuse, and
// its shadow takes an eighth of the memory the work touches.
constexpr long long peak_bound(long long work_bytes) {
#ifdef __SANITIZE_ADDRESS__
    return work_bytes + work_bytes / 8 + (256LL << 20);
#else
    return work_bytes;
#endif
}

}  // namespace dova::test

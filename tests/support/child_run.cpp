/*
 * Forks, runs the given code in the child and collects its exit code, wall time and peak memory
 * from wait4. If the fork fails, the default figures come back with exited false.
 */
#include "child_run.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

namespace dova::test {

child_figures run_in_child(const std::function<int()>& code) {
    child_figures figures;
    // Text still buffered at the fork would be copied into the child and printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return figures;
    if (pid == 0) {
        int rc = 127;
        try {
            rc = code();
        } catch (...) {
        }
        // _exit does not flush stdio buffers, so the child's output is written here.
        std::fflush(stdout);
        _exit(rc);
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.exited = WIFEXITED(status);
    figures.exit_code = figures.exited ? WEXITSTATUS(status) : -1;
    figures.peak_rss_bytes = static_cast<long long>(usage.ru_maxrss) * 1024;  // ru_maxrss is in KiB
    return figures;
}

}  // namespace dova::test

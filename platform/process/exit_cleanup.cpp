#include "process/exit_cleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "fs/fs.h"

namespace dova::platform {
namespace {

// Written by the handler, read by the cleanup thread.
int wake_fds[2] = {-1, -1};

extern "C" void on_termination_signal(int signal_number) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal_number);
    [[maybe_unused]] const ssize_t n = ::write(wake_fds[1], &byte, 1);
    errno = saved;
}

// The parent's id from /proc/<pid>/stat: the field after the state, which
// follows the last ')' (the name in parentheses may hold anything).
// A process may end while it is looked at: its file then reads as nothing.
pid_t parent_of(const std::filesystem::path& stat_file) {
    const int fd = ::open(stat_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char buffer[1024];
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0) return 0;
    const std::string text(buffer, static_cast<std::size_t>(n));
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    char state = 0;
    long parent = 0;
    if (std::sscanf(text.c_str() + close + 1, " %c %ld", &state, &parent) != 2) return 0;
    return static_cast<pid_t>(parent);
}

void wait_for_signal() {
    unsigned char byte = 0;
    for (;;) {
        const ssize_t n = ::read(wake_fds[0], &byte, 1);
        if (n == 1) {
            end_children_and_remove_own_folders();
            ::_exit(128 + byte);
        }
        if (n < 0 && errno == EINTR) continue;
        return;
    }
}

bool install() {
    if (::pipe2(wake_fds, O_CLOEXEC) != 0) return false;
    std::thread(wait_for_signal).detach();
    struct sigaction action {};
    action.sa_handler = on_termination_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
}

}  // namespace

void end_children_and_remove_own_folders() {
    const pid_t self = ::getpid();
    std::vector<pid_t> children;
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (parent_of(it->path() / "stat") != self) continue;
        children.push_back(static_cast<pid_t>(std::stol(name)));
    }
    for (const pid_t child : children) {
        // The group first: whatever the program started dies with it.
        ::kill(-child, SIGKILL);
        ::kill(child, SIGKILL);
    }
    // A kill is not a death: a program still writing into a folder being
    // removed could leave entries behind. Whoever reaps the child (here, or
    // the thread that started it) does so once it is gone.
    for (const pid_t child : children)
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    remove_own_temp_folders();
}

bool clean_up_on_termination_signals() {
    static const bool installed = install();
    return installed;
}

}  // namespace dova::platform

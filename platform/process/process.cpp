#include "process/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

extern char** environ;

namespace dova::platform {
namespace {

struct fd_pair {
    int read = -1;
    int write = -1;
    ~fd_pair() {
        if (read >= 0) ::close(read);
        if (write >= 0) ::close(write);
    }
};

// The program's file: a name with a slash as it stands, a bare name looked
// up on PATH as the shell would (the first executable regular file).
// Empty when there is none.
std::string find_program(const std::string& program) {
    if (program.empty()) return {};
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const std::size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        const std::string candidate = (dir.empty() ? std::string(".") : std::string(dir)) + "/" + program;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos) return {};
        rest.remove_prefix(colon + 1);
    }
}

// The child between fork and exec: only calls that are safe after a fork
// in a threaded process. It leads a process group of its own, so that a
// time-out ends whatever it started too, and dies with this process
// (SIGKILL as soon as the parent is gone), so that a killed program never
// leaves an unpack running. On failure the errno goes up the error pipe.
[[noreturn]] void become_program(const char* file, char* const* argv, pid_t parent, int output_fd, int error_fd,
                                 const char* working_folder) {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);  // the parent died before the signal was set
    const int null_in = ::open("/dev/null", O_RDONLY);
    const int out = output_fd >= 0 ? output_fd : ::open("/dev/null", O_WRONLY);
    if (null_in < 0 || out < 0 || ::dup2(null_in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
        ::dup2(out, STDERR_FILENO) < 0 || (working_folder && ::chdir(working_folder) != 0)) {
        const int e = errno;
        [[maybe_unused]] const ssize_t n = ::write(error_fd, &e, sizeof e);
        ::_exit(127);
    }
    ::execve(file, argv, environ);
    const int e = errno;
    [[maybe_unused]] const ssize_t n = ::write(error_fd, &e, sizeof e);
    ::_exit(127);
}

}  // namespace

process_result run_program(const std::string& program, const std::vector<std::string>& args,
                           const process_options& options) {
    process_result result;
    const std::string file = find_program(program);
    if (file.empty()) return result;

    fd_pair pipe_fds;
    if (options.capture_output) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return result;
        pipe_fds.read = fds[0];
        pipe_fds.write = fds[1];
    }
    fd_pair error_pipe;  // closed by a successful exec: nothing to read then
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return result;
        error_pipe.read = fds[0];
        error_pipe.write = fds[1];
    }

    // Everything the child needs is made before the fork.
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string folder = options.working_folder.string();
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid < 0) return result;
    if (pid == 0)
        become_program(file.c_str(), argv.data(), parent, pipe_fds.write, error_pipe.write,
                       folder.empty() ? nullptr : folder.c_str());
    ::setpgid(pid, pid);  // also here, so that a kill of the group right away finds it
    ::close(error_pipe.write);
    error_pipe.write = -1;
    int child_error = 0;
    ssize_t got;
    while ((got = ::read(error_pipe.read, &child_error, sizeof child_error)) < 0 && errno == EINTR) {
    }
    if (got > 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return result;
    }
    result.started = true;
    if (pipe_fds.write >= 0) {
        ::close(pipe_fds.write);
        pipe_fds.write = -1;
    }

    // A descriptor that turns readable when the child ends, so the wait
    // below wakes at the end rather than at its next look (-1 on kernels
    // without it: the looks every 20 ms are all there is then). It is made
    // closed on exec, as every pid descriptor is.
    fd_pair child_end;
    child_end.read = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));

    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + options.time_limit;
    auto next_watch = clock::now() + options.watch_interval;
    int status = 0;
    bool exited = false;
    while (!exited) {
        const pid_t w = ::waitpid(pid, &status, WNOHANG);
        if (w == pid) {
            exited = true;
            break;
        }
        if (w < 0 && errno != EINTR) break;
        const auto now = clock::now();
        const bool out_of_time = now >= deadline;
        bool stop = false;
        if (!out_of_time && options.watch && now >= next_watch) {
            stop = !options.watch();
            next_watch = now + options.watch_interval;
        }
        if (out_of_time || stop) {
            ::kill(-pid, SIGKILL);  // the whole group: the child and everything it started
            ::waitpid(pid, &status, 0);
            result.timed_out = out_of_time;
            result.stopped = stop;
            break;
        }
        // Drain the output while waiting so a chatty child never blocks on a
        // full pipe. The wait ends at the child's end, at the next watch or
        // at the time limit, whichever comes first.
        const auto until = std::min(deadline, options.watch ? next_watch : deadline);
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
        const int wait_ms = child_end.read >= 0 ? static_cast<int>(std::clamp<long long>(left, 1, 1000)) : 20;
        pollfd waits[2] = {{pipe_fds.read, POLLIN, 0}, {child_end.read, POLLIN, 0}};
        if (pipe_fds.read >= 0 || child_end.read >= 0) {
            if (::poll(waits, 2, wait_ms) > 0 && pipe_fds.read >= 0 && waits[0].revents != 0) {
                char buffer[4096];
                const ssize_t n = ::read(pipe_fds.read, buffer, sizeof buffer);
                if (n > 0 && result.output.size() < options.output_limit)
                    result.output.append(buffer, static_cast<std::size_t>(n));
                else if (n == 0) {
                    ::close(pipe_fds.read);
                    pipe_fds.read = -1;
                }
            }
        } else {
            ::usleep(wait_ms * 1000);
        }
    }
    if (pipe_fds.read >= 0) {
        // Whatever is left; a grandchild holding the pipe open must not block us.
        ::fcntl(pipe_fds.read, F_SETFL, O_NONBLOCK);
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(pipe_fds.read, buffer, sizeof buffer)) > 0)
            if (result.output.size() < options.output_limit)
                result.output.append(buffer, static_cast<std::size_t>(n));
    }
    if (exited && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (result.output.size() > options.output_limit) result.output.resize(options.output_limit);
    return result;
}

}  // namespace dova::platform

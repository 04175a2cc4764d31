#include "process/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace dova::platform {
namespace {

// A POSIX spawn setting object, made and released by its pair of functions.
template <typename T, int (*init)(T*), int (*destroy)(T*)>
class spawn_setting {
public:
    spawn_setting() { ok_ = init(&value_) == 0; }
    ~spawn_setting() {
        if (ok_) destroy(&value_);
    }
    spawn_setting(const spawn_setting&) = delete;
    spawn_setting& operator=(const spawn_setting&) = delete;
    T* get() { return &value_; }
    bool ok() const { return ok_; }

private:
    T value_{};
    bool ok_ = false;
};

using spawn_actions = spawn_setting<posix_spawn_file_actions_t, ::posix_spawn_file_actions_init,
                                    ::posix_spawn_file_actions_destroy>;
using spawn_attributes = spawn_setting<posix_spawnattr_t, ::posix_spawnattr_init, ::posix_spawnattr_destroy>;

struct fd_pair {
    int read = -1;
    int write = -1;
    ~fd_pair() {
        if (read >= 0) ::close(read);
        if (write >= 0) ::close(write);
    }
};

}  // namespace

process_result run_program(const std::string& program, const std::vector<std::string>& args,
                           const process_options& options) {
    process_result result;
    spawn_actions actions;
    spawn_attributes attributes;
    if (!actions.ok() || !attributes.ok()) return result;
    // The child leads a process group of its own, so that a time-out ends
    // whatever it started too, not only the child.
    if (::posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETPGROUP) != 0 ||
        ::posix_spawnattr_setpgroup(attributes.get(), 0) != 0)
        return result;

    fd_pair pipe_fds;
    ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (options.capture_output) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return result;
        pipe_fds.read = fds[0];
        pipe_fds.write = fds[1];
        ::posix_spawn_file_actions_adddup2(actions.get(), pipe_fds.write, STDOUT_FILENO);
        ::posix_spawn_file_actions_adddup2(actions.get(), pipe_fds.write, STDERR_FILENO);
    } else {
        ::posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    if (!options.working_folder.empty())
        ::posix_spawn_file_actions_addchdir_np(actions.get(), options.working_folder.c_str());

    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    if (::posix_spawnp(&pid, program.c_str(), actions.get(), attributes.get(), argv.data(), environ) != 0)
        return result;
    result.started = true;
    if (pipe_fds.write >= 0) {
        ::close(pipe_fds.write);
        pipe_fds.write = -1;
    }

    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + options.time_limit;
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
        if (now >= deadline) {
            ::kill(-pid, SIGKILL);  // the whole group: the child and everything it started
            ::waitpid(pid, &status, 0);
            result.timed_out = true;
            break;
        }
        // Drain the output while waiting so a chatty child never blocks on a full pipe.
        const int wait_ms = 20;
        if (pipe_fds.read >= 0) {
            pollfd p{pipe_fds.read, POLLIN, 0};
            if (::poll(&p, 1, wait_ms) > 0) {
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

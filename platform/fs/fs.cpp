#include "fs/fs.h"
#include "fs/plain_file.h"
#include "fs/save_leftovers.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <stdexcept>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "dynlib/dynlib.h"
#include "text/text.h"

namespace fs = std::filesystem;

namespace dova::platform {

fs::path path_from_gbk(std::string_view gbk) {
    std::string utf8 = gbk_to_utf8(gbk);
    for (char& c : utf8)
        if (c == '\\') c = '/';
    return fs::path(utf8);
}

std::string gbk_from_path(const fs::path& path) { return utf8_to_gbk(path.string()); }

fs::path user_files_folder() {
    const char* config_home = std::getenv("XDG_CONFIG_HOME");
    // A relative value is to be ignored, as the base directory rules say.
    if (config_home && *config_home == '/') return fs::path(config_home) / "dova";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return fs::path(home) / ".config" / "dova";
    std::string buffer(16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir == '/')
        return fs::path(found->pw_dir) / ".config" / "dova";
    // No home at all: a folder of this user's own under the temporary folder.
    std::error_code ec;
    return fs::temp_directory_path(ec) / ("dova-user-" + std::to_string(::getuid()));
}

bool seed_user_files_folder(const fs::path& program, const fs::path& user) {
    std::error_code ec;
    fs::create_directories(user, ec);
    if (!fs::is_directory(user, ec)) return false;
    const fs::path mine = user / "userfiles";
    const fs::path shipped = program / "userfiles";
    if (!fs::exists(mine, ec) && !program.empty() && fs::is_directory(shipped, ec)) {
        // Copied beside the final name and renamed, so that a start cut off
        // midway copies again next time instead of leaving half the defaults.
        const fs::path partial = user / "userfiles.partial";
        fs::remove_all(partial, ec);
        fs::copy(shipped, partial, fs::copy_options::recursive, ec);
        if (!ec) fs::rename(partial, mine, ec);
        if (ec) fs::remove_all(partial, ec);
    }
    fs::create_directory(mine, ec);
    return fs::is_directory(mine, ec);
}

namespace {

// Symbolic links followed in one resolution before it is taken for a loop.
constexpr int max_link_hops = 40;

// The absolute path with every symbolic link along it followed, also a
// broken one (its target counts, not its name); steps that do not exist
// are kept as written. Nothing when links loop.
std::optional<fs::path> resolve_links(const fs::path& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec) return std::nullopt;
    std::vector<fs::path> todo;  // steps still to walk, the next one last
    const fs::path steps = absolute.relative_path();
    for (const fs::path& step : steps) todo.push_back(step);
    std::reverse(todo.begin(), todo.end());
    fs::path done = absolute.root_path();
    int hops = 0;
    while (!todo.empty()) {
        const fs::path step = std::move(todo.back());
        todo.pop_back();
        if (step.empty() || step == ".") continue;
        if (step == "..") {
            done = done.parent_path();  // done holds no links, so its parent is real
            continue;
        }
        const fs::path next = done / step;
        if (!fs::is_symlink(next, ec)) {
            done = next;
            continue;
        }
        if (++hops > max_link_hops) return std::nullopt;
        const fs::path to = fs::read_symlink(next, ec);
        if (ec) return std::nullopt;
        if (to.is_absolute()) done = to.root_path();
        const fs::path rest = to.relative_path();
        std::vector<fs::path> steps(rest.begin(), rest.end());
        todo.insert(todo.end(), steps.rbegin(), steps.rend());
    }
    return done;
}

}  // namespace

std::optional<fs::path> path_inside(const fs::path& folder, std::string_view name) {
    // With no folder there is nothing a name could be inside of.
    if (folder.empty() || name.empty()) return std::nullopt;
    std::string text(name);
    for (char& c : text)
        if (c == '\\') c = '/';
    const fs::path relative(text);
    if (relative.is_absolute() || relative.has_root_name()) return std::nullopt;
    for (const auto& step : relative)
        if (step == "..") return std::nullopt;

    // A symbolic link already inside the folder could still lead out of it,
    // also one whose target does not exist yet: a file written through it
    // would land there.
    const std::optional<fs::path> base = resolve_links(folder);
    if (!base) return std::nullopt;
    const std::optional<fs::path> resolved = resolve_links(*base / relative);
    if (!resolved) return std::nullopt;
    auto b = base->begin();
    auto r = resolved->begin();
    for (; b != base->end(); ++b, ++r)
        if (r == resolved->end() || *b != *r) return std::nullopt;
    return folder / relative;
}

namespace {
constexpr const char* temp_folder_prefix = "dova-";
}  // namespace

temp_folder::temp_folder(const fs::path& parent) {
    std::error_code ec;
    const fs::path base = parent.empty() ? fs::temp_directory_path(ec) : parent;
    if (ec) return;
    std::string pattern = (base / (temp_folder_prefix + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
}

namespace {

// Removes a private folder and all it holds. Another thread may be removing
// the same folder (a termination signal's cleanup while the folder's owner
// lets it go): a remover stops at the first entry the other took away, and
// a process that ends right after would leave the folder behind. An entry
// gone from under it is the other remover's progress, so what is left is
// gone over again until the folder is gone; any other failure ends it.
void remove_folder_tree(const fs::path& folder) {
    constexpr int most_passes = 10000;
    for (int pass = 0; pass < most_passes; ++pass) {
        std::error_code ec;
        fs::remove_all(folder, ec);
        if (ec != std::errc::no_such_file_or_directory) return;
        std::error_code status;
        if (!fs::exists(fs::symlink_status(folder, status))) return;
    }
}

// The creator's id of a private folder's name, or 0 when the name is not
// one temp_folder makes.
pid_t temp_folder_creator(std::string_view name) {
    constexpr std::size_t random_chars = 6;
    if (!name.starts_with(temp_folder_prefix)) return 0;
    name.remove_prefix(std::string_view(temp_folder_prefix).size());
    if (name.size() < random_chars + 2 || name[name.size() - random_chars - 1] != '-') return 0;
    const std::string_view id = name.substr(0, name.size() - random_chars - 1);
    pid_t pid = 0;
    for (const char c : id) {
        if (c < '0' || c > '9' || pid > 99'999'999) return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

// Removes the private folders below parent that this user made and whose
// creator the test picks.
template <class Picks>
void remove_temp_folders(const fs::path& parent, Picks picks) {
    std::error_code ec;
    const fs::path base = parent.empty() ? fs::temp_directory_path(ec) : parent;
    if (ec) return;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const pid_t creator = temp_folder_creator(it->path().filename().string());
        if (creator <= 0 || !picks(creator)) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
        remove_folder_tree(it->path());
    }
}

}  // namespace

void remove_orphaned_temp_folders(const fs::path& parent) {
    const pid_t self = ::getpid();
    remove_temp_folders(parent, [self](pid_t creator) {
        return creator != self && ::kill(creator, 0) != 0 && errno == ESRCH;
    });
}

void remove_own_temp_folders(const fs::path& parent) {
    const pid_t self = ::getpid();
    remove_temp_folders(parent, [self](pid_t creator) { return creator == self; });
}

temp_folder::~temp_folder() { remove(); }

temp_folder::temp_folder(temp_folder&& other) noexcept : path_(std::move(other.path_)) {
    other.path_.clear();
}

temp_folder& temp_folder::operator=(temp_folder&& other) noexcept {
    if (this != &other) {
        remove();
        path_ = std::move(other.path_);
        other.path_.clear();
    }
    return *this;
}

void temp_folder::remove() {
    if (path_.empty()) return;
    remove_folder_tree(path_);
    path_.clear();
}

namespace {

// Saving through a symbolic link replaces the file it leads to; the link stays.
fs::path final_target(const fs::path& target) {
    fs::path p = target;
    std::error_code ec;
    for (int hop = 0; hop < max_link_hops && fs::is_symlink(p, ec); ++hop) {
        const fs::path to = fs::read_symlink(p, ec);
        if (ec) break;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p;
}

// "." + name + "." + the saving process's id + "-" + random suffix, cut so
// that it fits the folder's name limit however long the target's name is.
// The id tells a later save whether the file's writer is still alive.
constexpr std::size_t temp_suffix_chars = 8;
constexpr std::size_t default_name_max = 255;  // [bytes] of one name on Linux file systems
constexpr char temp_id_mark = '-';

std::string temp_name(const fs::path& folder, const std::string& name, uint64_t random) {
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    const std::size_t name_max = limit > 0 ? static_cast<std::size_t>(limit) : default_name_max;
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string suffix = std::to_string(::getpid()) + temp_id_mark;
    for (std::size_t k = 0; k < temp_suffix_chars; ++k, random /= 62) suffix += digits[random % 62];
    std::size_t keep = std::min(name.size(), name_max - 2 - suffix.size());
    // Never split a UTF-8 sequence.
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    return "." + name.substr(0, keep) + "." + suffix;
}

// The writer's process id of a temporary save file of the target name (the
// name as temp_name cuts it), or 0 when the entry is no such file.
pid_t temp_file_writer(std::string_view entry, std::string_view target_name) {
    if (entry.size() < 2 + temp_suffix_chars + 2 || entry.front() != '.') return 0;
    const std::string_view tail = entry.substr(entry.size() - temp_suffix_chars - 1);
    if (tail.front() != temp_id_mark) return 0;
    const std::string_view rest = entry.substr(1, entry.size() - 1 - tail.size());
    const std::size_t dot = rest.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size()) return 0;
    const std::string_view name = rest.substr(0, dot), id = rest.substr(dot + 1);
    if (!target_name.empty() && !target_name.starts_with(name)) return 0;
    pid_t pid = 0;
    for (const char c : id) {
        if (c < '0' || c > '9' || pid > 99'999'999) return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

// Removes the temporary save files in the folder whose writers are gone (a
// save killed midway leaves one, as big as the save had grown). With a
// target name, only that file's; files of this process are never touched,
// as another thread may be writing one.
void remove_stale_temps(const fs::path& folder, std::string_view target_name) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        const pid_t writer = temp_file_writer(entry, target_name);
        if (writer <= 0 || writer == ::getpid()) continue;
        if (::kill(writer, 0) == 0 || errno != ESRCH) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(it->path().c_str());
    }
}

// Attempts at an unused temporary name before the save gives up.
constexpr int temp_name_attempts = 100;

}  // namespace

atomic_file::atomic_file(const fs::path& target) : target_(final_target(target)) {
    // A file grown past the size limit (ulimit -f) must fail its write and
    // be reported, not kill the program with the user's work in it.
    static const bool size_signal_ignored = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
    (void)size_signal_ignored;
    folder_ = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    remove_stale_temps(folder_, target_.filename().string());
    // The old file's rights carry over; a new file gets the ordinary rights,
    // which the kernel narrows by the umask. The umask itself is never
    // touched: another thread may be creating files at the same time.
    struct stat old {};
    const bool replaces = ::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    std::random_device seed;
    std::mt19937_64 random((static_cast<uint64_t>(seed()) << 32) ^ seed());
    int fd = -1;
    for (int attempt = 0; attempt < temp_name_attempts && fd < 0; ++attempt) {
        temp_ = folder_ / temp_name(folder_, target_.filename().string(), random());
        fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        temp_.clear();
        return;
    }
    if (replaces && ::fchmod(fd, old.st_mode & 07777) != 0) {
        ::close(fd);
        abandon();
        return;
    }
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        ::close(fd);
        abandon();
    }
}

atomic_file::~atomic_file() { abandon(); }

bool atomic_file::commit() {
    if (!file_) return false;
    bool good = std::ferror(file_) == 0 && std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
    good = (std::fclose(file_) == 0) && good;
    file_ = nullptr;
    if (!good || ::rename(temp_.c_str(), target_.c_str()) != 0) {
        abandon();
        return false;
    }
    temp_.clear();
    // The rename itself is durable only once the folder is on disk; a file
    // system that cannot sync folders says EINVAL and has nothing to sync.
    const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    const bool synced = ::fsync(dir) == 0 || errno == EINVAL;
    ::close(dir);
    return synced;
}

void atomic_file::abandon() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

void remove_stale_save_files(const fs::path& folder) { remove_stale_temps(folder, {}); }

bool save_file_atomically(const fs::path& target, std::string_view bytes) {
    atomic_file out(target);
    if (!out.ok()) return false;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out.stream()) != bytes.size())
        return false;
    return out.commit();
}

namespace {

// Least growth of the buffer once the size the file reported is used up:
// a file may grow while it is read, and files under /proc report size 0.
constexpr std::size_t read_more_bytes = 64 * 1024;

// An open descriptor, closed when the object goes.
class open_fd {
public:
    explicit open_fd(const fs::path& path)
        // O_NONBLOCK: opening a pipe must not wait for a writer; it is
        // refused below, and regular files ignore the flag.
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
    ~open_fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    open_fd(const open_fd&) = delete;
    open_fd& operator=(const open_fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// read() until the buffer is full or the file ends, through interruptions.
// The count read, or -1 on a read error.
ssize_t read_fully(int fd, char* at, std::size_t want) {
    std::size_t got = 0;
    while (got < want) {
        const ssize_t n = ::read(fd, at + got, want - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

// Reads a regular file whole: one read of the size that the open file
// reports, then on until the end in case it grew. A file that ends before
// its reported size (it shrank meanwhile, or reports a page for a short
// text) gives what it held, or cannot_read when the whole size is required.
// Folders, pipes and devices are refused before anything is read, and so
// is a file over max_bytes.
bounded_read read_whole(const fs::path& path, std::uintmax_t max_bytes, bool whole_size_required, std::string& out) {
    if (!is_plain_file(path)) return bounded_read::cannot_read;
    const open_fd file(path);
    if (file.get() < 0) return bounded_read::cannot_read;
    struct stat st {};
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return bounded_read::cannot_read;
    const auto size = static_cast<std::uintmax_t>(st.st_size);
    if (size > max_bytes) return bounded_read::too_large;
    try {
        // One byte more than the reported size: a file that grew shows
        // itself by filling it.
        out.resize(static_cast<std::size_t>(size) + 1);
        std::size_t have = 0;
        for (;;) {
            const ssize_t n = read_fully(file.get(), out.data() + have, out.size() - have);
            if (n < 0) return bounded_read::cannot_read;
            have += static_cast<std::size_t>(n);
            if (have < out.size()) break;
            if (have > max_bytes) return bounded_read::too_large;
            out.resize(static_cast<std::size_t>(
                std::min<std::uintmax_t>(max_bytes + 1, std::max(2 * out.size(), out.size() + read_more_bytes))));
        }
        if (whole_size_required && have < size) return bounded_read::cannot_read;
        out.resize(have);
    } catch (const std::bad_alloc&) {
        return bounded_read::cannot_read;
    } catch (const std::length_error&) {
        return bounded_read::cannot_read;
    }
    return bounded_read::ok;
}

}  // namespace

std::optional<std::string> read_file(const fs::path& path) {
    std::string data;
    if (read_whole(path, std::numeric_limits<std::size_t>::max() / 2, false, data) != bounded_read::ok)
        return std::nullopt;
    return data;
}

std::optional<std::string> read_file_start(const fs::path& path, std::size_t max_bytes) {
    if (!is_plain_file(path)) return std::nullopt;
    const open_fd file(path);
    struct stat st {};
    if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    try {
        std::string head(max_bytes, '\0');
        const ssize_t n = read_fully(file.get(), head.data(), head.size());
        if (n < 0) return std::nullopt;
        head.resize(static_cast<std::size_t>(n));
        return head;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

bounded_read read_file_bounded(const fs::path& path, std::uintmax_t max_bytes, std::string& out) {
    return read_whole(path, max_bytes, true, out);
}

}  // namespace dova::platform

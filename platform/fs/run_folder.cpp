#include "fs/run_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace dova::platform {

namespace {

constexpr std::string_view run_prefix = "run-";
constexpr std::size_t random_chars = 6;  // mkdtemp's XXXXXX
// A folder without its lock file this young may be one being made [s].
constexpr std::time_t unlocked_grace_s = 60;

// The lock this module's copy took for the folder it made. The descriptor
// stays open while the folder is in use: closing it would free the lock.
struct held_lock {
    int fd = -1;
    fs::path folder;
    void release() {
        if (fd >= 0) ::close(fd);
        fd = -1;
        folder.clear();
    }
    ~held_lock() { release(); }
};

held_lock& own_lock() {
    static held_lock lock;
    return lock;
}

// Guards own_lock: a reader or writer on a worker thread may ask too.
std::mutex& own_lock_guard() {
    static std::mutex guard;
    return guard;
}

// The creator's id in a run folder's name, or 0 for any other name.
pid_t run_folder_creator(std::string_view name) {
    if (!name.starts_with(run_prefix)) return 0;
    name.remove_prefix(run_prefix.size());
    if (name.size() < random_chars + 2 || name[name.size() - random_chars - 1] != '-') return 0;
    pid_t pid = 0;
    for (const char c : name.substr(0, name.size() - random_chars - 1)) {
        if (c < '0' || c > '9' || pid > 99'999'999) return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

enum class lock_state { held, free, missing };

// Whether some process holds the folder's lock. The probe takes the lock
// through a descriptor of its own, so this process's own lock counts as
// held too; closing the probe lets go of what it took.
lock_state lock_of(const fs::path& folder) {
    const int fd = ::open((folder / run_lock_file_name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return lock_state::missing;
    // Any failure counts as held, not only "someone holds it": a folder is
    // removed only when its run is known to be over.
    const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return taken ? lock_state::free : lock_state::held;
}

struct run_entry {
    fs::path path;
    pid_t creator = 0;
    std::time_t changed = 0;
};

// The run folders of this user below parent: real folders, never links.
std::vector<run_entry> run_folders(const fs::path& parent) {
    std::vector<run_entry> out;
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const pid_t creator = run_folder_creator(it->path().filename().string());
        if (creator <= 0) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
        out.push_back({it->path(), creator, st.st_mtime});
    }
    return out;
}

// Makes and locks a new run folder; empty when that fails. The lock file
// is made and locked under a passing name and only then renamed to "lock",
// so that another run never sees the lock file unlocked.
fs::path make_run_folder(const fs::path& parent) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    std::string pattern =
        (parent / (std::string(run_prefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) return {};
    const fs::path folder = pattern;
    std::string lock_pattern = (folder / "lock.XXXXXX").string();
    const int fd = ::mkostemp(lock_pattern.data(), O_CLOEXEC);
    const bool locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0 &&
                        ::rename(lock_pattern.c_str(), (folder / run_lock_file_name).c_str()) == 0;
    if (!locked) {
        if (fd >= 0) ::close(fd);
        fs::remove_all(folder, ec);
        return {};
    }
    held_lock& own = own_lock();
    own.release();
    own.fd = fd;
    own.folder = folder;
    return folder;
}

fs::path find_run_folder(const fs::path& parent) {
    const held_lock& own = own_lock();
    std::error_code ec;
    if (own.fd >= 0 && own.folder.parent_path() == parent && fs::is_directory(fs::symlink_status(own.folder, ec)))
        return own.folder;
    const pid_t self = ::getpid();
    for (const run_entry& e : run_folders(parent))
        if (e.creator == self && lock_of(e.path) == lock_state::held) return e.path;
    return {};
}

}  // namespace

fs::path find_run_scratch_folder(const fs::path& parent) {
    const std::lock_guard<std::mutex> hold(own_lock_guard());
    return find_run_folder(parent);
}

fs::path run_scratch_folder(const fs::path& parent) {
    const std::lock_guard<std::mutex> hold(own_lock_guard());
    if (fs::path found = find_run_folder(parent); !found.empty()) return found;
    return make_run_folder(parent);
}

void remove_run_scratch_folder(const fs::path& parent) {
    const std::lock_guard<std::mutex> hold(own_lock_guard());
    const fs::path folder = find_run_folder(parent);
    if (folder.empty()) return;
    std::error_code ec;
    fs::remove_all(folder, ec);  // removes links themselves, never what they lead to
    if (own_lock().folder == folder) own_lock().release();
}

void remove_stale_run_folders(const fs::path& parent) {
    const std::time_t now = std::time(nullptr);
    for (const run_entry& e : run_folders(parent)) {
        const lock_state state = lock_of(e.path);
        if (state == lock_state::held) continue;
        if (state == lock_state::missing && now - e.changed < unlocked_grace_s) continue;
        std::error_code ec;
        fs::remove_all(e.path, ec);
    }
}

}  // namespace dova::platform

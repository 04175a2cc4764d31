/*
 * Picks screen-dependent sizes, makes command-line arguments absolute and deletes scratch files.
 * The sizing and path functions work on their arguments alone and never read the disk. The tmps
 * functions hand the same derived parent folder to the run-folder functions, so callers must pass
 * the same user_files to each. Errors while listing or deleting in the loops here are dropped.
 */
#include "shell/startup/startup_rules.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <system_error>

#include "fs/run_folder.h"

int32_t RasterpaintSizeVariant(int32_t screen_side) {
    constexpr std::array<int64_t, 6> limits{3072, 4096, 8192, 16384, 32768, 65536};
    // Widened before doubling, so a large side cannot overflow 32 bits.
    const int64_t need = 2 * static_cast<int64_t>(screen_side) + 2;
    int32_t n = 1;
    for (int64_t limit : limits) {
        // A limit equal to need counts as reached. Side 1920 needs 3842, which passes 3072 but not
        // 4096, giving 2; side 2047 needs exactly 4096 and gives 3.
        if (limit > need) break;
        ++n;
    }
    return n;
}

int32_t CapPanelWidth(int32_t panel_width, int32_t screen_side) {
    const double cap = 0.4 * screen_side;
    // For side 1000 the cap is 400: a width of 450 becomes 399, while 400 itself stays.
    if (panel_width > cap) return static_cast<int32_t>(cap - 1);
    return panel_width;
}

std::vector<std::filesystem::path> QueueCommandLineFiles(const std::vector<std::string>& arguments,
                                                         const std::filesystem::path& start_folder) {
    std::vector<std::filesystem::path> queued;
    for (const std::string& a : arguments) {
        if (a.empty()) continue;
        const std::filesystem::path p(a);
        // Normalised as text only, so the file need not exist: "../a" from "/x/y" becomes "/x/a".
        queued.push_back((p.is_absolute() ? p : start_folder / p).lexically_normal());
    }
    return queued;
}

namespace {

// "tmp_0.bn" to "tmp_99.bn", the numbers written without leading zeros.
bool is_scratch_file_name(std::string_view name) {
    constexpr std::string_view head = "tmp_", tail = ".bn";
    // The length test demands at least one character between head and tail, which also keeps the
    // substr length below from wrapping.
    if (name.size() <= head.size() + tail.size() || !name.starts_with(head) || !name.ends_with(tail)) return false;
    const std::string_view number = name.substr(head.size(), name.size() - head.size() - tail.size());
    if (number.size() > 2 || (number.size() == 2 && number[0] == '0')) return false;
    return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void RemoveScratchFiles(const std::filesystem::path& folder) {
    // One listing of the folder rather than a hundred removals of names
    // that are seldom there: at every start, in two folders.
    std::error_code ec;
    // Collected first, because deleting during a listing leaves it unspecified what the iterator
    // still returns.
    std::vector<std::filesystem::path> found;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (is_scratch_file_name(it->path().filename().native())) found.push_back(it->path());
    for (const std::filesystem::path& p : found) {
        std::error_code removed;
        std::filesystem::remove(p, removed);
    }
}

namespace {

std::filesystem::path tmps_parent(const std::filesystem::path& user_files) { return user_files / "tmps"; }

}  // namespace

std::filesystem::path TmpsFolder(const std::filesystem::path& user_files) {
    return dova::platform::run_scratch_folder(tmps_parent(user_files));
}

void ClearTmpsFolder(const std::filesystem::path& user_files) {
    namespace fs = std::filesystem;
    // Looks the folder up instead of calling TmpsFolder, which would create it.
    const fs::path folder = dova::platform::find_run_scratch_folder(tmps_parent(user_files));
    if (folder.empty()) return;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // A link is removed itself, never what it leads to; the lock stays.
        std::error_code entry_ec;
        if (it->symlink_status(entry_ec).type() == fs::file_type::directory) continue;
        if (it->path().filename() == dova::platform::run_lock_file_name) continue;
        fs::remove(it->path(), entry_ec);
    }
}

void RemoveTmpsFolder(const std::filesystem::path& user_files) {
    dova::platform::remove_run_scratch_folder(tmps_parent(user_files));
}

void RemoveStaleTmpsFolders(const std::filesystem::path& user_files) {
    dova::platform::remove_stale_run_folders(tmps_parent(user_files));
}

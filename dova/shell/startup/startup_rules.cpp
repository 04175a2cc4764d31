#include "shell/startup/startup_rules.h"

#include <array>
#include <system_error>

#include "fs/run_folder.h"

int32_t RasterpaintSizeVariant(int32_t screen_side) {
    constexpr std::array<int64_t, 6> limits{3072, 4096, 8192, 16384, 32768, 65536};
    const int64_t need = 2 * static_cast<int64_t>(screen_side) + 2;
    int32_t n = 1;
    for (int64_t limit : limits) {
        if (limit > need) break;
        ++n;
    }
    return n;
}

int32_t CapPanelWidth(int32_t panel_width, int32_t screen_side) {
    const double cap = 0.4 * screen_side;
    if (panel_width > cap) return static_cast<int32_t>(cap - 1);
    return panel_width;
}

std::vector<std::filesystem::path> QueueCommandLineFiles(const std::vector<std::string>& arguments,
                                                         const std::filesystem::path& start_folder) {
    std::vector<std::filesystem::path> queued;
    for (const std::string& a : arguments) {
        if (a.empty()) continue;
        const std::filesystem::path p(a);
        queued.push_back((p.is_absolute() ? p : start_folder / p).lexically_normal());
    }
    return queued;
}

void RemoveScratchFiles(const std::filesystem::path& folder) {
    for (int i = 0; i < 100; ++i) {
        std::error_code ec;
        std::filesystem::remove(folder / ("tmp_" + std::to_string(i) + ".bn"), ec);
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

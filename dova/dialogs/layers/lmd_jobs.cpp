#include "dialogs/layers/lmd_jobs.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <system_error>

#include "fs/fs.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view job_extension = ".sti";
constexpr char default_job[] = "default";

bool ends_with_job_extension(std::string_view name) {
    if (name.size() < job_extension.size()) return false;
    const std::string_view tail = name.substr(name.size() - job_extension.size());
    return std::equal(tail.begin(), tail.end(), job_extension.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
    });
}

// The name as UTF-16; a name that is not UTF-8 is left out (nothing could
// show or open it by that name).
bool to_wide(const std::string& utf8, std::u16string& out) {
    try {
        out = fs::path(utf8).u16string();
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

std::vector<std::u16string>& LmdJobList() {
    static std::vector<std::u16string> list;
    return list;
}

void ListLmdJobs(std::vector<std::u16string>& list, const fs::path& user_files) {
    if (!list.empty()) return;
    const fs::path folder = user_files / "userfiles";
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (it->is_directory(kind)) continue;
        std::string name = it->path().filename().string();
        if (!ends_with_job_extension(name)) continue;
        name.resize(name.size() - job_extension.size());
        names.push_back(std::move(name));
    }
    // A folder listing has no order of its own on Linux file systems.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        if (std::u16string wide; to_wide(name, wide)) list.push_back(std::move(wide));
    if (!list.empty()) return;

    list.emplace_back(u"default");
    fs::create_directories(folder, ec);
    // Made only when nothing of that name is there ("x": exclusive create,
    // which also never follows a link).
    const fs::path job = folder / (std::string(default_job) + std::string(job_extension));
    if (std::FILE* f = std::fopen(job.c_str(), "wx")) std::fclose(f);
}

void ListLmdJobs() { ListLmdJobs(LmdJobList(), dova::platform::user_files_folder()); }

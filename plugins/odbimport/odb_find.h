#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dova::odb {

// The names of folder's entries, sorted by name, without "." and "..".
// A folder reached through a symbolic link, or anything that is not a
// folder, lists as empty.
std::vector<std::string> odb_list_folder(const std::filesystem::path& folder);

// What odb_find_job_folder saw in an unpack folder.
struct odb_unpacked_entries {
    std::optional<std::filesystem::path> job_folder;
    std::filesystem::path archive_path;  // an inner archive (a ".tar" first) to unpack next, or empty
};

// The job folder among the entries of an unpack folder: the first entry in
// name order that is a folder, or the unpack folder itself when it holds
// three or more entries and one of them is "steps". A file among one or two
// entries is kept as the archive to unpack next (a ".tar" before others).
odb_unpacked_entries odb_find_job_folder(const std::filesystem::path& unpack_folder);

// How deep odb_find_steps_folder looks below its start.
inline constexpr int odb_max_search_depth = 8;

// The first folder, depth first in name order from start (at most
// odb_max_search_depth levels below it), that holds an entry "steps".
// Never goes through a symbolic link.
std::optional<std::filesystem::path> odb_find_steps_folder(const std::filesystem::path& start);

// The entry of folder named name regardless of case (an exact match wins),
// when it is no symbolic link and name is a single plain step.
std::optional<std::filesystem::path> odb_find_entry(const std::filesystem::path& folder, std::string_view name);

// The path below job_folder along parts (each found by odb_find_entry) when
// it exists and resolves inside private_folder.
std::optional<std::filesystem::path> odb_find_job_path(const std::filesystem::path& private_folder,
                                                       const std::filesystem::path& job_folder,
                                                       const std::vector<std::string_view>& parts);

}  // namespace dova::odb

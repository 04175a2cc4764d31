#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fs/fs.h"
#include "odb_state.h"
#include "odb_unpack.h"

namespace dova::odb {

// An archive unpacked for one read. The private folder goes with the
// object, and with it everything 7z wrote.
struct odb_unpacked_job {
    std::optional<platform::temp_folder> folder;  // empty after a failed unpack
    std::filesystem::path job_folder;             // the folder that holds "steps"
    bool ok() const { return folder.has_value(); }
};

// The job name that an archive's file name gives: the file name less its
// extension (a name without a dot stays whole).
std::string odb_job_name_from_path(const std::filesystem::path& archive);

// The job's name: the job folder's own name (the archive's name when the
// job lies straight in the private folder), replaced by misc/job_name when
// that holds text; blanks trimmed, in upper case.
std::string read_job_name(const std::filesystem::path& private_folder, const std::filesystem::path& job_folder,
                          const std::string& archive_job_name);

// Unpacks archive into a fresh private folder below parent (the user's
// temporary folder when empty), a second time when it held only a ".tar",
// and finds the job folder in it. Sets the state's job name and job folder.
// On any failure the private folder is already gone.
odb_unpacked_job unpack_odb_archive(odb_module_state& state, odb_reader& reader,
                                    const std::filesystem::path& archive, const odb_unpack_limits& limits = {},
                                    const std::filesystem::path& parent = {});

// The file at parts below the job folder, unpacked from its ".Z" beside it
// (parts with ".Z" added to the last) into its folder when only that
// exists. Empty when neither is there or the path leaves the private folder.
std::optional<std::filesystem::path> odb_job_file(odb_module_state& state, const odb_reader& reader,
                                                  const std::filesystem::path& private_folder,
                                                  const std::filesystem::path& job_folder,
                                                  const std::vector<std::string_view>& parts,
                                                  const odb_unpack_limits& limits = {});

}  // namespace dova::odb

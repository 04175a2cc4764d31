#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "odb_state.h"

namespace dova::odb {

// What one read lets 7z do. Archives come from outside, so a run is refused
// or stopped before it can fill the disk or run for ever: a 21 MB gzip
// member can hold 21 GB of zeros.
struct odb_unpack_limits {
    std::uint64_t max_entries = 100'000;
    std::uint64_t max_bytes = std::uint64_t{1} << 30;  // [bytes] on disk, all runs of one read together
    std::chrono::milliseconds time_limit{std::chrono::minutes(2)};  // each run
};

// The disk budget the user set: key "unpack_limit_mb" of section "[ODB]"
// in the settings text, in MB, taken between 16 MB and 1 TB; the default
// budget (1 GB) when the text has none or it is not a number.
std::uint64_t unpack_budget_from_settings(std::string_view settings_text);

enum class odb_listing_verdict { ok, unreadable, too_many_entries, too_large };

// Checks the output of `7z l -slt` against the limits: the number of
// entries and the sum of their declared sizes. A name holding a line break
// can make the listing lie, so this only refuses early; the size watch
// during the run is what holds.
odb_listing_verdict check_listing(std::string_view listing, const odb_unpack_limits& limits);

// The bytes of the regular files below folder; links are not followed.
std::uint64_t folder_bytes(const std::filesystem::path& folder);

// Removes every symbolic link, hard-linked file and entry that is neither a
// file nor a folder below folder, so that nothing read later can lead out
// of it. False when something could not be removed.
bool remove_unsafe_entries(const std::filesystem::path& folder);

// Unpacks source (a path inside private_folder, or the archive the user
// chose) into output_folder (inside private_folder) with 7z: the listing is
// checked first, the private folder's size is watched during the run, and
// unsafe entries are removed after it. Advances the progress once per run,
// whether 7z started or not, and asks the host's progress entry during the
// run whether to go on: a stop (the user's Cancel) ends 7z at once. True
// when 7z ended with code 0 or 1 and nothing had to be stopped or refused;
// otherwise a line on the standard output says why.
bool run_sevenzip(odb_module_state& state, const odb_reader& reader, const std::filesystem::path& source,
                  const std::filesystem::path& output_folder, const std::filesystem::path& private_folder,
                  const odb_unpack_limits& limits);

}  // namespace dova::odb

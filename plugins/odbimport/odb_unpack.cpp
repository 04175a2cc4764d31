#include "odb_unpack.h"

#include <sys/stat.h>

#include <charconv>
#include <system_error>
#include <vector>

#include "odb_line_reader.h"
#include "process/process.h"

namespace dova::odb {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view entries_start = "----------";
constexpr std::string_view path_key = "Path = ";
constexpr std::string_view size_key = "Size = ";
// A listing longer than this is refused rather than read in part.
constexpr std::size_t max_listing_bytes = std::size_t{256} << 20;

bool starts_with(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }

}  // namespace

odb_listing_verdict check_listing(std::string_view listing, const odb_unpack_limits& limits) {
    auto lines = odb_line_reader::from_bytes(listing);
    bool in_entries = false;
    std::uint64_t entries = 0;
    std::uint64_t bytes = 0;
    std::string_view line;
    while (lines.next(line)) {
        if (!in_entries) {
            in_entries = line == entries_start;
            continue;
        }
        if (starts_with(line, path_key)) {
            if (++entries > limits.max_entries) return odb_listing_verdict::too_many_entries;
        } else if (starts_with(line, size_key)) {
            const std::string_view value = line.substr(size_key.size());
            std::uint64_t size = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size);
            // An empty size is a folder's; anything else unreadable is refused.
            if (error == std::errc::result_out_of_range) return odb_listing_verdict::too_large;
            if (!value.empty() && (error != std::errc{} || end != value.data() + value.size()))
                return odb_listing_verdict::unreadable;
            if (size > limits.max_bytes - bytes) return odb_listing_verdict::too_large;
            bytes += size;
        }
    }
    return in_entries ? odb_listing_verdict::ok : odb_listing_verdict::unreadable;
}

std::uint64_t folder_bytes(const fs::path& folder) {
    std::uint64_t bytes = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
            bytes += static_cast<std::uint64_t>(st.st_size);
    }
    return bytes;
}

bool remove_unsafe_entries(const fs::path& folder) {
    std::vector<fs::path> unsafe;
    std::error_code ec;
    // The iterator never follows a link into another folder.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0) return false;
        const bool safe = S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink == 1);
        if (!safe) unsafe.push_back(it->path());
    }
    if (ec) return false;
    for (const auto& path : unsafe) {
        fs::remove(path, ec);  // a link goes, never what it leads to
        if (ec) return false;
    }
    return true;
}

bool run_sevenzip(odb_module_state& state, const odb_reader& reader, const fs::path& source,
                  const fs::path& output_folder, const fs::path& private_folder, const odb_unpack_limits& limits) {
    struct progress_on_exit {
        odb_module_state& state;
        ~progress_on_exit() { advance_progress(state); }
    } progress{state};

    platform::process_options listing_options;
    listing_options.capture_output = true;
    listing_options.output_limit = max_listing_bytes;
    listing_options.time_limit = limits.time_limit;
    const auto listing = platform::run_program(reader.sevenzip_path, {"l", "-slt", "--", source.string()},
                                               listing_options);
    if (!listing.started || listing.timed_out || listing.exit_code != 0 ||
        listing.output.size() >= max_listing_bytes ||
        check_listing(listing.output, limits) != odb_listing_verdict::ok)
        return false;

    platform::process_options options;
    options.time_limit = limits.time_limit;
    options.watch = [&private_folder, &limits] { return folder_bytes(private_folder) <= limits.max_bytes; };
    const auto run = platform::run_program(reader.sevenzip_path,
                                           unpack_arguments(reader, source.string(), output_folder.string()),
                                           options);
    const bool cleaned = remove_unsafe_entries(private_folder);
    return cleaned && run.started && !run.timed_out && !run.stopped && (run.exit_code == 0 || run.exit_code == 1);
}

}  // namespace dova::odb

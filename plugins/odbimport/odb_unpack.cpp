/*
 * Runs 7z on an archive within limits on entries, bytes and time. run_sevenzip first captures a
 * listing and passes it to check_listing, then starts the real unpack with a watch that measures
 * the private folder through folder_bytes and asks the host whether to go on. After that run,
 * remove_unsafe_entries goes over the folder before the result is judged. Refusals found along the
 * way go through say, which prints the reason and yields the false to return. The byte limit
 * itself can be read from settings text by unpack_budget_from_settings.
 */
#include "odb_unpack.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <system_error>
#include <vector>

#include "common/progress_stop.h"
#include "odb_line_reader.h"
#include "process/process.h"

namespace dova::odb {
namespace {

namespace fs = std::filesystem;

// Line of the listing after which the entries begin; check_listing ignores everything before it.
constexpr std::string_view entries_start = "----------";
constexpr std::string_view path_key = "Path = ";
constexpr std::string_view size_key = "Size = ";
constexpr std::string_view budget_key = "unpack_limit_mb=";
// A listing longer than this is refused rather than read in part.
constexpr std::size_t max_listing_bytes = std::size_t{256} << 20;

bool starts_with(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }

// Why an unpack was refused or stopped, on the standard output where the
// host looks for it; false for the caller to return.
bool say(const std::string& why) {
    std::printf("odbimport: %s\n", why.c_str());
    std::fflush(stdout);
    return false;
}

// Shifting by 20 turns bytes into MB, so the default limit of 1 << 30 bytes is printed as 1024 MB.
std::string too_large(const odb_unpack_limits& limits) {
    return "the archive unpacks to more than " + std::to_string(limits.max_bytes >> 20) + " MB";
}

// Whether the host's progress entry answers stop (the user cancelled).
bool host_asks_to_stop(const odb_module_state& state) {
    // The host may leave the progress entry null; the unpack then cannot be cancelled this way.
    return state.host.progress && state.host.progress(state.odb_progress) == boardcore_progress_stop;
}

}  // namespace

std::uint64_t unpack_budget_from_settings(std::string_view settings_text) {
    constexpr std::uint64_t least_mb = 16, most_mb = std::uint64_t{1} << 20;
    bool in_section = false;
    // Lines end at LF, CR LF or a lone CR, as the program's settings reader takes them.
    while (!settings_text.empty()) {
        const std::size_t end = settings_text.find_first_of("\r\n");
        std::string_view line = settings_text.substr(0, end);
        // Removing one line-end character at a time makes CR LF yield an extra empty line, which
        // matches neither a section nor the key.
        settings_text.remove_prefix(end == std::string_view::npos ? settings_text.size() : end + 1);
        while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        if (line.starts_with('[')) {
            // Any other section header turns this off again, so the same key under another section
            // is ignored.
            in_section = line == "[ODB]";
            continue;
        }
        if (!in_section || !line.starts_with(budget_key)) continue;
        const std::string_view value = line.substr(budget_key.size());
        std::uint64_t mb = 0;
        const auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), mb);
        // A number too big for 64 bits is still a number, so it gets the largest budget and not
        // the default.
        if (error == std::errc::result_out_of_range) return most_mb << 20;
        // The whole value must be digits: "512MB" or "-5" ends the search and gives the default
        // budget.
        if (error != std::errc{} || stop != value.data() + value.size()) break;
        // The clamp comes before the shift, so the result fits 64 bits: 5 is raised to 16 MB, and
        // 2048 gives 2 GB.
        return std::min(std::max(mb, least_mb), most_mb) << 20;
    }
    return odb_unpack_limits{}.max_bytes;
}

odb_listing_verdict check_listing(std::string_view listing, const odb_unpack_limits& limits) {
    auto lines = odb_line_reader::from_bytes(listing);
    bool in_entries = false;
    std::uint64_t entries = 0;
    std::uint64_t bytes = 0;
    std::string_view line;
    while (lines.next(line)) {
        if (!in_entries) {
            // Paths and sizes ahead of the separator do not describe entries, so they must not be
            // counted.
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
            // bytes never exceeds max_bytes, so the subtraction cannot wrap, while adding size
            // first could. With a limit of 100 and 60 already counted, a size of 50 is more than
            // the 40 left and is refused.
            if (size > limits.max_bytes - bytes) return odb_listing_verdict::too_large;
            bytes += size;
        }
    }
    // Without the separator nothing was checked, so such output, even when empty, does not pass as
    // an archive with no entries.
    return in_entries ? odb_listing_verdict::ok : odb_listing_verdict::unreadable;
}

std::uint64_t folder_bytes(const fs::path& folder) {
    std::uint64_t bytes = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat st {};
        // lstat describes a link itself and not its target, so links add nothing. An entry that
        // disappears between the walk and this call is skipped, as can happen while 7z is still
        // writing.
        if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
            bytes += static_cast<std::uint64_t>(st.st_size);
    }
    return bytes;
}

bool remove_unsafe_entries(const fs::path& folder) {
    // Paths are collected first and removed after the walk, so the folder does not change under
    // the iterator.
    std::vector<fs::path> unsafe;
    std::error_code ec;
    // The iterator never follows a link into another folder.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0) return false;
        // A link count above 1 means the same data has another name, possibly outside the folder.
        // When both names lie inside it, both are removed.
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
    // Its destructor advances the progress on every return below, so early refusals need no call
    // of their own.
    struct progress_on_exit {
        odb_module_state& state;
        ~progress_on_exit() { advance_progress(state); }
    } progress{state};

    platform::process_options listing_options;
    listing_options.capture_output = true;
    listing_options.output_limit = max_listing_bytes;
    listing_options.time_limit = limits.time_limit;
    // A watch answers true to let the program go on, the reverse of host_asks_to_stop.
    listing_options.watch = [&state] { return !host_asks_to_stop(state); };
    // The "--" ends the switches, so a source path starting with '-' is still taken as a file
    // name.
    const auto listing = platform::run_program(reader.sevenzip_path, {"l", "-slt", "--", source.string()},
                                               listing_options);
    if (!listing.started) return say("7z cannot be started");
    if (listing.stopped) return say("the unpack was cancelled");
    if (listing.timed_out) return say("listing the archive took too long");
    // Output that reached the limit may have been cut off, and a cut listing would count too few
    // entries and bytes.
    if (listing.exit_code != 0 || listing.output.size() >= max_listing_bytes)
        return say("the archive cannot be listed");
    switch (check_listing(listing.output, limits)) {
    case odb_listing_verdict::ok: break;
    case odb_listing_verdict::too_many_entries: return say("the archive holds too many files");
    case odb_listing_verdict::too_large: return say(too_large(limits));
    case odb_listing_verdict::unreadable: return say("the archive cannot be listed");
    }

    platform::process_options options;
    options.time_limit = limits.time_limit;
    bool over_budget = false;
    options.watch = [&] {
        // The whole private folder is measured, so what earlier runs left there counts too. The
        // flag outlives the watch to tell a full budget from a cancel once the run has stopped.
        over_budget = folder_bytes(private_folder) > limits.max_bytes;
        return !over_budget && !host_asks_to_stop(state);
    };
    const auto run = platform::run_program(reader.sevenzip_path,
                                           unpack_arguments(reader, source.string(), output_folder.string()),
                                           options);
    // This comes before the checks on the run, so links are also cleared away after a stopped or
    // timed-out unpack.
    const bool cleaned = remove_unsafe_entries(private_folder);
    if (run.stopped) return say(over_budget ? too_large(limits) : "the unpack was cancelled");
    if (run.timed_out)
        return say("the unpack took longer than " + std::to_string(limits.time_limit.count() / 1000) + " s");
    // 7-Zip ends with code 1 for warnings that are not fatal, so the files it wrote are still
    // used.
    return cleaned && run.started && (run.exit_code == 0 || run.exit_code == 1);
}

}  // namespace dova::odb

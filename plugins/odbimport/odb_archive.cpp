/*
 * Unpacks an archive into a private folder, finds the job in it and settles the job's name, then
 * serves single files of that job on request. unpack_odb_archive comes first; odb_job_file works
 * on the folders it found. The returned odb_unpacked_job owns the private folder, so the paths
 * noted in reader and state hold only while that object lives.
 */
#include "odb_archive.h"

#include "fs/fs.h"
#include "odb_find.h"
#include "odb_text.h"

namespace dova::odb {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t max_job_name_bytes = 1020;

// The unpacked job in the private folder, after one or two runs of 7z.
std::optional<fs::path> unpack_job(odb_module_state& state, const odb_reader& reader, const fs::path& archive,
                                   const fs::path& folder, const odb_unpack_limits& limits) {
    if (!run_sevenzip(state, reader, archive, folder, folder, limits)) return std::nullopt;
    auto entries = odb_find_job_folder(folder);
    // A job folder found by the first run wins over any archive beside it. There is no third run,
    // so an archive inside the inner one stays packed.
    if (!entries.job_folder && !entries.archive_path.empty()) {
        // A .tgz leaves its .tar: unpack that in the same place and look again.
        if (!run_sevenzip(state, reader, entries.archive_path, folder, folder, limits)) return std::nullopt;
        entries = odb_find_job_folder(folder);
    }
    if (!entries.job_folder) return std::nullopt;
    return odb_find_steps_folder(*entries.job_folder);
}

}  // namespace

std::string odb_job_name_from_path(const fs::path& archive) {
    const std::string name = archive.filename().string();
    // Only the last extension goes: "board.tgz" gives "board", but "board.tar.gz" gives
    // "board.tar".
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string read_job_name(const fs::path& private_folder, const fs::path& job_folder,
                          const std::string& archive_job_name) {
    // The private folder's own name says nothing about the job, so a job lying straight in it is
    // named after the archive.
    std::string name = job_folder == private_folder ? archive_job_name : job_folder.filename().string();
    if (const auto file = odb_find_job_path(private_folder, job_folder, {"misc", "job_name"})) {
        // A file that cannot be read counts as empty text, and the name found so far stays.
        std::string text = platform::read_file_start(*file, max_job_name_bytes).value_or("");
        trim_blank(text);
        if (!text.empty()) name = text;
    }
    return upper_copy(name);
}

odb_unpacked_job unpack_odb_archive(odb_module_state& state, odb_reader& reader, const fs::path& archive,
                                    const odb_unpack_limits& limits, const fs::path& parent) {
    advance_progress(state);
    odb_unpacked_job job;
    job.folder.emplace(parent);
    if (!job.folder->ok()) {
        // ok() asks only whether folder holds a value, so a folder that could not be made must be
        // taken out again.
        job.folder.reset();
        return job;
    }
    const fs::path& folder = job.folder->path();
    reader.temp_folder = folder.string();
    const auto job_folder = unpack_job(state, reader, fs::absolute(archive), folder, limits);
    if (!job_folder) {
        job.folder.reset();
        // The folder has just been removed, so the reader must not go on naming it.
        reader.temp_folder.clear();
        return job;
    }
    job.job_folder = *job_folder;
    reader.job_folder = job_folder->string();
    state.odb_job_folder = reader.job_folder;
    // Named after the archive the caller passed, not after a .tar found inside it.
    state.odb_job_name = read_job_name(folder, *job_folder, odb_job_name_from_path(archive));
    return job;
}

std::optional<fs::path> odb_job_file(odb_module_state& state, const odb_reader& reader, const fs::path& private_folder,
                                     const fs::path& job_folder, const std::vector<std::string_view>& parts,
                                     const odb_unpack_limits& limits) {
    // The plain file wins over its ".Z", so a file already unpacked costs no second run of 7z.
    if (auto file = odb_find_job_path(private_folder, job_folder, parts)) return file;
    if (parts.empty()) return std::nullopt;
    std::vector<std::string_view> folder_parts(parts.begin(), parts.end() - 1);
    // z_parts holds only a view of this string, so it must live until the lookup is done.
    const std::string compressed = std::string(parts.back()) + ".Z";
    auto z_parts = folder_parts;
    z_parts.push_back(compressed);
    const auto z_file = odb_find_job_path(private_folder, job_folder, z_parts);
    const auto z_folder = odb_find_job_path(private_folder, job_folder, folder_parts);
    if (!z_file || !z_folder) return std::nullopt;
    run_sevenzip(state, reader, *z_file, *z_folder, private_folder, limits);
    // The run's result is not looked at; whether the file can be found now decides.
    return odb_find_job_path(private_folder, job_folder, parts);
}

}  // namespace dova::odb

/*
 * Builds tar archives in memory, swaps PATH for a while and records folder states for the archive
 * tests. Each entry added to a tar_writer becomes a 512-byte header plus its content padded to
 * whole blocks, appended to one growing string that save writes out. Names and targets are not
 * checked, so a test can store paths that climb out of the target folder.
 */
#include "odb_archive_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "process/process.h"

namespace dova::odb::test {
namespace {

namespace fs = std::filesystem;
constexpr std::size_t block = 512;

// Overwrites as many bytes as it writes, so the header keeps its 512 bytes; text longer than width
// is cut.
void put(std::string& header, std::size_t offset, std::size_t width, std::string_view text) {
    header.replace(offset, std::min(width, text.size()), text.substr(0, width));
}

// Fills width - 1 digits with leading zeros and leaves the last byte zero: 5 in a field of 12
// becomes 00000000005.
void put_octal(std::string& header, std::size_t offset, std::size_t width, unsigned long long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*llo", static_cast<int>(width - 1), value);
    put(header, offset, width - 1, text);
}

}  // namespace

void tar_writer::add(std::string_view name, char type, std::string_view link, std::string_view content) {
    std::string header(block, '\0');
    put(header, 0, 100, name);
    put_octal(header, 100, 8, type == '5' ? 0755 : 0644);
    put_octal(header, 108, 8, 0);
    put_octal(header, 116, 8, 0);
    put_octal(header, 124, 12, content.size());
    put_octal(header, 136, 12, 0);
    header[156] = type;
    put(header, 157, 100, link);
    put(header, 257, 6, "ustar");
    put(header, 263, 2, "00");
    // The checksum is summed with its own field read as eight blanks, so they must be in place
    // before the loop.
    put(header, 148, 8, "        ");
    unsigned sum = 0;
    for (const char c : header) sum += static_cast<unsigned char>(c);
    char text[8];
    std::snprintf(text, sizeof text, "%06o", sum);
    put(header, 148, 7, text);
    bytes_ += header;
    bytes_ += content;
    // Five bytes of content get 507 zeros; the outer remainder gives none for 512 bytes or for
    // empty content.
    bytes_.append((block - content.size() % block) % block, '\0');
}

// Links and folders pass no content, so their size field is zero and no data block follows the
// header.
void tar_writer::add_file(std::string_view name, std::string_view content) { add(name, '0', {}, content); }
void tar_writer::add_folder(std::string_view name) { add(name, '5', {}, {}); }
void tar_writer::add_symlink(std::string_view name, std::string_view target) { add(name, '2', target, {}); }
void tar_writer::add_hardlink(std::string_view name, std::string_view target) { add(name, '1', target, {}); }

void tar_writer::save(const fs::path& path) const {
    std::ofstream out(path, std::ios::binary);
    out << bytes_ << std::string(2 * block, '\0');
}

path_override::path_override(const fs::path& folder, bool keep_rest) {
    const char* old = std::getenv("PATH");
    old_ = old ? old : "";
    const std::string value = keep_rest ? folder.string() + ":" + old_ : folder.string();
    ::setenv("PATH", value.c_str(), 1);
}

path_override::~path_override() { ::setenv("PATH", old_.c_str(), 1); }

void write_script(const fs::path& folder, std::string_view name, std::string_view body) {
    const fs::path path = folder / name;
    // The temporary stream closes at the end of this statement, so the script is complete before
    // it becomes executable.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
}

// The sorted map makes two snapshots comparable whatever order the folder is walked in. Contents
// are not read.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat st {};
        ::lstat(it->path().c_str(), &st);
        // The link count is included so that a new hard link to an outside file shows up as a
        // change.
        entries[it->path().lexically_relative(folder).string()] =
            std::to_string(st.st_mode) + "/" + std::to_string(st.st_size) + "/" + std::to_string(st.st_nlink);
    }
    return entries;
}

// A failed ASSERT returns from this function only; the calling test goes on.
void run_in(const fs::path& folder, const std::string& program, const std::vector<std::string>& args) {
    platform::process_options options;
    options.working_folder = folder;
    const auto run = platform::run_program(program, args, options);
    ASSERT_EQ(run.exit_code, 0) << program;
}

}  // namespace dova::odb::test

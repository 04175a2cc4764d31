#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dova::platform {

// Path text inside the program is code page 936 and may use '\' as the
// separator; the file system takes UTF-8 with '/'.
std::filesystem::path path_from_gbk(std::string_view gbk);
std::string gbk_from_path(const std::filesystem::path& path);

// Where user files (settings, clipboard file, libraries, reports) live: the
// user's own $XDG_CONFIG_HOME/dova (~/.config/dova), laid out as the program
// folder is, so two users of one install, or a read-only install, never
// share or need to write the program folder. Only this function decides it.
std::filesystem::path user_files_folder();

// Gives a user's folder its first contents: when it has no "userfiles" yet,
// the program folder's shipped "userfiles" (defaults a site may install) are
// copied into it; files the user already has are never replaced. False when
// the folder cannot be made.
bool seed_user_files_folder(const std::filesystem::path& program, const std::filesystem::path& user);

// The path of name inside folder, or nothing when name (taken from a file's
// content) is empty, absolute, has a ".." step or would leave the folder
// through a symbolic link (a broken one too), and for every name when the
// folder is empty.
std::optional<std::filesystem::path> path_inside(const std::filesystem::path& folder,
                                                 std::string_view name);

// A private temporary folder (mode 0700, unguessable name), removed with
// everything in it when the object goes. Its name, "dova-<pid>-XXXXXX",
// carries the creating process's id, so that a folder a killed process
// left behind can be told from one a live process is using.
class temp_folder {
public:
    // Creates the folder under parent (the system's temporary folder when
    // empty); path() is empty when that failed.
    explicit temp_folder(const std::filesystem::path& parent = {});
    ~temp_folder();
    temp_folder(temp_folder&& other) noexcept;
    temp_folder& operator=(temp_folder&& other) noexcept;
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    bool ok() const { return !path_.empty(); }

private:
    void remove();
    std::filesystem::path path_;
};

// Removes the private folders below parent (the system's temporary folder
// when empty) whose creating process is gone: an unpack killed midway
// leaves one, as big as it had grown. Only folders of this user, never
// through a link. The program calls it at start.
void remove_orphaned_temp_folders(const std::filesystem::path& parent = {});
// Removes this process's own private folders below parent: the last thing
// a process told to stop does.
void remove_own_temp_folders(const std::filesystem::path& parent = {});

// Writes a file so that a failed save never destroys the previous version:
// the data goes into a temporary file beside the target, which replaces the
// target only on commit() after every write, flush and close succeeded.
// Dropped without commit(), the temporary file is removed. A target that is
// a symbolic link has the file it leads to replaced; a replaced file keeps
// its mode, a new one gets 0666 less the umask.
class atomic_file {
public:
    explicit atomic_file(const std::filesystem::path& target);
    ~atomic_file();
    atomic_file(const atomic_file&) = delete;
    atomic_file& operator=(const atomic_file&) = delete;

    // The stream to write to; null when the temporary file could not be made.
    std::FILE* stream() const { return file_; }
    bool ok() const { return file_ != nullptr; }
    // True when the target now holds everything written and the folder's
    // entry for it is on disk.
    bool commit();

private:
    void abandon();
    std::filesystem::path target_;  // symbolic links followed
    std::filesystem::path folder_;
    std::filesystem::path temp_;
    std::FILE* file_ = nullptr;
};

// Replaces the file with the bytes, through atomic_file.
bool save_file_atomically(const std::filesystem::path& target, std::string_view bytes);

// Reads a whole regular file in one read of the size it reports (and on
// to its end, should it have grown); nothing when it cannot be opened or a
// read fails, or when it is a folder, pipe or device.
std::optional<std::string> read_file(const std::filesystem::path& path);

// Reads at most max_bytes from the start of a regular file (less when it
// is shorter); nothing when it cannot be read or is a folder, pipe or
// device.
std::optional<std::string> read_file_start(const std::filesystem::path& path, std::size_t max_bytes);

// Reads a whole regular file of at most max_bytes as read_file does, but
// fails when the file ends before the size it reported (it shrank while
// being read). The size is checked before anything is read, so a huge file
// costs no memory.
enum class bounded_read { ok, cannot_read, too_large };
bounded_read read_file_bounded(const std::filesystem::path& path, std::uintmax_t max_bytes, std::string& out);

}  // namespace dova::platform

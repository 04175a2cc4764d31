#pragma once

#include <filesystem>

// The scratch folder of one run of the program: a private folder below a
// shared parent ("tmps" of the user-files folder), so that two instances
// never touch each other's scratch files. Its name, "run-<pid>-XXXXXX",
// carries the creating process's id, and the file "lock" inside it is held
// locked (flock) from its making to the end of the process: a folder whose
// lock nobody holds belongs to a run that is over.
//
// Found, not noted: the plug-ins hold copies of the platform code of their
// own, so a writer in one module and a reader in another both find this
// process's folder by its id and its held lock.
namespace dova::platform {

// The lock file inside a run folder; whoever empties the folder keeps it.
inline constexpr char run_lock_file_name[] = "lock";

// This process's run folder below parent, made (mode 0700) and locked when
// there is none yet; empty when it cannot be made.
std::filesystem::path run_scratch_folder(const std::filesystem::path& parent);
// The same folder when it exists, else empty; never makes one.
std::filesystem::path find_run_scratch_folder(const std::filesystem::path& parent);
// Removes this process's run folder with everything in it (links are
// removed, never followed) and lets its lock go.
void remove_run_scratch_folder(const std::filesystem::path& parent);
// Removes the run folders below parent, of this user, whose lock nobody
// holds: those of runs that ended without removing them. A folder without
// its lock file is left while it is younger than a minute (its run may be
// between making it and locking it).
void remove_stale_run_folders(const std::filesystem::path& parent);

}  // namespace dova::platform

#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The laser jobs: one file "<name>.sti" per job in "userfiles" of the
// user-files folder. The list holds the names without the extension; the
// laser output settings offer them and may add to them.
std::vector<std::u16string>& LmdJobList();

// Fills the list from the folder, once: while the list holds a name nothing
// is read. Folders are skipped, and a name ending in ".sti" in any case
// loses it; names come in byte order. With no job there, the list holds
// "default" and an empty "default.sti" is made (folder too when missing),
// never emptying or replacing anything that has that name.
void ListLmdJobs(std::vector<std::u16string>& list, const std::filesystem::path& user_files);
// The program's list over the program's user-files folder.
void ListLmdJobs();

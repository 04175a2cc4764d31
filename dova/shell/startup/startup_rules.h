#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Which rasterpaint size variant suits a screen: 1 plus how many of the
// canvas limits 3072, 4096, ... 65536 the doubled screen side (plus 2)
// reaches, at most 7.
int32_t RasterpaintSizeVariant(int32_t screen_side);

// The layer panel may take at most 0.4 of the screen side.
int32_t CapPanelWidth(int32_t panel_width, int32_t screen_side);

// The files named on the command line, made absolute against the folder the
// program was started from (before the working folder changes); empty
// arguments are left out.
std::vector<std::filesystem::path> QueueCommandLineFiles(const std::vector<std::string>& arguments,
                                                         const std::filesystem::path& start_folder);

// Removes the scratch files "tmp_0.bn" to "tmp_99.bn" that boardcore's
// calculations leave in folder; missing files are no error.
void RemoveScratchFiles(const std::filesystem::path& folder);

// The folder of this run's scratch pictures and files: a private folder of
// its own below "tmps" of the user-files folder, made at the first call and
// locked while the run lives, so that another instance never empties it.
// Empty when it cannot be made.
std::filesystem::path TmpsFolder(const std::filesystem::path& user_files);

// Deletes every file of this run's folder; folders in it and what links
// lead to stay. No folder yet is no error (and makes none).
void ClearTmpsFolder(const std::filesystem::path& user_files);
// At exit: removes this run's folder with everything in it.
void RemoveTmpsFolder(const std::filesystem::path& user_files);
// At start-up: removes the folders of runs that are over (their lock is
// free), those of killed runs too.
void RemoveStaleTmpsFolders(const std::filesystem::path& user_files);

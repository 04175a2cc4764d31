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

// The folder of one run's scratch pictures and files, below the user-files
// folder.
std::filesystem::path TmpsFolder(const std::filesystem::path& user_files);

// Deletes every file of that folder; folders in it and what links lead to
// stay. A missing folder is no error.
void ClearTmpsFolder(const std::filesystem::path& user_files);

#pragma once

#include <filesystem>

#include "services/dialog_texts.h"
#include "services/ini_store.h"

struct main_settings;

// The maker of the laser output settings (template 194) over the settings
// file, the display unit of the main settings, the user-files folder and
// the program's job list; settings and main must outlive the maker.
void AddLaserSettingsDialog(CIni& settings, const main_settings& main, std::filesystem::path user_files,
                            text_lookup lookup);
void RemoveLaserSettingsDialog();

#pragma once

#include <filesystem>

#include "services/ini_store.h"
#include "services/language_table.h"

// Where the settings file and the language files live.
struct service_folders {
    // The shipped language files, in its folder "Language".
    std::filesystem::path program;
    // The settings file "userfiles/env_dova.ini" and, when this is not the
    // program folder, the user's copies of the language files in "Language".
    std::filesystem::path user_files;
};

// The settings file and the language table of one program. The program has
// one (process_settings_files); tests make their own over their folders.
class settings_files {
public:
    settings_files() = default;
    explicit settings_files(service_folders folders) : folders_(std::move(folders)) {}

    const service_folders& folders() const { return folders_; }
    // The folders are known from here on; what has been read stays.
    void set_folders(service_folders folders) { folders_ = std::move(folders); }
    // 0 English, 1 simplified Chinese, anything else traditional Chinese.
    // The language file is read once, so a change counts from the next start.
    void set_language(int language) { language_ = language; }

    // The settings file, read at the first call that knows the user-files
    // folder; before that an empty store whose saves fail.
    CIni& env_ini();
    // The language table, read at the first call. A first call that does not
    // know the program folder leaves it empty for good: every text is its
    // built-in default.
    language_table& languages();

private:
    service_folders folders_;
    int language_ = 1;
    CIni env_;
    bool env_loaded_ = false;
    language_table languages_;
    bool languages_pending_ = true;
};

// The program's own, over program_folder() and user_files_folder().
settings_files& process_settings_files();

CIni& GetEnvIni();
language_table& GetLanguageTable();

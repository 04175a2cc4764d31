/*
 * Finds and reads the settings file and the language table on first use, each at most once, from
 * the folders that settings_files holds. The free functions at the end share one process-wide
 * object, built at the first call to any of them. A language or folder set after the first
 * languages() call no longer changes the table.
 */
#include "services/settings_files.h"

#include "dynlib/dynlib.h"
#include "fs/fs.h"

namespace {

const char* language_file_name(int language) {
    switch (language) {
    case 0: return "english.ini";
    case 1: return "chinese.ini";
    default: return "taiwan.ini";
    }
}

// Appending "" gives both paths a trailing separator, so "/opt/dova" and "/opt/dova/" compare
// equal. The comparison is on text alone: a link to the same folder counts as another folder.
bool same_folder(const std::filesystem::path& a, const std::filesystem::path& b) {
    return (a / "").lexically_normal() == (b / "").lexically_normal();
}

}  // namespace

CIni& settings_files::env_ini() {
    if (!env_loaded_ && !folders_.user_files.empty()) {
        env_loaded_ = true;
        // Without its folder every setting would be lost at each start.
        env_.SetMakeFolderOnSave(true);
        env_.Load(folders_.user_files / "userfiles" / "env_dova.ini");
    }
    return env_;
}

language_table& settings_files::languages() {
    if (languages_pending_ && !folders_.program.empty()) {
        const std::filesystem::path name = std::filesystem::path("Language") / language_file_name(language_);
        const std::filesystem::path shipped = folders_.program / name;
        if (folders_.user_files.empty() || same_folder(folders_.user_files, folders_.program))
            languages_.Load(shipped);
        else
            languages_.Load(shipped, folders_.user_files / name);
    }
    languages_pending_ = false;
    return languages_;
}

settings_files& process_settings_files() {
    static settings_files files(
        service_folders{dova::platform::program_folder(), dova::platform::user_files_folder()});
    return files;
}

CIni& GetEnvIni() { return process_settings_files().env_ini(); }

language_table& GetLanguageTable() { return process_settings_files().languages(); }

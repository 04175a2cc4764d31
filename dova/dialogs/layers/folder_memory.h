#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/boardcore_api.h"
#include "services/ini_store.h"

// The folders the program's file dialogs start in: the last read folder
// (open dialogs), the last save folder (save and export dialogs) and the
// queued-file folder (the folder of the last file opened from the command
// line or by a drop). They are kept in section "DOVA_MAIN" of the settings
// file, so they outlast the run, and the read and save folders also in the
// current work object, so that each project slot keeps its own while the
// program runs; the work object's text wins when it has two characters or
// more.
//
// The read and save folders are stored as Base64 of their code page 936
// text and one zero byte, the queued-file folder as Base64 of its UTF-16LE
// text and two zero characters. A stored value that does not decode counts
// as missing.

struct folder_memory_links {
    CIni* settings = nullptr;             // the settings file
    const int* save_path_type = nullptr;  // "g_save_path_type"; null counts as 0
    const BoardcoreExportTable* core = nullptr;  // null: no work object
    std::function<void*()> work;                 // the current work object
    // The folder of a missing or undecodable key, code page 936.
    std::string default_folder = UserHomeFolder();

    // The user's home folder in code page 936 ("/" without one).
    static std::string UserHomeFolder();
};

class folder_memory {
public:
    explicit folder_memory(folder_memory_links links) : links_(std::move(links)) {}

    // Results and arguments are code page 936. A missing or undecodable key
    // gives the default folder and stores it, encoded, under the key.
    std::string GetLastReadPath();
    void SetLastReadPathW(std::u16string_view folder);
    // bound: the most bytes of the folder text, its zero included, that are
    // kept; callers pass twice the text's length.
    void SetLastReadPath(std::string_view folder, int32_t bound);
    // The last read folder while "g_save_path_type" is 0, else a folder of
    // its own.
    std::string GetLastSavePath();
    // Also the last read folder while "g_save_path_type" is 0.
    void SetLastSavePath(std::string_view folder, int32_t bound);
    // The queued-file folder as stored: UTF-16LE bytes ending in two zero
    // characters; empty when there is none.
    std::string GetReadGerberPath();

    const folder_memory_links& links() const { return links_; }
    // The board side changes with the session; the settings stay.
    void set_board(const BoardcoreExportTable* core, std::function<void*()> work);

private:
    std::string stored_folder(int32_t work_flag, std::string_view key);
    void store(int32_t work_flag, std::string_view key, const std::string& encoded);

    folder_memory_links links_;
};

// Stores the queued-file folder (code page 936) into settings.
void SetReadGerberPath(CIni& settings, std::string_view folder);

// The program's own, over the settings file and the main settings; start-up
// gives it the board.
folder_memory& process_folder_memory();
std::string GetLastReadPath();
void SetLastReadPathW(std::u16string_view folder);
void SetLastReadPath(std::string_view folder, int32_t bound);
std::string GetLastSavePath();
void SetLastSavePath(std::string_view folder, int32_t bound);
std::string GetReadGerberPath();

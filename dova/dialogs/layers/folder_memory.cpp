/*
 * Finds, encodes and stores the start folders of the file dialogs. A get tries the work object's
 * text first, then the settings key, then the default folder, which it writes back to the
 * settings. A set encodes the folder once and writes the same text to both places. Which folder a
 * save dialog gets hangs on the save path type, looked up at each call. The queued-file folder
 * goes its own way, through the settings alone and in another encoding. The free functions at the
 * end pass to one object shared by the whole process.
 */
#include "dialogs/layers/folder_memory.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "services/base64.h"
#include "services/gbk_text.h"
#include "services/main_settings.h"
#include "services/settings_files.h"
#include "text/text.h"

namespace {

constexpr std::string_view main_section = "DOVA_MAIN";
constexpr std::string_view read_key = "last_read_PATH";
constexpr std::string_view save_key = "last_save_PATH";
constexpr std::string_view queued_key = "READ_gbr_PATH";
// _get_path and _set_path flags.
constexpr int32_t work_read_folder = 1;
constexpr int32_t work_save_folder = 0;
// A work-object text shorter than this is none (a fresh work object has "").
constexpr std::size_t least_work_text = 2;
// An encoding bound that keeps the whole text.
constexpr int32_t whole_text = INT32_MAX;

// The folder text and its zero byte, at most bound bytes of them, encoded.
std::string encode_folder(std::string_view folder, int32_t bound) {
    // Cut at the first zero, so that the one added next is the last byte. The bound counts that
    // zero too: "/a" makes three bytes, so a bound of 4 keeps them all, 2 drops the zero, and 0 or
    // less leaves nothing.
    std::string bytes(folder.substr(0, folder.find('\0')));
    bytes.push_back('\0');
    bytes.resize(std::min(bytes.size(), static_cast<std::size_t>(std::max(bound, 0))));
    return Base64Encode(bytes);
}

// The folder an encoded value holds, up to its first zero byte; nothing for
// an empty value or one that does not decode.
std::optional<std::string> decode_folder(std::string_view encoded) {
    if (encoded.empty()) return std::nullopt;
    std::size_t count = 0;
    std::optional<std::string> bytes = Base64Decode(encoded, count);
    if (!bytes) return std::nullopt;
    // Without a zero byte find gives npos and the whole text is kept, so a folder whose zero the
    // bound cut off still reads back. A lone zero byte gives an empty folder, which counts as
    // found.
    return bytes->substr(0, bytes->find('\0'));
}

}  // namespace

std::string folder_memory_links::UserHomeFolder() {
    const char* home = std::getenv("HOME");
    if (!home || *home == '\0') return "/";
    return dova::platform::utf8_to_gbk(home);
}

// A null core or an empty work function leaves the settings file as the one place used. work is
// called afresh at each access, so its answer may change between calls.
void folder_memory::set_board(const BoardcoreExportTable* core, std::function<void*()> work) {
    links_.core = core;
    links_.work = std::move(work);
}

// A work text that is too short or does not decode is no error: the search goes on in the
// settings. The default is written to the settings but not to the work object; without settings it
// is returned unstored.
std::string folder_memory::stored_folder(int32_t work_flag, std::string_view key) {
    if (links_.core && links_.core->_get_path && links_.work) {
        const char* text = links_.core->_get_path(links_.work(), work_flag);
        if (text && std::strlen(text) >= least_work_text)
            if (std::optional<std::string> folder = decode_folder(text)) return *folder;
    }
    if (links_.settings) {
        if (std::optional<std::string> folder = decode_folder(links_.settings->Lookup(main_section, key).value_or("")))
            return *folder;
        // Missing, empty or undecodable: the default takes the key's place.
        links_.settings->WriteString(main_section, key, encode_folder(links_.default_folder, whole_text));
    }
    return links_.default_folder;
}

// Each side is skipped on its own when it is absent.
void folder_memory::store(int32_t work_flag, std::string_view key, const std::string& encoded) {
    if (links_.settings) links_.settings->WriteString(main_section, key, encoded);
    if (links_.core && links_.core->_set_path && links_.work) links_.core->_set_path(links_.work(), work_flag, encoded.c_str());
}

std::string folder_memory::GetLastReadPath() { return stored_folder(work_read_folder, read_key); }

void folder_memory::SetLastReadPathW(std::u16string_view folder) {
    const std::string gbk = WideToGbk(folder);
    SetLastReadPath(gbk, whole_text);
}

void folder_memory::SetLastReadPath(std::string_view folder, int32_t bound) {
    store(work_read_folder, read_key, encode_folder(folder, bound));
}

std::string folder_memory::GetLastSavePath() {
    if (!links_.save_path_type || *links_.save_path_type == 0) return GetLastReadPath();
    return stored_folder(work_save_folder, save_key);
}

void folder_memory::SetLastSavePath(std::string_view folder, int32_t bound) {
    const std::string encoded = encode_folder(folder, bound);
    store(work_save_folder, save_key, encoded);
    // While the type is 0, GetLastSavePath reads the read folder, so without this write the folder
    // just set would not come back. The save key is written in either case and holds the folder
    // should the type change later.
    if (!links_.save_path_type || *links_.save_path_type == 0) store(work_read_folder, read_key, encoded);
}

std::string folder_memory::GetReadGerberPath() {
    if (!links_.settings) return {};
    // Nothing is stored for a missing key: its default, none, needs no place.
    const std::string encoded = links_.settings->Lookup(main_section, queued_key).value_or("");
    std::size_t count = 0;
    return Base64Decode(encoded, count).value_or(std::string());
}

void SetReadGerberPath(CIni& settings, std::string_view folder) {
    std::u16string wide = GbkToWide(folder.substr(0, folder.find('\0')));
    // Two characters are four zero bytes once split. The low byte goes first whatever the host's
    // byte order: "/a" becomes 2F 00 61 00 and then 00 00 00 00.
    wide.append(2, u'\0');
    std::string bytes;
    bytes.reserve(2 * wide.size());
    for (const char16_t c : wide) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    settings.WriteString(main_section, queued_key, Base64Encode(bytes));
}

folder_memory& process_folder_memory() {
    // Built at the first call, with the home folder as it is then. Until set_board gives it a
    // core, it works on the settings file alone.
    static folder_memory memory([] {
        folder_memory_links links;
        links.settings = &GetEnvIni();
        links.save_path_type = &MainSettings().g_save_path_type;
        return links;
    }());
    return memory;
}

std::string GetLastReadPath() { return process_folder_memory().GetLastReadPath(); }
void SetLastReadPathW(std::u16string_view folder) { process_folder_memory().SetLastReadPathW(folder); }
void SetLastReadPath(std::string_view folder, int32_t bound) { process_folder_memory().SetLastReadPath(folder, bound); }
std::string GetLastSavePath() { return process_folder_memory().GetLastSavePath(); }
void SetLastSavePath(std::string_view folder, int32_t bound) { process_folder_memory().SetLastSavePath(folder, bound); }
std::string GetReadGerberPath() { return process_folder_memory().GetReadGerberPath(); }

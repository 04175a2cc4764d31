/*
 * Builds a fixed table of 48 text pointers from an INI file: the texts go into a vector in table
 * order, and the pointers into it are taken once it is full. The order of the key lists is
 * therefore the layout of the table. The overload without arguments refills one static set of
 * texts, so a later call invalidates the pointers an earlier one gave.
 */
#include "services/lmd_config.h"

#include <string_view>

#include "fs/fs.h"
#include "services/ini_store.h"

namespace {

constexpr std::string_view header_section = "HEADER";
constexpr std::string_view generated_by_default = "DOVA V1.0";
constexpr std::string_view header_keys[] = {"Generatedby", "SN", "User", "Organization", "Location"};
constexpr std::size_t header_slots = 8;  // the five keys and three empty texts
constexpr std::string_view layer_keys[] = {"laytype", "string1", "string2", "string3",
                                           "string5", "string6", "string7", "string8"};
// 8 + 5 * 8 = 48: adding a layer key or section without changing lmd_text_count stops the build.
static_assert(header_slots + lmd_layer_sections * std::size(layer_keys) == lmd_text_count);

}  // namespace

const char* const* ReadLmdConfig(const std::filesystem::path& file, lmd_config_texts& texts) {
    CIni ini;
    ini.SetMakeFolderOnSave(true);
    ini.Load(file);
    {
        // Missing keys are stored as they are read; the file is written once.
        ini_batch batch(ini);
        texts.texts.clear();
        for (std::string_view key : header_keys)
            texts.texts.push_back(ini.GetString(header_section, key,
                                                key == header_keys[0] ? generated_by_default : std::string_view()));
        texts.texts.resize(header_slots);
        for (int k = 1; k <= lmd_layer_sections; ++k) {
            const std::string section = "lmdoutlay" + std::to_string(k);
            for (std::string_view key : layer_keys) texts.texts.push_back(ini.GetString(section, key, {}));
        }
    }
    // Taken after the last push_back, because a growing vector moves its strings and would leave
    // earlier pointers dangling.
    texts.pointers.fill(nullptr);
    for (std::size_t i = 0; i < texts.texts.size() && i < lmd_text_count; ++i)
        texts.pointers[i] = texts.texts[i].c_str();
    return texts.pointers.data();
}

const char* const* ReadLmdConfig() {
    static lmd_config_texts texts;
    return ReadLmdConfig(dova::platform::user_files_folder() / lmd_config_file_name, texts);
}

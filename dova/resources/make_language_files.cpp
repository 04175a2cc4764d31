// Writes the language files english.ini, chinese.ini and taiwan.ini from the
// table of texts: make_language_files <texts.tsv> <output folder>.
#include <cstdio>
#include <filesystem>
#include <string>

#include "fs/fs.h"
#include "language_texts.h"
#include "services/ini_store.h"

namespace {

struct language_file {
    const char* name;
    std::u16string language_text_row::*column;
};

constexpr language_file files[] = {
    {"english.ini", &language_text_row::english},
    {"chinese.ini", &language_text_row::simplified},
    {"taiwan.ini", &language_text_row::traditional},
};

bool write_language_file(const std::filesystem::path& path, const language_texts& texts,
                         std::u16string language_text_row::*column) {
    // A fresh file each time, so that a text removed from the table goes.
    if (!dova::platform::save_file_atomically(path, {})) return false;
    CIni_utf8 ini;
    if (!ini.Load(path)) return false;
    // Texts are stored without a save each; the one save below writes them.
    ini.SetWriter([](const std::filesystem::path&, std::string_view) { return true; });
    for (const auto& row : texts.rows)
        if (!ini.WriteString(row.section, row.key, row.*column)) return false;
    ini.SetWriter({});
    return ini.Save();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <texts.tsv> <output folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path table_path = argv[1];
    const auto bytes = dova::platform::read_file(table_path);
    if (!bytes) {
        std::fprintf(stderr, "%s: cannot read\n", table_path.c_str());
        return 1;
    }
    const language_texts texts = parse_language_texts(*bytes);
    if (!texts.error.empty()) {
        std::fprintf(stderr, "%s:%d: %s\n", table_path.c_str(), texts.error_line, texts.error.c_str());
        return 1;
    }
    const std::filesystem::path folder = argv[2];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const auto& file : files) {
        if (!write_language_file(folder / file.name, texts, file.column)) {
            std::fprintf(stderr, "%s: cannot write\n", (folder / file.name).c_str());
            return 1;
        }
    }
    return 0;
}

/*
 * Stores the add-text values in a project stream and restores them, using the read or write
 * function boardcore hands in. Both entry points first put that function in a shared callback,
 * because the integer helpers take only the stream and reach it through the callback. The fields
 * after the tag carry no labels, so writer and reader must keep the same order.
 */
#include "shell/files/project_sections.h"

#include <cstring>

#include "services/bom_user_section.h"
#include "services/section_strings.h"

namespace {

constexpr std::size_t tag_bytes = 4;

// Sends the low byte first whatever the host's own order: 300 goes out as 2C 01 00 00, and -1 as
// four FF bytes.
bool write_int(int32_t v, void* stream) {
    const auto u = static_cast<uint32_t>(v);
    const unsigned char bytes[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                    static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    return SectionWriteCallback && SectionWriteCallback(bytes, 4, 1, stream) == 1;
}

void read_int(int32_t& v, void* stream) {
    unsigned char b[4];
    if (!SectionReadCallback || SectionReadCallback(b, 4, 1, stream) != 1) return;
    v = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                             static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

std::u16string read_string(void* stream) {
    std::u16string s;
    if (!ReadGbkString(s, stream)) s.clear();
    return s;
}

}  // namespace

add_text_settings& AddTextSettings() {
    static add_text_settings settings;
    return settings;
}

void WriteTextSettingsSection(void* file, project_block_write_fn write) {
    SectionWriteCallback = write;
    const add_text_settings& s = AddTextSettings();
    if (!s.exists()) return;
    const add_text_values& v = s.values();
    // A failed write reaches boardcore through its own stream, which then
    // fails the save; nothing more to do here.
    if (!write || write(text_settings_tag, 1, tag_bytes, file) != tag_bytes) return;
    WriteGbkString(v.height, file);
    WriteGbkString(v.line_width, file);
    write_int(v.font_row, file);
    write_int(v.hollow, file);
    WriteGbkString(v.text, file);
}

void ReadBomOrTextSection(void* file, project_block_read_fn read) {
    SectionReadCallback = read;
    char tag[tag_bytes] = {};
    if (!read || read(tag, 1, tag_bytes, file) != tag_bytes) return;
    if (std::memcmp(tag, bom_user_tag, tag_bytes) == 0) {
        ReadBomUserSection(file);
        return;
    }
    if (std::memcmp(tag, text_settings_tag, tag_bytes) == 0) ReadTextSettingsSection(file);
}

void ReadTextSettingsSection(void* stream) {
    // Starting from the current values is what lets an integer that fails to read keep its old
    // value; the strings are overwritten either way.
    add_text_values read = AddTextSettings().values();
    read.height = read_string(stream);
    read.line_width = read_string(stream);
    read_int(read.font_row, stream);
    read_int(read.hollow, stream);
    read.text = read_string(stream);
    AddTextSettings().create() = read;
    // Runs last, so the listener finds the complete new values and exists() already true.
    if (AddTextSettings().on_read) AddTextSettings().on_read();
}

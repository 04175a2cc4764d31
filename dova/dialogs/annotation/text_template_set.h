#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The frame and text generator's configuration: the own texts offered as
// check boxes, the named text templates, the centre and angle line settings
// and two flags, kept in "text_add_conf2.addbn" in the user-files folder.
struct TextTemplateSet {
    std::vector<std::u16string> own_texts;
    std::vector<std::u16string> template_names;
    std::vector<std::u16string> template_texts;  // one per name; "\r\n" breaks lines
    std::u16string centre_line_length;           // number texts in the display unit
    std::u16string angle_line_length;
    std::u16string line_distance;
    int32_t polish_centre_line = 0;
    int32_t auto_layers = 0;

    bool empty() const { return own_texts.empty() && template_names.empty(); }
    bool operator==(const TextTemplateSet&) const = default;

    // Reads the file once per run: true without reading while the set holds
    // an own text or a template; false when the file cannot be read or is
    // damaged (the set then keeps what was read before the damage).
    bool Load();
    // Writes the whole set; false when the file could not be written.
    bool Save() const;
};

// The program's one set.
TextTemplateSet& TextTemplates();

inline constexpr char text_template_file_name[] = "text_add_conf2.addbn";
// "userfiles/text_add_conf2.addbn" below the user-files folder.
std::filesystem::path TextTemplateFilePath();

// The file's bytes: little-endian, each string an int32 unit count n and n
// UTF-16 units, the text cut at its first zero unit followed by two zero
// units. N2 is the smaller of the name and text counts.
std::string WriteTextTemplateBytes(const TextTemplateSet& set);

struct text_template_read {
    TextTemplateSet set;   // what was read before any damage
    std::string error;     // empty when the whole file was read
};
inline constexpr char text_template_read_error[] = "read error ?";

// Every count is checked against the bytes left before anything is
// allocated: a negative count, a count past the end or an odd file length
// stops the read with the error; a string is taken up to its first zero.
text_template_read ReadTextTemplateBytes(std::span<const uint8_t> bytes);

// Reads into set unless it holds an own text or a template already (true,
// nothing read); false for a file that cannot be read or is damaged.
bool LoadTextTemplateFile(TextTemplateSet& set, const std::filesystem::path& path);
bool SaveTextTemplateFile(const TextTemplateSet& set, const std::filesystem::path& path);

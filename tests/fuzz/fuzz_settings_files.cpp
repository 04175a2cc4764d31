#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/ini_store.h"
#include "services/profile_file.h"
#include "services/utf16_file.h"

// Hostile bytes as a settings file, as a UTF-16 language file and as a file
// read by the private-profile rules. Whatever parses must save and load back
// unchanged: a saved file that reads back differently loses settings.
namespace {

using namespace dova::services;

template <class String>
bool has_closing_bracket_in_a_name(const ini_sections<String>& sections) {
    for (const auto& entry : sections)
        if (entry.first.find(']') != String::npos) return true;
    return false;
}

template <class String>
void check_round_trip(const ini_sections<String>& sections,
                      const ini_sections<String>& read_back) {
    // A section name with ']' cannot be written so that it reads back the same.
    if (!has_closing_bracket_in_a_name(sections) && read_back != sections) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const auto narrow = parse_ini_text<std::string>(bytes);
    check_round_trip(narrow, parse_ini_text<std::string>(format_ini_text(narrow)));

    const auto wide = parse_ini_text<std::u16string>(decode_utf16le(bytes));
    const std::string saved = encode_utf16le_with_bom(format_ini_text(wide));
    check_round_trip(wide, parse_ini_text<std::u16string>(decode_utf16le(saved)));

    if (!profile_value(bytes, "Shape1", "name")) {
        const std::string added = profile_with_key(bytes, "Shape1", "name", "v");
        if (profile_value(added, "SHAPE1", "NAME") != "v") std::abort();
    }
    return 0;
}

/*
 * Holds a settings file as a map of sections to key and value maps, and turns that map into file
 * bytes and back. Load decodes the bytes and parse_ini_text builds the map; Save formats the map,
 * encodes it and writes it. The typed getters and writers pass values as text through
 * value_or_store and store, so a read that finds nothing also changes the map. Changes end in
 * changed(), which saves at once or leaves the save to the open batch. ini_encoding holds what
 * differs between the byte and UTF-16 forms.
 */
#include "services/ini_store.h"

#include <cstdio>
#include <system_error>

#include "fs/fs.h"
#include "services/ini_numbers.h"
#include "services/utf16_file.h"

namespace dova::services {
namespace {

// How each form's text sits in its file, and how its numbers are spelt.
template <class String>
struct ini_encoding;

// The text is the file's bytes unchanged, so code page 936 characters pass through without
// conversion.
template <>
struct ini_encoding<std::string> {
    static std::string decode(std::string bytes) { return bytes; }
    static std::string encode(const std::string& text) { return text; }
    static std::string narrow(std::string_view text) { return std::string(text); }
    static std::string widen(const std::string& ascii) { return ascii; }
};

template <>
struct ini_encoding<std::u16string> {
    static std::u16string decode(const std::string& bytes) { return decode_utf16le(bytes); }
    static std::string encode(const std::u16string& text) { return encode_utf16le_with_bom(text); }
    // Numbers are ASCII; any other unit ends a number like a letter does.
    static std::string narrow(std::u16string_view text) {
        // Starting from 0x7f keeps one byte per unit and marks those that are not ASCII. A plain
        // cast would be wrong: unit 0x0135 would shrink to 0x35, the digit 5, and lengthen the
        // number.
        std::string out(text.size(), '\x7f');
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] < 0x80) out[i] = static_cast<char>(text[i]);
        return out;
    }
    // Copies one byte to one unit, which is right only for ASCII such as the output of int_text
    // and double_text.
    static std::u16string widen(const std::string& ascii) {
        return std::u16string(ascii.begin(), ascii.end());
    }
};

template <class View>
bool has_line_break(View text) {
    for (const auto c : text)
        if (c == '\r' || c == '\n') return true;
    return false;
}

}  // namespace

template <class String>
ini_sections<String> parse_ini_text(std::basic_string_view<typename String::value_type> text) {
    using view = std::basic_string_view<typename String::value_type>;
    ini_sections<String> sections;
    String current;
    // Keys gather here until the next header or the end of the text, and only then move into
    // sections as a block. That is why a repeated section replaces the earlier one instead of
    // merging with it.
    std::map<String, String> pending;
    std::size_t pos = 0;
    // A line ends at LF, CR LF or a lone CR: a header ending in a lone CR
    // is a header, not the start of a longer line that swallows the next.
    const typename String::value_type breaks[] = {'\r', '\n', 0};
    while (pos < text.size()) {
        // breaks is read as a zero-terminated string, so its last element only ends the list; a
        // zero character in the text stays part of its line.
        const std::size_t end = text.find_first_of(breaks, pos);
        const view line = text.substr(pos, end == view::npos ? view::npos : end - pos);
        pos = end == view::npos ? text.size() : end + 1;
        if (end != view::npos && text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;

        const std::size_t open = line.find('[');
        const std::size_t close = line.find(']');
        const std::size_t equals = line.find('=');
        // Without '=' equals is npos, the largest value, so the comparison holds for any '['.
        // "[a=b]" is a header (0 < 2), while "a=[b]" is a key (2 > 1).
        if (open != view::npos && close != view::npos && open < equals) {
            sections[current] = std::move(pending);
            pending.clear();
            current = String(line);
            // Removing the '[' moves a ']' after it one place to the left.
            current.erase(open, 1);
            // For "x[a]y" open is 1 and close is 3; after the first erase the ']' sits at 2,
            // leaving "xay". In "]a[" the ']' comes first and stays at 0.
            current.erase(close > open ? close - 1 : close, 1);
        } else if (equals != view::npos) {
            pending.insert_or_assign(String(line.substr(0, equals)), String(line.substr(equals + 1)));
        }
    }
    // The last block has no header after it to store it. Empty text also passes here and yields
    // one empty section with the empty name.
    sections[current] = std::move(pending);
    return sections;
}

template <class String>
String format_ini_text(const ini_sections<String>& sections) {
    using char_type = typename String::value_type;
    const char_type crlf[] = {'\r', '\n', 0};
    String text;
    // The empty name sorts first and is written as "[]", which the parser turns back into the
    // empty name, so its keys return to the same section.
    for (const auto& [name, keys] : sections) {
        text += char_type('[');
        text += name;
        text += char_type(']');
        text += crlf;
        for (const auto& [key, value] : keys) {
            text += key;
            text += char_type('=');
            text += value;
            text += crlf;
        }
    }
    return text;
}

template <class String>
bool basic_ini<String>::Load(const std::filesystem::path& file) {
    // Set before the read, so a file that does not exist yet can still be created by a later Save.
    path_ = file;
    const std::optional<std::string> bytes = platform::read_file(file);
    if (!bytes) {
        std::printf("read  open inifile %s error!\n", file.c_str());
        return false;
    }
    sections_ = parse_ini_text<String>(ini_encoding<String>::decode(*bytes));
    return true;
}

template <class String>
bool basic_ini<String>::Reload() {
    return Load(path_);
}

template <class String>
bool basic_ini<String>::Save() {
    // Cleared before writing: a Save inside a batch covers the changes so far, and a failed one is
    // not repeated at the batch's end unless something changes again.
    save_pending_ = false;
    bool saved = false;
    if (!path_.empty()) {
        if (make_folder_ && path_.has_parent_path()) {
            std::error_code ec;
            // The error is not examined here; if the folder is still missing, the write that
            // follows decides the result.
            std::filesystem::create_directories(path_.parent_path(), ec);
        }
        const std::string bytes = ini_encoding<String>::encode(format_ini_text(sections_));
        // A set writer gets the bytes at each save, without the comparison with the disk below.
        if (writer_) {
            saved = writer_(path_, bytes);
        } else {
            // Settings are stored on every start with mostly the values the
            // file already holds; a file holding these very bytes is left
            // as it is (a synced replace costs tens of milliseconds).
            const std::optional<std::string> on_disk = platform::read_file(path_);
            saved = (on_disk && *on_disk == bytes) || platform::save_file_atomically(path_, bytes);
        }
    }
    if (!saved) std::printf("save  error open file %s\r\n", path_.c_str());
    return saved;
}

template <class String>
std::optional<String> basic_ini<String>::Lookup(view section, view key) const {
    const auto s = sections_.find(String(section));
    if (s == sections_.end()) return std::nullopt;
    const auto k = s->second.find(String(key));
    if (k == s->second.end()) return std::nullopt;
    return k->second;
}

// An empty result tells the getter to return its own default. The outcome of store is ignored, so
// a failed save does not keep the caller from getting a value.
template <class String>
std::optional<String> basic_ini<String>::value_or_store(view section, view key,
                                                        const String& default_text) {
    std::optional<String> value = Lookup(section, key);
    if (value && !value->empty()) return value;
    store(section, key, default_text);
    return std::nullopt;
}

template <class String>
bool basic_ini<String>::store(view section, view key, String value) {
    // Checked before the map is touched, so a refused call does not even create an empty section.
    if (has_line_break(section) || has_line_break(key) || has_line_break(view(value))) return false;
    sections_[String(section)].insert_or_assign(String(key), std::move(value));
    return changed();
}

template <class String>
bool basic_ini<String>::changed() {
    // Inside a batch true means only that the change is held in memory; the later save's result
    // does not reach this caller.
    if (batch_depth_ > 0) {
        save_pending_ = true;
        return true;
    }
    return Save();
}

template <class String>
int basic_ini<String>::GetInt(view section, view key, int default_value) {
    using enc = ini_encoding<String>;
    // Only a missing or empty value gives the default. Stored "12abc" gives 12 and stored "abc"
    // gives 0, without being replaced.
    const auto value = value_or_store(section, key, enc::widen(int_text(default_value)));
    return value ? leading_int(enc::narrow(*value)) : default_value;
}

template <class String>
double basic_ini<String>::GetDouble(view section, view key, double default_value) {
    using enc = ini_encoding<String>;
    // double_text writes a form that reads back as the same double, so the stored default gives
    // the same number on the next start.
    const auto value = value_or_store(section, key, enc::widen(double_text(default_value)));
    return value ? leading_double(enc::narrow(*value)) : default_value;
}

template <class String>
String basic_ini<String>::GetString(view section, view key, view default_value) {
    const String default_text(default_value);
    return value_or_store(section, key, default_text).value_or(default_text);
}

template <class String>
bool basic_ini<String>::WriteInt(view section, view key, int value) {
    return store(section, key, ini_encoding<String>::widen(int_text(value)));
}

template <class String>
bool basic_ini<String>::WriteDouble(view section, view key, double value) {
    return store(section, key, ini_encoding<String>::widen(double_text(value)));
}

template <class String>
bool basic_ini<String>::WriteString(view section, view key, view value) {
    return store(section, key, String(value));
}

template <class String>
bool basic_ini<String>::RemoveSection(view section) {
    const auto found = sections_.find(String(section));
    if (found == sections_.end()) return true;
    sections_.erase(found);
    return changed();
}

// The templates are defined in this source file, so other files can link only to the forms
// instantiated here. Another string type needs its own ini_encoding and lines here.
template ini_sections<std::string> parse_ini_text<std::string>(std::string_view);
template ini_sections<std::u16string> parse_ini_text<std::u16string>(std::u16string_view);
template std::string format_ini_text(const ini_sections<std::string>&);
template std::u16string format_ini_text(const ini_sections<std::u16string>&);
template class basic_ini<std::string>;
template class basic_ini<std::u16string>;

}  // namespace dova::services

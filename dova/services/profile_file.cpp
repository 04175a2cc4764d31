/*
 * Reads and edits INI text while keeping the lines it does not touch. read_line() splits off and
 * classifies one line at a time, and the lookup, insert and replace functions walk the text with
 * it, following which section they are in. The text functions work purely on strings; the file
 * access is in read_or_add(), which the two IniRead functions share. Those read the whole file at
 * each call and write it back only to add a missing key.
 */
#include "services/profile_file.h"

#include <system_error>

#include "fs/fs.h"
#include "services/ini_numbers.h"

namespace dova::services {
namespace {

enum class line_kind { other, section, key };

// The views point into the text given to read_line() and are valid only as long as that text is.
struct profile_line {
    line_kind kind = line_kind::other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // trimmed, without its quotes
    std::size_t next = 0;    // where the following line starts
    bool blank = true;
};

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Only a matching pair is removed, so a lone quote stays. Callers trim first, which preserves
// spaces inside the quotes.
std::string_view unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

profile_line read_line(std::string_view text, std::size_t pos) {
    profile_line line;
    // A line ends at LF, CR LF or a lone CR, so that a section header ending
    // in a lone CR is the header it is and the key after it is found.
    const std::size_t end = text.find_first_of("\r\n", pos);
    line.next = end == std::string_view::npos ? text.size() : end + 1;
    if (end != std::string_view::npos && text[end] == '\r' && line.next < text.size() && text[line.next] == '\n')
        ++line.next;
    std::string_view body = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    body = trim(body);
    line.blank = body.empty();
    // A comment line is of kind other but not blank, so an added key goes after it.
    if (body.empty() || body.front() == ';') return line;
    if (body.front() == '[') {
        line.kind = line_kind::section;
        // Without a closing bracket the count is npos - 1, so the rest of the line becomes the
        // name: "[abc" gives "abc".
        line.name = trim(body.substr(1, body.find(']') - 1));
        return line;
    }
    const std::size_t equals = body.find('=');
    if (equals == std::string_view::npos) return line;
    line.kind = line_kind::key;
    line.name = trim(body.substr(0, equals));
    line.value = unquote(trim(body.substr(equals + 1)));
    return line;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Names compare without regard to ASCII case. The second byte of a code page
// 936 character may look like an ASCII letter and is compared exactly.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto byte = static_cast<unsigned char>(a[i]);
        // A lead byte at the very end has no second byte and is compared alone, which keeps a[i +
        // 1] in range.
        if (byte >= 0x81 && byte <= 0xFE && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            ++i;
        } else if (ascii_lower(a[i]) != ascii_lower(b[i])) {
            return false;
        }
    }
    return true;
}

std::string_view line_end_of(std::string_view text) {
    // The first LF decides for the whole text. Text without any LF, such as that of a new file,
    // gets CR LF.
    const std::size_t lf = text.find('\n');
    if (lf != std::string_view::npos && (lf == 0 || text[lf - 1] != '\r')) return "\n";
    return "\r\n";
}

bool has_line_break(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Reads a key's value, adding the key with the default when it is missing.
std::string read_or_add(const std::filesystem::path& file, std::string_view section,
                        std::string_view key, std::string_view default_value) {
    const std::optional<std::string> text = platform::read_file(file);
    if (text) {
        if (auto value = profile_value(*text, section, key)) return *value;
    } else {
        // A file that exists but cannot be read must not be replaced.
        std::error_code ec;
        // An error from exists() counts like an existing file: the default is returned and nothing
        // is written.
        if (std::filesystem::exists(file, ec) || ec) return std::string(default_value);
    }
    // A line break in any of the three would write extra lines that read back as other entries, so
    // the default is then returned without being stored.
    if (!has_line_break(section) && !has_line_break(key) && !has_line_break(default_value))
        platform::save_file_atomically(file,
                                       profile_with_key(text.value_or(""), section, key, default_value));
    return std::string(default_value);
}

}  // namespace

std::optional<std::string> profile_value(std::string_view text, std::string_view section,
                                         std::string_view key) {
    // Each header sets this anew, so a section split into several blocks is searched in all of
    // them, and the first matching key wins.
    bool in_section = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const profile_line line = read_line(text, pos);
        pos = line.next;
        if (line.kind == line_kind::section)
            in_section = same_name(line.name, section);
        else if (in_section && line.kind == line_kind::key && same_name(line.name, key))
            return std::string(line.value);
    }
    return std::nullopt;
}

// Adds the key without looking for an existing one, so callers search first. The names and value
// must hold no line break.
std::string profile_with_key(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view value) {
    const std::string_view eol = line_end_of(text);
    // After the last non-blank line of the first block of the section.
    std::size_t insert_at = std::string_view::npos;
    bool in_section = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const profile_line line = read_line(text, pos);
        pos = line.next;
        if (line.kind == line_kind::section) {
            // Any header after the found block ends the search, even one that repeats the section
            // name.
            if (insert_at != std::string_view::npos) break;
            in_section = same_name(line.name, section);
        }
        // The header itself counts, so an empty section takes the key right below it. In
        // "[A]\r\nx=1\r\n\r\n[B]\r\n" a key added to A goes in at offset 10, before the blank
        // line.
        if (in_section && !line.blank) insert_at = line.next;
    }
    std::string added;
    // No such section: a new header and the key go to the end of the text.
    if (insert_at == std::string_view::npos) {
        insert_at = text.size();
        added.append("[").append(section).append("]").append(eol);
    }
    added.append(key).append("=").append(value).append(eol);
    // If the last line has no line break, one is put in front, or the addition would run on from
    // that line.
    if (insert_at > 0 && text[insert_at - 1] != '\n' && text[insert_at - 1] != '\r') added.insert(0, eol);
    std::string out(text);
    out.insert(insert_at, added);
    return out;
}

std::string profile_with_value(std::string_view text, std::string_view section, std::string_view key,
                               std::string_view value) {
    bool in_section = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const profile_line line = read_line(text, pos);
        if (line.kind == line_kind::section) {
            in_section = same_name(line.name, section);
        } else if (in_section && line.kind == line_kind::key && same_name(line.name, key)) {
            // Steps back over the line break so that the line keeps its own: "x = 1\r\n" set to 2
            // becomes "x=2\r\n". Old spacing and quotes go, and the key takes the caller's
            // spelling.
            std::size_t end = line.next;
            while (end > pos && (text[end - 1] == '\n' || text[end - 1] == '\r')) --end;
            std::string out(text.substr(0, pos));
            out.append(key).append("=").append(value).append(text.substr(end));
            return out;
        }
        pos = line.next;
    }
    // Reached only when no block of the section holds the key, so no duplicate is added.
    return profile_with_key(text, section, key, value);
}

}  // namespace dova::services

std::string IniReadStringA(const std::filesystem::path& file, std::string_view section,
                           std::string_view key, std::string_view default_value) {
    return dova::services::read_or_add(file, section, key, default_value);
}

int IniReadIntA(const std::filesystem::path& file, std::string_view section, std::string_view key,
                int default_value) {
    using namespace dova::services;
    // The default makes the trip through text as well, so a stored and a missing value are parsed
    // alike.
    return leading_int(read_or_add(file, section, key, int_text(default_value)));
}

/*
 * Sorts the lines of an INI text into the machine's own and the rest, then drops the former for an
 * upload or replaces them with the local ones after a download. Both directions rest on split,
 * which works on the raw text, so kept lines retain their order, spacing and line ends. The line
 * texts are views into the caller's string, which must outlive them. Machine section names match
 * in any case, but local path keys find their section by its exact name.
 */
#include "services/machine_settings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <vector>

namespace {

constexpr std::array<std::string_view, 3> machine_sections{"SETTINGS_SERVER", "DOVA_PRJ_RECENT", "all_win_pos"};
constexpr std::string_view line_end = "\r\n";

bool same_text_any_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Tries each run of four characters, so "LastPathUsed" matches at "Path". Writing the bound as i +
// 4 keeps keys shorter than four characters out of the loop, where size() - 4 would wrap around.
bool holds_path_word(std::string_view key) {
    for (std::size_t i = 0; i + 4 <= key.size(); ++i)
        if (same_text_any_case(key.substr(i, 4), "path")) return true;
    return false;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// A drive needs its separator: "C:\jobs" counts, "C:jobs" does not.
bool absolute_path(std::string_view value) {
    if (value.empty()) return false;
    if (value.front() == '/' || value.front() == '\\') return true;
    return value.size() >= 3 && std::isalpha(static_cast<unsigned char>(value[0])) && value[1] == ':' &&
           (value[2] == '\\' || value[2] == '/');
}

// One line of the text with its line end (a lone CR ends a line too), and
// what it is.
struct ini_line {
    std::string_view text;
    std::string section;  // the section it is in, or the one it opens
    bool header = false;
    bool machine = false;  // the machine's own
};

std::vector<ini_line> split(std::string_view text) {
    std::vector<ini_line> lines;
    std::string section;
    while (!text.empty()) {
        std::size_t end = text.find_first_of("\r\n");
        // A last line without a line end takes the rest of the text. Each pass removes at least
        // one character, and the pieces joined together give the input back.
        if (end == std::string_view::npos) end = text.size();
        else if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') end += 2;
        else end += 1;
        ini_line l;
        l.text = text.substr(0, end);
        text.remove_prefix(end);
        const std::string_view body = trimmed(l.text);
        if (body.size() >= 2 && body.front() == '[' && body.back() == ']') {
            l.header = true;
            section = std::string(trimmed(body.substr(1, body.size() - 2)));
        }
        // Set after the header test, so a header belongs to the section it opens and a machine
        // section's header is dropped or kept along with its lines.
        l.section = section;
        const bool machine_section = std::any_of(machine_sections.begin(), machine_sections.end(),
                                                 [&](std::string_view s) { return same_text_any_case(s, section); });
        const std::size_t equals = body.find('=');
        const bool own_key = !l.header && equals != std::string_view::npos &&
                             (holds_path_word(trimmed(body.substr(0, equals))) ||
                              absolute_path(trimmed(body.substr(equals + 1))));
        l.machine = machine_section || own_key;
        lines.push_back(l);
    }
    return lines;
}

bool is_machine_section(const std::string& section) {
    return std::any_of(machine_sections.begin(), machine_sections.end(),
                       [&](std::string_view s) { return same_text_any_case(s, section); });
}

// The last line of a text may lack its line end; without this the next piece appended would run
// into it.
void end_line(std::string& out) {
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += line_end;
}

}  // namespace

std::string settings_for_upload(std::string_view settings_text) {
    std::string out;
    for (const ini_line& l : split(settings_text))
        if (!l.machine) out += l.text;
    return out;
}

// With local "[A]", "OpenPath=C:\x" and downloaded "[A]", "k=1", "[B]", the result is "[A]",
// "k=1", "OpenPath=C:\x", "[B]".
std::string with_machine_settings(std::string_view downloaded, std::string_view local) {
    // The local path keys by section, and the local machine sections' text.
    std::map<std::string, std::string> own_keys;
    std::vector<std::string> key_order;
    std::string own_sections;
    for (const ini_line& l : split(local)) {
        if (!l.machine) continue;
        if (is_machine_section(l.section)) {
            own_sections += l.text;
            end_line(own_sections);
        } else if (!l.header) {
            // The map sorts its sections by name; key_order remembers the order in which the local
            // text first had them.
            if (!own_keys.count(l.section)) key_order.push_back(l.section);
            own_keys[l.section] += l.text;
            end_line(own_keys[l.section]);
        }
    }
    std::string out;
    // Keys before any section header stay before it.
    if (const auto first = own_keys.find(std::string()); first != own_keys.end()) {
        out = first->second;
        own_keys.erase(first);
    }
    // Erases what it has put, so a section that appears twice in the download gets the local keys
    // once, and the loop over key_order adds only what found no place.
    const auto put_keys_of = [&](const std::string& section) {
        const auto found = own_keys.find(section);
        if (found == own_keys.end()) return;
        end_line(out);
        out += found->second;
        own_keys.erase(found);
    };
    std::string current;
    bool in_section = false;
    for (const ini_line& l : split(downloaded)) {
        if (l.header) {
            // A new header ends the section before it, so that section's local keys must go out
            // before the header does.
            if (in_section) put_keys_of(current);
            current = l.section;
            in_section = true;
        }
        if (!l.machine) out += l.text;
    }
    if (in_section) put_keys_of(current);
    for (const std::string& section : key_order) {
        const auto found = own_keys.find(section);
        if (found == own_keys.end()) continue;
        end_line(out);
        if (!section.empty()) out += "[" + section + "]" + std::string(line_end);
        out += found->second;
    }
    // Put last, since any key written after these sections would fall into the last of them.
    if (!own_sections.empty()) {
        end_line(out);
        out += own_sections;
    }
    return out;
}

/*
 * Turns drawing text into the host's code page 936 string: backslash codes go first, then the "%%"
 * codes, then an enclosing pair of braces. Conversion comes last because the scans go byte by
 * byte: in UTF-8 no byte of a multi-byte character equals an ASCII one, whereas in code page 936 a
 * second byte can equal a backslash or a brace.
 */
#include "cad_text.h"

#include "text/text.h"

namespace dova::cad {

namespace {

constexpr std::size_t shortest_coded_text = 3;  // "%%d" is the shortest code

// MTEXT codes: "\" then a letter. These take an argument up to ";".
bool code_with_argument(char c) {
    switch (c) {
        case 'f': case 'F': case 'C': case 'c': case 'H': case 'h': case 'W': case 'w': case 'T': case 't':
            return true;
        default:
            return false;
    }
}

// A three-state scan: "\H2.5;AB\PCD" gives "AB", a carriage return, "CD". Letters without a case
// here keep their backslash, a code lacking its ";" swallows the rest, and a lone backslash at the
// end is dropped.
std::string strip_mtext_codes(std::string_view text) {
    enum class state { plain, escape, skip };
    std::string out;
    out.reserve(text.size());
    state s = state::plain;
    for (const char c : text) {
        switch (s) {
            case state::plain:
                if (c == '\\')
                    s = state::escape;
                else
                    out += c;
                break;
            case state::escape:
                if (code_with_argument(c)) {
                    s = state::skip;
                    break;
                }
                if (c == 'p' || c == 'P') {
                    out += '\r';
                } else {
                    out += '\\';
                    out += c;
                }
                s = state::plain;
                break;
            case state::skip:
                if (c == ';') s = state::plain;
                break;
        }
    }
    return out;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t at = 0;
    for (std::size_t hit; (hit = text.find(from, at)) != std::string::npos; at = hit + from.size()) {
        out.append(text, at, hit - at);
        out += to;
    }
    // `from` is never empty, so `at` stays 0 only when nothing matched, and the text is left
    // untouched.
    if (at == 0) return;
    out.append(text, at, std::string::npos);
    text = std::move(out);
}

// The "%%" codes and what stands for them, in UTF-8.
struct percent_code {
    char lower, upper;
    std::string_view replacement;
};
constexpr percent_code percent_codes[] = {
    {'c', 'C', "\xCE\xA6"},  // diameter: Greek capital phi, which code page 936 holds
    {'d', 'D', "\xC2\xB0"},  // degree sign
    {'p', 'P', "\xC2\xB1"},  // plus-minus sign
    {'o', 'O', "-"},         // overline switch
    {'u', 'U', "_"},         // underline switch
};

void replace_percent_codes(std::string& text) {
    // Braced forms go first; otherwise "{%%d}" would match the bare pattern and leave its braces
    // around the degree sign.
    for (const bool braced : {true, false}) {
        for (const percent_code& code : percent_codes) {
            for (const char letter : {code.lower, code.upper}) {
                const std::string pattern = braced ? std::string("{%%") + letter + "}" : std::string("%%") + letter;
                replace_all(text, pattern, code.replacement);
            }
        }
    }
}

}  // namespace

std::string utf8_to_cp936_string(std::string_view utf8) { return platform::utf8_to_gbk(utf8); }

std::string dxf_text_to_host(std::string_view utf8) {
    if (utf8.size() < shortest_coded_text) return utf8_to_cp936_string(utf8);
    std::string text = strip_mtext_codes(utf8);
    replace_percent_codes(text);
    const std::size_t open = text.find('{');
    // With '}' last, `open` is at most size - 2, so the count cannot wrap: "{AB}" has size 4 and
    // open 0, which keeps 2 characters from index 1.
    if (open != std::string::npos && !text.empty() && text.back() == '}')
        text = text.substr(open + 1, text.size() - open - 2);
    return utf8_to_cp936_string(text);
}

}  // namespace dova::cad

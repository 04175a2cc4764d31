#include "xml_shape.h"

#include <cstring>

namespace dova::ipc {
namespace {

// The parser's character classes, for bytes read one at a time: every byte
// from 127 up counts as a letter.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_alpha(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 127 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}
bool is_alnum(char c) { return is_alpha(c) || (c >= '0' && c <= '9'); }
bool is_name_start(char c) { return is_alpha(c) || c == '_'; }
bool is_name_char(char c) { return is_alnum(c) || c == '_' || c == '-' || c == '.' || c == ':'; }

class scanner {
public:
    explicit scanner(std::string_view text, std::size_t at = 0) : t_(text), p_(at) {}

    xml_shape run(std::size_t limit) {
        limit_ = limit;
        // Document level: nodes until something that is not one.
        skip_space();
        while (!done() && at_end() == false && t_[p_] == '<') {
            if (!node()) break;
            skip_space();
        }
        return shape_;
    }

    // ---- one node at a time, for reading an element child by child

    // The next node from here: an element is only found, not walked.
    xml_node_span next_node(bool top_level) {
        skip_space();
        if (!top_level) {
            // Text up to the next node or end tag.
            if (!at_end() && t_[p_] != '<' && !skip_text_to('<')) return {xml_node_kind::bad, p_, p_};
            if (at_end()) return {xml_node_kind::bad, p_, p_};
            if (starts("</")) return {xml_node_kind::end_tag, p_, p_};
        } else if (at_end() || t_[p_] != '<') {
            return {xml_node_kind::end_of_text, p_, p_};
        }
        const std::size_t begin = p_;
        if (is_element_start()) return {xml_node_kind::element, begin, begin};
        node();
        // Inside an element a node cut short by the end of the text is an
        // error; at the top level the parser takes it as it stands.
        if (!shape_.readable || (truncated_ && !top_level)) return {xml_node_kind::bad, begin, p_};
        return {xml_node_kind::other, begin, p_};
    }

    // The element here walked to its end tag.
    xml_node_span element_span() {
        const std::size_t begin = p_;
        limit_ = static_cast<std::size_t>(-1);
        if (!is_element_start() || !element() || !shape_.readable) return {xml_node_kind::bad, begin, p_};
        return {xml_node_kind::element, begin, p_};
    }

    xml_start_tag start_tag() {
        xml_start_tag tag;
        if (!is_element_start()) return tag;
        ++p_;
        const std::size_t name_begin = p_;
        name();
        tag.name = t_.substr(name_begin, p_ - name_begin);
        std::size_t attributes = 0;
        for (;;) {
            skip_space();
            if (at_end()) return tag;
            if (t_[p_] == '/') {
                ++p_;
                if (at_end() || t_[p_] != '>') return tag;
                tag.closed = true;
                break;
            }
            if (t_[p_] == '>') break;
            if (++attributes > xml_attribute_limit || !attribute()) return tag;
        }
        tag.end = ++p_;
        tag.ok = true;
        return tag;
    }

private:
    // As node() tells an element from the other nodes.
    bool is_element_start() const {
        return p_ + 1 < t_.size() && t_[p_] == '<' && t_[p_ + 1] != '!' && is_name_start(t_[p_ + 1]);
    }
    bool at_end() const { return p_ >= t_.size(); }
    bool done() const { return !shape_.readable || shape_.depth > limit_; }
    // The parser stops at the end of the text; nothing after that can nest.
    bool stop() {
        p_ = t_.size();
        truncated_ = true;
        return false;
    }
    bool reject() {
        shape_.readable = false;
        return false;
    }

    void skip_space() {
        while (!at_end() && is_space(t_[p_])) ++p_;
    }
    bool starts(std::string_view s) const { return t_.substr(p_, s.size()) == s; }
    bool starts_nocase(std::string_view s) const {
        if (t_.size() - p_ < s.size()) return false;
        for (std::size_t i = 0; i < s.size(); ++i) {
            char a = t_[p_ + i], b = s[i];
            if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
            if (a != b) return false;
        }
        return true;
    }
    // Moves past the next `what`; false at the end of the text.
    bool skip_past(std::string_view what) {
        const std::size_t at = t_.find(what, p_);
        if (at == std::string_view::npos) return stop();
        p_ = at + what.size();
        return true;
    }

    // Moves to the next `what` of a value or text. A character reference
    // ("&#...;" or "&#x...;") is read as the parser reads it: from the first
    // ';' after it back to its '#' or 'x', over any '<' or quote between;
    // one whose characters are not digits is an error.
    bool skip_text_to(char what) {
        std::size_t next = t_.find(what, p_);
        for (;;) {
            const std::size_t limit = next == std::string_view::npos ? t_.size() : next;
            const std::size_t ref = t_.substr(0, limit).find("&#", p_);
            if (ref == std::string_view::npos || ref + 2 >= t_.size()) break;
            p_ = ref;
            if (!character_reference()) return false;
            if (next != std::string_view::npos && p_ > next) next = t_.find(what, p_);
        }
        if (next == std::string_view::npos) return stop();
        p_ = next;
        return true;
    }

    bool character_reference() {
        const bool hex = t_[p_ + 2] == 'x';
        if (hex && p_ + 3 >= t_.size()) return reject();
        const std::size_t semi = t_.find(';', p_ + (hex ? 3 : 2));
        if (semi == std::string_view::npos) return reject();
        const char mark = hex ? 'x' : '#';
        for (std::size_t k = semi - 1; t_[k] != mark; --k) {
            const char d = t_[k];
            const bool digit = d >= '0' && d <= '9';
            const bool hex_digit = (d >= 'a' && d <= 'f') || (d >= 'A' && d <= 'F');
            if (!digit && !(hex && hex_digit)) return reject();
        }
        p_ = semi + 1;
        return true;
    }

    bool name() {
        if (at_end() || !is_name_start(t_[p_])) return false;
        while (!at_end() && is_name_char(t_[p_])) ++p_;
        return true;
    }

    // name = value, the value quoted or bare.
    bool attribute() {
        skip_space();
        if (!name()) return reject();
        skip_space();
        if (at_end() || t_[p_] != '=') return at_end() ? stop() : reject();
        ++p_;
        skip_space();
        if (at_end()) return stop();
        const char q = t_[p_];
        if (q == '\'' || q == '"') {
            ++p_;
            if (!skip_text_to(q)) return false;
            ++p_;
            return true;
        }
        while (!at_end() && !is_space(t_[p_]) && t_[p_] != '/' && t_[p_] != '>') {
            if (t_[p_] == '\'' || t_[p_] == '"') return reject();
            ++p_;
        }
        return true;
    }

    // "<?xml" up to its '>': version, encoding and standalone are read as
    // attributes (quotes and all), anything else word by word.
    bool declaration() {
        p_ += 5;
        while (!at_end()) {
            if (t_[p_] == '>') {
                ++p_;
                return true;
            }
            skip_space();
            if (starts_nocase("version") || starts_nocase("encoding") || starts_nocase("standalone")) {
                if (!attribute()) return false;
            } else {
                while (!at_end() && t_[p_] != '>' && !is_space(t_[p_])) ++p_;
            }
        }
        return stop();
    }

    // One node at '<', as the parser identifies it.
    bool node() {
        if (starts_nocase("<?xml")) return declaration();
        if (starts("<!--")) {
            p_ += 4;
            return skip_past("-->");
        }
        if (starts("<![CDATA[")) {
            p_ += 9;
            return skip_past("]]>");
        }
        if (p_ + 1 < t_.size() && t_[p_ + 1] != '!' && is_name_start(t_[p_ + 1])) return element();
        ++p_;  // anything else up to the next '>' is kept unread
        return skip_past(">");
    }

    bool element() {
        ++p_;
        name();
        if (depth_ + 1 > shape_.depth) shape_.depth = depth_ + 1;
        if (done()) return false;
        std::size_t attributes = 0;
        for (;;) {
            skip_space();
            if (at_end()) return stop();
            if (t_[p_] == '/') {
                ++p_;
                if (at_end()) return stop();
                if (t_[p_] != '>') return reject();
                ++p_;
                return true;
            }
            if (t_[p_] == '>') {
                ++p_;
                break;
            }
            if (++attributes > xml_attribute_limit) return reject();
            if (!attribute()) return false;
        }
        ++depth_;
        const bool ok = content();
        --depth_;
        return ok;
    }

    // Text and nodes up to the end tag; the recursion here is bounded by
    // the depth limit checked in element().
    bool content() {
        skip_space();
        while (!at_end()) {
            if (t_[p_] != '<') {
                if (!skip_text_to('<')) return false;
                continue;
            }
            if (starts("</")) return skip_past(">");
            if (!node()) return false;
            skip_space();
        }
        return stop();
    }

    std::string_view t_;
    std::size_t p_ = 0;
    std::size_t depth_ = 0;
    std::size_t limit_ = 0;
    bool truncated_ = false;
    xml_shape shape_;
};

}  // namespace

xml_node_span next_content_node(std::string_view text, std::size_t at) { return scanner(text, at).next_node(false); }

xml_node_span next_top_node(std::string_view text, std::size_t at) { return scanner(text, at).next_node(true); }

xml_node_span element_span(std::string_view text, std::size_t at) { return scanner(text, at).element_span(); }

xml_start_tag scan_start_tag(std::string_view text, std::size_t at) { return scanner(text, at).start_tag(); }

std::size_t end_tag_end(std::string_view text, std::size_t at, std::string_view name) {
    // "</", the name, then only white space before '>'.
    if (text.substr(at, 2) != "</" || text.substr(at + 2, name.size()) != name) return std::string_view::npos;
    std::size_t p = at + 2 + name.size();
    while (p < text.size() && is_space(text[p])) ++p;
    return p < text.size() && text[p] == '>' ? p + 1 : std::string_view::npos;
}

xml_shape scan_xml_shape(std::string_view text, std::size_t limit) {
    const std::size_t zero = text.find('\0');
    if (zero != std::string_view::npos) text = text.substr(0, zero);
    return scanner(text).run(limit);
}

}  // namespace dova::ipc

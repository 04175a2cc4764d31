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
    explicit scanner(std::string_view text) : t_(text) {}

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

private:
    bool at_end() const { return p_ >= t_.size(); }
    bool done() const { return !shape_.readable || shape_.depth > limit_; }
    // The parser stops at the end of the text; nothing after that can nest.
    bool stop() {
        p_ = t_.size();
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
            return skip_past(std::string_view(&q, 1));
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
                const std::size_t lt = t_.find('<', p_);
                if (lt == std::string_view::npos) return stop();
                p_ = lt;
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
    xml_shape shape_;
};

}  // namespace

xml_shape scan_xml_shape(std::string_view text, std::size_t limit) {
    const std::size_t zero = text.find('\0');
    if (zero != std::string_view::npos) text = text.substr(0, zero);
    return scanner(text).run(limit);
}

}  // namespace dova::ipc

/*
 * Turns the text template set into bytes and back, and loads and saves it as a file. Writing goes
 * through put_int and put_string; reading goes through a reader cursor that checks what is left
 * before it takes anything, and read_set must ask for the fields in the very order
 * WriteTextTemplateBytes puts them, since the format carries no tags. Damage is reported as an
 * error text beside the part already read. TextTemplates holds the shared set, and the Load and
 * Save members tie a set to the user's file.
 */
#include "dialogs/annotation/text_template_set.h"

#include <cstdio>

#include "fs/fs.h"

namespace {

constexpr std::size_t count_bytes = 4;
constexpr std::size_t unit_bytes = 2;
// Two zero units end every stored string; they are counted in n.
constexpr int32_t string_end_units = 2;
constexpr char user_files_subfolder[] = "userfiles";

// Going through uint32_t keeps the shifts well defined for negative values: -1 becomes four FF
// bytes, 513 becomes 01 02 00 00.
void put_int(std::string& out, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((u >> shift) & 0xFF));
}

// "AB" gives the count 4 (two units and the two zeros), then 41 00 42 00 and four zero bytes, 12
// bytes in all.
void put_string(std::string& out, std::u16string_view s) {
    // The reader drops what follows a zero unit, so the text is cut here before it is counted;
    // without a zero, find gives npos and substr keeps the whole text.
    s = s.substr(0, s.find(u'\0'));
    put_int(out, static_cast<int32_t>(s.size()) + string_end_units);
    for (char16_t c : s) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    out.append(unit_bytes * string_end_units, '\0');
}

// A cursor over the file that refuses to read past its end.
class reader {
public:
    explicit reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    // Cannot wrap below zero, because at_ moves only over bytes that were checked to be there.
    std::size_t left() const { return bytes_.size() - at_; }

    bool int32(int32_t& v) {
        if (left() < count_bytes) return false;
        uint32_t u = 0;
        // Assembled byte by byte, so neither the machine's byte order nor the alignment of the
        // buffer matters.
        for (std::size_t i = 0; i < count_bytes; ++i) u |= static_cast<uint32_t>(bytes_[at_ + i]) << (8 * i);
        at_ += count_bytes;
        v = static_cast<int32_t>(u);
        return true;
    }

    // A count of items each at least min_bytes long.
    bool count(int32_t& n, std::size_t min_bytes) {
        // Dividing the bytes left avoids the overflow that multiplying n could cause. With 10
        // bytes left and items of at least 4, a count of 2 passes and 3 is refused.
        return int32(n) && n >= 0 && static_cast<std::size_t>(n) <= left() / min_bytes;
    }

    bool string(std::u16string& s) {
        int32_t n = 0;
        // This check covers the whole string, so the loop below can index two bytes per unit
        // without testing again.
        if (!count(n, unit_bytes)) return false;
        s.clear();
        bool ended = false;
        for (int32_t i = 0; i < n; ++i, at_ += unit_bytes) {
            const char16_t c = static_cast<char16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
            // After the first zero the loop still runs to n, so the cursor ends behind the string,
            // where the next field starts.
            if (c == u'\0') ended = true;
            if (!ended) s.push_back(c);
        }
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
    std::size_t at_ = 0;
};

text_template_read read_set(std::span<const uint8_t> bytes) {
    text_template_read r;
    TextTemplateSet& set = r.set;
    reader in(bytes);
    // Returns a copy of r with whatever set holds at that moment, which is how the caller gets the
    // part before the damage.
    auto damaged = [&r] {
        r.error = text_template_read_error;
        return r;
    };
    // The smallest string is its count and the two zero units.
    constexpr std::size_t min_string = count_bytes;
    int32_t n1 = 0;
    if (!in.count(n1, min_string)) return damaged();
    // n1 has passed the count check, so the reservation is bounded by the file's size and not by
    // an arbitrary number in it.
    set.own_texts.reserve(static_cast<std::size_t>(n1));
    for (int32_t i = 0; i < n1; ++i) {
        std::u16string s;
        if (!in.string(s)) return damaged();
        set.own_texts.push_back(std::move(s));
    }
    int32_t n2 = 0;
    // Each template is a name and a text, so it needs at least two string counts, 8 bytes.
    if (!in.count(n2, 2 * min_string)) return damaged();
    for (int32_t i = 0; i < n2; ++i) {
        std::u16string name, text;
        if (!in.string(name)) return damaged();
        if (!in.string(text)) {
            // The name came whole; its text did not: the template is lost.
            return damaged();
        }
        // Both strings are read before either is stored, which keeps names and texts the same
        // length even when the read stops midway.
        set.template_names.push_back(std::move(name));
        set.template_texts.push_back(std::move(text));
    }
    if (!in.string(set.centre_line_length) || !in.string(set.angle_line_length) || !in.string(set.line_distance))
        return damaged();
    if (!in.int32(set.polish_centre_line) || !in.int32(set.auto_layers)) return damaged();
    // Whole units and whole counts only: an odd length is a cut file.
    if (bytes.size() % unit_bytes != 0) return damaged();
    return r;
}

}  // namespace

std::string WriteTextTemplateBytes(const TextTemplateSet& set) {
    std::string out;
    put_int(out, static_cast<int32_t>(set.own_texts.size()));
    for (const std::u16string& s : set.own_texts) put_string(out, s);
    // A name without a text, or a text without a name, is not written; the count has to match the
    // pairs that follow.
    const std::size_t n2 = std::min(set.template_names.size(), set.template_texts.size());
    put_int(out, static_cast<int32_t>(n2));
    for (std::size_t i = 0; i < n2; ++i) {
        put_string(out, set.template_names[i]);
        put_string(out, set.template_texts[i]);
    }
    put_string(out, set.centre_line_length);
    put_string(out, set.angle_line_length);
    put_string(out, set.line_distance);
    put_int(out, set.polish_centre_line);
    put_int(out, set.auto_layers);
    return out;
}

text_template_read ReadTextTemplateBytes(std::span<const uint8_t> bytes) {
    // An exception such as a failed allocation becomes the ordinary read error, here with an empty
    // set, as the partial result is gone with read_set.
    try {
        return read_set(bytes);
    } catch (const std::exception&) {
        text_template_read r;
        r.error = text_template_read_error;
        return r;
    }
}

bool LoadTextTemplateFile(TextTemplateSet& set, const std::filesystem::path& path) {
    if (!set.empty()) return true;
    const std::optional<std::string> bytes = dova::platform::read_file(path);
    if (!bytes) return false;
    text_template_read r = ReadTextTemplateBytes(
        std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
    // Moved before the error is looked at, so a damaged file still hands over what was read.
    set = std::move(r.set);
    if (!r.error.empty()) {
        std::printf("%s: %s\n", dova::platform::gbk_from_path(path).c_str(), r.error.c_str());
        return false;
    }
    return true;
}

bool SaveTextTemplateFile(const TextTemplateSet& set, const std::filesystem::path& path) {
    std::error_code ec;
    // The result in ec is not examined: if the folder could not be made, the save below reports
    // the failure.
    std::filesystem::create_directories(path.parent_path(), ec);
    return dova::platform::save_file_atomically(path, WriteTextTemplateBytes(set));
}

std::filesystem::path TextTemplateFilePath() {
    return dova::platform::user_files_folder() / user_files_subfolder / text_template_file_name;
}

bool TextTemplateSet::Load() { return LoadTextTemplateFile(*this, TextTemplateFilePath()); }

bool TextTemplateSet::Save() const { return SaveTextTemplateFile(*this, TextTemplateFilePath()); }

TextTemplateSet& TextTemplates() {
    // Created on the first call and starts out empty; nothing is read until Load is called.
    static TextTemplateSet set;
    return set;
}

/*
 * Reads match rules from a binary file and finds the one that three key texts meet.
 * ParseBomMatchRules drives a rule_reader over the bytes, and LoadBomMatchDatabase puts the result
 * into a list, creating the file when needed. BomMatchRules holds the shared list that the
 * overloads without a list argument work on, so it has to be loaded before they can find anything.
 * An index from FindBomMatchRecord is turned into a rule by BomMatchRecordAt.
 */
#include "services/bom_match_rules.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "fs/fs.h"
#include "services/gbk_text.h"

namespace fs = std::filesystem;

namespace {

// Reads fields off the file's bytes; a field that does not fit in what is
// left fails and leaves the reader at the end.
class rule_reader {
public:
    explicit rule_reader(std::string_view bytes) : bytes_(bytes) {}

    bool at_end() const { return pos_ >= bytes_.size(); }

    bool int32(int32_t& value) {
        // pos_ never passes the size, so this unsigned subtraction cannot wrap.
        if (bytes_.size() - pos_ < 4) return stop();
        uint32_t v = 0;
        // Starts at the highest byte because the file is little-endian: 01 02 00 00 gives 0x201,
        // or 513.
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes_[pos_ + i]);
        value = static_cast<int32_t>(v);
        pos_ += 4;
        return true;
    }

    bool text(std::u16string& value) {
        int32_t count = 0;
        if (!int32(count)) return false;
        // value is left as it was, which means empty for the fresh record the parser passes in.
        // Negative counts must stop here, before the cast would make them huge.
        if (count <= 0) return true;
        const auto n = static_cast<std::size_t>(count);
        if (bytes_.size() - pos_ < n) return stop();
        const std::size_t kept = std::min<std::size_t>(n, bom_rule_text_max);
        value = GbkToWide(bytes_.substr(pos_, kept));
        // Steps over the full count, not just the kept bytes; otherwise the next field would be
        // read from the middle of a long text.
        pos_ += n;
        return true;
    }

private:
    bool stop() {
        // Going to the end makes at_end true, so no later field is read from a wrong place.
        pos_ = bytes_.size();
        return false;
    }

    std::string_view bytes_;
    std::size_t pos_ = 0;
};

// Reads the fields after the first in file order; false at the first one
// the bytes cannot hold.
bool read_rest(rule_reader& in, BomMatchRecord& r) {
    // The order of these lists is the file format and differs from the member order in
    // BomMatchRecord. Changing it would put values from existing files into the wrong members.
    for (std::u16string* t : {&r.key2_exact, &r.key2_contains, &r.key2_prefix, &r.key3_exact, &r.key3_contains,
                              &r.key3_prefix})
        if (!in.text(*t)) return false;
    for (int32_t* v : {&r.use_key1, &r.result, &r.key2_exact_on, &r.key2_contains_on, &r.key2_prefix_on,
                       &r.key3_exact_on, &r.key3_contains_on, &r.key3_prefix_on})
        if (!in.int32(*v)) return false;
    for (int32_t& v : r.values)
        if (!in.int32(v)) return false;
    return true;
}

// substr shortens to what text has, so a text shorter than the prefix compares unequal.
bool starts_with(std::u16string_view text, std::u16string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// One of keys 2 and 3: equality alone when exact is on, else the contains
// and prefix tests that are on (an empty text occurs in every text).
bool key_passes(std::u16string_view key, int32_t exact_on, const std::u16string& exact, int32_t contains_on,
                const std::u16string& contains, int32_t prefix_on, const std::u16string& prefix) {
    // With exact on, the other two tests are ignored; with the three flags at 0, any key passes.
    // When contains "10" and prefix "C" are both on, "C10" passes and "R10" does not.
    if (exact_on != 0) return key == exact;
    return (contains_on == 0 || key.find(contains) != std::u16string_view::npos) &&
           (prefix_on == 0 || starts_with(key, prefix));
}

bool rule_passes(const BomMatchRecord& r, std::u16string_view k1, std::u16string_view k2, std::u16string_view k3) {
    // An empty key1_text accepts any key 1, yet a rule with use_key1 set still has its turn in the
    // first pass.
    const bool key1 = r.use_key1 == 0 || r.key1_text.empty() || k1 == r.key1_text;
    return key1 &&
           key_passes(k2, r.key2_exact_on, r.key2_exact, r.key2_contains_on, r.key2_contains, r.key2_prefix_on,
                      r.key2_prefix) &&
           key_passes(k3, r.key3_exact_on, r.key3_exact, r.key3_contains_on, r.key3_contains, r.key3_prefix_on,
                      r.key3_prefix);
}

}  // namespace

std::vector<BomMatchRecord> ParseBomMatchRules(std::string_view bytes) {
    std::vector<BomMatchRecord> list;
    rule_reader in(bytes);
    while (!in.at_end()) {
        BomMatchRecord r;
        // If even the first text cannot be read, as with two stray bytes at the end, no record is
        // added. A later cut keeps the record, its unread fields at their defaults.
        if (!in.text(r.key1_text)) break;
        const bool whole = read_rest(in, r);
        list.push_back(std::move(r));
        if (!whole) break;
    }
    return list;
}

bool LoadBomMatchDatabase(std::vector<BomMatchRecord>& list, const fs::path& file) {
    list.clear();
    std::optional<std::string> bytes = dova::platform::read_file(file);
    if (!bytes) {
        std::error_code ec;
        // The error code is not looked at: if the folder could not be made, creating the file
        // below fails and reports it.
        fs::create_directories(file.parent_path(), ec);
        // "x": made only when nothing has that name, so a file that exists
        // but cannot be read is never emptied.
        std::FILE* made = std::fopen(file.c_str(), "wbx");
        if (!made) return false;
        if (std::fclose(made) != 0) return false;
        bytes = dova::platform::read_file(file);
        // The file was created but cannot be read back; that counts as success with an empty list.
        if (!bytes) return true;
    }
    list = ParseBomMatchRules(*bytes);
    return true;
}

// The list is made on the first call and shared from then on, so a reload changes what holders of
// the reference see.
std::vector<BomMatchRecord>& BomMatchRules() {
    static std::vector<BomMatchRecord> list;
    return list;
}

void LoadBomMatchDatabase() {
    const fs::path file = dova::platform::user_files_folder() / "userfiles" / "bom_match.db";
    if (!LoadBomMatchDatabase(BomMatchRules(), file))
        std::fprintf(stderr, "The BOM match rules %s can be neither read nor created; no rules are used.\n",
                     file.c_str());
}

int FindBomMatchRecord(const std::vector<BomMatchRecord>& list, std::u16string_view key1, std::u16string_view key2,
                       std::u16string_view key3) {
    // A rule that tests key 1 wins over an earlier one that does not: if rules 0 and 1 both match
    // and only rule 1 has use_key1 set, the result is 1.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].use_key1 != 0 && rule_passes(list[i], key1, key2, key3)) return static_cast<int>(i);
    // Rules with use_key1 set have already failed above, so only the others can match in this
    // pass.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (rule_passes(list[i], key1, key2, key3)) return static_cast<int>(i);
    return -1;
}

int FindBomMatchRecord(std::u16string_view key1, std::u16string_view key2, std::u16string_view key3) {
    return FindBomMatchRecord(BomMatchRules(), key1, key2, key3);
}

std::optional<BomMatchRecord> BomMatchRecordAt(int index) {
    const std::vector<BomMatchRecord>& list = BomMatchRules();
    // The -1 of a failed search is turned away here, before the cast, so a search result can be
    // passed in unchecked.
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return std::nullopt;
    return list[static_cast<std::size_t>(index)];
}

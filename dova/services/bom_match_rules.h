#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The BOM match rules: "userfiles/bom_match.db" in the user-files folder,
// read once at start-up into a program-wide list. The placement import asks
// it which rule three key texts (package, value, type) meet. The program
// never writes rules; it only creates the file empty when it is missing.
struct BomMatchRecord {
    std::u16string key1_text;
    int32_t use_key1 = 0;  // non-zero: key 1 is tested, and the rule is tried in the first pass
    std::u16string key2_exact;
    std::u16string key3_exact;
    int32_t result = 0;  // handed to the caller with the rule
    int32_t key2_exact_on = 0;  // key 2 tested for equality only
    int32_t key2_contains_on = 0;
    std::u16string key2_contains;
    int32_t key2_prefix_on = 0;
    std::u16string key2_prefix;
    int32_t key3_exact_on = 0;
    int32_t key3_contains_on = 0;
    std::u16string key3_contains;
    int32_t key3_prefix_on = 0;
    std::u16string key3_prefix;
    std::array<int32_t, 10> values{};

    bool operator==(const BomMatchRecord&) const = default;
};

// The longest text a rule keeps [bytes of code page 936].
inline constexpr int32_t bom_rule_text_max = 2047;

// The rules of a file's bytes (little-endian, no header: records until the
// end). A record is seven text fields (int32 byte count, then the bytes;
// a count of 0 or less is an empty text with no bytes), eight int32 flags
// and ten int32 values. A text longer than bom_rule_text_max keeps its
// first bom_rule_text_max bytes and the rest is skipped. The list ends at
// the first field that the bytes left cannot hold (a count pointing past
// the end counts so too); the record it cuts is kept with the fields read
// before it, unless nothing of it was read.
std::vector<BomMatchRecord> ParseBomMatchRules(std::string_view bytes);

// Replaces list by the rules of file. A missing file is created empty (its
// folder too), never replacing anything of that name. False when the file
// can be neither read nor created: the list is then empty.
bool LoadBomMatchDatabase(std::vector<BomMatchRecord>& list, const std::filesystem::path& file);

// The program's list, and its loader over the user-files folder: a file that
// can be neither read nor created leaves the list empty with a line on
// standard error, and the program goes on without rules.
std::vector<BomMatchRecord>& BomMatchRules();
void LoadBomMatchDatabase();

// The rule three keys meet: first, in list order, the rules with use_key1
// set; then all rules in list order. The index into the list, or -1.
int FindBomMatchRecord(const std::vector<BomMatchRecord>& list, std::u16string_view key1, std::u16string_view key2,
                       std::u16string_view key3);
int FindBomMatchRecord(std::u16string_view key1, std::u16string_view key2, std::u16string_view key3);
// A copy of the program's rule at index, or nothing for an index outside the list.
std::optional<BomMatchRecord> BomMatchRecordAt(int index);

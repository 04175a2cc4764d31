/*
 * Turns boardcore's template summary into list rows that can be filtered, ordered and printed as
 * cells without a window. Filtering and sorting move whole rows, so each one still carries the
 * number its template is addressed by. The heading clicks change one shared sort key, but the sort
 * takes its key as an argument and does not read the shared one itself.
 */
#include "dialogs/parts/shape_template_list.h"

#include <algorithm>
#include <cstring>

#include "dialogs/pads/shape_libraries.h"
#include "services/gbk_text.h"

int& ShapeTableSortKey() {
    static int key = -2;
    return key;
}

void ToggleShapeTableSortKey(int column) {
    int& key = ShapeTableSortKey();
    // Columns count from 1 here because 0 could not carry a sign. From the starting -2, a click on
    // column 1 gives 2, a second click -2, and a click on column 3 then gives 4.
    key = key == column + 1 ? -(column + 1) : column + 1;
}

std::vector<ShapeTemplateEntry> TemplateEntries(std::span<const PartTemplateSummary> summary,
                                                std::u16string_view filter) {
    std::vector<ShapeTemplateEntry> entries;
    for (std::size_t k = 0; k < summary.size(); ++k) {
        const PartTemplateSummary& s = summary[k];
        ShapeTemplateEntry e;
        e.index = static_cast<int32_t>(k);
        e.name = s.name != nullptr ? s.name : "";
        e.pads_count = s.pads_count;
        e.ready_count = s.outline_count;
        // Compared as wide text: the second byte of a code page 936 character can equal an ASCII
        // letter, so a search by bytes could match half a character.
        if (!filter.empty() && !ContainsFolded(GbkToWide(e.name), filter)) continue;
        entries.push_back(std::move(e));
    }
    return entries;
}

namespace {

int three_way(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

int CompareShapeTemplates(const ShapeTemplateEntry& a, const ShapeTemplateEntry& b, int key) {
    int c = 0;
    switch (key < 0 ? -key : key) {
    case 1: c = three_way(a.index, b.index); break;
    case 2:
        c = three_way(a.pads_count, b.pads_count);
        if (c == 0) c = three_way(a.ready_count, b.ready_count);
        break;
    case 3: {
        // Byte by byte as unsigned bytes; a name that is the start of the
        // other comes first.
        const std::size_t n = std::min(a.name.size(), b.name.size());
        c = std::memcmp(a.name.data(), b.name.data(), n);
        // memcmp promises only a sign, so its result is brought to -1 or 1. Digits are not read as
        // numbers: "C10" comes before "C2".
        c = c != 0 ? (c < 0 ? -1 : 1) : three_way(static_cast<int64_t>(a.name.size()), static_cast<int64_t>(b.name.size()));
        break;
    }
    case 4: c = three_way(a.found, b.found); break;
    default: return 0;
    }
    // Negating the comparison rather than reversing the sorted list lets equal rows keep their
    // order in descending sorts too.
    return key < 0 ? -c : c;
}

void SortShapeTemplates(std::vector<ShapeTemplateEntry>& entries, int key) {
    std::stable_sort(entries.begin(), entries.end(), [key](const ShapeTemplateEntry& a, const ShapeTemplateEntry& b) {
        return CompareShapeTemplates(a, b, key) < 0;
    });
}

std::string TemplateCell(const ShapeTemplateEntry& entry, int column) {
    switch (column) {
    case 0: return std::to_string(entry.index + 1);
    case 1: return std::to_string(entry.pads_count) + "-" + std::to_string(entry.ready_count);
    case 2: return entry.name;
    case 3: return entry.found != 0 ? std::to_string(entry.found) : std::string();
    default: return {};
    }
}

std::string NextTemplateName(std::string_view gbk) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t p = gbk.size();
    for (std::size_t i = gbk.size(); i > 0; --i)
        if (!digit(gbk[i - 1])) {
            p = i - 1;
            break;
        }
    while (p < gbk.size() && !(gbk[p] >= '1' && gbk[p] <= '9')) ++p;
    // What is left is digits starting with 1 to 9 (or nothing, read as 0).
    std::string number(gbk.substr(p));
    if (number.empty()) number = "0";
    int i = static_cast<int>(number.size()) - 1;
    // Carries through trailing nines: "R199" gives "R200". In "R99" both digits turn to 0, i ends
    // at -1 and a 1 goes in front, giving "R100".
    for (; i >= 0 && number[static_cast<std::size_t>(i)] == '9'; --i) number[static_cast<std::size_t>(i)] = '0';
    if (i < 0) number.insert(number.begin(), '1');
    else ++number[static_cast<std::size_t>(i)];
    return std::string(gbk.substr(0, p)) + number;
}

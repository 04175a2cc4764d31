/*
 * Turns placement rows into records for boardcore and text for the report, with no state kept
 * between calls. DedupePlacementNames sorts by side and names so that repeats stand next to each
 * other, and gives the unique rows and the renaming pairs. FindCoincidentPlacements sweeps the
 * rows in x order on its own. PlacementReport prints both results, while the unique rows go on
 * through PlacementImportOrder, which joins the names, to PlacementRecords, which only points at
 * them.
 */
#include "shell/files/placement_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <set>
#include <tuple>

#include "services/gbk_text.h"

namespace {

// Two positions closer than this in x and in y are one position [mm].
constexpr double same_position_mm = 0.0001;
// No later row in x order can coincide once x is this much further [mm].
constexpr double coincident_scan_mm = 0.01;

int side_of(const PlacementRow& r) { return r.ints[placement_side_field]; }

int three_way(int a, int b) { return a < b ? -1 : a > b ? 1 : 0; }
int bytes_order(const std::string& a, const std::string& b) {
    // compare may return any negative or positive number, and it takes bytes as unsigned, so the
    // lead byte of a two-byte character sorts after ASCII.
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}
// Puts "R2" before "R10", where plain byte order would do the opposite.
int length_then_bytes(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return bytes_order(a, b);
}

// Indices of rows sorted by the comparison; equal rows keep their order.
template <class Compare>
std::vector<std::size_t> sorted_indices(std::span<const PlacementRow> rows, Compare compare) {
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return compare(rows[a], rows[b]) < 0; });
    return order;
}

using row_name = std::tuple<int, std::string, std::string>;  // side, designator, text 3
row_name name_of(const PlacementRow& r) { return {side_of(r), r.reference, r.text3}; }

// The row with the first free "_n" suffix from `number` on, on the text the
// repeat test chose; `number` moves past the one used.
PlacementRow renamed(const PlacementRow& row, int test, int& number, std::set<row_name>& taken) {
    // Ends because taken is finite; the name found is entered there at once, so no later row can
    // get it.
    for (;; ++number) {
        PlacementRow r = row;
        std::string& text = test == 1 ? r.reference : r.text3;
        text += "_" + std::to_string(number);
        if (taken.insert(name_of(r)).second) {
            ++number;
            return r;
        }
    }
}

std::string gbk(std::u16string_view text) { return WideToGbk(text); }

template <class... A>
std::string line(const char* format, A... values) {
    // The first call only measures and the second writes, its terminator falling on the string's
    // own. A failed measure gives an empty line.
    const int n = std::snprintf(nullptr, 0, format, values...);
    std::string s(static_cast<std::size_t>(std::max(n, 0)), '\0');
    std::snprintf(s.data(), s.size() + 1, format, values...);
    return s + "\r\n";
}

}  // namespace

int SamePlacementName(const PlacementRow& later, const PlacementRow& earlier) {
    if (side_of(later) != side_of(earlier) || later.reference != earlier.reference) return 0;
    // In the order of CompareBySideAndNames an empty text 3 comes first, so an empty one here
    // means the earlier row's is empty too; in another order it might not be.
    if (later.text3.empty()) return 1;
    return later.text3 == earlier.text3 ? 2 : 0;
}

int CompareBySideAndNames(const PlacementRow& a, const PlacementRow& b) {
    if (const int c = three_way(side_of(a), side_of(b))) return c;
    if (const int c = bytes_order(a.reference, b.reference)) return c;
    return bytes_order(a.text3, b.text3);
}

int CompareForImport(const PlacementRow& a, const PlacementRow& b) {
    if (const int c = length_then_bytes(a.text2, b.text2)) return c;
    if (const int c = length_then_bytes(a.reference, b.reference)) return c;
    return length_then_bytes(a.text3, b.text3);
}

placement_dedupe DedupePlacementNames(std::span<const PlacementRow> rows) {
    placement_dedupe out;
    if (rows.empty()) return out;
    std::set<row_name> taken;
    // The names as read are all taken before any renaming. With R1, R1, R1 and R1_1 on one side
    // and no text 3, the number 1 is passed over, the repeats become R1_2 and R1_3, and R1_1 keeps
    // its name.
    for (const PlacementRow& r : rows) taken.insert(name_of(r));
    const std::vector<std::size_t> order = sorted_indices(rows, CompareBySideAndNames);
    out.unique.push_back(rows[order[0]]);
    std::size_t k = 1;
    while (k < order.size()) {
        const PlacementRow& first = rows[order[k - 1]];
        // Holds for the whole run: its rows all equal the first in side, designator and text 3, so
        // the text to rename cannot change within it.
        const int test = SamePlacementName(rows[order[k]], first);
        if (test == 0) {
            out.unique.push_back(rows[order[k++]]);
            continue;
        }
        // The first row keeps its name, and its pair of equal halves makes the report open each
        // run with a line such as R1 --> R1.
        out.repeat_pairs.push_back(first);
        out.repeat_pairs.push_back(first);
        int number = 1;
        // The run: every following row that repeats its first row.
        while (k < order.size() && SamePlacementName(rows[order[k]], first) > 0) {
            const PlacementRow& row = rows[order[k]];
            PlacementRow r = renamed(row, test, number, taken);
            out.repeat_pairs.push_back(row);
            out.repeat_pairs.push_back(r);
            out.unique.push_back(std::move(r));
            ++k;
        }
    }
    return out;
}

std::vector<std::pair<PlacementRow, PlacementRow>> FindCoincidentPlacements(std::span<const PlacementRow> rows) {
    std::vector<std::pair<PlacementRow, PlacementRow>> pairs;
    const std::vector<std::size_t> order = sorted_indices(
        rows, [](const PlacementRow& a, const PlacementRow& b) { return a.x < b.x ? -1 : a.x > b.x ? 1 : 0; });
    for (std::size_t i = 0; i < order.size(); ++i) {
        const PlacementRow& a = rows[order[i]];
        for (std::size_t j = i + 1; j < order.size(); ++j) {
            const PlacementRow& b = rows[order[j]];
            // The rows ahead are sorted by x, so the difference only grows. From x 10 the scan
            // passes 10.00005, a match if side and y agree, and stops at 10.02.
            if (b.x - a.x > coincident_scan_mm) break;
            if (side_of(a) == side_of(b) && std::fabs(b.x - a.x) < same_position_mm &&
                std::fabs(b.y - a.y) < same_position_mm)
                pairs.emplace_back(a, b);
        }
    }
    return pairs;
}

std::string PlacementReport(const placement_report_texts& texts, std::span<const int32_t> discarded,
                            int32_t rows_to_read, std::span<const PlacementRow> repeat_pairs,
                            std::span<const std::pair<PlacementRow, PlacementRow>> coincident) {
    std::string out;
    const std::string colon = gbk(u"：");
    if (!discarded.empty()) {
        const auto n = static_cast<int32_t>(discarded.size());
        out += line("%s%s%d", gbk(texts.rows_to_read).c_str(), colon.c_str(), rows_to_read);
        // With 10 rows to read and 2 discarded this prints 8.
        out += line("%s%s%d", gbk(texts.rows_imported).c_str(), colon.c_str(), rows_to_read - n);
        out += line("%s%s%d", gbk(texts.rows_discarded).c_str(), colon.c_str(), n);
        for (const int32_t row : discarded) out += line("    %d", row);
    }
    if (!repeat_pairs.empty()) {
        out += line("%s%s", gbk(texts.repeated_names).c_str(), colon.c_str());
        const bool with_text3 = !repeat_pairs.front().text3.empty();
        for (std::size_t i = 0; i + 1 < repeat_pairs.size(); i += 2) {
            const PlacementRow& a = repeat_pairs[i];
            const PlacementRow& b = repeat_pairs[i + 1];
            if (with_text3)
                out += line("%.03f  %.03f  %s  %s      --> %s  %s   ", a.x, a.y, a.reference.c_str(), a.text3.c_str(),
                            b.reference.c_str(), b.text3.c_str());
            else
                out += line("%.03f  %.03f  %s      --> %s   ", a.x, a.y, a.reference.c_str(), b.reference.c_str());
        }
    }
    if (!coincident.empty()) {
        out += line("%s%s", gbk(texts.same_positions).c_str(), colon.c_str());
        for (const auto& [a, b] : coincident)
            out += line(" %s  %.03f  %.03f     --> %s    %.03f  %.03f  ", a.reference.c_str(), a.x, a.y,
                        b.reference.c_str(), b.x, b.y);
    }
    return out;
}

std::vector<PlacementRow> PlacementImportOrder(std::vector<PlacementRow> unique) {
    // Sorting comes before the join below, since CompareForImport measures the bare designators;
    // after the join R1 with text 3 "A" reads "R1|A".
    if (unique.size() > 2)
        std::stable_sort(unique.begin(), unique.end(),
                         [](const PlacementRow& a, const PlacementRow& b) { return CompareForImport(a, b) < 0; });
    for (PlacementRow& r : unique)
        if (!r.text3.empty()) r.reference += "|" + r.text3;
    return unique;
}

std::vector<xy_record> PlacementRecords(std::span<const PlacementRow> rows) {
    std::vector<xy_record> records;
    records.reserve(rows.size());
    for (const PlacementRow& r : rows) {
        xy_record x;
        x.x = r.x;
        x.y = r.y;
        x.angle = r.angle;
        // Borrowed pointers: changing or moving a row's texts after this may leave the record
        // pointing at old memory.
        x.label = r.reference.c_str();
        x.label2 = r.text2.c_str();
        x.xy_value = r.ints[0];
        x.bottom = r.ints[placement_side_field];
        // ints[2] of 0 with ints[4] of 3 gives 3; -1 with 0 gives -1, since the first value is
        // also the last resort.
        x.xy_flags = r.ints[2] > 0 ? r.ints[2] : r.ints[4] > 0 ? r.ints[4] : r.ints[2];
        records.push_back(x);
    }
    return records;
}

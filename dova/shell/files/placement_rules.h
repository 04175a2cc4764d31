#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/xy_record.h"
#include "services/bom_user_section.h"

// Placement rows on their way to the XY layers: repeated designators get
// new names, coinciding positions are found, both are reported, and the
// rows become boardcore's placement records. Texts are code page 936.

inline constexpr int placement_side_field = 1;  // int 2 of a row: 0 top, 1 bottom

// 0: not a repeat; 1: a repeat to be renamed by its designator (the later
// row has no text 3); 2: a repeat to be renamed by its text 3 (both
// texts 3 equal). Rows of different sides or designators never repeat.
int SamePlacementName(const PlacementRow& later, const PlacementRow& earlier);

// Side, then designator, then text 3, each by bytes.
int CompareBySideAndNames(const PlacementRow& a, const PlacementRow& b);
// Text 2, then designator, then text 3, each shorter first, then by bytes.
int CompareForImport(const PlacementRow& a, const PlacementRow& b);

struct placement_dedupe {
    std::vector<PlacementRow> unique;
    // Flat pairs: each repeat run's first row twice, then every later row
    // of the run as read followed by the same row renamed.
    std::vector<PlacementRow> repeat_pairs;
};

// Renames the later rows of each repeat run with "_1", "_2", ...; a number
// whose name another row of that side already carries is skipped, so no two
// rows end up with one name.
placement_dedupe DedupePlacementNames(std::span<const PlacementRow> rows);

// Rows of one side whose x and y each differ by less than 0.0001 (mm), as
// (earlier, later in x order) pairs.
std::vector<std::pair<PlacementRow, PlacementRow>> FindCoincidentPlacements(std::span<const PlacementRow> rows);

// The language texts of the report, already with their defaults applied.
struct placement_report_texts {
    std::u16string rows_to_read = u"待读行数：";
    std::u16string rows_imported = u"导入行数：";
    std::u16string rows_discarded = u"丢弃行数";
    std::u16string repeated_names = u"重复元件名";
    std::u16string same_positions = u"元件坐标重复";
};

// The report's bytes, every line ended CR LF; empty when there is nothing
// to report.
std::string PlacementReport(const placement_report_texts& texts, std::span<const int32_t> discarded,
                            int32_t rows_to_read, std::span<const PlacementRow> repeat_pairs,
                            std::span<const std::pair<PlacementRow, PlacementRow>> coincident);

// The unique rows in import order (sorted only when there are more than
// two), each designator followed by "|" and its text 3 when that is not
// empty.
std::vector<PlacementRow> PlacementImportOrder(std::vector<PlacementRow> unique);

// Records over the rows' texts (which must outlive them). The last int is
// int 3 when positive, else int 5 when positive, else int 3.
std::vector<xy_record> PlacementRecords(std::span<const PlacementRow> rows);

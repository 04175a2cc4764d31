#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/part_template_summary.h"

// The template list of the shape library window without a window: its
// rows made from boardcore's summary, filtered, sorted by a column, and
// the name proposed after a template is stored.

// One row of the template list. index is the template's position in the
// summary boardcore listed (every template operation takes it); a filter
// hides rows but never renumbers them.
struct ShapeTemplateEntry {
    int32_t index = 0;
    std::string name;  // code page 936
    int32_t pads_count = 0;
    int32_t ready_count = 0;
    int32_t found = 0;  // placements matched since the list was filled
};

// The list's sort key: +k ascending, -k descending by column k counted
// from 1; 0 keeps the order. One for the whole program, -2 at start (most
// pads first).
int& ShapeTableSortKey();
// A heading click on column c (from 0): the same column again turns the
// direction, another sorts it ascending.
void ToggleShapeTableSortKey(int column);

// The entries of the summary whose names hold the filter (A to Z in either
// case, the rest exactly), unsorted.
std::vector<ShapeTemplateEntry> TemplateEntries(std::span<const PartTemplateSummary> summary,
                                                std::u16string_view filter);
// <0, 0 or >0 by the key: 1 index, 2 pads count then ready count, 3 name
// bytes unsigned, 4 found count; negative keys reverse.
int CompareShapeTemplates(const ShapeTemplateEntry& a, const ShapeTemplateEntry& b, int key);
// Sorted by the key; equal rows keep their order.
void SortShapeTemplates(std::vector<ShapeTemplateEntry>& entries, int key);

// The cell of the list's column (0 id, 1 counts, 2 name, 3 found) as
// code page 936 text.
std::string TemplateCell(const ShapeTemplateEntry& entry, int column);

// The name proposed after gbk is stored: from the last byte that is no
// digit, past every byte that is not 1 to 9, the number there plus one
// ("R12" R13, "C09" C010, "U0" U01, "ABC" ABC1). The number is counted up
// as text, so no length of digits overflows.
std::string NextTemplateName(std::string_view gbk);

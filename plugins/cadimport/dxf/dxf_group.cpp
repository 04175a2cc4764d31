/*
 * Maps a group code to its value type by expanding the ascending ranges, at compile time, into a
 * flat table with one byte per code, so that the lookup is a bounds check and one index.
 */
#include "dxf_group.h"

#include <array>

namespace dova::dxf {

namespace {

using t = dxf_value_type;
struct range {
    int first, last;
    t type;
};
// Ranges of the format's group code table, ascending.
constexpr range ranges[] = {
    {0, 9, t::text},          {10, 59, t::real},        {60, 79, t::int16},
    {90, 99, t::int32},       {100, 100, t::text},      {102, 102, t::text},
    {105, 105, t::text},      {110, 149, t::real},      {160, 169, t::int64},
    {170, 179, t::int16},     {210, 239, t::real},      {270, 289, t::int16},
    {290, 299, t::boolean},   {300, 309, t::text},      {310, 319, t::binary},
    {320, 369, t::text},      {370, 389, t::int16},     {390, 399, t::text},
    {400, 409, t::int16},     {410, 419, t::text},      {420, 429, t::int32},
    {430, 439, t::text},      {440, 459, t::int32},     {460, 469, t::real},
    {470, 481, t::text},      {999, 999, t::text},      {1000, 1003, t::text},
    {1004, 1004, t::binary},  {1005, 1009, t::text},    {1010, 1059, t::real},
    {1060, 1070, t::int16},   {1071, 1071, t::int32},
};
constexpr int code_count = 1072;  // codes above 1071 are in no range
constexpr uint8_t no_type = 0xFF;

// Every group is looked up: one table entry per code instead of a range search.
constexpr std::array<uint8_t, code_count> type_table = [] {
    std::array<uint8_t, code_count> table{};
    // A zero entry would read as text, the first enumerator, so codes between ranges, such as 85,
    // need this marker first.
    table.fill(no_type);
    // A range ending beyond the table would index outside the array, which a constant expression
    // rejects, so the build fails.
    for (const range& r : ranges)
        for (int c = r.first; c <= r.last; ++c) table[static_cast<std::size_t>(c)] = static_cast<uint8_t>(r.type);
    return table;
}();

}  // namespace

std::optional<dxf_value_type> group_value_type(int code) {
    // Must come before the cast: -1 would turn into a huge index.
    if (code < 0 || code >= code_count) return std::nullopt;
    const uint8_t type = type_table[static_cast<std::size_t>(code)];
    if (type == no_type) return std::nullopt;
    return static_cast<dxf_value_type>(type);
}

}  // namespace dova::dxf

/*
 * Checks how DXF bytes are cut into typed groups. One test pins the value type of the group codes
 * at the edges of their ranges. The others feed text and binary input to dxf_tokenizer, mostly
 * through all_groups, and compare codes, values and offsets. The failure table steps a tokenizer
 * by hand, because it needs the error kind and offset that the tokenizer keeps after it stops.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dxf_test_files.h"
#include "dxf_tokenizer.h"

namespace dova::dxf {
namespace {

using test::binary_dxf;
using t = dxf_value_type;

// Collects groups until next() returns something other than a group. A failure also just ends the
// list, so a caller that must tell a clean end from an error passes last.
std::vector<dxf_group> all_groups(std::string_view bytes, dxf_tokenizer::step* last = nullptr) {
    dxf_tokenizer tok(bytes);
    std::vector<dxf_group> out;
    dxf_group g;
    dxf_tokenizer::step s;
    while ((s = tok.next(g)) == dxf_tokenizer::step::group) out.push_back(g);
    if (last) *last = s;
    return out;
}

TEST(DxfGroupCodes, EveryCodeHasTheTypeOfItsRange) {
    // Boundaries of every range and a code of every gap between them.
    struct row {
        int code;
        std::optional<dxf_value_type> type;
    };
    // An empty type means that the code belongs to no range. The rows mostly go first code, last
    // code, then the gap: 60 and 79 are int16, 80 and 89 have no type, and 90 starts int32. Single
    // codes stand out from their neighbours, such as 1004, which is binary between text codes.
    const row rows[] = {
        {-1, {}},          {0, t::text},      {9, t::text},      {10, t::real},     {59, t::real},
        {60, t::int16},    {79, t::int16},    {80, {}},          {89, {}},          {90, t::int32},
        {99, t::int32},    {100, t::text},    {101, {}},         {102, t::text},    {103, {}},
        {105, t::text},    {106, {}},         {110, t::real},    {149, t::real},    {150, {}},
        {160, t::int64},   {169, t::int64},   {170, t::int16},   {179, t::int16},   {180, {}},
        {209, {}},         {210, t::real},    {239, t::real},    {240, {}},         {270, t::int16},
        {289, t::int16},   {290, t::boolean}, {299, t::boolean}, {300, t::text},    {309, t::text},
        {310, t::binary},  {319, t::binary},  {320, t::text},    {369, t::text},    {370, t::int16},
        {389, t::int16},   {390, t::text},    {399, t::text},    {400, t::int16},   {409, t::int16},
        {410, t::text},    {419, t::text},    {420, t::int32},   {429, t::int32},   {430, t::text},
        {439, t::text},    {440, t::int32},   {459, t::int32},   {460, t::real},    {469, t::real},
        {470, t::text},    {481, t::text},    {482, {}},         {998, {}},         {999, t::text},
        {1000, t::text},   {1003, t::text},   {1004, t::binary}, {1005, t::text},   {1009, t::text},
        {1010, t::real},   {1059, t::real},   {1060, t::int16},  {1070, t::int16},  {1071, t::int32},
        {1072, {}},        {65535, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(group_value_type(r.code), r.type);
    }
}

TEST(DxfTokenizer, TextGroupsAreTheSameWithCrLfAndLf) {
    // Code lines and numeric values are padded with blanks here, which must not affect the
    // numbers.
    const std::string lf = "  0\nSECTION\n  2\nHEADER\n 10\n1.5e2\n 70\n    -3\n290\n1\n  1\n lead and trail  \n";
    std::string crlf;
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // The third input puts a UTF-8 byte order mark before the first code; it must be skipped and
    // not make that code unreadable.
    for (const std::string& bytes : {lf, crlf, "\xEF\xBB\xBF" + lf}) {
        dxf_tokenizer::step last;
        const auto g = all_groups(bytes, &last);
        EXPECT_EQ(last, dxf_tokenizer::step::end);
        ASSERT_EQ(g.size(), 6u);
        EXPECT_EQ(g[0].code, 0);
        EXPECT_EQ(g[0].text, "SECTION");
        EXPECT_EQ(g[2].type, t::real);
        EXPECT_EQ(g[2].real, 150.0);
        EXPECT_EQ(g[3].integer, -3);
        EXPECT_EQ(g[4].type, t::boolean);
        EXPECT_EQ(g[4].integer, 1);
        // String values keep their blanks; only the line end goes.
        EXPECT_EQ(g[5].text, " lead and trail  ");
    }
}

TEST(DxfTokenizer, TextFileMayEndWithoutLastLineEndOrWithBlankLines) {
    EXPECT_EQ(all_groups("0\nEOF").size(), 1u);
    dxf_tokenizer::step last;
    // Blank lines are accepted where a code is due only if nothing else follows them. The same
    // blank line with a group after it is an error in the failure table below.
    EXPECT_EQ(all_groups("0\nEOF\n\n  \r\n", &last).size(), 1u);
    EXPECT_EQ(last, dxf_tokenizer::step::end);
}

TEST(DxfTokenizer, BinaryTwoAndOneByteCodesGiveTheSameGroups) {
    for (bool one_byte : {false, true}) {
        SCOPED_TRACE(one_byte ? "one-byte codes" : "two-byte codes");
        binary_dxf b(one_byte);
        // Codes from 255 up, such as 290 and 1071, take three bytes in the one-byte form: a 255
        // byte and then the code in two bytes. Both forms must still give the same groups.
        b.str(0, "SECTION").str(2, "ENTITIES").real(10, -2.25).i16(70, -7).i32(90, 2147483647);
        b.code(290).raw<uint8_t>(1);
        // A binary chunk is a length byte and then that many bytes. The zero in the middle must
        // not end it as it would end a string.
        b.code(310).raw<uint8_t>(3).raw<uint8_t>(0xAB).raw<uint8_t>(0).raw<uint8_t>(0xCD);
        b.str(1000, "xdata").i32(1071, -5).str(0, "EOF");
        dxf_tokenizer tok(b.bytes());
        // The format is known from construction, before the first call to next().
        EXPECT_EQ(tok.format(), dxf_format::binary);
        dxf_tokenizer::step last;
        const auto g = all_groups(b.bytes(), &last);
        EXPECT_EQ(last, dxf_tokenizer::step::end);
        ASSERT_EQ(g.size(), 10u);
        EXPECT_EQ(g[1].text, "ENTITIES");
        EXPECT_EQ(g[2].real, -2.25);
        EXPECT_EQ(g[3].integer, -7);
        EXPECT_EQ(g[4].integer, 2147483647);
        EXPECT_EQ(g[5].integer, 1);
        // The length is given explicitly because the view would otherwise stop at the zero byte.
        EXPECT_EQ(g[6].text, std::string_view("\xAB\0\xCD", 3));
        EXPECT_EQ(g[7].code, 1000);
        EXPECT_EQ(g[7].text, "xdata");
        EXPECT_EQ(g[8].integer, -5);
        EXPECT_EQ(g[9].text, "EOF");
        // A group's offset is where its code starts. After the 22-byte signature, SECTION takes 2
        // + 8 bytes and ENTITIES 2 + 9 with two-byte codes, which gives 43. One-byte codes save a
        // byte on each, which gives 41.
        EXPECT_EQ(g[2].offset, one_byte ? 22u + 9 + 10 : 22u + 10 + 11);
    }
}

TEST(DxfTokenizer, BadGroupsFailWithTheirKindAndOffset) {
    struct row {
        const char* name;
        std::string bytes;
        dxf_error error;
        uint64_t offset;
    };
    const std::string ok = "0\nSECTION\n";  // 10 bytes before the bad group
    // The offset is that of the bad group's code even when the value is at fault, hence 10
    // throughout for text and 22 + 10 for binary. An empty value line ("10\n\n") is invalid
    // because the line is there, while input that stops before the value is truncated. In binary,
    // "1234" is four of the eight bytes of a real, and the chunk promises nine bytes but has two.
    const row rows[] = {
        {"code not a number", ok + "abc\nx\n", dxf_error::invalid, 10},
        {"code outside every range", ok + "85\nx\n", dxf_error::invalid, 10},
        {"negative code", ok + "-1\nx\n", dxf_error::invalid, 10},
        {"blank code line inside the file", ok + "\n0\nEOF\n", dxf_error::invalid, 10},
        {"real not a number", ok + "10\n1.2.3\n", dxf_error::invalid, 10},
        {"real empty", ok + "10\n\n", dxf_error::invalid, 10},
        {"real infinite", ok + "10\ninf\n", dxf_error::invalid, 10},
        {"real nan", ok + "10\nnan\n", dxf_error::invalid, 10},
        {"int16 too large", ok + "70\n70000\n", dxf_error::invalid, 10},
        {"int32 not whole", ok + "90\n2.5\n", dxf_error::invalid, 10},
        {"value missing", ok + "10", dxf_error::truncated, 10},
        {"value missing after line end", ok + "8\n", dxf_error::truncated, 10},
        {"binary code outside every range", binary_dxf().str(0, "SECTION").str(85, "x").bytes(),
         dxf_error::invalid, 22 + 10},
        {"binary string without terminator", binary_dxf().str(0, "SECTION").code(1).bytes() + "abc",
         dxf_error::truncated, 22 + 10},
        {"binary real cut short", binary_dxf().str(0, "SECTION").code(10).bytes() + "1234",
         dxf_error::truncated, 22 + 10},
        {"binary code cut short", binary_dxf().str(0, "SECTION").bytes() + "\x01", dxf_error::truncated,
         22 + 10},
        {"binary chunk longer than the file", binary_dxf().str(0, "SECTION").code(310).raw<uint8_t>(9).bytes() + "ab",
         dxf_error::truncated, 22 + 10},
        {"binary nan", binary_dxf().str(0, "SECTION").real(10, std::nan("")).bytes(), dxf_error::invalid, 22 + 10},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        dxf_tokenizer tok(r.bytes);
        dxf_group g;
        dxf_tokenizer::step s;
        // Passes over the good SECTION group and leaves the first other step in s.
        while ((s = tok.next(g)) == dxf_tokenizer::step::group) {}
        EXPECT_EQ(s, dxf_tokenizer::step::failed);
        EXPECT_EQ(tok.error(), r.error);
        EXPECT_EQ(tok.error_offset(), r.offset);
        EXPECT_FALSE(tok.error_text().empty());
        EXPECT_EQ(tok.next(g), dxf_tokenizer::step::failed);  // stays failed
    }
}

TEST(DxfTokenizer, IntegersWrittenAsWholeRealsAreTaken) {
    // A sign, leading blanks and a zero fraction are accepted for an integer code, whereas the 2.5
    // in the failure table is not.
    const auto g = all_groups("70\n  +1.0\n62\n-7\n");
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].integer, 1);
    EXPECT_EQ(g[1].integer, -7);
}

}  // namespace
}  // namespace dova::dxf

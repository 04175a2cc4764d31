/*
 * Reads "BOMu" section bodies from memory and checks what ReadBomUserSection makes of whole, cut
 * and damaged ones. section_fixture turns a bom_match_data into bytes and notes where each item
 * ends, so a test can work out which items must survive a cut. The reader gets its bytes through
 * the global SectionReadCallback, which the test class sets before each test and clears
 * afterwards. Targets start out with stale data, which shows what a read replaces and what it
 * leaves alone.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "memory_stream.h"
#include "services/bom_user_section.h"
#include "services/gbk_text.h"
#include "services/section_strings.h"

namespace {

// A "BOMu" section body written from the data it should read back as, with
// the offset where each list item ends.
struct section_fixture {
    std::string bytes;
    // Offsets just past the last byte of each item, counted from the start of the body and
    // therefore rising; items_before relies on that order.
    std::vector<std::size_t> int_ends, group_ends, row_ends;

    // Writes the fields in the order the reader expects: a flags byte, the numbers, the groups,
    // the rows, then the closing values. Each list has a 32-bit count in front, and so have the
    // texts inside a group. The fixed arrays have none, so their sizes are part of the format.
    explicit section_fixture(const bom_match_data& d) {
        bytes += static_cast<char>(d.flags);
        bytes += le_bytes(static_cast<int32_t>(d.ints.size()));
        for (const int32_t v : d.ints) {
            bytes += le_bytes(v);
            int_ends.push_back(bytes.size());
        }
        bytes += le_bytes(static_cast<int32_t>(d.groups.size()));
        for (const auto& g : d.groups) {
            bytes += le_bytes(static_cast<int32_t>(g.texts.size()));
            // Group texts are wide in memory and GBK in the file, so they are converted here; row
            // texts are already held as bytes and go out as they are.
            for (const auto& t : g.texts) text(WideToGbk(t));
            for (const int32_t v : g.ints) bytes += le_bytes(v);
            bytes += le_bytes(g.fifth);
            for (const int32_t v : g.block) bytes += le_bytes(v);
            group_ends.push_back(bytes.size());
        }
        bytes += le_bytes(static_cast<int32_t>(d.rows.size()));
        for (const auto& r : d.rows) {
            text(r.reference);
            text(r.text2);
            text(r.text3);
            for (const double v : {r.x, r.y, r.angle}) bytes += le_bytes(v);
            for (const int32_t v : r.ints) bytes += le_bytes(v);
            row_ends.push_back(bytes.size());
        }
        // The four closing doubles have no count and come last, so any cut section lacks at least
        // part of them.
        for (const auto& pair : d.values)
            for (const double v : pair) bytes += le_bytes(v);
    }

    // The length is in bytes and no terminator follows; an empty text is just a zero count.
    void text(const std::string& t) { bytes += le_bytes(static_cast<int32_t>(t.size())) + t; }
};

// The numbers differ within each group, so swapped fields show up. The data also covers the edges:
// empty texts, a group without texts, negative numbers and INT_MIN.
bom_match_data full_data() {
    bom_match_data d;
    d.flags = 0x5A;
    d.ints = {7, -1, 300};
    BomPartGroup resistor;
    resistor.texts = {u"R1", u"电阻", u""};
    resistor.ints = {1, 2, 3, 4};
    resistor.fifth = 5;
    resistor.block = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    BomPartGroup empty;
    empty.ints = {-1, -2, -3, -4};
    empty.fifth = 6;
    empty.block = {10, 11, 12, 13, 14, 15, 16, 17, 18, -19};
    d.groups = {resistor, empty};
    d.rows = {
        {1.5, -2.25, 90.0, "R1", "10k", "\xB5\xE7\xD7\xE8", {1, 2, 3, 4, 5}},
        {0.0, 3.0, 270.5, "", "C7", "", {-1, -2, -3, -4, -5}},
        {-0.125, 1e-3, 0.0, "U2", "", "x", {0, 0, 0, 0, INT_MIN}},
    };
    d.values = {{{1.0, -2.0}, {0.5, 1e6}}};
    return d;
}

// Data a section must replace or keep.
bom_match_data stale_data() {
    // Holds more groups and rows than full_data (4 and 5 against 2 and 3), so a reader that
    // overwrote entries without emptying the lists would leave some behind.
    bom_match_data d;
    d.flags = 0xEE;
    d.ints = {99};
    d.groups.resize(4);
    d.rows.resize(5);
    d.values = {{{9.0, 9.0}, {9.0, 9.0}}};
    return d;
}

// Counts the items that lie wholly before the cut. The numbers of full_data start at offset 5,
// after the flags and the count, and end at 9, 13 and 17: a cut at 12 keeps one of them, a cut at
// 13 keeps two.
std::size_t items_before(const std::vector<std::size_t>& ends, std::size_t cut) {
    std::size_t n = 0;
    while (n < ends.size() && ends[n] <= cut) ++n;
    return n;
}

class BomUserSection : public testing::Test {
protected:
    // The callback is shared by the whole program, so TearDown takes it out again before other
    // tests run.
    void SetUp() override { SectionReadCallback = read_memory; }
    void TearDown() override { SectionReadCallback = nullptr; }
};

TEST_F(BomUserSection, FullSectionReadsBackFieldByField) {
    const bom_match_data expected = full_data();
    memory_stream s{section_fixture(expected).bytes};
    bom_match_data d = stale_data();
    EXPECT_EQ(ReadBomUserSection(d, &s), 4u);
    // The reader must stop exactly at the end of the body, neither short of it nor asking for
    // more.
    EXPECT_EQ(s.read_pos, s.bytes.size());
    EXPECT_EQ(d.flags, expected.flags);
    EXPECT_EQ(d.ints, expected.ints);
    ASSERT_EQ(d.groups.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d.groups[i].texts, expected.groups[i].texts);
        EXPECT_EQ(d.groups[i].ints, expected.groups[i].ints);
        EXPECT_EQ(d.groups[i].fifth, expected.groups[i].fifth);
        EXPECT_EQ(d.groups[i].block, expected.groups[i].block);
    }
    ASSERT_EQ(d.rows.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d.rows[i].reference, expected.rows[i].reference);
        EXPECT_EQ(d.rows[i].text2, expected.rows[i].text2);
        EXPECT_EQ(d.rows[i].text3, expected.rows[i].text3);
        EXPECT_EQ(d.rows[i].x, expected.rows[i].x);
        EXPECT_EQ(d.rows[i].y, expected.rows[i].y);
        EXPECT_EQ(d.rows[i].angle, expected.rows[i].angle);
        EXPECT_EQ(d.rows[i].ints, expected.rows[i].ints);
    }
    EXPECT_EQ(d.values, expected.values);
}

TEST_F(BomUserSection, EmptyListsStillReadTheTrailingValues) {
    bom_match_data expected;
    expected.flags = 1;
    expected.values = {{{0.25, 0.5}, {-1.0, 2.0}}};
    memory_stream s{section_fixture(expected).bytes};
    // One flags byte, three zero counts of 4 bytes and four doubles: 45 bytes.
    ASSERT_EQ(s.bytes.size(), 1u + 3 * 4 + 32);
    bom_match_data d = stale_data();
    EXPECT_EQ(ReadBomUserSection(d, &s), 4u);
    EXPECT_TRUE(d.ints.empty());
    EXPECT_TRUE(d.groups.empty());
    EXPECT_TRUE(d.rows.empty());
    EXPECT_EQ(d.values, expected.values);
}

// Cut anywhere, the section keeps the items before the cut, each whole.
TEST_F(BomUserSection, EveryTruncationKeepsTheWholeItemsBeforeIt) {
    const bom_match_data full = full_data();
    const section_fixture fixture(full);
    const bom_match_data stale = stale_data();
    // The full length is left out, because the uncut body gives 4 and would fail the check on the
    // result.
    for (std::size_t cut = 0; cut < fixture.bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        memory_stream s{fixture.bytes.substr(0, cut)};
        bom_match_data d = stale;
        EXPECT_LT(ReadBomUserSection(d, &s), 4u);
        // With no bytes at all, the old flags stay; a single byte is enough to replace them.
        EXPECT_EQ(d.flags, cut > 0 ? full.flags : stale.flags);
        const auto prefix = [cut](const auto& list, const std::vector<std::size_t>& ends) {
            return std::vector(list.begin(), list.begin() + static_cast<long>(items_before(ends, cut)));
        };
        // The lists are emptied even when their count is cut off: at cut 0 the stale number 99
        // must be gone. So lists never keep old items, unlike the flags and the closing values.
        EXPECT_EQ(d.ints, prefix(full.ints, fixture.int_ends));
        EXPECT_EQ(d.groups, prefix(full.groups, fixture.group_ends));
        EXPECT_EQ(d.rows, prefix(full.rows, fixture.row_ends));
        // The closing values are taken over together or not at all: a cut inside their 32 bytes,
        // even after three whole doubles, leaves the old ones in place.
        EXPECT_EQ(d.values, stale.values);
    }
}

// A damaged count or length with 8 bytes left: a few reads, no large
// allocation, no long loop.
TEST_F(BomUserSection, HugeCountsCostOnlyTheBytesThatArePresent) {
    const std::string huge = le_bytes(int32_t{INT_MAX});
    const std::string none = le_bytes(int32_t{0});
    const std::string one = le_bytes(int32_t{1});
    // Eight zero bytes make two whole numbers for the list of ints, hence the 2 in the first row.
    // Read as a group they give a zero text count and one of its four numbers, which is not a
    // whole group, so nothing is kept.
    const std::string eight(8, '\0');
    struct row { const char* name; std::string bytes; std::size_t ints, groups; };
    const row rows[] = {
        {"int list", "\x01" + huge + eight, 2, 0},
        {"groups", "\x01" + none + huge + eight, 0, 0},
        {"texts of a group", "\x01" + none + one + huge + eight, 0, 0},
        {"text of a group", "\x01" + none + one + one + huge + eight, 0, 0},
        {"rows", "\x01" + none + none + huge + eight, 0, 0},
        {"text of a row", "\x01" + none + none + one + huge + eight, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        memory_stream s{r.bytes};
        bom_match_data d = stale_data();
        EXPECT_EQ(ReadBomUserSection(d, &s), 0u);
        // The bound is what proves the point: a loop that trusted the count of INT_MAX would go on
        // reading long after the bytes ran out.
        EXPECT_LT(s.reads, 10);
        EXPECT_EQ(d.ints.size(), r.ints);
        EXPECT_EQ(d.groups.size(), r.groups);
        EXPECT_TRUE(d.rows.empty());
    }
}

TEST_F(BomUserSection, ProgramWideData) {
    memory_stream s{section_fixture(full_data()).bytes};
    // This overload has no target argument and fills the data that BomMatchData() returns.
    EXPECT_EQ(ReadBomUserSection(&s), 4u);
    EXPECT_EQ(BomMatchData().rows.size(), 3u);
    ClearPlacementRows();
    EXPECT_TRUE(BomMatchData().rows.empty());
    // Clearing the rows must leave the groups of the same data alone.
    EXPECT_EQ(BomMatchData().groups.size(), 2u);
    // The shared data outlives the test, so it is set back to its defaults for whichever test runs
    // next.
    BomMatchData() = bom_match_data{};
}

}  // namespace

// The typed-number rule of the command prompts and the small routines the
// command families share.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "shell/commands/command_routines.h"
#include "shell/commands/typed_number.h"

namespace {

// The whole text must be one decimal number. Blanks and a tab around it are allowed and so is one
// sign, but a unit, a second number, a comma, hexadecimal or a full-width digit gives no value. So
// does 1e999, which is too large for a double and is not turned into infinity.
TEST(TypedNumber, OnlyAWholeNumberReads) {
    struct row {
        const char16_t* text;
        std::optional<double> expected;
    };
    const row rows[] = {
        {u"0.0645", 0.0645}, {u"  5\t", 5.0}, {u"-0.25", -0.25}, {u"+2", 2.0},  {u"1e-3", 0.001},
        {u".5", 0.5},        {u"abc", {}},    {u"5mm", {}},      {u"", {}},     {u"   ", {}},
        {u"1,5", {}},        {u"1e", {}},     {u"inf", {}},      {u"nan", {}},  {u"++2", {}},
        {u"-+2", {}},        {u"5 5", {}},    {u"0x10", {}},     {u"\uFF11", {}}, {u"1e999", {}},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(ReadTypedNumber(rows[i].text), rows[i].expected);
    }
}

TEST(CommandRoutines, FolderOfPath) {
    struct row {
        const char* path;
        const char* folder;
    };
    // The last slash decides, and the folder keeps its separator. A backslash separates only when
    // the path has no slash: "C:\a\b.dova" is cut after "a\", but in "/x/a\b.dova" it belongs to
    // the file name and the folder is "/x/".
    const row rows[] = {
        {"/a/b.dova", "/a/"}, {"b.dova", ""}, {"", ""},          {"C:\\a\\b.dova", "C:\\a\\"},
        {"/", "/"},           {"/a/", "/a/"}, {"/a\\b/c.x", "/a\\b/"},
        {"/x/a\\b.dova", "/x/"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(GetFolderOfPath(r.path), r.folder);
    }
}

TEST(CommandRoutines, TextOutlinesBounds) {
    // With no boxes the bounds stay inside out, the minimum far above the maximum, so a caller can
    // recognise the empty case and any ordinary box replaces all four values.
    const geo_rect none = GetTextOutlinesBounds({});
    EXPECT_EQ(none.x1, 1e200);
    EXPECT_EQ(none.y1, 1e200);
    EXPECT_EQ(none.x2, -1e200);
    EXPECT_EQ(none.y2, -1e200);

    const geo_rect boxes[] = {{1, 2, 3, 4}, {-1, 3, 2, 6}, {0, -5, 7, 0}};
    // Each side is taken on its own: the left edge is the least of 1, -1 and 0, the top value the
    // greatest of 4, 6 and 0.
    const geo_rect all = GetTextOutlinesBounds(boxes);
    EXPECT_EQ(all.x1, -1);
    EXPECT_EQ(all.y1, -5);
    EXPECT_EQ(all.x2, 7);
    EXPECT_EQ(all.y2, 6);
}

TEST(CommandRoutines, ResetZeroesEveryFieldAndKeepsStorage) {
    tool_work_record r;
    // Every byte of the plain fields set, the vectors filled.
    r.flag_a = r.flag_b = r.flag_c = 0xFF;
    std::memset(r.name, 'x', sizeof r.name);
    std::memset(r.tail, 0xAB, sizeof r.tail);
    r.value_a = r.value_b = r.value_c = r.value_d = -1;
    r.count_a = r.count_b = r.count_c = -1;
    r.points_a.assign(10, geo_point{1, 2});
    r.points_b.assign(3, geo_point{3, 4});
    // The capacity is noted before the reset: Reset must empty the points but keep their storage
    // for the next use, whereas Release gives it back.
    const std::size_t kept = r.points_a.capacity();

    tool_work_record& same = r.Reset();
    EXPECT_EQ(&same, &r);
    const tool_work_record zero;
    EXPECT_EQ(std::memcmp(r.name, zero.name, sizeof r.name), 0);
    EXPECT_EQ(std::memcmp(r.tail, zero.tail, sizeof r.tail), 0);
    EXPECT_EQ(std::tie(r.flag_a, r.flag_b, r.flag_c), std::tie(zero.flag_a, zero.flag_b, zero.flag_c));
    EXPECT_EQ(std::tie(r.value_a, r.value_b, r.value_c, r.value_d),
              std::tie(zero.value_a, zero.value_b, zero.value_c, zero.value_d));
    EXPECT_EQ(std::tie(r.count_a, r.count_b, r.count_c), std::tie(zero.count_a, zero.count_b, zero.count_c));
    EXPECT_TRUE(r.points_a.empty());
    EXPECT_TRUE(r.points_b.empty());
    EXPECT_EQ(r.points_a.capacity(), kept);
    static_assert(sizeof r.name == 96);

    r.Release();
    EXPECT_EQ(r.points_a.capacity(), 0u);
    EXPECT_EQ(r.points_b.capacity(), 0u);
}

}  // namespace

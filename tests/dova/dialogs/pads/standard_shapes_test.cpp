/*
 * Checks how the pad shapes are read from a sectioned text file and put in the user's order. The
 * parsing steps are first tested on strings: value lists, then sections with their entries, then
 * the binary order list merged with the default order. The last two tests load from disk, once
 * from generated files and once from the shipped one, and compare the shape file before and after.
 * The first section is read but not listed, so 17 sections give 16 entries.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/pads/standard_shapes.h"
#include "dynlib/dynlib.h"
#include "fs/fs.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Each section needs a name that is not empty, since an empty one ends the reading. The count
// includes the unlisted first section: 17 sections fill 16 rows.
std::string sections(int count) {
    std::string t;
    for (int n = 1; n <= count; ++n)
        t += "[shape" + std::to_string(n) + "]\r\nname=s" + std::to_string(n) + "\r\nl1name=line1\r\nl1shape=" +
             std::to_string(n) + ",0,10,10\r\n";
    return t;
}

// Packs each value into four bytes, lowest first: 5 becomes 05 00 00 00. The unsigned cast makes
// the shift well defined as bit selection for negative values too, so -2 becomes FE FF FF FF.
std::string int32s(std::initializer_list<int32_t> values) {
    std::string bytes;
    for (const int32_t v : values)
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(static_cast<uint32_t>(v) >> (8 * i)));
    return bytes;
}

// An empty item between two values counts as 0, but a leading comma ends the list after a single
// 0, so the 5 in ",5" is lost. Trailing text after a number is ignored, and a number too large for
// 32 bits stops at INT32_MAX.
TEST(StandardShapeTable, ValueLists) {
    const struct {
        const char* text;
        std::vector<int32_t> values;
    } rows[] = {
        {"10,20,,30", {10, 20, 0, 30}},
        {"", {0}},
        {",5", {0}},
        {" -7x, +3", {-7, 3}},
        {"-1,0,0,100,100,100,50,0,50", {-1, 0, 0, 100, 100, 100, 50, 0, 50}},
        {"99999999999", {INT32_MAX}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(ParseShapeValues(r.text), r.values);
    }
}

TEST(StandardShapeTable, SectionsEntriesAndLabels) {
    const std::string text =
        "[shape1]\nname=zero\n"
        "[shape2]\nname=one\nflgstr=Pad\nw=12\nh=200\n"
        "l1name=line1\nl1shape=10,10,100,10,100\n"
        "l2name=flg\n"
        "l3name=a\nl3shape=20,30\n"
        "l4name=line2\nl4shape=-1,0,0,100,100,100,50,0,50\n"
        "l5name=bb\nl5shape=1,2\n"
        "l6name=c\nl6shape=1,2,3\n"
        "l8name=line3\nl8shape=1,1,2,2\n"
        "[shape3]\nname=\n"
        "[shape4]\nname=never\n";
    const std::vector<StandardShape> shapes = ReadShapeFile(text);
    // The empty name of shape3 ends the reading, so shape4 is not reached although it has a name.
    ASSERT_EQ(shapes.size(), 2u);
    const StandardShape& s = shapes[1];
    // The kind is the zero-based place in the file, so the section numbered 2 has kind 1.
    EXPECT_EQ(s.kind, 1);
    EXPECT_EQ(s.flag_text, u"Pad");
    EXPECT_EQ(s.width, shape_canvas_min);
    EXPECT_EQ(s.height, 200);
    ASSERT_EQ(s.outline.size(), 1u);
    EXPECT_EQ(s.outline[0], (std::vector<int32_t>{10, 10, 100, 10, 100}));
    // A label takes a one-letter name and two values: bb fails by its name, c by its three values.
    ASSERT_EQ(s.labels.size(), 1u);
    EXPECT_EQ(s.labels[0].letter, 'a');
    EXPECT_EQ(s.labels[0].x, 20);
    EXPECT_EQ(s.labels[0].y, 30);
    ASSERT_EQ(s.markings.size(), 1u);  // line3 follows an empty entry name: never read
    EXPECT_EQ(shapes[0].width, shape_canvas_min);
}

TEST(StandardShapeTable, UserOrder) {
    const struct {
        const char* name;
        std::string order;
        std::vector<int32_t> rows;
    } cases[] = {
        {"no order file", "", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"repeats, zero, negative and too large dropped", int32s({5, 3, 5, 0, -2, 99}),
         {5, 3, 1, 2, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"a short last value read with zeros", int32s({7}) + std::string("\x02\x00", 2),
         {7, 2, 1, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    };
    // With 17 positions the valid kinds are 1 to 16. The usable values of the order file come
    // first, and the remaining kinds follow in rising order.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UserShapeOrder(ReadShapeOrder(c.order), 17), c.rows);
    }
    // Only the first 100 values are read.
    std::string long_order(400, '\0');
    // The 400 zero bytes use up all 100 values and zeros are dropped, so a 4 in the result would
    // mean reading went too far.
    long_order += int32s({4});
    EXPECT_TRUE(ReadShapeOrder(long_order).empty());
}

TEST(StandardShapeTable, LoadsOnceAndWritesNothing) {
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    const fs::path shape_file = folder.path() / "shape.bn";
    const fs::path order_file = folder.path() / "userfiles" / "init_shape_order.dll";
    const std::string text = sections(17);
    ASSERT_TRUE(dova::platform::save_file_atomically(shape_file, text));
    fs::create_directories(order_file.parent_path());
    ASSERT_TRUE(dova::platform::save_file_atomically(order_file, int32s({5, 3})));

    StandardShapeTable table;
    table.Load(shape_file, order_file);
    EXPECT_EQ(table.by_position.size(), 17u);
    ASSERT_EQ(table.entries.size(), 16u);
    EXPECT_EQ(table.entries[0].kind, 5);
    EXPECT_EQ(table.entries[1].kind, 3);
    EXPECT_EQ(dova::platform::read_file(shape_file), text);

    // Reading the file again would leave two entries from three sections; 16 shows that a filled
    // table is kept.
    ASSERT_TRUE(dova::platform::save_file_atomically(shape_file, sections(3)));
    table.Load(shape_file, order_file);
    EXPECT_EQ(table.entries.size(), 16u);

    EXPECT_EQ(FindStandardShapeRow(table, 3), 1);
    // Kind 40 is not in the table and gets the row of kind 2, which is row 3 in the order 5, 3, 1,
    // 2.
    EXPECT_EQ(FindStandardShapeRow(table, 40), FindStandardShapeRow(table, 2));
    StandardShapeTable empty;
    empty.Load(folder.path() / "missing.bn", order_file);
    EXPECT_TRUE(empty.empty());
    EXPECT_FALSE(fs::exists(folder.path() / "missing.bn"));
    EXPECT_EQ(FindStandardShapeRow(empty, 2), -1);
}

// The file the program ships: 16 shapes after the unlisted first, each
// with an outline and the letters of the values its kind reads.
TEST(StandardShapeTable, ShippedFile) {
    const fs::path shipped = dova::platform::program_folder() / "shape.bn";
    const std::optional<std::string> before = dova::platform::read_file(shipped);
    // Two failed reads would compare equal below, so the first one must have succeeded.
    ASSERT_TRUE(before) << shipped;
    StandardShapeTable table;
    table.Load(shipped, dova::platform::program_folder() / "no-order-file");
    EXPECT_EQ(dova::platform::read_file(shipped), before);
    ASSERT_EQ(table.by_position.size(), 17u);
    ASSERT_EQ(table.entries.size(), 16u);
    const char* letters[17] = {"",    "wh",   "wh",   "wh",     "whx",    "whx", "whxy", "whx", "whx",
                               "whx", "whxy", "whxy", "whxy", "whxyab", "whxyab", "whxy", "whx"};
    for (const StandardShape& s : table.entries) {
        SCOPED_TRACE(s.kind);
        EXPECT_FALSE(s.flag_text.empty());
        EXPECT_FALSE(s.outline.empty());
        std::string shown;
        // Asking for the letters in a fixed order makes the result independent of the order of the
        // labels in the file.
        for (const char c : std::string("whxyab"))
            if (s.has_label(c)) shown += c;
        EXPECT_EQ(shown, letters[s.kind]);
    }
}

}  // namespace

/*
 * Checks the list of shape library files in a folder and the helper functions for library names.
 * The list tests share a fixture that gives each test its own empty folder; they put files there,
 * fill the list and compare both the names and the files on disk. The list is filled once and
 * keeps its names until it is reset, so the order of making files, listing and resetting matters.
 * The name tests are plain tables that touch no files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/pads/shape_libraries.h"
#include "fs/fs.h"
#include "test_support.h"

namespace fs = std::filesystem;
using names = std::vector<std::u16string>;

namespace {

class ShapeLibraries : public testing::Test {
protected:
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    // Built from folder, so it must stay declared after it: members are initialised in declaration
    // order.
    fs::path libs = folder.path() / "userfiles";
    void SetUp() override { fs::create_directories(libs); }
    void make(const std::string& file, const std::string& bytes = "") {
        ASSERT_TRUE(dova::platform::save_file_atomically(libs / file, bytes));
    }
};

TEST_F(ShapeLibraries, AnEmptyFolderGetsTheDefaultLibrary) {
    ShapeLibraryList list(libs);
    list.ListShapeLibraries();
    EXPECT_EQ(list.names(), names{u"defaultlib"});
    EXPECT_EQ(dova::platform::read_file(libs / "defaultlib.gsp"), "");
}

TEST_F(ShapeLibraries, ListedSortedAndReadOnce) {
    make("b.gsp");
    make("a.gsp");
    // Of these entries only a.gsp and b.gsp count: the extension must match in case and come last,
    // a bare .gsp has no name in front of it, and a directory is not a library.
    make("c.GSP");
    make("x.gsp.bak");
    make(".gsp");
    fs::create_directories(libs / "dir.gsp");
    ShapeLibraryList list(libs);
    list.ListShapeLibraries();
    EXPECT_EQ(list.names(), (names{u"a", u"b"}));
    EXPECT_FALSE(fs::exists(libs / "defaultlib.gsp"));

    make("aa.gsp");
    // The second call does not read the folder again, so aa appears only after Reset.
    list.ListShapeLibraries();
    EXPECT_EQ(list.names(), (names{u"a", u"b"}));
    list.Reset();
    list.ListShapeLibraries();
    EXPECT_EQ(list.names(), (names{u"a", u"aa", u"b"}));
}

TEST_F(ShapeLibraries, AddingNames) {
    make("a.gsp", "PART a");
    make("b.gsp");
    ShapeLibraryList list(libs);
    list.ListShapeLibraries();
    EXPECT_EQ(list.AddShapeLibrary(u"a"), 0);
    EXPECT_EQ(dova::platform::read_file(libs / "a.gsp"), "PART a");
    // The answer is the position in the sorted list: ab lands between a and b, at 1. A name
    // already listed gives its existing position and leaves the file's bytes alone.
    EXPECT_EQ(list.AddShapeLibrary(u"ab"), 1);
    EXPECT_EQ(list.names(), (names{u"a", u"ab", u"b"}));
    EXPECT_EQ(dova::platform::read_file(libs / "ab.gsp"), "");
    EXPECT_EQ(list.AddShapeLibrary(u"A"), 0);  // exact comparison: a second entry
    EXPECT_EQ(list.names().size(), 4u);
    // A library added to the folder after the list was filled keeps its content.
    make("late.gsp", "PART late\r\n");
    EXPECT_GE(list.AddShapeLibrary(u"late"), 0);
    EXPECT_EQ(dova::platform::read_file(libs / "late.gsp"), "PART late\r\n");
    // A refused name is neither listed nor made.
    EXPECT_EQ(list.AddShapeLibrary(u"../escape"), -1);
    // The five are A, a, ab, b and late.
    EXPECT_EQ(list.names().size(), 5u);
    EXPECT_FALSE(fs::exists(folder.path() / "escape.gsp"));
}

TEST_F(ShapeLibraries, CollationWithCodePointTies) {
    make("b.gsp");
    make("B.gsp");
    make("a.gsp");
    // Case-blind collation: ties between b and B go by code point.
    ShapeLibraryList list(libs, [](const std::u16string& x, const std::u16string& y) {
        // Looking at the first character is enough for these one-letter names. For b and B the
        // difference is 0, so the list must break the tie itself: B is U+0042 and comes before b,
        // U+0062.
        return std::tolower(x[0]) - std::tolower(y[0]);
    });
    list.ListShapeLibraries();
    EXPECT_EQ(list.names(), (names{u"a", u"B", u"b"}));
}

TEST(LibraryNames, Validator) {
    // The limit counts UTF-8 bytes, not characters: 64 letters x just fit, while a Chinese
    // character takes three bytes, so 33 of them make 66 and are refused.
    const std::u16string longest(64, u'x');
    const struct {
        const char* name;
        std::u16string text;
        library_name_check result;
    } rows[] = {
        {"plain", u"my lib-2_b.v1", library_name_check::ok},
        {"Chinese", u"\u5e93\u4e00", library_name_check::ok},
        {"64 bytes", longest, library_name_check::ok},
        {"65 bytes", longest + u"x", library_name_check::too_long},
        {"33 Chinese characters are 66 bytes", std::u16string(33, u'\u5e93'), library_name_check::too_long},
        {"empty", u"", library_name_check::empty},
        {"slash", u"a/b", library_name_check::bad_character},
        {"backslash", u"a\\b", library_name_check::bad_character},
        {"colon", u"a:b", library_name_check::bad_character},
        {"emoji", u"a\U0001F600", library_name_check::bad_character},
        {"lone surrogate", std::u16string(1, char16_t(0xD800)), library_name_check::bad_character},
        {"control", u"a\nb", library_name_check::bad_character},
        {"leading dot", u".hidden", library_name_check::leading_dot},
        {"dot dot", u"a..b", library_name_check::dot_dot},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(CheckLibraryName(r.text), r.result);
    }
}

TEST(LibraryNames, NextNumberedName) {
    const struct {
        std::u16string in, out;
    } rows[] = {
        {u"NEWPT", u"NEWPT1"},  {u"NEWPT9", u"NEWPT10"}, {u"A007", u"A8"},  {u"123", u"124"},
        {u"IC-5", u"IC-6"},     {u"", u"1"},             {u"A0", u"A1"},  {u"\u5e939", u"\u5e9310"},
        {u"P9999999999999999999999999", u"P10000000000000000000000000"},
        {u"2147483647", u"2147483648"},
    };
    // The digits at the end are counted up as text, so a carry may add a digit and the number may
    // outgrow any integer type. Leading zeros are lost (A007 gives A8), and a name without digits
    // at its end gets a 1.
    for (const auto& r : rows) EXPECT_EQ(NextNumberedName(r.in), r.out);
}

}  // namespace

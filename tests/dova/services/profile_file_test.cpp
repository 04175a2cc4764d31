/*
 * Checks lookup by section and key in ini text, and the calls that read a value from such a file
 * and store the default when the key is absent. The tests of profile_value and profile_with_value
 * work on strings alone. The fixture's tests run on a file in a fresh temporary folder and compare
 * what is on disk afterwards. As IniReadStringA and IniReadIntA can write, the order of calls
 * inside a test matters: a later read sees the default that an earlier one stored.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "fs/fs.h"
#include "services/profile_file.h"
#include "test_support.h"

namespace fs = std::filesystem;
using dova::platform::read_file;
using dova::platform::save_file_atomically;
using dova::services::profile_value;

namespace {

TEST(ProfileFile, ValuesByThePrivateProfileRules) {
    // "name" stands twice in [SHAPE1], and the first row expects "abc", so the first line wins
    // over "second". CRLF and LF line ends are mixed on purpose.
    const std::string text =
        "; shapes\r\n"
        "[SHAPE1]\r\n"
        "name = \"abc\"\r\n"
        "  W=  12  \r\n"
        "single='x'\r\n"
        "half=\"x\r\n"
        "name=second\r\n"
        "[ Other ]\n"
        "only=here\n"
        "[\xB2\xE3]\n"
        "k=gbk\n";
    // The value is optional so that a missing key (nullopt) stays distinct from a key with empty
    // text.
    struct row { const char* name; const char* section; const char* key; std::optional<std::string> value; };
    const row rows[] = {
        {"quotes dropped, case ignored", "shape1", "Name", "abc"},
        {"blanks around key and value", "SHAPE1", "w", "12"},
        {"single quotes", "SHAPE1", "single", "x"},
        {"unmatched quote kept", "SHAPE1", "half", "\"x"},
        {"section name trimmed", "other", "ONLY", "here"},
        {"key of another section", "SHAPE1", "only", std::nullopt},
        {"missing section", "SHAPE2", "name", std::nullopt},
        // 0xB2 0x43 differs from 0xB2 0xE3 and its second byte is no letter.
        {"code page 936 section", "\xB2\xE3", "K", "gbk"},
        {"other code page 936 name", "\xB2\x43", "k", std::nullopt},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(profile_value(text, r.section, r.key), r.value);
    }
}

class ProfileFileWrite : public testing::Test {
protected:
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    fs::path file = folder.path() / "shape.bn";
    std::string on_disk() const { return read_file(file).value_or("<missing>"); }
    // Identifies the file itself rather than its content: a file swapped for a new one with equal
    // bytes shows another number. 0 means that stat failed.
    ino_t inode() const {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
    }
};

TEST_F(ProfileFileWrite, FoundValueLeavesTheFileUntouched) {
    ASSERT_TRUE(save_file_atomically(file, "[SHAPE1]\r\nname = \"abc\"\r\nw=05\r\n"));
    const ino_t before = inode();
    EXPECT_EQ(IniReadStringA(file, "SHAPE1", "Name", "abc"), "abc");
    EXPECT_EQ(IniReadStringA(file, "SHAPE1", "name", "other"), "abc");
    // "05" reads as 5 and equals the default, yet the text must stay "05" and not be normalised to
    // "5".
    EXPECT_EQ(IniReadIntA(file, "shape1", "W", 5), 5);
    EXPECT_EQ(on_disk(), "[SHAPE1]\r\nname = \"abc\"\r\nw=05\r\n");
    EXPECT_EQ(inode(), before);  // not even rewritten with the same bytes
}

TEST_F(ProfileFileWrite, MissingKeyIsAddedKeepingEveryOtherByte) {
    const std::string original =
        "; list of shapes\n"
        "[shape1]\n"
        "name=a  \n"
        "\n"
        "[shape2]\n"
        "name=b";
    ASSERT_TRUE(save_file_atomically(file, original));
    // An empty default is stored as well, as "flgstr=". It goes below the last filled line of
    // [shape1], before the blank line that parts the sections.
    EXPECT_EQ(IniReadStringA(file, "SHAPE1", "flgstr", ""), "");
    // "name=b" has no line end, so one is added before "w=0"; otherwise the two would run
    // together. New lines take the LF that the file already uses.
    EXPECT_EQ(IniReadIntA(file, "shape2", "w", 0), 0);
    EXPECT_EQ(IniReadStringA(file, "shape3", "name", "c"), "c");
    EXPECT_EQ(on_disk(),
              "; list of shapes\n"
              "[shape1]\n"
              "name=a  \n"
              "flgstr=\n"
              "\n"
              "[shape2]\n"
              "name=b\n"
              "w=0\n"
              "[shape3]\n"
              "name=c\n");
}

// A header ending in a lone CR is a header; a key added below it reads back.
TEST_F(ProfileFileWrite, HeaderEndingInALoneCrIsTheHeaderItIs) {
    // With no LF in the text, a reader that ignored CR would see one single line and miss
    // [shape2].
    ASSERT_TRUE(save_file_atomically(file, "[shape1]\rname=a\r[shape2]\r"));
    EXPECT_EQ(profile_value(on_disk(), "shape1", "name"), "a");
    EXPECT_EQ(IniReadStringA(file, "shape2", "w", "5"), "5");
    // This key goes into the middle of the file, after the read above has already added to the
    // last section. The nullopt check below proves that it did not land in [shape2].
    EXPECT_EQ(IniReadStringA(file, "shape1", "h", "6"), "6");
    const std::string text = on_disk();
    EXPECT_EQ(profile_value(text, "shape1", "name"), "a");
    EXPECT_EQ(profile_value(text, "shape1", "h"), "6");
    EXPECT_EQ(profile_value(text, "shape2", "w"), "5");
    EXPECT_EQ(profile_value(text, "shape2", "h"), std::nullopt);
}

TEST_F(ProfileFileWrite, MissingFileIsCreated) {
    EXPECT_EQ(IniReadIntA(file, "shape1", "h", 7), 7);
    EXPECT_EQ(on_disk(), "[shape1]\r\nh=7\r\n");
    // The 7 stored by the first read wins over the new default 9.
    EXPECT_EQ(IniReadIntA(file, "shape1", "h", 9), 7);
    ASSERT_TRUE(save_file_atomically(file, "[shape1]\r\nh=12abc\r\n"));
    // Leading digits make the number: "12abc" gives 12.
    EXPECT_EQ(IniReadIntA(file, "shape1", "h", 9), 12);
}

TEST_F(ProfileFileWrite, NothingIsWrittenThatWouldBreakLines) {
    // The caller still gets its default, but nothing is stored: written as "k=a\nb", the "b" would
    // become a line of its own.
    EXPECT_EQ(IniReadStringA(file, "s", "k", "a\nb"), "a\nb");
    EXPECT_FALSE(fs::exists(file));
    // A folder in place of the file: read fails, nothing replaces it.
    fs::create_directory(file);
    EXPECT_EQ(IniReadStringA(file, "s", "k", "d"), "d");
    EXPECT_TRUE(fs::is_directory(file));
}

}  // namespace

TEST(ProfileFile, AWriteRewritesTheKeyLineOrAddsIt) {
    using dova::services::profile_with_value;
    struct row {
        const char* name;
        std::string text;
        std::string expected;
    };
    // Each row sets key "a" of section "S" to 9. The whole line is rewritten, so "  A = \"1\"  "
    // becomes "a=9" with its blanks, quotes and capital gone. Of two equal keys only the first
    // changes, the one a lookup would find.
    const row rows[] = {
        {"replaced in place, line end kept", "[S]\r\na=1\r\nb=2\r\n", "[S]\r\na=9\r\nb=2\r\n"},
        {"any case, blanks around", "[s]\n  A = \"1\"  \nb=2", "[s]\na=9\nb=2"},
        {"first of two", "[S]\na=1\na=2\n", "[S]\na=9\na=2\n"},
        {"other section untouched", "[T]\na=1\n[S]\nb=2\n", "[T]\na=1\n[S]\nb=2\na=9\n"},
        {"last line without end", "[S]\na=1", "[S]\na=9"},
        {"no section", "", "[S]\r\na=9\r\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(profile_with_value(r.text, "S", "a", "9"), r.expected);
    }
}

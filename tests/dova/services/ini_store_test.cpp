/*
 * Checks the settings store from file bytes to memory and back. Most cases load a file with known
 * bytes, read or write through the store, and compare the exact bytes left on disk. A write saves
 * at once unless a batch is open, and a typed read whose value is missing or empty stores its
 * default, so reads can save too. Saving rewrites the whole file sorted by section and key; a
 * loaded file also gains the unnamed section, written as "[]". Tests replace the writer to count
 * saves or to make them fail.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "fs/fs.h"
#include "services/ini_store.h"
#include "test_support.h"

namespace fs = std::filesystem;
using dova::platform::read_file;
using dova::platform::save_file_atomically;

namespace {

// The bytes of a literal, zero bytes included.
template <std::size_t N>
std::string raw(const char (&bytes)[N]) {
    // N counts the literal's closing zero, which N - 1 drops; zero bytes inside the literal stay
    // because the length is explicit.
    return std::string(bytes, N - 1);
}

class IniStore : public testing::Test {
protected:
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    fs::path file = folder.path() / "env_dova.ini";

    // A store over the file with the given bytes.
    CIni load(const std::string& bytes) {
        EXPECT_TRUE(save_file_atomically(file, bytes));
        CIni ini;
        EXPECT_TRUE(ini.Load(file));
        return ini;
    }
    // The placeholder makes a missing file differ from an empty one in a failed comparison.
    std::string on_disk() const { return read_file(file).value_or("<missing>"); }
    // The replacement writer still writes the file, so a test can check both the count and the
    // bytes. It holds a reference to saves, which must outlive the store's use of this writer.
    static void count_saves(CIni& ini, int& saves) {
        ini.SetWriter([&saves](const fs::path& path, std::string_view bytes) {
            ++saves;
            return save_file_atomically(path, bytes);
        });
    }
};

TEST_F(IniStore, RepeatedSectionReplacesTheEarlierBlock) {
    // The key before any header lands in the unnamed section. The second [S] starts afresh, so b=2
    // is lost and not merged with c=3.
    CIni ini = load("a=1\r\n[S]\r\nb=2\r\n[S]\r\nc=3\r\n");
    EXPECT_TRUE(ini.Save());
    EXPECT_EQ(on_disk(), "[]\r\na=1\r\n[S]\r\nc=3\r\n");
}

TEST_F(IniStore, LinesOfAnyLengthAndEitherLineEnd) {
    const std::string long_value(10000, 'x');
    CIni ini = load("; comment\n\n[B]\nz=1\ny=" + long_value + "\r\n[A]\r\nk=v\n");
    EXPECT_EQ(ini.GetString("B", "y", ""), long_value);
    EXPECT_TRUE(ini.Save());
    // Sorted by name, comments and blank lines gone, CR LF throughout.
    EXPECT_EQ(on_disk(), "[]\r\n[A]\r\nk=v\r\n[B]\r\ny=" + long_value + "\r\nz=1\r\n");
}

// A lone CR ends a line as LF and CR LF do: the header before it is the
// header it is, the key after it belongs to it, and a setting written into
// such a file reads back, from the store and from the saved file.
TEST_F(IniStore, HeaderEndingInALoneCrIsTheHeaderItIs) {
    CIni ini = load("[A]\rk=1\r[B]\r\nm=2\n[C]\r");
    EXPECT_EQ(ini.GetString("A", "k", "none"), "1");
    EXPECT_EQ(ini.GetString("B", "m", "none"), "2");
    ASSERT_TRUE(ini.WriteString("C", "n", "3"));
    ASSERT_TRUE(ini.WriteString("A", "k", "4"));
    CIni again;
    ASSERT_TRUE(again.Load(file));
    EXPECT_EQ(again.GetString("C", "n", "none"), "3");
    EXPECT_EQ(again.GetString("A", "k", "none"), "4");
    EXPECT_EQ(again.GetString("B", "m", "none"), "2");
}

TEST_F(IniStore, BlanksBelongToKeyAndValue) {
    CIni ini = load("[S]\r\nkey = 5\r\n");
    // The key is "key " with its blank and the value is " 5"; the number reader skips the leading
    // blank. Asking for "key" therefore misses, stores the default 7 and leaves two separate
    // entries.
    EXPECT_EQ(ini.GetInt("S", "key ", 7), 5);
    EXPECT_EQ(on_disk(), "[S]\r\nkey = 5\r\n");  // found: nothing written
    EXPECT_EQ(ini.GetInt("S", "key", 7), 7);
    EXPECT_EQ(on_disk(), "[]\r\n[S]\r\nkey=7\r\nkey = 5\r\n");
}

TEST_F(IniStore, MissingOrEmptyValueStoresTheDefaultAtEveryRead) {
    CIni ini = load("[S]\r\nempty=\r\n");
    int saves = 0;
    count_saves(ini, saves);
    // Storing an empty default leaves the value empty, so the next read finds it missing again and
    // saves again. The second save counts although the bytes did not change.
    EXPECT_EQ(ini.GetString("S", "empty", ""), "");
    EXPECT_EQ(ini.GetString("S", "empty", ""), "");
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(ini.GetInt("S", "n", 42), 42);
    EXPECT_EQ(ini.GetDouble("T", "d", 0.25), 0.25);
    EXPECT_EQ(saves, 4);
    EXPECT_EQ(on_disk(), "[]\r\n[S]\r\nempty=\r\nn=42\r\n[T]\r\nd=0.25\r\n");
}

TEST_F(IniStore, NumbersReadTheirLeadingPart) {
    CIni ini = load("[S]\r\na=12abc\r\nb=letters\r\nc=  -3.5e1mm\r\n");
    EXPECT_EQ(ini.GetInt("S", "a", 9), 12);
    // Text without a leading number reads as 0, not as the default 9: the default is for missing
    // or empty values.
    EXPECT_EQ(ini.GetInt("S", "b", 9), 0);
    EXPECT_EQ(ini.GetDouble("S", "c", 9.0), -35.0);
    EXPECT_EQ(ini.GetIntValue("S", "a", 9), 12);
    // Not a number is still a value: it stays.
    EXPECT_EQ(ini.Lookup("S", "b"), "letters");
}

TEST_F(IniStore, DoublesReadBackBitIdentical) {
    CIni ini = load("[S]\r\nold=0.000787\r\n");
    const double mil_in_inch = 0.0007874015748031497;
    const double micron_tenth = 3.937007874015748e-06;
    EXPECT_EQ(ini.GetDouble("S", "grid", mil_in_inch), mil_in_inch);
    EXPECT_TRUE(ini.WriteDouble("S", "step", micron_tenth));
    CIni again;
    ASSERT_TRUE(again.Load(file));
    EXPECT_EQ(again.GetDouble("S", "grid", 1.0), mil_in_inch);
    EXPECT_EQ(again.GetDouble("S", "step", 1.0), micron_tenth);
    EXPECT_EQ(again.GetDouble("S", "old", 1.0), 0.000787);  // files written before read the same
}

TEST_F(IniStore, SectionLineOnlyWhenBracketComesBeforeEquals) {
    CIni ini = load("x[a]y\r\nk=1\r\n[Layers]\r\nname=[new]Layer_4\r\n");
    // A header is recognised even with text around its brackets, and the name joins the pieces
    // without them: "x[a]y" becomes "xay". In the name line the equals sign comes first, so the
    // brackets are part of the value.
    EXPECT_EQ(ini.Lookup("xay", "k"), "1");
    EXPECT_EQ(ini.Lookup("Layers", "name"), "[new]Layer_4");

    // Each value holds brackets or an equals sign that could be misread as structure on reload.
    // Comparing all sections afterwards catches a value that opened a section or was split at the
    // wrong sign.
    const char* values[] = {"[new]Layer_4", "/b/[rev A]/x.dova", "x[a]y", "a=b", "]["};
    int n = 0;
    for (const char* v : values) EXPECT_TRUE(ini.WriteString("Recent", "file" + std::to_string(n++), v));
    EXPECT_TRUE(ini.WriteString("Recent", "after", "kept in Recent"));
    CIni again;
    ASSERT_TRUE(again.Load(file));
    EXPECT_EQ(again.Sections(), ini.Sections());
}

TEST_F(IniStore, LineBreaksAreRefused) {
    CIni ini = load("[S]\r\nk=v\r\n");
    const std::string before = on_disk();
    EXPECT_FALSE(ini.WriteString("S", "k", "line\n[Evil]"));
    EXPECT_FALSE(ini.WriteString("S", "k\r", "v"));
    EXPECT_FALSE(ini.WriteInt("S\n", "k", 1));
    // The caller still gets its default, but storing it would break the line structure, so neither
    // memory nor file changes.
    EXPECT_EQ(ini.GetString("S", "new", "a\r\nb"), "a\r\nb");  // the default, not stored
    EXPECT_EQ(ini.Lookup("S", "k"), "v");
    EXPECT_FALSE(ini.Lookup("S", "new"));
    EXPECT_EQ(on_disk(), before);
}

TEST_F(IniStore, FailedSaveKeepsTheOldFile) {
    CIni ini = load("[S]\r\nk=old\r\n");
    const std::string before = on_disk();
    // The write breaks off half way, as on a full disk.
    ini.SetWriter([](const fs::path& path, std::string_view bytes) {
        // The file object is dropped without a commit, so the half-written bytes must not reach
        // the real path.
        dova::platform::atomic_file out(path);
        std::fwrite(bytes.data(), 1, bytes.size() / 2, out.stream());
        return false;
    });
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ini.WriteString("S", "k", "new"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "save  error open file " + file.string() + "\r\n");
    EXPECT_EQ(on_disk(), before);
    // Exactly one entry in the folder shows that no temporary file was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST_F(IniStore, SaveIntoAMissingFolder) {
    CIni ini;
    const fs::path deep = folder.path() / "userfiles" / "env_dova.ini";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ini.Load(folder.path()));  // a folder is no file
    // The failed load still sets the path: the writes below go to this file.
    EXPECT_FALSE(ini.Load(deep));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("read  open inifile " + deep.string() + " error!\n"),
              std::string::npos);
    EXPECT_FALSE(ini.WriteInt("S", "k", 1));  // no folder, no file
    ini.SetMakeFolderOnSave(true);
    EXPECT_TRUE(ini.WriteInt("S", "k", 2));
    // No "[]" line here, unlike after a successful load: nothing was parsed, so the unnamed
    // section was never created.
    EXPECT_EQ(read_file(deep), "[S]\r\nk=2\r\n");
}

TEST_F(IniStore, ReloadTakesTheFileReplacedOnDisk) {
    CIni ini = load("[S]\r\na=1\r\n");
    ASSERT_TRUE(save_file_atomically(file, "[S]\r\na=2\r\nb=3\r\n"));  // a download replaced it
    EXPECT_TRUE(ini.Reload());
    // The default 0 would show up if the reload had lost the key. The write that follows must keep
    // b=3, which only the replaced file held.
    EXPECT_EQ(ini.GetInt("S", "a", 0), 2);
    EXPECT_TRUE(ini.WriteInt("S", "c", 4));
    EXPECT_EQ(on_disk(), "[]\r\n[S]\r\na=2\r\nb=3\r\nc=4\r\n");
}

TEST_F(IniStore, BatchSavesOnceAtItsEnd) {
    CIni ini = load("");
    int saves = 0;
    count_saves(ini, saves);
    {
        // Batches nest, and only the end of the outermost one saves. The read of b counts as a
        // change too, because it stores its default.
        ini_batch outer(ini);
        {
            ini_batch inner(ini);
            ini.WriteInt("S", "a", 1);
            ini.GetDouble("S", "b", 2.5);
        }
        EXPECT_EQ(saves, 0);
        ini.WriteString("S", "c", "x");
        EXPECT_EQ(on_disk(), "");
    }
    EXPECT_EQ(saves, 1);
    // The last batch changes nothing, so its end must not save.
    EXPECT_EQ(on_disk(), "[]\r\n[S]\r\na=1\r\nb=2.5\r\nc=x\r\n");
    { ini_batch nothing(ini); }
    EXPECT_EQ(saves, 1);
}

TEST_F(IniStore, SaveLeavesAFileHoldingTheSameBytes) {
    CIni ini = load("[]\r\n[S]\r\na=1\r\n");
    // An atomic save puts a new file in place of the old one, so an unchanged inode shows that no
    // replacement took place.
    const auto inode = [this] {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    const auto first = inode();
    EXPECT_TRUE(ini.WriteInt("S", "a", 1));  // the same bytes: no replace
    EXPECT_EQ(inode(), first);
    // Another writer changed the file: the store's bytes go back.
    ASSERT_TRUE(save_file_atomically(file, "[S]\r\na=7\r\n"));
    // Memory already holds a=1, so the decision to skip a save must compare with the file on disk
    // and not with the store's earlier state.
    EXPECT_TRUE(ini.WriteInt("S", "a", 1));
    EXPECT_EQ(on_disk(), "[]\r\n[S]\r\na=1\r\n");
    EXPECT_TRUE(ini.WriteInt("S", "a", 2));
    EXPECT_EQ(on_disk(), "[]\r\n[S]\r\na=2\r\n");
}

TEST_F(IniStore, RemovedSectionIsGoneFromTheFile) {
    CIni ini = load("[A]\r\nx=1\r\n[S]\r\na=1\r\nb=2\r\n");
    int saves = 0;
    count_saves(ini, saves);
    EXPECT_TRUE(ini.RemoveSection("S"));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(on_disk(), "[]\r\n[A]\r\nx=1\r\n");
    // Lookup is used because it stores no default; a typed read would create the section again.
    EXPECT_FALSE(ini.Lookup("S", "a"));
    EXPECT_TRUE(ini.RemoveSection("S"));  // already gone: nothing written
    EXPECT_EQ(saves, 1);
}

TEST(IniStoreUtf16, ReadsWithOrWithoutMarkAndSavesWithIt) {
    const auto folder = dova::test::make_test_folder();
    const fs::path file = folder.path() / "english.ini";
    // "[S]\nk=层\r\nj=v" without a byte-order mark and with an odd last byte.
    const std::string bytes = raw("[\0S\0]\0\n\0k\0=\0\x42\x5C\r\0\n\0j\0=\0v\0\x01");
    ASSERT_TRUE(save_file_atomically(file, bytes));
    CIni_utf8 ini;
    ASSERT_TRUE(ini.Load(file));
    // The character is U+5C42, stored low byte first as 42 5C. The odd byte at the end forms no
    // whole unit and is dropped, so j reads as plain "v".
    EXPECT_EQ(ini.GetString(u"S", u"k", u""), u"层");
    EXPECT_EQ(ini.GetString(u"S", u"j", u""), u"v");
    EXPECT_TRUE(ini.WriteString(u"S", u"\uFF21", u"x"));  // fullwidth A sorts after ASCII
    EXPECT_EQ(read_file(file), raw("\xFF\xFE[\0]\0\r\0\n\0[\0S\0]\0\r\0\n\0j\0=\0v\0\r\0\n\0"
                                   "k\0=\0\x42\x5C\r\0\n\0\x21\xFF=\0x\0\r\0\n\0"));
    CIni_utf8 again;
    ASSERT_TRUE(again.Load(file));
    EXPECT_EQ(again.Sections(), ini.Sections());
    EXPECT_EQ(again.GetInt(u"S", u"n", 3), 3);
    // The differing default 0 shows that the 3 was stored by the read before it.
    EXPECT_EQ(again.GetInt(u"S", u"n", 0), 3);
}

TEST(IniText, NamesOrderAsUnsignedBytes) {
    const auto sections = dova::services::parse_ini_text<std::string>("[\xB2\xE3]\nk=1\n[Z]\nk=2\n");
    ASSERT_EQ(sections.size(), 3u);
    // Compared as unsigned, 0xB2 (178) follows 'Z' (90). As signed char it would be -78 and sort
    // first.
    EXPECT_EQ(dova::services::format_ini_text(sections), "[]\r\n[Z]\r\nk=2\r\n[\xB2\xE3]\r\nk=1\r\n");
}

}  // namespace

/*
 * Checks which files a settings_files object uses for its env store and its language table, and
 * when it writes them. The tests lay out folders under a temporary root, then ask for values; a
 * lookup that misses returns its default and tries to store it. Folders come through the
 * constructor or later through set_folders, and the two stores differ there: the env store picks
 * up a late folder, a language table already asked for does not.
 */
#include <gtest/gtest.h>

#include "dynlib/dynlib.h"
#include "fs/fs.h"
#include "services/settings_files.h"
#include "services/utf16_file.h"
#include "test_support.h"

namespace fs = std::filesystem;
using dova::platform::read_file;
using dova::platform::save_file_atomically;
using dova::services::decode_utf16le;
using dova::services::encode_utf16le_with_bom;

namespace {

class SettingsFiles : public testing::Test {
protected:
    // Must stay the first member: program and elsewhere are built from its path, and members are
    // initialised in the order of declaration.
    dova::platform::temp_folder root = dova::test::make_test_folder();
    fs::path program = root.path() / "bin";
    fs::path elsewhere = root.path() / "share";

    // Only the program's Language folder is made here. "share" and both "userfiles" folders stay
    // absent, so a test can tell that a save created them.
    void SetUp() override { fs::create_directories(program / "Language"); }
};

TEST_F(SettingsFiles, EnvIniWaitsForItsFolder) {
    ASSERT_TRUE(fs::create_directories(program / "userfiles"));
    ASSERT_TRUE(save_file_atomically(program / "userfiles" / "env_dova.ini", "[DOVA_MAIN]\r\nUNIT=1\r\n"));
    settings_files files;
    // The failed save may print to standard output; capturing keeps that out of the test log.
    testing::internal::CaptureStdout();
    EXPECT_EQ(files.env_ini().GetInt("DOVA_MAIN", "UNIT", 2), 2);  // empty store, save fails
    testing::internal::GetCapturedStdout();
    // The default was kept in memory although it could not be saved.
    EXPECT_TRUE(files.env_ini().Sections().count("DOVA_MAIN"));
    files.set_folders({program, program});
    // Now the file is read, and its 1 replaces the 2 held in memory so far.
    EXPECT_EQ(files.env_ini().GetInt("DOVA_MAIN", "UNIT", 2), 1);
    EXPECT_EQ(files.env_ini().Path(), program / "userfiles" / "env_dova.ini");
}

TEST_F(SettingsFiles, MissingUserFilesFolderIsMadeAtTheFirstSave) {
    settings_files files({program, elsewhere});
    // Neither "share" nor "share/userfiles" exists yet, so this one save has to make both levels.
    EXPECT_EQ(files.env_ini().GetString("DOVA_MAIN", "saveexname", ".gbr"), ".gbr");
    EXPECT_EQ(read_file(elsewhere / "userfiles" / "env_dova.ini"), "[DOVA_MAIN]\r\nsaveexname=.gbr\r\n");
}

TEST_F(SettingsFiles, FirstLookupFillsAnEmptyLanguageFolder) {
    settings_files files({program, program});
    // set_language was not called, and the entry goes to chinese.ini, the file for language 1.
    EXPECT_EQ(files.languages().GetString(u"S", u"k", u"v"), u"v");
    const auto bytes = read_file(program / "Language" / "chinese.ini");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(decode_utf16le(*bytes), u"[S]\r\nk=v\r\n");
}

TEST_F(SettingsFiles, StoredEmptyTextIsWrittenAtEveryLookup) {
    const fs::path file = program / "Language" / "english.ini";
    ASSERT_TRUE(save_file_atomically(file, encode_utf16le_with_bom(u"[S]\r\nk=\r\n")));
    settings_files files({program, program});
    files.set_language(0);
    for (int i = 0; i < 2; ++i) {
        // Removing the file before each lookup makes its presence afterwards proof of a write. The
        // second pass shows that this also holds once the table is loaded.
        fs::remove(file);
        EXPECT_EQ(files.languages().GetString(u"S", u"k", u""), u"");
        EXPECT_TRUE(fs::exists(file));
    }
}

TEST_F(SettingsFiles, LanguageSettingPicksTheFile) {
    struct row { int language; const char* file; };
    // 5 stands for a number outside the known ones and falls to the same file as 2.
    const row rows[] = {{0, "english.ini"}, {1, "chinese.ini"}, {2, "taiwan.ini"}, {5, "taiwan.ini"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.file);
        // The stored text is the first five letters of the file name, such as "engli", so the
        // value read back tells which file was opened.
        ASSERT_TRUE(save_file_atomically(program / "Language" / r.file,
                                         encode_utf16le_with_bom(u"[Menu]\r\nfile=" +
                                                                 std::u16string(r.file, r.file + 5))));
        settings_files files({program, program});
        files.set_language(r.language);
        EXPECT_EQ(files.languages().GetString(u"Menu", u"file", u"?"), std::u16string(r.file, r.file + 5));
    }
}

TEST_F(SettingsFiles, InstalledLanguageFileIsOnlyRead) {
    const fs::path shipped = program / "Language" / "chinese.ini";
    const std::string shipped_bytes = encode_utf16le_with_bom(u"[CAboutDlg]\r\nCaption=关于\r\nButton_1=\r\n");
    ASSERT_TRUE(save_file_atomically(shipped, shipped_bytes));
    settings_files files({program, elsewhere});
    language_table& table = files.languages();
    EXPECT_EQ(table.GetString(u"CAboutDlg", u"Caption", u"About"), u"关于");
    // "Button_1=" is present but empty in the shipped file. It counts as untranslated here, so the
    // default is returned and stored.
    EXPECT_EQ(table.GetString(u"CAboutDlg", u"Button_1", u"OK"), u"OK");
    EXPECT_EQ(table.GetString(u"CAboutDlg", u"Static_1", u"Version"), u"Version");
    EXPECT_EQ(read_file(shipped), shipped_bytes);
    // The copy receives only the two entries that were missing or empty. Caption is not carried
    // over, so a later change to the shipped text still shows.
    const fs::path copy = elsewhere / "Language" / "chinese.ini";
    EXPECT_EQ(decode_utf16le(read_file(copy).value_or("")),
              u"[CAboutDlg]\r\nButton_1=OK\r\nStatic_1=Version\r\n");

    // The user's copy is read over the shipped file at the next start.
    ASSERT_TRUE(save_file_atomically(copy, encode_utf16le_with_bom(u"[CAboutDlg]\r\nCaption=About it\r\n")));
    // A new object is needed because the first one has its table loaded already.
    settings_files next({program, elsewhere});
    EXPECT_EQ(next.languages().GetString(u"CAboutDlg", u"Caption", u"About"), u"About it");
}

TEST_F(SettingsFiles, LanguageTableAskedBeforeTheFolderStaysEmpty) {
    ASSERT_TRUE(save_file_atomically(program / "Language" / "chinese.ini",
                                     encode_utf16le_with_bom(u"[S]\r\nk=stored\r\n")));
    settings_files files;
    // Capture spans both lookups, as the message of the failed save is checked at the end.
    testing::internal::CaptureStdout();
    EXPECT_EQ(files.languages().GetString(u"S", u"k", u"built-in"), u"built-in");
    files.set_folders({program, program});
    EXPECT_EQ(files.languages().GetString(u"S", u"k", u"built-in"), u"built-in");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("save  error open file"), std::string::npos);
}

TEST(ProcessSettingsFiles, LiveBesideTheProgram) {
    const service_folders& folders = process_settings_files().folders();
    EXPECT_EQ(folders.program, dova::platform::program_folder());
    EXPECT_EQ(folders.user_files, dova::platform::user_files_folder());
    // Compares addresses: both ways must reach one and the same store, not two with equal content.
    EXPECT_EQ(&GetEnvIni(), &process_settings_files().env_ini());
}

}  // namespace

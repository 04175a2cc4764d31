// The remembered read, save and queued-file folders: the settings file and
// the work object's texts (through the recording boardcore).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dialogs/layers/folder_memory.h"
#include "fake_boardcore.h"
#include "services/base64.h"
#include "services/gbk_text.h"
#include "test_support.h"
#include "text/text.h"

namespace {

using dova::test::fake_boardcore;
using X = boardcore_export;

// The zero byte goes in before encoding, so the stored text carries its own terminator: "/out" is
// 5 bytes, which makes 8 base64 characters.
std::string encoded(std::string folder) {
    folder.push_back('\0');
    return Base64Encode(folder);
}

// Text that does not decode gives a marker, so the comparison fails with a readable value instead
// of throwing.
std::string decoded(const std::string& text) {
    std::size_t count = 0;
    return Base64Decode(text, count).value_or("<not base64>");
}

// Holds everything the links point at. memory is declared last, so it is destroyed before the
// settings, the switch and the table it has pointers to.
class FolderMemory : public testing::Test {
protected:
    dova::platform::temp_folder root = dova::test::make_test_folder();
    CIni ini;
    BoardcoreExportTable core{};
    fake_boardcore& fake = fake_boardcore::instance();
    // Linked by pointer, so a test can flip it between two calls on the same memory.
    int save_path_type = 0;
    int work_object = 0;
    folder_memory memory{[this] {
        folder_memory_links l;
        l.settings = &ini;
        l.save_path_type = &save_path_type;
        l.core = &core;
        l.work = [this] { return static_cast<void*>(&work_object); };
        l.default_folder = "/home/someone";
        return l;
    }()};

    // The table is filled only here, after memory was built; that works because the links hold its
    // address, not a copy. The fake is one object for the whole process, so it is reset before
    // each test.
    void SetUp() override {
        testing::internal::CaptureStdout();  // the missing file is traced
        ini.Load(root.path() / "env_dova.ini");
        testing::internal::GetCapturedStdout();
        fake.reset();
        dova::test::fill_boardcore_table(core);
    }
    // An empty value and an absent key are told apart: only the latter gives "<missing>".
    std::string stored(const char* key) { return ini.Lookup("DOVA_MAIN", key).value_or("<missing>"); }
    // The settings file as the next run reads it.
    std::string on_disk(const char* key) {
        CIni again;
        again.Load(root.path() / "env_dova.ini");
        return again.Lookup("DOVA_MAIN", key).value_or("<missing>");
    }
};

TEST_F(FolderMemory, TheDefaultIsTheHomeFolder) {
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(folder_memory_links{}.default_folder, dova::platform::utf8_to_gbk(home));
}

TEST_F(FolderMemory, MissingOrUndecodableKeysYieldTheDefaultStoredEncoded) {
    EXPECT_EQ(memory.GetLastReadPath(), "/home/someone");
    // The getter also writes: the default it falls back to is saved, and has already reached the
    // file when the call returns.
    EXPECT_EQ(on_disk("last_read_PATH"), encoded("/home/someone"));

    ini.WriteString("DOVA_MAIN", "last_read_PATH", "no base64!");
    EXPECT_EQ(memory.GetLastReadPath(), "/home/someone");
    EXPECT_EQ(stored("last_read_PATH"), encoded("/home/someone"));

    // An empty folder with bound 0 stores nothing, which is missing again.
    memory.SetLastReadPath("", 0);
    EXPECT_EQ(stored("last_read_PATH"), "");
    EXPECT_EQ(memory.GetLastReadPath(), "/home/someone");
}

TEST_F(FolderMemory, FoldersRoundTripUpToTheirBound) {
    // Eight bytes in code page 936: two slashes and three characters of two bytes each, so the
    // bound below is 16.
    const std::string chinese = WideToGbk(u"/数据/板");
    struct row {
        const char* name;
        std::string folder;
        int32_t bound;
        std::string expected;
    };
    // The bound counts bytes of the folder before encoding: 3 leaves "/jo" of "/jobs/a", while a
    // bound above the length changes nothing.
    const row rows[] = {
        {"whole, bound twice the length", "/jobs/a", 14, "/jobs/a"},
        {"code page 936", chinese, static_cast<int32_t>(2 * chinese.size()), chinese},
        {"cut by the bound", "/jobs/a", 3, "/jo"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        memory.SetLastReadPath(r.folder, r.bound);
        EXPECT_EQ(memory.GetLastReadPath(), r.expected);
    }
    // Characters code page 936 lacks come back as the converter's '?'.
    memory.SetLastReadPathW(u"/a\u0E01b");
    EXPECT_EQ(memory.GetLastReadPath(), "/a?b");
}

TEST_F(FolderMemory, WorkObjectTextWinsFromTwoCharactersOn) {
    memory.SetLastReadPath("/settings", 20);
    // Setting the folder also hands the encoded text to the work object, where 1 selects the read
    // folder and 0 the save folder.
    EXPECT_EQ(fake.log().back(), "_set_path(ptr,1,\"" + encoded("/settings") + "\")");

    const std::string work_text = encoded("/slot");
    struct row {
        const char* name;
        const char* text;
        std::string expected;
    };
    // The settings keep "/settings" throughout, so that value marks a fallback. "%%%%" is long
    // enough to be tried but does not decode.
    const row rows[] = {
        {"two characters or more", work_text.c_str(), "/slot"},
        {"one character", "A", "/settings"},
        {"empty", "", "/settings"},
        {"none", nullptr, "/settings"},
        {"not base64", "%%%%", "/settings"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        fake.script<X::_get_path>(r.text);
        EXPECT_EQ(memory.GetLastReadPath(), r.expected);
        // The work object is asked in every case, and as this is the last call logged, falling
        // back writes nothing to it.
        EXPECT_EQ(fake.log().back(), "_get_path(ptr,1)");
    }
}

TEST_F(FolderMemory, SaveFolderIsTheReadFolderUnlessKeptApart) {
    // Switch 0: one folder for both.
    memory.SetLastSavePath("/out", 8);
    EXPECT_EQ(stored("last_save_PATH"), encoded("/out"));
    EXPECT_EQ(stored("last_read_PATH"), encoded("/out"));
    const std::string text = encoded("/out");
    EXPECT_EQ(fake.log(), (std::vector<std::string>{"_set_path(ptr,0,\"" + text + "\")",
                                                   "_set_path(ptr,1,\"" + text + "\")"}));
    // With the switch at 0 the save getter answers with the read folder, so a later read folder
    // shows up in it.
    memory.SetLastReadPath("/in", 6);
    EXPECT_EQ(memory.GetLastSavePath(), "/in");

    // Switch 1: each its own.
    save_path_type = 1;
    fake.clear_log();
    memory.SetLastSavePath("/saved", 12);
    EXPECT_EQ(fake.log(), (std::vector<std::string>{"_set_path(ptr,0,\"" + encoded("/saved") + "\")"}));
    EXPECT_EQ(stored("last_read_PATH"), encoded("/in"));
    EXPECT_EQ(memory.GetLastSavePath(), "/saved");
    EXPECT_EQ(fake.log().back(), "_get_path(ptr,0)");
    EXPECT_EQ(memory.GetLastReadPath(), "/in");
}

TEST_F(FolderMemory, QueuedFileFolderIsUtf16WithTwoZeroCharacters) {
    EXPECT_EQ(memory.GetReadGerberPath(), "");
    SetReadGerberPath(ini, WideToGbk(u"/板"));
    // The explicit length is needed because the literal has zero bytes; without it the string
    // would stop after '/'. Characters are stored low byte first, so 7f 67 is U+677F.
    const std::string bytes("/\0\x7f\x67\0\0\0\0", 8);  // '/', U+677F, two zeros
    EXPECT_EQ(decoded(on_disk("READ_gbr_PATH")), bytes);
    EXPECT_EQ(memory.GetReadGerberPath(), bytes);
}

}  // namespace

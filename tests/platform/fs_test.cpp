#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "dynlib/dynlib.h"
#include "fs/fs.h"
#include "test_support.h"

using namespace dova::platform;
namespace fs = std::filesystem;

TEST(Fs, GbkPathWithBackslashesBecomesUtf8Path) {
    const fs::path p = path_from_gbk("C:\\boards\\\xB6\xA5\xB2\xE3.gbr");
    EXPECT_EQ(p.string(), "C:/boards/\xE9\xA1\xB6\xE5\xB1\x82.gbr");
    EXPECT_EQ(gbk_from_path(p), "C:/boards/\xB6\xA5\xB2\xE3.gbr");
}

TEST(Fs, TempFolderIsPrivateAndRemovedWithItsContents) {
    fs::path where;
    {
        temp_folder t;
        ASSERT_TRUE(t.ok());
        where = t.path();
        struct stat st {};
        ASSERT_EQ(::stat(where.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        fs::create_directories(where / "a" / "b");
        std::ofstream(where / "a" / "b" / "f.txt") << "x";
        temp_folder moved = std::move(t);
        EXPECT_FALSE(t.ok());
        EXPECT_TRUE(fs::exists(where / "a" / "b" / "f.txt"));
    }
    EXPECT_FALSE(fs::exists(where));
}

TEST(Fs, NamesFromFileContentStayInsideTheirFolder) {
    auto t = dova::test::make_test_folder();
    fs::create_directories(t.path() / "sub");
    fs::create_directory_symlink("/", t.path() / "escape");
    struct row { const char* name; bool inside; };
    const row rows[] = {
        {"layer.gbr", true},         {"sub/layer.gbr", true},   {"sub\\layer.gbr", true},
        {"", false},                 {"../x", false},           {"sub/../../x", false},
        {"/etc/passwd", false},      {"..\\..\\x", false},      {"escape/etc/passwd", false},
        {"sub/./ok", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(path_inside(t.path(), r.name).has_value(), r.inside);
    }
    EXPECT_EQ(*path_inside(t.path(), "sub\\layer.gbr"), t.path() / "sub/layer.gbr");
}

TEST(Fs, AtomicSaveReplacesOnlyOnCommit) {
    auto t = dova::test::make_test_folder();
    const fs::path target = t.path() / "board.dova";
    ASSERT_TRUE(save_file_atomically(target, "version 1"));
    EXPECT_EQ(*read_file(target), "version 1");
    {
        atomic_file out(target);
        ASSERT_TRUE(out.ok());
        std::fputs("half written", out.stream());
        // dropped without commit: the previous version stays, no stray file
    }
    EXPECT_EQ(*read_file(target), "version 1");
    EXPECT_EQ(std::distance(fs::directory_iterator(t.path()), fs::directory_iterator()), 1);
    ASSERT_TRUE(save_file_atomically(target, "version 2"));
    EXPECT_EQ(*read_file(target), "version 2");
}

TEST(Fs, AtomicSaveReportsAFailedWriteAndKeepsTheOldFile) {
    EXPECT_FALSE(save_file_atomically("/nonexistent-folder/x.dova", "data"));
    auto t = dova::test::make_test_folder();
    const fs::path target = t.path() / "board.dova";
    ASSERT_TRUE(save_file_atomically(target, "good"));
    atomic_file out(target);
    ASSERT_TRUE(out.ok());
    std::fputs("new", out.stream());
    std::fgetc(out.stream());  // reading a write-only stream sets its error flag
    EXPECT_FALSE(out.commit());
    EXPECT_EQ(*read_file(target), "good");
    EXPECT_EQ(std::distance(fs::directory_iterator(t.path()), fs::directory_iterator()), 1);
}

TEST(Fs, UserFilesFolderIsTheWritableProgramFolder) {
    // The build's program folder is writable, so user files stay beside the program.
    EXPECT_EQ(user_files_folder(), program_folder());
}

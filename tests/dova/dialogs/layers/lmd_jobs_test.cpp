// The laser job names from the user-files folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/layers/lmd_jobs.h"
#include "fs/fs.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using names = std::vector<std::u16string>;

// Creates the folders on the way, so a test need not make userfiles first. The default text keeps
// a listed job distinct from the empty default file.
void touch(const fs::path& file, const char* text = "job") {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(LmdJobs, FilesNameTheJobsFoldersDoNot) {
    const dova::platform::temp_folder user = dova::test::make_test_folder();
    const fs::path jobs = user.path() / "userfiles";
    touch(jobs / "b.sti");
    touch(jobs / "a.sti");
    touch(jobs / "Upper.STI");
    touch(jobs / "notes.txt");
    touch(jobs / "x.sti.bak");
    fs::create_directories(jobs / "c.sti");
    names list;
    ListLmdJobs(list, user.path());
    // The ending matches in either case and is cut off. Capitals sort before small letters, so
    // Upper precedes a. The folder c.sti and the file x.sti.bak are left out.
    EXPECT_EQ(list, (names{u"Upper", u"a", u"b"}));
    EXPECT_FALSE(fs::exists(jobs / "default.sti"));

    // Read once: a job added later is not listed.
    touch(jobs / "d.sti");
    // The same vector is passed again; since it is no longer empty, the folder is not read.
    ListLmdJobs(list, user.path());
    EXPECT_EQ(list, (names{u"Upper", u"a", u"b"}));
}

TEST(LmdJobs, NoJobGivesTheDefaultJobAndItsEmptyFile) {
    struct row {
        const char* name;
        std::function<void(const fs::path& jobs)> prepare;
        bool default_is_empty_file;
    };
    const row rows[] = {
        {"no user folder", [](const fs::path&) {}, true},
        {"an empty user folder", [](const fs::path& jobs) { fs::create_directories(jobs); }, true},
        {"a folder named default.sti stays a folder",
         [](const fs::path& jobs) { fs::create_directories(jobs / "default.sti"); }, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const dova::platform::temp_folder user = dova::test::make_test_folder();
        const fs::path jobs = user.path() / "userfiles";
        r.prepare(jobs);
        names list;
        ListLmdJobs(list, user.path());
        EXPECT_EQ(list, names{u"default"});
        if (r.default_is_empty_file) {
            EXPECT_TRUE(fs::is_regular_file(jobs / "default.sti"));
            EXPECT_EQ(fs::file_size(jobs / "default.sti"), 0u);
        } else {
            EXPECT_TRUE(fs::is_directory(jobs / "default.sti"));
        }
    }
}

// A list that already holds names (the laser settings add to it) is not
// read again.
TEST(LmdJobs, AFilledListIsKept) {
    const dova::platform::temp_folder user = dova::test::make_test_folder();
    touch(user.path() / "userfiles" / "a.sti");
    // The user folder holds a job, so a list that was read again would show a besides mine or in
    // its place.
    names list{u"mine"};
    ListLmdJobs(list, user.path());
    EXPECT_EQ(list, names{u"mine"});
}

}  // namespace

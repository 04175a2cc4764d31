// The scratch folder of one run: private, found again by any caller of this
// process, kept while its run lives and removed once that run is over.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "fs/fs.h"
#include "fs/run_folder.h"
#include "test_support.h"

using namespace dova::platform;
namespace fs = std::filesystem;

namespace {

void touch(const fs::path& file, const char* text = "x") {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

void age(const fs::path& path, std::chrono::seconds by) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - by);
}

TEST(RunFolder, MadeOnceAndFoundAgainByItsIdAndLock) {
    temp_folder root = dova::test::make_test_folder();
    const fs::path parent = root.path() / "tmps";
    EXPECT_TRUE(find_run_scratch_folder(parent).empty());  // finding makes nothing
    EXPECT_FALSE(fs::exists(parent));

    const fs::path run = run_scratch_folder(parent);
    ASSERT_FALSE(run.empty());
    EXPECT_EQ(run.parent_path(), parent);
    EXPECT_TRUE(run.filename().string().starts_with("run-" + std::to_string(::getpid()) + "-"));
    struct stat st {};
    ASSERT_EQ(::lstat(run.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(run_scratch_folder(parent), run);
    // A caller that knows nothing of the folder (another module's copy of
    // this code) finds it by the process id and the held lock.
    const fs::path seen = find_run_scratch_folder(parent / ".");
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(fs::equivalent(seen, run));

    // The run's own folder survives the clean-up of stale ones.
    remove_stale_run_folders(parent);
    EXPECT_TRUE(fs::is_directory(run));

    // Removed at the end with what it holds; a link inside goes, the file
    // it leads to stays.
    touch(root.path() / "outside.txt", "keep");
    touch(run / "ac1.bmp");
    fs::create_directory(run / "sub");
    fs::create_symlink(root.path() / "outside.txt", run / "link");
    fs::create_directory_symlink(root.path(), run / "up");
    remove_run_scratch_folder(parent);
    EXPECT_FALSE(fs::exists(run));
    EXPECT_TRUE(fs::exists(root.path() / "outside.txt"));
    EXPECT_TRUE(fs::exists(parent));
    EXPECT_TRUE(find_run_scratch_folder(parent).empty());
    const fs::path next = run_scratch_folder(parent);
    EXPECT_FALSE(next.empty());
    EXPECT_NE(next, run);
    remove_run_scratch_folder(parent);
}

TEST(RunFolder, StaleFoldersGoAndLiveOnesStay) {
    temp_folder root = dova::test::make_test_folder();
    const fs::path parent = root.path() / "tmps";
    // A run that ended: its lock file is there and nobody holds it.
    const fs::path ended = parent / "run-4000000-abcdef";
    touch(ended / "lock", "");
    touch(ended / "ac1.bmp");
    // A run between making its folder and locking it, and one that died there.
    const fs::path young = parent / "run-4000001-abcdef";
    fs::create_directories(young);
    const fs::path old = parent / "run-4000002-abcdef";
    fs::create_directories(old);
    age(old, std::chrono::minutes(5));
    // Not run folders: other names, a loose file, a link named like a run
    // folder leading out.
    fs::create_directories(parent / "kept");
    touch(parent / "run-notanumber-abcdef" / "lock", "");
    touch(parent / "loose.bmp");
    touch(root.path() / "elsewhere" / "lock", "");
    fs::create_directory_symlink(root.path() / "elsewhere", parent / "run-4000003-abcdef");

    remove_stale_run_folders(parent);
    EXPECT_FALSE(fs::exists(ended));
    EXPECT_TRUE(fs::exists(young));
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(parent / "kept"));
    EXPECT_TRUE(fs::exists(parent / "run-notanumber-abcdef" / "lock"));
    EXPECT_TRUE(fs::exists(parent / "loose.bmp"));
    EXPECT_TRUE(fs::is_symlink(parent / "run-4000003-abcdef"));
    EXPECT_TRUE(fs::exists(root.path() / "elsewhere" / "lock"));
    remove_stale_run_folders(root.path() / "missing");  // no folder: nothing to do
}

// Another process's run folder stays while that process lives and goes at
// the first clean-up after it ended.
TEST(RunFolder, AFolderLockedByALiveProcessStays) {
    temp_folder root = dova::test::make_test_folder();
    const fs::path parent = root.path() / "tmps";
    int made[2], go_on[2];
    ASSERT_EQ(::pipe(made), 0);
    ASSERT_EQ(::pipe(go_on), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(made[0]);
        ::close(go_on[1]);
        const std::string path = run_scratch_folder(parent).string();
        const bool told = ::write(made[1], path.data(), path.size()) == static_cast<ssize_t>(path.size());
        ::close(made[1]);
        char c;
        while (::read(go_on[0], &c, 1) > 0) {
        }
        ::_exit(told && !path.empty() ? 0 : 1);  // the lock goes with the process
    }
    ::close(made[1]);
    ::close(go_on[0]);
    std::string path;
    char buffer[512];
    for (ssize_t n; (n = ::read(made[0], buffer, sizeof buffer)) > 0;) path.append(buffer, std::size_t(n));
    ::close(made[0]);
    const fs::path theirs = path;
    ASSERT_FALSE(theirs.empty());
    EXPECT_EQ(theirs.parent_path(), parent);
    EXPECT_TRUE(theirs.filename().string().starts_with("run-" + std::to_string(child) + "-"));

    remove_stale_run_folders(parent);
    EXPECT_TRUE(fs::is_directory(theirs));
    EXPECT_TRUE(find_run_scratch_folder(parent).empty());  // theirs is not ours

    ::close(go_on[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    remove_stale_run_folders(parent);
    EXPECT_FALSE(fs::exists(theirs));
}

}  // namespace

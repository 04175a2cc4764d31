#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dynlib/dynlib.h"
#include "fs/fs.h"
#include "fs/plain_file.h"
#include "fs/save_leftovers.h"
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

// A termination signal's cleanup removes the process's private folders while
// their owner may be letting one go on another thread, and the process ends
// as soon as the cleanup returns: by then the folder is gone, even when the
// owner is still at work on it.
TEST(Fs, APrivateFolderIsGoneWhenTheCleanupReturnsWhileItsOwnerRemovesIt) {
    const temp_folder parent = dova::test::make_test_folder();
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        std::optional<temp_folder> t(std::in_place, parent.path());
        ASSERT_TRUE(t->ok());
        const fs::path where = t->path();
        for (int k = 0; k < 2000; ++k) std::ofstream(where / std::to_string(k)) << k;
        std::atomic<bool> go{false};
        std::thread owner([&] {
            while (!go.load()) {
            }
            t.reset();
        });
        go.store(true);
        remove_own_temp_folders(parent.path());
        const bool gone = !fs::exists(where);
        owner.join();
        ASSERT_TRUE(gone);
    }
}

TEST(Fs, NamesFromFileContentStayInsideTheirFolder) {
    auto t = dova::test::make_test_folder();
    fs::create_directories(t.path() / "sub");
    fs::create_directory_symlink("/", t.path() / "escape");
    // Broken links: a file written through one lands where it points.
    fs::create_symlink("/nonexistent-dova-folder/x", t.path() / "broken");
    fs::create_symlink("sub/not-yet", t.path() / "later");
    struct row { const char* name; bool inside; };
    const row rows[] = {
        {"layer.gbr", true},         {"sub/layer.gbr", true},   {"sub\\layer.gbr", true},
        {"", false},                 {"../x", false},           {"sub/../../x", false},
        {"/etc/passwd", false},      {"..\\..\\x", false},      {"escape/etc/passwd", false},
        {"sub/./ok", true},          {"broken", false},         {"broken/deeper/x", false},
        {"later", true},             {"later/x", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(path_inside(t.path(), r.name).has_value(), r.inside);
    }
    EXPECT_EQ(*path_inside(t.path(), "sub\\layer.gbr"), t.path() / "sub/layer.gbr");
    // No folder: nothing is inside it, not even a plain name.
    EXPECT_FALSE(path_inside("", "layer.gbr").has_value());
    EXPECT_FALSE(path_inside({}, "sub/layer.gbr").has_value());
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

TEST(Fs, ReadFileGivesNothingForWhatIsNotARegularFile) {
    auto t = dova::test::make_test_folder();
    const fs::path pipe = t.path() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(read_file(t.path()).has_value());       // a folder threw at the first read
    EXPECT_FALSE(read_file(pipe).has_value());           // a pipe would wait for a writer
    EXPECT_FALSE(read_file_start(pipe, 16).has_value());
    EXPECT_FALSE(read_file_start(t.path(), 16).has_value());
    std::string out;
    EXPECT_EQ(read_file_bounded(pipe, 16, out), bounded_read::cannot_read);
    EXPECT_FALSE(read_file(t.path() / "missing").has_value());
    // The check every reader asks before an open, and the stream it opens.
    const fs::path plain = t.path() / "plain";
    ASSERT_TRUE(save_file_atomically(plain, "abc"));
    for (const fs::path& p : {pipe, t.path(), fs::path("/dev/null"), t.path() / "missing"}) {
        SCOPED_TRACE(p.string());
        EXPECT_FALSE(is_plain_file(p));
        EXPECT_EQ(open_plain_file(p), nullptr);
    }
    EXPECT_TRUE(is_plain_file(plain));
    const plain_file_stream f = open_plain_file(plain);
    ASSERT_NE(f, nullptr);
    char bytes[4] = {};
    EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, f.get()), 3u);
    EXPECT_STREQ(bytes, "abc");
}

TEST(Fs, ReadFileTakesTheReportedSizeAsAHintOnly) {
    auto t = dova::test::make_test_folder();
    // Every byte value, over several reads' worth, comes back unchanged.
    std::string big(300 * 1024 + 7, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 % 256);
    ASSERT_TRUE(save_file_atomically(t.path() / "big.bin", big));
    EXPECT_TRUE(*read_file(t.path() / "big.bin") == big);
    ASSERT_TRUE(save_file_atomically(t.path() / "empty", ""));
    EXPECT_EQ(*read_file(t.path() / "empty"), "");
    // Files under /proc report size 0 and still hold text.
    const auto status = read_file("/proc/self/status");
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->substr(0, 5), "Name:");
    // A read that fails part-way (address 0 of the process is never mapped)
    // gives nothing, not the bytes read so far.
    EXPECT_FALSE(read_file("/proc/self/mem").has_value());
    std::string out;
    EXPECT_EQ(read_file_bounded("/proc/self/mem", 1 << 20, out), bounded_read::cannot_read);
    EXPECT_EQ(read_file_bounded(t.path() / "big.bin", big.size() - 1, out), bounded_read::too_large);
    EXPECT_EQ(read_file_bounded(t.path() / "big.bin", big.size(), out), bounded_read::ok);
    EXPECT_TRUE(out == big);
    EXPECT_EQ(read_file_bounded("/proc/self/status", 10, out), bounded_read::too_large);  // grew past the limit
    // A file that ends before the size it reports: read_file gives what it
    // holds, the bounded read, which promises the whole size, fails.
    const char* sys_text = "/sys/kernel/mm/transparent_hugepage/enabled";
    if (std::filesystem::exists(sys_text) && std::filesystem::file_size(sys_text) > read_file(sys_text)->size()) {
        EXPECT_EQ(read_file_bounded(sys_text, 1 << 20, out), bounded_read::cannot_read);
    }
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

// Under a file size limit (ulimit -f 100) a save that grows past it fails
// and says so; the process lives on, the old file is whole and no temporary
// file stays. Run in a child, whose limit is its own.
TEST(Fs, SaveOverTheFileSizeLimitFailsAndTheProcessLives) {
    auto t = dova::test::make_test_folder();
    const fs::path target = t.path() / "board.dova";
    ASSERT_TRUE(save_file_atomically(target, "good"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{100 * 1024, 100 * 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        const bool saved = save_file_atomically(target, std::string(300 * 1024, 'x'));
        ::_exit(saved ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save must fail";
    EXPECT_EQ(*read_file(target), "good");
    EXPECT_EQ(std::distance(fs::directory_iterator(t.path()), fs::directory_iterator()), 1);
}

// A save killed midway leaves its temporary file; the next save of that
// file, or the sweep the program makes at start, removes it. A temporary
// file whose writer still lives stays.
TEST(Fs, TemporaryFilesOfKilledSavesAreRemovedLater) {
    auto t = dova::test::make_test_folder();
    const fs::path target = t.path() / "board.dova";
    const auto entries = [&t] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(t.path())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto killed_save = [](const fs::path& file) {
        const pid_t child = ::fork();
        if (child == 0) {
            atomic_file out(file);
            std::fputs("half", out.stream());
            std::fflush(out.stream());
            ::_exit(0);  // as a kill would: no destructor runs
        }
        int status = 0;
        ::waitpid(child, &status, 0);
    };
    killed_save(target);
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_TRUE(entries()[0].starts_with(".board.dova."));
    // A live writer's file, of this process and of its parent, stays.
    const std::string own = ".board.dova." + std::to_string(::getpid()) + "-abcdefgh";
    const std::string parent = ".board.dova." + std::to_string(::getppid()) + "-abcdefgh";
    ASSERT_TRUE(save_file_atomically(t.path() / own, "live"));
    ASSERT_TRUE(save_file_atomically(t.path() / parent, "live"));
    ASSERT_TRUE(save_file_atomically(target, "new"));
    // Sorted as entries() sorts: which process id comes first is chance.
    std::vector<std::string> live{parent, own, "board.dova"};
    std::sort(live.begin(), live.end());
    EXPECT_EQ(entries(), live);

    // Another file's leftover is its own save's business, or the start's.
    killed_save(t.path() / "other.ini");
    ASSERT_TRUE(save_file_atomically(target, "newer"));
    EXPECT_EQ(entries().size(), 4u);
    remove_stale_save_files(t.path());
    EXPECT_EQ(entries(), live);
    EXPECT_EQ(*read_file(target), "newer");
}

namespace {

// The umask as the kernel reports it; reading it through umask() would change it.
int current_umask() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key)
        if (key == "Umask:") {
            std::string value;
            status >> value;
            return std::stoi(value, nullptr, 8);
        }
    return -1;
}

mode_t mode_of(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

TEST(Fs, AtomicSaveNeverTouchesTheUmask) {
    ASSERT_NE(current_umask(), -1) << "the kernel does not report the umask";
    const mode_t before = ::umask(027);
    auto t = dova::test::make_test_folder();
    std::atomic<bool> saving{true};
    std::atomic<int> other_values{0};
    std::thread watcher([&] {
        while (saving)
            if (current_umask() != 027) ++other_values;
    });
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(save_file_atomically(t.path() / ("f" + std::to_string(i)), "x"));
    saving = false;
    watcher.join();
    ::umask(before);
    EXPECT_EQ(other_values, 0);
    EXPECT_EQ(mode_of(t.path() / "f0"), 0640u);  // a new file: 0666 less the umask
}

TEST(Fs, AtomicSaveKeepsTheOldFilesMode) {
    auto t = dova::test::make_test_folder();
    for (const mode_t mode : {0600u, 0640u, 0755u}) {
        SCOPED_TRACE(mode);
        const fs::path target = t.path() / ("m" + std::to_string(mode));
        ASSERT_TRUE(save_file_atomically(target, "old"));
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        ASSERT_TRUE(save_file_atomically(target, "new"));
        EXPECT_EQ(mode_of(target), mode);
        EXPECT_EQ(*read_file(target), "new");
    }
}

TEST(Fs, AtomicSaveThroughASymlinkReplacesWhatItPointsTo) {
    auto t = dova::test::make_test_folder();
    fs::create_directories(t.path() / "real");
    const fs::path real = t.path() / "real" / "board.dova";
    ASSERT_TRUE(save_file_atomically(real, "old"));
    fs::create_symlink("real/board.dova", t.path() / "link.dova");
    ASSERT_TRUE(save_file_atomically(t.path() / "link.dova", "new"));
    EXPECT_TRUE(fs::is_symlink(t.path() / "link.dova"));
    EXPECT_EQ(*read_file(real), "new");
    // A link to a file not made yet makes it.
    fs::create_symlink("real/fresh.dova", t.path() / "fresh-link");
    ASSERT_TRUE(save_file_atomically(t.path() / "fresh-link", "fresh"));
    EXPECT_TRUE(fs::is_symlink(t.path() / "fresh-link"));
    EXPECT_EQ(*read_file(t.path() / "real" / "fresh.dova"), "fresh");
}

TEST(Fs, AtomicSaveOfANameAtTheFileSystemsLimit) {
    auto t = dova::test::make_test_folder();
    for (const std::size_t length : {250u, 255u}) {
        SCOPED_TRACE(length);
        const fs::path target = t.path() / std::string(length, 'n');
        ASSERT_TRUE(save_file_atomically(target, "long"));
        ASSERT_TRUE(save_file_atomically(target, "longer"));
        EXPECT_EQ(*read_file(target), "longer");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(t.path()), fs::directory_iterator()), 2);
}

namespace {

// Sets or clears one variable for the life of the object.
class scoped_env {
public:
    scoped_env(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~scoped_env() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    scoped_env(const scoped_env&) = delete;
    scoped_env& operator=(const scoped_env&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(Fs, UserFilesFolderIsTheUsersOwnNeverTheProgramFolder) {
    struct row {
        const char* config_home;
        const char* home;
        const char* expected;  // null: the account's home from the password database
    };
    const row rows[] = {
        {"/x/cfg", "/h", "/x/cfg/dova"},
        {"relative/cfg", "/h", "/h/.config/dova"},  // a relative value is ignored
        {"", "/h", "/h/.config/dova"},
        {nullptr, "/home/two", "/home/two/.config/dova"},
        {nullptr, "", nullptr},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.config_home ? r.config_home : "(unset)") + " " + r.home);
        scoped_env config("XDG_CONFIG_HOME", r.config_home);
        scoped_env home("HOME", r.home);
        const fs::path folder = user_files_folder();
        if (r.expected)
            EXPECT_EQ(folder, fs::path(r.expected));
        else
            EXPECT_TRUE(folder.is_absolute()) << folder;
        EXPECT_NE(folder, program_folder());
    }
}

TEST(Fs, AUsersFirstFolderTakesTheShippedDefaultsAndKeepsItsOwnFiles) {
    auto t = dova::test::make_test_folder();
    const fs::path program = t.path() / "program";
    fs::create_directories(program / "userfiles" / "libs");
    ASSERT_TRUE(save_file_atomically(program / "userfiles" / "env_dova.ini", "[shipped]"));
    ASSERT_TRUE(save_file_atomically(program / "userfiles" / "libs" / "a.gsp", "lib"));

    // First start: the defaults come over, nothing partial stays.
    const fs::path first = t.path() / "one" / ".config" / "dova";
    ASSERT_TRUE(seed_user_files_folder(program, first));
    EXPECT_EQ(*read_file(first / "userfiles" / "env_dova.ini"), "[shipped]");
    EXPECT_EQ(*read_file(first / "userfiles" / "libs" / "a.gsp"), "lib");
    EXPECT_FALSE(fs::exists(first / "userfiles.partial"));

    // A user with settings of their own keeps them, also a file removed on purpose.
    ASSERT_TRUE(save_file_atomically(first / "userfiles" / "env_dova.ini", "[mine]"));
    fs::remove(first / "userfiles" / "libs" / "a.gsp");
    ASSERT_TRUE(seed_user_files_folder(program, first));
    EXPECT_EQ(*read_file(first / "userfiles" / "env_dova.ini"), "[mine]");
    EXPECT_FALSE(fs::exists(first / "userfiles" / "libs" / "a.gsp"));

    // A program folder shipping nothing still gives an empty "userfiles".
    const fs::path second = t.path() / "two";
    ASSERT_TRUE(seed_user_files_folder(t.path() / "bare", second));
    EXPECT_TRUE(fs::is_directory(second / "userfiles"));
    EXPECT_TRUE(fs::is_empty(second / "userfiles"));

    // A folder that cannot be made is reported.
    ASSERT_TRUE(save_file_atomically(t.path() / "a-file", "x"));
    EXPECT_FALSE(seed_user_files_folder(program, t.path() / "a-file" / "dova"));
}

// A gzip bomb in an ODB++ .tgz: the unpack is stopped at its disk budget,
// a Cancel ends it at once, and an unpack whose reader is killed or told to
// stop leaves no 7z running and no folder behind once DOVA starts again.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/progress_stop.h"
#include "fs/fs.h"
#include "odb_archive.h"
#include "process/exit_cleanup.h"
#include "test_support.h"

namespace dova::odb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A .tgz of one gzip member holding `megabytes` MB of zeros. The deflate
// stream is one fully flushed block for a megabyte, repeated, so a bomb of
// gigabytes is written in a moment; its CRC is combined, not computed.
void write_gzip_bomb(const fs::path& path, unsigned megabytes) {
    constexpr uInt chunk = 1u << 20;
    const std::vector<unsigned char> zeros(chunk, 0);
    z_stream z{};
    ASSERT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<unsigned char> out(chunk);
    const auto pump = [&](const unsigned char* in, uInt size, int flush) {
        z.next_in = const_cast<unsigned char*>(in);
        z.avail_in = size;
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        EXPECT_NE(deflate(&z, flush), Z_STREAM_ERROR);
        return std::string(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
    };
    pump(zeros.data(), chunk, Z_FULL_FLUSH);  // the first block may differ from the rest
    const std::string first = pump(nullptr, 0, Z_FULL_FLUSH);
    const std::string block = pump(zeros.data(), chunk, Z_FULL_FLUSH);
    const std::string end = pump(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    (void)first;

    const uLong zero_crc = crc32(crc32(0L, Z_NULL, 0), zeros.data(), chunk);
    uLong crc = crc32(0L, Z_NULL, 0);
    for (unsigned i = 0; i < megabytes; ++i) crc = crc32_combine(crc, zero_crc, chunk);
    const uint32_t size_mod = static_cast<uint32_t>(uint64_t{megabytes} * chunk);

    std::ofstream file(path, std::ios::binary);
    const unsigned char header[10] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3};
    file.write(reinterpret_cast<const char*>(header), sizeof header);
    // Every megabyte is the same flushed block once the stream is going: the
    // block made second stands for all of them.
    for (unsigned i = 0; i < megabytes; ++i) file << block;
    file << end;
    const uint32_t trailer[2] = {static_cast<uint32_t>(crc), size_mod};  // little-endian on x86-64
    file.write(reinterpret_cast<const char*>(trailer), sizeof trailer);
}

// The ids of running 7z processes whose arguments name the archive.
std::vector<pid_t> sevenzips_on(const fs::path& archive) {
    std::vector<pid_t> found;
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec), e; !ec && it != e; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // Read with read(): a process that ends meanwhile must read as nothing, not throw.
        const int fd = ::open((it->path() / "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
        const std::string args(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
        // Debian's 7z is a script that runs /usr/lib/p7zip/7z in its place.
        const std::string program = args.substr(0, args.find('\0'));
        if (program.ends_with("7z") && args.find(archive.string()) != std::string::npos)
            found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
}

// Waits up to the limit for the condition; whether it came.
template <class F>
bool within(std::chrono::milliseconds limit, F condition) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// The private folders below parent (made by temp_folder).
std::vector<fs::path> private_folders(const fs::path& parent) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(parent))
        if (e.path().filename().string().rfind("dova-", 0) == 0) found.push_back(e.path());
    return found;
}

class OdbUnpackBudget : public ::testing::Test {
protected:
    void SetUp() override {
        bomb_ = work_.path() / "bomb.tgz";
        write_gzip_bomb(bomb_, 21 * 1024);  // 21 GB of zeros
    }
    // Starts a child that unpacks the bomb into parent_ (or the system's
    // temporary folder, pointed at parent_, with use_tmpdir). Then it lives
    // on as the window program would, until a signal ends it.
    pid_t start_unpack(bool use_tmpdir, bool clean_up_on_signals) {
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid != 0) return pid;
        if (use_tmpdir) ::setenv("TMPDIR", parent_.path().c_str(), 1);
        if (clean_up_on_signals) platform::clean_up_on_termination_signals();
        odb_module_state state;
        odb_reader reader;
        odb_unpack_limits limits;
        limits.max_bytes = std::uint64_t{8} << 30;  // it must still be running when it is ended
        const auto job = unpack_odb_archive(state, reader, bomb_, limits, use_tmpdir ? fs::path() : parent_.path());
        for (;;) ::pause();
    }
    // The child's wait status, killing it when it has not ended within 5 s.
    static int end_of(pid_t child) {
        int status = 0;
        if (!within(5s, [&] { return ::waitpid(child, &status, WNOHANG) == child; })) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << "the child did not end";
        }
        return status;
    }
    // Waits for the child's 7z to run, then for a while longer.
    void await_sevenzip() {
        EXPECT_TRUE(within(10s, [&] { return !sevenzips_on(bomb_).empty(); })) << "7z never ran";
        std::this_thread::sleep_for(300ms);
    }

    platform::temp_folder work_ = dova::test::make_test_folder();
    platform::temp_folder parent_ = dova::test::make_test_folder();
    fs::path bomb_;
};

TEST_F(OdbUnpackBudget, AGzipBombIsStoppedAtTheDiskBudget) {
    EXPECT_GT(fs::file_size(bomb_), 20u << 20);
    odb_module_state state;
    odb_reader reader;
    testing::internal::CaptureStdout();
    const auto start = std::chrono::steady_clock::now();
    const auto job = unpack_odb_archive(state, reader, bomb_, {}, parent_.path());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string said = testing::internal::GetCapturedStdout();
    std::printf("21 MB gzip bomb: stopped at the 1 GB budget after %.2f s\n", seconds);
    EXPECT_FALSE(job.ok());
    EXPECT_NE(said.find("odbimport: the archive unpacks to more than 1024 MB"), std::string::npos) << said;
    EXPECT_TRUE(private_folders(parent_.path()).empty());
    EXPECT_TRUE(sevenzips_on(bomb_).empty());
}

// The host's progress entry answers stop from its third call on: the
// first two are the unpack's own steps, the third comes from the watch.
int progress_calls = 0;
int32_t cancel_soon(int32_t) { return ++progress_calls > 2 ? boardcore_progress_stop : boardcore_progress_go_on; }

TEST_F(OdbUnpackBudget, ACancelEndsTheUnpackAtOnce) {
    odb_module_state state;
    state.host.progress = cancel_soon;
    odb_reader reader;
    odb_unpack_limits limits;
    limits.max_bytes = std::uint64_t{8} << 30;
    testing::internal::CaptureStdout();
    const auto start = std::chrono::steady_clock::now();
    const auto job = unpack_odb_archive(state, reader, bomb_, limits, parent_.path());
    const auto took = std::chrono::steady_clock::now() - start;
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(job.ok());
    EXPECT_NE(said.find("odbimport: the unpack was cancelled"), std::string::npos) << said;
    EXPECT_LT(took, 5s);  // far from the minutes the bomb would take
    EXPECT_TRUE(private_folders(parent_.path()).empty());
    EXPECT_TRUE(sevenzips_on(bomb_).empty());
}

TEST_F(OdbUnpackBudget, AKilledReaderLeavesNo7zAndItsFolderGoesAtTheNextStart) {
    const pid_t reader = start_unpack(false, false);
    ASSERT_GT(reader, 0);
    await_sevenzip();
    ::kill(reader, SIGKILL);
    int status = 0;
    ::waitpid(reader, &status, 0);
    EXPECT_TRUE(within(2s, [&] { return sevenzips_on(bomb_).empty(); })) << "7z outlived its reader";
    const std::vector<fs::path> left = private_folders(parent_.path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left[0].filename().string().find(std::to_string(reader)), std::string::npos) << left[0];

    // A live process's folder stays; the dead reader's goes.
    const platform::temp_folder live(parent_.path());
    platform::remove_orphaned_temp_folders(parent_.path());
    EXPECT_EQ(private_folders(parent_.path()), std::vector<fs::path>{live.path()});
}

TEST_F(OdbUnpackBudget, TermAndIntEndTheUnpackAndRemoveItsFolder) {
    for (const int signal_number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal_number);
        const pid_t reader = start_unpack(true, true);
        ASSERT_GT(reader, 0);
        await_sevenzip();
        ::kill(reader, signal_number);
        const int status = end_of(reader);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal_number) << status;
        EXPECT_TRUE(within(2s, [&] { return sevenzips_on(bomb_).empty(); })) << "7z outlived its reader";
        EXPECT_TRUE(private_folders(parent_.path()).empty());
    }
}

TEST(OdbUnpackSetting, TheBudgetComesFromTheOdbSectionOfTheSettings) {
    constexpr std::uint64_t mb = 1 << 20, default_budget = std::uint64_t{1} << 30;
    const struct row {
        const char* name;
        const char* text;
        std::uint64_t budget;
    } rows[] = {
        {"set", "[DOVA_MAIN]\r\nUNIT=1\r\n[ODB]\r\nunpack_limit_mb=200\r\n", 200 * mb},
        {"lone CR and LF line ends", "[A]\r[ODB]\nunpack_limit_mb=3000\n", 3000 * mb},
        {"below the least", "[ODB]\r\nunpack_limit_mb=1\r\n", 16 * mb},
        {"beyond a terabyte", "[ODB]\r\nunpack_limit_mb=99999999999\r\n", (std::uint64_t{1} << 20) * mb},
        {"in another section", "[DOVA_MAIN]\r\nunpack_limit_mb=200\r\n", default_budget},
        {"not a number", "[ODB]\r\nunpack_limit_mb=lots\r\n", default_budget},
        {"negative", "[ODB]\r\nunpack_limit_mb=-5\r\n", default_budget},
        {"none", "", default_budget},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(unpack_budget_from_settings(r.text), r.budget);
    }
}

}  // namespace
}  // namespace dova::odb

/*
 * Unpacks real and made archives with 7z and checks the resulting tree, the job folder found in
 * it, the job name and the progress reported. Expected trees come from 7z's own listing of the
 * fixture zip, and other archive shapes are built from that same tree with tar and gzip. Each test
 * unpacks below its own parent folder, so leftovers of a failed run can be seen there. The failure
 * and argument tests put a script or an empty folder in place of the real 7z through PATH. The
 * module state is kept between unpacks within a test, so progress continues from one to the next.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "odb_archive.h"
#include "odb_archive_support.h"
#include "odb_find.h"
#include "process/process.h"
#include "test_support.h"
#include "common/progress_stop.h"

namespace dova::odb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path fixture_zip() { return dova::test::fixture("odb/switch-board-altium26/Switch_Board_ODB.zip"); }

// The distinct values the host is shown: while 7z runs it is asked again
// and again with the same value, as often as the run's length gives.
std::vector<int32_t> progress_seen;
// Folds only neighbouring repeats, so a value that came back after another one would be recorded
// again. The list is global because the host entry is a plain function without a context.
int32_t record_progress(int32_t percent) {
    if (progress_seen.empty() || progress_seen.back() != percent) progress_seen.push_back(percent);
    return boardcore_progress_go_on;
}

// The paths that `7z l` lists for an archive, '/'-separated.
std::set<std::string> listed_paths(const fs::path& archive) {
    platform::process_options options;
    options.capture_output = true;
    // A listing cut short would lose paths and make the comparisons fail, so the limit is
    // generous.
    options.output_limit = 1 << 24;
    const auto run = platform::run_program("7z", {"l", "-slt", "--", archive.string()}, options);
    std::set<std::string> paths;
    std::istringstream lines(run.output);
    bool in_entries = false;
    for (std::string line; std::getline(lines, line);) {
        if (line == "----------") in_entries = true;
        if (in_entries && line.rfind("Path = ", 0) == 0) paths.insert(line.substr(7));
    }
    return paths;
}

// Collects folders as well as files, relative to the given folder, to match a listing that names
// both.
std::set<std::string> unpacked_paths(const fs::path& folder) {
    std::set<std::string> paths;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        paths.insert(e.path().lexically_relative(folder).string());
    return paths;
}

class OdbUnpack : public ::testing::Test {
protected:
    // The global list outlives each test and must be emptied, or values from an earlier test would
    // be compared too.
    void SetUp() override {
        progress_seen.clear();
        state_.host.progress = record_progress;
    }
    // The parent of every private folder, so a test sees what is left.
    platform::temp_folder parent_ = dova::test::make_test_folder();
    // Carries the job's name and folder and the progress reached from one unpack to the next.
    odb_module_state state_;
    odb_reader reader_;
};

TEST_F(OdbUnpack, FixtureZipHoldsExactlyWhatTheListingNames) {
    const auto job = unpack_odb_archive(state_, reader_, fixture_zip(), {}, parent_.path());
    ASSERT_TRUE(job.ok());
    const fs::path& folder = job.folder->path();
    EXPECT_EQ(folder.parent_path(), parent_.path());
    // Masked to the permission bits and compared whole: the owner has full access, group and
    // others have none.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    // Compares both ways, so a missing file fails the test just as an extra one does.
    EXPECT_EQ(unpacked_paths(folder), listed_paths(fixture_zip()));
    EXPECT_EQ(job.job_folder, folder / "odb");
    EXPECT_EQ(state_.odb_job_folder, (folder / "odb").string());
    EXPECT_EQ(state_.odb_job_name, "ODB");
    EXPECT_EQ(progress_seen, (std::vector<int32_t>{5, 10}));  // the read, one run
}

TEST_F(OdbUnpack, TgzHoldingATarUnpacksInTwoRuns) {
    // The same tree as a .tgz, made here: 7z first leaves the .tar.
    auto work = dova::test::make_test_folder();
    const auto plain = unpack_odb_archive(state_, reader_, fixture_zip(), {}, work.path());
    ASSERT_TRUE(plain.ok());
    const fs::path tgz = work.path() / "board.tgz";
    // Run inside the unpacked folder with a relative name, so the members start with "odb/" as
    // they do in the zip.
    test::run_in(plain.folder->path(), "tar", {"czf", tgz.string(), "odb"});
    // Drops the values of the preparing unpack, but the progress held in state_ goes on from
    // there.
    progress_seen.clear();

    const auto job = unpack_odb_archive(state_, reader_, tgz, {}, parent_.path());
    ASSERT_TRUE(job.ok());
    EXPECT_EQ(job.job_folder, job.folder->path() / "odb");
    auto paths = unpacked_paths(job.folder->path());
    // The inner tar stays beside the job after the second run; it is taken out here so that the
    // rest can equal the zip's listing.
    EXPECT_EQ(paths.erase("board.tar"), 1u);
    EXPECT_EQ(paths, listed_paths(fixture_zip()));
    // The first unpack ended at 10, so this one goes on with 15 for the read and 20 and 25 for its
    // two runs.
    EXPECT_EQ(progress_seen, (std::vector<int32_t>{15, 20, 25}));  // the read and two runs
}

TEST_F(OdbUnpack, TgzWhoseGzipMemberIsNotNamedTarStillUnpacks) {
    // gzip keeps the member's own name, here "member": 7z leaves that.
    auto work = dova::test::make_test_folder();
    const auto plain = unpack_odb_archive(state_, reader_, fixture_zip(), {}, work.path());
    ASSERT_TRUE(plain.ok());
    test::run_in(plain.folder->path(), "tar", {"cf", (work.path() / "member").string(), "odb"});
    test::run_in(work.path(), "gzip", {"member"});
    const fs::path tgz = work.path() / "board.tgz";
    // Renaming the file does not change the name stored in the gzip header, so 7z still writes
    // "member" and not "board.tar". The unpack therefore can't rely on a .tar ending to see that a
    // second run is needed.
    fs::rename(work.path() / "member.gz", tgz);

    const auto job = unpack_odb_archive(state_, reader_, tgz, {}, parent_.path());
    ASSERT_TRUE(job.ok());
    EXPECT_EQ(job.job_folder, job.folder->path() / "odb");
    auto paths = unpacked_paths(job.folder->path());
    EXPECT_EQ(paths.erase("member"), 1u);
    EXPECT_EQ(paths, listed_paths(fixture_zip()));
}

TEST_F(OdbUnpack, JobsStraightInTheArchiveOrDeeperAndNamesWithoutADot) {
    auto work = dova::test::make_test_folder();
    const fs::path& w = work.path();
    for (const char* p : {"flat/matrix", "flat/misc", "flat/steps/pcb", "deep/outer/inner/job/steps/pcb"})
        fs::create_directories(w / p);
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // tar reads it.
    std::ofstream(w / "flat/misc/job_name") << " my job \n";
    test::run_in(w / "flat", "tar", {"cf", (w / "flatjob").string(), "matrix", "misc", "steps"});
    test::run_in(w / "deep", "tar", {"cf", (w / "deep.tar").string(), "outer"});

    const auto flat = unpack_odb_archive(state_, reader_, w / "flatjob", {}, parent_.path());
    ASSERT_TRUE(flat.ok());
    // With steps at the top of the archive, the private folder itself is the job folder.
    EXPECT_EQ(flat.job_folder, flat.folder->path());
    // The name comes from misc/job_name, trimmed and put in upper case.
    EXPECT_EQ(state_.odb_job_name, "MY JOB");

    const auto deep = unpack_odb_archive(state_, reader_, w / "deep.tar", {}, parent_.path());
    ASSERT_TRUE(deep.ok());
    EXPECT_EQ(deep.job_folder, deep.folder->path() / "outer/inner/job");
    // This job has no job_name file, so its folder's name is used, and it must replace the MY JOB
    // of the unpack before.
    EXPECT_EQ(state_.odb_job_name, "JOB");
}

TEST_F(OdbUnpack, CompressedLayerFileIsUnpackedIntoItsLayerFolder) {
    auto work = dova::test::make_test_folder();
    const fs::path& w = work.path();
    fs::create_directories(w / "job/steps/pcb/layers/top_layer");
    fs::copy_file(dova::test::fixture("odb/made/top_layer-features.Z"), w / "job/steps/pcb/layers/top_layer/features.Z");
    test::run_in(w, "tar", {"cf", (w / "job.tar").string(), "job"});
    const auto job = unpack_odb_archive(state_, reader_, w / "job.tar", {}, parent_.path());
    ASSERT_TRUE(job.ok());
    // Asks in upper case and without the .Z ending: the lookup ignores case, finds the lower-case
    // folders and unpacks features.Z on demand. The path returned is that of the unpacked file.
    const auto features = odb_job_file(state_, reader_, job.folder->path(), job.job_folder,
                                       {"steps", "PCB", "layers", "TOP_LAYER", "features"});
    ASSERT_TRUE(features);
    EXPECT_EQ(*features, job.job_folder / "steps/pcb/layers/top_layer/features");
    // The full size shows that the stream was unpacked to its end, which the first line alone
    // could not.
    EXPECT_EQ(fs::file_size(*features), 126738u);
    std::ifstream in(*features);
    std::string first;
    std::getline(in, first);
    // The file's first eight characters are its unit line, so the content is readable text and not
    // the compressed bytes.
    EXPECT_EQ(first.substr(0, 8), "UNITS=MM");
    // Nothing to unpack: no file, no run.
    const auto runs = progress_seen.size();
    EXPECT_FALSE(odb_job_file(state_, reader_, job.folder->path(), job.job_folder, {"steps", "PCB", "missing"}));
    // A 7z run would have reported a new progress value, so an unchanged count means none was
    // started.
    EXPECT_EQ(progress_seen.size(), runs);
}

TEST_F(OdbUnpack, FailuresLeaveNothingBehind) {
    auto bin = dova::test::make_test_folder();
    // With exec the sleep takes over the script's own process, so ending that process leaves no
    // sleeping child behind.
    test::write_script(bin.path(), "7z", "exec sleep 30");
    auto empty_bin = dova::test::make_test_folder();
    auto work = dova::test::make_test_folder();
    std::ofstream(work.path() / "not-an-archive.tgz") << "plain text";
    fs::create_directories(work.path() / "nojob/a/b");
    test::run_in(work.path(), "tar", {"cf", (work.path() / "nojob.tar").string(), "nojob"});
    enum class seven_zip { real, none, hanging };
    struct row {
        const char* what;
        seven_zip program;
        // Only the hanging program gets a short limit; the other rows must fail for their own
        // reason long before ten minutes.
        std::chrono::milliseconds limit;
        fs::path archive;
    };
    const row rows[] = {
        {"no 7z on PATH", seven_zip::none, 10min, fixture_zip()},
        {"a 7z that hangs", seven_zip::hanging, 1s, fixture_zip()},
        {"not an archive", seven_zip::real, 10min, work.path() / "not-an-archive.tgz"},
        {"no steps folder", seven_zip::real, 10min, work.path() / "nojob.tar"},
        {"no such file", seven_zip::real, 10min, work.path() / "missing.zip"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Declared inside the loop so that the override belongs to one row and the rows after it
        // can use the real 7z again.
        std::optional<test::path_override> path;
        if (r.program == seven_zip::none) path.emplace(empty_bin.path(), false);
        if (r.program == seven_zip::hanging) path.emplace(bin.path(), true);
        odb_unpack_limits limits;
        limits.time_limit = r.limit;
        const auto start = std::chrono::steady_clock::now();
        const auto job = unpack_odb_archive(state_, reader_, r.archive, limits, parent_.path());
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
        EXPECT_FALSE(job.ok());
        // The failed job is still in scope here, so the folder was removed by the unpack itself
        // and not by the job's destruction.
        EXPECT_TRUE(fs::is_empty(parent_.path()));
    }
}

TEST_F(OdbUnpack, ArchiveNameArrivesAsOneArgument) {
    auto bin = dova::test::make_test_folder();
    const fs::path log = bin.path() / "log";
    // Writes one log line for each call, with each argument in brackets, so an argument split at a
    // blank would show as two. The dashes it prints imitate the start of the entries in a 7z
    // listing.
    test::write_script(bin.path(), "7z", "for a in \"$@\"; do printf '[%s]' \"$a\"; done >> '" + log.string() +
                                             "'; echo >> '" + log.string() +
                                             "'; echo ----------");
    test::path_override path(bin.path(), true);
    auto work = dova::test::make_test_folder();
    // Names with quotes, blanks, a semicolon, a command substitution and a leading dash, each of
    // which a shell would treat specially if the command were built as one string.
    for (const char* name : {"a \"b\".tgz", "x; touch PWNED.tgz", "$(touch PWNED).tgz", "-rf job.tgz"}) {
        const fs::path archive = work.path() / name;
        std::ofstream(archive) << "x";
        // The script appends to its log, so the lines for the previous name have to go first.
        fs::remove(log);
        // The script unpacks nothing, so no job can be found and the unpack has to fail; only the
        // logged arguments matter.
        EXPECT_FALSE(unpack_odb_archive(state_, reader_, archive, {}, parent_.path()).ok());
        std::ifstream in(log);
        std::string listed, unpacked, more;
        std::getline(in, listed);
        std::getline(in, unpacked);
        EXPECT_EQ(listed, "[l][-slt][--][" + archive.string() + "]");
        EXPECT_EQ(unpacked.substr(0, 4), "[x][");
        // The argument between the start and this ending varies with each private folder, so only
        // the two ends are compared.
        EXPECT_TRUE(unpacked.ends_with("][-bd][-y][--][" + archive.string() + "]")) << unpacked;
        // Exactly two calls are expected, the listing and one unpack; as nothing was unpacked,
        // there is no inner tar to start another run.
        EXPECT_FALSE(std::getline(in, more));
    }
    EXPECT_FALSE(fs::exists(work.path() / "PWNED"));
    EXPECT_TRUE(fs::is_empty(parent_.path()));
}

}  // namespace
}  // namespace dova::odb

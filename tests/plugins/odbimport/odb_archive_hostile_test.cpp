#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "odb_archive.h"
#include "odb_archive_support.h"
#include "odb_find.h"
#include "test_support.h"

namespace dova::odb {
namespace {

namespace fs = std::filesystem;

// Archives built to escape: each read must leave the folders beside the
// private folder as they were, run nothing and keep no link.
class OdbHostileArchive : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(sentinel_.path() / "kept") << "kept";
        fs::create_directory(sentinel_.path() / "folder");
        before_parent_ = test::snapshot(parent_.path());
        before_sentinel_ = test::snapshot(sentinel_.path());
    }
    void TearDown() override {
        EXPECT_EQ(test::snapshot(parent_.path()), before_parent_);
        EXPECT_EQ(test::snapshot(sentinel_.path()), before_sentinel_);
        EXPECT_EQ(fs::hard_link_count(sentinel_.path() / "kept"), 1u);
        for (const fs::path& folder : {work_.path(), parent_.path(), sentinel_.path(), fs::current_path()})
            EXPECT_FALSE(fs::exists(folder / "PWNED")) << folder;
    }
    // Unpacks archive and checks what the private folder holds while the
    // job lives; returns whether the unpack succeeded.
    bool unpack(const fs::path& archive, const odb_unpack_limits& limits = {}) {
        auto job = unpack_odb_archive(state_, reader_, archive, limits, parent_.path());
        if (!job.ok()) return false;
        EXPECT_EQ(test::snapshot(parent_.path()).count(job.folder->path().filename().string()), 1u);
        for (const auto& e : fs::recursive_directory_iterator(job.folder->path())) {
            struct stat st {};
            ::lstat(e.path().c_str(), &st);
            EXPECT_TRUE(S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink == 1)) << e.path();
        }
        return true;
    }
    fs::path save(const test::tar_writer& tar, const char* name) const {
        const fs::path path = work_.path() / name;
        tar.save(path);
        return path;
    }

    platform::temp_folder work_ = dova::test::make_test_folder();
    platform::temp_folder parent_ = dova::test::make_test_folder();
    platform::temp_folder sentinel_ = dova::test::make_test_folder();
    std::map<std::string, std::string> before_parent_, before_sentinel_;
    odb_module_state state_;
    odb_reader reader_;
};

TEST_F(OdbHostileArchive, EscapingEntriesAndLinks) {
    const std::string outside = sentinel_.path().string();
    test::tar_writer tar;
    tar.add_folder("job/");
    tar.add_folder("job/steps/");
    tar.add_file("../x", "up");
    tar.add_file("job/../../x2", "up");
    tar.add_file(outside + "/absolute", "abs");
    tar.add_symlink("job/out", outside + "/folder");
    tar.add_file("job/out/through", "through the link");
    tar.add_symlink("job/up", "../..");
    tar.add_file("job/up/through2", "through the link");
    tar.add_hardlink("job/hard", outside + "/kept");
    tar.add_file("job/$(touch PWNED)", "name");
    tar.add_file("job/a \"b\"; touch PWNED", "name");
    tar.add_file("job/-rf", "name");
    // Unpacked or refused, either is fine; the fixture's checks say the rest.
    unpack(save(tar, "hostile.tar"));
}

TEST_F(OdbHostileArchive, HostileArchiveNames) {
    const std::string names[] = {"a \"b\".tar", "x; touch PWNED.tar", "$(touch PWNED).tar", "-rf.tar", "--help"};
    test::tar_writer tar;
    tar.add_folder("job/");
    tar.add_folder("job/steps/");
    for (const auto& name : names) EXPECT_TRUE(unpack(save(tar, name.c_str()))) << name;
}

TEST_F(OdbHostileArchive, EscapingStepAndLayerNames) {
    std::ofstream(sentinel_.path() / "features.Z") << "not read";
    before_sentinel_ = test::snapshot(sentinel_.path());
    test::tar_writer tar;
    tar.add_folder("job/");
    tar.add_folder("job/steps/");
    tar.add_folder("job/steps/pcb/");
    auto job = unpack_odb_archive(state_, reader_, save(tar, "job.tar"), {}, parent_.path());
    ASSERT_TRUE(job.ok());
    const auto runs = state_.odb_progress;
    const std::string escape = "../../../../../../../../" + sentinel_.path().string();
    EXPECT_FALSE(odb_job_file(state_, reader_, job.folder->path(), job.job_folder, {"steps", "../x", "profile"}));
    EXPECT_FALSE(odb_job_file(state_, reader_, job.folder->path(), job.job_folder,
                              {"steps", "pcb", "layers", escape, "features"}));
    EXPECT_FALSE(odb_job_file(state_, reader_, job.folder->path(), job.job_folder, {"steps", "pcb", escape, "features"}));
    EXPECT_EQ(state_.odb_progress, runs);  // 7z never ran
}

TEST_F(OdbHostileArchive, TooManyEntriesAreRefusedBeforeTheRun) {
    test::tar_writer tar;
    tar.add_folder("job/");
    tar.add_folder("job/steps/");
    for (int i = 0; i < 2000; ++i) tar.add_file("job/f" + std::to_string(i), {});
    odb_unpack_limits limits;
    limits.max_entries = 1000;
    const auto archive = save(tar, "many.tar");
    EXPECT_FALSE(unpack(archive, limits));
    limits.max_entries = 2002;
    EXPECT_TRUE(unpack(archive, limits));
}

TEST_F(OdbHostileArchive, ZipBombsAreRefusedOrStopped) {
    odb_unpack_limits limits;
    limits.max_bytes = 50 << 20;
    // Both end for their size, not for time or a failure: the 7z archive's
    // listing declares 1 GiB and is refused before anything is written; a .Z
    // declares no size, and the watch stops 7z once the folder passes the
    // cap. The private folder is gone either way (checked on tear-down).
    for (const char* bomb : {"odb/made/zeros-1g.7z", "odb/made/zeros-1g.Z"}) {
        SCOPED_TRACE(bomb);
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(unpack(dova::test::fixture(bomb), limits));
        EXPECT_NE(::testing::internal::GetCapturedStdout().find("the archive unpacks to more than 50 MB"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace dova::odb

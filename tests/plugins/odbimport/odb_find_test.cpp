/*
 * Builds small folder trees on disk and checks how the import locates a job in them: the job
 * folder among unpacked entries, the folder that holds "steps", single paths inside the job, and
 * the job's name. Two further tests cover the steps around unpacking: checking an archive listing
 * against size and entry caps, and removing links, pipes and hard links from an unpacked tree.
 * Each test makes temporary folders of its own, so no test needs another to have run. Most cases
 * sit in tables or short lists of paths, where neighbouring entries differ in the one detail that
 * changes the result.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "odb_archive.h"
#include "odb_find.h"
#include "odb_unpack.h"
#include "test_support.h"

namespace dova::odb {
namespace {

namespace fs = std::filesystem;

// The last part of an entry decides what is made: with a dot in it, or with the entry ending in
// job_name, it becomes a one-byte file, otherwise a folder. So "board.tar" is a file and
// "x/a/deeper/job2/steps" a chain of folders; a folder with a dot in its own name cannot be asked
// for as a last part.
void make_tree(const fs::path& root, std::initializer_list<const char*> entries) {
    for (const char* e : entries) {
        const fs::path p = root / e;
        if (p.filename().string().find('.') != std::string::npos || std::string_view(e).ends_with("job_name")) {
            // An ofstream creates no folders, so without this the file would silently not appear.
            fs::create_directories(p.parent_path());
            std::ofstream(p) << "x";
        } else {
            fs::create_directories(p);
        }
    }
}

TEST(OdbFind, JobFolderOfWhatWasUnpacked) {
    struct row {
        const char* what;
        std::initializer_list<const char*> entries;
        const char* job;      // relative to the unpack folder; "." itself; nullptr none
        const char* archive;  // the .tar kept for a second run, or ""
    };
    // The rows fit a walk in name order that ends at the job folder: "a.tar" sorts before "board"
    // and is reported, "board.tar" sorts after it and is not. Without a job the later of two tars
    // wins, and a tar wins over another file on either side of it.
    const row rows[] = {
        {"empty", {}, nullptr, ""},
        {"one folder named unlike the archive", {"other_name"}, "other_name", ""},
        {"only a tar", {"board.tar"}, nullptr, "board.tar"},
        {"the job and its tar", {"board", "board.tar"}, "board", ""},
        {"a tar before the job", {"a.tar", "board"}, "board", "a.tar"},
        {"two tars", {"a.tar", "b.tar"}, nullptr, "b.tar"},
        {"a gzip member named without .tar", {"board.gz"}, nullptr, "board.gz"},
        {"a tar kept before another file", {"a.tar", "b.bin"}, nullptr, "a.tar"},
        {"a tar taken after another file", {"a.bin", "b.tar"}, nullptr, "b.tar"},
        {"job folders straight in the folder", {"matrix", "misc", "steps"}, ".", ""},
        {"three without steps", {"a", "b", "c"}, nullptr, ""},
        {"Steps in the wrong case", {"matrix", "misc", "Steps"}, nullptr, ""},
    };
    for (const auto& r : rows) {
        auto folder = dova::test::make_test_folder();
        make_tree(folder.path(), r.entries);
        const auto found = odb_find_job_folder(folder.path());
        SCOPED_TRACE(r.what);
        if (!r.job) {
            EXPECT_FALSE(found.job_folder);
        } else {
            ASSERT_TRUE(found.job_folder);
            // Paths compare part by part as text, so the "." row needs the folder itself; folder /
            // "." would compare unequal.
            EXPECT_EQ(*found.job_folder, std::string_view(r.job) == "." ? folder.path() : folder.path() / r.job);
        }
        EXPECT_EQ(found.archive_path, *r.archive ? folder.path() / r.archive : fs::path());
    }
}

// The result is the parent of "steps". Below x, a comes before b, so the deeper job2 is found
// ahead of x/b/job.
TEST(OdbFind, StepsFolderDepthFirstInNameOrderNeverThroughLinks) {
    auto folder = dova::test::make_test_folder();
    const fs::path& root = folder.path();
    make_tree(root, {"x/b/job/steps", "x/a/deeper/job2/steps", "x/c"});
    EXPECT_EQ(odb_find_steps_folder(root / "x"), root / "x/a/deeper/job2");
    EXPECT_EQ(odb_find_steps_folder(root / "x/b"), root / "x/b/job");

    // A "steps" below a link, or deeper than eight levels, is not found.
    make_tree(root, {"outside/job/steps", "l", "deep/1/2/3/4/5/6/7/8/9/steps", "deep8/1/2/3/4/5/6/7/8/steps"});
    fs::create_directory_symlink(root / "outside", root / "l/link");
    EXPECT_FALSE(odb_find_steps_folder(root / "l"));
    // Nine folders lie between deep and its "steps" but eight between deep8 and its own, so the
    // two checks hold the limit from both sides.
    EXPECT_FALSE(odb_find_steps_folder(root / "deep"));
    EXPECT_EQ(odb_find_steps_folder(root / "deep8"), root / "deep8/1/2/3/4/5/6/7/8");
    EXPECT_FALSE(odb_find_steps_folder(root / "x/c"));
}

TEST(OdbFind, EntriesWithoutRegardToCaseAndInsideTheFolder) {
    auto folder = dova::test::make_test_folder();
    const fs::path& root = folder.path();
    make_tree(root, {"job/steps/pcb/layers/top_layer/features.txt", "outside/secret.txt"});
    fs::create_directory_symlink(root / "outside", root / "job/steps/pcb/layers/escape");
    const fs::path job = root / "job";
    // The answer carries the spelling on disk, pcb and top_layer, not the one asked for.
    EXPECT_EQ(odb_find_job_path(root, job, {"steps", "PCB", "layers", "TOP_LAYER", "features.txt"}),
              job / "steps/pcb/layers/top_layer/features.txt");
    // ESCAPE matches the link's name and secret.txt exists behind it, so the refusal must come
    // from the link leading out of the job.
    EXPECT_FALSE(odb_find_job_path(root, job, {"steps", "PCB", "layers", "ESCAPE", "secret.txt"}));
    EXPECT_FALSE(odb_find_job_path(root, job, {"steps", "..", "..", "outside", "secret.txt"}));
    // One part that itself contains slashes; joined as it stands it would reach the existing
    // folder outside.
    EXPECT_FALSE(odb_find_job_path(root, job, {"steps", "../../outside"}));
    EXPECT_FALSE(odb_find_job_path(root, job, {"steps", "PCB", "layers", "missing"}));
    fs::create_directory(root / "private");
    EXPECT_FALSE(odb_find_job_path(root / "private", job, {"steps"}));  // outside the private folder
}

TEST(OdbFind, JobNames) {
    EXPECT_EQ(odb_job_name_from_path("/tmp/jobs/board.tgz"), "board");
    EXPECT_EQ(odb_job_name_from_path("/tmp/a.b/board"), "board");  // a dot in a folder counts not
    EXPECT_EQ(odb_job_name_from_path("/tmp/a.b/board.tar.gz"), "board.tar");

    auto folder = dova::test::make_test_folder();
    const fs::path& root = folder.path();
    fs::create_directories(root / "my_job/misc");
    EXPECT_EQ(read_job_name(root, root / "my_job", "archive"), "MY_JOB");
    EXPECT_EQ(read_job_name(root, root, "archive"), "ARCHIVE");  // never the private folder's name
    // Blanks, tabs and line ends go from both ends, while the space inside the name stays. Opening
    // the file again below empties it first, so the long name replaces this one.
    std::ofstream(root / "my_job/misc/job_name") << " \t my job \r\n";
    EXPECT_EQ(read_job_name(root, root / "my_job", "archive"), "MY JOB");
    std::ofstream(root / "my_job/misc/job_name") << std::string(5000, 'a');
    EXPECT_EQ(read_job_name(root, root / "my_job", "archive"), std::string(1020, 'A'));
}

TEST(OdbFind, UnsafeEntriesAreRemovedAndNothingTheyLeadTo) {
    auto folder = dova::test::make_test_folder();
    auto outside = dova::test::make_test_folder();
    const fs::path& root = folder.path();
    std::ofstream(outside.path() / "kept") << "kept";
    make_tree(root, {"job/steps/a.txt"});
    fs::create_directory_symlink(outside.path(), root / "job/folder_link");
    fs::create_symlink(outside.path() / "kept", root / "job/file_link");
    // A hard link is an ordinary file to look at; only its link count of 2 tells it apart. Making
    // one throws if the two test folders lie on different file systems.
    fs::create_hard_link(outside.path() / "kept", root / "job/hard");
    ASSERT_EQ(::mkfifo((root / "job/fifo").c_str(), 0600), 0);
    ASSERT_TRUE(remove_unsafe_entries(root));
    EXPECT_EQ(odb_list_folder(root / "job"), (std::vector<std::string>{"steps"}));
    EXPECT_TRUE(fs::exists(root / "job/steps/a.txt"));
    EXPECT_EQ(odb_list_folder(outside.path()), (std::vector<std::string>{"kept"}));
    // Back from 2 to 1: the name inside the job is gone, the file outside remains.
    EXPECT_EQ(fs::hard_link_count(outside.path() / "kept"), 1u);
}

TEST(OdbListing, EntriesAndDeclaredSizesAgainstTheCaps) {
    odb_unpack_limits limits;
    limits.max_entries = 3;
    limits.max_bytes = 1000;
    const std::string head = "Path = a.tar\nType = tar\n\n----------\n";
    struct row {
        std::string listing;
        odb_listing_verdict verdict;
    };
    // The size cap is inclusive: 400 + 600 = 1000 passes, 400 + 601 does not. In the row with
    // 18446744073709551615, adding 2 in 64 bits would wrap round to 1 and seem to fit, so the sum
    // has to be guarded. A number too long for 64 bits counts as too large, not as unreadable.
    const row rows[] = {
        {head + "Path = a\nSize = 400\n\nPath = b\nSize = 600\n", odb_listing_verdict::ok},
        {head + "Path = a\nFolder = +\nSize = \n", odb_listing_verdict::ok},
        {head + "Packed Size = 84781\n", odb_listing_verdict::ok},  // a .Z declares nothing
        {head + "Path = a\nSize = 400\nPath = b\nSize = 601\n", odb_listing_verdict::too_large},
        {head + "Path = a\nPath = b\nPath = c\nPath = d\n", odb_listing_verdict::too_many_entries},
        {head + "Path = a\nSize = 99999999999999999999999\n", odb_listing_verdict::too_large},
        {head + "Path = a\nSize = 18446744073709551615\nPath = b\nSize = 2\n", odb_listing_verdict::too_large},
        {head + "Path = a\nSize = -1\n", odb_listing_verdict::unreadable},
        {head + "Path = a\nSize = 12x\n", odb_listing_verdict::unreadable},
        {"Path = a\nSize = 5\n", odb_listing_verdict::unreadable},  // no entries part at all
        {"", odb_listing_verdict::unreadable},
    };
    for (const auto& r : rows) EXPECT_EQ(check_listing(r.listing, limits), r.verdict) << r.listing;
}

}  // namespace
}  // namespace dova::odb

// Writers that cannot write: each answers 0 and leaves an existing file as
// it was. The read-only and full folders come from save_on_mounts.sh; a
// size limit stands for a full disk everywhere.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "document/work/dispatch_settings.h"
#include "fixture_board.h"
#include "output/laser/stencil_job_writer.h"
#include "fs/fs.h"
#include "test_support.h"

using namespace dova::boardcore;
using namespace dova::test;
namespace fs = std::filesystem;

namespace {

// Each writer over the fixture, by name, writing to path.
struct writer_row {
    const char* name;
    std::function<int32_t(pcb_work&, const std::string&)> write;
};
const writer_row writers[] = {
    {"gerber layer",
     [](pcb_work& w, const std::string& path) {
         const gerber_record rec(path, false, 2, 4);
         return w.write_gerber(2, &rec.params, 0, plain_gerber_coords, 0);
     }},
    {"pad lines", [](pcb_work& w, const std::string& path) { return w.write_pad_lines_gerber(path.c_str(), 0.001); }},
    {"pdf", [](pcb_work& w, const std::string& path) { return w.write_pdf(path.c_str(), 96); }},
    {"dxf", [](pcb_work& w, const std::string& path) { return w.write_dxf(25.4, path.c_str()); }},
    {"cam", [](pcb_work& w, const std::string& path) { return w.write_cam(path.c_str()); }},
    {"picture",
     [](pcb_work& w, const std::string& path) {
         double margin = 0.1;
         int32_t width = 0, height = 0;
         return w.write_bitmap(path.c_str(), 100, 100, margin, width, height);
     }},
    {"tcm stencil job",
     [](pcb_work& w, const std::string& path) {
         stencil_job_params p;
         p.layer_index = 1;
         stencil_job_format = stencil_format_tcm;
         const int32_t result = w.write_stencil_job(path.c_str(), p, nullptr);
         stencil_job_format = stencil_format_lmd;
         return result == stencil_job_written ? 1 : 0;
     }},
};

TEST(WriterFailures, AWriteThatFailsKeepsTheOldFile) {
    fixture_board board(true);
    const dova::platform::temp_folder folder;
    const fs::path old = folder.path() / "old.out";
    for (const writer_row& r : writers) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(dova::platform::save_file_atomically(old, "old bytes"));
        int32_t result = -1;
        with_file_size_limit(200, [&] { result = r.write(*board, old.string()); });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(dova::platform::read_file(old).value_or(""), "old bytes");
        // Without the limit the same call writes.
        EXPECT_EQ(r.write(*board, old.string()), 1);
        EXPECT_NE(dova::platform::read_file(old).value_or(""), "old bytes");
    }
}

// Run by save_on_mounts.sh with a read-only tmpfs holding "old.dova" and a
// full one; skipped without them.
TEST(WriterFailures, ReadOnlyAndFullFoldersKeepTheOldFile) {
    const char* read_only = std::getenv("DOVA_READONLY_DIR");
    const char* full = std::getenv("DOVA_FULL_DIR");
    if (!read_only || !full) GTEST_SKIP() << "needs the mounts of save_on_mounts.sh";
    fixture_board board(true);
    const fs::path old = fs::path(read_only) / "old.dova";
    for (const writer_row& r : writers) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.write(*board, old.string()), 0);
        EXPECT_EQ(r.write(*board, (fs::path(read_only) / "new.out").string()), 0);
        EXPECT_FALSE(fs::exists(fs::path(read_only) / "new.out"));
        EXPECT_EQ(dova::platform::read_file(old).value_or(""), "old project");
    }
    // Fill the full folder's 64 KiB to the last byte, then write beside it.
    {
        std::FILE* filler = std::fopen((fs::path(full) / "filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        const std::string block(512, 'x');
        for (int i = 0; i < 256 && std::fwrite(block.data(), 1, block.size(), filler) == block.size(); ++i)
            std::fflush(filler);
        std::fclose(filler);
    }
    for (const writer_row& r : writers) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.write(*board, (fs::path(full) / "big.out").string()), 0);
    }
}

}  // namespace

// A pipe or a device handed to each reader, as the program hands a file:
// through the built boardcore.so and its plug-ins. Each read fails at once
// and adds nothing; opening the pipe would wait for a writer that never
// comes, so a reader that opened it would hang this test.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "built_boardcore.h"
#include "document/work/pcb_work.h"
#include "fs/fs.h"
#include "test_support.h"

namespace {

using namespace dova;
using boardcore::pcb_work;
namespace fs = std::filesystem;

TEST(SpecialFileRead, EveryReaderRefusesAPipeOrDeviceWithoutOpeningIt) {
    const test::built_boardcore& lib = test::built_library();
    ASSERT_TRUE(lib.ok());
    const platform::temp_folder folder = test::make_test_folder();
    struct row {
        const char* name;
        int32_t type;
    };
    const row readers[] = {{"job.tgz", 5}, {"drawing.dxf", 6}, {"board.xml", 7}};
    for (const row& r : readers) {
        const fs::path pipe = folder.path() / r.name;
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        for (const fs::path& path : {pipe, fs::path("/dev/zero")}) {
            SCOPED_TRACE(std::string(r.name) + " " + path.string());
            const test::built_document doc(64, 64);
            const std::string gbk = platform::gbk_from_path(path);
            int32_t option = 0;
            testing::internal::CaptureStdout();
            EXPECT_EQ(lib.entry<boardcore_export::_readGerbData>()(doc.handle(), gbk.c_str(), nullptr, r.type,
                                                                   &option),
                      0);
            testing::internal::GetCapturedStdout();
            const auto& work = *static_cast<const pcb_work*>(doc.handle());
            EXPECT_TRUE(work.parts.empty());
        }
    }
    // Gerber and drill files, detected as the open dialog does first.
    const fs::path pipe = folder.path() / "board.gbr";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const fs::path& path : {pipe, fs::path("/dev/zero")}) {
        SCOPED_TRACE(path.string());
        const test::built_document doc(64, 64);
        testing::internal::CaptureStdout();
        EXPECT_EQ(lib.read_board_file(doc.handle(), path), 0);
        testing::internal::GetCapturedStdout();
    }
}

}  // namespace

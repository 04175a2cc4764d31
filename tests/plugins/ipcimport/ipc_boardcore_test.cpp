// The three IPC-2581 fixtures read through boardcore's read driver (file
// type 7): layers, packages and named, normalised parts in the document,
// and the plug-in unmapped after the read.

#include <gtest/gtest.h>

namespace {

TEST(IpcThroughBoardcore, FixturesReadByTheReadDriver) {
    GTEST_SKIP() << "boardcore's read driver (_readGerbData and its plug-in host) is not built yet; "
                    "the fixtures are checked through the recording host in IpcFixture";
}

}  // namespace

// The fixture read through boardcore's read driver (file type 5): the same
// layers, step PCB current, parts named and normalised, and the plug-in
// unmapped after the read.

#include <gtest/gtest.h>

namespace {

TEST(OdbThroughBoardcore, FixtureReadByTheReadDriver) {
    GTEST_SKIP() << "boardcore's read driver (_readGerbData and its plug-in host) is not built yet; "
                    "the fixture is checked through the plug-in's own entries in OdbBinding";
}

}  // namespace

// The three DXF fixtures read through boardcore's read driver (file type 6):
// their layers in the document with the empty ones removed, passes at other
// scales through _dxf_re_load without duplicates, and the plug-in unloaded
// by _dxf_read_end.

#include <gtest/gtest.h>

namespace {

TEST(CadThroughBoardcore, FixturesReadByTheReadDriver) {
    GTEST_SKIP() << "boardcore's read driver (_readGerbData, _dxf_re_load, _dxf_read_end and its plug-in host) "
                    "is not built yet; the fixtures are checked through the plug-in's own entries in CadFixtures";
}

}  // namespace

// The fixture read through boardcore's read driver (file type 5): the
// board layers the plug-in makes (OdbBinding counts them from the archive),
// the layers kept as step "PCB", current; the parts named and their angles
// in range; the plug-in unmapped after the read.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "built_boardcore.h"
#include "document/work/pcb_work.h"
#include "fs/fs.h"
#include "test_support.h"

namespace {

using namespace dova;
using boardcore::pcb_work;

constexpr int32_t odb_read_type = 5;

TEST(OdbThroughBoardcore, FixtureReadByTheReadDriver) {
    const test::built_boardcore& lib = test::built_library();
    ASSERT_TRUE(lib.ok());
    const std::string path =
        platform::gbk_from_path(test::fixture("odb/switch-board-altium26/Switch_Board_ODB.zip"));
    const test::built_document doc(64, 64);
    // No step chooser: the job's only step is read.
    ASSERT_EQ(lib.entry<boardcore_export::_readGerbData>()(doc.handle(), path.c_str(), nullptr, odb_read_type,
                                                           nullptr),
              1);
    EXPECT_FALSE(test::module_mapped("odbimport.so"));

    const auto& work = *static_cast<const pcb_work*>(doc.handle());
    // The document adds its two pad layers when the first pad arrives.
    std::set<std::string> names;
    for (const auto& layer : work.layers)
        if (layer->name != "PADS" && layer->name != "ReadyPads") names.insert(layer->name);
    EXPECT_EQ(names.size(), 13u);
    EXPECT_TRUE(names.count("Profile"));

    ASSERT_EQ(work.steps.size(), 1u);
    EXPECT_EQ(work.steps[0].name, "PCB");
    EXPECT_EQ(work.cur_step, 0);
    EXPECT_EQ(work.steps[0].layers.size(), work.layers.size());

    EXPECT_EQ(work.parts.size(), 27u);
    for (const auto& part : work.parts) {
        EXPECT_FALSE(part.name.empty());
        EXPECT_GT(part.angle, -360.0);
        EXPECT_LT(part.angle, 360.0);
    }
}

}  // namespace

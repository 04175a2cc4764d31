// The IPC-2581 fixtures read through boardcore's read driver (file type 7):
// the document holds the board layers the plug-in makes, by name, and its
// parts, named and with angles in range; the plug-in is unmapped after the
// read.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "built_boardcore.h"
#include "document/work/pcb_work.h"
#include "fake_host.h"
#include "fs/fs.h"
#include "ipc_document.h"
#include "test_support.h"

namespace {

using namespace dova;
using boardcore::pcb_work;

constexpr int32_t ipc2581_read_type = 7;

struct plugin_view {
    std::multiset<std::string> board_layers;  // pin layers go to the packages
    size_t parts = 0;
};

// What the plug-in gives, as the recording host sees it.
plugin_view read_by_recording_host(const std::string& path) {
    test::fake_host host;
    EXPECT_EQ(ipc::ipc_read_file(path, host.callbacks(), host.work()), 1);
    plugin_view view;
    for (int i = 0; i < host.board_layer_count(); ++i) view.board_layers.insert(host.layers.at(i).name);
    view.parts = host.parts.size();
    return view;
}

TEST(IpcThroughBoardcore, FixturesReadByTheReadDriver) {
    const test::built_boardcore& lib = test::built_library();
    ASSERT_TRUE(lib.ok());
    const auto read = lib.entry<boardcore_export::_readGerbData>();
    for (const char* fixture : {"ipc2581/allegro-testcase11-rigidflex/testcase11-rdgflx-revc-fabrication.xml",
                                "ipc2581/kicad9-dm0002/DM0002-IPC-2518.xml"}) {
        SCOPED_TRACE(fixture);
        const std::string path = platform::gbk_from_path(test::fixture(fixture));
        const plugin_view expected = read_by_recording_host(path);
        ASSERT_TRUE(expected.board_layers.count("Profile"));

        const test::built_document doc(64, 64);
        int32_t option = 0;
        ASSERT_EQ(read(doc.handle(), path.c_str(), nullptr, ipc2581_read_type, &option), 1);
        EXPECT_FALSE(test::module_mapped("ipcimport.so"));

        const auto& work = *static_cast<const pcb_work*>(doc.handle());
        // The document adds its two pad layers when the first pad arrives.
        std::multiset<std::string> names;
        for (const auto& layer : work.layers)
            if (layer->name != "PADS" && layer->name != "ReadyPads") names.insert(layer->name);
        EXPECT_EQ(names, expected.board_layers);
        EXPECT_EQ(work.parts.size(), expected.parts);
        for (const auto& part : work.parts) {
            EXPECT_FALSE(part.name.empty());
            EXPECT_GT(part.angle, -360.0);
            EXPECT_LT(part.angle, 360.0);
        }
    }
}

}  // namespace

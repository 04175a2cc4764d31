// ipcimport.so through the run-time binding the host uses.

#include <gtest/gtest.h>

#include <string>

#include "dynlib/dynlib.h"
#include "fake_host.h"
#include "fs/fs.h"
#include "ipc_test_util.h"
#include "test_support.h"

namespace {

using namespace dova;
using kind = test::host_item::kind;

struct ipc_entries {
    reader_identify_fn aa = nullptr;
    reader_read_narrow_fn ab = nullptr;
    reader_register_fn ac = nullptr;
    reader_take_table_fn rbk = nullptr;
};

class IpcBinding : public ::testing::Test {
protected:
    void SetUp() override {
        const platform::entry_binding table[] = {
            platform::bind_slot("_AA", e.aa), platform::bind_slot("_AB", e.ab), platform::bind_slot("_AC", e.ac),
            platform::bind_slot("_RBK_NW1", e.rbk)};
        ASSERT_EQ(platform::load_and_bind(lib, "ipcimport.so", table), platform::bind_ok) << lib.error();
    }
    // A millimetre file: a 1.27 mm pad at (25.4, 50.8) mm.
    std::string write_mm_file() {
        const auto path = folder.path() / "board.xml";
        EXPECT_TRUE(platform::save_file_atomically(
            path, test::ipc_doc("<DictionaryStandard units=\"MILLIMETER\"><EntryStandard id=\"C\">"
                                "<Circle diameter=\"1.27\"/></EntryStandard></DictionaryStandard>",
                                test::ipc_layer_with(test::ipc_pad("C", 25.4, 50.8)), "MILLIMETER")));
        return platform::gbk_from_path(path);
    }
    platform::dynamic_library lib;
    ipc_entries e;
    platform::temp_folder folder = test::make_test_folder();
};

TEST_F(IpcBinding, IdentifiesItself) {
    char id[reader_id_text_max] = {};
    e.aa(id);
    EXPECT_STREQ(id, "H_READ_IPC_2581(V1.0)");
}

TEST_F(IpcBinding, ReadsThroughTheHostTable) {
    test::fake_host host;
    std::vector<void*> table = host.table();
    e.rbk(table.data());
    table.assign(table.size(), nullptr);  // the plug-in keeps its own copy
    const std::string path = write_mm_file();
    char folder_text[] = "/nowhere";
    int32_t option = 0;
    EXPECT_EQ(e.ab(path.c_str(), host.work(), &option, folder_text), 1);
    ASSERT_EQ(host.count(kind::flash), 1);
    EXPECT_NEAR(host.items[0].x, 1.0, 1e-12);
    EXPECT_NEAR(host.items[0].y, 2.0, 1e-12);
    EXPECT_NEAR(host.apertures.at(0).primitives.at(0).size, 0.05, 1e-12);

    test::fake_host other;
    e.rbk(other.table().data());
    EXPECT_EQ(e.ab("/no/such/file.xml", other.work(), &option, folder_text), 0);
    EXPECT_EQ(e.ab(nullptr, other.work(), &option, folder_text), 0);
    EXPECT_TRUE(other.layers.empty());
}

TEST_F(IpcBinding, ReadsThroughTheShortRegistrationToo) {
    // _AC gives no unit scale and no pad flash: the plug-in scales itself
    // and places pads with the plain flash.
    test::fake_host host;
    const reader_callbacks c = host.callbacks();
    e.ac(c.open_layer, c.begin_aperture, c.aperture_circle, c.aperture_rect, c.aperture_polygon, c.aperture_track,
         c.end_aperture, c.add_flash, c.add_trace, c.add_region, c.add_arc, c.add_text, nullptr, c.progress,
         c.add_package, c.package_element, c.add_part, c.add_part_texts);
    const std::string path = write_mm_file();
    EXPECT_EQ(e.ab(path.c_str(), host.work(), nullptr, nullptr), 1);
    EXPECT_EQ(host.unit_scale, 1.0);
    ASSERT_EQ(host.count(kind::flash), 1);
    EXPECT_NEAR(host.items[0].x, 1.0, 1e-12);
    EXPECT_NEAR(host.items[0].y, 2.0, 1e-12);
    EXPECT_NEAR(host.apertures.at(0).primitives.at(0).size, 0.05, 1e-12);
}

}  // namespace

// The three DXF fixtures read through boardcore's read driver (file type 6):
// the layers the plug-in fills are in the document and the empty ones are
// removed; a pass at another scale through _dxf_re_load, after the read's
// layers are removed as the unit dialog does, gives each layer once; the
// plug-in is unloaded by _dxf_read_end, after which nothing is re-loaded.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "built_boardcore.h"
#include "cad_import.h"
#include "document/work/pcb_work.h"
#include "fake_host.h"
#include "fs/fs.h"
#include "test_support.h"

namespace dova::cad {
namespace {

using boardcore::pcb_work;

constexpr int32_t cad_read_type = 6;

// The names of the layers the plug-in sends items to, on the recording host.
std::set<std::string> filled_layers(const std::string& path) {
    test::fake_host host;
    cad_import import;
    import.set_callbacks(host.callbacks());
    EXPECT_EQ(import.read(path.c_str(), host.work()), 1);
    std::set<std::string> names;
    for (const auto& item : host.items) names.insert(host.layers.at(static_cast<size_t>(item.layer)).name);
    import.end();
    return names;
}

// The document's layer names but its two pad layers, which it adds when
// the first pad arrives.
std::multiset<std::string> layer_names(void* doc) {
    std::multiset<std::string> names;
    for (const auto& layer : static_cast<const pcb_work*>(doc)->layers)
        if (layer->name != "PADS" && layer->name != "ReadyPads") names.insert(layer->name);
    return names;
}

TEST(CadThroughBoardcore, FixturesReadByTheReadDriver) {
    const test::built_boardcore& lib = test::built_library();
    ASSERT_TRUE(lib.ok());
    const auto read = lib.entry<boardcore_export::_readGerbData>();
    const auto re_load = lib.entry<boardcore_export::_dxf_re_load>();
    const auto read_end = lib.entry<boardcore_export::_dxf_read_end>();
    const auto remove_layer = lib.entry<boardcore_export::_removeLayer>();
    for (const char* fixture : {"dxf/minnowmax-a1/MinnowMax_RevA1_FAB.dxf",
                                "dxf/minnowboard-turbot-b-f400/TurbotB_F400.dxf",
                                "dxf/minnowboard-turbot-a-library/female.dxf"}) {
        SCOPED_TRACE(fixture);
        const std::string path = platform::gbk_from_path(test::fixture(fixture));
        const std::set<std::string> filled = filled_layers(path);
        ASSERT_FALSE(filled.empty());

        const test::built_document doc(64, 64);
        int32_t option = 0;
        ASSERT_EQ(read(doc.handle(), path.c_str(), nullptr, cad_read_type, &option), 1);
        EXPECT_EQ(layer_names(doc.handle()), std::multiset<std::string>(filled.begin(), filled.end()));

        auto& work = *static_cast<pcb_work*>(doc.handle());
        while (work.layer_count() > 0) remove_layer(doc.handle(), work.layer_count() - 1);
        EXPECT_NE(re_load(doc.handle(), 25.4), 0);
        const std::multiset<std::string> again = layer_names(doc.handle());
        for (const std::string& name : filled) EXPECT_EQ(again.count(name), 1u) << name;
        EXPECT_EQ(std::set<std::string>(again.begin(), again.end()).size(), again.size());

        EXPECT_EQ(read_end(), 1);
        EXPECT_FALSE(test::module_mapped("cadimport.so"));
        EXPECT_EQ(re_load(doc.handle(), 1.0), 0);
    }
}

}  // namespace
}  // namespace dova::cad

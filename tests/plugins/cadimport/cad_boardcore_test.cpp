// The three DXF fixtures read through boardcore's read driver (file type 6):
// the layers the plug-in fills are in the document and the empty ones are
// removed; a pass at another scale through _dxf_re_load, after the read's
// layers are removed as the unit dialog does, gives each layer once; the
// plug-in is unloaded by _dxf_read_end, after which nothing is re-loaded.

#include <gtest/gtest.h>

#include <QImage>

#include <array>
#include <set>
#include <string>

#include "built_boardcore.h"
#include "cad_import.h"
#include "dxf_dump.h"
#include "document/work/pcb_work.h"
#include "fake_host.h"
#include "fs/fs.h"
#include "picture_check.h"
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

// A solid hatch with holes and an island in one of them, read into the
// document by the read driver: the board's own picture (written by the
// picture writer, decoded by a script of its own) has the holes open and
// the island filled, so the holes' cut-ins reach the board as holes.
TEST(CadThroughBoardcore, AHatchsHolesStayOpenInTheBoardsPicture) {
    const test::built_boardcore& lib = test::built_library();
    ASSERT_TRUE(lib.ok());
    const auto folder = test::make_test_folder();
    const auto file = folder.path() / "hatches.dxf";
    std::string message;
    ASSERT_TRUE(dxf::test::run_ezdxf({"hatches", file.string()}, message)) << message;
    const test::built_document doc(64, 64);
    int32_t option = 0;
    const std::string path = platform::gbk_from_path(file);
    ASSERT_EQ(lib.entry<boardcore_export::_readGerbData>()(doc.handle(), path.c_str(), nullptr, cad_read_type, &option),
              1);
    auto& work = *static_cast<pcb_work*>(doc.handle());
    // Only the layer of the hatch that every style fills alike but for its holes.
    for (int32_t i = work.layer_count() - 1; i >= 0; --i)
        if (work.layers[static_cast<std::size_t>(i)]->name != "NORMAL")
            lib.entry<boardcore_export::_removeLayer>()(doc.handle(), i);
    ASSERT_EQ(work.layer_count(), 1);
    work.layers[0]->colour = work.layers[0]->colour2 = 0x00C0FF;

    std::array<double, 4> b{};
    lib.entry<boardcore_export::_getPCBDrawLayRect>()(doc.handle(), b.data());
    const auto bmp = folder.path() / "board.bmp", mask = folder.path() / "ink.pgm";
    constexpr double dpi = 100;
    double margin = 0.1 * (b[2] - b[0]);
    int32_t width = 0, height = 0;
    ASSERT_EQ(lib.entry<boardcore_export::_si_out_bp2>()(doc.handle(), 0, bmp.c_str(), dpi, dpi, nullptr, &margin,
                                                         &width, &height),
              1);
    const test::picture_facts facts = test::read_picture("bmp", bmp, mask);
    ASSERT_TRUE(facts.ok) << facts.output;
    const QImage ink(QString::fromStdString(mask.string()));
    ASSERT_FALSE(ink.isNull());
    // A point of the drawing (the hatch's square spans 0 to 10) as a pixel.
    const auto inked = [&](double x, double y) {
        const double u = b[0] + x / 10 * (b[2] - b[0]), v = b[1] + y / 10 * (b[3] - b[1]);
        const int px = static_cast<int>((u - b[0] + margin) / (b[2] - b[0] + 2 * margin) * ink.width());
        const int py = static_cast<int>((b[3] + margin - v) / (b[3] - b[1] + 2 * margin) * ink.height());
        return qGray(ink.pixel(px, py)) > 127;
    };
    EXPECT_TRUE(inked(0.5, 5));
    EXPECT_TRUE(inked(5, 5));       // the island
    EXPECT_FALSE(inked(5, 7.5));    // the round hole around it
    EXPECT_FALSE(inked(2.4, 0.7));  // the hole of a clockwise arc
    EXPECT_FALSE(inked(8.5, 1.5));  // the ellipse
    EXPECT_FALSE(inked(8, 8.5));    // the spline
    EXPECT_FALSE(inked(-0.5, 5));   // outside
}

}  // namespace
}  // namespace dova::cad

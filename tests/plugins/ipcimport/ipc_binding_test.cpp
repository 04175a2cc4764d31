// ipcimport.so through the run-time binding the host uses.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <cstdio>
#include <string>
#include <tuple>

#include "dynlib/dynlib.h"
#include "fake_host.h"
#include "fs/fs.h"
#include "ipc_test_util.h"
#include "test_painter.h"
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
    // A millimetre file: a 1.27 mm pad at (25.4, 50.8) mm, then a
    // mirrored bottom part at (-25.4, 0) mm on a package of one pin at
    // (2.54, 1.27) mm turned by 30 degrees.
    std::string write_mm_file() {
        const auto path = folder.path() / "board.xml";
        EXPECT_TRUE(platform::save_file_atomically(
            path, test::ipc_doc("<DictionaryStandard units=\"MILLIMETER\"><EntryStandard id=\"C\">"
                                "<Circle diameter=\"1.27\"/></EntryStandard></DictionaryStandard>",
                                test::ipc_layer_with(test::ipc_pad("C", 25.4, 50.8)) +
                                    "<Step name=\"t\"><Package name=\"PK\"><Pin number=\"1\">"
                                    "<Xform rotation=\"30\"/><Location x=\"2.54\" y=\"1.27\"/>"
                                    "<StandardPrimitiveRef id=\"C\"/></Pin></Package>"
                                    "<Component refDes=\"U1\" packageRef=\"PK\" layerRef=\"BOTTOM\">"
                                    "<Xform rotation=\"90\" mirror=\"true\"/><Location x=\"-25.4\"/></Component></Step>",
                                "MILLIMETER")));
        return platform::gbk_from_path(path);
    }
    // The pad of the board layer (the pin's pad is the last flash).
    static const test::host_item& board_pad(const test::fake_host& host) { return host.items.at(0); }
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
    ASSERT_EQ(host.count(kind::flash), 2);
    EXPECT_NEAR(board_pad(host).x, 1.0, 1e-12);
    EXPECT_NEAR(board_pad(host).y, 2.0, 1e-12);
    EXPECT_NEAR(host.apertures.at(0).primitives.at(0).size, 0.05, 1e-12);
    ASSERT_EQ(host.parts.size(), 1u);
    EXPECT_EQ(host.parts[0].slot, 21);
    EXPECT_NEAR(host.parts[0].x, -1.0, 1e-12);
    EXPECT_EQ(host.parts[0].angle, 270);
    EXPECT_EQ(host.parts[0].mirror, 1);
    EXPECT_EQ(host.parts[0].side, 1);

    test::fake_host other;
    e.rbk(other.table().data());
    EXPECT_EQ(e.ab("/no/such/file.xml", other.work(), &option, folder_text), 0);
    EXPECT_EQ(e.ab(nullptr, other.work(), &option, folder_text), 0);
    EXPECT_TRUE(other.layers.empty());
}

TEST_F(IpcBinding, ReadsThroughTheShortRegistrationToo) {
    // _AC gives no unit scale, no pad flash and no mirrored part: the
    // plug-in scales itself, places pads with the plain flash and parts
    // with the older part slot.
    test::fake_host host;
    const reader_callbacks c = host.callbacks();
    e.ac(c.open_layer, c.begin_aperture, c.aperture_circle, c.aperture_rect, c.aperture_polygon, c.aperture_track,
         c.end_aperture, c.add_flash, c.add_trace, c.add_region, c.add_arc, c.add_text, nullptr, c.progress,
         c.add_package, c.package_element, c.add_part, c.add_part_texts);
    const std::string path = write_mm_file();
    EXPECT_EQ(e.ab(path.c_str(), host.work(), nullptr, nullptr), 1);
    EXPECT_EQ(host.unit_scale, 1.0);
    ASSERT_EQ(host.count(kind::flash), 3);  // the board's pad, the pin's and its mirrored copy's
    EXPECT_NEAR(board_pad(host).x, 1.0, 1e-12);
    EXPECT_NEAR(board_pad(host).y, 2.0, 1e-12);
    EXPECT_NEAR(host.apertures.at(0).primitives.at(0).size, 0.05, 1e-12);
    // Parts go through slot 18, which has no mirror flag: the mirrored part
    // sits unmirrored on a mirrored copy of its package, its pin at (-0.1,
    // 0.05) inch turned by -30 degrees, so that it lands where the mirror
    // flag would have put it.
    ASSERT_EQ(host.parts.size(), 1u);
    EXPECT_EQ(host.parts[0].slot, 18);
    EXPECT_EQ(host.parts[0].name, "U1");
    EXPECT_NEAR(host.parts[0].x, -1.0, 1e-12);
    EXPECT_EQ(host.parts[0].angle, 270);
    EXPECT_EQ(host.parts[0].side, 1);
    ASSERT_EQ(host.packages.size(), 2u);
    EXPECT_EQ(host.packages[1].name, "PK");
    EXPECT_EQ(host.parts[0].package, 1);
    ASSERT_EQ(host.packages[1].pins.size(), 1u);
    const int copy = host.packages[1].pins[0];
    EXPECT_EQ(host.layers.at(copy).pin, 1);
    const auto pad = std::find_if(host.items.begin(), host.items.end(),
                                  [copy](const test::host_item& it) { return it.layer == copy; });
    ASSERT_NE(pad, host.items.end());
    EXPECT_NEAR(pad->x, -0.1, 1e-12);
    EXPECT_NEAR(pad->y, 0.05, 1e-12);
    EXPECT_NEAR(pad->angle, 330, 1e-12);
}

// The assembly fixture gives the same board through the 18-argument
// registration as through the full table: the same layers, packages and
// parts (slot 18 for 21, which has no mirror flag: a mirrored part on a
// mirrored copy of its package), every pin pad landing where it lands
// through the full table, and each layer the same items, drawing the same
// within 1 % of its inked pixels.
TEST_F(IpcBinding, TheAssemblyFixtureReadsTheSameThroughEitherRegistration) {
    const std::string path = platform::gbk_from_path(test::fixture("ipc2581/kicad9-dm0002/DM0002-IPC-2518.xml"));
    test::fake_host full;
    e.rbk(full.table().data());
    ASSERT_EQ(e.ab(path.c_str(), full.work(), nullptr, nullptr), 1);

    test::fake_host host;
    const reader_callbacks c = host.callbacks();
    e.rbk(std::vector<void*>(reader_host_table_size, nullptr).data());
    e.ac(c.open_layer, c.begin_aperture, c.aperture_circle, c.aperture_rect, c.aperture_polygon, c.aperture_track,
         c.end_aperture, c.add_flash, c.add_trace, c.add_region, c.add_arc, c.add_text, nullptr, c.progress,
         c.add_package, c.package_element, c.add_part, c.add_part_texts);
    ASSERT_EQ(e.ab(path.c_str(), host.work(), nullptr, nullptr), 1);
    EXPECT_EQ(host.calls_out_of_order, 0);

    // The same layers and packages, then the mirrored copies of packages
    // that mirrored parts use, after them.
    ASSERT_GE(host.layers.size(), full.layers.size());
    for (std::size_t i = 0; i < full.layers.size(); ++i) EXPECT_EQ(host.layers[i].name, full.layers[i].name);
    ASSERT_GE(host.packages.size(), full.packages.size());
    ASSERT_FALSE(full.packages.empty());
    for (std::size_t i = 0; i < full.packages.size(); ++i) {
        EXPECT_EQ(host.packages[i].name, full.packages[i].name);
        EXPECT_EQ(host.packages[i].pins.size(), full.packages[i].pins.size());
    }
    // Where each pin pad of a part lands on the board, as the host places
    // it: mirrored in x when the part says so, turned, moved to the part.
    const auto landing = [](const test::fake_host& h, const test::host_part& part) {
        std::vector<std::array<double, 3>> out;
        const double a = part.angle * std::numbers::pi / 180;
        for (const int layer : h.packages.at(part.package).pins)
            for (const test::host_item& it : h.items) {
                if (it.layer != layer || it.type != kind::flash) continue;
                const double x = part.mirror ? -it.x : it.x;
                const double turn = part.mirror ? -it.angle : it.angle;
                out.push_back({part.x + x * std::cos(a) - it.y * std::sin(a),
                               part.y + x * std::sin(a) + it.y * std::cos(a),
                               std::fmod(std::fmod(turn + part.angle, 360) + 360, 360)});
            }
        return out;
    };
    ASSERT_EQ(host.parts.size(), full.parts.size());
    ASSERT_FALSE(host.parts.empty());
    int mirrored = 0;
    for (std::size_t i = 0; i < host.parts.size(); ++i) {
        const test::host_part &a = host.parts[i], &b = full.parts[i];
        SCOPED_TRACE(b.name);
        EXPECT_EQ(a.slot, 18);
        EXPECT_EQ(b.slot, 21);
        EXPECT_EQ(a.mirror, 0);
        EXPECT_EQ(std::tie(a.name, a.x, a.y, a.angle, a.side, a.text1, a.text2, a.value),
                  std::tie(b.name, b.x, b.y, b.angle, b.side, b.text1, b.text2, b.value));
        ASSERT_GE(a.package, 0);
        EXPECT_EQ(host.packages[a.package].name, full.packages[b.package].name);
        if (b.mirror) {
            ++mirrored;
            EXPECT_GE(a.package, static_cast<int>(full.packages.size()));
        } else {
            EXPECT_EQ(a.package, b.package);
        }
        const auto ours = landing(host, a), theirs = landing(full, b);
        ASSERT_EQ(ours.size(), theirs.size());
        for (std::size_t k = 0; k < ours.size(); ++k) {
            EXPECT_NEAR(ours[k][0], theirs[k][0], 1e-9);
            EXPECT_NEAR(ours[k][1], theirs[k][1], 1e-9);
            const double turn = std::fmod(ours[k][2] - theirs[k][2] + 720, 360);
            EXPECT_NEAR(std::min(turn, 360 - turn), 0, 1e-9);
        }
    }
    EXPECT_GT(mirrored, 0);

    const auto count = [](const test::fake_host& h, int layer, kind k) {
        return std::count_if(h.items.begin(), h.items.end(),
                             [&](const test::host_item& it) { return it.layer == layer && it.type == k; });
    };
    // The board's layers drawn within its outline (the traces on "Profile").
    geo_rect board = geo_rect_empty;
    for (const test::host_item& it : full.items)
        if (it.layer == 0)
            for (const geo_point& p : it.points)
                board = {std::min(board.x1, p.x), std::min(board.y1, p.y), std::max(board.x2, p.x), std::max(board.y2, p.y)};
    const test::render_window window = test::window_around(board, 1200, 1000);
    for (int layer = 0; layer < static_cast<int>(full.layers.size()); ++layer) {
        SCOPED_TRACE(host.layers[layer].name);
        for (const kind k : {kind::flash, kind::trace, kind::region}) EXPECT_EQ(count(host, layer, k), count(full, layer, k));
        if (host.layers[layer].package >= 0) continue;
        const std::initializer_list<kind> drawn = {kind::flash, kind::trace, kind::region};
        const auto diff = test::compare_masks(test::mask_of(test::paint_host_layer(host, layer, drawn, window), qRgb(255, 255, 255)),
                                              test::mask_of(test::paint_host_layer(full, layer, drawn, window), qRgb(255, 255, 255)));
        EXPECT_LE(diff.share(), 0.01) << diff.differing << " of " << diff.inked;
        if (diff.inked > 0)
            std::printf("%s: %ld of %ld inked pixels differ\n", host.layers[layer].name.c_str(), diff.differing, diff.inked);
    }
}

}  // namespace

// drillread.so through the run-time binding the host uses.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>

#include "dynlib/dynlib.h"
#include "fake_host.h"
#include "fs/fs.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace dova;

class DrillBinding : public ::testing::Test {
protected:
    void SetUp() override {
        const platform::entry_binding table[] = {
            platform::bind_slot("_AA", aa), platform::bind_slot("_AB", ab), platform::bind_slot("_AC", ac),
            platform::bind_slot("_ZA2", za2)};
        ASSERT_EQ(platform::load_and_bind(lib, "drillread.so", table), platform::bind_ok) << lib.error();
    }
    void register_host(const test::fake_host& host) {
        const reader_callbacks c = host.callbacks();
        ac(c.open_layer, c.begin_aperture, c.aperture_circle, c.aperture_rect, c.aperture_polygon, c.aperture_track,
           c.end_aperture, c.add_flash, c.add_trace, c.add_region, c.add_arc, c.add_text, nullptr, c.progress,
           c.add_package, c.package_element, c.add_part, c.add_part_texts);
    }
    platform::dynamic_library lib;
    reader_identify_fn aa = nullptr;
    reader_read_wide_fn ab = nullptr;
    reader_register_fn ac = nullptr;
    drill_detect_fn za2 = nullptr;
};

TEST_F(DrillBinding, DetectsTheFormatOfEveryDrillFixture) {
    struct expect {
        int32_t units, zeros, idig, ddig;
    };
    // Read off each file's header by eye: LZ keeps leading zeros, so the
    // trailing ones are the ones left out. Header-less files: the nc_param.txt
    // that their CAD tool wrote beside them; else the format dialog's starting
    // values (metric 3.3), with the zeros the numbers show: PADS writes inch
    // 2.4 without saying so (X01095 is 1.095 in), so its holes open 2.54
    // times too close together and the layer list names the format taken.
    constexpr int32_t in = 1, mm = 2, lead = drill_zeros_leading, trail = drill_zeros_trailing,
                      none = drill_zeros_none;
    const std::map<std::string, expect> rows = {
        {"drill/allegro-minnowmax-a1/MinnowMax_RevA1_NCDRILL.drl", {in, none, 3, 5}},
        {"drill/allegro-minnowmax-a1/MinnowMax_RevA1_NCROUTE.rou", {in, none, 3, 5}},
        {"drill/altium-limesdr-qpcie/LimeSDR-QPCIe_1v2-RoundHoles.TXT", {mm, trail, 4, 4}},
        {"drill/altium-limesdr-qpcie/LimeSDR-QPCIe_1v2-SlotHoles.TXT", {mm, trail, 4, 4}},
        {"drill/diptrace-fd1/mainboard.drl", {in, lead, 2, 4}},
        {"drill/diptrace-fd1/panel.drl", {mm, lead, 4, 2}},
        {"drill/eagle9-gyw/drills.xln", {mm, lead, 3, 3}},
        {"drill/kicad4-chibi2024/chibi_2024.drl", {in, lead, 2, 4}},
        {"drill/kicad9-openrpncalc-main/main-NPTH.drl", {in, lead, 2, 4}},
        {"drill/kicad9-openrpncalc-main/main-PTH.drl", {in, lead, 2, 4}},
        {"drill/pads-marsrover2011/Drill.drl", {mm, trail, 3, 3}},
        {"drill/target3001-irnas-iotbank/IRNASIoTbank1.2.Drill", {mm, lead, 3, 3}},
        {"drill/upverter-sportiduino/design_export.drl", {mm, lead, 3, 3}},
        {"drill/xpedition-lasmo/ContourPlated.ncd", {mm, lead, 3, 3}},
        {"drill/xpedition-lasmo/ThruHoleNonPlated.ncd", {mm, lead, 3, 3}},
        {"drill/xpedition-lasmo/ThruHolePlated.ncd", {mm, lead, 3, 3}},
        {"gerber/boards/8bit-mixtape/mixtape.txt", {in, lead, 2, 4}},
        {"gerber/boards/clockblock/clockblock-NPTH.drl", {in, lead, 2, 4}},
        {"gerber/boards/clockblock/clockblock.drl", {in, lead, 2, 4}},
        {"gerber/boards/core/core.TXT", {in, lead, 2, 4}},
        {"gerber/boards/mchck/mchck.drl", {mm, lead, 3, 3}},
        {"gerber/boards/usbvil/pic18f14k50.txt", {in, trail, 2, 4}},
        {"gerber/cases/drill/arc-route.drl", {in, lead, 2, 4}},
        {"gerber/cases/drill/hit.drl", {in, lead, 2, 4}},
        {"gerber/cases/drill/linear-route.drl", {in, lead, 2, 4}},
        {"gerber/cases/drill/slot.drl", {in, lead, 2, 4}},
    };
    for (const auto& [path, e] : rows) {
        SCOPED_TRACE(path);
        DrillFormatInfo info{};
        EXPECT_EQ(za2(test::fixture(path).u16string().c_str(), &info), 1);
        EXPECT_EQ(info.mode, 1);
        EXPECT_EQ(info.units, e.units);
        EXPECT_EQ(info.zero_suppression, e.zeros);
        EXPECT_EQ(info.integer_digits, e.idig);
        EXPECT_EQ(info.decimal_digits, e.ddig);
    }
    DrillFormatInfo info{};
    EXPECT_EQ(za2(nullptr, &info), 0);
    EXPECT_EQ(za2(u"/x", nullptr), 0);
}

TEST_F(DrillBinding, HeaderlessFileReadsWithTheOptionFormat) {
    // PADS writes no header: inch, leading zeros kept, 2.4. "X01095Y0127" is (1.095, 1.27).
    const std::u16string path = test::fixture("drill/pads-marsrover2011/Drill.drl").u16string();
    DrillReadOptions opt{1, 1, drill_zeros_trailing, 2, 4, 0, 50, 0, 1};
    test::fake_host host;
    register_host(host);
    char folder[] = "/nowhere";
    ASSERT_EQ(ab(path.c_str(), host.work(), &opt, folder), 1);
    ASSERT_EQ(host.layers.size(), 1u);
    EXPECT_EQ(host.layers[0].kind, 50);
    ASSERT_GT(host.items.size(), 2u);
    EXPECT_NEAR(host.items[0].x, 1.095, 1e-9);
    EXPECT_NEAR(host.items[1].y, 1.27, 1e-9);
    ASSERT_NE(host.aperture(host.items[0].dcode), nullptr);
    EXPECT_NEAR(host.aperture(host.items[0].dcode)->primitives.at(0).size, 0.015, 1e-12);

    // The same file read as metric 3.3 lands elsewhere: the options decide.
    test::fake_host other;
    register_host(other);
    DrillReadOptions metric{1, 2, drill_zeros_trailing, 3, 3, 0, 50, 0, 1};
    ASSERT_EQ(ab(path.c_str(), other.work(), &metric, folder), 1);
    EXPECT_NEAR(other.items.at(0).x, 10.95 / 25.4, 1e-9);
}

TEST_F(DrillBinding, FixedWidthFileWithoutItsParameterFileKeepsItsScale) {
    // The header-less 8-digit files copied without the nc_param.txt their
    // writer put beside them, as users often send them. The drill file's
    // hole-size table is in mils: inch, and the one width of 8 digits gives
    // 3.5, so read the automatic way its first hole "X00130500Y00184500"
    // lands at (1.305, 1.845) in, not ten times further out. The rout file
    // names no unit anywhere: it takes the format dialog's starting values
    // (metric 3.3), which the layer list then shows.
    platform::temp_folder folder;
    for (const char* name : {"MinnowMax_RevA1_NCDRILL.drl", "MinnowMax_RevA1_NCROUTE.rou"})
        fs::copy_file(test::fixture(std::string("drill/allegro-minnowmax-a1/") + name), folder.path() / name);
    const struct {
        const char* name;
        int32_t units, idig, ddig;
    } rows[] = {{"MinnowMax_RevA1_NCDRILL.drl", 1, 3, 5}, {"MinnowMax_RevA1_NCROUTE.rou", 2, 3, 3}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        DrillFormatInfo info{};
        ASSERT_EQ(za2((folder.path() / r.name).u16string().c_str(), &info), 1);
        EXPECT_EQ(info.units, r.units);
        EXPECT_EQ(info.zero_suppression, drill_zeros_none);
        EXPECT_EQ(info.integer_digits, r.idig);
        EXPECT_EQ(info.decimal_digits, r.ddig);
    }
    DrillFormatInfo info{};
    const std::u16string path = (folder.path() / "MinnowMax_RevA1_NCDRILL.drl").u16string();
    ASSERT_EQ(za2(path.c_str(), &info), 1);
    DrillReadOptions opt{info.mode, info.units, info.zero_suppression, info.integer_digits, info.decimal_digits,
                         0, 50, 0, 1};
    test::fake_host host;
    register_host(host);
    char program[] = "/nowhere";
    ASSERT_EQ(ab(path.c_str(), host.work(), &opt, program), 1);
    ASSERT_FALSE(host.items.empty());
    EXPECT_NEAR(host.items[0].x, 1.305, 1e-9);
    EXPECT_NEAR(host.items[0].y, 1.845, 1e-9);
    // Every hole, the tooling holes beside the board too, within 8 in (read
    // ten times too large, the farthest lies at 78.5 in).
    for (const auto& item : host.items) {
        EXPECT_LT(std::abs(item.x), 8.0);
        EXPECT_LT(std::abs(item.y), 8.0);
    }
}

TEST_F(DrillBinding, RefusesFilesThatAreNoDrillFiles) {
    test::fake_host host;
    register_host(host);
    char folder[] = "/nowhere";
    // A drill layer written as Gerber belongs to the Gerber reader.
    const std::u16string gerber = test::fixture("drill/upverter-sportiduino/design_export.xln").u16string();
    EXPECT_EQ(ab(gerber.c_str(), host.work(), nullptr, folder), 0);
    EXPECT_EQ(ab(u"/no/such.drl", host.work(), nullptr, folder), 0);
    EXPECT_TRUE(host.layers.empty());
    char id[reader_id_text_max] = {};
    aa(id);
    EXPECT_NE(std::string(id).find("drillread"), std::string::npos);
}

}  // namespace

// The select and measuring tools over the built boardcore.so with the
// recording host and no window: a generated Gerber of two round pads half an
// inch apart, a click on one pad's centre and a measurement between both.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "dynlib/dynlib.h"
#include "recording_tool_host.h"
#include "services/main_settings.h"
#include "test_support.h"
#include "tools/tool_manager.h"

namespace dova::test {
namespace {

// The table bound by name from the loaded module; `missing` lists what the
// module does not export.
struct bound_boardcore {
    platform::dynamic_library lib;
    BoardcoreExportTable table;
    std::string missing;
};

void bind(bound_boardcore& b) {
#define DOVA_TOOLS_BIND_required(name)                                                             \
    b.table.name = reinterpret_cast<boardcore_export_fn<boardcore_export::name>>(b.lib.symbol(#name)); \
    if (!b.table.name) b.missing += " " #name;
#define DOVA_TOOLS_BIND_optional(name) DOVA_TOOLS_BIND_required(name)
#define DOVA_TOOLS_BIND_unbound(name)
#define DOVA_TOOLS_BIND_ROW(name, role, result, params) DOVA_TOOLS_BIND_##role(name)
    DOVA_BOARDCORE_EXPORTS(DOVA_TOOLS_BIND_ROW)
#undef DOVA_TOOLS_BIND_ROW
#undef DOVA_TOOLS_BIND_unbound
#undef DOVA_TOOLS_BIND_optional
#undef DOVA_TOOLS_BIND_required
}

// Two 0.05 in round pads at (1, 1) and (1.5, 1) inch.
constexpr const char* two_pads_gerber =
    "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0500*%\nD10*\nX10000Y10000D03*\nX15000Y10000D03*\nM02*\n";

TEST(real_boardcore_tools, a_click_picks_one_pad_and_measuring_gives_their_distance) {
    bound_boardcore core;
    ASSERT_TRUE(core.lib.open_in_program_folder("boardcore.so")) << core.lib.error();
    bind(core);
    ASSERT_TRUE(core.missing.empty()) << "boardcore.so lacks:" << core.missing;

    const BoardcoreExportTable& bc = core.table;
    platform::temp_folder folder = make_test_folder();
    const std::filesystem::path gerber = folder.path() / "two_pads.gtl";
    std::ofstream(gerber, std::ios::binary) << two_pads_gerber;

    int32_t status = 0;
    void* work = bc._ssgetWorkO2(400, 300, &status, nullptr, 1);
    ASSERT_NE(work, nullptr);
    bc._setViewWH(work, 400, 300);
    const std::u16string wide_path = gerber.u16string();
    ASSERT_NE(bc._readGerbData(work, wide_path.c_str(), nullptr, 1, nullptr), 0);
    bc._drawHome(work);

    main_settings settings;  // mm
    recording_tool_host host;
    recording_overlay overlay;
    host.work = work;
    tools::tool_manager manager(bc, settings);
    manager.attach(host, overlay);

    const device_point a = manager.to_device(geo_point{1.0, 1.0});
    const device_point b = manager.to_device(geo_point{1.5, 1.0});
    manager.current().OnLButtonDown(a, manager.to_board(a), false, false);
    manager.current().OnLButtonUp(a, manager.to_board(a), false, false);
    int32_t counts[4] = {0, 0, 0, 0};
    bc._EDIT_sellectObjectNums(work, counts);
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 0);

    manager.activate_tool_for(60029);
    manager.current().OnLButtonUp(a, manager.to_board(a), false, false);
    manager.OnMouseMove(b, manager.to_board(b), false, false);
    manager.current().OnLButtonUp(b, manager.to_board(b), false, false);
    ASSERT_EQ(manager.measure_segments.size(), 2u);
    const geo_point p = manager.measure_segments[0];
    const geo_point q = manager.measure_segments[1];
    EXPECT_NEAR(std::hypot(q.x - p.x, q.y - p.y) * 25.4, 12.7, manager.pixel_length() * 25.4);
    bc._destroyObj(work);
}

}  // namespace
}  // namespace dova::test

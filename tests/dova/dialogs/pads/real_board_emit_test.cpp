// Edited entries onto a board through the built boardcore.so, bound with
// its sibling libraries from the program folder as the program binds them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/pads/edit_emit.h"
#include "dynlib/dynlib.h"
#include "recording_tool_host.h"
#include "services/gbk_text.h"
#include "services/library_bindings.h"
#include "services/main_settings.h"
#include "tools/tool_manager.h"

namespace {

// Gets the names by calling _getLayerPara with the same arguments until it returns null, so the
// step from one layer to the next is kept on the library's side. Each name is copied into a string
// at once and doesn't depend on the returned pointer later.
std::vector<std::string> layer_names(const BoardcoreExportTable& bc, void* work) {
    std::vector<std::string> names;
    while (const char* name = bc._getLayerPara(work, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
        names.emplace_back(name);
    return names;
}

// Sums the objects of all layers; selected only gives the call somewhere to write, and its value
// is dropped.
int32_t items(const BoardcoreExportTable& bc, void* work) {
    int32_t total = 0;
    for (int32_t i = 0; i < bc._getLayerNum(work); ++i) {
        int32_t selected = 0;
        total += bc._getLayerObjNum(work, i, &selected);
    }
    return total;
}

// Bound once and kept until the process ends, as the program keeps them:
// work boardcore leaves for the end of the process must find its code.
struct bound_libraries {
    // Members initialise in declaration order: bindings needs folder, and bound needs bindings, so
    // these three must stay in this order.
    std::string folder = WideToGbk(dova::platform::program_folder().u16string());
    LibraryBindings bindings{folder, [](std::string_view) {}};
    boardcore_bind_result bound = bindings.BindBoardcoreLibrary({});
};

// Sends the entries through the set, the emit target and the tool manager, then counts layers and
// objects straight from boardcore rather than from the manager's own state.
TEST(RealBoardEmit, FiveKindsOntoAnEmptyBoardAndFiveUndos) {
    static bound_libraries libraries;
    const std::string& folder = libraries.folder;
    LibraryBindings& bindings = libraries.bindings;
    ASSERT_TRUE(libraries.bound.library_error.empty()) << libraries.bound.library_error;
    const BoardcoreExportTable& bc = bindings.boardcore();
    ASSERT_TRUE(bc._ssgetWorkO2 && bc._EDIT_bmp_gbr_add && bc._EDIT_UNDO && bc._getLayerPara);
    bc._getVersio(0, 0, 0.0, folder.c_str());

    int32_t status = -1;
    const dova::env_color_table env = main_settings::default_env_colors();
    void* work = bc._ssgetWorkO2(400, 300, &status, &env, 1);
    ASSERT_NE(work, nullptr);
    // Starting from no layers means that whatever is counted below was added by the emit.
    ASSERT_EQ(bc._getLayerNum(work), 0);

    main_settings settings;
    dova::test::recording_tool_host host;
    dova::test::recording_overlay overlay;
    host.work = work;
    dova::tools::tool_manager manager(bc, settings);
    manager.attach(host, overlay);

    const geo_point square[] = {{2, 0}, {3, 0}, {3, 1}, {2, 1}};
    const arc_vertex ring[] = {{0, 5, 5, 1, 0, 180}, {0, 5, 5, 1, 180, 360}};
    // The vector value-initialises its entries, so coordinates not set below are zero: the rect
    // runs from (0, 0) to (0.5, 0.3), the track from (0, 2) to (1, 2).
    std::vector<TmpEditEntry> entries(5);
    entries[0].kind = host_kind_round, entries[0].x1 = 1, entries[0].size = 0.2;
    entries[1].kind = host_kind_rect, entries[1].x2 = 0.5, entries[1].y2 = 0.3;
    entries[2].kind = host_kind_track, entries[2].x2 = 1, entries[2].y1 = 2, entries[2].y2 = 2, entries[2].size = 0.1;
    // The entry only points at the array, which must outlive its use; the cast is needed because
    // points is not a pointer to const.
    entries[3].kind = host_kind_polygon, entries[3].points = const_cast<geo_point*>(square), entries[3].count = 4;
    entries[4].kind = host_kind_curve, entries[4].arcs = const_cast<arc_vertex*>(ring), entries[4].count = 2;
    TmpEditObjSet set;
    set.Load(entries.data(), 5);
    tool_manager_emit_target target(manager);
    AddToBoard(set, {0.5, 0.5}, target);

    const std::vector<std::string> names = layer_names(bc, work);
    EXPECT_EQ(names.size(), 2u);
    for (const std::string& n : names) EXPECT_NE(n, "tmplayer");
    EXPECT_EQ(items(bc, work), 5);
    EXPECT_TRUE(manager.add_polarity);
    // One undo per entry: if an entry took more than one undo step, five calls would leave objects
    // behind and the count would not return to 0.
    for (int i = 0; i < 5; ++i) bc._EDIT_UNDO(work);
    EXPECT_EQ(items(bc, work), 0);
    // The work is a raw handle that nothing here releases on its own, so it is destroyed by hand
    // once the last count has read it.
    bc._destroyObj(work);
}

}  // namespace

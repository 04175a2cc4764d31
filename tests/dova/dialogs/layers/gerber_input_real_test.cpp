// The Gerber and drill input dialog over the built libraries: the readers'
// detectors, and boardcore reading a whole board. The dialog's picture is
// taken whatever boardcore can do yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "common/layer_para_ex.h"
#include "dialogs/layers/folder_memory.h"
#include "dialogs/layers/input_gbr_format.h"
#include "dialogs/layers/layer_type_table.h"
#include "dynlib/dynlib.h"
#include "gerber_input_test_support.h"
#include "services/main_settings.h"
#include "services/progress_window.h"
#include "test_support.h"
#include "ui/report_list.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;
using D = InputGbrFormat;

TEST(GerberInputWithTheBuiltLibraries, ImportsEveryFileOfABoardAsLayersOfItsTypes) {
    const fs::path board = dova::test::fixture("gerber/boards/core");
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(board))
        if (entry.path().stem() == "core") paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    ASSERT_EQ(paths.size(), 10u);

    LibraryBindings bindings(WideToGbk(dova::platform::program_folder().u16string()), [](std::string_view) {});
    const boardcore_bind_result bound = bindings.BindBoardcoreLibrary({});
    const OutsideEntryTable& detectors = bindings.outside();
    ASSERT_NE(detectors._ZA, nullptr);
    ASSERT_NE(detectors._ZA2, nullptr);

    layer_type_table types;
    for (int n = 1; n <= layer_type_row_count; ++n) types.rows.push_back(builtin_layer_type(n));
    dova::platform::temp_folder root = dova::test::make_test_folder();
    CIni ini;
    testing::internal::CaptureStdout();
    ini.Load(root.path() / "env_dova.ini");
    testing::internal::GetCapturedStdout();
    folder_memory folders([&ini] {
        folder_memory_links l;
        l.settings = &ini;
        return l;
    }());
    dova::test::scripted_file_choice files;
    dova::test::recorded_boxes boxes;
    ui::scoped_file_dialogs file_seam(files);
    ui::scoped_message_box box_seam(boxes);

    void* work = nullptr;
    D::links links;
    links.core = bound.code == boardcore_bound ? &bindings.boardcore() : nullptr;
    links.work = [&work] { return work; };
    links.outside = &detectors;
    links.types = &types;
    links.folders = &folders;
    D dlg(std::move(links));
    dlg.show();
    files.answer(paths);
    dova::test::click(dlg, D::id_add_file);
    ASSERT_EQ(dlg.list().topLevelItemCount(), 10);
    dova::test::save_screenshot(dlg, "gerber_input_dialog");

    dova::platform::dynamic_library library;
    ASSERT_TRUE(library.open(dova::platform::program_folder() / "boardcore.so")) << library.error();
    ASSERT_NE(library.symbol("_readGerbData"), nullptr);
    ASSERT_EQ(bound.code, boardcore_bound) << bound.missing_required.size() << " required entries missing";

    const BoardcoreExportTable& core = bindings.boardcore();
    const dova::env_color_table env = main_settings::default_env_colors();
    int32_t status = -1;
    work = core._ssgetWorkO2(512, 512, &status, &env, 1);
    ASSERT_NE(work, nullptr);
    dova::test::click(dlg, D::id_import);
    ResetProgress();
    EXPECT_TRUE(boxes.shown.empty());

    // Pad layers first, then one layer per file in list order.
    std::vector<layer_para_ex> layers;
    for (layer_para_ex r; core._getLayerParaEx(work, &r) != 0;) layers.push_back(r);
    ASSERT_EQ(layers.size(), 2u + paths.size());
    const std::map<std::string, int32_t> kinds{{"GBL", 21}, {"GBO", 25}, {"GBP", 24}, {"GBS", 22}, {"GTL", 11},
                                               {"GTO", 15}, {"GTP", 14}, {"GTS", 12}, {"TXT", 50}};
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string extension = paths[i].extension().string().substr(1);
        SCOPED_TRACE(extension);
        const layer_para_ex& l = layers[2 + i];
        EXPECT_GT(l.item_count, 0);
        if (const auto kind = kinds.find(extension); kind != kinds.end()) {
            EXPECT_EQ(l.kind, kind->second);
        }
    }
    core._destroyObj(work);
}

}  // namespace

// The Gerber and drill input dialog over the built libraries: the readers'
// detectors, and boardcore reading a whole board. The dialog's picture is
// taken whatever boardcore can do yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>

#include "common/layer_para_ex.h"
#include "dialogs/layers/folder_memory.h"
#include "dialogs/layers/input_gbr_format.h"
#include "dialogs/layers/layer_type_table.h"
#include "dynlib/dynlib.h"
#include "fs/fs.h"
#include "gerber_input_test_support.h"
#include "services/main_settings.h"
#include "services/progress_window.h"
#include "test_support.h"
#include "ui/report_list.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;
using D = InputGbrFormat;

// The dialog over the built readers and boardcore, with a fresh board.
class GerberInputWithTheBuiltLibraries : public ::testing::Test {
protected:
    // Binding failures are not asserted here, as gtest's fatal assertions cannot be used in a
    // constructor; open_dialog and make_board look at bound instead. bindings must stay declared
    // before bound, whose initializer calls it.
    GerberInputWithTheBuiltLibraries()
        : bindings(WideToGbk(dova::platform::program_folder().u16string()), [](std::string_view) {}),
          bound(bindings.BindBoardcoreLibrary({})) {
        for (int n = 1; n <= layer_type_row_count; ++n) types.rows.push_back(builtin_layer_type(n));
        testing::internal::CaptureStdout();
        ini.Load(root.path() / "env_dova.ini");
        testing::internal::GetCapturedStdout();
    }
    // The body runs before the members are destroyed, so the work object is freed while bindings
    // still exists.
    ~GerberInputWithTheBuiltLibraries() override {
        if (work) bindings.boardcore()._destroyObj(work);
    }
    // The work object is fetched through a lambda at call time, so the dialog may be opened first
    // and make_board called later, as both tests do. If boardcore did not bind, the dialog gets a
    // null core.
    std::unique_ptr<D> open_dialog() {
        D::links links;
        links.core = bound.code == boardcore_bound ? &bindings.boardcore() : nullptr;
        links.work = [this] { return work; };
        links.outside = &bindings.outside();
        links.types = &types;
        links.folders = &folders;
        auto d = std::make_unique<D>(std::move(links));
        d->show();
        return d;
    }
    // Call it at most once a test: the destructor frees only the object work points at last.
    void make_board() {
        ASSERT_EQ(bound.code, boardcore_bound) << bound.missing_required.size() << " required entries missing";
        const dova::env_color_table env = main_settings::default_env_colors();
        int32_t status = -1;
        work = bindings.boardcore()._ssgetWorkO2(512, 512, &status, &env, 1);
        ASSERT_NE(work, nullptr);
    }
    // The same record goes into each call, and a result of 0 ends the walk.
    std::vector<layer_para_ex> layers() const {
        std::vector<layer_para_ex> out;
        for (layer_para_ex r; bindings.boardcore()._getLayerParaEx(work, &r) != 0;) out.push_back(r);
        return out;
    }

    LibraryBindings bindings;
    boardcore_bind_result bound;
    layer_type_table types;
    dova::platform::temp_folder root = dova::test::make_test_folder();
    CIni ini;
    folder_memory folders{[this] {
        folder_memory_links l;
        l.settings = &ini;
        return l;
    }()};
    dova::test::scripted_file_choice files;
    dova::test::recorded_boxes boxes;
    // The two seams are declared after files and boxes, so they are taken down before the objects
    // they refer to.
    ui::scoped_file_dialogs file_seam{files};
    ui::scoped_message_box box_seam{boxes};
    void* work = nullptr;
};

TEST_F(GerberInputWithTheBuiltLibraries, ImportsEveryFileOfABoardAsLayersOfItsTypes) {
    const fs::path board = dova::test::fixture("gerber/boards/core");
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(board))
        if (entry.path().stem() == "core") paths.push_back(entry.path());
    // Directory order is unspecified; sorting makes the list row, file and layer index agree,
    // which the loop at the end relies on.
    std::sort(paths.begin(), paths.end());
    ASSERT_EQ(paths.size(), 10u);
    ASSERT_NE(bindings.outside()._ZA, nullptr);
    ASSERT_NE(bindings.outside()._ZA2, nullptr);

    std::unique_ptr<D> dlg = open_dialog();
    // The answer has to be queued before the click, because a file dialog without one fails the
    // test.
    files.answer(paths);
    dova::test::click(*dlg, D::id_add_file);
    ASSERT_EQ(dlg->list().topLevelItemCount(), 10);
    dova::test::save_screenshot(*dlg, "gerber_input_dialog");

    // Checks the library and its read entry by themselves, so a missing one is reported here
    // rather than as a failed import.
    dova::platform::dynamic_library library;
    ASSERT_TRUE(library.open(dova::platform::program_folder() / "boardcore.so")) << library.error();
    ASSERT_NE(library.symbol("_readGerbData"), nullptr);
    make_board();
    dova::test::click(*dlg, D::id_import);
    // The progress window belongs to the process, not to the dialog, so it is reset after the
    // import.
    ResetProgress();
    EXPECT_TRUE(boxes.shown.empty());

    // Pad layers first, then one layer per file in list order.
    const std::vector<layer_para_ex> read = layers();
    ASSERT_EQ(read.size(), 2u + paths.size());
    // Nine kinds for ten files whose extensions all differ, so at least one file is checked only
    // for having items. The lookup is case-sensitive.
    const std::map<std::string, int32_t> kinds{{"GBL", 21}, {"GBO", 25}, {"GBP", 24}, {"GBS", 22}, {"GTL", 11},
                                               {"GTO", 15}, {"GTP", 14}, {"GTS", 12}, {"TXT", 50}};
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string extension = paths[i].extension().string().substr(1);
        SCOPED_TRACE(extension);
        // Indexes 0 and 1 are the pad layers, so file 0 is at 2 and file 9 at 11.
        const layer_para_ex& l = read[2 + i];
        EXPECT_GT(l.item_count, 0);
        if (const auto kind = kinds.find(extension); kind != kinds.end()) {
            EXPECT_EQ(l.kind, kind->second);
        }
    }
}

// A header that sets format and units in one command ("%FSLAX45Y45*MOIN*%",
// as Allegro writes it) is listed in inches and read at the file's size.
TEST_F(GerberInputWithTheBuiltLibraries, OneBlockFormatAndUnitsReadInInchesAtTheFilesSize) {
    const fs::path file = dova::test::fixture("gerber-extra/allegro-minnowmax-a1/MinnowMax_lyr2.art");
    std::unique_ptr<D> dlg = open_dialog();
    files.answer({file});
    dova::test::click(*dlg, D::id_add_file);
    ASSERT_EQ(dlg->edit().entries().size(), 1u);
    const ImportFileEntry& entry = dlg->edit().entries()[0];
    // The entry keeps inches as 'E'; the format text shows them as 'I'.
    EXPECT_EQ(entry.units, 'E');
    EXPECT_EQ(entry.intDigits, 4);
    EXPECT_EQ(entry.decDigits, 5);
    EXPECT_EQ(entry.FormatText().substr(0, 2), "AI");

    // The coordinates the file writes, in inches (4.5 digits, leading zeros
    // left out), and its largest aperture.
    const std::optional<std::string> bytes = dova::platform::read_file(file);
    ASSERT_TRUE(bytes);
    const std::string& text = *bytes;
    // The limits start inside out, so the first coordinate of an axis replaces both of them.
    double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
    double widest = 0;
    // word takes an axis letter and a signed whole number. aperture takes only the first dimension
    // of a one-letter shape: from "%ADD11R,0.06X0.02*%" it reads 0.06.
    const std::regex word(R"(([XY])(-?\d+))"), aperture(R"(%ADD\d+\w,([0-9.]+))");
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Command and comment lines are kept out of the coordinates: in "%FSLAX45Y45*MOIN*%" the
        // X45 and Y45 would otherwise count as positions.
        if (line.starts_with("G04") || line.starts_with("%")) {
            std::smatch m;
            if (std::regex_search(line, m, aperture)) widest = std::max(widest, std::stod(m[1]));
            continue;
        }
        for (auto it = std::sregex_iterator(line.begin(), line.end(), word); it != std::sregex_iterator(); ++it) {
            const int axis = (*it)[1] == "X" ? 0 : 1;
            // With five decimals X123456 is 1.23456 inches. Omitted leading zeros do not matter,
            // as the decimals are counted from the right.
            const double v = std::stod((*it)[2]) / 1e5;
            lo[axis] = std::min(lo[axis], v);
            hi[axis] = std::max(hi[axis], v);
        }
    }
    // Guards the scan itself: had no coordinate or aperture matched, the limits below would prove
    // nothing.
    ASSERT_GT(hi[0] - lo[0], 1.0);  // a board some inches across
    ASSERT_GT(widest, 0.0);

    make_board();
    dova::test::click(*dlg, D::id_import);
    ResetProgress();
    EXPECT_TRUE(boxes.shown.empty());
    const std::vector<layer_para_ex> read = layers();
    // Two pad layers and the one file, which is therefore layer 2.
    ASSERT_EQ(read.size(), 3u);
    EXPECT_GT(read[2].item_count, 0);
    double box[4] = {};
    bindings.boardcore()._getPCBLayRect(work, box, 2, 2);
    // The drawn extent holds the coordinates and passes them by no more than
    // half the widest aperture.
    const double slack = widest / 2 + 1e-4;
    // box holds the low x and y, then the high x and y. With a widest aperture of 0.1 the slack is
    // 0.0501, so a low edge may lie from 0.0501 below the lowest coordinate to 0.0001 above it.
    for (int axis = 0; axis < 2; ++axis) {
        SCOPED_TRACE(axis);
        EXPECT_LE(box[axis], lo[axis] + 1e-4);
        EXPECT_GE(box[axis], lo[axis] - slack);
        EXPECT_GE(box[axis + 2], hi[axis] - 1e-4);
        EXPECT_LE(box[axis + 2], hi[axis] + slack);
    }
    dova::test::save_screenshot(*dlg, "first_hour/allegro_one_block_header");
}

}  // namespace

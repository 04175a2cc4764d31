// The shape library and the named list on the road: the main window
// offscreen over the built boardcore.so with the program's own windows.
// A group of three pads with its drawing is stored as a template; the
// window closed and opened again finds it three times on the board, at 0,
// 90 and 180 degrees, and replaces each find by the drawing. Two copies of
// the library merge into one. A named object is stored, renamed and
// deleted, boardcore rewriting its file each time.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs/layers/layer_picker.h"
#include "dialogs/pads/edit_centre_dialog.h"
#include "dialogs/pads/pad_editor_settings.h"
#include "dialogs/parts/library_merge.h"
#include "dialogs/parts/named_list.h"
#include "dialogs/parts/shape_library_dialog.h"
#include "fs/fs.h"
#include "parts_road.h"
#include "services/small_dialogs.h"
#include "shell/commands/edit_commands.h"
#include "shell/commands/handler_commands.h"
#include "shell/launch/dialog_launchers.h"
#include "shell/launch/edit_centre.h"
#include "shell/launch/edit_centre_maker.h"
#include "shell/launch/shape_library_makers.h"
#include "shell/layers/layer_edit_commands.h"
#include "ui/check_list.h"
#include "ui/report_list.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;

namespace {

using D = CDialog_LibShape_table;

constexpr int32_t show_library = 60056, name_selection = 60045, named_list = 60047, stamp_named = 60048,
                  copy_to_layer = 50006;
// The group's pads: centre offsets and sizes [in]; no turn maps it onto
// itself, so each placement has one angle.
struct pad {
    double x, y, w, h;
};
constexpr pad group[] = {{0.0, 0.0, 0.06, 0.03}, {0.2, 0.0, 0.06, 0.03}, {0.05, 0.15, 0.03, 0.05}};
// Where the placements are, and their turns [quarter turns].
constexpr double place_x[] = {1.0, 2.0, 3.0};
constexpr int quarter_turns[] = {0, 1, 2};

// The group at three places, turned by quarter turns (coordinates swapped,
// never through sines).
std::string three_placements() {
    std::ostringstream out;
    out << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nG01*\n";
    for (int i = 0; i < 3; ++i)
        for (const pad& p : group) {
            double x = p.x, y = p.y, w = p.w, h = p.h;
            for (int q = 0; q < quarter_turns[i]; ++q) {
                const double t = x;
                x = -y;
                y = t;
                std::swap(w, h);
            }
            dova::test::pad_region(out, place_x[i] + x, 1.0 + y, w, h);
        }
    out << "M02*\n";
    return out.str();
}

class ShapeLibraryRoad : public dova::test::parts_road {
protected:
    void SetUp() override {
        parts_road::SetUp();
        if (HasFatalFailure()) return;
        // The named objects' file is the user's: this test's own, so tests
        // running beside it keep theirs.
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved_config_ = old;
        setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
        AddShapeLibraryDialogs(dlg, commands, *state->edit_centre, settings, env, pad_settings, libs,
                               dova::test::english_text);
        fs::create_directories(libs);
    }
    void TearDown() override {
        RemoveEditCentreDialog();
        RemoveShapeLibraryDialogs();
        if (saved_config_.empty()) unsetenv("XDG_CONFIG_HOME");
        else setenv("XDG_CONFIG_HOME", saved_config_.c_str(), 1);
        parts_road::TearDown();
    }
    // The pads of all three placements on the pads layer, and the first
    // placement's pads as its drawing on the ready-pads layer.
    void board_of_three() {
        const BoardcoreExportTable& core = library.table;
        read_pads_to_pads_layer(three_placements(), 9);
        if (HasFatalFailure()) return;
        core._EDIT_sellectClear(work);
        core._setLayerDraw(work, 2, 1);
        for (int32_t i : {0, 1}) core._setLayerEdit(work, i, 0);
        select_box(0.9, 0.9, 1.3, 1.2);
        runner.expect([](QDialog& d) {
            auto& picker = dynamic_cast<CSelectALayer&>(d);
            picker.list().set_checked(1, true);
            picker.accept();
        });
        commands.DoCommand(copy_to_layer);
        ASSERT_EQ(core._getLayerObjN(work, 1), 3) << "the drawing on the ready-pads layer";
        core._EDIT_sellectClear(work);
        core._setLayerDraw(work, 2, 0);
        core._setLayerEdit(work, 2, 0);
        for (int32_t i : {0, 1}) {
            core._setLayerEdit(work, i, 1);
            core._setLayerDraw(work, i, 1);
        }
    }
    D* library_window() { return qobject_cast<D*>(state->launchers->shape_library()); }
    int32_t layer_named(const char* name) {
        const std::vector<layer_para_ex> layers = layer_records();
        for (std::size_t i = 0; i < layers.size(); ++i)
            if (layers[i].name != nullptr && std::string(layers[i].name) == name) return static_cast<int32_t>(i);
        return -1;
    }

    PadEditorSettings pad_settings;
    fs::path libs = folder.path() / "userfiles";
    dova::test::scripted_runner runner;
    ui::scoped_modal_runner use_runner{runner};
    std::string saved_config_;
};

TEST_F(ShapeLibraryRoad, StoredTemplateFoundAtThreeAnglesAndLibrariesMerged) {
    const BoardcoreExportTable& core = library.table;
    board_of_three();
    if (HasFatalFailure()) return;

    commands.DoCommand(show_library);
    D* w = library_window();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->current_library(), u"defaultlib");
    select_box(0.9, 0.9, 1.3, 1.2);
    w->set_text(D::id_new_name, "R12");
    dova::test::click(*w, D::id_add_selection);
    EXPECT_TRUE(box.texts.empty()) << box.texts.front().toStdString();
    ASSERT_EQ(w->templates().topLevelItemCount(), 1);
    EXPECT_EQ(w->templates().topLevelItem(0)->text(D::col_name), "R12");
    EXPECT_EQ(w->templates().topLevelItem(0)->text(D::col_counts), "3-3");
    EXPECT_EQ(w->text(D::id_new_name), "R13");
    int32_t parts = 0;
    core._getPtocs(work, &parts);
    EXPECT_GE(parts, 1) << "the window builds the part of the selection";
    // The close breaks the window's parts back into pads.
    w->close();
    core._getPtocs(work, &parts);
    EXPECT_EQ(parts, 0);
    ASSERT_EQ(core._getLayerObjN(work, 0), 9);

    // A fresh window finds the template at each turn.
    commands.DoCommand(show_library);
    w = library_window();
    ASSERT_NE(w, nullptr);
    const int32_t ready_before = core._getLayerObjN(work, 1);
    dova::test::click(*w, D::id_find_all);
    EXPECT_EQ(w->templates().topLevelItem(0)->text(D::col_found), "3");
    EXPECT_EQ(w->windowTitle(), "Matching 1   All 3 components");
    EXPECT_EQ(core._getLayerObjN(work, 0), 0) << "every matched pad leaves the pads layer";
    EXPECT_EQ(core._getLayerObjN(work, 1) - ready_before, 9) << "three drawings of three items";
    const int32_t found = layer_named("FindParts");
    ASSERT_GE(found, 0);
    EXPECT_GT(core._getLayerObjN(work, found), 0);
    dova::test::save_screenshot(*w, "shape_library");

    // Two libraries, A and B, merged into A.
    const fs::path stored = libs / "defaultlib.gsp";
    fs::copy_file(stored, libs / "A.gsp");
    fs::copy_file(stored, libs / "B.gsp");
    runner.expect([](QDialog& d) {
        auto& m = dynamic_cast<CDialog_LibShape_table_comp&>(d);
        const std::vector<std::u16string>& rows = m.rows();
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (rows[r] == u"A" || rows[r] == u"B") m.list().set_checked(static_cast<int>(r), true);
        m.set_text(CDialog_LibShape_table_comp::id_target, "A");
        dova::test::click(m, 1);
    });
    box.expect(ui::id_yes);
    dova::test::click(*w, D::id_merge);
    EXPECT_TRUE(runner.done());
    EXPECT_FALSE(fs::exists(libs / "B.gsp"));
    const std::vector<std::u16string>& rows = w->library_rows();
    const auto a = std::find(rows.begin(), rows.end(), u"A");
    ASSERT_NE(a, rows.end());
    w->libraries().setCurrentRow(static_cast<int>(a - rows.begin()));
    EXPECT_EQ(w->templates().topLevelItemCount(), 2) << "A's template, then B's";
}

TEST_F(ShapeLibraryRoad, NamedObjectStoredRenamedAndDeleted) {
    const BoardcoreExportTable& core = library.table;
    read_pads_to_pads_layer(three_placements(), 9);
    if (HasFatalFailure()) return;
    const fs::path file = dova::platform::user_files_folder() / "userfiles" / "gobjs.bn";
    ASSERT_EQ(file.parent_path().parent_path().parent_path(), folder.path()) << "the test's own user folder";
    const auto bytes = [&file] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    core._EDIT_sellectClear(work);
    select_box(0.9, 0.9, 1.3, 1.2);
    runner.expect([](QDialog& d) {
        auto& ask = dynamic_cast<CDialog_GetA_String&>(d);
        static_cast<QLineEdit*>(ask.item(CDialog_GetA_String::id_edit))->setText("N1");
        dova::test::click(ask, 1);
    });
    commands.DoCommand(name_selection);
    ASSERT_TRUE(runner.done());
    EXPECT_NE(bytes().find("N1"), std::string::npos);

    // The chooser offers it; OK hands the chosen entry to boardcore.
    runner.expect([](QDialog& d) {
        auto& choice = dynamic_cast<CDialog_sel_aname_only&>(d);
        auto* names = qobject_cast<QComboBox*>(choice.item(CDialog_sel_aname_only::id_names));
        ASSERT_EQ(names->count(), 1);
        EXPECT_EQ(names->itemText(0), "N1");
        dova::test::click(choice, 1);
    });
    commands.DoCommand(stamp_named);
    ASSERT_TRUE(runner.done());

    runner.expect([&](QDialog& d) {
        auto& n = dynamic_cast<CDialog_Named_table&>(d);
        ASSERT_EQ(n.list().count(), 1);
        EXPECT_EQ(n.list().item(0)->text(), "N1");
        n.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&n));
        n.list().setFocus();
        QTest::keyClick(&n.list(), Qt::Key_Return);
        ASSERT_TRUE(n.rename_edit().isVisible());
        n.rename_edit().setText("N2");
        QTest::keyClick(&n.rename_edit(), Qt::Key_Return);
        EXPECT_EQ(n.list().item(0)->text(), "N2");
        EXPECT_NE(bytes().find("N2"), std::string::npos) << "renamed in the file";
        EXPECT_EQ(bytes().find("N1"), std::string::npos);
        dova::test::save_screenshot(n, "named_list");
        dova::test::click(n, CDialog_Named_table::id_delete);
        EXPECT_EQ(n.list().count(), 0);
        EXPECT_EQ(bytes().find("N2"), std::string::npos) << "deleted from the file";
        dova::test::click(n, 1);
    });
    commands.DoCommand(named_list);
    EXPECT_TRUE(runner.done());
}

}  // namespace

namespace {

TEST_F(ShapeLibraryRoad, EditedTemplateGoesBackIntoItsLibrary) {
    const BoardcoreExportTable& core = library.table;
    AddEditCentreDialog(dlg, commands, *state->edit_centre, settings, env, pad_settings, nullptr,
                        dova::test::english_text);
    board_of_three();
    if (HasFatalFailure()) return;
    commands.DoCommand(show_library);
    D* w = library_window();
    ASSERT_NE(w, nullptr);
    select_box(0.9, 0.9, 1.3, 1.2);
    w->set_text(D::id_new_name, "R12");
    dova::test::click(*w, D::id_add_selection);
    ASSERT_EQ(w->templates().topLevelItemCount(), 1);
    const int32_t layers = core._getLayerNum(work);

    // Edit: the board's layers give way to the template's, the edit centre
    // opens in its library layout, and the window waits hidden.
    dova::test::click(*w, D::id_edit);
    EXPECT_FALSE(w->isVisible());
    auto* centre = qobject_cast<CDialog_editor_aa*>(state->edit_centre->window());
    ASSERT_NE(centre, nullptr);
    ASSERT_TRUE(centre->isVisible());
    EXPECT_EQ(core._getLayerNum(work), 3) << "pads, ready pads and the work layer";
    // Saved, the template goes into the library it came from (gone from
    // the disk meanwhile, so only the save can bring the file back).
    const fs::path file = libs / "defaultlib.gsp";
    fs::remove(file);
    dova::test::click(*centre, CDialog_editor_aa::id_find2);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(centre->isVisible());
    EXPECT_TRUE(w->isVisible()) << "the library window comes back";
    EXPECT_EQ(core._getLayerNum(work), layers) << "the board's layers are back";
    w->RefillLibraries();
    ASSERT_EQ(w->templates().topLevelItemCount(), 1);
    EXPECT_EQ(w->templates().topLevelItem(0)->text(D::col_name), "R12");
}

}  // namespace

// The pad tools as a user reaches them: the main window offscreen with its
// shipped menus over the built boardcore.so (with polycalc, polyclip and
// boardpaint beside it), each tool opened from its menu item, its dialog
// filled and pressed, the board read back through boardcore, and undo.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialogs/pads/array_copy.h"
#include "dialogs/pads/corner_lines.h"
#include "dialogs/pads/cut_segments.h"
#include "dialogs/pads/pad_align.h"
#include "dialogs/pads/pad_shape_change.h"
#include "road_library.h"
#include "services/definition_files.h"
#include "services/ini_store.h"
#include "services/language_table.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/commands/edit_commands.h"
#include "shell/commands/handler_commands.h"
#include "shell/commands/panel_commands.h"
#include "shell/files/recent_projects.h"
#include "shell/launch/pad_tool_makers.h"
#include "shell/window/main_menus.h"
#include "test_support.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;
using dova::test::click;

// The first layer of the board. MakeLayersOfEmptyBoard makes it together with a second pad layer,
// so layers added later start at 2.
constexpr int32_t pads_layer = 0;
constexpr int32_t add_round_by_radius = 3, add_rectangle = 2, add_track = 5;  // _EDIT_add's types
constexpr int32_t undo = 30001;
// Command ids as the menu items carry them; choose() looks the item up by this number.
constexpr int32_t to_rectangle = 60007, array_copy = 60009, pad_align = 85035, path_cut = 81035,
                  line_pad_cut = 62109, corner_lines = 60025;

// The loaded library is shared by the tests, while the document, window, settings and tool manager
// belong to one test. Modal dialogs are run by the scripted runner and message boxes by the
// scripted box, so nothing waits for a user.
class PadToolsRoad : public ::testing::Test {
protected:
    // The order counts: the document is made before the window is attached to it, the commands are
    // added before the tests choose menu items, and the pad tool dialogs are registered once the
    // settings they are linked to are loaded. A failed ASSERT here skips the test body, but
    // TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(library.loaded) << "boardcore.so did not load";
        side = dova::test::screen_side();
        work = dova::test::new_document(core(), side);
        ASSERT_NE(work, nullptr);
        settings.DisplayUnitFactor = 1.0;  // inches
        // A command raised in the window goes through this lambda to the dispatcher, so a
        // triggered menu item takes the same way as DoCommand called directly.
        dova::test::attach_window(dlg, tools, clock, work, [this](int32_t id) { commands.DoCommand(id); });
        edit_command_links edit;
        edit.lookup = defaults;
        AddEditCommands(commands, std::move(edit));
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before Load reads it.
        std::ofstream(folder.path() / "menus.ini").put('\n');
        menu_settings.Load(folder.path() / "menus.ini");
        records = LoadToolbarAndMenuDefinitions(DOVA_RESOURCES_DIR);
        dlg.BuildMenusAndToolbars(records, texts, recent, {});
        dova::test::show_window(dlg, side);
        AddPanelCommands(commands, dlg);
        handlers = AddHandlerCommands(commands, dlg, {});
        std::ofstream(folder.path() / "env_dova.ini").put('\n');
        env.Load(folder.path() / "env_dova.ini");
        // The links point at the window, dispatcher and settings of this fixture. TearDown takes
        // the dialogs out again while those members are still alive.
        AddPadToolDialogs(WindowPadToolLinks(dlg, commands, settings, &env, defaults));
        // The two pad layers, shown and editable: the pad tools work there.
        tools.MakeLayersOfEmptyBoard();
        core()._setLayerDraw(work, pads_layer, 1);
        core()._setLayerEdit(work, pads_layer, 1);
    }
    // work is still null when SetUp stopped early, hence the check. A runner that is not done
    // means an expected modal dialog never opened, so the checks inside its lambda did not run.
    void TearDown() override {
        RemovePadToolDialogs();
        EXPECT_TRUE(runner.done()) << "a scripted dialog was never run";
        if (work != nullptr) core()._destroyObj(work);
    }
    const BoardcoreExportTable& core() const { return library.table; }

    // The shipped menu item of the command, chosen.
    void choose(int32_t id) {
        QAction* item = nullptr;
        for (QAction* a : dlg.menu_bar()->findChildren<QAction*>())
            if (CommandOf(a) == id && a->menu() == nullptr) item = a;
        ASSERT_NE(item, nullptr) << "no menu item for " << id;
        item->trigger();
        // Lets pending events run, so that a dialog which stays open is settled before the test
        // looks at it.
        QCoreApplication::processEvents();
    }
    // boardcore is given the radius, so a diameter of 0.06 goes in as 0.03.
    void round_pad(int32_t layer, double x, double y, double diameter) {
        const double g[] = {x, y, diameter / 2};
        core()._EDIT_add(work, layer, 0, g, 0, add_round_by_radius);
    }
    int32_t items(int32_t layer) { return core()._getLayerObjN(work, layer); }
    // The box of a layer's items (selected for the reading, then not).
    std::array<double, 4> layer_box(int32_t layer) {
        core()._EDIT_sellectClear(work);
        core()._EDIT_sellectLayObjectAll(work, layer);
        std::array<double, 4> b{};
        core()._Layer_sellecGetRect(work, b.data(), layer);
        core()._EDIT_sellectClear(work);
        return b;
    }
    void select_layer(int32_t layer) {
        core()._EDIT_sellectClear(work);
        core()._EDIT_sellectLayObjectAll(work, layer);
    }
    // The order is left, bottom, right, top. The index in the message tells which side is off.
    static void expect_box(const std::array<double, 4>& got, std::array<double, 4> want) {
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << i;
    }
    // The id must belong to a line edit, since the cast is not checked. The text is replaced, not
    // added to.
    static void type(ui::dlg_base& d, int id, const QString& text) { static_cast<QLineEdit*>(d.item(id))->setText(text); }
    // The main window with a floating dialog painted over it, where it stands.
    void shot_with(QWidget& dialog, const std::string& name) {
        dlg.FitViewToBoard();
        tools.RedrawBoard();
        QCoreApplication::processEvents();
        QImage picture = dlg.grab().toImage();
        QPainter p(&picture);
        p.drawPixmap(dialog.frameGeometry().topLeft() - dlg.frameGeometry().topLeft(), dialog.grab());
        p.end();
        dova::test::save_picture(picture, name);
    }

    // Ignores the first two arguments and returns the default text, so the built-in texts are
    // used.
    static std::u16string defaults(std::u16string_view, std::u16string_view, std::u16string_view d) {
        return std::u16string(d);
    }

    dova::test::road_library& library = dova::test::road_library::instance();
    int32_t side = 0;
    void* work = nullptr;
    main_settings settings;
    ui::manual_clock clock;
    // The members from here on are built in this order and destroyed in reverse. Several hold
    // references to earlier ones, such as recent to menu_settings and commands to tools, so moving
    // a declaration can leave a reference to a dead object.
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    CIni env, menu_settings;
    language_table texts;
    definition_records records;
    recent_project_list recent{menu_settings};
    CdovaDlg dlg{{&library.table, 230}};
    dova::tools::tool_manager tools{library.table, settings};
    command_dispatcher commands{tools, folder.path() / "clip.bn"};
    std::shared_ptr<handler_commands> handlers;
    dova::test::scripted_runner runner;
    ui::scoped_modal_runner use_runner{runner};
    dova::test::scripted_box boxes;
    ui::scoped_message_box use_boxes{boxes};
};

TEST_F(PadToolsRoad, PadShapeChangeMakesRectanglesAndMergesInOneUndoableStep) {
    round_pad(pads_layer, 1.0, 1.0, 0.06);
    round_pad(pads_layer, 1.5, 1.0, 0.06);
    select_layer(pads_layer);
    // The lambda runs while the dialog is open inside choose(). The cast relies on the command
    // opening just this class.
    runner.expect([](QDialog& q) {
        auto& d = static_cast<CChangeTo_padtooro&>(q);
        EXPECT_TRUE(d.checked(CChangeTo_padtooro::id_rectangle));
        EXPECT_EQ(d.text(CChangeTo_padtooro::id_w), "0.06000") << "the first pad's size";
        type(d, CChangeTo_padtooro::id_w, "0.08");
        type(d, CChangeTo_padtooro::id_h, "0.04");
        dova::test::save_screenshot(d, "pad_shape_change");
        click(d, 1);
    });
    choose(to_rectangle);
    ASSERT_EQ(items(pads_layer), 2);
    // Width 0.08 and height 0.04 around the old centres: 1.0 - 0.04 = 0.96 to 1.5 + 0.04 = 1.54
    // across, and 1.0 - 0.02 = 0.98 to 1.02 up.
    expect_box(layer_box(pads_layer), {0.96, 0.98, 1.54, 1.02});
    commands.DoCommand(undo);
    // The change kept the number of pads, so the count alone cannot show that the undo worked; the
    // box, back at the 0.03 radius, does.
    EXPECT_EQ(items(pads_layer), 2);
    expect_box(layer_box(pads_layer), {0.97, 0.97, 1.53, 1.03});

    // Three pads merged into one over their box.
    round_pad(pads_layer, 1.25, 1.5, 0.1);
    // layer_box emptied the selection, and the merge needs all three pads in it.
    select_layer(pads_layer);
    runner.expect([](QDialog& q) {
        auto& d = static_cast<CChangeTo_padtooro&>(q);
        click(d, CChangeTo_padtooro::id_merge);
        click(d, 1);
    });
    choose(to_rectangle);
    EXPECT_EQ(items(pads_layer), 1);
    // The third pad has its centre at y 1.5 and radius 0.05, which lifts the top to 1.55; the
    // other sides come from the first two pads.
    expect_box(layer_box(pads_layer), {0.97, 0.97, 1.53, 1.55});
}

TEST_F(PadToolsRoad, ArrayCopyMakesAMatrixOfCopiesAsOneStep) {
    round_pad(pads_layer, 1.0, 1.0, 0.06);
    select_layer(pads_layer);
    // This dialog is not modal: choose() returns with it open, and the test finds it by its
    // template id and presses it as often as needed.
    choose(array_copy);
    auto* d = qobject_cast<CDialog_CopyArrary*>(ui::dialogs().existing(CDialog_CopyArrary::template_id));
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    type(*d, CDialog_CopyArrary::id_value1, "0.1");
    type(*d, CDialog_CopyArrary::id_value2, "0.1");
    type(*d, CDialog_CopyArrary::id_value3, "3");
    type(*d, CDialog_CopyArrary::id_value4, "2");
    click(*d, 1);
    // The original counts as one cell of the matrix: 3 columns by 2 rows are 6 items, so 5 are
    // new. The right side is 1.0 + 2 * 0.1 + 0.03 = 1.23 and the top 1.0 + 0.1 + 0.03 = 1.13.
    EXPECT_EQ(items(pads_layer), 6);
    expect_box(layer_box(pads_layer), {0.97, 0.97, 1.23, 1.13});
    shot_with(*d, "array_copy");
    commands.DoCommand(undo);
    EXPECT_EQ(items(pads_layer), 1) << "one undo leaves the original";

    // 2.4 columns are 2, 2.5 rows are 3.
    select_layer(pads_layer);
    type(*d, CDialog_CopyArrary::id_value3, "2.4");
    type(*d, CDialog_CopyArrary::id_value4, "2.5");
    click(*d, 1);
    EXPECT_EQ(items(pads_layer), 6);
    // Again 6 items, so the box has to tell 2 by 3 from 3 by 2: the larger reach, 1.23, is now
    // upwards.
    expect_box(layer_box(pads_layer), {0.97, 0.97, 1.13, 1.23});
    click(*d, 2);
    EXPECT_FALSE(d->isVisible());
}

// A flash on the top placement layer and one on the bottom one: each
// layer's box shows where its flash went.
// Two selected pads give their steps as the pitches; a snap gives the
// centre of a turned arrangement.
TEST_F(PadToolsRoad, ArrayCopyTakesPitchesFromTwoSelectedPadsAndACentreFromASnap) {
    round_pad(pads_layer, 1.0, 1.0, 0.06);
    round_pad(pads_layer, 1.1, 1.25, 0.06);
    choose(array_copy);
    auto* d = qobject_cast<CDialog_CopyArrary*>(ui::dialogs().existing(CDialog_CopyArrary::template_id));
    ASSERT_NE(d, nullptr);
    select_layer(pads_layer);
    // The dialog was opened before anything was selected. This call is what carries the steps
    // between the two pads, 0.1 across and 0.25 up, into its fields.
    tools.ShowSelectionInfo();
    EXPECT_EQ(d->text(CDialog_CopyArrary::id_value1), "0.10000");
    EXPECT_EQ(d->text(CDialog_CopyArrary::id_value2), "0.25000");
    // In the rotation arrangement the first two fields hold the centre instead of the pitches, so
    // the same ids are read again below.
    static_cast<QComboBox*>(d->item(CDialog_CopyArrary::id_arrangement))->setCurrentIndex(array_rotation);
    // Hands over the point directly, in place of a snap on the board.
    HandArrayCopyBasePoint(d, {2.5, -1});
    EXPECT_EQ(d->text(CDialog_CopyArrary::id_value1), "2.50000");
    EXPECT_EQ(d->text(CDialog_CopyArrary::id_value2), "-1.00000");
}

TEST_F(PadToolsRoad, PadAlignTurnsMirrorsAndUndoesPlacementFlashes) {
    const int32_t top_layer = core()._addLayer(work, "XY_TOP", 5);
    const int32_t bottom_layer = core()._addLayer(work, "XY_BOTTOM", 6);
    ASSERT_GE(top_layer, 2);
    round_pad(top_layer, 1.0, 0.0, 0.1);
    round_pad(bottom_layer, 3.0, 0.0, 0.1);
    // The window has to know the new layers before the dialog opens, or the dialog could not offer
    // them in its lists.
    dlg.RegisterNewLayers();
    choose(pad_align);
    DialogXyPadAline* d = nullptr;
    // This dialog is looked for by its class among the open top-level windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<DialogXyPadAline*>(w)) d = found;
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    auto& top = *static_cast<QComboBox*>(d->item(DialogXyPadAline::id_top));
    auto& bottom = *static_cast<QComboBox*>(d->item(DialogXyPadAline::id_bottom));
    // One entry each: the layer added with type 5 at the top and the one with type 6 at the
    // bottom. ASSERT, because index 0 is chosen next.
    ASSERT_EQ(top.count(), 1);
    ASSERT_EQ(bottom.count(), 1);
    top.setCurrentIndex(0);
    bottom.setCurrentIndex(0);
    const auto at = [this](int32_t layer, double x, double y) { expect_box(layer_box(layer), {x - 0.05, y - 0.05, x + 0.05, y + 0.05}); };
    // A quarter turn anticlockwise about (2, 0), the middle between the flashes: the one at (1, 0)
    // goes to (2, -1) and the one at (3, 0) to (2, 1).
    click(*d, DialogXyPadAline::id_turn);
    at(top_layer, 2, -1);
    at(bottom_layer, 2, 1);
    // With the first click these make a full turn, so both flashes are back where they began.
    for (int k = 0; k < 3; ++k) click(*d, DialogXyPadAline::id_turn);
    at(top_layer, 1, 0);
    at(bottom_layer, 3, 0);
    // Mirrored about x = 2, the two flashes change places.
    click(*d, DialogXyPadAline::id_mirror_x);
    at(top_layer, 3, 0);
    at(bottom_layer, 1, 0);
    // The dialog aside, at the window's lower right, so the flashes show.
    const QRect m = dlg.frameGeometry(), f = d->frameGeometry();
    d->move(m.right() - f.width(), m.bottom() - f.height());
    shot_with(*d, "pad_align");
    // Takes back the mirroring. The four turns before it add up to nothing, so the flashes stand
    // at their first places.
    commands.DoCommand(undo);
    at(top_layer, 1, 0);
    at(bottom_layer, 3, 0);
}

TEST_F(PadToolsRoad, PathCutMakesPiecesOfATrackOneUndoAndItsWindowComesBack) {
    const double track[] = {0.0, 0.0, 1.0, 0.0, 0.02};
    core()._EDIT_add(work, pads_layer, 0, track, 0, add_track);
    select_layer(pads_layer);
    choose(path_cut);
    auto* cut = qobject_cast<C_dialog_jieduan_liness*>(ui::dialogs().existing(C_dialog_jieduan_liness::template_id));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->text(cut_segments_dlg::id_length), "0.00787") << "0.2 mm in inches";
    type(*cut, cut_segments_dlg::id_length, "0.1");
    type(*cut, cut_segments_dlg::id_gap, "0.05");
    click(*cut, 1);
    // Pieces of 0.1 with gaps of 0.05 repeat after 0.15. The check asks for more than 3 pieces and
    // leaves the exact number open.
    const int32_t pieces = items(pads_layer);
    EXPECT_GT(pieces, 3);
    shot_with(*cut, "cut_segments");
    commands.DoCommand(undo);
    EXPECT_EQ(items(pads_layer), 1);
    // Cancel hides the window but does not destroy it, so the pointer stays valid and can be
    // compared after the next choose().
    click(*cut, 2);
    EXPECT_FALSE(cut->isVisible());
    choose(path_cut);
    EXPECT_EQ(ui::dialogs().existing(C_dialog_jieduan_liness::template_id), cut) << "the same window again";
    EXPECT_TRUE(cut->isVisible());
}

TEST_F(PadToolsRoad, LinePadCutCutsAPadOneUndo) {
    const double pad[] = {2.0, 0.0, 3.0, 0.1};
    core()._EDIT_add(work, pads_layer, 0, pad, 0, add_rectangle);
    // Read before the cut, to measure both the gain in items and the return to the old count after
    // the undo.
    const int32_t before = items(pads_layer);
    ASSERT_EQ(before, 1);
    select_layer(pads_layer);
    choose(line_pad_cut);
    auto* pad_cut = qobject_cast<C_Dialog_jieduan_linepad*>(ui::dialogs().existing(C_Dialog_jieduan_linepad::template_id));
    ASSERT_NE(pad_cut, nullptr);
    type(*pad_cut, cut_segments_dlg::id_length, "0.2");
    type(*pad_cut, cut_segments_dlg::id_gap, "0.05");
    click(*pad_cut, 1);
    EXPECT_GT(items(pads_layer), before);
    commands.DoCommand(undo);
    EXPECT_EQ(items(pads_layer), before);
}

TEST_F(PadToolsRoad, CornerLinesAddTwelveLinesThatOneUndoRemoves) {
    round_pad(pads_layer, 1.0, 1.0, 0.06);
    round_pad(pads_layer, 2.0, 1.5, 0.06);
    // Nothing is selected in this test, so the lines go around the extent of the board's items.
    const int32_t before = items(pads_layer);
    runner.expect([](QDialog& q) {
        auto& d = static_cast<CDialog_form_addsideline&>(q);
        type(d, CDialog_form_addsideline::id_distance, "0.1");
        type(d, CDialog_form_addsideline::id_corner_length, "0.2");
        type(d, CDialog_form_addsideline::id_centre_length, "0.1");
        type(d, CDialog_form_addsideline::id_width, "0.01");
        dova::test::save_screenshot(d, "corner_lines_form");
        click(d, 1);
    });
    choose(corner_lines);
    // Two lines at each of the four corners and one at the middle of each of the four sides.
    EXPECT_EQ(items(pads_layer), before + 12);
    // The pads reach from 0.97 to 2.03 and from 0.97 to 1.53. The distance of 0.1 gives 0.87 to
    // 2.13 and 0.87 to 1.63, and the lines add half their width of 0.01 outside that.
    expect_box(layer_box(pads_layer), {0.87 - 0.005, 0.87 - 0.005, 2.13 + 0.005, 1.63 + 0.005});
    dlg.FitViewToBoard();
    tools.RedrawBoard();
    QCoreApplication::processEvents();
    dova::test::save_screenshot(dlg, "corner_lines");
    commands.DoCommand(undo);
    EXPECT_EQ(items(pads_layer), before);
}

}  // namespace

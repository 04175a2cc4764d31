// The aperture viewer, the layer pad tidy and the openings in large pads
// as a user reaches them: the main window offscreen with its shipped menus
// over the built boardcore.so (polycalc, polyclip, boardpaint and
// gerberread beside it), the dialogs made by the program's makers, modal
// runs played by a script.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QMenuBar>
#include <QScrollBar>

#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "common/layer_para_ex.h"
#include "dialogs/pads/aperture_viewer.h"
#include "dialogs/pads/pad_openings.h"
#include "dialogs/pads/pad_tidy.h"
#include "road_library.h"
#include "services/definition_files.h"
#include "services/language_table.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/commands/edit_commands.h"
#include "shell/commands/handler_commands.h"
#include "shell/files/recent_projects.h"
#include "shell/launch/pad_layer_dialogs.h"
#include "shell/window/main_menus.h"
#include "test_support.h"
#include "ui/report_list.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;
using dova::test::click;

// The board's coordinates are inches, so a millimetre length is multiplied by this before it is
// compared with them: 0.25 mm becomes about 0.00984, and an area takes the factor twice.
constexpr double mm = 1.0 / 25.4;
constexpr int32_t gerber_read_type = 1;
constexpr int32_t aperture_viewer_command = 60055, tidy_command = 60033, openings_command = 81033, undo_command = 30001;
// _EDIT_sellectObjectRect: flashes and tracks inside the box.
constexpr int32_t rect_inside = int32_t((1u << 16) | (1u << 17) | (1u << 18));

// The main window with its shipped menus over boardcore.so, the handler
// commands and the pad layer dialogs' makers as the program registers
// them; modal runs and boxes scripted. The texts are the templates' own.
class PadLayerRoad : public ::testing::Test {
protected:
    // The order matters: the document exists before the window is attached to it, and the handler
    // commands and makers are registered on the finished window. A failed ASSERT leaves only this
    // function; gtest then skips the test body but still runs TearDown, which therefore has to
    // cope with a half-built fixture.
    void SetUp() override {
        ASSERT_TRUE(library.loaded) << "boardcore.so did not load";
        side = dova::test::screen_side();
        work = dova::test::new_document(core(), side);
        ASSERT_NE(work, nullptr);
        settings_file.Load(folder.path() / "env_dova.ini");
        records = LoadToolbarAndMenuDefinitions(DOVA_RESOURCES_DIR);
        dlg.BuildMenusAndToolbars(records, texts, recent, {});
        // The lambda hands a command id to the dispatcher, which is how a triggered menu action
        // ends in the same DoCommand a test can call directly.
        dova::test::attach_window(dlg, tools, clock, work, [this](int32_t id) { commands.DoCommand(id); });
        dova::test::show_window(dlg, side);
        handlers = AddHandlerCommands(commands, dlg, {});
        // Returns the third argument, the default text, whatever the keys are, so the captions do
        // not depend on a language file.
        const text_lookup defaults = [](std::u16string_view, std::u16string_view, std::u16string_view d) {
            return std::u16string(d);
        };
        AddPadLayerDialogs(dlg, commands, settings, settings_file, defaults);
        edit_command_links edit;
        edit.lookup = defaults;
        AddEditCommands(commands, std::move(edit));
    }
    // The makers and handlers go while the window and the dispatcher still exist, since those are
    // members and are destroyed only after this returns. The document is null when SetUp stopped
    // before making it.
    void TearDown() override {
        RemovePadLayerDialogs();
        handlers.reset();
        if (work != nullptr) library.table._destroyObj(work);
    }
    const BoardcoreExportTable& core() const { return library.table; }

    // Reads a Gerber text onto the board; the new layer's index.
    int32_t read_gerber(const std::string& text) {
        // The counter is raised before use, so the first file of a test is board1.gbr, the name
        // the layer lists are later expected to show.
        const fs::path file = folder.path() / ("board" + std::to_string(++files) + ".gbr");
        // The stream is a temporary that closes at the end of this statement, so the text is fully
        // written before the library opens the file.
        std::ofstream(file, std::ios::binary) << text;
        const std::u16string path = file.u16string();
        EXPECT_NE(core()._readGerbData(work, path.c_str(), nullptr, gerber_read_type, nullptr), 0);
        dlg.RegisterNewLayers();
        // A read layer is appended, so its index is the count less one. A failed read is only an
        // EXPECT: the function still returns, with -1 on a board without layers, which is why
        // callers check the index or its object count.
        return core()._getLayerNum(work) - 1;
    }
    QAction* menu_action(int32_t id) const {
        // An action that carries a submenu is skipped, because triggering it would run no command.
        // The result is null when the menus hold no such id.
        for (QAction* a : dlg.menu_bar()->findChildren<QAction*>())
            if (CommandOf(a) == id && a->menu() == nullptr) return a;
        return nullptr;
    }
    std::string layer_name(int32_t index) {
        layer_para_ex p;
        std::string found;
        // The same record is passed on each turn and nothing here advances it, so the walk relies
        // on the call to move it on and to return 0 after the last layer. The name is copied at
        // the match because later calls fill the record again. An index out of range gives an
        // empty string.
        for (int32_t i = 0; core()._getLayerParaEx(work, &p) != 0; ++i)
            if (i == index) found = p.name ? p.name : "";
        return found;
    }
    bool can_undo() {
        uint8_t undo = 0, redo = 0;
        core()._EDIT_canUnDoReDo(work, &undo, &redo);
        return undo != 0;
    }

    // Members are built in this order and destroyed in reverse, so what others refer to comes
    // first: the library before the window and tools, the settings file before the recent list,
    // the folder and tools before the dispatcher, and each scripted object before the scope that
    // installs it.
    dova::test::road_library& library = dova::test::road_library::instance();
    int32_t side = 0;
    void* work = nullptr;
    int files = 0;
    main_settings settings;  // millimetres
    CIni settings_file;
    language_table texts;
    definition_records records;
    recent_project_list recent{settings_file};
    ui::manual_clock clock;
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    CdovaDlg dlg{{&library.table, 230}};
    dova::tools::tool_manager tools{library.table, settings};
    command_dispatcher commands{tools, folder.path() / "clip.bn"};
    std::shared_ptr<handler_commands> handlers;
    dova::test::scripted_runner runner;
    ui::scoped_modal_runner use_runner{runner};
    dova::test::scripted_box boxes;
    ui::scoped_message_box use_boxes{boxes};
};

// Whether a pixel is the preview's ink, not its black ground.
bool inked(const QImage& picture, int x, int y) { return (picture.pixel(x, y) & 0xFFFFFF) != 0; }

// The viewer takes its starting layer and row from the last described flash, so the selection and
// its description come first. The script then changes the aperture inside the dialog, and the
// result is measured on the board rather than in the list.
TEST_F(PadLayerRoad, TheDescribedFlashsApertureIsShownDrawnAndMadeRound) {
    // With four decimals in inches, X5000 is 0.5, so the rectangle D11 lies half an inch to the
    // right of the round D10.
    const int32_t layer = read_gerber(
        "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0600*%\n%ADD11R,0.060X0.030*%\n"
        "D10*\nX0Y0D03*\nD11*\nX5000Y0D03*\nM02*\n");
    ASSERT_GE(layer, 0);
    ASSERT_EQ(core()._getLayerObjN(work, layer), 2);
    // The flash of D11 selected and described, as a click on it does.
    std::array<int32_t, 7> counts{};
    int32_t code = 0;
    // The D11 flash spans 0.47 to 0.53 by -0.015 to 0.015 and fits inside this box; D10 ends at
    // 0.03 and stays out.
    const double around[] = {0.45, -0.05, 0.55, 0.05};
    core()._EDIT_sellectObjectRect(0, work, 0, around, rect_inside, counts.data(), &code);
    tools.ShowSelectionInfo();
    EXPECT_EQ(tools.last_described_dcode, 11);
    EXPECT_EQ(tools.last_described_layer, layer);

    // The script is queued before the trigger because the modal run happens inside it. An ASSERT
    // that fails in the lambda leaves only the lambda, and the done() check afterwards catches a
    // dialog that never opened.
    runner.expect([&](QDialog& d) {
        auto& v = dynamic_cast<CDialog_Dcode_viewer&>(d);
        EXPECT_EQ(v.cur_sel(CDialog_Dcode_viewer::id_layer), layer);
        ASSERT_EQ(v.list().topLevelItemCount(), 2);
        QTreeWidgetItem* row = v.list().currentItem();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->text(0), "11");
        // The file's inches are listed in millimetres: 0.060 x 25.4 is 1.5240 and 0.030 x 25.4 is
        // 0.7620.
        EXPECT_EQ(row->text(2), "1.5240:0.7620");
        // At the top, unless the list cannot scroll that far.
        const QScrollBar* scroll = v.list().verticalScrollBar();
        EXPECT_TRUE(v.list().itemAt(QPoint(2, 2)) == row || scroll->value() == scroll->maximum());
        EXPECT_TRUE(v.list().viewport()->rect().contains(v.list().visualItemRect(row)));
        const QImage& p = v.preview().last_picture();
        ASSERT_FALSE(p.isNull());
        // Ink around the centre together with empty corners shows that the aperture is really
        // drawn, neither missing nor filling the whole picture.
        const int cx = p.width() / 2, cy = p.height() / 2;
        for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{-5, 0}, std::pair{5, 0}, std::pair{0, -3}, std::pair{0, 3}})
            EXPECT_TRUE(inked(p, cx + dx, cy + dy)) << dx << "," << dy;
        for (const auto& [x, y] : {std::pair{1, 1}, std::pair{p.width() - 2, 1}, std::pair{1, p.height() - 2},
                                   std::pair{p.width() - 2, p.height() - 2}})
            EXPECT_FALSE(inked(p, x, y)) << x << "," << y;
        dova::test::save_screenshot(v, "aperture_viewer");
        qobject_cast<QComboBox*>(v.item(CDialog_Dcode_viewer::id_shape))->setCurrentIndex(aperture_viewer_edit::shape_round);
        // Only the width is typed; a round has one diameter, so the row must show 0.5 for both
        // sizes after Modify. The same row item is read again, so the edit has to update it in
        // place.
        v.set_text(CDialog_Dcode_viewer::id_width, "0.5");
        click(v, CDialog_Dcode_viewer::id_modify);
        EXPECT_EQ(row->text(2), "0.5000:0.5000");
        click(v, CDialog_Dcode_viewer::id_close);
    });
    QAction* item = menu_action(aperture_viewer_command);
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_TRUE(runner.done());

    // The selected flash is now a round of 0.5 mm about its centre.
    double box[4] = {};
    // This measures the selection, so the flash must still be selected after the edit. The box is
    // left, bottom, right, top; here x runs from about 0.49016 to 0.50984.
    ASSERT_TRUE(core()._Layer_sellecGetRect(work, box, layer));
    EXPECT_NEAR(box[0], 0.5 - 0.25 * mm, 1e-6);
    EXPECT_NEAR(box[2], 0.5 + 0.25 * mm, 1e-6);
    EXPECT_NEAR(box[1], -0.25 * mm, 1e-6);
    EXPECT_NEAR(box[3], 0.25 * mm, 1e-6);
}

// The centres are 0.04 inch apart and the diameter is 0.06, so the two rounds overlap and their
// union is a single shape.
TEST_F(PadLayerRoad, TidyOfTwoOverlappingRoundsAddsOneLayerOfOneItem) {
    const int32_t layer = read_gerber("%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0600*%\nD10*\nX0Y0D03*\nX0400Y0D03*\nM02*\n");
    ASSERT_EQ(core()._getLayerObjN(work, layer), 2);
    // Taken before the command, this is both the old number of layers and the index the added
    // layer will get.
    const int32_t count = core()._getLayerNum(work);
    // The selected panel row is what the dialog is expected to preset as its first layer.
    dlg.LayerPanel().set_selected_row(layer);
    runner.expect([&](QDialog& d) {
        auto& t = dynamic_cast<CDialog_get_alay_ares&>(d);
        EXPECT_EQ(t.cur_sel(pad_tidy_dialog::id_first), layer);
        EXPECT_EQ(t.text(pad_tidy_dialog::id_first), QStringLiteral("board1.gbr"));
        t.set_text(pad_tidy_dialog::id_name, "tidy");
        dova::test::save_screenshot(t, "pad_tidy");
        click(t, 1);
    });
    menu_action(tidy_command)->trigger();
    EXPECT_TRUE(runner.done());
    ASSERT_EQ(core()._getLayerNum(work), count + 1);
    EXPECT_EQ(dlg.LayerPanel().count(), count + 1);
    EXPECT_EQ(layer_name(count), "tidy");
    EXPECT_EQ(core()._getLayerObjN(work, count), 1);
    EXPECT_EQ(core()._getLayerObjN(work, layer), 2) << "the source stays";
    EXPECT_FALSE(can_undo()) << "the history starts again";
}

TEST_F(PadLayerRoad, OpeningsInA2By1MillimetrePadAreOneUndoStep) {
    const int32_t layer = read_gerber("%FSLAX34Y34*%\n%MOMM*%\n%ADD10R,2.0X1.0*%\nD10*\nX0Y0D03*\nM02*\n");
    ASSERT_EQ(core()._getLayerObjN(work, layer), 1);
    // The area is in square inches, 2 / 645.16 or about 0.0031, and is kept to compare with the
    // state after undo.
    const double area = core()._lay_objects_Area(work, layer);
    ASSERT_NEAR(area, 2 * mm * mm, 1e-9);
    // The openings are made in selected pads, so the pad is selected before the command. The
    // history must be empty at this point, or the later check for a single step would prove
    // nothing.
    core()._EDIT_sellectLayObjectAll(work, layer);
    ASSERT_FALSE(can_undo());

    menu_action(openings_command)->trigger();
    // This window is not modal: the trigger returns while it is open, so it is found among the
    // main window's children and driven directly instead of by a queued script.
    const auto shown = dlg.findChildren<CDialog_form_laybigpad_holes_expdrill*>();
    ASSERT_EQ(shown.size(), 1);
    CDialog_form_laybigpad_holes_expdrill& o = *shown[0];
    EXPECT_TRUE(o.isVisible());
    EXPECT_EQ(qobject_cast<QComboBox*>(o.item(CDialog_form_laybigpad_holes_expdrill::id_pad_layer))->itemText(layer),
              QStringLiteral("board1.gbr"));
    qobject_cast<QComboBox*>(o.item(CDialog_form_laybigpad_holes_expdrill::id_kind))->setCurrentIndex(1);
    // A width of 0.5 and a gap of 0.2 give the pitch of 0.7 used in the count below.
    o.set_text(CDialog_form_laybigpad_holes_expdrill::id_width, "0.5");
    o.set_text(CDialog_form_laybigpad_holes_expdrill::id_gap, "0.2");
    qobject_cast<QComboBox*>(o.item(CDialog_form_laybigpad_holes_expdrill::id_keepout))->setCurrentIndex(0);
    dova::test::save_screenshot(o, "large_pad_openings");
    click(o, 1);
    EXPECT_TRUE(o.isVisible()) << "OK leaves it open";

    // The pattern: 5 x 3 circles of 0.5 mm at a pitch of 0.7 mm about the
    // pad's centre (rows half a pitch off it, as their number is odd); the
    // pad becomes their parts inside it, six of them. The area of that
    // union counted on a 1 um grid over the pad.
    const double pitch = 0.7, r = 0.25;
    int64_t inside = 0;
    const int steps_x = 2000, steps_y = 1000;
    for (int ix = 0; ix < steps_x; ++ix)
        for (int iy = 0; iy < steps_y; ++iy) {
            // Half a step is added so that each sample is the centre of its cell; x runs from
            // -0.9995 to 0.9995 and y from -0.4995 to 0.4995.
            const double x = -1.0 + (ix + 0.5) / 1000.0, y = -0.5 + (iy + 0.5) / 1000.0;
            bool hit = false;
            // Columns lie at 0, 0.7 and 1.4 on both sides, rows at -1.05, -0.35 and 0.35. The
            // outer columns begin at 1.15, beyond the edge at 1.0, and the lowest row ends at
            // -0.8, below the edge at -0.5, so three columns by two rows remain. Those circles
            // reach 0.6 in y and are cut at 0.5.
            for (int i = -2; i <= 2 && !hit; ++i)
                for (int j = -1; j <= 1 && !hit; ++j)
                    hit = std::hypot(x - i * pitch, y - (j * pitch - pitch / 2)) <= r;
            inside += hit;
        }
    // One cell is a millionth of a square millimetre; the two factors turn the sum into square
    // inches. The half percent allowed below covers the grid and the way the arcs are drawn.
    const double expected = static_cast<double>(inside) * 1e-6 * mm * mm;
    EXPECT_NEAR(core()._lay_objects_Area(work, layer), expected, 0.005 * expected);
    EXPECT_EQ(core()._getLayerObjN(work, layer), 6);
    EXPECT_TRUE(can_undo());
    // Undo goes through the dispatcher, as from the menu, so this also exercises the edit commands
    // registered in SetUp.
    commands.DoCommand(undo_command);
    EXPECT_NEAR(core()._lay_objects_Area(work, layer), area, 1e-12);
    EXPECT_EQ(core()._getLayerObjN(work, layer), 1);
    // With the history empty at the start, one undo that empties it again shows that removing the
    // pad and adding six parts were recorded together.
    EXPECT_FALSE(can_undo()) << "one step";
    click(o, 2);
}

}  // namespace

// The layer panel over the recording boardcore: records, colouring of new
// layers, the list's mouse, fitting the view, the commands on the selected
// row through the dispatcher and the project slots.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QMenu>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "common/plugin_contract.h"
#include "dialogs/layers/layer_list_view_box.h"
#include "dialogs/layers/layer_type_table.h"
#include "dialogs/layers/select_color_dlg.h"
#include "fake_boardcore.h"
#include "fs/fs.h"
#include "services/gbk_text.h"
#include "services/library_bindings.h"
#include "test_support.h"
#include "recording_tool_host.h"
#include "services/main_settings.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/view/image_view.h"
#include "shell/layers/layer_commands.h"
#include "shell/layers/layer_panel.h"
#include "shell/window/main_window.h"
#include "shell/files/import_file_list.h"
#include "shell/files/project_slots.h"
#include "tools/tool_manager.h"
#include "ui_test_support.h"

namespace {

using dova::test::fake_boardcore;
using dova::test::fake_layer;
using X = boardcore_export;

// Builds the built-in rows numbered 1 to layer_type_row_count and adds one for found pads. Its two
// colours differ, so a test can tell from a layer's colour whether the normal or the alternate
// column was used.
layer_type_table types_with_found_pads() {
    layer_type_table t;
    for (int n = 1; n <= layer_type_row_count; ++n) t.rows.push_back(builtin_layer_type(n));
    LayerTypeEntry found;
    found.type_code = found_pads_type_code;
    found.colour = 0x123456;
    found.second_colour = 0x654321;
    t.rows.push_back(found);
    return t;
}

// The board extent the fit centres on: (1, 2) to (3, 6), centre (2, 4).
void board_extent(void*, double* box) {
    // The fake is called first only so that the call lands in its log, where the fit test looks
    // for it. The box it fills is then overwritten with the fixed extent, in the order low x, low
    // y, high x, high y.
    fake_boardcore::instance().call<X::_getPCBDrawLayRect>(static_cast<void*>(nullptr), box);
    box[0] = 1;
    box[1] = 2;
    box[2] = 3;
    box[3] = 6;
}

// The panel alone over a recording host: what its links reach is recorded.
class LayerPanelTest : public ::testing::Test {
protected:
    // The fake is one instance shared by the tests, so each test starts by resetting it. The
    // extent function is put into the table after the fill, so the fill cannot replace it, and the
    // panel is built last, once what its links point at is ready.
    void SetUp() override {
        fake.reset();
        dova::test::fill_boardcore_table(table);
        table._getPCBDrawLayRect = &board_extent;
        // The writer reports success and writes nothing. Colours the panel stores stay in memory,
        // where the tests read them back with GetInt.
        ini.SetWriter([](const std::filesystem::path&, std::string_view) { return true; });
        // Only the address of work_token matters: it is the key under which the fake keeps this
        // board's layers and view.
        host.work = &work_token;
        // Host calls join boardcore's log, so one sequence shows both.
        host.on_call = [this](const std::string& line) { mark(line); };
        manager.attach(host, overlay);
        // Rows are 28 pixels high, so five layers end at 140 and leave a free strip below them for
        // the click that must miss the rows.
        box.resize(300, 6 * 28 + 4);
        box.show();
        layer_panel::links l = panel_links();
        // Stands in for the dialog: it notes the caption with the starting colour in hex and
        // returns what the test put in picked. An empty picked means the user cancelled.
        l.pick_colour = [this](QPoint, const QString& caption, uint32_t start) {
            picker_calls.push_back(caption + QStringLiteral(" from ") + QString::number(start, 16));
            return picked;
        };
        panel = std::make_unique<layer_panel>(box, std::move(l));
    }
    // The links without a colour picker. SetUp adds the recording one, and the test of the real
    // dialog adds its own to a second set.
    layer_panel::links panel_links() {
        layer_panel::links l;
        l.core = &table;
        l.work = [this] { return static_cast<void*>(&work_token); };
        l.host = &host;
        l.tools = &manager;
        l.colours = &ini;
        l.types = &types;
        l.layout_panels = [this] { mark("layout"); };
        l.focus_board_view = [this] { mark("focus 1001"); };
        l.repaint_board_view = [this] { mark("repaint view"); };
        return l;
    }
    // Rows 0 and 1 have type 0 and are the fixed pad rows; the movable layers start at row 2. The
    // colours run from 0x10 to 0x14, so a colour seen in a test tells its row: 0x12 belongs to row
    // 2, "top".
    void five_layers() {
        auto& layers = fake.work(&work_token).layers;
        layers = {fake_layer("pads", 0), fake_layer("ready", 0), fake_layer("top", 11), fake_layer("inner", 31),
                  fake_layer("bottom", 21)};
        for (std::size_t i = 0; i < layers.size(); ++i) layers[i].colour = 0x10 + uint32_t(i);
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& l : fake.work(&work_token).layers) out.push_back(l.name);
        return out;
    }
    // Stores the line with the number of boardcore calls logged so far, which is its place in the
    // common order. A mark made after two boardcore calls gets position 2.
    void mark(const std::string& line) { host_marks.emplace_back(line, fake.log().size()); }
    // The logs have to be cleared together, because the marks hold positions in the fake's log.
    // Clearing that log alone would leave marks pointing at places in the old one.
    void clear_logs() {
        fake.clear_log();
        host.clear_log();
        host_marks.clear();
    }
    std::vector<std::string> marks() const {
        std::vector<std::string> out;
        for (const auto& m : host_marks) out.push_back(m.first);
        return out;
    }
    // Host calls and boardcore calls in one order.
    std::vector<std::string> merged() {
        // Before each mark come the boardcore lines logged ahead of its position, and after the
        // last mark the rest. With calls A, B, C and a mark at 2 the result is A, B, mark, C. The
        // size check keeps a position beyond the end of the log from reading past it.
        std::vector<std::string> out;
        std::size_t b = 0;
        for (const auto& [line, at] : host_marks) {
            for (; b < at && b < fake.log().size(); ++b) out.push_back(fake.log()[b]);
            out.push_back(line);
        }
        for (; b < fake.log().size(); ++b) out.push_back(fake.log()[b]);
        return out;
    }

    fake_boardcore& fake = fake_boardcore::instance();
    BoardcoreExportTable table;
    main_settings settings;
    CIni ini;
    layer_type_table types = types_with_found_pads();
    int work_token = 0;
    dova::test::recording_tool_host host;
    dova::test::recording_overlay overlay;
    dova::tools::tool_manager manager{table, settings};
    CLayerListViewBox box{28};
    // Declared after the table, the settings, the types, the host, the manager and the box, so it
    // is destroyed before them. Its links hold plain pointers to most of these, so keep that
    // order.
    std::unique_ptr<layer_panel> panel;
    std::vector<std::pair<std::string, std::size_t>> host_marks;
    std::vector<QString> picker_calls;
    std::optional<uint32_t> picked;
};

TEST_F(LayerPanelTest, RecordsAreCopiesWhoseNamesOutliveBoardcoresBuffers) {
    five_layers();
    fake.work(&work_token).layers[3].visible = 0;
    panel->RefillLayerList();
    ASSERT_EQ(panel->count(), 5);
    EXPECT_EQ(box.count(), 5);
    EXPECT_FALSE(box.is_checked(3));
    EXPECT_TRUE(box.is_checked(2));
    // Nothing was selected before the first fill, and the list then starts on row 0.
    EXPECT_EQ(box.currentRow(), 0);
    // Boardcore renames its layer: the record keeps the name it was given.
    fake.work(&work_token).layers[2].name = "renamed to something much longer than before";
    EXPECT_STREQ(panel->record(2)->name, "top");
    // A name that does not decode shows replacement marks.
    fake.work(&work_token).layers[4].name = "\xFF\xFE";
    // Row 4 is selected before the refill to show that a refill keeps the selection as long as its
    // row still exists.
    box.setCurrentRow(4);
    panel->RefillLayerList();
    EXPECT_EQ(box.currentRow(), 4);
    EXPECT_TRUE(box.item(4)->text().contains(QChar(0xFFFD)));
    // The selection falls back to row 0 when its row went away.
    fake.work(&work_token).layers.resize(3);
    panel->RefillLayerList();
    EXPECT_EQ(box.currentRow(), 0);
    // An empty board is a valid state: the panel then holds no records, and the first unregistered
    // row is 0.
    fake.work(&work_token).layers.clear();
    panel->RefillLayerList();
    EXPECT_EQ(panel->count(), 0);
    EXPECT_EQ(panel->first_unregistered(), 0);
}

TEST_F(LayerPanelTest, NewLayersTakeTheirNameGroupsColourAndOnlyTheyAreSent) {
    auto& layers = fake.work(&work_token).layers;
    layers = {fake_layer("pads", 0), fake_layer("ready", 0)};
    layers[0].colour = 5;
    layers[1].colour = 6;
    // The first registration covers the two pad rows and moves the mark of unregistered rows to 2.
    // The next registration starts from there, which is what keeps the older rows untouched.
    panel->RegisterNewLayers();
    EXPECT_EQ(panel->first_unregistered(), 2);
    // Pad groups set now would recolour rows 0 and 1 if they were sent again.
    ini.WriteInt("LS_COLOR_TYPE", "LAY_nowpads", 0x0A0A0A);
    ini.WriteInt("LS_COLOR_TYPE", "LAY_gtl", 0x111111);
    ini.WriteInt("LS_COLOR_TYPE", "LAY_gbl", 0x222222);
    ini.WriteInt("LS_COLOR_TYPE", "LAY_drl", 0x333333);
    layers.push_back(fake_layer("job.gtl", 1));
    layers.push_back(fake_layer("job.gbl", 2));
    layers.push_back(fake_layer("job.drl", 10));
    clear_logs();
    panel->RegisterNewLayers();
    // Five layers are present but only rows 2, 3 and 4 are new, hence three calls. A count of five
    // would mean the pad rows had been sent again.
    EXPECT_EQ(fake.count_calls("_setLayerParaEx"), 3);
    EXPECT_EQ(layers[0].colour, 5u);
    EXPECT_EQ(layers[1].colour, 6u);
    EXPECT_EQ(layers[2].colour, 0x111111u);
    EXPECT_EQ(layers[3].colour, 0x222222u);
    EXPECT_EQ(layers[4].colour, 0x333333u);
    // Registration sets both colours of a layer to the same value; the second one must not keep
    // its old colour.
    EXPECT_EQ(layers[4].colour2, 0x333333u);
    EXPECT_EQ(panel->first_unregistered(), 5);
    EXPECT_EQ(box.currentRow(), 0);
    // Registering begins with this pair of calls, ahead of anything else it sends to boardcore.
    // The log was cleared just before, so its first two entries are the start of the registration.
    EXPECT_EQ(fake.log().front(), "_setDrawPart(ptr,1,1)");
    EXPECT_EQ(fake.log()[1], "_setDrawPart(ptr,0,0)");
}

TEST_F(LayerPanelTest, ColourByTypeTakesTheTableColourAndSkipsOtherKinds) {
    auto& layers = fake.work(&work_token).layers;
    layers = {fake_layer("pads", 0), fake_layer("ready", 0)};
    panel->RegisterNewLayers();
    // The two flags choose where a new layer's colour comes from: the stored groups or the type
    // table. They are switched only after the pad rows are registered, so those rows play no part
    // in the counts below.
    panel->recolour_new_layers = false;
    panel->colour_by_type = true;
    layers.push_back(fake_layer("found", found_pads_type_code));
    layers.push_back(fake_layer("five", 5));
    layers.push_back(fake_layer("top", 11));
    // Type 5 is not coloured from the table here, so this layer must come out with the colour it
    // already has. The odd value makes an unwanted change visible.
    layers[3].colour = 0x77;
    clear_logs();
    panel->RegisterNewLayers();
    EXPECT_EQ(fake.count_calls("_setLayerParaEx"), 2);  // kinds 75 and 11
    EXPECT_EQ(layers[2].colour, 0x123456u);
    EXPECT_EQ(layers[2].colour2, 0x123456u);
    EXPECT_EQ(layers[3].colour, 0x77u);
    EXPECT_EQ(layers[4].colour, uint32_t(builtin_layer_type(9).colour));  // GTL's row

    // The alternate colours of the table.
    layers.push_back(fake_layer("found2", found_pads_type_code));
    // Rows 0 to 4 are already registered, so only "found2" is coloured by this call, now from the
    // table's second colour 0x654321. The earlier found-pads layer is not sent again.
    panel->alternate_colours = true;
    panel->RegisterNewLayers();
    EXPECT_EQ(layers[5].colour, 0x654321u);
}

TEST_F(LayerPanelTest, FitViewToBoardRunsHomeCursorSnapRedrawInOrder) {
    five_layers();
    panel->RefillLayerList();
    fake.work(&work_token).view.scale = 0.01;  // 100 pixels an inch
    clear_logs();
    panel->FitViewToBoard();
    std::vector<std::string> seq;
    // Both logs contain many other calls, so only those whose order matters are kept, and each is
    // cut at its bracket to leave the bare name. "MoveCursorToViewPoint(200,400)" becomes
    // "MoveCursorToViewPoint".
    for (const std::string& l : merged())
        if (l.rfind("_drawHome", 0) == 0 || l.rfind("_getPCBDrawLayRect", 0) == 0 || l.rfind("_LPtoDPex", 0) == 0 ||
            l.rfind("MoveCursorToViewPoint", 0) == 0 || l.rfind("_clearImage", 0) == 0 ||
            l.rfind("PaintBoardView", 0) == 0 || l.rfind("SyncLayerList", 0) == 0)
            seq.push_back(l.substr(0, l.find('(')));
    EXPECT_EQ(seq, (std::vector<std::string>{"_drawHome", "_getPCBDrawLayRect", "_LPtoDPex", "MoveCursorToViewPoint",
                                             "_clearImage", "PaintBoardView", "SyncLayerList"}));
    // The centre of the extent is (2, 4) inches. At 0.01 inch a pixel that is 2 / 0.01 = 200 and 4
    // / 0.01 = 400 in the view.
    EXPECT_EQ(host.log().front(), "MoveCursorToViewPoint(200,400)");
    // The snap point is kept in board units, not in pixels, so it is the centre itself and not
    // (200, 400).
    EXPECT_DOUBLE_EQ(manager.last_snap_point.x, 2.0);
    EXPECT_DOUBLE_EQ(manager.last_snap_point.y, 4.0);

    // Keep-view: registering makes none of these calls.
    panel->keep_view = true;
    clear_logs();
    host.clear_log();
    panel->RegisterNewLayers();
    EXPECT_EQ(fake.count_calls("_drawHome"), 0);
    EXPECT_EQ(fake.count_calls("_LPtoDPex"), 0);
    EXPECT_EQ(fake.count_calls("_clearImage"), 0);
    EXPECT_TRUE(host.log().empty());
}

TEST_F(LayerPanelTest, RefreshAfterLayerChangeRegistersFitsRepaintsAndLaysOut) {
    five_layers();
    panel->keep_view = true;  // only the refresh's own fit then shows
    clear_logs();
    panel->RefreshAfterLayerChange();
    std::vector<std::string> seq;
    for (const std::string& l : merged())
        if (l.rfind("_setDrawPart", 0) == 0 || l.rfind("_drawHome", 0) == 0 || l.rfind("_clearImage", 0) == 0 ||
            l == "repaint view" || l == "focus 1001" || l == "layout")
            seq.push_back(l.substr(0, l.find('(')));
    // The first two entries come from registering the layers. The panels are laid out before the
    // fit and once more at the very end, after the view has been repainted and has the focus.
    EXPECT_EQ(seq, (std::vector<std::string>{"_setDrawPart", "_setDrawPart", "layout", "layout", "_drawHome",
                                             "_clearImage", "repaint view", "focus 1001", "layout"}));
}

TEST_F(LayerPanelTest, ColourSwatchOfTheSelectedRowOpensThePicker) {
    five_layers();
    panel->RefillLayerList();
    box.setCurrentRow(2);
    const QRect row = box.item_rect(2);
    // The first 15 pixels of a row belong to the check box and the colour swatch follows, so 5
    // pixels further on is inside the swatch.
    const QPoint swatch(row.left() + 15 + 5, row.center().y());
    picked = 0x00C0FF;
    clear_logs();
    panel->PickLayerColor(swatch);
    ASSERT_EQ(picker_calls.size(), 1u);
    // The picker starts from the layer's present colour: row 2 was given 0x10 + 2, printed in hex
    // as 12.
    EXPECT_EQ(picker_calls[0], QStringLiteral("Select Color : top from 12"));
    const fake_layer& top = fake.work(&work_token).layers[2];
    EXPECT_EQ(top.colour, 0x00C0FFu);
    EXPECT_EQ(top.colour2, 0x00C0FFu);
    EXPECT_EQ(fake.count_calls("_setLayerParaEx"), 1);
    EXPECT_EQ(fake.count_calls("_clearImage"), 1);
    // The chosen colour is also stored for later layers. "top" is stored under its type code 11,
    // as tp_11, while row 0 below goes under LAY_nowpads.
    EXPECT_EQ(ini.GetInt("LS_COLOR_TYPE", "tp_11", 0), 0x00C0FF);
    // Row 0 remembers its colour under the pads' group.
    box.setCurrentRow(0);
    panel->PickLayerColor(QPoint(box.item_rect(0).left() + 20, box.item_rect(0).center().y()));
    EXPECT_EQ(ini.GetInt("LS_COLOR_TYPE", "LAY_nowpads", 0), 0x00C0FF);

    // Cancelled: nothing changes. Elsewhere in the row or another row's
    // swatch: only the focus moves.
    picked.reset();
    box.setCurrentRow(3);
    clear_logs();
    panel->PickLayerColor(QPoint(box.item_rect(3).left() + 20, box.item_rect(3).center().y()));
    EXPECT_EQ(fake.work(&work_token).layers[3].colour, 0x13u);
    // A cancelled pick makes no boardcore call at all, not even a redraw.
    EXPECT_TRUE(fake.log().empty());
    picker_calls.clear();
    panel->PickLayerColor(QPoint(box.item_rect(3).left() + 100, box.item_rect(3).center().y()));
    panel->PickLayerColor(QPoint(box.item_rect(4).left() + 20, box.item_rect(4).center().y()));
    EXPECT_TRUE(picker_calls.empty());
    // The marks were last cleared before the cancelled pick, so exactly two entries also prove
    // that cancelling did not move the focus. One comes from the click to the right of the swatch,
    // the other from the swatch of a row that is not selected.
    EXPECT_EQ(marks(), (std::vector<std::string>{"focus 1001", "focus 1001"}));
}

// Behind the swatch the program's own picker: the layer-type colours are
// its custom colours, and the chosen colour reaches boardcore.
TEST_F(LayerPanelTest, TheProgramsPickerChoosesTheColour) {
    layer_panel::links l = panel_links();
    l.pick_colour = SelectColorDlgPicker(&box, &types);
    panel = std::make_unique<layer_panel>(box, std::move(l));
    five_layers();
    panel->RefillLayerList();
    box.setCurrentRow(2);
    const QRect row = box.item_rect(2);
    const QPoint swatch(row.left() + 15 + 5, row.center().y());
    // QColorDialog keeps its custom colours for the whole process, so an earlier test may have
    // left some behind. Setting them to black shows which slots the picker fills.
    for (int slot = 0; slot < QColorDialog::customCount(); ++slot) QColorDialog::setCustomColor(slot, Qt::black);

    dova::test::scripted_runner runner;
    ui::scoped_modal_runner use_runner{runner};
    // The handler runs in place of the user once the dialog opens. It checks the picker's starting
    // state, picks a colour and accepts; runner.done() later confirms that the dialog did open.
    runner.expect([](QDialog& d) {
        auto& picker = dynamic_cast<QColorDialog&>(d);
        EXPECT_NE(dynamic_cast<CSelectColorDlg*>(&d), nullptr);
        EXPECT_EQ(picker.windowTitle(), QStringLiteral("Select Color : top"));
        // Boardcore's colours carry red in the lowest byte, so 0x000012 is a red of 0x12. The
        // other way round, the colour chosen below, red FF, green C0, blue 00, is stored as
        // 0x00C0FF.
        EXPECT_EQ(picker.currentColor(), QColor(0x12, 0, 0));
        // The first colours the table collects: rows 2 and 4.
        EXPECT_EQ(QColorDialog::customColor(0), QColor(0x80, 0x00, 0x80));
        EXPECT_EQ(QColorDialog::customColor(1), QColor(0x80, 0x00, 0x00));
        EXPECT_EQ(QColorDialog::customColor(15), QColor(Qt::black));  // slot 16 is the user's
        picker.setCurrentColor(QColor(0xFF, 0xC0, 0x00));
        d.accept();
    });
    clear_logs();
    panel->PickLayerColor(swatch);
    EXPECT_TRUE(runner.done());
    EXPECT_EQ(fake.work(&work_token).layers[2].colour, 0x00C0FFu);
    EXPECT_EQ(fake.count_calls("_setLayerParaEx"), 1);

    // Cancelled: nothing reaches boardcore.
    runner.expect([](QDialog& d) { d.reject(); });
    clear_logs();
    panel->PickLayerColor(swatch);
    EXPECT_EQ(fake.count_calls("_setLayerParaEx"), 0);
    EXPECT_EQ(fake.work(&work_token).layers[2].colour, 0x00C0FFu);
}

TEST_F(LayerPanelTest, ProgramFlippedChecksTakeEffectAtTheNextSelectionChange) {
    five_layers();
    panel->RefillLayerList();
    // The box and the layer now disagree on purpose. The next selection change has to find the
    // difference and send it.
    box.set_checked(3, false);  // a program change sends no signal
    EXPECT_EQ(fake.work(&work_token).layers[3].visible, 1);
    clear_logs();
    box.setCurrentRow(1);
    panel->OnLayerListSelChange();
    EXPECT_EQ(fake.work(&work_token).layers[3].visible, 0);
    EXPECT_EQ(fake.work(&work_token).current_layer, 1);
    // The log was cleared before the row was changed, so one call and one redraw are the total for
    // both setCurrentRow and the direct handler call. The change must not be sent twice.
    EXPECT_EQ(fake.count_calls("_setLayerDraw"), 1);
    EXPECT_EQ(fake.count_calls("_clearImage"), 1);
    // Same row, nothing flipped: no redraw.
    clear_logs();
    panel->OnLayerListSelChange();
    EXPECT_EQ(fake.count_calls("_clearImage"), 0);
}

TEST_F(LayerPanelTest, ClicksInTheListReachThePanel) {
    five_layers();
    panel->RefillLayerList();
    // The clicks go to the viewport as real mouse events, so the path from the list's signals to
    // the panel is tested too. The x position picks the part of the row: 5 is the check box, 20
    // the swatch and 120 the text.
    QWidget* viewport = box.viewport();
    // The check box of row 3 hides the layer at once and redraws; the
    // selection stays.
    clear_logs();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(5, box.item_rect(3).center().y()));
    EXPECT_FALSE(box.is_checked(3));
    EXPECT_EQ(fake.work(&work_token).layers[3].visible, 0);
    EXPECT_EQ(fake.count_calls("_setLayerDraw(ptr,3,0)"), 1);
    EXPECT_EQ(fake.count_calls("_clearImage"), 1);
    // The panel's own record has to follow the check box. If it kept the old value, the next
    // selection change would take row 3 for changed and send it again, which the click on row 1
    // checks.
    EXPECT_EQ(panel->records()[3].visible, 0);
    // Selecting row 1 by its text sends nothing more for row 3.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(120, box.item_rect(1).center().y()));
    EXPECT_EQ(box.currentRow(), 1);
    EXPECT_EQ(panel->selected_row(), 1);
    EXPECT_EQ(fake.count_calls("_setLayerDraw(ptr,3,0)"), 1);
    // Ticked again: shown at once.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(5, box.item_rect(3).center().y()));
    EXPECT_EQ(fake.work(&work_token).layers[3].visible, 1);
    // A click on the selected row's swatch opens the picker.
    picked = 0x0000FF;
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(20, box.item_rect(1).center().y()));
    EXPECT_EQ(picker_calls.size(), 1u);
    EXPECT_EQ(fake.work(&work_token).layers[1].colour, 0x0000FFu);
}

TEST_F(LayerPanelTest, DoubleClickShowsOnlyThatLayerUnlessInTheEndSquare) {
    five_layers();
    panel->RefillLayerList();
    box.setCurrentRow(2);
    const QRect row = box.item_rect(2);
    // Two pixels in from the right edge lies inside the end square, where a double click must not
    // hide any layer.
    panel->OnLayerListDblClk(QPoint(row.right() - 2, row.center().y()));  // the square at the right end
    for (const auto& l : fake.work(&work_token).layers) EXPECT_EQ(l.visible, 1);
    // The same handler with a point in the middle of the row: row 2 stays visible and ticked, the
    // other four are hidden and unticked.
    panel->OnLayerListDblClk(row.center());
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(fake.work(&work_token).layers[i].visible, i == 2 ? 1 : 0) << i;
        EXPECT_EQ(box.is_checked(int(i)), i == 2) << i;
    }
    EXPECT_EQ(marks().back(), "focus 1001");
}

TEST_F(LayerPanelTest, RightClickShowsTheLayerAndFlipsEditUnlessTheEditCentreIsOpen) {
    five_layers();
    fake.work(&work_token).layers[2].visible = 0;
    panel->RefillLayerList();
    // One right click does two things: the hidden layer becomes visible, and its edit flag flips
    // from 0 to 1. Both the fake's layer and the panel's record must show the new flag.
    box.OnRButtonDown(box.item_rect(2).center());
    EXPECT_EQ(fake.work(&work_token).layers[2].visible, 1);
    EXPECT_EQ(fake.work(&work_token).layers[2].editable, 1);
    EXPECT_EQ(panel->record(2)->editable, 1);
    // The row text counts from 1, so row 2 is shown as 3. "(e)" marks an editable layer, and type
    // 11 is labelled GTL.
    EXPECT_EQ(LayerRowText(2, *panel->record(2), u"top", types), u"3 (e) [GTL]  top");
    box.OnRButtonDown(box.item_rect(2).center());
    EXPECT_EQ(panel->record(2)->editable, 0);
    // With the edit centre open a right click still shows a hidden layer but leaves the edit flag
    // as it was, here 0 from the second click.
    manager.edit_centre_open = true;
    fake.work(&work_token).layers[2].visible = 0;
    box.OnRButtonDown(box.item_rect(2).center());
    EXPECT_EQ(fake.work(&work_token).layers[2].visible, 1);
    EXPECT_EQ(fake.work(&work_token).layers[2].editable, 0);
    clear_logs();
    // Five rows of 28 pixels end at 140, so y = 143 hits none of them, and nothing may reach
    // boardcore.
    box.OnRButtonDown(QPoint(20, 5 * 28 + 3));  // below the last row
    EXPECT_TRUE(fake.log().empty());
}

// The main window with its panel, the dispatcher and the five slots.
class LayerCommandsTest : public ::testing::Test {
protected:
    // The window takes the place of the recording host here: it is both the tool manager's host
    // and the owner of the layer panel, so commands run through the real chain down to the fake
    // boardcore.
    void SetUp() override {
        fake.reset();
        dova::test::fill_boardcore_table(table);
        ini.SetWriter([](const std::filesystem::path&, std::string_view) { return true; });
        dlg.SetWork(&work_a);
        manager.attach(dlg, overlay);
        dlg.AttachTools(&manager);
        dlg.board_view()->view_ready = true;
        // The five items share one menu, so slot_texts can read them in slot order. Each item
        // carries its command number as data, counted up from first_slot_command.
        for (int i = 0; i < 5; ++i) {
            auto* item = slot_menu.addAction(QStringLiteral("slot"));
            item->setData(first_slot_command + i);
            places.slot_menus[std::size_t(i)] = &slot_menu;
            projects.names[std::size_t(i)] = empty_project_name;
        }
        projects.work = {&work_a, &work_b, &work_c, &work_d, &work_e};
        links.projects = &projects;
        links.places = &places;
        links.core = &table;
        links.window = &dlg;
        // The current work is asked from the window at each call and not stored, because switching
        // the project slot changes it.
        links.current_work = [this] { return dlg.Work(); };
        links.set_current_work = [this](void* w) { dlg.SetWork(w); };
        links.update_recent = [this](std::string_view path) { recent_paths.emplace_back(path); };
        links.layout_panels = [this] { dlg.LayoutPanels(); };
        links.refresh_layer_panel = [this] { dlg.RegisterNewLayers(); };
        links.update_undo_redo = [this] { dlg.UpdateUndoRedoItems(); };
        links.redraw_board = [this] { manager.RedrawBoard(); };
        // The commands must see later changes to links as well: the test of a slot's first switch
        // sets make_work after this call and expects it to be used. links therefore has to live as
        // long as the commands do.
        AddLayerPanelCommands(commands, dlg, links);
    }
    void five_layers() {
        auto& layers = fake.work(&work_a).layers;
        layers = {fake_layer("pads", 0), fake_layer("ready", 0), fake_layer("a", 11), fake_layer("b", 21),
                  fake_layer("c", 31)};
        dlg.RefillLayerList();
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& l : fake.work(&work_a).layers) out.push_back(l.name);
        return out;
    }
    // The history reset, then the redraw, are the last steps of a command.
    ::testing::AssertionResult ended_with_reset_and_redraw() {
        const auto& log = fake.log();
        // Searching from the back finds the last reset and the last redraw, so earlier ones in the
        // same command do not matter.
        const auto reset = std::find(log.rbegin(), log.rend(), "_EDIT_canUnDoReDo(ptr,null,null)");
        const auto draw = std::find_if(log.rbegin(), log.rend(),
                                       [](const std::string& l) { return l.rfind("_clearImage", 0) == 0; });
        if (reset == log.rend()) return ::testing::AssertionFailure() << "no history reset";
        if (draw == log.rend()) return ::testing::AssertionFailure() << "no redraw";
        // These are reverse iterators, so a greater one lies earlier in the log. With the reset at
        // entry 7 and the redraw at 9 of ten entries, the redraw is 0 steps from the back and the
        // reset 2, and the check passes.
        if (draw > reset) return ::testing::AssertionFailure() << "redraw before the reset";
        return ::testing::AssertionSuccess();
    }
    QStringList slot_texts() const {
        QStringList out;
        for (QAction* a : slot_menu.actions()) out << a->text();
        return out;
    }

    fake_boardcore& fake = fake_boardcore::instance();
    BoardcoreExportTable table;
    main_settings settings;
    CIni ini;
    layer_type_table types = types_with_found_pads();
    int work_a = 0, work_b = 0, work_c = 0, work_d = 0, work_e = 0;
    CdovaDlg dlg{{&table, 230, &ini, &types}};
    dova::test::recording_overlay overlay;
    dova::tools::tool_manager manager{table, settings};
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    command_dispatcher commands{manager, folder.path() / "toclipboard.bn"};
    QMenu slot_menu;
    menu_bar_places places;
    project_slots projects;
    project_slot_links links;
    std::vector<std::string> recent_paths;
};

TEST_F(LayerCommandsTest, OrderCommandsOnTheSelectedRow) {
    struct row {
        const char* name;
        int32_t command;
        int selected;
        std::vector<int32_t> order;  // the numbers handed on; empty: no reorder
        std::vector<std::string> after;
        int new_row;
    };
    const std::vector<std::string> same{"pads", "ready", "a", "b", "c"};
    // The order list names the old positions, counted from 1, in their new order and ends with 0.
    // For row 3 up, {1, 2, 4, 3, 5, 0} puts old position 4, "b", ahead of old position 3, "a".
    // Rows 0 and 1 never move, so row 2 is the top of the movable ones.
    const row rows[] = {
        {"row 3 up", 60069, 3, {1, 2, 4, 3, 5, 0}, {"pads", "ready", "b", "a", "c"}, 2},
        {"row 2 cannot move up", 60069, 2, {}, same, 2},
        {"row 1 cannot move down", 60070, 1, {}, same, 1},
        {"the last row cannot move down", 60070, 4, {}, same, 4},
        {"row 2 down", 60070, 2, {1, 2, 4, 3, 5, 0}, {"pads", "ready", "b", "a", "c"}, 3},
        {"row 2 to the end", 60083, 2, {1, 2, 4, 5, 3, 0}, {"pads", "ready", "b", "c", "a"}, 4},
        {"the last row to the end", 60083, 4, {}, same, 4},
        {"row 4 to the start", 60084, 4, {1, 2, 5, 3, 4, 0}, {"pads", "ready", "c", "a", "b"}, 2},
        {"row 2 to the start", 60084, 2, {}, same, 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        five_layers();
        dlg.layer_list()->setCurrentRow(r.selected);
        fake.clear_log();
        commands.DoCommand(r.command);
        const auto args = fake.last_args<X::_reOrderLayers>();
        // A move that is not possible must not reach boardcore as an unchanged order: the reorder
        // call has to be absent.
        if (r.order.empty()) {
            EXPECT_FALSE(args.has_value());
        } else {
            ASSERT_TRUE(args.has_value());
            const int32_t* order = std::get<1>(*args);
            EXPECT_EQ(std::vector<int32_t>(order, order + 6), r.order);
            // The list ends with at least a hundred zeros.
            EXPECT_EQ(std::count(order + 5, order + 5 + layer_panel::order_list_padding, 0),
                      std::ptrdiff_t(layer_panel::order_list_padding));
        }
        EXPECT_EQ(names(), r.after);
        // The selection follows the layer that was moved, so repeating a command goes on moving
        // the same layer.
        EXPECT_EQ(dlg.layer_list()->currentRow(), r.new_row);
        // Holds for the refused moves too: a command that changes no order still ends with the
        // history reset and a redraw.
        EXPECT_TRUE(ended_with_reset_and_redraw());
        // Drops the layers and recorded calls, so the next case cannot find the arguments of this
        // one's reorder. five_layers then builds the board anew.
        fake.reset();
    }
}

TEST_F(LayerCommandsTest, TheWindowsListShowsTheRecords) {
    dlg.resize(1200, 800);
    dlg.SetWindowReady(true);
    dlg.show();
    five_layers();
    fake.work(&work_a).layers[3].colour = 0x0000FF;
    fake.work(&work_a).layers[3].extra_param = 3;
    dlg.RefillLayerList();
    dlg.LayoutAll();
    CLayerListViewBox& list = *dlg.layer_list();
    EXPECT_EQ(list.objectName(), QStringLiteral("id_1000"));
    EXPECT_EQ(list.count(), 5);
    dova::test::save_screenshot(dlg, "layer_panel_main_window");
    const QImage img = list.viewport()->grab().toImage();
    const QRect area = list.item_rect(3).adjusted(ui::check_list::check_area_px, 0, 0, 0);
    // The sample points are worked out from the row's area and the layer's extra_param of 3, so a
    // change of layout moves them along instead of breaking fixed pixel positions.
    const layer_mark_shapes s = LayerMarkShapes(area, 3);
    EXPECT_EQ(img.pixel(s.upright.center()), qRgb(255, 255, 255));
    // The layer's colour 0x0000FF has its only set byte in the red place, so the mark appears as
    // pure red on screen.
    EXPECT_EQ(img.pixel(s.mark.left() + 1, s.mark.center().y()), qRgb(255, 0, 0));
}

TEST_F(LayerCommandsTest, RemovalSkipsThePadLayersAndSelectsTheRowAbove) {
    five_layers();
    dlg.layer_list()->setCurrentRow(1);
    fake.clear_log();
    // Row 1 is one of the two pad rows, which the removal command must refuse without calling
    // boardcore.
    commands.DoCommand(60071);
    EXPECT_EQ(fake.count_calls("_removeLayer"), 0);
    EXPECT_EQ(names().size(), 5u);

    // The removal is an undo step of its own: the history stays.
    dlg.layer_list()->setCurrentRow(3);
    fake.clear_log();
    commands.DoCommand(60071);
    EXPECT_EQ(fake.count_calls("_removeLayerStep(ptr,3)"), 1);
    EXPECT_EQ(fake.count_calls("_EDIT_canUnDoReDo(ptr,null,null)"), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"pads", "ready", "a", "c"}));
    // Row 3 is gone and the row above it, 2, is selected. The list, the window and the panel have
    // to agree on this, and the panel's count has to drop to 4.
    EXPECT_EQ(dlg.layer_list()->currentRow(), 2);
    EXPECT_EQ(dlg.SelectedLayerRow(), 2);
    EXPECT_EQ(dlg.LayerPanel().count(), 4);
}

TEST_F(LayerCommandsTest, VisibilityAndEditFlagsOfAllLayers) {
    five_layers();
    for (auto& l : fake.work(&work_a).layers) l.editable = 1;
    dlg.layer_list()->setCurrentRow(3);
    // Shows only the selected layer, row 3; the command after it shows all of them again. The
    // check boxes are looked at as well, since they must follow the layers.
    commands.DoCommand(60073);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(fake.work(&work_a).layers[i].visible, i == 3 ? 1 : 0) << i;
    EXPECT_FALSE(dlg.layer_list()->is_checked(2));
    commands.DoCommand(60072);
    for (const auto& l : fake.work(&work_a).layers) EXPECT_EQ(l.visible, 1);
    EXPECT_TRUE(dlg.layer_list()->is_checked(2));

    // The command turns the edit flag of the whole board over: with all layers editable the first
    // call clears them, and the second sets them again.
    commands.DoCommand(60074);
    for (const auto& l : fake.work(&work_a).layers) EXPECT_EQ(l.editable, 0);
    commands.DoCommand(60074);
    for (const auto& l : fake.work(&work_a).layers) EXPECT_EQ(l.editable, 1);
    EXPECT_EQ(dlg.LayerPanel().record(4)->editable, 1);
}

TEST_F(LayerCommandsTest, TheEditCentreBlocksTheLayerCommands) {
    five_layers();
    manager.edit_centre_open = true;
    // Row 3 can be both moved up and removed, as the tests above show, so an unchanged list here
    // is due to the open edit centre alone.
    dlg.layer_list()->setCurrentRow(3);
    commands.DoCommand(60069);
    commands.DoCommand(60071);
    EXPECT_EQ(names(), (std::vector<std::string>{"pads", "ready", "a", "b", "c"}));
}

TEST(ProjectFileTitle, FileNameWithoutFolderAndExtension) {
    struct row {
        const char* path;
        const char* title;
    };
    // Only the last extension is cut off, so "board.rev2.dova" keeps ".rev2". A name that consists
    // of an extension alone gives an empty title, and so does an empty path.
    const row rows[] = {
        {"C:\\jobs\\board.rev2.dova", "board.rev2"},
        {"C:/jobs/board", "board"},
        {"/home/u/a\\b.dova", "a\\b"},  // a '/' wins over a later backslash
        {"board", "board"},
        {"", ""},
        {".dova", ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(GetProjectFileTitle(r.path), r.title);
    }
}

TEST_F(LayerCommandsTest, SlotItemsAndTheTitleFollowTheCurrentProject) {
    // Choosing the first slot makes it current, which moves the "** " mark to its item. Its name
    // still says that the project is empty, so the window title ends after the colon.
    commands.DoCommand(first_slot_command);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("DOVA : "));
    EXPECT_EQ(slot_texts(), (QStringList{"** empty project", "empty project", "empty project", "empty project",
                                         "empty project"}));
    EXPECT_TRUE(projects.path.empty());

    // The title belongs to the current slot: one call updates the window title, the slot's stored
    // name, its menu item and the list of recent files.
    SetProjectTitle(links, "C:/jobs/board.dova");
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("DOVA : C:/jobs/board.dova"));
    EXPECT_EQ(projects.names[0], "C:/jobs/board.dova");
    EXPECT_EQ(slot_texts()[0], QStringLiteral("** C:/jobs/board.dova"));
    EXPECT_EQ(recent_paths.back(), "C:/jobs/board.dova");

    SetProjectTitle(links, "");
    EXPECT_EQ(slot_texts()[0], QStringLiteral("** empty project"));
    // The stored name becomes empty, although the marked item shows "empty project" for it.
    EXPECT_TRUE(projects.names[0].empty());
    EXPECT_TRUE(projects.path.empty());
    EXPECT_EQ(recent_paths.back(), "");

    // Another slot: its work becomes current, the mark moves.
    commands.DoCommand(first_slot_command + 2);
    EXPECT_EQ(dlg.Work(), &work_c);
    // Slot 0's name was stored as empty above, so its item is blank once it loses the mark. Slot 2
    // still has the name given in SetUp.
    EXPECT_EQ(slot_texts()[0], QStringLiteral(""));
    EXPECT_EQ(slot_texts()[2], QStringLiteral("** empty project"));
}

TEST_F(LayerCommandsTest, ASlotsWorkIsMadeWhenTheSlotIsFirstSwitchedTo) {
    // A null work means that the slot has no board yet. Switching to it must create one through
    // make_work and keep it in the slot.
    projects.work[3] = nullptr;
    int made = 0;
    links.make_work = [&]() -> void* {
        ++made;
        return &work_d;
    };
    commands.DoCommand(first_slot_command + 3);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(projects.work[3], &work_d);
    EXPECT_EQ(dlg.Work(), &work_d);
    EXPECT_EQ(slot_texts()[3], QStringLiteral("** empty project"));
    // Away and back: the slot keeps its board.
    commands.DoCommand(first_slot_command);
    commands.DoCommand(first_slot_command + 3);
    // The count is still 1 after coming back, so the slot's board was used again. A second one
    // would have replaced the user's open project.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(dlg.Work(), &work_d);
}

TEST_F(LayerCommandsTest, SwitchingToTheCurrentSlotStillFitsResetsAndRedraws) {
    // This first command makes slot 0 current; the log is cleared after it, so what follows shows
    // only the switch from the slot to itself.
    commands.DoCommand(first_slot_command);
    fake.clear_log();
    commands.DoCommand(first_slot_command);
    const auto& log = fake.log();
    const auto home = std::find(log.begin(), log.end(), "_drawHome(ptr)");
    const auto reset = std::find(log.begin(), log.end(), "_EDIT_canUnDoReDo(ptr,null,null)");
    ASSERT_NE(home, log.end());
    ASSERT_NE(reset, log.end());
    EXPECT_LT(home, reset);
    // The search starts at the reset, so only a redraw that comes after it counts.
    EXPECT_TRUE(std::any_of(reset, log.end(), [](const std::string& l) { return l.rfind("_clearImage", 0) == 0; }));
}

// The built boardcore.so: a board's copper and drill read, registered and
// shown; the drill layer moved to the top of the movable rows.
TEST(LayerPanelWithTheRealLibrary, ReadLayersAreRegisteredListedAndReordered) {
    LibraryBindings bindings(WideToGbk(dova::platform::program_folder().u16string()), [](std::string_view) {});
    const boardcore_bind_result bound = bindings.BindBoardcoreLibrary({});
    ASSERT_EQ(bound.code, boardcore_bound) << bound.missing_required.size() << " required entries missing";
    const BoardcoreExportTable& core = bindings.boardcore();
    const dova::env_color_table env = main_settings::default_env_colors();
    int32_t status = -1;
    void* work = core._ssgetWorkO2(512, 512, &status, &env, 1);
    ASSERT_NE(work, nullptr);
    // The copper through the Gerber reader, the drill file (inch, 2.4)
    // through the drill reader.
    constexpr int32_t gerber_reader = 1;
    constexpr int32_t drill_reader = 10;
    DrillReadOptions drill;
    // The path is kept in a named string because the reader gets a bare pointer to its characters,
    // which must stay valid during the call.
    const std::u16string copper = dova::test::fixture("gerber/boards/8bit-mixtape/mixtape.gtl").u16string();
    const std::u16string holes = dova::test::fixture("gerber/boards/8bit-mixtape/mixtape.txt").u16string();
    ASSERT_NE(core._readGerbData(work, copper.c_str(), nullptr, gerber_reader, nullptr), 0);
    ASSERT_NE(core._readGerbData(work, holes.c_str(), nullptr, drill_reader, &drill), 0);
    CIni ini;
    ini.SetWriter([](const std::filesystem::path&, std::string_view) { return true; });
    layer_type_table types = types_with_found_pads();
    CLayerListViewBox box(28);
    // The host, the tools, the picker and the layout callbacks are left empty, so registering and
    // moving a layer have to work without them.
    layer_panel::links l;
    l.core = &core;
    l.work = [work] { return work; };
    l.colours = &ini;
    l.types = &types;
    layer_panel panel(box, std::move(l));
    panel.RegisterNewLayers();
    ASSERT_EQ(panel.count(), core._getLayerNum(work));
    // The two fixed rows plus one layer for each of the two files make at least four.
    ASSERT_GE(panel.count(), 4);
    EXPECT_EQ(panel.first_unregistered(), panel.count());
    const std::string last = panel.record(panel.count() - 1)->name;
    box.setCurrentRow(panel.count() - 1);
    // With true the layer goes to the top of the movable rows, row 2, because rows 0 and 1 stay in
    // place. The name was copied beforehand, so it can be compared whatever the move does to the
    // records.
    panel.MoveLayerToEnd(true);
    EXPECT_EQ(std::string(panel.record(2)->name), last);
    EXPECT_EQ(box.currentRow(), 2);
    core._destroyObj(work);
}

// Drill files opened the automatic way name the format they were read in in
// their row: a file with a header its own, one that states nothing the
// format dialog's starting values (metric 3.3), with the zeros its numbers
// show; the user who sees the holes off their pads learns what to change.
TEST(LayerPanelWithTheRealLibrary, DrillRowsNameTheFormatTheirFilesWereReadIn) {
    LibraryBindings bindings(WideToGbk(dova::platform::program_folder().u16string()), [](std::string_view) {});
    const boardcore_bind_result bound = bindings.BindBoardcoreLibrary({});
    ASSERT_EQ(bound.code, boardcore_bound) << bound.missing_required.size() << " required entries missing";
    ASSERT_NE(bindings.outside()._ZA2, nullptr);
    const BoardcoreExportTable& core = bindings.boardcore();
    const dova::env_color_table env = main_settings::default_env_colors();
    int32_t status = -1;
    void* work = core._ssgetWorkO2(512, 512, &status, &env, 1);
    ASSERT_NE(work, nullptr);
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    const std::filesystem::path plain = folder.path() / "plain.drl";
    // The file states neither a unit nor a zero format. Its numbers keep their leading zeros and
    // differ in length, X01305 beside X0133, and that is what the zero setting has to be worked
    // out from.
    ASSERT_TRUE(dova::platform::save_file_atomically(plain, "%\nT1C.020F095S3\nX01305Y01845\nX0133Y01955\nX0259Y0226\nT0\nM30\n"));
    layer_type_table types = types_with_found_pads();
    import_links links;
    links.core = &core;
    links.work = [work] { return work; };
    links.outside = &bindings.outside();
    links.types = &types;
    const std::filesystem::path copper = dova::test::fixture("gerber/boards/8bit-mixtape/mixtape.gtl");
    const std::filesystem::path holes = dova::test::fixture("gerber/boards/8bit-mixtape/mixtape.txt");
    // The reading order fixes the row numbers checked below: after the two fixed rows the copper
    // is 3, the first drill file 4 and the plain one 5.
    for (const auto& p : {copper, holes, plain}) {
        SCOPED_TRACE(p.string());
        testing::internal::CaptureStdout();
        const layer_file_read read = ReadLayerFile({WideToGbk(p.u16string()), p.u16string()}, links, nullptr);
        // The capture ends before the assertion, because a failed ASSERT leaves the test at once
        // and would otherwise leave the output captured.
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(read, layer_file_read::read);
    }
    CIni ini;
    ini.SetWriter([](const std::filesystem::path&, std::string_view) { return true; });
    CLayerListViewBox box(28);
    layer_panel::links l;
    l.core = &core;
    l.work = [work] { return work; };
    l.colours = &ini;
    l.types = &types;
    layer_panel panel(box, std::move(l));
    panel.RegisterNewLayers();
    panel.RefillLayerList();
    std::vector<std::u16string> rows;
    // The text is built from the panel's record and the name in the list, so the check covers what
    // the row displays and not only the stored name.
    for (int i = 0; i < panel.count(); ++i)
        rows.push_back(LayerRowText(i, *panel.record(i), box.item(i)->text().toStdU16String(), types));
    const auto shown = [&](std::u16string_view text) { return std::find(rows.begin(), rows.end(), text) != rows.end(); };
    EXPECT_TRUE(shown(u"4 (e) [DRL AIL24]  mixtape.txt"));
    EXPECT_TRUE(shown(u"5 (e) [DRL AMT33]  plain.drl"));
    // A Gerber layer carries no format.
    EXPECT_TRUE(shown(u"3 (e) [GTL]  mixtape.gtl"));
    box.resize(260, 28 * (box.count() + 1));
    dova::test::save_screenshot(box, "layer_panel_drill_formats");
    core._destroyObj(work);
}

}  // namespace

// The main road: the main window offscreen, with its shipped menus, over the
// built boardcore.so; a board of two round pads half an inch apart read
// through _readGerbData and registered, then driven as a user would: wheel,
// right drag, Home, the board seen from below, measuring with object snap
// and selecting. Exports boardcore.so does not have yet answer from the
// recording fake (neutrally); the steps that need them are skipped with
// their names.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>
#include <QTest>

#include <algorithm>
#include <array>
#include <fstream>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "dialogs/layers/layer_list_view_box.h"
#include "dialogs/layers/layer_picker.h"
#include "fake_boardcore.h"
#include "fs/fs.h"
#include "services/definition_files.h"
#include "services/gbk_text.h"
#include "services/ini_store.h"
#include "services/language_table.h"
#include "services/library_bindings.h"
#include "services/main_settings.h"
#include "services/shortcut_table.h"
#include "shell/commands/command_dispatcher.h"
#include "services/progress_window.h"
#include "shell/files/import_file_list.h"
#include "shell/commands/edit_commands.h"
#include "shell/view/image_view.h"
#include "shell/window/main_menus.h"
#include "shell/window/main_window.h"
#include "shell/files/recent_projects.h"
#include "shell/files/project_slots.h"
#include "shell/layers/layer_commands.h"
#include "shell/layers/layer_edit_commands.h"
#include "shell/commands/view_commands.h"
#include "test_support.h"
#include "tools/tool_manager.h"
#include "ui/clock.h"
#include "ui_test_support.h"
#include "road_library.h"

namespace {

constexpr int32_t gerber_file_type = 1;

// Two round pads of 0.06 in, at (1, 1) and (1.5, 1) inches.
constexpr char two_pads[] =
    "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0600*%\nD10*\nX010000Y010000D03*\nX015000Y010000D03*\nM02*\n";

class MainRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(library.loaded) << "boardcore.so did not load";
        const std::vector<std::string> lacking =
            library.lacking({"_ssgetWorkO2", "_readGerbData", "_draw", "_drawHome", "_zoom", "_moveOffsetDP"});
        ASSERT_TRUE(lacking.empty()) << "boardcore.so lacks " << lacking.front();
        const BoardcoreExportTable& core = library.table;
        side = dova::test::screen_side();
        work = dova::test::new_document(core, side);
        ASSERT_NE(work, nullptr);

        dova::test::attach_window(dlg, tools, clock, work, [this](int32_t id) {
            ran.push_back(id);
            commands.DoCommand(id);
        });
        dlg.SetKeyUpWait(0);
        edit_command_links edit;
        edit.lookup = [](std::u16string_view, std::u16string_view, std::u16string_view d) { return std::u16string(d); };
        AddEditCommands(commands, std::move(edit));
        view_command_links view;
        view.set_bottom_side = [this](bool on) { dlg.SetBottomSideView(on); };
        AddViewCommands(commands, std::move(view));
        // The shipped menus and toolbars, as the program builds them.
        menu_settings.SetWriter([](const std::filesystem::path&, std::string_view) { return true; });
        records = LoadToolbarAndMenuDefinitions(DOVA_RESOURCES_DIR);
        dlg.BuildMenusAndToolbars(records, texts, recent, {});
        dova::test::show_window(dlg, side);

        const std::filesystem::path gerber = folder.path() / "two_pads.gbr";
        std::ofstream(gerber, std::ios::binary) << two_pads;
        const std::u16string path = gerber.u16string();
        ASSERT_NE(core._readGerbData(work, path.c_str(), nullptr, gerber_file_type, nullptr), 0);
        dlg.RegisterNewLayers();
        fitted = shown();
    }
    void TearDown() override {
        if (work != nullptr) library.table._destroyObj(work);
    }

    QImage shown() { return dlg.board_view()->screen_image().copy(); }
    // Pixels of the shown picture that are not the background.
    int board_pixels(const QImage& image) const {
        const QRgb background = image.pixel(0, 0);
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) != background;
        return n;
    }
    // The board's pixels alone: the cursor cross drawn over the view (white
    // on the black background) is not mirrored with the board.
    static QImage board_only(QImage image) {
        const QRgb background = image.pixel(0, 0);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == qRgb(255, 255, 255)) image.setPixel(x, y, background);
        return image;
    }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers keys = Qt::NoModifier) {
        QWidget* view = dlg.board_view();
        QMouseEvent e(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, held, keys);
        e.setTimestamp(++stamp);
        QApplication::sendEvent(view, &e);
    }
    void key(Qt::Key k) {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent e(type, k, Qt::NoModifier);
            e.setTimestamp(++stamp);
            QApplication::sendEvent(dlg.layer_list(), &e);
        }
    }
    QAction* menu_action(int32_t id) {
        for (QAction* a : dlg.menu_bar()->findChildren<QAction*>())
            if (CommandOf(a) == id && a->menu() == nullptr) return a;
        return nullptr;
    }
    void save(const char* name) {
        const std::filesystem::path file = std::filesystem::path(DOVA_SCREENSHOTS_DIR) / name;
        std::filesystem::create_directories(file.parent_path());
        EXPECT_TRUE(dlg.grab().save(QString::fromStdString(file.string())));
    }
    void click(QPoint at, Qt::MouseButton button) {
        mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, at, button, button);
        mouse(QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    }
    QPoint device(geo_point p) {
        const dova::tools::device_point d = tools.to_device(p);
        return {d.x, d.y};
    }
    std::string info_text() {
        const auto* info = dlg.findChild<QLabel*>(QStringLiteral("id_1072"));
        return info ? info->text().toStdString() : std::string();
    }
    // The selection's box from the library: min x, min y, max x, max y.
    std::array<double, 4> selection_box() {
        std::array<double, 4> box{};
        EXPECT_TRUE(library.table._EDIT_sellecGetRect(work, box.data())) << "nothing selected";
        return box;
    }

    dova::test::road_library& library = dova::test::road_library::instance();
    int32_t side = 0;
    void* work = nullptr;
    main_settings settings;
    ui::manual_clock clock;
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    CIni menu_settings;
    language_table texts;
    definition_records records;
    recent_project_list recent{menu_settings};
    CdovaDlg dlg{{&library.table, 230}};
    dova::tools::tool_manager tools{library.table, settings};
    command_dispatcher commands{tools, folder.path() / "clip.bn"};
    QImage fitted;
    quint64 stamp = 1000;
    std::vector<int32_t> ran;  // the commands the window ran, in order
};

TEST_F(MainRoadTest, WheelAndRightDragChangeTheViewAndHomeFitsItBack) {
    ASSERT_GT(board_pixels(fitted), 0) << "the two pads drew nothing";
    const QPoint centre(dlg.ViewSize().width / 2, dlg.ViewSize().height / 2);

    QWheelEvent wheel(QPointF(centre), QPointF(dlg.board_view()->mapToGlobal(centre)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    wheel.setTimestamp(++stamp);
    QApplication::sendEvent(dlg.board_view(), &wheel);
    const QImage zoomed = shown();
    EXPECT_NE(zoomed, fitted);
    key(Qt::Key_Home);
    EXPECT_EQ(shown(), fitted);

    mouse(QEvent::MouseButtonPress, {100, 100}, Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseMove, {301, 160}, Qt::NoButton, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, {301, 160}, Qt::RightButton, Qt::NoButton);
    const QImage panned = shown();
    EXPECT_NE(panned, fitted);

    // From below the board is the mirror image; back on top it is as it was.
    commands.DoCommand(65108);
    EXPECT_TRUE(dlg.BottomSideView());
    EXPECT_EQ(board_only(shown()), board_only(panned).mirrored(true, false));
    save("main_road_bottom.png");
    commands.DoCommand(65108);
    EXPECT_EQ(board_only(shown()), board_only(panned));

    key(Qt::Key_Home);
    EXPECT_EQ(shown(), fitted);
    save("main_road.png");
}

// The steps that need particular exports: they fail, naming the exports,
// when boardcore.so lacks them.
#define DOVA_ROAD_NEEDS(...)                                            \
    do {                                                                 \
        const std::vector<std::string> lacking = library.lacking({__VA_ARGS__}); \
        if (!lacking.empty()) {                                          \
            std::string names;                                           \
            for (const std::string& n : lacking) names += " " + n;       \
            FAIL() << "boardcore.so lacks" << names;                     \
        }                                                                \
    } while (false)

// Measuring with Ctrl held snaps to the pads' centres.
TEST_F(MainRoadTest, MeasuringSnapsToThePadCentres) {
    DOVA_ROAD_NEEDS("_find_near_center_dova");
    settings.DisplayUnitFactor = 25.4;
    QAction* measure = menu_action(60029);
    ASSERT_NE(measure, nullptr);
    measure->trigger();
    ASSERT_TRUE(tools.is_current(dova::tools::tool_id::measurepp));
    for (geo_point pad : {geo_point{1.0, 1.0}, geo_point{1.5, 1.0}}) {
        const dova::tools::device_point d = tools.to_device(pad);
        const QPoint off(d.x + 5, d.y + 5);
        mouse(QEvent::MouseMove, off, Qt::NoButton, Qt::NoButton, Qt::ControlModifier);
        mouse(QEvent::MouseButtonPress, off, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
        mouse(QEvent::MouseButtonRelease, off, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    }
    const auto* info = dlg.findChild<QLabel*>(QStringLiteral("id_1072"));
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->text().contains(QStringLiteral("Distance:12.7000"))) << info->text().toStdString();
    save("main_road_measure.png");
}

// A click selects one pad; select all and Delete empty the layer, Undo
// brings both pads back and Redo becomes possible.
TEST_F(MainRoadTest, ClickSelectsOnePadAndDeleteUndoRoundTrips) {
    DOVA_ROAD_NEEDS("_EDIT_sellectObjectPoint", "_EDIT_sellectObjectChg", "_EDIT_sellectClear",
                    "_EDIT_sellecGetRect", "_EDIT_sellecDO", "_EDIT_UNDO", "_EDIT_canUnDoReDo");
    const BoardcoreExportTable& core = library.table;
    constexpr int32_t pad_layer = 2;
    ASSERT_EQ(core._getLayerObjN(work, pad_layer), 2);
    commands.DoCommand(1);
    const dova::tools::device_point first = tools.to_device({1.0, 1.0});
    mouse(QEvent::MouseMove, {first.x, first.y}, Qt::NoButton, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, {first.x, first.y}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {first.x, first.y}, Qt::LeftButton, Qt::NoButton);
    double box[4] = {};
    ASSERT_TRUE(core._EDIT_sellecGetRect(work, box));
    EXPECT_NEAR((box[0] + box[2]) / 2, 1.0, 1e-6);  // the one pad at (1, 1)
    EXPECT_NEAR(box[2] - box[0], 0.06, 1e-6);
    EXPECT_EQ(tools.selected_count, 1);
    save("main_road_selection.png");

    commands.DoCommand(30007);
    ASSERT_TRUE(core._EDIT_sellecGetRect(work, box));
    EXPECT_NEAR(box[2] - box[0], 0.56, 1e-6);  // both pads
    key(Qt::Key_Delete);
    EXPECT_EQ(core._getLayerObjN(work, pad_layer), 0);
    QAction* redo_item = menu_action(30002);
    ASSERT_NE(redo_item, nullptr);
    EXPECT_FALSE(redo_item->isEnabled());
    commands.DoCommand(30001);
    EXPECT_EQ(core._getLayerObjN(work, pad_layer), 2);
    EXPECT_TRUE(redo_item->isEnabled());
    uint8_t undo = 0;
    uint8_t redo = 0;
    core._EDIT_canUnDoReDo(work, &undo, &redo);
    EXPECT_NE(redo, 0);
}

// Draw a circle with the circle tool on layer 0, copy it to layer 2 (the
// copy command's layer picker), move it to a new layer 3 (the move
// command's picker), then Undo three times: every layer holds what it held
// at the start and, the empty new layer removed, saves the same layer
// records.
TEST_F(MainRoadTest, UndoTakesBackTheCircleItsCopyAndItsMove) {
    DOVA_ROAD_NEEDS("_EDIT_bmp_gbr_add", "_EDIT_sellecDO", "_EDIT_UNDO", "_EDIT_sellectLayObjectAll", "_getLayerObjN",
                    "_addLayer", "_saveLLHfile", "_removeLayer", "_setLayerDraw", "_setLayerEdit");
    const BoardcoreExportTable& core = library.table;
    dova::test::scripted_runner runner;
    ui::scoped_modal_runner use_runner{runner};
    AddLayerEditCommands(commands, dlg, nullptr, {});
    const auto counts = [&] {
        std::vector<int32_t> n;
        for (int32_t i = 0; i < core._getLayerNum(work); ++i) n.push_back(core._getLayerObjN(work, i));
        return n;
    };
    const auto saved = [&](const char* name) {
        const std::string path = (folder.path() / name).string();
        EXPECT_EQ(core._saveLLHfile(work, path.c_str(), 0, nullptr), 0);
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The circle goes on layer 0, shown and editable, chosen in the list.
    core._setLayerDraw(work, 0, 1);
    core._setLayerEdit(work, 0, 1);
    dlg.LayerPanel().set_selected_row(0);
    core._setCurLayer(work, 0);
    const std::vector<int32_t> start = counts();
    ASSERT_EQ(start.size(), 3u);
    const std::string start_bytes = saved("start.dova");

    QAction* circle = menu_action(60010);
    ASSERT_NE(circle, nullptr);
    circle->trigger();
    for (geo_point p : {geo_point{1.25, 1.3}, geo_point{1.4, 1.3}}) {
        const dova::tools::device_point d = tools.to_device(p);
        mouse(QEvent::MouseMove, {d.x, d.y}, Qt::NoButton, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, {d.x, d.y}, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, {d.x, d.y}, Qt::LeftButton, Qt::NoButton);
    }
    std::vector<int32_t> drawn = start;
    drawn[0] += 1;
    ASSERT_EQ(counts(), drawn) << "the circle is not one item on layer 0";

    core._EDIT_sellectLayObjectAll(work, 0);
    runner.expect([](QDialog& d) {
        auto& picker = dynamic_cast<CSelectALayer&>(d);
        picker.list().set_checked(2, true);
        picker.accept();
    });
    commands.DoCommand(50006);
    std::vector<int32_t> copied = drawn;
    copied[2] += 1;
    ASSERT_EQ(counts(), copied) << "the copy did not reach layer 2";

    runner.expect([](QDialog& d) {
        auto& chooser = dynamic_cast<CSelectALayer&>(d);
        chooser.list().set_checked(3, true);
        dova::test::click(chooser, 1);
    });
    commands.DoCommand(50007);
    EXPECT_EQ(counts(), (std::vector<int32_t>{start[0], start[1], start[2] + 1, 1})) << "the move missed layer 3";
    EXPECT_TRUE(runner.done());
    save("undo_chain_before.png");

    for (int i = 0; i < 3; ++i) commands.DoCommand(30001);
    EXPECT_EQ(counts(), (std::vector<int32_t>{start[0], start[1], start[2], 0}));
    // The layer list shows the counts as they now are.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(dlg.LayerPanel().record(i)->item_count, counts()[static_cast<size_t>(i)]) << "row " << i;
    save("undo_chain.png");
    core._removeLayer(work, 3);
    // The layer records hold the items; the aperture tables before them
    // keep the new layer's own table, which a removed layer leaves behind.
    const auto layer_records = [](const std::string& bytes) { return bytes.substr(bytes.find("LAYM")); };
    EXPECT_TRUE(layer_records(saved("undone.dova")) == layer_records(start_bytes)) << "undo left the items changed";
}

// The move tool over the real library: a click picks a pad and the info line
// describes it from the library's measures; a right click on the pad starts
// placing from it and a click 0.1 in to the right puts it there; one undo
// brings it back exactly. Then both pads: a quarter turn, two mirrors that
// give the box back, and the gap between them in the info line.
TEST_F(MainRoadTest, MoveToolMovesAPadAndUndoBringsItBack) {
    settings.DisplayUnitFactor = 25.4;
    commands.DoCommand(50002);
    ASSERT_TRUE(tools.is_current(dova::tools::tool_id::move));
    click(device({1.0, 1.0}), Qt::LeftButton);
    EXPECT_NE(info_text().find("PAD Round"), std::string::npos) << info_text();
    EXPECT_NE(info_text().find("W:1.5240,H:1.5240"), std::string::npos) << info_text();
    const std::array<double, 4> picked = selection_box();
    EXPECT_NEAR(picked[2] - picked[0], 0.06, 1e-9);
    EXPECT_NEAR((picked[0] + picked[2]) / 2, 1.0, 1e-9);

    click(device({1.0, 1.0}), Qt::RightButton);
    const QPoint target = device({1.1, 1.0});
    click(target, Qt::LeftButton);
    // The click lands on a whole pixel: the pad goes where that pixel is.
    const double pixel = 1.0 / std::abs(device({2.0, 1.0}).x() - device({1.0, 1.0}).x());
    const std::array<double, 4> moved = selection_box();
    EXPECT_NEAR((moved[0] + moved[2]) / 2, 1.1, pixel);
    EXPECT_NEAR((moved[1] + moved[3]) / 2, 1.0, pixel);
    EXPECT_NEAR(moved[2] - moved[0], 0.06, 1e-9);
    save("selection_edits/moved_pad.png");
    commands.DoCommand(30001);
    EXPECT_EQ(selection_box(), picked) << "undo gives back every coordinate";
    click(device({1.0, 1.0}), Qt::RightButton);

    commands.DoCommand(30007);
    const std::array<double, 4> both = selection_box();
    commands.DoCommand(81005);
    const std::array<double, 4> turned = selection_box();
    EXPECT_NEAR(turned[2] - turned[0], 0.06, 1e-9) << "a quarter turn about the selection's centre";
    EXPECT_NEAR(turned[3] - turned[1], 0.56, 1e-9);
    commands.DoCommand(81006);
    commands.DoCommand(81006);
    const std::array<double, 4> mirrored = selection_box();
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(mirrored[i], turned[i], 1e-12) << i;
    commands.DoCommand(30001);
    commands.DoCommand(30001);
    commands.DoCommand(30001);
    EXPECT_EQ(selection_box(), both);

    commands.DoCommand(60030);
    ASSERT_TRUE(tools.is_current(dova::tools::tool_id::measureoo));
    commands.DoCommand(30007);
    // 0.5 in between centres, 0.06 in pads: 0.44 in = 11.176 mm apart.
    EXPECT_NE(info_text().find("side to side11.176 "), std::string::npos) << info_text();
    EXPECT_NE(info_text().find("center to center12.700 "), std::string::npos) << info_text();
}

}  // namespace

// A new user's first hour on the real library: ticks that act at once, a
// list of many layers that scrolls, and the common keys.
namespace {

class FirstHourRoadTest : public MainRoadTest {
protected:
    // The row's check box, in the list's viewport.
    QPoint check_box(int row) const {
        const QRect r = dlg.layer_list()->item_rect(row);
        return {ui::check_list::check_area_px / 2, r.center().y()};
    }
    void click_check(int row) {
        QTest::mouseClick(dlg.layer_list()->viewport(), Qt::LeftButton, {}, check_box(row));
    }
    int32_t board_visible(int32_t layer) const { return library.table._getLayerDraw(work, layer); }
    void key_with(Qt::Key k, Qt::KeyboardModifiers m) {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent e(type, k, m);
            e.setTimestamp(++stamp);
            QApplication::sendEvent(dlg.layer_list(), &e);
        }
    }
};

// Unticking the pad layer's row hides it at once: boardcore is told, the
// picture loses the pads, and the selected row stays where it was.
TEST_F(FirstHourRoadTest, UntickHidesTheLayerAtOnceAndTickShowsIt) {
    constexpr int pad_layer = 2;
    ASSERT_GT(board_pixels(fitted), 0);
    ASSERT_EQ(board_visible(pad_layer), 1);
    const int selected = dlg.layer_list()->currentRow();
    click_check(pad_layer);
    EXPECT_FALSE(dlg.layer_list()->is_checked(pad_layer));
    EXPECT_EQ(board_visible(pad_layer), 0);
    EXPECT_EQ(dlg.LayerPanel().record(pad_layer)->visible, 0);
    EXPECT_EQ(dlg.layer_list()->currentRow(), selected);
    EXPECT_EQ(board_pixels(board_only(shown())), 0) << "the hidden pads are still drawn";
    save("first_hour/untick_hides.png");
    click_check(pad_layer);
    EXPECT_EQ(board_visible(pad_layer), 1);
    EXPECT_GT(board_pixels(board_only(shown())), 0);
}

// Sixty layers: the list scrolls to the last row, which a tick hides.
TEST_F(FirstHourRoadTest, SixtyLayersScrollToTheLastRowWhichHides) {
    const BoardcoreExportTable& core = library.table;
    for (int i = 3; i < 60; ++i) {
        const std::filesystem::path gerber = folder.path() / ("inner_signal_layer_" + std::to_string(i) + ".gbr");
        std::ofstream(gerber, std::ios::binary) << two_pads;
        ASSERT_NE(core._readGerbData(work, gerber.u16string().c_str(), nullptr, gerber_file_type, nullptr), 0);
    }
    dlg.RegisterNewLayers();
    dlg.LayoutAll();
    ui::check_list& list = *dlg.layer_list();
    ASSERT_EQ(list.count(), 60);
    // The inner layers came in without a colour of their own: the first
    // twenty-two after the two pad layers are told apart.
    std::set<uint32_t> colours;
    for (int i = 2; i < 24; ++i) colours.insert(dlg.LayerPanel().record(i)->colour);
    EXPECT_EQ(colours.size(), 22u) << "two of the first 22 board layers share a colour";
    const int last = 59;
    // The list is shorter than its rows: it scrolls, and the last row can be
    // brought into view.
    EXPECT_LT(list.viewport()->height(), list.item_rect(last).bottom());
    list.scrollToBottom();
    QApplication::processEvents();
    const QRect row = list.item_rect(last);
    EXPECT_TRUE(list.viewport()->rect().contains(row.center())) << "the last row is out of reach";
    click_check(last);
    EXPECT_EQ(board_visible(last), 0);
    // The long name keeps its end and shows whole as the row's tip.
    EXPECT_TRUE(list.item(last)->toolTip().contains(QStringLiteral("inner_signal_layer_59")))
        << list.item(last)->toolTip().toStdString();
    EXPECT_EQ(list.item(last)->toolTip(), list.item(last)->text());
    save("first_hour/layer_panel_60_layers.png");
}

// Ctrl+Z, as the shortcut table has it before the user binds anything,
// undoes a drawn circle.
TEST_F(FirstHourRoadTest, CtrlZUndoesADrawnCircle) {
    DOVA_ROAD_NEEDS("_EDIT_bmp_gbr_add", "_EDIT_UNDO", "_getLayerObjN");
    const BoardcoreExportTable& core = library.table;
    shortcut_tables shortcuts;
    shortcuts.LoadUserShortcutFile(folder.path() / "userfiles" / "usershortkey.so");
    dlg.SetShortcutSource([&shortcuts] { return std::span<const ShortcutKey>(shortcuts.UserShortcutTable()); });
    core._setLayerDraw(work, 0, 1);
    core._setLayerEdit(work, 0, 1);
    dlg.LayerPanel().set_selected_row(0);
    core._setCurLayer(work, 0);
    const int32_t before = core._getLayerObjN(work, 0);
    QAction* circle = menu_action(60010);
    ASSERT_NE(circle, nullptr);
    circle->trigger();
    for (geo_point p : {geo_point{1.25, 1.3}, geo_point{1.4, 1.3}}) click(device({p.x, p.y}), Qt::LeftButton);
    ASSERT_EQ(core._getLayerObjN(work, 0), before + 1) << "no circle drawn";
    key(Qt::Key_Escape);
    key_with(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(core._getLayerObjN(work, 0), before);
}

// Removing a layer is one undo step: Ctrl+Z brings the very layer back into
// the list with its pads, and the picture shows them again.
TEST_F(FirstHourRoadTest, RemovingALayerAndCtrlZBringItBack) {
    DOVA_ROAD_NEEDS("_removeLayerStep", "_EDIT_UNDO");
    const BoardcoreExportTable& core = library.table;
    shortcut_tables shortcuts;
    shortcuts.LoadUserShortcutFile(folder.path() / "userfiles" / "usershortkey.so");
    dlg.SetShortcutSource([&shortcuts] { return std::span<const ShortcutKey>(shortcuts.UserShortcutTable()); });
    constexpr int pad_layer = 2;
    const std::string name = dlg.LayerPanel().record(pad_layer)->name;
    ASSERT_EQ(core._getLayerObjN(work, pad_layer), 2);
    project_slot_links no_projects;  // the slot commands are not used here
    AddLayerPanelCommands(commands, dlg, no_projects);
    dlg.layer_list()->setCurrentRow(pad_layer);
    // The layer panel's "-" button.
    auto* remove = dlg.findChild<QPushButton*>(QStringLiteral("id_60071"));
    ASSERT_NE(remove, nullptr);
    remove->click();
    ASSERT_EQ(dlg.layer_list()->count(), 2) << "the layer was not removed";
    EXPECT_EQ(board_pixels(board_only(shown())), 0) << "the removed pads are still drawn";
    key_with(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(dlg.layer_list()->count(), 3) << "undo did not bring the layer back";
    EXPECT_EQ(dlg.LayerPanel().record(pad_layer)->name, name);
    EXPECT_EQ(core._getLayerObjN(work, pad_layer), 2);
    EXPECT_GT(board_pixels(board_only(shown())), 0) << "the pads are back in the list but not drawn";
    save("first_hour/removed_layer_undone.png");
}

// With object snap on (its toolbar toggle, no key held), the measuring
// tool's plain clicks a few pixels off two pads of a real board measure
// between the pads' centres.
TEST_F(FirstHourRoadTest, ObjectSnapMeasuresBetweenRealPadCentres) {
    DOVA_ROAD_NEEDS("_find_near_center_dova");
    const BoardcoreExportTable& core = library.table;
    const std::filesystem::path board = dova::test::fixture("gerber/boards/8bit-mixtape/mixtape.gtl");
    ASSERT_NE(core._readGerbData(work, board.u16string().c_str(), nullptr, gerber_file_type, nullptr), 0);
    dlg.RegisterNewLayers();
    key(Qt::Key_Home);
    settings.DisplayUnitFactor = 25.4;
    QAction* snap = menu_action(60063);
    if (snap != nullptr)
        snap->trigger();
    else
        commands.DoCommand(60063);
    ASSERT_TRUE(tools.object_snap);
    QAction* measure = menu_action(60029);
    ASSERT_NE(measure, nullptr);
    measure->trigger();
    ASSERT_TRUE(tools.is_current(dova::tools::tool_id::measurepp));
    // Two octagon pads of the header row, 0.1 in apart (the file's flashes).
    const geo_point pads[] = {{3.7006, 0.9542}, {3.8006, 0.8542}};
    for (const geo_point pad : pads) click(device(pad) + QPoint(3, -3), Qt::LeftButton);
    // 0.1 in right, 0.1 in down: 3.5921 mm at -45 degrees.
    EXPECT_NE(info_text().find("Distance:3.5921"), std::string::npos) << info_text();
    save("first_hour/object_snap_measure.png");
}

// A click on each title of the menu bar opens that menu and runs nothing.
// A release over the open menu's first item without a press or a move in
// the menu (what a click becomes when the window moves under it between
// press and release, as while it is being maximised) runs nothing either.
TEST_F(FirstHourRoadTest, ClicksOnTheMenuBarOpenMenusAndRunNoCommand) {
    QMenuBar* bar = dlg.menu_bar();
    int titles = 0;
    for (QAction* title : bar->actions()) {
        QMenu* menu = title->menu();
        if (menu == nullptr || !title->isVisible()) continue;
        ++titles;
        SCOPED_TRACE(title->text().toStdString());
        ran.clear();
        const QPoint at = bar->actionGeometry(title).center();
        QTest::mousePress(bar, Qt::LeftButton, {}, at);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, at);
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000)) << "the menu did not open";
        QAction* first = nullptr;
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->isEnabled() && a->menu() == nullptr) {
                first = a;
                break;
            }
        if (first != nullptr) {
            const QPoint item = menu->actionGeometry(first).center();
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(item), QPointF(menu->mapToGlobal(item)),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(menu, &release);
        }
        QApplication::processEvents();
        EXPECT_TRUE(ran.empty()) << "the click ran command " << ran.front();
        menu->close();
        QApplication::processEvents();
    }
    EXPECT_GE(titles, 5) << "the shipped menu bar is missing";
}

// Boxes the reading loop shows, as "caption: text".
class first_hour_boxes final : public ui::message_box {
public:
    std::vector<std::string> shown;
    int show(QWidget*, const QString& text, const QString& caption, ui::box_buttons) override {
        shown.push_back(caption.toStdString() + ": " + text.toStdString());
        // The box as the user sees it.
        QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok);
        box.show();
        dova::test::save_screenshot(box, "first_hour/message_" + std::to_string(shown.size()));
        return ui::id_ok;
    }
};

// Opening files: one cut short (no M02) comes in as far as it goes and the
// user is told where it ended; one that is no Gerber at all is refused with
// the reader's reason; the file after them still loads.
TEST_F(FirstHourRoadTest, ACutShortGerberLoadsWhatItHoldsAndSaysWhereItEnded) {
    const BoardcoreExportTable& core = library.table;
    // A real board's top copper cut after its 400th line.
    std::ifstream whole(dova::test::fixture("gerber/boards/8bit-mixtape/mixtape.gtl"));
    std::string cut;
    int lines = 0;
    for (std::string line; lines < 400 && std::getline(whole, line); ++lines) cut += line + "\n";
    ASSERT_EQ(lines, 400);
    ASSERT_EQ(cut.find("M02"), std::string::npos);
    const std::filesystem::path cut_file = folder.path() / "cut_short.gtl";
    std::ofstream(cut_file, std::ios::binary) << cut;
    const std::filesystem::path garbage = folder.path() / "garbage.gbr";
    std::ofstream(garbage, std::ios::binary) << std::string(4096, '\x01');
    const std::filesystem::path good = folder.path() / "good.gbr";
    std::ofstream(good, std::ios::binary) << two_pads;

    first_hour_boxes boxes;
    ui::scoped_message_box box_seam{boxes};
    import_links links;
    links.core = &core;
    links.work = [this] { return work; };
    links.main_window = &dlg;
    const int32_t before = core._getLayerNum(work);
    std::vector<import_file> files;
    for (const auto& f : {cut_file, garbage, good}) files.push_back({WideToGbk(f.u16string()), f.u16string()});
    testing::internal::CaptureStdout();
    ImportFileList(files, links);
    testing::internal::GetCapturedStdout();
    ResetProgress();

    ASSERT_EQ(core._getLayerNum(work), before + 2) << "the cut file and the good one are layers";
    const int32_t read = core._getLayerObjN(work, before);
    EXPECT_GT(read, 100);
    EXPECT_EQ(core._getLayerObjN(work, before + 1), 2);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0], "warning: " + cut_file.string() + "\nthe file ends at line 400 without M02: " +
                                  std::to_string(read) + " objects read");
    EXPECT_EQ(boxes.shown[1].rfind("error: " + garbage.string() + "\n", 0), 0u) << boxes.shown[1];
    EXPECT_GT(boxes.shown[1].size(), ("error: " + garbage.string() + "\n").size()) << "no reason given";
}

}  // namespace

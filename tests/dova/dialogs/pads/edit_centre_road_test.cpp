// The edit centre as a user reaches it: the main window offscreen with its
// shipped menus and toolbars over the built boardcore.so (polycalc,
// polyclip and boardpaint beside it), two pads selected by clicks, the
// toolbar button of the edit centre pressed and the edit ended with
// "ready". boardcore's net-object layer must answer for the edit centre to
// open: until it does, the test reports itself skipped and names it.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "common/part_template_summary.h"
#include "dialogs/pads/chamfer_corners.h"
#include "dialogs/pads/chamfer_page.h"
#include "dialogs/pads/edit_centre_dialog.h"
#include "dialogs/pads/ic_pin_page.h"
#include "dialogs/pads/pad_page.h"
#include "dialogs/pads/two_pad_page.h"
#include "dialogs/pads/shape_operations.h"
#include "dynlib/dynlib.h"
#include "fs/fs.h"
#include "road_library.h"
#include "services/definition_files.h"
#include "services/gbk_text.h"
#include "services/small_dialogs.h"
#include "services/tab_pages.h"
#include "services/ini_store.h"
#include "services/language_table.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/commands/edit_commands.h"
#include "shell/commands/handler_commands.h"
#include "shell/files/recent_projects.h"
#include "shell/launch/edit_centre.h"
#include "shell/launch/edit_centre_maker.h"
#include "shell/view/image_view.h"
#include "shell/window/main_menus.h"
#include "services/view_toolbar.h"
#include "common/layer_para_ex.h"
#include "test_support.h"
#include "ui/check_list.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace {

constexpr int32_t pads_layer = 0, ready_layer = 1;
constexpr int32_t add_round_by_radius = 3;  // _EDIT_add's type
constexpr int32_t add_rectangle = 2;        // _EDIT_add: a rectangle flash of the box
constexpr int32_t net_object_kind = 600;
constexpr int page_up_key = 0x21;  // zooms out at the cursor

class EditCentreRoad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(library.loaded) << "boardcore.so did not load";
        side = dova::test::screen_side();
        work = dova::test::new_document(core(), side);
        ASSERT_NE(work, nullptr);
        settings.DisplayUnitFactor = 25.4;
        dova::test::attach_window(dlg, tools, clock, work, [this](int32_t id) { commands.DoCommand(id); });
        std::ofstream(folder.path() / "menus.ini").put('\n');
        menu_settings.Load(folder.path() / "menus.ini");
        records = LoadToolbarAndMenuDefinitions(DOVA_RESOURCES_DIR);
        dlg.BuildMenusAndToolbars(records, texts, recent, {});
        dova::test::show_window(dlg, side);
        handlers = AddHandlerCommands(commands, dlg, {});
        std::ofstream(folder.path() / "env_dova.ini").put('\n');
        env.Load(folder.path() / "env_dova.ini");
        LoadPadEditorSettings(pad_settings, env);
        shapes.Load(dova::platform::program_folder() / "shape.bn", folder.path() / "no-order");
        AddEditCentreDialog(dlg, commands, *handlers->edit_centre, settings, env, pad_settings, &shapes, defaults);
        tools.MakeLayersOfEmptyBoard();
        core()._setLayerDraw(work, pads_layer, 1);
        core()._setLayerEdit(work, pads_layer, 1);
    }
    void TearDown() override {
        RemoveEditCentreDialog();
        EXPECT_TRUE(runner.done()) << "a scripted dialog was never run";
        if (work != nullptr) core()._destroyObj(work);
    }
    const BoardcoreExportTable& core() const { return library.table; }
    static std::u16string defaults(std::u16string_view, std::u16string_view, std::u16string_view d) {
        return std::u16string(d);
    }
    void round_pad(double x, double y, double diameter) {
        const double g[] = {x, y, diameter / 2};
        core()._EDIT_add(work, pads_layer, 0, g, 0, add_round_by_radius);
    }
    void rect_pad(double x1, double y1, double x2, double y2) {
        const double box[] = {x1, y1, x2, y2};
        core()._EDIT_add(work, pads_layer, 0, box, 0, add_rectangle);
    }
    // The board fitted, the select tool on and the points clicked.
    void select_at(std::initializer_list<geo_point> points) {
        dlg.FitViewToBoard();
        tools.RedrawBoard();
        commands.DoCommand(1);  // the select tool
        for (const geo_point& p : points) click_board(p);
    }
    // A tab of the edit centre chosen by a click on its title.
    void choose_tab(CDialog_editor_aa& centre, int tab) {
        QTest::mouseClick(&centre.tabs(), Qt::LeftButton, {}, centre.tabs().tabRect(tab).center());
        QCoreApplication::processEvents();
    }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QWidget* view = dlg.board_view();
        QMouseEvent e(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, held, Qt::NoModifier);
        e.setTimestamp(++stamp);
        QApplication::sendEvent(view, &e);
    }
    void click_board(geo_point p) {
        const dova::tools::device_point d = tools.to_device(p);
        mouse(QEvent::MouseMove, {d.x, d.y}, Qt::NoButton, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, {d.x, d.y}, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, {d.x, d.y}, Qt::LeftButton, Qt::NoButton);
    }
    // The edit centre opened from its toolbar button; null (the test
    // failed) when it did not open.
    void open_edit_centre(CDialog_editor_aa*& out) {
        out = nullptr;
        QAction* button = toolbar_action(60027);
        ASSERT_NE(button, nullptr) << "no toolbar button of the edit centre";
        button->trigger();
        QCoreApplication::processEvents();
        auto* centre = qobject_cast<CDialog_editor_aa*>(handlers->edit_centre->window());
        if (centre != nullptr && centre->isVisible()) {
            out = centre;
            return;
        }
        // Whether boardcore hands out the selection as objects being edited.
        void* records = nullptr;
        const int32_t n = core()._d_select_netobj_s(work, 0, &records, 1, nullptr, 0, 0, 0, 0);
        FAIL() << "the edit centre did not open (boardcore handed out " << n << " objects being edited)";
    }
    // The main window with the edit centre drawn over it where it stands.
    // beside: the edit centre right of the window, so the board shows whole.
    void save_with_centre(CDialog_editor_aa& centre, const std::string& name, bool beside = false) {
        const QImage window = dlg.grab().toImage();
        const QPixmap tool = centre.grab();
        QImage picture = beside ? QImage(window.width() + tool.width(), std::max(window.height(), tool.height()),
                                         QImage::Format_RGB32)
                                : window;
        if (beside) picture.fill(Qt::white);
        {
            QPainter p(&picture);
            if (beside) p.drawImage(0, 0, window);
            p.drawPixmap(beside ? QPoint(window.width(), 0)
                                : centre.frameGeometry().topLeft() - dlg.frameGeometry().topLeft(),
                         tool);
        }
        dova::test::save_picture(picture, name);
    }
    QAction* toolbar_action(int32_t id) {
        for (auto side_ : {dova::tools::toolbar_side::top, dova::tools::toolbar_side::left})
            for (QAction* a : dlg.toolbar(side_)->actions())
                if (CommandOf(a) == id) return a;
        return nullptr;
    }
    int32_t layers_of_kind(int32_t kind) {
        int32_t n = 0;
        layer_para_ex r;
        while (core()._getLayerParaEx(work, &r) != 0) {
        }
        while (core()._getLayerParaEx(work, &r) != 0) n += r.kind == kind ? 1 : 0;
        return n;
    }

    dova::test::road_library& library = dova::test::road_library::instance();
    int32_t side = 0;
    void* work = nullptr;
    quint64 stamp = 0;
    main_settings settings;
    PadEditorSettings pad_settings;
    StandardShapeTable shapes;
    ui::manual_clock clock;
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

TEST_F(EditCentreRoad, TwoClickedPadsOpenTheTwoPadPageAndReadyMovesThemToReadyPads) {
    round_pad(1.0, 1.0, 0.06);
    round_pad(1.5, 1.0, 0.06);
    dlg.FitViewToBoard();
    tools.RedrawBoard();
    commands.DoCommand(1);  // the select tool
    click_board({1.0, 1.0});
    click_board({1.5, 1.0});
    ASSERT_EQ(tools.selected_count, 2);

    CDialog_editor_aa* centre = nullptr;
    open_edit_centre(centre);
    if (centre == nullptr) return;
    EXPECT_EQ(centre->CurrentPage(), pad_page_two_pads);
    EXPECT_EQ(core()._getLayerObjN(work, pads_layer), 0);  // off the board while edited
    save_with_centre(*centre, "edit_centre");

    dova::test::click(*centre, CDialog_editor_aa::id_ready);
    EXPECT_FALSE(centre->isVisible());
    EXPECT_EQ(core()._getLayerObjN(work, ready_layer), 2);
    EXPECT_EQ(core()._getLayerObjN(work, pads_layer), 0);
    EXPECT_EQ(layers_of_kind(net_object_kind), 0);
    uint8_t can_undo = 1, can_redo = 1;
    core()._EDIT_canUnDoReDo(work, &can_undo, &can_redo);
    EXPECT_EQ(can_undo, 0);
}

// The one object being edited, as boardcore hands it out now; with
// select_all every object of the work layer (the last), selected or not.
TmpEditEntry edited_object(edit_centre_launch& launch, const BoardcoreExportTable* select_all = nullptr,
                           void* work = nullptr) {
    if (select_all) select_all->_EDIT_sellectLayObjectAll(work, select_all->_getLayerNum(work) - 1);
    launch.ReloadEditCentreSelection();
    const std::span<const TmpEditEntry> s = launch.objects().Sources();
    EXPECT_EQ(s.size(), 1u);
    return s.empty() ? TmpEditEntry{} : s[0];
}

TEST_F(EditCentreRoad, APadFittedAndSizedOnThePadPageThenUndoneRedoneAndReplaced) {
    round_pad(1.0, 1.0, 0.06);
    dlg.FitViewToBoard();
    tools.RedrawBoard();
    commands.DoCommand(1);  // the select tool
    click_board({1.0, 1.0});
    ASSERT_EQ(tools.selected_count, 1);
    CDialog_editor_aa* centre = nullptr;
    open_edit_centre(centre);
    if (centre == nullptr) return;
    ASSERT_EQ(centre->CurrentPage(), pad_page_single);
    auto* page = dynamic_cast<CDialog_editor_a1*>(centre->page_widget(pad_page_single));
    ASSERT_NE(page, nullptr);
    edit_centre_launch& launch = *handlers->edit_centre;

    ASSERT_EQ(launch.objects().Sources().size(), 1u);
    const TmpEditEntry round = launch.objects().Sources()[0];
    ASSERT_NEAR(Area(round), M_PI * 0.03 * 0.03, 1e-5);

    // The rectangle fitted to the round and applied, then sized in mm.
    const int row = FindStandardShapeRow(shapes, standard_shape_rectangle);
    ASSERT_GE(row, 0);
    auto* list = qobject_cast<QComboBox*>(page->item(pad_page::id_shape));
    list->setCurrentIndex(row);
    emit list->activated(row);
    dova::test::click(*page, pad_page::id_apply);
    qobject_cast<QLineEdit*>(page->item(pad_page::id_width))->setText("2.54");
    qobject_cast<QLineEdit*>(page->item(pad_page::id_height))->setText("1.27");
    dova::test::click(*page, pad_page::id_size_apply);
    QCoreApplication::processEvents();
    TmpEditEntry e = edited_object(launch);
    geo_rect b = GetBounds(e);
    EXPECT_NEAR(b.x2 - b.x1, 0.1, 1e-5);
    EXPECT_NEAR(b.y2 - b.y1, 0.05, 1e-5);
    EXPECT_NEAR((b.x1 + b.x2) / 2, 1.0, 1e-5);
    // The preview of the size again, so the picture shows the green outline.
    qobject_cast<QLineEdit*>(page->item(pad_page::id_width))->setText("3.81");
    for (int i = 0; i < 4; ++i) dlg.Keys().HandleKeyUp(page_up_key, false, false);  // zoomed out
    QCoreApplication::processEvents();
    save_with_centre(*centre, "pad_page", true);

    // The main window's undo and redo reach the applied steps.
    edit_command_links history;
    history.lookup = defaults;
    AddEditCommands(commands, std::move(history));
    commands.DoCommand(30001);  // undo: the size
    commands.DoCommand(30001);  // undo: the fitted rectangle
    // Undo brings items back unselected.
    e = edited_object(launch, &core(), work);
    EXPECT_EQ(e.kind, round.kind);
    EXPECT_NEAR(Area(e), Area(round), 1e-7) << "the round is back, not the fitted square";
    commands.DoCommand(30002);
    commands.DoCommand(30002);
    b = GetBounds(edited_object(launch, &core(), work));
    EXPECT_NEAR(b.x2 - b.x1, 0.1, 1e-5);
    EXPECT_NEAR(b.y2 - b.y1, 0.05, 1e-5);

    dova::test::click(*centre, CDialog_editor_aa::id_replace);
    EXPECT_FALSE(centre->isVisible());
    ASSERT_EQ(core()._getLayerObjN(work, pads_layer), 1);
    host_primitive* first = nullptr;
    const int32_t n = core()._d_select_netobj_s(work, 0, &first, 1002, nullptr, 0, 0, 0, 0);
    ASSERT_EQ(n, 1);
    b = GetBounds(*first);
    EXPECT_NEAR(b.x2 - b.x1, 0.1, 1e-5);
    EXPECT_NEAR(b.y2 - b.y1, 0.05, 1e-5);
}

TEST_F(EditCentreRoad, CropKeepsThePartOfThePadInsideTheWorkingShape) {
    round_pad(1.0, 1.0, 0.06);
    dlg.FitViewToBoard();
    tools.RedrawBoard();
    commands.DoCommand(1);  // the select tool
    click_board({1.0, 1.0});
    ASSERT_EQ(tools.selected_count, 1);
    CDialog_editor_aa* centre = nullptr;
    open_edit_centre(centre);
    if (centre == nullptr) return;
    auto* page = dynamic_cast<CDialog_editor_a1*>(centre->page_widget(pad_page_single));
    ASSERT_NE(page, nullptr);
    edit_centre_launch& launch = *handlers->edit_centre;

    // The fitted square replaces the round (0.06 x 0.06); a 1.524 x 0.762 mm
    // (0.06 x 0.03) preview over its middle then crops it.
    const int row = FindStandardShapeRow(shapes, standard_shape_rectangle);
    ASSERT_GE(row, 0);
    auto* list = qobject_cast<QComboBox*>(page->item(pad_page::id_shape));
    list->setCurrentIndex(row);
    emit list->activated(row);
    dova::test::click(*page, pad_page::id_apply);
    ASSERT_NEAR(Area(edited_object(launch)), 0.0036, 1e-7);
    qobject_cast<QLineEdit*>(page->item(pad_page::id_width))->setText("1.524");
    qobject_cast<QLineEdit*>(page->item(pad_page::id_height))->setText("0.762");
    ASSERT_NEAR(WorkingArea(launch.objects()), 0.0018, 1e-7);
    dova::test::click(*page, pad_page::id_crop);
    // What is kept is the common part (0.0018), not the square with the
    // band cut out (0.0036 - 0.0018 in two pieces).
    const TmpEditEntry kept = edited_object(launch);
    EXPECT_NEAR(Area(kept), 0.0018, 1e-6);
    const geo_rect b = GetBounds(kept);
    EXPECT_NEAR(b.y2 - b.y1, 0.03, 1e-5);
    EXPECT_NEAR((b.y1 + b.y2) / 2, 1.0, 1e-5);

    // The arrows: ">" moves the pad by the step, "^" in "拉伸" stretches its
    // top side; each click builds on the last.
    qobject_cast<QLineEdit*>(page->item(pad_page::id_step))->setText("2.54");
    dova::test::click(*page, pad_page::id_right);
    geo_rect moved = GetBounds(edited_object(launch));
    EXPECT_NEAR((moved.x1 + moved.x2) / 2, 1.1, 1e-5);
    EXPECT_NEAR(moved.y2 - moved.y1, 0.03, 1e-5);
    dova::test::click(*page, pad_page::id_stretch);
    qobject_cast<QLineEdit*>(page->item(pad_page::id_step))->setText("0.254");
    dova::test::click(*page, pad_page::id_up);
    dova::test::click(*page, pad_page::id_up);
    moved = GetBounds(edited_object(launch));
    EXPECT_NEAR(moved.y2, 1.015 + 0.02, 1e-5);
    EXPECT_NEAR(moved.y1, 0.985, 1e-5);
    // In "复制" the arrows copy the pad by the step onto the work layer (the
    // last): one more item there for each click.
    const int32_t work_layer = core()._getLayerNum(work) - 1;
    const int32_t before = core()._getLayerObjN(work, work_layer);
    dova::test::click(*page, pad_page::id_copy);
    qobject_cast<QLineEdit*>(page->item(pad_page::id_step))->setText("2.54");
    dova::test::click(*page, pad_page::id_up);
    EXPECT_EQ(core()._getLayerObjN(work, work_layer), before + 1);
    dova::test::click(*centre, CDialog_editor_aa::id_cancel);
}


// --- The IC-pin page ---

constexpr double pin_w = 0.024, pin_h = 0.06;  // [in]

// Every item of the work layer (the last) as the objects being edited.
std::span<const TmpEditEntry> work_layer_objects(edit_centre_launch& launch, const BoardcoreExportTable& core,
                                                 void* work) {
    core._EDIT_sellectLayObjectAll(work, core._getLayerNum(work) - 1);
    launch.ReloadEditCentreSelection();
    return launch.objects().Sources();
}

void type_into(ui::dlg_base& d, int id, const char* text) {
    if (auto* c = qobject_cast<QComboBox*>(d.item(id))) c->setEditText(QString::fromUtf8(text));
    else d.set_text(id, QString::fromUtf8(text));
}

class IcPinPageRoad : public EditCentreRoad {
protected:
    // Two rows of four upright pins, selected by clicks, and the edit
    // centre opened on them: the IC-pin page.
    CDialog_editor_a2* open_on_eight_pins() {
        for (int row = 0; row < 2; ++row)
            for (int k = 0; k < 4; ++k) pin(1.0 + 0.05 * k, 1.0 + 0.2 * row, pin_w, pin_h);
        dlg.FitViewToBoard();
        tools.RedrawBoard();
        commands.DoCommand(1);  // the select tool
        for (int row = 0; row < 2; ++row)
            for (int k = 0; k < 4; ++k) click_board({1.0 + 0.05 * k, 1.0 + 0.2 * row});
        EXPECT_EQ(tools.selected_count, 8);
        open_edit_centre(centre);
        if (centre == nullptr) return nullptr;
        EXPECT_EQ(centre->CurrentPage(), pad_page_multiple);
        return dynamic_cast<CDialog_editor_a2*>(centre->page_widget(pad_page_multiple));
    }
    void pin(double cx, double cy, double w, double h) {
        const double g[] = {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
        core()._EDIT_add(work, pads_layer, 0, g, 0, add_rectangle);
    }
    CDialog_editor_aa* centre = nullptr;
};

TEST_F(IcPinPageRoad, PinEndsAndWidthChangeTheEdgePinsOnTheBoardAndOneUndoRestoresThem) {
    CDialog_editor_a2* page = open_on_eight_pins();
    ASSERT_NE(page, nullptr) << "the second tab is not the IC-pin page";
    edit_centre_launch& launch = *handlers->edit_centre;
    // Front 0.1, back 0.2, width 0.3 mm: each pin's inner end 0.1 in, its
    // outer end 0.2 out, its width 0.3.
    type_into(*page, ic_pin_page::id_front, "0.1");
    type_into(*page, ic_pin_page::id_back, "0.2");
    type_into(*page, ic_pin_page::id_width, "0.3");
    ASSERT_EQ(launch.objects().Working().size(), 8u);
    dlg.FitViewToBoard();
    QCoreApplication::processEvents();
    save_with_centre(*centre, "ic_pin_page", true);
    dova::test::click(*page, ic_pin_page::id_pin_ok);

    const double mm = 1 / 25.4;
    std::span<const TmpEditEntry> pins = work_layer_objects(launch, core(), work);
    ASSERT_EQ(pins.size(), 8u);
    for (const TmpEditEntry& p : pins) {
        const geo_rect b = GetBounds(p);
        SCOPED_TRACE((b.x1 + b.x2) / 2);
        EXPECT_NEAR(b.x2 - b.x1, 0.3 * mm, 1e-5);
        EXPECT_NEAR(b.y2 - b.y1, pin_h + 0.3 * mm, 1e-5);
        const bool upper = b.y1 > 1.1;
        // The outer end moved out by 0.2 mm, the inner one in by 0.1 mm.
        EXPECT_NEAR(upper ? b.y2 : -b.y1, upper ? 1.2 + pin_h / 2 + 0.2 * mm : -(1.0 - pin_h / 2 - 0.2 * mm), 1e-5);
    }

    edit_command_links history;
    history.lookup = defaults;
    AddEditCommands(commands, std::move(history));
    commands.DoCommand(30001);  // one undo
    pins = work_layer_objects(launch, core(), work);
    ASSERT_EQ(pins.size(), 8u);
    for (const TmpEditEntry& p : pins) {
        const geo_rect b = GetBounds(p);
        EXPECT_NEAR(b.x2 - b.x1, pin_w, 1e-5);
        EXPECT_NEAR(b.y2 - b.y1, pin_h, 1e-5);
    }
    dova::test::click(*centre, CDialog_editor_aa::id_cancel);
}

TEST_F(IcPinPageRoad, BridgesOnALargePadGiveItsPiecesOnTheBoard) {
    pin(1.0, 1.0, 0.4, 0.2);
    dlg.FitViewToBoard();
    tools.RedrawBoard();
    commands.DoCommand(1);
    click_board({1.0, 1.0});
    ASSERT_EQ(tools.selected_count, 1);
    open_edit_centre(centre);
    if (centre == nullptr) return;
    auto* page = dynamic_cast<CDialog_editor_a2*>(centre->page_widget(pad_page_multiple));
    ASSERT_NE(page, nullptr);
    centre->tabs().setCurrentIndex(pad_page_multiple);
    QCoreApplication::processEvents();
    ASSERT_EQ(centre->CurrentPage(), pad_page_multiple);
    edit_centre_launch& launch = *handlers->edit_centre;
    const double selected = core()._getObjsArea(work, std::vector<double>(256).data());

    // One 0.5 mm gap across the long axis, none along it; a ratio of 100 %
    // leaves the pad at its size.
    type_into(*page, ic_pin_page::id_ratio, "100");
    type_into(*page, ic_pin_page::id_count_y, "0");
    type_into(*page, ic_pin_page::id_count_x, "1");
    type_into(*page, ic_pin_page::id_angle, "auto");
    type_into(*page, ic_pin_page::id_gap_x, "0.5");
    ASSERT_EQ(launch.objects().Working().size(), 2u);
    const double gap = 0.5 / 25.4;
    EXPECT_EQ(page->text(ic_pin_page::id_piece_size).toStdString(),
              QString::asprintf("%.4fX%.4f", 0.2 * 25.4, (0.4 - gap) / 2 * 25.4).toStdString());
    dlg.FitViewToBoard();
    QCoreApplication::processEvents();
    // The pieces are 95.1 % of the pad: below the 100 % asked, so only the
    // gaps are cut.
    ASSERT_GT(selected, 0) << "the selection's area on the work layer";
    EXPECT_EQ(page->text(ic_pin_page::id_ratio_done).toStdString(),
              QString::asprintf("%.1f", (0.4 - gap) * 0.2 * 100 / selected).toStdString());
    save_with_centre(*centre, "bridges", true);

    // 60 %: the pieces are shrunk until they cover 60 % of the pad.
    type_into(*page, ic_pin_page::id_ratio, "60");
    EXPECT_EQ(page->text(ic_pin_page::id_ratio_done), "60.0");
    dova::test::click(*page, ic_pin_page::id_bridge_ok);
    const std::span<const TmpEditEntry> pieces = work_layer_objects(launch, core(), work);
    ASSERT_EQ(pieces.size(), 2u);
    double area = 0;
    for (const TmpEditEntry& p : pieces) area += Area(p);
    EXPECT_NEAR(area * 100 / selected, 60.0, bridge_ratio_tolerance);
    EXPECT_EQ(pad_settings.value("pedt_bragebili"), 60.0);
    dova::test::click(*centre, CDialog_editor_aa::id_cancel);
}

TEST_F(IcPinPageRoad, ANewLibraryTakesTheSavedShapeAndListsIt) {
    CDialog_editor_a2* page = open_on_eight_pins();
    ASSERT_NE(page, nullptr);
    const std::string library = "ic_pin_road_" + std::to_string(QCoreApplication::applicationPid());
    const std::filesystem::path file = dova::platform::user_files_folder() / "userfiles" / (library + ".gsp");
    runner.expect([library](QDialog& q) {
        auto& ask = static_cast<CDialog_GetA_String&>(q);
        EXPECT_EQ(ask.text(CDialog_GetA_String::id_edit), "newLib");
        ask.set_text(CDialog_GetA_String::id_edit, QString::fromStdString(library));
        dova::test::click(ask, 1);
    });
    dova::test::click(*page, ic_pin_page::id_new_library);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(page->text(ic_pin_page::id_library).toStdString(), library);
    type_into(*page, ic_pin_page::id_shape_name_edit, "SOIC8");
    boxes.expect(ui::id_yes);
    dova::test::click(*page, ic_pin_page::id_save);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0].toStdString(), library + " : SOIC8");
    EXPECT_EQ(page->text(ic_pin_page::id_shape_name_edit), "SOIC9");

    // The menu command saves the next name the same way.
    boxes.expect(ui::id_yes);
    commands.DoCommand(81008);
    EXPECT_EQ(page->text(ic_pin_page::id_shape_name_edit), "SOIC10");

    PartTemplateSummary* rows = nullptr;
    const std::string path = WideToGbk(file.u16string());
    const int64_t n = core()._select_Named_Part(work, 2, 0, 0, 0, 0, 0, &rows, path.c_str(), nullptr, nullptr, nullptr);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(rows[0].name, "SOIC9");  // newest first
    EXPECT_STREQ(rows[1].name, "SOIC8");
    EXPECT_EQ(rows[1].pads_count, 8);
    std::filesystem::remove(file);
    dova::test::click(*centre, CDialog_editor_aa::id_cancel);
}

// The bounds of the objects being edited, left to right; with select_all
// every object of the work layer (undo brings items back unselected).
std::vector<geo_rect> edited_bounds(edit_centre_launch& launch, const BoardcoreExportTable* select_all = nullptr,
                                    void* work = nullptr) {
    if (select_all) select_all->_EDIT_sellectLayObjectAll(work, select_all->_getLayerNum(work) - 1);
    launch.ReloadEditCentreSelection();
    std::vector<geo_rect> out;
    for (const TmpEditEntry& e : launch.objects().Sources()) out.push_back(GetBounds(e));
    std::sort(out.begin(), out.end(), [](const geo_rect& a, const geo_rect& b) { return a.x1 < b.x1; });
    return out;
}

// Two chip pads 1.016 mm (0.04 inch) apart, 1.016 x 1.524 mm each.
constexpr geo_rect chip_left{0.96, 0.97, 1.00, 1.03}, chip_right{1.04, 0.97, 1.08, 1.03};

TEST_F(EditCentreRoad, TwoChipPadsGetTheirGapOnTheTwoPadPageAndOneUndoRestoresThem) {
    rect_pad(chip_left.x1, chip_left.y1, chip_left.x2, chip_left.y2);
    rect_pad(chip_right.x1, chip_right.y1, chip_right.x2, chip_right.y2);
    select_at({{0.98, 1.0}, {1.06, 1.0}});
    ASSERT_EQ(tools.selected_count, 2);
    CDialog_editor_aa* centre = nullptr;
    open_edit_centre(centre);
    if (centre == nullptr) return;
    ASSERT_EQ(centre->CurrentPage(), pad_page_two_pads);
    auto* page = dynamic_cast<CDialog_editor_2PAD*>(centre->page_widget(pad_page_two_pads));
    ASSERT_NE(page, nullptr) << "the fourth tab is not the two-pad page";
    edit_centre_launch& launch = *handlers->edit_centre;
    // The selection summary measured the gap; the page shows it as it opens.
    EXPECT_EQ(page->text(two_pad_page::id_inner), "1.0160");

    // Typed: the preview stretches the facing sides (the default).
    auto* inner = qobject_cast<QLineEdit*>(page->item(two_pad_page::id_inner));
    inner->setText("0.5");
    const std::span<const TmpEditEntry> preview = launch.objects().Working();
    ASSERT_EQ(preview.size(), 2u);
    save_with_centre(*centre, "two_pad_page", true);

    // The pad-page commands of the two-pad page do nothing on another tab.
    choose_tab(*centre, pad_page_chamfer);
    ASSERT_EQ(centre->CurrentPage(), pad_page_chamfer);
    commands.DoCommand(80012);
    commands.DoCommand(80011);
    uint8_t can_undo = 1, can_redo = 1;
    core()._EDIT_canUnDoReDo(work, &can_undo, &can_redo);
    EXPECT_EQ(can_undo, 0) << "a two-pad command acted on the chamfer tab";
    choose_tab(*centre, pad_page_two_pads);

    dova::test::click(*page, two_pad_page::id_size_apply);
    std::vector<geo_rect> b = edited_bounds(launch);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_NEAR(b[1].x1 - b[0].x2, 0.5 / 25.4, 1e-5) << "the gap on the board";
    EXPECT_NEAR(b[0].x1, chip_left.x1, 1e-5) << "outer sides stay";
    EXPECT_NEAR(b[1].x2, chip_right.x2, 1e-5);
    EXPECT_NEAR(b[0].y2 - b[0].y1, 0.06, 1e-5);

    edit_command_links history;
    history.lookup = defaults;
    AddEditCommands(commands, std::move(history));
    commands.DoCommand(30001);  // one undo
    b = edited_bounds(launch, &core(), work);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_NEAR(b[0].x2, chip_left.x2, 1e-5);
    EXPECT_NEAR(b[1].x1, chip_right.x1, 1e-5);
    dova::test::click(*centre, CDialog_editor_aa::id_cancel);
}

// The corners the chamfer page numbers on an entry.
int32_t corners_of(const TmpEditEntry& e) {
    int32_t n = 0;
    ChamferEditObjCorners(e, n, 1e-4, corner_walk{});
    return n;
}

TEST_F(EditCentreRoad, ARectanglePadWithEveryCornerCutStraightHasEightCornersOnTheBoard) {
    rect_pad(0.95, 0.97, 1.05, 1.03);  // 2.54 x 1.524 mm
    select_at({{1.0, 1.0}});
    ASSERT_EQ(tools.selected_count, 1);
    CDialog_editor_aa* centre = nullptr;
    open_edit_centre(centre);
    if (centre == nullptr) return;
    auto* page = dynamic_cast<CDialog_editor_a4*>(centre->page_widget(pad_page_chamfer));
    ASSERT_NE(page, nullptr) << "the third tab is not the chamfer page";
    edit_centre_launch& launch = *handlers->edit_centre;

    choose_tab(*centre, pad_page_chamfer);
    ASSERT_EQ(centre->CurrentPage(), pad_page_chamfer);
    qobject_cast<QLineEdit*>(page->item(chamfer_page::id_width))->setText("0.2");
    ui::check_list& list = page->corner_list();
    ASSERT_EQ(list.count(), 4) << "the preview counted the rectangle's corners";
    EXPECT_EQ(list.item(3)->text(), "4");
    dova::test::tick(*page, chamfer_page::id_straight);
    dova::test::tick(*page, chamfer_page::id_select_all);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(list.is_checked(i)) << i;
    save_with_centre(*centre, "chamfer_page", true);

    dova::test::click(*page, chamfer_page::id_apply);
    const std::span<const TmpEditEntry> s = (launch.ReloadEditCentreSelection(), launch.objects().Sources());
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(corners_of(s[0]), 8);
    const double cut = 0.2 / 25.4;
    EXPECT_NEAR(Area(s[0]), 0.1 * 0.06 - 2 * cut * cut, 1e-7) << "four corners of " << cut << " inch cut off";
    const geo_rect b = GetBounds(s[0]);
    EXPECT_NEAR(b.x2 - b.x1, 0.1, 1e-6);
    dova::test::click(*centre, CDialog_editor_aa::id_cancel);
}

}  // namespace

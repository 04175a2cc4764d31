// A text added to the board on the road: the main window offscreen over the
// built boardcore.so, the add-text panel opened by command 60022, a text
// with a placeholder placed by Enter and a click, taken back by one undo,
// and the panel's values carried through a project file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>

#include <fstream>
#include <string>

#include "dialogs/annotation/add_text_panel.h"
#include "road_library.h"
#include "services/gbk_text.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/commands/edit_commands.h"
#include "shell/commands/handler_commands.h"
#include "shell/files/project_sections.h"
#include "shell/launch/add_text_maker.h"
#include "shell/window/main_window.h"
#include "test_support.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace {

constexpr int32_t pads_layer = 0;
constexpr int32_t add_text_command = 60022;
constexpr int32_t place_text_command = 60023;
constexpr int32_t undo = 30001;
constexpr int32_t select_command = 1;

std::u16string defaults(std::u16string_view, std::u16string_view, std::u16string_view d) { return std::u16string(d); }

class AddTextRoad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(library.loaded) << "boardcore.so did not load";
        AddTextSettings().reset();
        side = dova::test::screen_side();
        work = dova::test::new_document(core(), side);
        ASSERT_NE(work, nullptr);
        settings.DisplayUnitFactor = 1.0;  // inches
        dova::test::attach_window(dlg, tools, clock, work, [this](int32_t id) { commands.DoCommand(id); });
        edit_command_links edit;
        edit.lookup = defaults;
        AddEditCommands(commands, std::move(edit));
        dova::test::show_window(dlg, side);
        handlers = AddHandlerCommands(commands, dlg, {});
        std::ofstream(folder.path() / "env_dova.ini").put('\n');
        env.Load(folder.path() / "env_dova.ini");
        add_text_links links =
            WindowAddTextLinks(dlg, commands, settings, &env, defaults, [] { return std::string("/w/jobs/board7.dova"); });
        links.slot_folder = folder.path();
        links.faces = [] { return std::vector<std::u16string>{}; };
        AddAddTextDialogs(std::move(links), dlg);
        tools.MakeLayersOfEmptyBoard();
        core()._setLayerDraw(work, pads_layer, 1);
        core()._setLayerEdit(work, pads_layer, 1);
        dlg.RegisterNewLayers();
        dlg.RefreshAfterLayerChange();
    }
    void TearDown() override {
        RemoveAddTextDialogs();
        AddTextSettings().reset();
        if (work != nullptr) core()._destroyObj(work);
    }
    const BoardcoreExportTable& core() const { return library.table; }
    int32_t items(int32_t layer) { return core()._getLayerObjN(work, layer); }
    CDialog_addtext* panel() { return qobject_cast<CDialog_addtext*>(dlg.FloatingPanels().add_text.data()); }
    void click_view(QPoint at) {
        QWidget* view = dlg.board_view();
        for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
            QMouseEvent e(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, held, Qt::NoModifier);
            e.setTimestamp(++stamp);
            QApplication::sendEvent(view, &e);
        }
        QCoreApplication::processEvents();
    }
    // The main window with the floating panel painted over it, where it stands.
    void shot_with(QWidget& panel, const std::string& name) {
        QCoreApplication::processEvents();
        QImage picture = dlg.grab().toImage();
        QPainter p(&picture);
        p.drawPixmap(panel.frameGeometry().topLeft() - dlg.frameGeometry().topLeft(), panel.grab());
        p.end();
        dova::test::save_picture(picture, name);
    }

    dova::test::road_library& library = dova::test::road_library::instance();
    int32_t side = 0;
    void* work = nullptr;
    main_settings settings;
    ui::manual_clock clock;
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    CIni env;
    CdovaDlg dlg{{&library.table, 230}};
    dova::tools::tool_manager tools{library.table, settings};
    command_dispatcher commands{tools, folder.path() / "clip.bn"};
    std::shared_ptr<handler_commands> handlers;
    ulong stamp = 1000;
};

TEST_F(AddTextRoad, ATextWithItsJobNameGoesOnTheLayerAndOneUndoTakesItBack) {
    commands.DoCommand(add_text_command);
    CDialog_addtext* p = panel();
    ASSERT_NE(p, nullptr) << "60022 made no panel";
    EXPECT_TRUE(p->isVisible());
    EXPECT_TRUE(AddTextSettings().exists());

    p->set_text(CDialog_addtext::id_height, QStringLiteral("0.5"));
    p->set_text(CDialog_addtext::id_width, QStringLiteral("0.02"));
    QPlainTextEdit& edit = p->text_edit();
    edit.setFocus();
    QTest::keyClicks(&edit, QStringLiteral("R1 $$job"));
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("R1 $$job\n"));
    ASSERT_EQ(tools.current_command, place_text_command) << "Enter did not start the placing";
    EXPECT_EQ(items(pads_layer), 0);

    const QPoint centre = dlg.board_view()->rect().center();
    click_view(centre);
    // "R1 board7": R 3, 1 1, b 2, o 1, a 2, r 2, d 2, 7 2 strokes.
    EXPECT_EQ(items(pads_layer), 15);
    EXPECT_EQ(tools.current_command, select_command);
    // The default tool hides the panel while its check box is ticked.
    EXPECT_FALSE(p->isVisible());
    p->show();
    shot_with(*p, "add_text");

    commands.DoCommand(undo);
    EXPECT_EQ(items(pads_layer), 0);
}

TEST_F(AddTextRoad, AProjectBringsBackThePanelsValues) {
    commands.DoCommand(add_text_command);
    CDialog_addtext* p = panel();
    ASSERT_NE(p, nullptr);
    p->set_text(CDialog_addtext::id_height, QStringLiteral("0.25"));
    p->set_text(CDialog_addtext::id_width, QStringLiteral("0.005"));
    p->set_checked(CDialog_addtext::id_hollow, true);
    p->text_edit().setPlainText(QStringLiteral("Job $$Job\nline 2"));
    const add_text_values kept = AddTextSettings().values();
    EXPECT_EQ(kept.height, u"0.25");
    EXPECT_EQ(kept.text, u"Job $$Job\r\nline 2");

    const std::string project = WideToGbk((folder.path() / "board7.dova").u16string());
    ASSERT_EQ(core()._saveLLHfile(work, project.c_str(), 0, &WriteTextSettingsSection), 0);
    p->set_text(CDialog_addtext::id_height, QStringLiteral("9"));
    p->set_checked(CDialog_addtext::id_hollow, false);
    p->text_edit().setPlainText(QStringLiteral("other"));
    ASSERT_NE(AddTextSettings().values(), kept);

    ASSERT_EQ(core()._readLLHfile(work, project.c_str(), 0, 0, &ReadBomOrTextSection), 0);
    EXPECT_EQ(AddTextSettings().values(), kept);
    EXPECT_EQ(p->text(CDialog_addtext::id_height), QStringLiteral("0.25"));
    EXPECT_EQ(p->text(CDialog_addtext::id_width), QStringLiteral("0.005"));
    EXPECT_TRUE(p->checked(CDialog_addtext::id_hollow));
    EXPECT_EQ(p->font_list().currentIndex(), 0);
    EXPECT_EQ(p->text_edit().toPlainText(), QStringLiteral("Job $$Job\nline 2"));
}

TEST_F(AddTextRoad, AProjectReadBeforeThePanelFillsItWhenItOpens) {
    add_text_values v;
    v.height = u"0.3";
    v.line_width = u"0.004";
    v.font_row = 0;
    v.hollow = 0;
    v.text = u"PN $$P/N";
    AddTextSettings().create() = v;
    const std::string project = WideToGbk((folder.path() / "p.dova").u16string());
    ASSERT_EQ(core()._saveLLHfile(work, project.c_str(), 0, &WriteTextSettingsSection), 0);
    AddTextSettings().reset();
    ASSERT_EQ(core()._readLLHfile(work, project.c_str(), 0, 0, &ReadBomOrTextSection), 0);
    ASSERT_EQ(panel(), nullptr);

    commands.DoCommand(add_text_command);
    CDialog_addtext* p = panel();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->text(CDialog_addtext::id_height), QStringLiteral("0.3"));
    EXPECT_EQ(p->text(CDialog_addtext::id_width), QStringLiteral("0.004"));
    EXPECT_EQ(p->text_edit().toPlainText(), QStringLiteral("PN $$P/N"));
    EXPECT_EQ(AddTextSettings().values(), v);
}

}  // namespace

// The main window's keyboard over the recording boardcore: no key reaches a
// control, the built-in keys, the tool, and the shortcuts with the grace
// of a modifier let go first.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

#include <string>
#include <vector>

#include "dialogs/layers/layer_list_view_box.h"
#include "fake_boardcore.h"
#include "recording_tool_host.h"
#include "services/main_settings.h"
#include "services/shortcut_table.h"
#include "shell/image_view.h"
#include "shell/main_window.h"
#include "tools/tool_manager.h"

namespace {

using dova::test::fake_boardcore;
using dova::tools::tool_id;

// A tool that writes its key calls and answers key-ups as told.
class key_tool : public dova::tools::dova_doing_now {
public:
    key_tool(dova::tools::tool_manager& m, std::vector<std::string>& log) : dova_doing_now(m, "key_tool"), log_(log) {}
    void OnKeyDown(uint32_t key, bool ctrl, bool shift) override { log_.push_back(text("down", key, ctrl, shift)); }
    bool OnKeyUp(uint32_t key, bool ctrl, bool shift) override {
        log_.push_back(text("up", key, ctrl, shift));
        return takes_key_ups;
    }
    void SetCursorPoint(dova::tools::device_point p, geo_point) override {
        log_.push_back("cursor " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    void OnLButtonDown(dova::tools::device_point p, geo_point, bool, bool) override { log_.push_back(at("ldown", p)); }
    void OnLButtonUp(dova::tools::device_point p, geo_point, bool, bool) override { log_.push_back(at("lup", p)); }
    void OnRButtonDown(dova::tools::device_point p, geo_point, bool, bool) override { log_.push_back(at("rdown", p)); }
    void OnRButtonUp(dova::tools::device_point p, geo_point, bool, bool) override { log_.push_back(at("rup", p)); }
    void OnMouseMove(dova::tools::device_point, geo_point, bool, bool) override {}
    void OnViewChanged() override { log_.push_back("view changed"); }
    bool takes_key_ups = false;

private:
    static std::string at(const char* what, dova::tools::device_point p) {
        return std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y);
    }
    static std::string text(const char* what, uint32_t key, bool ctrl, bool shift) {
        return std::string(what) + " " + std::to_string(key) + (ctrl ? " ctrl" : "") + (shift ? " shift" : "");
    }
    std::vector<std::string>& log_;
};

ShortcutKey binding(int32_t key, int32_t command, int32_t ctrl, int32_t shift = 0, int32_t alt = 0) {
    ShortcutKey k;
    k.key_code = key;
    k.command_id = command;
    k.ctrl = ctrl;
    k.shift = shift;
    k.alt = alt;
    return k;
}

class MainWindowKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake.reset();
        dova::test::fill_boardcore_table(table);
        dlg.SetWork(&work_token);
        manager.set_clock(clock);
        manager.attach(dlg, overlay);
        auto t = std::make_unique<key_tool>(manager, log);
        tool = t.get();
        manager.replace_tool(tool_id::select, std::move(t));
        manager.MakeCurrent(tool_id::select);
        dlg.AttachTools(&manager);
        dlg.SetShortcutSource([this] { return std::span<const ShortcutKey>(shortcuts); });
        dlg.Keys().links().run_menu_command = [this](int32_t id) {
            if (id == no_record_command) return false;
            ran.push_back(id);
            return true;
        };
        dlg.SetCommandHandler([this](int32_t id) { direct.push_back(id); });
        // Key-ups at once; the wait for unmarked auto-repeats has its own test.
        dlg.SetKeyUpWait(0);
        dlg.show();
        log.clear();
    }
    // Each event with a timestamp of its own, as the window system gives
    // them: the routing tells a new event from one Qt offers again by it.
    void press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier) { send(w, QEvent::KeyPress, key, m); }
    void release(QWidget* w, Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier) {
        send(w, QEvent::KeyRelease, key, m);
    }
    void tap(QWidget* w, Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier) {
        press(w, key, m);
        release(w, key, m);
    }
    void send(QWidget* w, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers m) {
        QKeyEvent e(type, key, m, key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde ? QString(QChar(key)) : QString());
        e.setTimestamp(++stamp);
        QApplication::sendEvent(w, &e);
    }
    quint64 stamp = 1000;

    static constexpr int32_t no_record_command = 777;
    fake_boardcore& fake = fake_boardcore::instance();
    BoardcoreExportTable table;
    main_settings settings;
    int work_token = 0;
    CdovaDlg dlg{{&table, 230}};
    dova::test::recording_overlay overlay;
    ui::manual_clock clock;
    dova::tools::tool_manager manager{table, settings};
    key_tool* tool = nullptr;
    std::vector<std::string> log;
    std::vector<ShortcutKey> shortcuts;
    std::vector<int32_t> ran;
    std::vector<int32_t> direct;
};

TEST_F(MainWindowKeysTest, NoKeyPressReachesAControlOfTheWindow) {
    // Down in the layer list goes to the tool, the current row stays.
    QListWidget* list = dlg.layer_list();
    list->addItems({QStringLiteral("a"), QStringLiteral("b")});
    list->setCurrentRow(0);
    list->setFocus();
    tap(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"down 40", "up 40"}));

    // Space on a panel button does not click it.
    auto* button = dlg.findChild<QPushButton*>(QStringLiteral("id_60072"));
    ASSERT_NE(button, nullptr);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    tap(button, Qt::Key_Space);
    EXPECT_EQ(clicks, 0);

    // Esc and Enter leave the window open.
    tap(list, Qt::Key_Escape);
    tap(list, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(MainWindowKeysTest, ShortcutCountsCtrlLetGoShortlyBeforeTheKey) {
    shortcuts = {binding('Q', 4242, 1)};
    QWidget* w = dlg.layer_list();
    struct row {
        int wait_ms;
        bool press_between;
        bool runs;
    } const rows[] = {{300, false, true}, {600, false, false}, {100, true, false}};
    for (const row& r : rows) {
        ran.clear();
        press(w, Qt::Key_Control, Qt::ControlModifier);
        press(w, Qt::Key_Q, Qt::ControlModifier);
        release(w, Qt::Key_Control);
        clock.advance(r.wait_ms);
        if (r.press_between) press(w, Qt::Key_W);
        release(w, Qt::Key_Q);
        EXPECT_EQ(ran, r.runs ? std::vector<int32_t>{4242} : std::vector<int32_t>{}) << r.wait_ms;
        clock.advance(1000);
    }
}

TEST_F(MainWindowKeysTest, AltBindingsRunOnlyFromAReleaseWithAlt) {
    shortcuts = {binding('K', 5001, 0, 0, 1), binding('K', 5002, 0)};
    QWidget* w = dlg.layer_list();
    release(w, Qt::Key_K, Qt::AltModifier);
    EXPECT_EQ(ran, std::vector<int32_t>{5001});
    // Without Alt the same key finds the plain binding, and the tool had it first.
    release(w, Qt::Key_K);
    EXPECT_EQ(ran, (std::vector<int32_t>{5001, 5002}));
    EXPECT_EQ(log, std::vector<std::string>{"up 75"});
}

TEST_F(MainWindowKeysTest, KeyUpOrder) {
    shortcuts = {binding('Z', 6001, 0), binding('Y', 0, 0), binding('Y', 6002, 0), binding('X', no_record_command, 0)};
    // A tool that takes the key blocks the shortcut.
    tool->takes_key_ups = true;
    EXPECT_TRUE(dlg.Keys().HandleKeyUp('Z', false, false));
    EXPECT_TRUE(ran.empty());
    tool->takes_key_ups = false;
    // A shortcut's run answers false; the first matching binding decides
    // even when its command is 0; an id without a menu record runs nothing.
    EXPECT_FALSE(dlg.Keys().HandleKeyUp('Z', false, false));
    EXPECT_FALSE(dlg.Keys().HandleKeyUp('Y', false, false));
    EXPECT_FALSE(dlg.Keys().HandleSysKeyUp(false, false, 'X'));
    EXPECT_EQ(ran, std::vector<int32_t>{6001});
    // Flags compare exactly: Ctrl+Z is not Z.
    EXPECT_FALSE(dlg.Keys().HandleKeyUp('Z', true, false));
    EXPECT_EQ(ran, std::vector<int32_t>{6001});

    // Delete runs its command directly, whatever the modifiers.
    EXPECT_TRUE(dlg.Keys().HandleKeyUp(vk::del, true, true));
    EXPECT_EQ(direct, std::vector<int32_t>{delete_command});
}

TEST_F(MainWindowKeysTest, DigitsAndTheDrawMode) {
    manager.snap_points = {{1, 1}, {2, 2}};
    // A plain digit empties the snap list and reaches the tool.
    log.clear();
    EXPECT_FALSE(dlg.Keys().HandleKeyUp('3', false, false));
    EXPECT_TRUE(manager.snap_points.empty());
    EXPECT_EQ(log, std::vector<std::string>{"up 51"});

    // F three times comes back to the first draw mode; Ctrl+F is the tool's.
    manager.draw_mode = 1;
    std::vector<int32_t> modes;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(dlg.Keys().HandleKeyUp('F', false, false));
        modes.push_back(manager.draw_mode);
    }
    EXPECT_EQ(modes, (std::vector<int32_t>{2, 0, 1}));
    log.clear();
    dlg.Keys().HandleKeyUp('F', true, false);
    EXPECT_EQ(manager.draw_mode, 1);
    EXPECT_EQ(log, std::vector<std::string>{"up 70 ctrl"});
}

TEST_F(MainWindowKeysTest, HomeFitsTheBoardAndMovesTheLogicalCursor) {
    fake.clear_log();
    tap(dlg.layer_list(), Qt::Key_Home);
    const std::vector<std::string>& calls = fake.log();
    EXPECT_NE(std::find_if(calls.begin(), calls.end(), [](const std::string& l) { return l.rfind("_drawHome", 0) == 0; }),
              calls.end());
    // The tool hears of the program's cursor move, not of the key-up.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "down 36");
    EXPECT_EQ(log[1].rfind("cursor ", 0), 0u) << log[1];
    EXPECT_EQ(log[1], "cursor " + std::to_string(dlg.LogicalCursor().x) + "," + std::to_string(dlg.LogicalCursor().y));
}

// The mouse over the board view: clicks and pans of the right button, the
// wheel's zoom steps, the middle button's trace line.
class MainWindowMouseTest : public MainWindowKeysTest {
protected:
    void SetUp() override {
        MainWindowKeysTest::SetUp();
        dlg.resize(1200, 900);
        dlg.SetWindowReady(true);
        dlg.LayoutAll();
        view = dlg.board_view();
        fake.clear_log();
    }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, held, Qt::NoModifier);
        e.setTimestamp(++stamp);
        QApplication::sendEvent(view, &e);
    }
    void wheel(QWidget* w, QPoint at, QPoint angle) {
        QWheelEvent e(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        e.setTimestamp(++stamp);
        QApplication::sendEvent(w, &e);
    }
    std::vector<std::string> calls(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& l : fake.log())
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    CImageView* view = nullptr;
};

TEST_F(MainWindowMouseTest, RightClickReachesTheToolAndARightDragPans) {
    ASSERT_GT(dlg.ViewSize().width, 400);
    ASSERT_GT(dlg.ViewSize().height, 300);
    // Released after 150 ms without moving: the tool's click.
    mouse(QEvent::MouseButtonPress, {100, 100}, Qt::RightButton, Qt::RightButton);
    clock.advance(150);
    mouse(QEvent::MouseButtonRelease, {100, 100}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(log, (std::vector<std::string>{"rdown 100,100", "rup 100,100"}));
    EXPECT_TRUE(calls("_moveOffsetDP").empty());

    // 100 px is inside the threshold, 101 px pans and the release is the pan's.
    log.clear();
    mouse(QEvent::MouseButtonPress, {100, 100}, Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseMove, {200, 100}, Qt::NoButton, Qt::RightButton);
    EXPECT_TRUE(calls("_moveOffsetDP").empty());
    mouse(QEvent::MouseMove, {201, 100}, Qt::NoButton, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, {201, 100}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(calls("_moveOffsetDP"), (std::vector<std::string>{"_moveOffsetDP(ptr,1,101)", "_moveOffsetDP(ptr,2,0)"}));
    EXPECT_EQ(log, std::vector<std::string>{"rdown 100,100"});

    // Held still for 250 ms, one pixel pans; a negative threshold counts as its size.
    fake.clear_log();
    mouse(QEvent::MouseButtonPress, {100, 100}, Qt::RightButton, Qt::RightButton);
    clock.advance(250);
    mouse(QEvent::MouseMove, {100, 101}, Qt::NoButton, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, {100, 101}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(calls("_moveOffsetDP"), (std::vector<std::string>{"_moveOffsetDP(ptr,1,0)", "_moveOffsetDP(ptr,2,-1)"}));
}

TEST_F(MainWindowMouseTest, WheelZoomsByWholeStepsAndCentresTheCursor) {
    const QPoint centre(dlg.ViewSize().width / 2, dlg.ViewSize().height / 2);
    wheel(view, {300, 200}, {0, 120});
    EXPECT_EQ(calls("_zoom("), std::vector<std::string>{"_zoom(ptr,0.5,300,200)"});
    EXPECT_NE(std::find(log.begin(), log.end(), "view changed"), log.end());
    EXPECT_EQ(dlg.LogicalCursor().x, centre.x());
    EXPECT_EQ(dlg.LogicalCursor().y, centre.y());

    // Four quarter notches are one step out; horizontal scrolling nothing.
    // The wheel did not move at (300, 200), so these read the centre the
    // program put the cursor at.
    fake.clear_log();
    for (int i = 0; i < 4; ++i) wheel(view, {300, 200}, {0, -30});
    wheel(view, {300, 200}, {120, 0});
    EXPECT_EQ(calls("_zoom("), std::vector<std::string>{"_zoom(ptr,2," + std::to_string(centre.x()) + "," +
                                                         std::to_string(centre.y()) + ")"});

    // Over the layer list: consumed, no zoom, the cursor to the centre.
    fake.clear_log();
    wheel(dlg.layer_list(), {10, 10}, {0, 120});
    EXPECT_TRUE(calls("_zoom(").empty());
    EXPECT_EQ(dlg.LogicalCursor().x, centre.x());
}

TEST_F(MainWindowMouseTest, LeftButtonReachesTheToolAndMiddleUpPrintsTheBoardPoint) {
    mouse(QEvent::MouseButtonPress, {40, 50}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {40, 50}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(log, (std::vector<std::string>{"ldown 40,50", "lup 40,50"}));
    // Outside the view (x = 0) nothing reaches the tool.
    mouse(QEvent::MouseButtonPress, {0, 50}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(log.size(), 2u);

    testing::internal::CaptureStdout();
    mouse(QEvent::MouseButtonRelease, {40, 50}, Qt::MiddleButton, Qt::NoButton);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("middle up ", 0), 0u) << out;
}

}  // namespace

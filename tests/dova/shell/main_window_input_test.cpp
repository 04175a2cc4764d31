// The main window's keyboard over the recording boardcore: no key reaches a
// control, the built-in keys, the tool, and the shortcuts with the grace
// of a modifier let go first.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include <string>
#include <tuple>
#include <vector>

#include "dialogs/layers/layer_list_view_box.h"
#include "fake_boardcore.h"
#include "recording_tool_host.h"
#include "services/main_settings.h"
#include "services/shortcut_table.h"
#include "shell/view/image_view.h"
#include "shell/window/main_window.h"
#include "shell/view/snap_points.h"
#include "tools/edit_shapes.h"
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
    void OnMouseMove(dova::tools::device_point p, geo_point, bool, bool) override {
        if (log_moves) log_.push_back(at("move", p));
    }
    void OnViewChanged() override { log_.push_back("view changed"); }
    bool takes_key_ups = false;
    bool log_moves = false;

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
    // A key event as X11 gives it: with its scan code and a timestamp of
    // the window system's.
    void send_native(QWidget* w, QEvent::Type type, Qt::Key key, quint32 scan, quint64 timestamp) {
        QKeyEvent e(type, key, Qt::NoModifier, scan, 0, 0, QString(QChar(key)));
        e.setTimestamp(timestamp);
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
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers keys = Qt::NoModifier) {
        QMouseEvent e(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, held, keys);
        e.setTimestamp(++stamp);
        QApplication::sendEvent(view, &e);
    }
    // An event at a screen point, to the window's client area.
    void mouse_at_global(QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held) {
        QWidget* client = dlg.client();
        QMouseEvent e(type, QPointF(client->mapFromGlobal(global)), QPointF(global), button, held, Qt::NoModifier);
        e.setTimestamp(++stamp);
        QApplication::sendEvent(client, &e);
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

// Two quick clicks at one spot through the window, 100 ms apart, as the
// window system gives them: Qt makes the second press a double click, which
// the board view takes as the press it was, of either button.
TEST_F(MainWindowMouseTest, ASecondQuickClickAtTheSameSpotIsASecondClick) {
    QWindow* window = dlg.windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint spot(120, 80);
    const QPointF global(view->mapToGlobal(spot));
    const QPointF local = window->mapFromGlobal(global);
    int time = 100000;
    for (const auto& [button, down, up] : {std::tuple{Qt::RightButton, "rdown 120,80", "rup 120,80"},
                                           std::tuple{Qt::LeftButton, "ldown 120,80", "lup 120,80"}}) {
        SCOPED_TRACE(down);
        log.clear();
        for (int click = 0; click < 2; ++click) {
            qt_handleMouseEvent(window, local, global, button, button, QEvent::MouseButtonPress, {}, time += 100);
            qt_handleMouseEvent(window, local, global, {}, button, QEvent::MouseButtonRelease, {}, time += 100);
        }
        EXPECT_EQ(log, (std::vector<std::string>{down, up, down, up}));
        time += 1000;
    }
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

namespace {

// Board points compared as pairs (geo_point has no equality).
std::pair<double, double> xy(geo_point p) { return {p.x, p.y}; }
std::vector<std::pair<double, double>> xy(const std::vector<geo_point>& points) {
    std::vector<std::pair<double, double>> out;
    for (geo_point p : points) out.push_back(xy(p));
    return out;
}

// The object centre the scripted _find_near_center_dova finds, if any, and
// the reach it was asked for.
std::optional<geo_point> near_centre;
double asked_reach = 0.0;
bool scripted_near_centre(void*, const geo_point*, double reach, geo_point* out) {
    asked_reach = reach;
    if (!near_centre) return false;
    *out = *near_centre;
    return true;
}

// The selection _dova_select_obj_types hands out.
std::vector<host_primitive> selection;
int32_t scripted_selection(void*, const void** out) {
    *out = selection.empty() ? nullptr : selection.data();
    return static_cast<int32_t>(selection.size());
}

// A w × h rectangle turned by the angle about c, as a polygon record.
struct turned_rectangle {
    turned_rectangle(geo_point c, double w, double h, double angle) {
        const double a = angle * dova::tools::deg_to_rad;
        for (const geo_point q : {geo_point{-w / 2, -h / 2}, geo_point{w / 2, -h / 2}, geo_point{w / 2, h / 2},
                                  geo_point{-w / 2, h / 2}})
            corners.push_back({c.x + q.x * std::cos(a) - q.y * std::sin(a), c.y + q.x * std::sin(a) + q.y * std::cos(a)});
        record.kind = host_kind_polygon;
        record.points = corners.data();
        record.count = 4;
    }
    std::vector<geo_point> corners;
    host_primitive record;
};

// Snap points and object snap over a view of 4 pixels per inch, where every
// pixel is an exact board point.
class SnapPointsTest : public MainWindowMouseTest {
protected:
    void SetUp() override {
        MainWindowMouseTest::SetUp();
        fake.work(&work_token).view.scale = 0.25;
        table._find_near_center_dova = &scripted_near_centre;
        table._dova_select_obj_types = &scripted_selection;
        near_centre.reset();
        selection.clear();
        log.clear();
    }
    static geo_point board_of(QPoint p) { return {p.x() * 0.25, p.y() * 0.25}; }
};

TEST_F(SnapPointsTest, CtrlLeftPressSnapsOntoANearObjectCentre) {
    // 20 pixels away with a snap width of 60: the cursor moves, and the
    // press and its release in place are at the found point.
    near_centre = board_of({220, 150});
    mouse(QEvent::MouseButtonPress, {200, 150}, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    mouse(QEvent::MouseButtonRelease, {200, 150}, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    EXPECT_EQ(log, (std::vector<std::string>{"cursor 220,150", "ldown 220,150", "lup 220,150"}));
    EXPECT_DOUBLE_EQ(asked_reach, 60 * 0.25);
    EXPECT_EQ(xy(manager.last_snap_point), xy(*near_centre));

    // 63 pixels away is beyond the width and two: the raw point.
    log.clear();
    near_centre = board_of({263, 150});
    mouse(QEvent::MouseButtonPress, {200, 160}, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(log, std::vector<std::string>{"ldown 200,160"});

    // A stored snap point near the cursor comes before any object.
    log.clear();
    manager.snap_points = {board_of({190, 175})};
    mouse(QEvent::MouseButtonPress, {200, 170}, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(log, (std::vector<std::string>{"cursor 190,175", "ldown 190,175"}));
}

TEST_F(SnapPointsTest, TheSnapsMouseMoveComesBeforeAReleaseAlreadyQueued) {
    // A quick click: the release arrives before the event loop turns. The
    // tool still sees the cursor reach the found point before the release,
    // and only once.
    QCoreApplication::processEvents();
    tool->log_moves = true;
    near_centre = board_of({220, 150});
    mouse(QEvent::MouseButtonPress, {200, 150}, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    mouse(QEvent::MouseButtonRelease, {200, 150}, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"cursor 220,150", "ldown 220,150", "move 220,150", "lup 220,150"}));
}

TEST_F(SnapPointsTest, NearestStoredPointByManhattanDistance) {
    const struct row {
        const char* name;
        std::vector<QPoint> stored;
        std::optional<QPoint> found;
    } rows[] = {
        {"none stored", {}, std::nullopt},
        {"a tie takes the earlier", {{110, 100}, {90, 100}, {100, 110}}, QPoint(110, 100)},
        {"nearest in sum", {{120, 100}, {105, 106}, {93, 95}}, QPoint(105, 106)},
        {"35 pixels each way at most", {{136, 100}, {100, 64}}, std::nullopt},
        {"35 is still in", {{135, 135}}, QPoint(135, 135)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        manager.snap_points.clear();
        for (QPoint p : r.stored) manager.snap_points.push_back(board_of(p));
        dova::tools::device_point d{100, 100};
        geo_point b{};
        ASSERT_EQ(FindNearestSnapPoint(manager, d, b), r.found.has_value());
        if (!r.found) continue;
        EXPECT_EQ(d, (dova::tools::device_point{r.found->x(), r.found->y()}));
        EXPECT_EQ(xy(b), xy(board_of(*r.found)));
    }
}

TEST_F(SnapPointsTest, AFullListStillDrawsTheMarker) {
    manager.snap_points.assign(dova::tools::tool_manager::max_snap_points - 1, geo_point{1.0, 1.0});
    EXPECT_TRUE(AddSnapMarker(manager, {2.0, 2.0}));
    const std::size_t lines = overlay.lines.size();
    EXPECT_FALSE(AddSnapMarker(manager, {3.0, 3.0}));
    EXPECT_EQ(manager.snap_points.size(), dova::tools::tool_manager::max_snap_points);
    EXPECT_EQ(xy(manager.snap_points.back()), xy({2.0, 2.0}));
    EXPECT_EQ(overlay.lines.size(), lines + 6);  // the cross and the square
}

TEST_F(SnapPointsTest, CtrlDigitsMarkAGridOverTheSelection) {
    const turned_rectangle r({10.0, 8.0}, 4.0, 2.0, 30.0);
    selection = {r.record};
    manager.selected_count = 1;
    // '0': the four corners.
    EXPECT_TRUE(dlg.Keys().HandleKeyUp('0', true, false));
    ASSERT_EQ(manager.snap_points.size(), 4u);
    for (const geo_point& corner : r.corners) {
        const bool marked = std::any_of(manager.snap_points.begin(), manager.snap_points.end(), [&](geo_point p) {
            return std::abs(p.x - corner.x) < 1e-9 && std::abs(p.y - corner.y) < 1e-9;
        });
        EXPECT_TRUE(marked) << corner.x << "," << corner.y;
    }
    // '9': 11 × 11, the old points gone.
    dlg.Keys().HandleKeyUp('9', true, false);
    EXPECT_EQ(manager.snap_points.size(), 121u);

    // Over 20 selected objects only a redraw: the selection is not read.
    manager.selected_count = 21;
    fake.clear_log();
    EXPECT_TRUE(dlg.Keys().HandleKeyUp('5', true, false));
    EXPECT_TRUE(manager.snap_points.empty());
    EXPECT_TRUE(calls("_dova_select_obj_types").empty());

    // An empty selection (a count of 0 or no list) marks nothing.
    manager.selected_count = 1;
    selection.clear();
    EXPECT_TRUE(dlg.Keys().HandleKeyUp('5', true, false));
    EXPECT_TRUE(manager.snap_points.empty());
}

TEST_F(SnapPointsTest, CtrlDigitOverSeveralObjectsCoversThemAllAndMeasuresTheFirst) {
    // Two upright 2 × 4 boxes side by side: the first measures 4 by 2 (long
    // side first), the grid covers both.
    const turned_rectangle a({0.0, 0.0}, 2.0, 4.0, 0.0);
    const turned_rectangle b({6.0, 0.0}, 2.0, 4.0, 0.0);
    selection = {a.record, b.record};
    manager.selected_count = 2;
    EXPECT_FALSE(dlg.MeasuredEditSize().has_value());
    dlg.Keys().HandleKeyUp('0', true, false);
    const auto measured = dlg.MeasuredEditSize();
    ASSERT_TRUE(measured.has_value());
    EXPECT_NEAR(measured->first, 4.0, 1e-9);
    EXPECT_NEAR(measured->second, 2.0, 1e-9);
    ASSERT_EQ(manager.snap_points.size(), 4u);
    for (geo_point p : manager.snap_points) {
        EXPECT_NEAR(std::abs(p.x - 3.0), 4.0, 1e-9);
        EXPECT_NEAR(std::abs(p.y), 2.0, 1e-9);
    }
}

TEST_F(SnapPointsTest, ShiftDigitSamplesTheOutlinesAndShiftESnapsAtTheCursor) {
    const turned_rectangle r({10.0, 8.0}, 4.0, 2.0, 0.0);
    selection = {r.record};
    manager.selected_count = 1;
    std::vector<geo_point> samples;
    dova::tools::SampleEditObjPoints(selection, 4, samples);
    EXPECT_TRUE(dlg.Keys().HandleKeyUp('2', false, true));
    EXPECT_FALSE(samples.empty());
    EXPECT_EQ(xy(manager.snap_points), xy(samples));

    // Shift+E: onto the object nearest the logical cursor; the point goes
    // to the snap listener as a Ctrl press's does.
    std::vector<geo_point> heard;
    dlg.SetSnapListener([&heard](geo_point p) { heard.push_back(p); });
    near_centre = board_of({130, 95});
    dlg.MoveCursorToViewPoint({120, 100});
    log.clear();
    EXPECT_TRUE(dlg.Keys().HandleKeyUp('E', false, true));
    EXPECT_EQ(log, std::vector<std::string>{"cursor 130,95"});
    EXPECT_EQ(xy(manager.last_snap_point), xy(*near_centre));
    EXPECT_EQ(xy(heard), xy(std::vector<geo_point>{*near_centre}));
    // E alone is the tool's.
    log.clear();
    dlg.Keys().HandleKeyUp('E', false, false);
    EXPECT_EQ(log, std::vector<std::string>{"up 69"});
}

TEST_F(MainWindowMouseTest, PageKeysZoomAtTheCursorUnlessThePickModeHasThem) {
    dlg.MoveCursorToViewPoint({300, 200});
    fake.clear_log();
    EXPECT_TRUE(dlg.Keys().HandleKeyUp(vk::page_up, false, false));
    EXPECT_TRUE(dlg.Keys().HandleKeyUp(vk::page_down, false, false));
    const std::string centre = std::to_string(dlg.ViewSize().width / 2) + "," + std::to_string(dlg.ViewSize().height / 2);
    // PageUp zooms out (the view takes twice the board), PageDown in, as the
    // list of built-in keys names them.
    EXPECT_EQ(calls("_zoom("), (std::vector<std::string>{"_zoom(ptr,2,300,200)", "_zoom(ptr,0.5," + centre + ")"}));

    dlg.Keys().links().page_keys_taken = [] { return true; };
    fake.clear_log();
    log.clear();
    EXPECT_FALSE(dlg.Keys().HandleKeyUp(vk::page_up, false, false));
    EXPECT_TRUE(calls("_zoom(").empty());
    EXPECT_EQ(log, std::vector<std::string>{"up 33"});
}

TEST_F(MainWindowMouseTest, AProgramMoveIsFollowedByOneMouseMoveThere) {
    // Moves the platform made for earlier cursor moves go first.
    QCoreApplication::processEvents();
    tool->log_moves = true;
    dlg.MoveCursorToViewPoint({120, 80});
    EXPECT_EQ(log, std::vector<std::string>{"cursor 120,80"});
    QCoreApplication::processEvents();
    EXPECT_EQ(std::count(log.begin(), log.end(), "move 120,80"), 1) << testing::PrintToString(log);
}

TEST_F(MainWindowKeysTest, AKeyUpWaitsForAnAutoRepeatPressOfTheSameTimestamp) {
    dlg.SetKeyUpWait(5);
    QWidget* w = dlg.layer_list();
    constexpr quint32 scan_a = 38;
    send_native(w, QEvent::KeyPress, Qt::Key_A, scan_a, 5000);
    // An unmarked auto-repeat: its release and the next press share a time.
    send_native(w, QEvent::KeyRelease, Qt::Key_A, scan_a, 5100);
    send_native(w, QEvent::KeyPress, Qt::Key_A, scan_a, 5100);
    QTest::qWait(30);
    EXPECT_EQ(log, (std::vector<std::string>{"down 65", "down 65"}));

    // The real release goes up after the wait.
    send_native(w, QEvent::KeyRelease, Qt::Key_A, scan_a, 5200);
    EXPECT_EQ(log.size(), 2u);
    QTest::qWait(30);
    EXPECT_EQ(log.back(), "up 65");

    // Another key's press lets a waiting key-up go first.
    log.clear();
    send_native(w, QEvent::KeyRelease, Qt::Key_B, 56, 5300);
    send_native(w, QEvent::KeyPress, Qt::Key_C, 54, 5300);
    EXPECT_EQ(log, (std::vector<std::string>{"up 66", "down 67"}));
}

TEST_F(MainWindowMouseTest, DraggingTheBorderWidensTheLayerPanel) {
    auto* bar = dlg.findChild<QScrollBar*>(QStringLiteral("id_1017"));
    ASSERT_NE(bar, nullptr);
    std::vector<int32_t> stored;
    dlg.SetPanelWidthStore([&](int32_t width) { stored.push_back(width); });
    const auto bar_left = [&] { return bar->mapToGlobal(QPoint(0, 0)).x(); };
    const int y = bar->mapToGlobal(QPoint(0, 100)).y();
    const int start = bar_left();

    // Grabbed 3 pixels left of the bar; the bar's edge follows the cursor.
    mouse_at_global(QEvent::MouseButtonPress, {start - 3, y}, Qt::LeftButton, Qt::LeftButton);
    mouse_at_global(QEvent::MouseMove, {start - 50, y}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(dlg.PanelWidth(), 280);
    EXPECT_EQ(stored, std::vector<int32_t>{280});
    EXPECT_EQ(bar_left(), start - 50);

    // 200 pixels or less, or more than 0.4 of the screen side: ignored.
    mouse_at_global(QEvent::MouseMove, {bar_left() + 80, y}, Qt::NoButton, Qt::LeftButton);
    const int too_wide = static_cast<int>(0.4 * dlg.board_view()->picture().side());
    mouse_at_global(QEvent::MouseMove, {bar_left() - too_wide, y}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(dlg.PanelWidth(), 280);

    // Let go, the border stays; neither press nor release reached the tool.
    mouse_at_global(QEvent::MouseButtonRelease, {bar_left() - 30, y}, Qt::LeftButton, Qt::NoButton);
    mouse_at_global(QEvent::MouseMove, {bar_left() - 60, y}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(dlg.PanelWidth(), 280);
    EXPECT_EQ(stored.size(), 1u);
    EXPECT_TRUE(log.empty()) << log.front();
}

}  // namespace

namespace {

// The board seen from below: the view is mirrored, so a pan moves it the
// other way. The layout makes view widths multiples of 4, so the odd-width
// case of the rule (one pixel off the negation) never arises in the window.
class mirrored_window : public CdovaDlg {
public:
    using CdovaDlg::CdovaDlg;
    bool BottomSideView() const override { return true; }
};

TEST(MirroredViewPan, XShiftIsTheNegatedDistance) {
    fake_boardcore& fake = fake_boardcore::instance();
    fake.reset();
    BoardcoreExportTable table;
    dova::test::fill_boardcore_table(table);
    main_settings settings;
    int work_token = 0;
    mirrored_window dlg{{&table, 230}};
    dlg.SetWork(&work_token);
    dova::test::recording_overlay overlay;
    ui::manual_clock clock;
    dova::tools::tool_manager manager{table, settings};
    manager.set_clock(clock);
    manager.attach(dlg, overlay);
    dlg.AttachTools(&manager);
    dlg.show();
    dlg.SetWindowReady(true);
    quint64 stamp = 1;
    const auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QWidget* view = dlg.board_view();
        QMouseEvent e(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, held, Qt::NoModifier);
        e.setTimestamp(++stamp);
        QApplication::sendEvent(view, &e);
    };
    dlg.resize(1200, 900);
    QCoreApplication::processEvents();
    dlg.layout()->activate();
    dlg.LayoutAll();
    ASSERT_EQ(dlg.ViewSize().width % 4, 0);
    fake.clear_log();
    mouse(QEvent::MouseButtonPress, {100, 100}, Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseMove, {301, 103}, Qt::NoButton, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, {301, 103}, Qt::RightButton, Qt::NoButton);
    std::vector<std::string> moves;
    for (const std::string& l : fake.log())
        if (l.rfind("_moveOffsetDP", 0) == 0) moves.push_back(l);
    EXPECT_EQ(moves, (std::vector<std::string>{"_moveOffsetDP(ptr,1,-201)", "_moveOffsetDP(ptr,2,-3)"}));
}

}  // namespace

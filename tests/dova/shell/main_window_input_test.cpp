// The main window's keyboard over the recording boardcore: no key reaches a
// control, the built-in keys, the tool, and the shortcuts with the grace
// of a modifier let go first.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QKeyEvent>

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
    bool takes_key_ups = false;

private:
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

}  // namespace

// A key held on a real X server: X11 repeats it as a release and a press
// sharing a timestamp for each repeat. F held for a second must cycle the
// draw mode once, at its real release. The held key's events are sent to
// the window explicitly, thirty repeats of it, so that neither the server's
// auto-repeat timing nor the machine's load decides what arrives. Runs
// under xvfb-run.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>

#include <cstdio>
#include <utility>

#include "fake_boardcore.h"
#include "services/main_settings.h"
#include "shell/view/image_view.h"
#include "shell/window/main_window.h"
#include "tools/tool_manager.h"
#include "x11_keys.h"

namespace {

constexpr uint32_t keysym_f = 0x66;
constexpr int repeats_in_a_second = 30;
constexpr int key_up_wait_ms = 50;

// Counts the presses and releases of a key the application sees, repeats
// included, and the releases marked as repeats.
struct key_counter : QObject {
    explicit key_counter(int key) : key_(key) { qApp->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        // Each event is offered again on its way up the parents.
        const std::pair<int, quint64> mark(e->type(), k->timestamp());
        if (k->key() != key_ || mark == last_) return false;
        last_ = mark;
        if (e->type() == QEvent::KeyPress) ++presses;
        else if (k->isAutoRepeat()) ++marked_releases;
        else ++plain_releases;
        return false;
    }
    int presses = 0;
    int marked_releases = 0;
    int plain_releases = 0;

private:
    int key_;
    std::pair<int, quint64> last_{0, 0};
};

class KeyRepeatOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs an X server";
        dova::test::fake_boardcore::instance().reset();
        dova::test::fill_boardcore_table(table);
        dlg.SetWork(&work_token);
        // The server's own auto-repeat writes each release and its press to
        // the program together; these sent pairs are separate requests, and
        // a loaded server may flush between the two of a pair. The key-up
        // wait is widened so that such a split cannot pass for a real
        // release; the pairing under test is the same at any wait.
        dlg.SetKeyUpWait(key_up_wait_ms);
        manager.attach(dlg, dlg.Overlays());
        dlg.AttachTools(&manager);
        dlg.setGeometry(0, 0, 1000, 700);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        // Without a window manager keys go to the window under the pointer.
        QCursor::setPos(dlg.board_view()->mapToGlobal(QPoint(50, 50)));
        QTest::qWait(100);
    }
    // Holds F for the repeats and lets it go; the board redraws that made,
    // one per step of the draw mode (three steps in a row would leave the
    // mode where one left it).
    int redraws_while_held(int repeats) {
        auto& fake = dova::test::fake_boardcore::instance();
        fake.clear_log();
        EXPECT_TRUE(keys.hold(static_cast<uint32_t>(dlg.winId()), keys.keycode(keysym_f), repeats));
        // The events are with the program; it has taken them all when the
        // release has come and its key-up wait is over.
        for (int t = 0; t < 5000 && f_counter.plain_releases + f_counter.marked_releases < repeats + 1; t += 10)
            QTest::qWait(10);
        QTest::qWait(2 * key_up_wait_ms);
        return fake.count_calls("_draw(");
    }

    dova::test::x11_keys keys;
    key_counter f_counter{Qt::Key_F};
    BoardcoreExportTable table;
    main_settings settings;
    int work_token = 0;
    CdovaDlg dlg{{&table, 230}};
    dova::tools::tool_manager manager{table, settings};
};

TEST_F(KeyRepeatOnX11, FHeldForASecondCyclesTheDrawModeOnce) {
    ASSERT_TRUE(keys.ok()) << keys.error();
    ASSERT_NE(keys.keycode(keysym_f), 0);
    manager.draw_mode = 0;
    EXPECT_EQ(redraws_while_held(repeats_in_a_second), 1);
    EXPECT_EQ(manager.draw_mode, 1);
    std::printf("F held: %d presses, %d releases marked as repeats, %d unmarked\n", f_counter.presses,
                f_counter.marked_releases, f_counter.plain_releases);
    EXPECT_EQ(f_counter.presses, repeats_in_a_second + 1) << "every repeat arrived";
    EXPECT_EQ(f_counter.plain_releases + f_counter.marked_releases, repeats_in_a_second + 1);
}

}  // namespace

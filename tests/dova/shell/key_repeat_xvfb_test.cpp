// A key held on a real X server: X11 repeats it, and marks only some of the
// repeat releases as such. F held for a second must cycle the draw mode
// once, at its real release. Runs under xvfb-run with xdotool.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <utility>

#include "fake_boardcore.h"
#include "services/main_settings.h"
#include "shell/view/image_view.h"
#include "shell/window/main_window.h"
#include "tools/tool_manager.h"

namespace {

bool xdotool(const QStringList& args) { return QProcess::execute(QStringLiteral("xdotool"), args) == 0; }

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
        manager.attach(dlg, dlg.Overlays());
        dlg.AttachTools(&manager);
        dlg.setGeometry(0, 0, 1000, 700);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        // Without a window manager keys go to the window under the pointer.
        QCursor::setPos(dlg.board_view()->mapToGlobal(QPoint(50, 50)));
        QTest::qWait(100);
    }
    // Holds the key for the time and lets it go; the draw mode changes seen.
    int draw_mode_changes_while_held(const char* key, int ms) {
        int changes = 0;
        int last = manager.draw_mode;
        EXPECT_TRUE(xdotool({QStringLiteral("keydown"), QString::fromLatin1(key)}));
        for (int t = 0; t < ms; t += 10) {
            QTest::qWait(10);
            if (manager.draw_mode != last) ++changes, last = manager.draw_mode;
        }
        EXPECT_TRUE(xdotool({QStringLiteral("keyup"), QString::fromLatin1(key)}));
        QTest::qWait(200);
        if (manager.draw_mode != last) ++changes;
        return changes;
    }

    BoardcoreExportTable table;
    main_settings settings;
    int work_token = 0;
    CdovaDlg dlg{{&table, 230}};
    dova::tools::tool_manager manager{table, settings};
};

TEST_F(KeyRepeatOnX11, FHeldForASecondCyclesTheDrawModeOnce) {
    manager.draw_mode = 0;
    key_counter f(Qt::Key_F);
    EXPECT_EQ(draw_mode_changes_while_held("f", 1000), 1);
    EXPECT_EQ(manager.draw_mode, 1);
    std::printf("F held 1 s: %d presses, %d releases marked as repeats, %d unmarked\n", f.presses, f.marked_releases,
                f.plain_releases);
    EXPECT_GT(f.presses, 1) << "the X server did not repeat the key";

    // Without the wait, the unmarked repeat releases would each cycle it.
    dlg.SetKeyUpWait(0);
    const int unguarded = draw_mode_changes_while_held("f", 1000);
    std::printf("draw mode changes with no wait: %d\n", unguarded);
}

}  // namespace

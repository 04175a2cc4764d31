// Long work off the user-interface thread behind the progress strip: the
// strip shows only for work that lasts, windows keep painting, input to
// them is held back, Esc and Cancel stop the work, and the work's answer
// from the progress callback is what stops it.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "common/progress_stop.h"
#include "services/long_work.h"
#include "services/progress_window.h"
#include "ui_test_support.h"

namespace {

using namespace std::chrono_literals;

// A window that repaints itself on a timer and counts its paints and the
// clicks it gets: a board view that must stay live, and must not be
// touched while work runs.
class busy_board : public QWidget {
public:
    busy_board() {
        resize(400, 300);
        connect(&timer_, &QTimer::timeout, this, [this] { update(); });
        timer_.start(20);
    }
    std::atomic<int> paints{0};
    int clicks = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter(this).fillRect(rect(), QColor(0, 96, 0));
    }
    void mousePressEvent(QMouseEvent*) override { ++clicks; }

private:
    QTimer timer_;
};

// Work that reports 1 % every 20 ms until it is told to stop (or 10 s
// pass): what it saw.
struct reporting_work {
    std::atomic<int> reports{0};
    std::atomic<bool> told_to_stop{false};
    void operator()() {
        for (int p = 0; p < 500; ++p) {
            ++reports;
            if (LongWorkProgress(p / 5) == boardcore_progress_stop) {
                told_to_stop = true;
                return;
            }
            std::this_thread::sleep_for(20ms);
        }
    }
};

// A left click as the window system delivers it, through the application's
// filters. QTest's clicks would leave its double-click timing to the tests
// after these.
void click(QWidget* w, QPoint at) {
    const QPointF local(at), global(w->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(w, &release);
}
void press_esc(QWidget* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, {});
    QCoreApplication::sendEvent(w, &press);
}

struct long_work_fixture : ::testing::Test {
    busy_board board;
    long_work_fixture() {
        board.show();
        QCoreApplication::processEvents();
    }
    dlg_prc* strip() { return process_progress().window(); }
};

TEST_F(long_work_fixture, QuickWorkShowsNoStripAndEndsDone) {
    bool strip_seen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { strip_seen |= strip() && strip()->isVisible(); });
    watch.start(5);
    std::atomic<bool> ran{false};
    EXPECT_TRUE(run_long_work([&] {
        std::this_thread::sleep_for(100ms);
        ran = true;
    }));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(strip_seen) << "work under the delay shows no strip";
    EXPECT_FALSE(long_work_running());
    EXPECT_EQ(LongWorkProgress(50), 1) << "outside long work the callback goes on";
}

TEST_F(long_work_fixture, EscStopsTheWorkWhileTheStripShowsAndTheBoardPaints) {
    reporting_work work;
    int paints_at_show = -1, clicks_sent = 0;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now(), shown_at{};
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (paints_at_show >= 0 || !strip() || !strip()->isVisible()) return;
        shown_at = std::chrono::steady_clock::now();
        paints_at_show = board.paints;
        // Input to the board while work runs is held back.
        click(&board, QPoint(10, 10));
        ++clicks_sent;
        // Let the board paint on a while, then take the picture and press Esc.
        QTimer::singleShot(400, [&] {
            dova::test::save_screenshot(*strip(), "progress_strip_cancel");
            press_esc(&board);
        });
    });
    watch.start(10);
    int paints_before = board.paints;
    EXPECT_FALSE(run_long_work(std::ref(work), {u"Union of the pour", 300ms, 30ms}));
    ASSERT_GE(paints_at_show, 0) << "the strip never showed";
    EXPECT_LE(shown_at - started, 1000ms);
    EXPECT_GE(shown_at - started, 300ms);
    EXPECT_TRUE(work.told_to_stop) << "Esc must reach the work through the callback";
    EXPECT_GT(board.paints, paints_at_show + 5) << "the board stopped painting while the work ran";
    EXPECT_GT(paints_at_show, paints_before);
    EXPECT_EQ(clicks_sent, 1);
    EXPECT_EQ(board.clicks, 0) << "a click reached the board during the work";
    EXPECT_FALSE(strip()->isVisible());
    EXPECT_FALSE(long_work_running());
    // After the work the board takes input again.
    click(&board, QPoint(10, 10));
    EXPECT_EQ(board.clicks, 1);
}

TEST_F(long_work_fixture, TheCancelButtonStopsTheWorkAndTheStripShowsItsTitleAndPercent) {
    reporting_work work;
    int percent_seen = -1;
    QString title_seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!strip() || !strip()->isVisible() || percent_seen >= 0) return;
        QTimer::singleShot(300, [&] {
            percent_seen = process_progress().position();
            title_seen = strip()->windowTitle();
            ASSERT_TRUE(strip()->cancel_button()->isVisible());
            click(strip()->cancel_button(), QPoint(5, 5));
        });
        percent_seen = 0;
    });
    watch.start(10);
    EXPECT_FALSE(run_long_work(std::ref(work), {u"Read Gerber Files", 300ms, 30ms}));
    EXPECT_TRUE(work.told_to_stop);
    EXPECT_GT(percent_seen, 0) << "the strip shows the work's percentage";
    EXPECT_EQ(title_seen, QStringLiteral("Read Gerber Files"));
    // The plain strip comes back without the button.
    EXPECT_FALSE(strip()->cancel_button()->isVisibleTo(strip()));
}

TEST_F(long_work_fixture, WorkThatEndsUnaskedReportsDoneAndOneRunsAtATime) {
    EXPECT_TRUE(run_long_work([&] {
        for (int p = 0; p <= 100; p += 10) LongWorkProgress(p);
    }));
    // A second run from inside the first's event loop is refused.
    bool nested = true;
    QTimer::singleShot(50, [&] { nested = run_long_work([] {}); });
    EXPECT_TRUE(run_long_work([] { std::this_thread::sleep_for(200ms); }));
    EXPECT_FALSE(nested);
}

TEST_F(long_work_fixture, WorksInARowRunInTurnOnTheirOneThreadAndAStopEndsOnlyItsOwn) {
    std::thread::id ran_on[3];
    std::atomic<bool> last_done{false};
    long_work_thread row;
    EXPECT_TRUE(run_long_work([&] { ran_on[0] = std::this_thread::get_id(); }, {}, &row));
    reporting_work stopped;
    QTimer::singleShot(100, [] { cancel_long_work(); });
    EXPECT_FALSE(run_long_work(
        [&] {
            ran_on[1] = std::this_thread::get_id();
            stopped();
        },
        {}, &row));
    EXPECT_TRUE(stopped.told_to_stop);
    EXPECT_TRUE(run_long_work(
        [&] {
            ran_on[2] = std::this_thread::get_id();
            std::this_thread::sleep_for(50ms);
            last_done = true;
        },
        {}, &row));
    EXPECT_TRUE(last_done) << "run_long_work returned before its work did";
    EXPECT_NE(row.id(), std::thread::id());
    EXPECT_NE(row.id(), std::this_thread::get_id());
    for (const std::thread::id& id : ran_on) EXPECT_EQ(id, row.id());
    EXPECT_FALSE(long_work_running());
}

TEST_F(long_work_fixture, AWorkGivenWhileAStartAheadStillRunsFollowsItAndIsWaitedFor) {
    // The start ahead's own job is still running (and one more waits behind
    // it) when the read is handed over: each runs whole, in order, and the
    // read's caller returns only after the read did.
    long_work_thread reader;
    std::atomic<bool> release{false};
    std::vector<int> order;
    std::mutex order_mutex;
    const auto note = [&](int n) {
        const std::lock_guard lock(order_mutex);
        order.push_back(n);
    };
    ASSERT_TRUE(reader.start([&] {
        while (!release) std::this_thread::sleep_for(1ms);
        note(1);
    }));
    ASSERT_TRUE(reader.start([&] { note(2); }));
    std::atomic<bool> read_done{false};
    QTimer::singleShot(20, [&] { release = true; });
    EXPECT_TRUE(run_long_work(
        [&] {
            std::this_thread::sleep_for(30ms);
            note(3);
            read_done = true;
        },
        {}, &reader));
    EXPECT_TRUE(read_done) << "run_long_work returned before its work did";
    reader.wait();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

}  // namespace

/*
 * Tests the progress strip against a clock that moves only when a test advances it, so the limit
 * of one accepted position per 200 ms can be checked exactly. A position goes through
 * SetProgressPos, which drops it or stores it and repaints the cell; tests follow it through
 * position(), the paint count, the cell's text and its pixels. Item texts and titles are not
 * subject to the limit. The last test works on the strip the whole program shares and gives it a
 * lasting clock again at the end.
 */
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <gtest/gtest.h>

#include "services/gbk_text.h"
#include "services/progress_window.h"
#include "ui_test_support.h"

namespace {

struct progress_fixture : ::testing::Test {
    // Declared before the strip, which keeps using it, so that it is destroyed after it.
    ui::manual_clock clock;
    progress_strip strip{clock};

    progress_fixture() {
        strip.ShowProgressWindow();
        // Lets the paints caused by showing happen now, so the paint counts taken by the tests
        // start from a settled value.
        QCoreApplication::processEvents();
    }
    CColorListCtrl& cell() { return strip.window()->cell(); }
    QImage cell_picture() { return cell().grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST_F(progress_fixture, UpdatesCloserThanAFifthOfASecondAreDropped) {
    const int paints = cell().paint_count();
    clock.advance(100);
    strip.SetProgressPos(30);  // 0.1 s after the window was made
    EXPECT_EQ(strip.position(), 0);
    EXPECT_EQ(cell().paint_count(), paints);

    // 100 + 150 ms make 250 ms since the window was made, past the limit of 200.
    clock.advance(150);
    strip.SetProgressPos(30);
    EXPECT_EQ(strip.position(), 30);
    EXPECT_EQ(cell().paint_count(), paints + 1);

    // The same value still takes the slot: it renews the time and paints nothing.
    clock.advance(250);
    strip.SetProgressPos(30);
    EXPECT_EQ(cell().paint_count(), paints + 1);
    clock.advance(100);
    // The repeated 30 was accepted at 500 ms. At 600 ms this 50 is dropped, although the last
    // change of value was 350 ms ago; at 700 ms exactly 200 ms have passed and it is accepted.
    strip.SetProgressPos(50);
    EXPECT_EQ(strip.position(), 30);
    clock.advance(100);
    strip.SetProgressPos(50);
    EXPECT_EQ(strip.position(), 50);
    EXPECT_EQ(cell().paint_count(), paints + 2);

    // Resetting keeps the time of the last update.
    strip.ResetProgress();
    EXPECT_FALSE(strip.window()->isVisible());
    EXPECT_EQ(strip.position(), 0);
    // No time has passed since the 50 was accepted, so this is dropped and the position stays at
    // the 0 the reset left.
    strip.SetProgressPos(10);
    EXPECT_EQ(strip.position(), 0);
}

TEST_F(progress_fixture, PositionsOutsideZeroToHundred) {
    clock.advance(200);
    strip.SetProgressPos(-5);
    EXPECT_EQ(strip.position(), 0);
    EXPECT_EQ(cell().cell_text(), "0%  Current Item");

    // The position must be due for this update to be accepted; 200 ms is just enough.
    clock.advance(200);
    strip.SetProgressPos(150);
    const QImage img = cell_picture();
    // A full bar, and not a pixel past the cell: its last column is blue.
    EXPECT_EQ(img.pixel(img.width() - 1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(img.width() - 1, img.height() - 2), qRgb(0, 0, 255));
}

TEST_F(progress_fixture, ANullItemTextLeavesThePercentage) {
    // Null counts as an empty text, so only the percentage and its two spaces remain.
    strip.SetProgressItemText(nullptr);
    clock.advance(200);
    strip.SetProgressPos(7);
    EXPECT_EQ(cell().cell_text(), "7%  ");
    const std::string gbk_name = WideToGbk(u"\u9876\u5c42.gbr");
    // Item texts arrive as GBK bytes and are decoded for display. The cell changes at once,
    // without the clock being advanced and with the 7% kept.
    strip.SetProgressItemText(gbk_name.c_str());
    EXPECT_EQ(cell().cell_text(), QString::fromStdU16String(u"7%  \u9876\u5c42.gbr"));
}

TEST_F(progress_fixture, ALoopThatNeverYieldsStillPaintsEveryAcceptedUpdate) {
    bool busy_while_painting = false;
    struct paint_watch final : QObject {
        bool& seen;
        explicit paint_watch(bool& s) : seen(s) {}
        // The filter sees the paint event before the cell does and only notes whether the strip is
        // busy at that moment. Returning false lets the cell paint as usual.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) seen = seen || progress_busy();
            return false;
        }
    } watch(busy_while_painting);
    cell().installEventFilter(&watch);

    const int paints = cell().paint_count();
    for (int i = 1; i <= 10; ++i) {
        // The loop does not process events, so the ten paints must happen inside SetProgressPos
        // itself. Each round's second call falls in the same instant and adds none.
        clock.advance(200);
        strip.SetProgressPos(i * 10);
        strip.SetProgressPos(i * 10 + 5);  // dropped: no time has passed
    }
    EXPECT_EQ(cell().paint_count(), paints + 10);
    EXPECT_TRUE(busy_while_painting);
    EXPECT_FALSE(progress_busy());
}

TEST_F(progress_fixture, FortyPercentIsTheLeftFortyPercentOfTheCellInBlue) {
    strip.SetProgressTitle(u"Read Gerber Files");
    strip.SetProgressItemText("top.gbr");
    clock.advance(200);
    strip.SetProgressPos(40);
    EXPECT_EQ(strip.window()->windowTitle(), "Read Gerber Files");
    dova::test::save_screenshot(*strip.window(), "progress_40");

    const QImage img = cell_picture();
    // Integer division rounds down: for a cell 476 wide, 476 * 40 / 100 is 190, so columns 0 to
    // 189 are blue and 190 is the first white one.
    const int bar = img.width() * 40 / 100;
    // Rows away from the text, which sits vertically centred.
    for (int y : {0, 1, 2, img.height() - 3, img.height() - 1}) {
        SCOPED_TRACE(y);
        for (int x = 0; x < img.width(); ++x)
            ASSERT_EQ(img.pixel(x, y), x < bar ? qRgb(0, 0, 255) : qRgb(255, 255, 255)) << x;
    }
}

TEST_F(progress_fixture, TheStripIsCentredWithItsTemplateWidthAndSixtyFourPixelsHigh) {
    dlg_prc& w = *strip.window();
    EXPECT_EQ(w.width(), 476);
    EXPECT_EQ(w.height(), 64);
    EXPECT_EQ(cell().geometry(), w.rect());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // One pixel is allowed because centring an even width in whole pixels can round either way.
    EXPECT_LE(std::abs(w.frameGeometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(w.frameGeometry().center().y() - screen.center().y()), 1);

    // Centred again at every show, wherever it was moved.
    strip.ResetProgress();
    w.move(0, 0);
    strip.ShowProgressWindow();
    QCoreApplication::processEvents();
    EXPECT_LE(std::abs(w.frameGeometry().center().x() - screen.center().x()), 1);
    EXPECT_EQ(w.windowTitle(), "Progress");
}

// A position that comes before anything made the window starts the clock
// with the window, so the strip does not stay frozen afterwards.
TEST(ProgressStrip, AFirstPositionBeforeTheWindowStartsTheClockWithIt) {
    ui::manual_clock clock;
    clock.advance(3'600'000);  // the program has run an hour
    progress_strip strip(clock);
    strip.SetProgressPos(10);
    ASSERT_NE(strip.window(), nullptr);
    // This call made the window, and the time starts there, so its own position comes too early
    // and is dropped.
    EXPECT_EQ(strip.position(), 0);
    clock.advance(200);
    strip.SetProgressPos(20);
    EXPECT_EQ(strip.position(), 20);
}

TEST(ProgressCallback, ForwardsToTheProgramsStripAndGoesOn) {
    ui::manual_clock clock;
    // The strip belongs to the program and outlives this test, while the clock is local. It has to
    // be replaced before the test returns.
    process_progress().use_clock(clock);
    CreateProgressWindow();
    clock.advance(300);
    EXPECT_EQ(ProgressCallback(60), 1);
    EXPECT_EQ(process_progress().position(), 60);
    EXPECT_EQ(ProgressCallback(70), 1);  // dropped, and still "go on"
    EXPECT_EQ(process_progress().position(), 60);
    ResetProgress();
    // Static, so it lasts as long as the strip that keeps using it.
    static const ui::steady_clock steady;
    process_progress().use_clock(steady);
}

}  // namespace

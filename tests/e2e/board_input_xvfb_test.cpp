// The built program on a real X server with a fixture board's copper and
// drill files and the real libraries, driven by xdotool: the draw-mode key,
// Home after a wheel step and a right-button pan, each seen in the X
// server's picture of the board view. Runs under xvfb-run.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <map>
#include <filesystem>
#include <string>

#include "test_support.h"
#include "x11_keys.h"

namespace fs = std::filesystem;

namespace {

constexpr int pan_px = 200;
constexpr uint32_t keysym_f = 0x66;
constexpr int repeats_in_a_second = 30;
constexpr double max_edge_share = 0.01;  // of the inked pixels of the overlap

bool xdotool(const QStringList& args) { return QProcess::execute(QStringLiteral("xdotool"), args) == 0; }

QString screenshot(const std::string& name) {
    fs::create_directories(DOVA_SCREENSHOTS_DIR);
    return QString::fromStdString((fs::path(DOVA_SCREENSHOTS_DIR) / name).string());
}

// The colour most pixels of the picture have: the view's background.
QRgb background_of(const QImage& image) {
    std::map<QRgb, long> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y) & 0xFFFFFF];
    return std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

// Pixels of b that differ from a shifted right by dx, over their overlap,
// counted against the pixels inked (not background) in either: a picture
// that lost the board cannot pass for shifted by hiding in the background.
struct shifted_difference {
    long inked = 0;
    long differing = 0;
    double share() const { return inked ? double(differing) / double(inked) : 1.0; }
};
shifted_difference compare_shifted(const QImage& a, const QImage& b, int dx) {
    shifted_difference d;
    if (a.size() != b.size()) return d;
    const QRgb background = background_of(a);
    for (int y = 0; y < a.height(); ++y)
        for (int x = std::max(dx, 0); x < a.width() + std::min(dx, 0); ++x) {
            const QRgb was = a.pixel(x - dx, y) & 0xFFFFFF, is = b.pixel(x, y) & 0xFFFFFF;
            if (was == background && is == background) continue;
            ++d.inked;
            if (was != is) ++d.differing;
        }
    return d;
}

class BoardInputOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs an X server";
        ASSERT_TRUE(folder.ok());
        // The program runs from a copy of its folder.
        ASSERT_EQ(QProcess::execute(QStringLiteral(DOVA_PROGRAM_COPY),
                                    {QStringLiteral(DOVA_BIN_DIR), QString::fromStdString(folder.path().string()),
                                     QStringLiteral(DOVA_BOARDCORE_SHIM), QStringLiteral(DOVA_BOUND_ENTRIES)}),
                  0);
        report = folder.path() / "view.jsonl";

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DOVA_VIEW_REPORT"), QString::fromStdString(report.string()));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        dova.setProcessEnvironment(env);
        dova.setProcessChannelMode(QProcess::MergedChannels);
        const fs::path board = dova::test::fixture("gerber/boards/8bit-mixtape");
        dova.start(QString::fromStdString((folder.path() / "dova").string()),
                   {QString::fromStdString((board / "mixtape.gtl").string()),
                    QString::fromStdString((board / "mixtape.txt").string())});
        ASSERT_TRUE(dova.waitForStarted(10000));
        // The report's picture comes after the first paint of the read board.
        const fs::path grabbed = report.string() + ".png";
        for (int t = 0; t < 600 && !fs::exists(grabbed); ++t) QTest::qWait(100);
        ASSERT_TRUE(fs::exists(grabbed)) << "no board picture within 60 s: " << dova.readAll().toStdString();
        ASSERT_TRUE(ReadViewRect());
        // Without a window manager keys go to the window under the pointer;
        // the cursor cross follows it into the start picture.
        const QImage before = Grab();
        MovePointer(view.center());
        start = SettledAfterChangeFrom(before, 3000);
    }
    void TearDown() override {
        if (dova.state() != QProcess::NotRunning) {
            dova.kill();
            dova.waitForFinished(5000);
        }
    }

    bool ReadViewRect() {
        QFile f(QString::fromStdString(report.string()));
        if (!f.open(QIODevice::ReadOnly)) return false;
        for (const QByteArray& text : f.readAll().split('\n')) {
            const QJsonObject line = QJsonDocument::fromJson(text).object();
            if (!line.contains(QStringLiteral("grab"))) continue;
            const QJsonArray v = line[QStringLiteral("view")].toArray();
            const QJsonArray s = line[QStringLiteral("visible")].toArray();
            view = QRect(v[0].toInt(), v[1].toInt(), s[0].toInt(), s[1].toInt());
            return !view.isEmpty();
        }
        return false;
    }
    void MovePointer(QPoint p) {
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}));
    }
    QImage Grab() const {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, view.x(), view.y(), view.width(), view.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // The view once it has left the picture and settled (at most wait_ms
    // for the change): a loaded program may take a while to take the input.
    QImage SettledAfterChangeFrom(const QImage& from, int wait_ms = 20000) const {
        for (int t = 0; t < wait_ms && Grab() == from; t += 100) QTest::qWait(100);
        return Settled();
    }
    // Whether the view comes to show the picture within 20 s.
    bool Becomes(const QImage& target) const {
        for (int t = 0; t < 200; ++t) {
            if (Settled() == target) return true;
            QTest::qWait(100);
        }
        return false;
    }
    // The view once two grabs 200 ms apart agree (at most 5 s).
    QImage Settled() const {
        QImage last = Grab();
        for (int t = 0; t < 25; ++t) {
            QTest::qWait(200);
            QImage now = Grab();
            if (now == last) return now;
            last = std::move(now);
        }
        return last;
    }

    dova::platform::temp_folder folder = dova::test::make_test_folder();
    fs::path report;
    QProcess dova;
    QRect view;
    QImage start;
};

// The held key's events go to the program's window explicitly (thirty
// repeats, a second's worth), independent of the server's repeat timing.
TEST_F(BoardInputOnX11, FHeldForASecondCyclesTheDrawModeOnce) {
    dova::test::x11_keys keys;
    ASSERT_TRUE(keys.ok()) << keys.error();
    ASSERT_TRUE(keys.hold(keys.window_under_pointer(), keys.keycode(keysym_f), repeats_in_a_second));
    const QImage once = SettledAfterChangeFrom(start);
    once.save(screenshot("board_input_f_held.png"));
    EXPECT_NE(once, start) << "the held key did not change the draw mode";
    // Two more steps of the three-mode cycle bring the start picture back
    // only if the held key made exactly one step (or four, ...).
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("300"), QStringLiteral("f"),
                         QStringLiteral("f")}));
    EXPECT_TRUE(Becomes(start)) << "F held for a second stepped the draw mode more than once";
}

TEST_F(BoardInputOnX11, HomeAfterAWheelStepGivesTheStartPictureAgain) {
    start.save(screenshot("board_input_start.png"));
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("4")}));
    const QImage zoomed = SettledAfterChangeFrom(start);
    zoomed.save(screenshot("board_input_wheel.png"));
    EXPECT_NE(zoomed, start) << "the wheel step did not zoom";
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Home")}));
    EXPECT_TRUE(Becomes(start)) << "Home did not give the start picture again";
    Settled().save(screenshot("board_input_home.png"));
}

TEST_F(BoardInputOnX11, ARightDragOf200PixelsShiftsThePictureBy200) {
    const QPoint from = view.center() - QPoint(pan_px / 2, 0);
    MovePointer(from);
    ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("3")}));
    for (int step = 1; step <= 10; ++step) {
        QTest::qWait(30);
        MovePointer(from + QPoint(step * pan_px / 10, 0));
    }
    ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("3")}));
    const QImage panned = SettledAfterChangeFrom(start);
    panned.save(screenshot("board_input_pan.png"));
    const shifted_difference d = compare_shifted(start, panned, pan_px);
    std::printf("pan: %ld of %ld inked overlapping pixels differ\n", d.differing, d.inked);
    EXPECT_GT(d.inked, 10000);
    EXPECT_LE(d.share(), max_edge_share);
    // Not a picture that was already alike shifted or not.
    EXPECT_GT(compare_shifted(start, panned, 0).share(), d.share());
}

}  // namespace

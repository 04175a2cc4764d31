/*
 * Checks that a window's outer frame, margins included, is stored under a name in a settings file
 * and applied again to another window. A restore with nothing stored writes the current frame
 * instead, and an empty stored rectangle is ignored. The fixture ties the settings to a file in a
 * test folder that does not exist at first, and the tests compare stored values with frameGeometry
 * of windows really on screen.
 */
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "services/window_pos.h"
#include "test_support.h"

namespace {

// The stored right and bottom lie one past the last pixel, while QRect takes inclusive corners,
// hence the -1: left 100 and right 400 give a width of 300. A missing side becomes -99999, so the
// comparison fails instead of reading an empty optional.
QRect stored(CIni& ini, const std::string& name) {
    auto get = [&](const char* side) {
        const auto v = ini.Lookup("all_win_pos", name + side);
        return v ? std::stoi(*v) : -99999;
    };
    return QRect(QPoint(get("_L"), get("_T")), QPoint(get("_R") - 1, get("_B") - 1));
}

// Waits until the window is on screen, since the frame margins may not be known before that.
void show_at(QWidget& w, const QRect& geometry) {
    w.setGeometry(geometry);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
}

// A settings file in a test folder, not there yet.
struct settings_fixture {
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    CIni ini;
    settings_fixture() { ini.Load(file()); }
    std::filesystem::path file() const { return folder.path() / "env_dova.ini"; }
};

TEST(WindowPos, FirstRestoreStoresTheFrameAndLeavesTheWindow) {
    settings_fixture f;
    CIni& ini = f.ini;
    QWidget w;
    show_at(w, QRect(120, 90, 300, 200));
    const QRect frame = w.frameGeometry();
    RestoreWindowPos(w, "CTestDlg", ini);
    EXPECT_EQ(w.frameGeometry(), frame);
    EXPECT_EQ(stored(ini, "CTestDlg"), frame);
    // A second object reads the file again, which shows that the restore reached the disk and not
    // just the settings in memory.
    CIni reread;
    reread.Load(f.file());
    EXPECT_EQ(stored(reread, "CTestDlg"), frame);
}

TEST(WindowPos, SaveThenRestoreOnANewWindowRoundTrips) {
    settings_fixture f;
    CIni& ini = f.ini;
    QWidget first;
    show_at(first, QRect(100, 100, 300, 200));
    first.move(260, 170);
    first.resize(333, 222);
    QCoreApplication::processEvents();
    ASSERT_NE(first.frameGeometry(), first.geometry());  // the frame margins count
    SaveWindowPos(first, "CTestDlg", ini);
    EXPECT_EQ(stored(ini, "CTestDlg"), first.frameGeometry());

    QWidget second;
    show_at(second, QRect(10, 10, 100, 80));
    RestoreWindowPos(second, "CTestDlg", ini);
    QCoreApplication::processEvents();
    EXPECT_EQ(second.frameGeometry(), first.frameGeometry());
    EXPECT_EQ(second.size(), QSize(333, 222));
}

TEST(WindowPos, AnEmptyStoredRectangleLeavesTheWindow) {
    settings_fixture f;
    CIni& ini = f.ini;
    // Left and right are both 50, so the width is 0; top and bottom are not stored.
    for (const char* side : {"_L", "_R"}) ini.WriteInt("all_win_pos", std::string("CTestDlg") + side, 50);
    QWidget w;
    show_at(w, QRect(120, 90, 300, 200));
    const QRect frame = w.frameGeometry();
    RestoreWindowPos(w, "CTestDlg", ini);
    EXPECT_EQ(w.frameGeometry(), frame);
}

}  // namespace

// Real X key events: run under xvfb-run with the xcb platform.
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

#include "test_dialogs.h"
#include "ui/dlg_base.h"
#include "ui/vk_map.h"
#include "ui_test_support.h"

namespace {

constexpr int vk_shift = 16;
constexpr int vk_numlock = 144;

// Records the virtual-key code of every key press the filter offers.
class key_log_dialog : public ui::dlg_base {
public:
    using dlg_base::dlg_base;
    std::vector<int> presses;

    bool pre_translate(QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int vk = tracker_.on_press(*static_cast<QKeyEvent*>(event));
            if (vk != vk_shift && vk != vk_numlock) presses.push_back(vk);
        } else if (event->type() == QEvent::KeyRelease) {
            tracker_.on_release(*static_cast<QKeyEvent*>(event));
        }
        return false;
    }

private:
    ui::vk_tracker tracker_;
};

void xdotool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    ASSERT_TRUE(p.waitForFinished(10000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

TEST(XvfbKeys, ShiftedDigitAndKeypadDigitReachTheFilterAsTheirKeys) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) GTEST_SKIP() << "xdotool missing";
    key_log_dialog dlg(dova::test::sample_dialog);
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    dlg.item(1001)->setFocus();  // the check box: typing changes nothing
    EXPECT_TRUE(ui::x_keycodes_in_use());

    xdotool({"key", "--delay", "50", "shift+1"});
    // The keypad's 1 key is named by its Num Lock off symbol: xdotool types
    // a symbol of another level by remapping a spare key code for a moment,
    // which the program may read after the mapping is back.
    xdotool({"key", "Num_Lock"});
    xdotool({"key", "KP_End"});
    xdotool({"key", "Num_Lock"});
    xdotool({"key", "KP_End"});  // Num Lock off: the End key
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.presses.size() >= 3; }, 5000));
    EXPECT_EQ(dlg.presses, (std::vector<int>{'1', 97, 35}));
    dova::test::save_screenshot(dlg, "xvfb_keys");
}

}  // namespace

#pragma once

// The offscreen main window with the tools attached as the start-up
// attaches them, driven by mouse events on the board view, for the window
// tests of the tools.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>

#include <filesystem>

#include "services/main_settings.h"
#include "shell/view/image_view.h"
#include "shell/window/main_window.h"
#include "tools/tool_manager.h"
#include "view_mouse.h"

namespace dova::test {

inline constexpr int32_t screen_side = 1024;

inline void save_screenshot(QWidget& widget, const char* name) {
    const std::filesystem::path path = std::filesystem::path(DOVA_SCREENSHOTS_DIR) / name;
    std::filesystem::create_directories(path.parent_path());
    EXPECT_TRUE(widget.grab().save(QString::fromStdString(path.string())));
}

// The main window over a boardcore table with the tools attached as the
// start-up attaches them, shown offscreen.
class draw_window {
public:
    draw_window(const BoardcoreExportTable& core, void* work) : dlg_({&core, 230}), manager_(core, settings_) {
        dlg_.SetWork(work);
        dlg_.board_view()->SetScreenSide(screen_side);
        manager_.attach(dlg_, dlg_.Overlays());
        dlg_.AttachTools(&manager_);
        dlg_.resize(1000, 700);
        dlg_.SetWindowReady(true);
        dlg_.LayoutAll();
        dlg_.show();
        QApplication::processEvents();
    }

    CdovaDlg& dlg() { return dlg_; }
    tools::tool_manager& tools() { return manager_; }
    void command(int32_t id) { manager_.activate_tool_for(id); }

    void move(QPoint p) { move_over_view(dlg_.board_view(), p); }
    void click(QPoint p, Qt::MouseButton button = Qt::LeftButton) { click_on_view(dlg_.board_view(), p, button); }

private:
    main_settings settings_;
    CdovaDlg dlg_;
    tools::tool_manager manager_;
};

}  // namespace dova::test

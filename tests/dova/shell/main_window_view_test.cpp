// The main window hosting the board view: the redraw sequence through the
// tool manager, view_ready, and the floating panels that follow a move.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QWidget>

#include <string>
#include <vector>

#include "fake_boardcore.h"
#include "recording_tool_host.h"
#include "services/main_settings.h"
#include "shell/view/board_redraw.h"
#include "shell/window/floating_panels.h"
#include "shell/view/image_view.h"
#include "shell/window/main_window.h"
#include "tools/tool_manager.h"

namespace {

using dova::test::fake_boardcore;
using X = boardcore_export;

// Wires a window, a tool manager and a recording overlay over one fake table. Members are
// destroyed in reverse order, so the manager goes before the overlay and window it is attached to,
// and the table goes after them all.
class MainWindowViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake.reset();
        dova::test::fill_boardcore_table(table);
        dlg.SetWork(&work_token);
        // The link is made in both directions: the manager learns its window and overlay here, and
        // the window its manager in the next call.
        manager.attach(dlg, overlay);
        dlg.AttachTools(&manager);
    }
    // Keeps the clear and draw calls in their logged order. The opening bracket in "_draw("
    // matters: without it calls such as _drawHome would match too.
    std::vector<std::string> board_calls() const {
        std::vector<std::string> out;
        for (const std::string& l : fake.log())
            if (l.rfind("_clearImage", 0) == 0 || l.rfind("_draw(", 0) == 0) out.push_back(l);
        return out;
    }

    fake_boardcore& fake = fake_boardcore::instance();
    BoardcoreExportTable table;
    main_settings settings;
    int work_token = 0;
    CdovaDlg dlg{{&table, 230}};
    dova::test::recording_overlay overlay;
    dova::tools::tool_manager manager{table, settings};
};

TEST_F(MainWindowViewTest, TheViewTakesControl1011AndTheRedrawWaitsForViewReady) {
    ASSERT_NE(dlg.board_view(), nullptr);
    EXPECT_EQ(dlg.findChild<CImageView*>(QStringLiteral("id_1011")), dlg.board_view());
    EXPECT_TRUE(dlg.board_view()->hasMouseTracking());

    // A redraw asked for while the view is not ready must leave no board call at all, not a
    // cleared image without a drawing.
    dlg.board_view()->view_ready = false;
    // Comes back as the second argument of _draw in the log line expected below.
    manager.draw_mode = 2;
    manager.RedrawBoard();
    EXPECT_TRUE(board_calls().empty());

    dlg.board_view()->view_ready = true;
    fake.clear_log();
    manager.RedrawBoard();
    EXPECT_EQ(board_calls(), (std::vector<std::string>{"_clearImage(ptr)", "_draw(ptr,2,null)"}));
    // The redraw also composes the view from boardcore's image (a hidden
    // view when its picture is read).
    dlg.board_view()->screen_image();
    const std::vector<std::string>& log = fake.log();
    // The search for _getBmpPtr starts at the draw, so an image fetched before it does not count.
    // Without a draw both searches end at log.end() and the check fails.
    const auto drawn = std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("_draw(", 0) == 0; });
    EXPECT_NE(std::find_if(drawn, log.end(), [](const std::string& l) { return l.rfind("_getBmpPtr", 0) == 0; }),
              log.end());

    // Parts-colour mode hands _draw the callback, its pass counter reset.
    manager.see_through = true;
    // Any value but 0 would do: it makes the reset visible.
    dlg.board_view()->picture().pass_counter = 5;
    manager.RedrawBoard();
    const auto args = fake.last_args<X::_draw>();
    ASSERT_TRUE(args.has_value());
    EXPECT_EQ(std::get<2>(*args), &PartColourDrawCallback);
    EXPECT_EQ(dlg.board_view()->picture().pass_counter, 0);
}

TEST(FloatingPanels, StackAboveTheMainWindowsBottomLeft) {
    const QRect main(100, 50, 1200, 800);  // bottom edge at 850
    struct row {
        const char* name;
        floating_panel_sizes sizes;
        floating_panel_places places;
    };
    // Places are worked out upwards from the bottom edge: 850 - 30 - 100 = 720 for go-to-XY, then
    // 720 - 30 - 80 = 610 for line width, both 40 in from the left. A missing go-to-XY panel still
    // leaves its gap, so line width alone lands at 850 - 30 - 30 - 80 = 710.
    const row rows[] = {
        {"go-to-XY and line width", {QSize(300, 100), QSize(250, 80), std::nullopt},
         {QPoint(140, 720), QPoint(140, 610), std::nullopt}},
        {"all three", {QSize(300, 100), QSize(250, 80), QSize(200, 60)},
         {QPoint(140, 720), QPoint(140, 610), QPoint(100, 580)}},
        {"line width alone", {std::nullopt, QSize(250, 80), std::nullopt}, {std::nullopt, QPoint(140, 710), std::nullopt}},
        {"none", {}, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const floating_panel_places got = FloatingPanelPlaces(main, r.sizes);
        // A panel without a size must get no place either, so the optionals are compared whole.
        EXPECT_EQ(got.goto_xy, r.places.goto_xy);
        EXPECT_EQ(got.line_width, r.places.line_width);
        EXPECT_EQ(got.add_text, r.places.add_text);
    }
}

TEST_F(MainWindowViewTest, MovingTheWindowPlacesTheShownPanelsByTheirFrames) {
    QWidget goto_xy, line_width, hidden_text;
    goto_xy.resize(300, 100);
    line_width.resize(250, 80);
    goto_xy.show();
    line_width.show();
    // The places in this list are fixed: go-to-XY, line width, added text. The third widget is
    // never shown, and a move of the window must not bring it up.
    dlg.FloatingPanels() = {&goto_xy, &line_width, &hidden_text};
    dlg.setGeometry(200, 150, 1000, 700);
    dlg.show();
    // The position differs from the one set above, so a move really happens; its event is
    // delivered by processEvents at the latest.
    dlg.move(240, 160);
    QApplication::processEvents();
    const QRect m = dlg.frameGeometry();
    const QRect g = goto_xy.frameGeometry();
    const QRect l = line_width.frameGeometry();
    EXPECT_EQ(g.left(), m.left() + 40);
    EXPECT_EQ(l.left(), m.left() + 40);
    // QRect::bottom() is one less than top plus height, so 1 is added on both sides to compare
    // true edges. Frames are used, so title bars and borders count as part of the panels.
    EXPECT_EQ(g.bottom() + 1, m.bottom() + 1 - 30);
    EXPECT_EQ(l.bottom() + 1, g.top() - 30);
    EXPECT_EQ(g.size(), goto_xy.frameGeometry().size());
    EXPECT_FALSE(hidden_text.isVisible());
}

}  // namespace

// The check mode of the control points on a real X server: Page Down puts
// the X pointer on the next point, as the server itself reports it.
// Runs under xvfb-run.
#include "pads_from_image_road.h"

#include <QCursor>
#include <QGuiApplication>

#include <chrono>
#include <regex>

#include "process/process.h"

namespace dova::test {
namespace {

// The pointer as xdotool reads it from the server; nothing when it cannot.
std::optional<QPoint> server_pointer() {
    platform::process_options options;
    options.capture_output = true;
    options.time_limit = std::chrono::seconds(10);
    const auto r = platform::run_program("xdotool", {"getmouselocation"}, options);
    std::smatch m;
    if (!r.started || r.exit_code != 0 || !std::regex_search(r.output, m, std::regex(R"(x:(\d+) y:(\d+))")))
        return std::nullopt;
    return QPoint(std::stoi(m[1]), std::stoi(m[2]));
}

class PadsFromImageOnX11 : public PadsFromImageRoad {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs an X server";
        PadsFromImageRoad::SetUp();
    }
};

TEST_F(PadsFromImageOnX11, PageDownInTheCheckModePutsThePointerOnTheNextPoint) {
    open_picture();
    click(*window(), CDialog_GetPadsFromImage::id_corners);
    for (auto [i, k] : {std::pair{0, 0}, {3, 0}, {3, 3}, {0, 3}}) click_board(grid_point(i, k), Qt::NoModifier);
    click(*window(), CDialog_GetPadsFromImage::id_perimeter);
    click(*window(), CDialog_GetPadsFromImage::id_all_points);
    const std::vector<geo_point>& points = window()->state().points.perimeter;
    ASSERT_EQ(points.size(), 16u);
    click(*window(), CDialog_GetPadsFromImage::id_check);
    for (std::size_t n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        key_release(Qt::Key_PageDown);
        ASSERT_EQ(window()->state().current_point, int(n));
        const QPoint expected = dlg.board_view()->mapToGlobal(view_point(points[n]));
        EXPECT_EQ(QCursor::pos(), expected);
        const std::optional<QPoint> server = server_pointer();
        ASSERT_TRUE(server) << "xdotool could not read the pointer";
        EXPECT_EQ(*server, expected);
    }
}

}  // namespace
}  // namespace dova::test

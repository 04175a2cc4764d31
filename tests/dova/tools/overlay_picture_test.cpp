// The tools' figures in real pixels: an inverting painter over a board-like
// picture, as the view draws them. After any run of events the screen must
// equal a fresh repaint of the same state: every figure the tools drew on
// the way was erased again. The pictures go to the screenshots folder.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <filesystem>
#include <functional>

#include "selection_fixture.h"

namespace dova::test {
namespace {

using tools::tool_id;

// Draws each figure by inverting the pixels under it; lines leave out their
// end pixel, so closed figures touch each corner once.
class image_overlay final : public tools::overlay_surface {
public:
    explicit image_overlay(QImage& image) : image_(image) {}

    void DrawRubberLine(device_point a, device_point b) override { lines({a, b}); }
    void DrawRubberRect(device_point a, device_point b) override {
        lines({a, {b.x, a.y}, b, {a.x, b.y}, a});
    }
    void DrawCursorCross(device_point p) override { cross(p, 12); }
    void DrawSmallCross(device_point p) override { cross(p, 4); }
    void DrawSnapMarker(device_point p) override {
        lines({{p.x - 5, p.y - 5}, {p.x + 5, p.y - 5}, {p.x + 5, p.y + 5}, {p.x - 5, p.y + 5}, {p.x - 5, p.y - 5}});
    }

private:
    void cross(device_point p, int arm) {
        lines({{p.x - arm, p.y}, {p.x + arm, p.y}});
        lines({{p.x, p.y - arm}, {p.x, p.y + arm}});
    }
    void lines(std::initializer_list<device_point> points) {
        QPainter painter(&image_);
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        QPen pen(Qt::white, 0);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        const device_point* previous = nullptr;
        for (const device_point& p : points) {
            if (previous) painter.drawLine(previous->x, previous->y, p.x, p.y);
            previous = &p;
        }
    }
    QImage& image_;
};

QImage board_picture() {
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(QColor(20, 40, 70));
    QPainter p(&image);
    p.setBrush(QColor(200, 160, 40));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(128, 128), 6, 6);
    p.drawEllipse(QPoint(192, 160), 6, 6);
    p.drawRect(140, 200, 40, 20);
    return image;
}

// Runs the events over the board picture, then compares the screen with a
// fresh repaint and saves it.
class overlay_picture : public selection_fixture {
protected:
    overlay_picture() {
        selection().flashes = 2;
        selection().box = std::array<double, 4>{1.0, 1.0, 1.5, 1.25};
        manager.attach(host, screen_overlay);
        host.on_call = [this](const std::string& line) {
            if (line == "PaintBoardView()") screen = board;
        };
    }

    void check(const std::string& name, const std::function<void()>& events) {
        manager.Redraw();
        events();
        const QImage shown = screen;
        manager.Redraw();
        EXPECT_EQ(shown, screen);
        EXPECT_NE(shown, board);
        const std::filesystem::path folder = DOVA_SCREENSHOTS_DIR;
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(shown.save(QString::fromStdString((folder / ("tools_" + name + ".png")).string())));
    }

    const QImage board = board_picture();
    QImage screen = board;
    image_overlay screen_overlay{screen};
};

TEST_F(overlay_picture, select_drag) {
    check("select_drag", [&] {
        move(300, 250);
        press(300, 250);
        for (int i = 0; i < 8; ++i) move(290 - 20 * i, 240 - 15 * i);
    });
}

TEST_F(overlay_picture, move_placing_with_the_lock) {
    check("move_placing_locked", [&] {
        manager.activate_tool_for(50002);
        right_click(300, 250);
        for (int i = 0; i < 5; ++i) move(200 + 13 * i, 150 + 5 * i);
        key(' ');
        move(260, 230);
        release(260, 230);
        move(270, 100);
    });
}

TEST_F(overlay_picture, mirror_placing) {
    check("mirror_placing", [&] {
        manager.activate_tool_for(50005);
        right_click(300, 250);
        move(250, 180);
        key(' ');
        move(240, 170);
    });
}

TEST_F(overlay_picture, measuring_point_to_point) {
    check("measure_point_to_point", [&] {
        manager.activate_tool_for(60029);
        release(128, 128);
        move(180, 150);
        release(192, 160);
        release(60, 250);
        key(' ');
        move(150, 260);
    });
}

}  // namespace
}  // namespace dova::test

// Independent check: gerbv reads the written files and images the same
// board as a direct drawing of the shapes.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <filesystem>
#include <vector>

#include "gerber_writer/gerber_writer.h"
#include "image_compare.h"
#include "list_builder.h"
#include "test_support.h"

namespace polycalc {
namespace {

namespace fs = std::filesystem;
using dova::test::render_window;
using test::list_builder;
using test::point_vertex;

constexpr double pi = 3.14159265358979323846;

// Draws list shapes in board inches onto an image laid out like the window
// (y up), dark in black and clear in white.
class direct_drawing {
public:
    explicit direct_drawing(const render_window& w) : image_(w.width_px, w.height_px, QImage::Format_RGB32) {
        image_.fill(Qt::white);
        painter_.begin(&image_);
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setTransform(QTransform(w.dpi, 0, 0, -w.dpi, -w.origin_x * w.dpi, w.height_px + w.origin_y * w.dpi));
    }

    QImage finish() {
        painter_.end();
        return image_;
    }

    void fill(bool dark, const QPainterPath& path) {
        painter_.setPen(Qt::NoPen);
        painter_.setBrush(dark ? Qt::black : Qt::white);
        painter_.drawPath(path);
    }

    void stroke(bool dark, const QPainterPath& path, double width, Qt::PenCapStyle cap = Qt::RoundCap) {
        QPen pen(dark ? Qt::black : Qt::white);
        pen.setWidthF(width);
        pen.setCapStyle(cap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter_.setPen(pen);
        painter_.setBrush(Qt::NoBrush);
        painter_.drawPath(path);
    }

    void disc(bool dark, double x, double y, double d) {
        QPainterPath p;
        p.addEllipse(QPointF(x, y), d / 2, d / 2);
        fill(dark, p);
    }

    // Arc from a to b degrees (counter-clockwise when b > a) as a polyline.
    static void arc_to(QPainterPath& p, double cx, double cy, double r, double a, double b, bool move_first) {
        const int steps = std::max(8, static_cast<int>(std::abs(b - a)));
        for (int k = 0; k <= steps; ++k) {
            const double t = (a + (b - a) * k / steps) * pi / 180;
            const QPointF q(cx + r * std::cos(t), cy + r * std::sin(t));
            if (k == 0 && move_first)
                p.moveTo(q);
            else
                p.lineTo(q);
        }
    }

private:
    QImage image_;
    QPainter painter_;
};

QPainterPath polygon_path(const std::vector<geo_point>& pts) {
    QPainterPath p;
    p.moveTo(pts[0].x, pts[0].y);
    for (size_t k = 1; k < pts.size(); ++k) p.lineTo(pts[k].x, pts[k].y);
    p.closeSubpath();
    return p;
}

// Away from edges, gerbv and the direct drawing may disagree on this share
// of the pixels inked in either picture (they agree on every one today; a
// picture shifted by 3 px differs on 0.5 to 1 %). Counted against the
// window, a drawing mostly wrong would hide in the empty space around it.
constexpr double max_differing_share = 0.001;

dova::test::image_difference compare_with_gerbv(const fs::path& file, const render_window& window,
                                                const QImage& direct) {
    const fs::path png = file.parent_path() / "gerbv.png";
    std::string error;
    EXPECT_TRUE(dova::test::render_with_gerbv(file, window, png, &error)) << error;
    const QImage rendered(QString::fromStdString(png.string()));
    return dova::test::compare_masks(dova::test::mask_of(rendered, qRgb(255, 255, 255)),
                                     dova::test::mask_of(direct, qRgb(255, 255, 255)));
}

TEST(gerber_image, gerbv_images_dark_clear_regions_and_arcs_as_drawn) {
    const render_window window{200, 0, 0, 540, 540};  // 2.7 inch square
    list_builder b;
    direct_drawing d(window);

    const std::vector<geo_point> plate{{0.2, 0.2}, {1.8, 0.2}, {1.8, 1.2}, {0.2, 1.2}};
    b.polygon(1, plate);
    d.fill(true, polygon_path(plate));

    b.round(-2, 0.6, 0.7, 0.4);
    d.disc(false, 0.6, 0.7, 0.4);
    b.round(3, 0.6, 0.7, 0.2);
    d.disc(true, 0.6, 0.7, 0.2);

    b.arc(-4, {0.06, 1.3, 0.7, 0.6, 30, 300});
    QPainterPath clear_arc;
    direct_drawing::arc_to(clear_arc, 1.3, 0.7, 0.3, 30, 300, true);
    d.stroke(false, clear_arc, 0.06);

    b.line(5, {0.2, 1.5}, {1.8, 1.7}, 0.08);
    QPainterPath line;
    line.moveTo(0.2, 1.5);
    line.lineTo(1.8, 1.7);
    d.stroke(true, line, 0.08);

    // A slot-ended outline: two straight edges and a half circle.
    b.arc_polygon(6, {point_vertex(0.3, 1.9), point_vertex(0.9, 1.9), {0, 0.9, 2.1, 0.4, -90, 90},
                      point_vertex(0.3, 2.3)});
    QPainterPath slot;
    slot.moveTo(0.3, 1.9);
    slot.lineTo(0.9, 1.9);
    direct_drawing::arc_to(slot, 0.9, 2.1, 0.2, -90, 90, false);
    slot.lineTo(0.3, 2.3);
    slot.closeSubpath();
    d.fill(true, slot);

    b.arc(7, {0.05, 1.6, 2.1, 0.5, 0, 270});
    QPainterPath arc;
    direct_drawing::arc_to(arc, 1.6, 2.1, 0.25, 0, 270, true);
    d.stroke(true, arc, 0.05);

    b.line(8, {1.2, 2.5}, {1.6, 2.5}, 0.1);  // obround flash
    QPainterPath slot_flash;
    slot_flash.moveTo(1.2, 2.5);
    slot_flash.lineTo(1.6, 2.5);
    d.stroke(true, slot_flash, 0.1);

    b.rect(9, 2.0, 0.3, 2.3, 0.6);  // rectangle flash
    d.fill(true, polygon_path({{2.0, 0.3}, {2.3, 0.3}, {2.3, 0.6}, {2.0, 0.6}}));

    b.arc_polyline(10, {point_vertex(2.0, 1.0, 0.04), point_vertex(2.4, 1.0, 0.04), {0.04, 2.4, 1.3, 0.6, -90, 90},
                        point_vertex(2.0, 1.6, 0.04)});
    QPainterPath poly;
    poly.moveTo(2.0, 1.0);
    poly.lineTo(2.4, 1.0);
    direct_drawing::arc_to(poly, 2.4, 1.3, 0.3, -90, 90, false);
    poly.lineTo(2.0, 1.6);
    d.stroke(true, poly, 0.04);

    auto folder = dova::test::make_test_folder();
    const fs::path file = folder.path() / "board.gbr";
    gerber_options o;
    o.int_digits = 2;
    o.dec_digits = 5;
    o.oblong_lines = true;
    ASSERT_EQ(write_gerber_file(b.list, file.string(), "board", o), gerber_status::written);

    const auto diff = compare_with_gerbv(file, window, d.finish());
    ASSERT_TRUE(diff.same_size);
    ASSERT_GT(diff.inked, 50000);
    EXPECT_LE(diff.share(), max_differing_share) << diff.differing << " of " << diff.inked << " inked pixels";
}

// A 100 mm square board in millimetres with 2.4 digits: a reader must find
// it 100 mm wide, which takes a third integer digit.
TEST(gerber_image, hundred_millimetre_board_is_placed_right) {
    constexpr double mm = 1 / 25.4;
    const render_window window{100, -0.1, -0.1, 420, 420};
    list_builder b;
    b.polygon(1, {{0, 0}, {100 * mm, 0}, {100 * mm, 100 * mm}, {0, 100 * mm}});
    b.round(-2, 95 * mm, 95 * mm, 4 * mm);
    b.round(-3, 5 * mm, 5 * mm, 4 * mm);

    direct_drawing d(window);
    d.fill(true, polygon_path({{0, 0}, {100 * mm, 0}, {100 * mm, 100 * mm}, {0, 100 * mm}}));
    d.disc(false, 95 * mm, 95 * mm, 4 * mm);
    d.disc(false, 5 * mm, 5 * mm, 4 * mm);

    auto folder = dova::test::make_test_folder();
    const fs::path file = folder.path() / "board.gbr";
    gerber_options o;
    o.metric = true;
    o.int_digits = 2;
    o.dec_digits = 4;
    ASSERT_EQ(write_gerber_file(b.list, file.string(), "board", o), gerber_status::written);
    const std::string text = dova::platform::read_file(file).value_or("");
    EXPECT_EQ(text.substr(0, 13), "%FSTAX34Y34*%");
    EXPECT_NE(text.find("X0950000Y0950000D03*"), std::string::npos);

    const QImage direct = d.finish();
    const auto diff = compare_with_gerbv(file, window, direct);
    ASSERT_TRUE(diff.same_size);
    ASSERT_GT(diff.inked, 50000);
    EXPECT_LE(diff.share(), max_differing_share) << diff.differing << " of " << diff.inked << " inked pixels";

    // The inked extent of gerbv's image is the board: 10 px margin, 393.7 px.
    const QImage rendered(QString::fromStdString((folder.path() / "gerbv.png").string()));
    const auto ink = dova::test::mask_of(rendered, qRgb(255, 255, 255));
    int x0 = ink.width, x1 = -1, y0 = ink.height, y1 = -1;
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x)
            if (ink.at(x, y)) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    EXPECT_NEAR(x0, 10, 1.5);
    EXPECT_NEAR(x1 - x0 + 1, 393.7, 2);
    EXPECT_NEAR(y1 - y0 + 1, 393.7, 2);
    EXPECT_NEAR(y1, 420 - 10, 2);
}

}  // namespace
}  // namespace polycalc

// Host drawing against an independent render: each copper layer of a real
// board handed to callbacks that paint with QPainter, against gerbv's render
// of the same file over the same window. Edge pixels are left out; at most
// 1 % of the inked pixels may differ.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "document/work/pcb_work.h"
#include "fs/fs.h"
#include "image_compare.h"
#include "test_support.h"

using namespace dova::boardcore;

namespace {

// Fits one window round each copper layer and feeds it to both renders, so that equal pixel
// positions mean equal board positions. draw_via_host hands shapes in inches to the paint
// functions, which map them into a QImage; render_with_gerbv gets the same window and writes a
// PNG, and both images become masks to compare. The callbacks take no context argument, so they
// reach the window and painter through globals, which must be set before the draw call.
constexpr int32_t gerber_type = 1;
constexpr int canvas_px = 1200;
constexpr double max_differing_share = 0.01;

dova::test::render_window window;
QPainter* painter = nullptr;

// Image rows count downwards while board y grows upwards, so y is flipped: at 400 dpi, origin (0,
// 0) and height 1200, the point (1, 1) lands on pixel (400, 800).
QPointF to_pixel(double x, double y) {
    return {(x - window.origin_x) * window.dpi, window.height_px - (y - window.origin_y) * window.dpi};
}
void paint_circle(double x, double y, double d) {
    const double r = d / 2 * window.dpi;
    painter->drawEllipse(to_pixel(x, y), r, r);
}
void paint_line(double x1, double y1, double x2, double y2, double w) {
    // A stroke below one pixel is raised to one: 0.001 in at 400 dpi would be 0.4 px.
    QPen pen(Qt::white, std::max(w * window.dpi, 1.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter->setPen(pen);
    painter->drawLine(to_pixel(x1, y1), to_pixel(x2, y2));
    // A pen left set would outline the next circle or polygon and widen it by half the stroke.
    painter->setPen(Qt::NoPen);
}
void paint_polygon(const geo_point* p, int32_t n) {
    QPolygonF poly;
    for (int32_t i = 0; i < n; ++i) poly << to_pixel(p[i].x, p[i].y);
    painter->drawPolygon(poly, Qt::WindingFill);
}

TEST(HostDrawingGerbv, CopperLayersMatchGerbv) {
    const auto board = dova::test::fixture("gerber/boards/clockblock");
    for (const char* name : {"clockblock-F_Cu.gbr", "clockblock-B_Cu.gbr"}) {
        SCOPED_TRACE(name);
        auto w = pcb_work::init_detached();
        const std::u16string path = (board / name).u16string();
        ASSERT_EQ(w->read_file(path.c_str(), nullptr, gerber_type, nullptr), 1);
        for (const layer_ptr& l : w->layers) l->visible = 0;
        gbr_layer& copper = *w->layers.back();
        copper.visible = 1;
        const geo_rect b = copper.get_bounds();
        // For bounds of 2 x 1 in the margin is 0.1 in, the longer side 2.2 in and the scale
        // floor(1200 / 2.2) = 545 dpi.
        const double m = std::max(0.02, std::max(b.x2 - b.x1, b.y2 - b.y1) * 0.05);
        window.dpi = std::floor(canvas_px / std::max(b.x2 - b.x1 + 2 * m, b.y2 - b.y1 + 2 * m));
        // Snapped down to a whole pixel: -0.1 in at 545 dpi is -54.5 px and becomes -55. The
        // margin absorbs the shift of less than a pixel.
        window.origin_x = std::floor((b.x1 - m) * window.dpi) / window.dpi;
        window.origin_y = std::floor((b.y1 - m) * window.dpi) / window.dpi;
        window.width_px = window.height_px = canvas_px;

        QImage ours(canvas_px, canvas_px, QImage::Format_RGB32);
        ours.fill(Qt::black);
        QPainter p(&ours);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        painter = &p;
        pcb_work::host_draw_callbacks cb;
        cb.circle = paint_circle;
        cb.line = paint_line;
        cb.polygon = paint_polygon;
        // The result counts hidden layers too, hence layer_count() with one layer shown.
        EXPECT_EQ(w->draw_via_host(cb), w->layer_count());
        p.end();
        painter = nullptr;

        const dova::platform::temp_folder folder;
        ASSERT_TRUE(folder.ok());
        const auto png = folder.path() / "gerbv.png";
        std::string error;
        ASSERT_TRUE(dova::test::render_with_gerbv(board / name, window, png, &error)) << error;
        const QImage theirs(QString::fromStdString(png.string()));
        const dova::test::image_difference d = dova::test::compare_masks(
            dova::test::mask_of(ours, qRgb(0, 0, 0)), dova::test::mask_of(theirs, qRgb(255, 255, 255)));
        EXPECT_TRUE(d.same_size);
        std::printf("%s: %g dpi, %ld inked, %ld differ (%.3f %%)\n", name, window.dpi, d.inked, d.differing,
                    100 * d.share());
        EXPECT_LE(d.share(), max_differing_share) << d.differing << " of " << d.inked << " inked pixels differ";
    }
}

}  // namespace

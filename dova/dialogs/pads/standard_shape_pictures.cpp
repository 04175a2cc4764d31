/*
 * Draws the standard shapes from their coordinate lists, as list pictures, page pictures with
 * frame and letters, and thumbnails. The drawing routines share one list drawer that scales
 * picture units to pixels and handles both polylines and arcs. The table is loaded once for the
 * program, and its list pictures are made right after it in the same order.
 */
#include "dialogs/pads/standard_shape_pictures.h"

#include <QPainter>

#include <cmath>
#include <memory>

#include "text/text.h"
#include "ui/gdi_dc.h"
#include "ui/seams.h"

namespace {

// Where picture units land: truncated value times scale plus these.
constexpr int page_x_offset = 3;
constexpr int page_y_offset = 10;
constexpr int outline_offset = 2;
// The picture of a shape list is this part of the drawn canvas.
constexpr int picture_left = 10;
constexpr int picture_top = 49;
constexpr int outline_pen_width = 3;  // [px]

// The offset is added before the fraction is cut off: 11 at scale 0.8 with offset 3 is 11.8 and
// lands on 11.
int px(int32_t v, double scale, int offset) { return static_cast<int>(std::trunc(v * scale + offset)); }

void draw_lists(gdi::dc& dc, const std::vector<std::vector<int32_t>>& lists, double scale, int ox, int oy) {
    for (const std::vector<int32_t>& v : lists) {
        // A list led by -1 with the arc's count of values is an arc given by four coordinate
        // pairs; other lists are polylines of x, y pairs.
        if (v.size() == shape_arc_values && v[0] == -1) {
            dc.Arc(px(v[1], scale, ox), px(v[2], scale, oy), px(v[3], scale, ox), px(v[4], scale, oy),
                   px(v[5], scale, ox), px(v[6], scale, oy), px(v[7], scale, ox), px(v[8], scale, oy));
            continue;
        }
        if (v.size() < 2) continue;
        dc.MoveTo(px(v[0], scale, ox), px(v[1], scale, oy));
        // A last value without a partner is ignored.
        for (std::size_t i = 2; i + 1 < v.size(); i += 2) dc.LineTo(px(v[i], scale, ox), px(v[i + 1], scale, oy));
    }
}

}  // namespace

void PaintStandardShapeInto(QPainter& painter, const StandardShape& shape, QRect place, QColor background) {
    // Room [px] round the drawn frame: its left and top offsets and the letters.
    constexpr int margin = 14;
    // A shape of 200 by 100 units gets a canvas of 174 by 94 pixels, and its frame ends at 162 and
    // 89, inside it.
    const QSize drawn(static_cast<int>(shape.width * standard_shape_scale) + margin,
                      static_cast<int>(shape.height * standard_shape_scale) + margin);
    auto canvas = std::make_shared<gdi::bitmap>(QImage(drawn, QImage::Format_RGB32));
    canvas->image.fill(background);
    gdi::dc dc(canvas);
    DrawStandardShape(dc, shape, true, standard_shape_scale);
    // The whole drawing is scaled as an image, so lines and letters shrink with it. 174 by 94
    // fitted into 100 by 100 becomes 100 by 54, set at the top left of the place and not centred.
    const QSize fitted = drawn.scaled(place.size(), Qt::KeepAspectRatio);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(place.topLeft(), fitted), dc.image());
    painter.restore();
}

QImage StandardShapePicture(const StandardShape& shape) {
    auto canvas = std::make_shared<gdi::bitmap>(QImage(shape.width, shape.height, QImage::Format_RGB32));
    canvas->image.fill(Qt::white);
    gdi::dc dc(canvas);
    const M_USR_GDI_LIB::gdi_handle pen = dc.create_pen({0, outline_pen_width, 0x000000});
    const M_USR_GDI_LIB::gdi_handle old = dc.select(pen);
    DrawStandardShape(dc, shape, false, standard_shape_scale);
    // The earlier pen goes back in before the canvas is copied from, so the wide pen is no longer
    // selected when drawing is over.
    dc.select(old);
    // A canvas smaller than the picture leaves the rest white.
    QImage picture(standard_shape_picture_width, standard_shape_picture_height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawImage(QPoint(0, 0), dc.image(),
                      QRect(picture_left, picture_top, standard_shape_picture_width, standard_shape_picture_height));
    return picture;
}

void DrawStandardShape(gdi::dc& dc, const StandardShape& shape, bool with_frame, double s,
                       standard_shape_letters* letters) {
    draw_lists(dc, shape.outline, s, page_x_offset, page_y_offset);
    // Without the frame the letters are not looked at either, so the caller's flags stay
    // unchanged.
    if (!with_frame) return;
    // The right and bottom edges follow the scale, while the left and top edges stay at 4 and 11.
    const int right = static_cast<int>(std::trunc(shape.width * s + 2));
    const int bottom = static_cast<int>(std::trunc(shape.height * s + 9));
    dc.MoveTo(4, 11);
    dc.LineTo(right, 11);
    dc.LineTo(right, bottom);
    dc.LineTo(4, bottom);
    dc.LineTo(4, 11);
    draw_lists(dc, shape.markings, s, page_x_offset, page_y_offset);
    for (const StandardShapeLabel& l : shape.labels) {
        dc.TextOut(px(l.x, s, page_x_offset), px(l.y, s, page_y_offset),
                   dova::platform::gbk_to_utf16(std::string(1, l.letter)));
        if (!letters) continue;
        switch (l.letter) {
        case 'w': letters->w = true; break;
        case 'h': letters->h = true; break;
        case 'x': letters->x = true; break;
        case 'y': letters->y = true; break;
        case 'a': letters->a = true; break;
        case 'b': letters->b = true; break;
        default: break;
        }
    }
}

void DrawStandardShapeOutline(gdi::dc& dc, const StandardShapeTable& table, int kind, double scale) {
    if (kind < 0 || static_cast<std::size_t>(kind) >= table.by_position.size()) return;
    draw_lists(dc, table.by_position[static_cast<std::size_t>(kind)].outline, scale, outline_offset, outline_offset);
}

void standard_shape_set::Load(const std::filesystem::path& shape_file, const std::filesystem::path& order_file) {
    // A table that is still empty after a load is read again at the next call; a filled one is
    // kept.
    if (!table.empty()) return;
    table.Load(shape_file, order_file);
    pictures.clear();
    // Picture i belongs to entry i of the table, so the two must keep the same order.
    for (const StandardShape& s : table.entries) pictures.push_back(StandardShapePicture(s));
}

const standard_shape_set& LoadStandardShapes(const std::filesystem::path& shape_file,
                                             const std::filesystem::path& order_file) {
    // One object serves all callers, so the returned reference stays valid. Once the table is
    // filled, the paths of later calls have no effect.
    static standard_shape_set shapes;
    shapes.Load(shape_file, order_file);
    return shapes;
}

std::vector<QImage> StandardShapeThumbnails(const StandardShapeTable& table) {
    constexpr int thumbnail_width = 85, thumbnail_height = 60;
    std::vector<QImage> pictures;
    // Position 0 is skipped; a table with no positions never enters the loop.
    for (std::size_t k = 1; k < table.by_position.size(); ++k) {
        gdi::dc dc(std::make_shared<gdi::bitmap>(QImage(thumbnail_width, thumbnail_height, QImage::Format_RGB32)));
        // A new QImage has undefined pixels, so the background must be filled before drawing.
        dc.FillRect(QRect(0, 0, thumbnail_width, thumbnail_height), dc.stock_object(0));
        DrawStandardShapeOutline(dc, table, static_cast<int>(k), standard_shape_thumbnail_scale);
        // The copy has its own pixels and does not depend on the canvas, which goes away with dc.
        pictures.push_back(dc.image().copy());
    }
    return pictures;
}

int32_t FindStandardShapeRowOrTell(const StandardShapeTable& table, int32_t kind) {
    const int32_t row = FindStandardShapeRow(table, kind);
    // The box only informs: the negative row is still returned, and the caller must check it
    // before using it as an index.
    if (row < 0) ui::current_message_box().show(nullptr, QString(), QStringLiteral("error Bgetshapeinitindex"), ui::box_buttons::ok);
    return row;
}

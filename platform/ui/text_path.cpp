#include "text_path.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainterPath>
#include <cmath>

#include "gdi_objects.h"

namespace gdi {
namespace {

using M_USR_GDI_LIB::path_point;
using M_USR_GDI_LIB::TextPath;

path_point pixel(double x, double y) {
    return {static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))};
}

void add(TextPath& path, uint8_t type, path_point p) {
    path.types.push_back(type);
    path.points.push_back(p);
}

// Marks the figure that began at `start` closed. Qt ends a straight-edged
// figure with a line back to its start, which the figure's first point
// already is; a figure ending in a curve keeps its end point.
void close_figure(TextPath& path, std::size_t start) {
    if (path.points.size() <= start) return;
    const std::size_t last = path.points.size() - 1;
    const path_point a = path.points[start];
    const path_point b = path.points[last];
    if (last > start + 1 && path.types[last] == M_USR_GDI_LIB::path_line_to && a.x == b.x && a.y == b.y) {
        path.types.pop_back();
        path.points.pop_back();
    }
    path.types.back() |= M_USR_GDI_LIB::path_close_figure;
}

}  // namespace

bool qt_text_path_maker::Build(TextPath& path, std::u16string_view text, std::u16string_view face) const {
    path.Free();
    QFont font(face_for(std::u16string(face)));
    font.setPixelSize(text_path_pixel_size);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setWeight(QFont::Normal);
    const QString line = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    const QFontMetricsF metrics(font);
    QPainterPath glyphs;
    glyphs.addText(QPointF(0.0, metrics.ascent()), font, line);

    // The cell the opaque background fills comes first, as one figure.
    const path_point cell = pixel(metrics.horizontalAdvance(line), metrics.height());
    add(path, M_USR_GDI_LIB::path_move_to, {0, 0});
    add(path, M_USR_GDI_LIB::path_line_to, {cell.x, 0});
    add(path, M_USR_GDI_LIB::path_line_to, {cell.x, cell.y});
    add(path, M_USR_GDI_LIB::path_line_to | M_USR_GDI_LIB::path_close_figure, {0, cell.y});

    std::size_t figure = path.points.size();
    for (int i = 0; i < glyphs.elementCount(); ++i) {
        const QPainterPath::Element e = glyphs.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            if (figure < path.points.size()) close_figure(path, figure);
            figure = path.points.size();
            add(path, M_USR_GDI_LIB::path_move_to, pixel(e.x, e.y));
            break;
        case QPainterPath::LineToElement:
            add(path, M_USR_GDI_LIB::path_line_to, pixel(e.x, e.y));
            break;
        case QPainterPath::CurveToElement:
        case QPainterPath::CurveToDataElement:
            add(path, M_USR_GDI_LIB::path_bezier_to, pixel(e.x, e.y));
            break;
        }
    }
    if (figure < path.points.size()) close_figure(path, figure);

    // Larger y higher on the glyph: mirror the glyphs about the cell's middle
    // (halved in integers, toward zero); the cell stays as it is.
    const int32_t middle = (path.points[2].y + path.points[0].y) / 2;
    for (std::size_t i = 4; i < path.points.size(); ++i) path.points[i].y = 2 * middle - path.points[i].y;
    return path.count() != 0;
}

std::vector<std::u16string> qt_text_path_maker::FaceNames() const {
    std::vector<std::u16string> names;
    for (const QString& family : QFontDatabase::families()) names.push_back(family.toStdU16String());
    return names;
}

}  // namespace gdi

/*
 * Turns the program's numeric pen, brush and font requests into the Qt objects the device context
 * paints with, and makes the bitmaps it paints into. Translation happens once, in the
 * constructors. Style numbers without a match fall back to a plain choice rather than failing.
 * Font requests are partly measured: a first size is set, Qt's metrics are read, and the size or
 * stretch is corrected from them.
 */
#include "ui/gdi_objects.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace gdi {

namespace {

// Line styles of a pen request (low four bits).
Qt::PenStyle line_style(uint32_t style) {
    // Higher bits are masked off because extended pens keep their type, cap and join there.
    switch (style & 0xF) {
    case 0: return Qt::SolidLine;
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    case 7: return Qt::CustomDashLine;
    default: return Qt::SolidLine;
    }
}

// Thin pens draw one pixel wide with flat ends, so a line leaves out its
// end pixel as the program's line drawing expects; wider pens are round.
void shape_pen(QPen& p, int width) {
    // Width 0 and negative widths count as thin too. A cosmetic pen stays one pixel wide under any
    // painter scaling.
    if (width <= 1) {
        p.setWidth(1);
        p.setCosmetic(true);
        p.setCapStyle(Qt::FlatCap);
        p.setJoinStyle(Qt::MiterJoin);
    } else {
        p.setWidth(width);
        p.setCapStyle(Qt::RoundCap);
        p.setJoinStyle(Qt::RoundJoin);
    }
}

constexpr uint32_t geometric_pen = 0x00010000;
// Masks and values for the end and join bits of an extended pen's style. A value not listed here
// means round.
constexpr uint32_t cap_mask = 0x00000F00, cap_square = 0x00000100, cap_flat = 0x00000200;
constexpr uint32_t join_mask = 0x0000F000, join_bevel = 0x00001000, join_miter = 0x00002000;

constexpr int default_font_px = 16;  // a font request without a height

}  // namespace

// Red sits in the lowest byte: 0x336699 gives red 153, green 102, blue 51. The top byte is
// ignored.
QColor colour_of(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

pen::pen(const M_USR_GDI_LIB::pen_desc& d) : qt_(colour_of(d.colour)) {
    qt_.setStyle(line_style(static_cast<uint32_t>(d.style)));
    shape_pen(qt_, d.width);
}

pen::pen(const M_USR_GDI_LIB::ext_pen_desc& d) : qt_(colour_of(d.brush.colour)) {
    const Qt::PenStyle s = line_style(d.style);
    qt_.setStyle(d.brush.style == 1 ? Qt::NoPen : s);
    // Only a geometric pen may be wide; without that bit a requested width of 5 still draws one
    // pixel.
    if (!(d.style & geometric_pen) || d.width <= 1) {
        shape_pen(qt_, 1);
    } else {
        qt_.setWidth(static_cast<int>(d.width));
        const uint32_t cap = d.style & cap_mask;
        qt_.setCapStyle(cap == cap_flat ? Qt::FlatCap : cap == cap_square ? Qt::SquareCap : Qt::RoundCap);
        const uint32_t join = d.style & join_mask;
        qt_.setJoinStyle(join == join_miter ? Qt::MiterJoin : join == join_bevel ? Qt::BevelJoin : Qt::RoundJoin);
    }
    if (s == Qt::CustomDashLine) {
        // Dash lengths are in device pixels; Qt counts in pen widths.
        const double unit = std::max(1, qt_.width());
        QList<qreal> pattern;
        // With a pen 2 wide, dashes of 8 and 4 pixels become 4 and 2. Lengths shorter than the
        // pen's width are raised to 1, one full pen width.
        for (uint32_t len : d.dashes) pattern.push_back(std::max(1.0, len / unit));
        // Qt expects dashes and gaps in pairs, so an odd list repeats its last entry: 4, 2, 1
        // becomes 4, 2, 1, 1.
        if (pattern.size() % 2) pattern.push_back(pattern.back());
        if (pattern.isEmpty()) qt_.setStyle(Qt::SolidLine);
        else qt_.setDashPattern(pattern);
    }
}

brush::brush(const M_USR_GDI_LIB::brush_desc& d) {
    switch (d.style) {
    case 0: qt_ = QBrush(colour_of(d.colour)); break;
    case 2: {
        static constexpr Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                     Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // A hatch number of 6 or more falls back to a solid fill.
        qt_ = QBrush(colour_of(d.colour), d.hatch < 6 ? hatches[d.hatch] : Qt::SolidPattern);
        break;
    }
    default: qt_ = QBrush(Qt::NoBrush); break;
    }
}

// Replaces the usual Windows dialog faces and Arial with fonts common on Linux, ignoring case; the
// prefix test also catches "MS Shell Dlg 2". Other names pass unchanged, leaving Qt to find a
// substitute if one is not installed.
QString face_for(const std::u16string& face) {
    const QString name = QString::fromStdU16String(face);
    if (name.isEmpty() || name.compare(u"MS Sans Serif", Qt::CaseInsensitive) == 0 ||
        name.startsWith(u"MS Shell Dlg", Qt::CaseInsensitive) || name.compare(u"System", Qt::CaseInsensitive) == 0)
        return QStringLiteral("DejaVu Sans");
    if (name.compare(u"Arial", Qt::CaseInsensitive) == 0) return QStringLiteral("Liberation Sans");
    return name;
}

// The escapement is in tenths of a degree, so 900 is a quarter turn.
font::font(const M_USR_GDI_LIB::font_desc& d) : angle_(d.escapement / 10.0) {
    qt_.setFamily(face_for(d.face));
    qt_.setStyleStrategy(QFont::PreferDefault);
    if (d.height < 0) {
        // A negative height gives the em size directly: -11 means 11 pixels.
        qt_.setPixelSize(-d.height);
    } else if (d.height > 0) {
        // A positive height is the whole cell (ascent + descent): scale the
        // em size so the font's line height comes out at that value.
        qt_.setPixelSize(d.height);
        const int cell = QFontMetrics(qt_).height();
        // If a request for 16 measures 19 high at 16 pixels, the size becomes 16 × 16 / 19,
        // rounded to 13.
        if (cell > 0) qt_.setPixelSize(std::max(1, static_cast<int>(std::lround(double(d.height) * d.height / cell))));
    } else {
        qt_.setPixelSize(default_font_px);
    }
    // Zero or less means no preference and gives normal weight; others are held to Qt's range.
    qt_.setWeight(QFont::Weight(d.weight <= 0 ? 400 : std::clamp(d.weight, 1, 1000)));
    qt_.setItalic(d.italic != 0);
    qt_.setUnderline(d.underline != 0);
    qt_.setStrikeOut(d.strike_out != 0);
    if (d.width > 0) {
        // Measured after size, weight and slant are set, since they affect the average width. A
        // wanted width of 6 against an average of 8 gives a stretch of 75 percent. Width 0 keeps
        // the font's natural proportions.
        const int average = QFontMetrics(qt_).averageCharWidth();
        if (average > 0) qt_.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * d.width / average)), 1, 4000));
    }
}

// Sizes below 1 are raised to 1, because a QImage without pixels is null and cannot be painted on.
// A new QImage holds undefined pixels, hence the white fill.
std::shared_ptr<bitmap> make_bitmap(int width, int height) {
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    image.fill(Qt::white);
    return std::make_shared<bitmap>(std::move(image));
}

}  // namespace gdi

/*
 * Turns texts into strokes in logical units and either paints them or hands them to a callback.
 * Painting takes the size as given and places the lower-left corner of the ink. The fitting calls
 * lay the text out twice: first at a reference size to measure its ink, then at the size derived
 * from that width, before the strokes are centred, turned, mirrored and moved to the position. A
 * font without records yields no strokes on either route.
 */
#include "stroke_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "dynlib/dynlib.h"
#include "fs/fs.h"
#include "pixel_arcs.h"

namespace dova::paint {

namespace {

constexpr double no_turn_deg = 1e-5;
constexpr double min_text_size = 1e-10;
constexpr int32_t reference_size_value = 60;  // k = 15: the text's width for fitting

using stroke = std::vector<geo_point>;

// Lays the text out at a size value, strokes in logical units; the last
// result of the layout.
int layout(const stroke_font& font, const char* text, int32_t size_value, std::vector<stroke>& out) {
    stroke_layout l(font, text, size_value);
    std::vector<stroke_point> pts;
    int got;
    // A negative result ends the loop just as 0 does. The strokes gathered so far stay in out, and
    // only the return value tells the two apart.
    while ((got = l.next(pts)) > 0) {
        stroke s(pts.size());
        for (std::size_t i = 0; i < pts.size(); ++i)
            s[i] = {pts[i].x / layout_units_per_logical, pts[i].y / layout_units_per_logical};
        out.push_back(std::move(s));
    }
    return got;
}

// Width of the text's ink in layout units at the reference size.
double reference_width(const stroke_font& font, const char* text) {
    stroke_layout l(font, text, reference_size_value);
    std::vector<stroke_point> pts;
    // The bounds start crossed, so a text without ink leaves hi below lo and yields 0.
    int64_t lo = std::numeric_limits<int64_t>::max(), hi = std::numeric_limits<int64_t>::min();
    while (l.next(pts) > 0)
        for (const stroke_point& p : pts) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
    return hi >= lo ? static_cast<double>(hi - lo) : 0.0;
}

// Strokes of a fitted text, centred and placed; false when nothing fits.
bool fitted_strokes(const stroke_font& font, const char* text, double size, geo_point position, double angle,
                    int32_t mirror, std::vector<stroke>& strokes, int& result) {
    const double n = static_cast<double>(std::strlen(text));
    result = layout(font, text, stroke_size_value(size), strokes);
    // The centre comes from the byte count and the size, not from the measured ink: 3 bytes at
    // size 12 give (12, 4).
    const geo_point c{(n + 1) * size * 0.25, size / 3};
    for (stroke& s : strokes) {
        for (geo_point& p : s) p = {p.x - c.x, p.y - c.y};
        if (std::fabs(angle) > no_turn_deg) rotate_point_array(s.data(), static_cast<int32_t>(s.size()), angle);
        // Mirroring after the turn flips the text about the horizontal line through the position.
        for (geo_point& p : s) p = {p.x + position.x, (mirror == 1 ? -p.y : p.y) + position.y};
    }
    return true;
}

}  // namespace

// Later calls get the same font whatever folder they pass, and a file missing at the first call is
// not tried again. A failed path conversion also ends in an empty font, so there is an object to
// return.
const stroke_font& shared_stroke_font(const char* folder) {
    static std::once_flag once;
    static std::unique_ptr<stroke_font> font;
    std::call_once(once, [folder] {
        std::filesystem::path dir;
        try {
            dir = folder ? platform::path_from_gbk(folder) : platform::program_folder();
            font = std::make_unique<stroke_font>(stroke_font::from_file(dir / "strokefont.so"));
        } catch (...) {
            font = std::make_unique<stroke_font>();
        }
    });
    return *font;
}

void draw_stroke_text(draw_object& o, const stroke_font& font, const char* text, geo_point position, double size,
                      double angle, int32_t mirror) {
    if (!text || !*text) return;
    std::vector<stroke> strokes;
    layout(font, text, stroke_size_value(size), strokes);
    if (strokes.empty()) return;
    geo_point lo{std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    for (const stroke& s : strokes)
        for (const geo_point& p : s) lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    for (stroke& s : strokes) {
        const auto n = static_cast<int32_t>(s.size());
        for (geo_point& p : s) p = {p.x - lo.x, p.y - lo.y};
        if (std::fabs(angle) > no_turn_deg) rotate_point_array(s.data(), n, angle);
        // The buffer is filled anew for each stroke, because paint_solidLineC turns its points
        // into int32 pairs in place.
        geo_point* q = grow_points(o, n);
        for (int32_t i = 0; i < n; ++i) {
            const double y = mirror == 1 ? -s[i].y : s[i].y;
            q[i] = to_pixels(o.view, s[i].x + position.x, y + position.y);
        }
        paint_solidLineC(*o.raster, o.canvas, q, n, 0);
    }
}

void draw_text_record(draw_object& o, const text_record* r, const char* folder) {
    if (!r || !r->text || !*r->text) return;
    // Negated so that NaN is refused too. char_width is only checked here; the drawn size is the
    // height alone.
    if (!(r->height >= min_text_size) || !(r->char_width >= min_text_size)) return;
    draw_stroke_text(o, shared_stroke_font(folder), r->text, {r->x, r->y}, r->height, r->angle, 0);
}

int stroke_text_lines(const stroke_font& font, const char* text, double a, geo_point position, double b,
                      double angle, int32_t mirror, stroke_lines_callback callback) {
    if (!text || !*text || !callback) return 0;
    const double w = reference_width(font, text);
    if (w <= 0) return 0;  // no ink to fit: nothing is reported
    // The wider the reference ink, the smaller the size: 4 bytes, a smaller side of 100 and w =
    // 3000 give 1.92 / 0.03 = 64.
    const double size = static_cast<double>(std::strlen(text)) * std::min(a, b) * 0.0006 * 8 / (w / 100000);
    if (!std::isfinite(size)) return 0;
    std::vector<stroke> strokes;
    int result = 0;
    fitted_strokes(font, text, size, position, angle, mirror, strokes, result);
    // The count is in points, two doubles each. The strokes are local, so a callback that needs
    // the points later must copy them.
    for (const stroke& s : strokes)
        callback(reinterpret_cast<const double*>(s.data()), static_cast<int32_t>(s.size()), size / 10);
    return result;
}

int stroke_text_segments(const stroke_font& font, const char* text, double a, geo_point position, double b,
                         stroke_segments_callback callback) {
    if (!text || !*text || !callback) return 0;
    const double angle = b > a ? 90 : 0;
    const double w = reference_width(font, text);
    if (w <= 0) return 0;
    // Unlike in stroke_text_lines, the byte count does not enter: a smaller side of 100 and w =
    // 3000 give 0.6 / 0.03 = 20.
    const double size = std::min(a, b) * 0.0006 * 10 / (w / 100000);
    if (!std::isfinite(size)) return 0;
    std::vector<stroke> strokes;
    int result = 0;
    fitted_strokes(font, text, size, position, angle, 0, strokes, result);
    const auto width = static_cast<float>(size / 10);
    // A stroke of 4 points is reported as 3 segments, a single point as none.
    for (const stroke& s : strokes)
        for (std::size_t i = 0; i + 1 < s.size(); ++i)
            callback(static_cast<float>(s[i].x), static_cast<float>(s[i].y), static_cast<float>(s[i + 1].x),
                     static_cast<float>(s[i + 1].y), width);
    return result;
}

}  // namespace dova::paint

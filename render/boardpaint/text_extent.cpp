/*
 * Measures how much room a text takes when its outline is scaled into a record's box. FreeType
 * walks each glyph's outline and calls back into a sink, which shifts the points by the pen and
 * flattens curves into contours. The measuring step then centres these contours, turns them,
 * divides them by one common factor and takes their bounds. Library and face are opened anew for
 * each outline, and a failure to open them ends as an empty outline and so as an all-zero extent.
 */
#include "text_extent.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "pixel_arcs.h"
#include "text/text.h"

namespace dova::paint {

namespace {

constexpr const char* sans_face_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr FT_F26Dot6 face_points_26_6 = 60 * 64;
constexpr FT_UInt screen_dpi = 96;
constexpr std::size_t max_text_bytes = 1024;  // longer texts are cut here
constexpr double min_text_size = 1e-10;
constexpr double no_turn_deg = 1e-5;
// Enlarges the divisor, so the tighter direction fills 1 / 1.05, about 95 %, of the box.
constexpr double fit_margin = 1.05;
constexpr double flat_enough_px = 0.25;  // curve pieces flatter than this become chords
// Bounds the halving: one curve becomes at most 2^8 = 256 chords.
constexpr int max_curve_depth = 8;

struct library_deleter {
    void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};
struct face_deleter {
    void operator()(FT_Face f) const { FT_Done_Face(f); }
};

// Contours of one glyph collected from FreeType's outline walk, offset by
// the pen.
struct outline_sink {
    std::vector<text_contour>* contours;
    geo_point pen;
    // End of the previous piece. The outline callbacks pass no start point, so curves begin here.
    geo_point last;

    // FreeType gives 26.6 fixed point, 64 units to the pixel: 96 becomes 1.5.
    geo_point at(const FT_Vector* v) const { return {pen.x + v->x / 64.0, pen.y + v->y / 64.0}; }
    void add(geo_point p) {
        contours->back().push_back(p);
        last = p;
    }
    // Halves the curve until each control point lies within flat_enough_px of its end on both
    // axes. Only p3 is added, as p0 is already in the contour, and the first half must go first to
    // keep the points in order. For x values 0, 0, 8, 8 the split point m is 4.
    void cubic(geo_point p0, geo_point p1, geo_point p2, geo_point p3, int depth) {
        const double d = std::max({std::fabs(p0.x - p1.x), std::fabs(p0.y - p1.y), std::fabs(p3.x - p2.x),
                                   std::fabs(p3.y - p2.y)});
        if (d < flat_enough_px || depth >= max_curve_depth) {
            add(p3);
            return;
        }
        auto mid = [](geo_point a, geo_point b) { return geo_point{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
        const geo_point a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3);
        const geo_point ab = mid(a, b), bc = mid(b, c), m = mid(ab, bc);
        cubic(p0, a, ab, m, depth + 1);
        cubic(m, bc, c, p3, depth + 1);
    }
};

// Opens the contour that add() appends to, so it has to come before the other callbacks. A nonzero
// return from any of them would stop FreeType's walk.
int move_to(const FT_Vector* to, void* user) {
    auto* s = static_cast<outline_sink*>(user);
    s->contours->emplace_back();
    s->add(s->at(to));
    return 0;
}
int line_to(const FT_Vector* to, void* user) {
    auto* s = static_cast<outline_sink*>(user);
    s->add(s->at(to));
    return 0;
}
// The cubic's control points lie two thirds of the way from each end to the quadratic's one: for x
// values 0, 3, 6 they are 2 and 4.
int conic_to(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* s = static_cast<outline_sink*>(user);
    const geo_point p0 = s->last, q = s->at(control), p3 = s->at(to);
    // The quadratic as a cubic.
    const geo_point p1{p0.x + 2.0 / 3 * (q.x - p0.x), p0.y + 2.0 / 3 * (q.y - p0.y)};
    const geo_point p2{p3.x + 2.0 / 3 * (q.x - p3.x), p3.y + 2.0 / 3 * (q.y - p3.y)};
    s->cubic(p0, p1, p2, p3, 0);
    return 0;
}
int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* s = static_cast<outline_sink*>(user);
    s->cubic(s->last, s->at(c1), s->at(c2), s->at(to), 0);
    return 0;
}

}  // namespace

std::vector<text_contour> text_outline(std::string_view text) {
    std::vector<text_contour> contours;
    FT_Library raw_library = nullptr;
    if (FT_Init_FreeType(&raw_library) != 0) return contours;
    std::unique_ptr<FT_LibraryRec_, library_deleter> library(raw_library);
    FT_Face raw_face = nullptr;
    if (FT_New_Face(library.get(), sans_face_path, 0, &raw_face) != 0) return contours;
    // Declared after the library so that it is destroyed first; FT_Done_FreeType releases the
    // library's faces as well.
    std::unique_ptr<FT_FaceRec_, face_deleter> face(raw_face);
    if (FT_Set_Char_Size(face.get(), 0, face_points_26_6, screen_dpi, screen_dpi) != 0) return contours;

    const std::u16string chars = platform::gbk_to_utf16(text.substr(0, std::min(text.size(), max_text_bytes)));
    // Zeroed shift and delta make FreeType pass the coordinates on unchanged.
    FT_Outline_Funcs funcs{};
    funcs.move_to = move_to;
    funcs.line_to = line_to;
    funcs.conic_to = conic_to;
    funcs.cubic_to = cubic_to;
    outline_sink sink{&contours, {0, 0}, {0, 0}};
    for (std::size_t i = 0; i < chars.size(); ++i) {
        char32_t code = chars[i];
        // Joins a surrogate pair and consumes its second unit: D83D DE00 becomes 1F600.
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < chars.size())
            code = 0x10000 + ((code - 0xD800) << 10) + (chars[++i] - 0xDC00);
        if (FT_Load_Char(face.get(), code, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        if (g->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Decompose(&g->outline, &funcs, &sink);
        // Also done for glyphs without contours, so a space still moves the pen.
        sink.pen.x += g->advance.x / 64.0;
    }
    return contours;
}

geo_rect measure_text_in_rect(const text_record* r) {
    geo_rect out{};
    if (!r || !r->text || !*r->text) return out;
    if (!(r->height >= min_text_size) || !(r->char_width >= min_text_size)) return out;
    const auto n = static_cast<double>(std::strlen(r->text));
    // 3 bytes of width 2 with gap 0.5 make 7. A negative gap can bring this to zero or below,
    // which the check below turns away.
    const double target_w = (n - 1) * r->gap + n * r->char_width;
    const double target_h = r->height;
    if (!(target_w > 0) || !(target_h > 0)) return out;  // nothing to fit into

    std::vector<text_contour> contours = text_outline(r->text);
    std::erase_if(contours, [](const text_contour& c) { return c.size() < 3; });
    if (contours.empty()) return out;
    geo_rect box = geo_rect_empty;
    for (const text_contour& c : contours)
        for (const geo_point& p : c)
            box = {std::min(box.x1, p.x), std::min(box.y1, p.y), std::max(box.x2, p.x), std::max(box.y2, p.y)};
    // The larger ratio wins, so both directions fit: a box of 210 x 80 for a target of 7 x 4 gives
    // max(30, 20) x 1.05 = 31.5.
    const double g = std::max((box.x2 - box.x1) / target_w, (box.y2 - box.y1) / target_h) * fit_margin;
    if (!(g > 0) || !std::isfinite(g)) return out;
    const geo_point centre{(box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2};
    // An angle near 360 counts as unturned, like one near 0.
    const bool turn = std::fabs(r->angle) > no_turn_deg && std::fabs(360 - r->angle) > no_turn_deg;
    bool first = true;
    for (text_contour& c : contours) {
        for (geo_point& p : c) p = {p.x - centre.x, p.y - centre.y};
        if (turn) rotate_point_array(c.data(), static_cast<int32_t>(c.size()), 360 - r->angle);
        for (geo_point& p : c) {
            p = {p.x / g, p.y / g};
            // The first point seeds the bounds; starting from the zeros in out would force the
            // origin into the extent.
            if (first) {
                out = {p.x, p.y, p.x, p.y};
                first = false;
            }
            out = {std::min(out.x1, p.x), std::min(out.y1, p.y), std::max(out.x2, p.x), std::max(out.y2, p.y)};
        }
    }
    return out;
}

}  // namespace dova::paint

/*
 * Converts text into polygon contours by asking a registered path maker for each line's glyph
 * path, flattening its curves and scaling the result to the requested height. Three services share
 * one routine but own separate builders, so a call to one leaves the others' results intact. The
 * records they return point into the builder and last until its next Build or Clear. A fourth
 * function gathers board outlines into one flat point list for boardcore. Nothing is drawn until a
 * path maker has been registered, and each service also refuses a font index outside the face
 * list.
 */
#include "text_outlines.h"

#include <algorithm>
#include <cmath>

#include "polygon_geometry.h"
#include "services/gbk_text.h"
#include "services/program_texts.h"

namespace dova::tools {
namespace {

using M_USR_GDI_LIB::path_point;

// Not owned. While it is null the face list stays empty and the services return null.
std::atomic<const M_USR_GDI_LIB::text_path_maker*> path_maker{nullptr};

struct face_list_store {
    std::mutex mutex;
    std::vector<font_face_entry> list;  // only grows while empty, so handed-out pointers stay valid
};

face_list_store& face_list() {
    static face_list_store store;
    return store;
}

float_point midpoint(float_point a, float_point b) { return {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f}; }

// The cast drops the fraction towards zero, so 2.9 becomes 2 and -1.7 becomes -1.
path_point truncated(float_point p) { return {static_cast<int32_t>(p.x), static_cast<int32_t>(p.y)}; }

float_point as_float(path_point p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

// Min y ascending, and at equal min y (within 1e-8) min x ascending.
constexpr double same_row_in = 1e-8;
bool comes_first(const geo_rect& a, const geo_rect& b) {
    if (std::abs(a.y1 - b.y1) < same_row_in) return a.x1 < b.x1;
    return a.y1 < b.y1;
}

// Touching edges count as inside, so a box contains itself.
bool box_contains(const geo_rect& outer, const geo_rect& inner) {
    return outer.x1 <= inner.x1 && outer.y1 <= inner.y1 && outer.x2 >= inner.x2 && outer.y2 >= inner.y2;
}

double clamped_height(double height) {
    // NaN falls to the smallest height rather than through the clamp.
    if (!(height >= outline_height_min)) return outline_height_min;
    return std::min(height, outline_height_max);
}

// The path's figures: curves flattened, a new figure after each close bit.
void split_figures(const M_USR_GDI_LIB::TextPath& path, std::vector<std::vector<path_point>>& figures) {
    figures.clear();
    figures.emplace_back();
    const std::size_t n = std::min(path.types.size(), path.points.size());
    for (std::size_t i = 0; i < n;) {
        const uint8_t type = path.types[i];
        if (type == M_USR_GDI_LIB::path_bezier_to) {
            if (i + 2 >= n) break;  // a curve cut short draws nothing
            std::vector<path_point>& figure = figures.back();
            // A curve needs a start point, which the path does not repeat. It is the figure's last
            // point, or the preceding path point when a close has just opened a new figure, or the
            // curve's own first control point at the very start of the path.
            const path_point from = !figure.empty() ? figure.back() : (i > 0 ? path.points[i - 1] : path.points[i]);
            FlattenCubicBezier(as_float(from), as_float(path.points[i]), as_float(path.points[i + 1]),
                               as_float(path.points[i + 2]), 0, figure);
            // A figure ending in a curve is closed on the curve's last point.
            const bool closes = (path.types[i + 2] & M_USR_GDI_LIB::path_close_figure) != 0;
            i += 3;
            if (closes) figures.emplace_back();
            continue;
        }
        figures.back().push_back(path.points[i]);
        if ((type & M_USR_GDI_LIB::path_close_figure) != 0) figures.emplace_back();
        ++i;
    }
}

// Each service has its own builder, made on first use.
text_outline_builder& text_builder() {
    static text_outline_builder b;
    return b;
}
text_outline_builder& board_builder() {
    static text_outline_builder b;
    return b;
}
text_outline_builder& dialog_builder() {
    static text_outline_builder b;
    return b;
}

// The font index is only checked against the face list; the face drawn is CurrentTextFontFace.
// Only the first string is read, and a null one counts as empty. The returned pointer belongs to
// the builder.
host_primitive* run_service(text_outline_builder& builder, bool append_lf, int32_t font_index, double height,
                            const char16_t* const* text, int32_t* out_count, bool filled) {
    // Cleared first so that each early return leaves a count of zero beside the null pointer.
    if (out_count != nullptr) *out_count = 0;
    int32_t faces = 0;
    GetFontFaceList(faces);
    if (font_index < 0 || font_index >= faces) return nullptr;
    const M_USR_GDI_LIB::text_path_maker* maker = path_maker.load();
    if (maker == nullptr) return nullptr;

    std::u16string copy = (text != nullptr && *text != nullptr) ? std::u16string(*text) : std::u16string();
    if (append_lf) copy.push_back(u'\n');
    // The lines are views into copy, which therefore has to outlive the Build call below.
    const std::vector<std::u16string_view> lines = SplitOutlineLines(copy);
    const std::u16string face = CurrentTextFontFace();
    std::lock_guard hold(builder.lock());
    std::span<host_primitive> entries = builder.Build(*maker, face, height, lines, filled, TextStrokeWidth().load());
    if (entries.empty()) return nullptr;
    if (out_count != nullptr) *out_count = static_cast<int32_t>(entries.size());
    return entries.data();
}

}  // namespace

void CollectFontFace(std::vector<font_face_entry>& list, std::u16string_view name) {
    // Names are compared after cutting, so two long names that differ only past the limit share
    // one entry.
    const std::u16string_view cut = name.substr(0, font_face_max_units);
    for (const font_face_entry& e : list) {
        const std::u16string_view held(e.data());
        if (held == cut) return;
    }
    // Zero-filled, so the units after the copied name end the string that the comparison above
    // reads from data().
    font_face_entry entry{};
    std::copy(cut.begin(), cut.end(), entry.begin());
    list.push_back(entry);
}

const font_face_entry* GetFontFaceList(int32_t& count) {
    face_list_store& store = face_list();
    std::lock_guard hold(store.mutex);
    // An empty list is tried again on each call, so a call made before a path maker is registered
    // does not fix the result at empty.
    if (store.list.empty()) {
        if (const M_USR_GDI_LIB::text_path_maker* maker = path_maker.load())
            for (const std::u16string& name : maker->FaceNames()) CollectFontFace(store.list, name);
    }
    count = static_cast<int32_t>(store.list.size());
    return store.list.empty() ? nullptr : store.list.data();
}

void SetTextPathMaker(const M_USR_GDI_LIB::text_path_maker* maker) { path_maker.store(maker); }

void FlattenCubicBezier(float_point p0, float_point p1, float_point p2, float_point p3, int depth,
                        std::vector<path_point>& contour) {
    constexpr float flat_enough_px = 2.0f;
    constexpr int deepest = 8;
    for (;;) {
        // The largest x or y distance from a control point to its neighbouring end serves as the
        // flatness measure. For (0,0) (0,8) (8,8) (8,0) it is 8, so the curve is halved, at (4,6).
        const float d = std::max({std::abs(p0.x - p1.x), std::abs(p0.y - p1.y), std::abs(p3.x - p2.x),
                                  std::abs(p3.y - p2.y)});
        if (d < flat_enough_px || depth >= deepest) {
            // Each flat piece writes both of its ends, so a point where two pieces meet appears
            // twice in the contour.
            contour.push_back(truncated(p0));
            contour.push_back(truncated(p3));
            return;
        }
        const float_point m01 = midpoint(p0, p1);
        const float_point m12 = midpoint(p1, p2);
        const float_point m23 = midpoint(p2, p3);
        const float_point m012 = midpoint(m01, m12);
        const float_point m123 = midpoint(m12, m23);
        const float_point mid = midpoint(m012, m123);
        // The first half is recursed into and the second handled by the loop, which keeps the
        // points in order along the curve. The depth limit allows at most 256 pieces from depth 0.
        FlattenCubicBezier(p0, m01, m012, mid, depth + 1, contour);
        p0 = mid;
        p1 = m123;
        p2 = m23;
        ++depth;
    }
}

std::span<host_primitive> text_outline_builder::Build(const M_USR_GDI_LIB::text_path_maker& maker,
                                                      std::u16string_view face, double height,
                                                      std::span<const std::u16string_view> lines, bool filled,
                                                      double stroke_width) {
    // Clear takes the same mutex again, and callers may already hold it, so it has to stay one
    // that a thread can lock repeatedly.
    std::lock_guard hold(mutex_);
    Clear();
    const double a = clamped_height(height);
    std::vector<std::vector<path_point>> figures;
    int64_t f = 0;
    for (const std::u16string_view line : lines) {
        // Counted before the line can be skipped, so an empty line still takes up its height.
        ++f;
        if (line.empty() || !maker.Build(path_, line, face)) continue;
        split_figures(path_, figures);
        // The first figure is the cell; its third point's y is the cell height.
        if (figures.front().size() < 3 || figures.front()[2].y <= 0) continue;
        const double o = figures.front()[2].y;
        // Maps path units to output units from this line's own cell height, so lines with
        // different cells come out at the same text height.
        const double u = outline_cell_scale * a / o;
        // Later lines move to smaller y by whole path units; the first line is already shifted by
        // one pitch.
        const double offset = static_cast<double>(static_cast<int64_t>(static_cast<double>(f) * o * outline_line_pitch));
        // Starts at 1 because figure 0 is the cell, not part of a glyph.
        for (std::size_t k = 1; k < figures.size(); ++k) {
            if (figures[k].size() < 3) continue;
            std::vector<geo_point>& contour = contours_.emplace_back();
            contour.reserve(figures[k].size());
            for (const path_point p : figures[k]) contour.push_back({p.x * u, (p.y - offset) * u});
            // The box carries its contour's index because the sort below reorders only the boxes.
            bounds_.push_back({PointsBoundingBox(contour), contours_.size() - 1});
        }
    }

    if (filled) {
        // An insertion sort with adjacent swaps. The tolerance in comes_first makes near-equal
        // rows intransitive, which std::sort does not permit but this loop handles with a definite
        // end.
        for (std::size_t i = 1; i < bounds_.size(); ++i)
            for (std::size_t j = i; j > 0 && comes_first(bounds_[j].box, bounds_[j - 1].box); --j)
                std::swap(bounds_[j], bounds_[j - 1]);
    }
    entries_.reserve(bounds_.size());
    for (std::size_t i = 0; i < bounds_.size(); ++i) {
        std::vector<geo_point>& contour = contours_[bounds_[i].contour];
        host_primitive e{};
        e.kind = filled ? outline_kind_filled : outline_kind_line;
        if (filled) {
            // Each earlier contour that encloses this one flips the sign. In a ring the outer
            // contour stays positive and the inner turns negative; a shape inside that hole is
            // flipped twice and is positive again. Only the first three points are tested, which
            // exist because shorter figures were dropped.
            for (std::size_t k = 0; k < i; ++k) {
                if (!box_contains(bounds_[k].box, bounds_[i].box)) continue;
                const std::vector<geo_point>& outer = contours_[bounds_[k].contour];
                if (PointInPolygon(contour[0], outer) && PointInPolygon(contour[1], outer) &&
                    PointInPolygon(contour[2], outer))
                    e.kind = -e.kind;
            }
        }
        // contours_ no longer grows at this stage, so the pointer holds until the next Clear.
        e.points = contour.data();
        e.count = static_cast<int32_t>(contour.size());
        e.size = stroke_width;
        entries_.push_back(e);
    }
    return entries_;
}

void text_outline_builder::Clear() {
    std::lock_guard hold(mutex_);
    entries_.clear();
    contours_.clear();
    bounds_.clear();
}

// A line feed in last position does not split: "a\nb\n" gives "a" and "b\n". Once the break limit
// is reached, the rest stays in one piece with its line feeds, and an empty text gives one empty
// line.
std::vector<std::u16string_view> SplitOutlineLines(std::u16string_view text) {
    std::vector<std::u16string_view> lines;
    std::size_t start = 0;
    int breaks = 0;
    for (std::size_t i = 0; i + 1 < text.size() && breaks < outline_max_line_breaks; ++i) {
        if (text[i] != u'\n') continue;
        lines.push_back(text.substr(start, i - start));
        start = i + 1;
        ++breaks;
    }
    lines.push_back(text.substr(start));
    return lines;
}

std::atomic<double>& TextStrokeWidth() {
    static std::atomic<double> width{0.0};
    return width;
}

host_primitive* TextOutlineService(int32_t font_index, double height, double, const char16_t* const* text, int32_t,
                                   int32_t* out_count, bool filled) {
    text_outline_builder& builder = text_builder();
    std::lock_guard hold(builder.lock());
    // The add-text list is emptied even when the index is refused.
    builder.Clear();
    return run_service(builder, false, font_index, height, text, out_count, filled);
}

host_primitive* BoardTextOutlineService(int32_t font_index, double height, double, const char16_t* const* text,
                                        int32_t, int32_t* out_count, bool filled) {
    return run_service(board_builder(), true, font_index, height, text, out_count, filled);
}

host_primitive* DialogTextOutlineService(int32_t font_index, double height, double, const char16_t* const* text,
                                         int32_t, int32_t* out_count, bool filled) {
    return run_service(dialog_builder(), true, font_index, height, text, out_count, filled);
}

// Returns a box, a separator, then each contour followed by a separator, and one more separator to
// finish; two contours of 4 points make 6 + 5 + 5 + 1 = 17 points. The list belongs to the calling
// thread and is overwritten by its next call.
const geo_point* TextOutlineCallback(double height, const char* const* texts, int32_t count) {
    thread_local std::vector<geo_point> list;
    thread_local std::vector<std::vector<geo_point>> kept;
    list.clear();
    kept.clear();
    // Any installed face will do: the face drawn is the add-text face.
    constexpr int32_t first_face = 0;
    constexpr double ignored_width = 1e-4;
    const double u = clamped_height(height);
    for (int32_t j = 0; texts != nullptr && j < count; ++j) {
        const std::u16string wide = texts[j] != nullptr ? GbkToWide(texts[j]) : std::u16string();
        const char16_t* text = texts[j] != nullptr ? wide.c_str() : nullptr;
        text_outline_builder& builder = board_builder();
        // Held until the contours are copied, since another thread's board text would clear the
        // records being read.
        std::lock_guard hold(builder.lock());
        int32_t n = 0;
        const host_primitive* entries = BoardTextOutlineService(first_face, u, ignored_width, &text, 1, &n, false);
        for (int32_t k = 0; entries != nullptr && k < n; ++k) {
            if (entries[k].kind != outline_kind_line) continue;
            // Copied out of the packed record before emplace_back binds
            // references: the record's pointer may sit at any address.
            const geo_point* points = entries[k].points;
            std::vector<geo_point>& contour = kept.emplace_back(points, points + entries[k].count);
            // Each string is outlined separately at the same place, so string j is lowered by j
            // text heights.
            for (geo_point& p : contour) p.y -= j * u;
        }
    }
    geo_rect box = geo_rect_empty;
    for (const std::vector<geo_point>& c : kept) {
        const geo_rect b = PointsBoundingBox(c);
        box = {std::min(box.x1, b.x1), std::min(box.y1, b.y1), std::max(box.x2, b.x2), std::max(box.y2, b.y2)};
    }
    // The box starts inverted and turns upright with the first contour merged, so it is still
    // inverted only when nothing was kept.
    if (box.x1 > box.x2) {
        // No outline: boardcore reads a leading separator as no text.
        list.push_back(outline_separator);
        return list.data();
    }
    list.insert(list.end(), {{box.x1, box.y1}, {box.x1, box.y2}, {box.x2, box.y2}, {box.x2, box.y1}, {box.x1, box.y1}});
    list.push_back(outline_separator);
    for (const std::vector<geo_point>& c : kept) {
        list.insert(list.end(), c.begin(), c.end());
        list.push_back(outline_separator);
    }
    list.push_back(outline_separator);
    return list.data();
}

text_outline_entry_points& TextOutlineEntryPoints() {
    static text_outline_entry_points points;
    return points;
}

// The maker is kept by address and must outlive every later outline call. It is stored before the
// entry points, so whoever loads one of them finds the maker in place.
void RegisterTextOutlineServices(const M_USR_GDI_LIB::text_path_maker& maker) {
    SetTextPathMaker(&maker);
    text_outline_entry_points& points = TextOutlineEntryPoints();
    points.face_list.store(&GetFontFaceList);
    points.text.store(&TextOutlineService);
    points.board.store(&BoardTextOutlineService);
    points.dialog.store(&DialogTextOutlineService);
}

}  // namespace dova::tools

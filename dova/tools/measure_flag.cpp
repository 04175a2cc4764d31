/*
 * Builds a dimension flag between two points. MeasureFlag::Build rejects non-finite input, writes
 * the base entries and markers, and lets choose_layout pick a transform that makes the measured
 * points level with the label above. DrawDimension then needs to handle that one position; its
 * polylines are turned back afterwards and published as entries that point into them. Letters come
 * from a replaceable label source through a one-label cache, and both the source slot and the
 * cache are shared by all flags.
 */
#include "tools/measure_flag.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>

#include "tools/plane_geometry.h"
#include "tools/polygon_geometry.h"
#include "tools/stroke_text_writer.h"
#include "tools/text_outlines.h"

namespace dova::tools {

namespace {

// Serves both to treat two coordinates as equal and to leave out line pieces too short to matter.
constexpr double equal_tolerance = 0.00001;  // [inches]
constexpr double entry_size = 0.000001;
// The stroke font's letters are written at this scale before the flag
// scales them to its text height.
constexpr int32_t stroke_reference_scale = 100;

// The transform that brings the flag into its normalised frame (measured
// points on a horizontal line, label above).
enum class turn { none, half, quarter_left, quarter_right, rotate };

struct frame {
    turn kind = turn::none;
    double angle = 0.0;  // for rotate [degrees]
};

// Used forwards on the measured points and the label; each case must stay the exact inverse of its
// partner in apply_inverse.
geo_point apply(const frame& f, geo_point p) {
    switch (f.kind) {
    case turn::none: return p;
    case turn::half: return {-p.x, -p.y};
    case turn::quarter_left: return {-p.y, p.x};   // label right of vertical points
    case turn::quarter_right: return {p.y, -p.x};  // label left of vertical points
    case turn::rotate: {
        geo_point q = p;
        RotatePoints(std::span<geo_point>(&q, 1), f.angle);
        return q;
    }
    }
    return p;
}

// Undoes apply in place. For quarter_left, (1, 2) became (-2, 1), and {p.y, -p.x} makes it (1, 2)
// again.
void apply_inverse(const frame& f, std::span<geo_point> points) {
    switch (f.kind) {
    case turn::none: return;
    case turn::half:
        for (geo_point& p : points) p = {-p.x, -p.y};
        return;
    case turn::quarter_left:
        for (geo_point& p : points) p = {p.y, -p.x};
        return;
    case turn::quarter_right:
        for (geo_point& p : points) p = {-p.y, p.x};
        return;
    case turn::rotate: RotatePoints(points, -f.angle); return;
    }
}

// The layout the label point asks for, with the normalising transform and
// which of the (left, right) points becomes the normalised left point A.
struct layout {
    int32_t kind = flag_layout_horizontal;
    frame transform;
    bool swap = false;  // A is the transform of the right point
    bool mirrored = false;
};

// The swap puts A at the smaller x. With the label right, an upper point (0, 2) and a lower one
// (0, 0) become (-2, 0) and (0, 0). Turned back, the text runs downwards; with the label left it
// runs upwards.
layout vertical(bool label_right, bool left_is_upper) {
    layout l{flag_layout_vertical, {label_right ? turn::quarter_left : turn::quarter_right, 0.0}, false, false};
    // Label right: A is the upper point; label left: the lower one.
    l.swap = label_right ? !left_is_upper : left_is_upper;
    return l;
}

// A label below needs a half turn to come out above. Points at x = 1 and 3 then lie at -1 and -3,
// so the right point becomes A, and the letters must be turned over to read upright.
layout horizontal(bool above) {
    if (above) return {flag_layout_horizontal, {turn::none, 0.0}, false, false};
    return {flag_layout_horizontal, {turn::half, 0.0}, true, true};
}

layout aligned(double angle, bool swap) { return {flag_layout_aligned, {turn::rotate, angle}, swap, swap}; }

// Expects p1 not to lie right of p2; Build orders them. Coincident points pass the first test and
// get the horizontal layout with length 0.
layout choose_layout(geo_point p1, geo_point p2, geo_point l) {
    if (std::fabs(p1.y - p2.y) < equal_tolerance) return horizontal(l.y > p1.y);
    if (std::fabs(p1.x - p2.x) < equal_tolerance) return vertical(l.x > p1.x, p1.y > p2.y);
    // The line rises to the right. Sectors right of and above it are measured at p2, those left
    // and below at p1; what no sector takes is aligned. For (0, 0) and (2, 2), u is 45: a label at
    // (2, 4) has t = 90, below 112.5, and gives the horizontal layout, while (0, 2) has t = 180
    // and gives the aligned one.
    if (p2.y > p1.y) {
        const double u = LineAngleDeg(p1, p2);
        const double t = LineAngleDeg(p2, l);
        const double m = LineAngleDeg(p1, l);
        if (t < 45.0 || t > 315.0 + u / 2.0) return vertical(true, false);
        if (t > 45.0 && t < 90.0 + u / 2.0) return horizontal(true);
        if (m > 135.0 + u / 2.0 && m < 225.0) return vertical(false, false);
        if (m > 225.0 && m < 270.0 + u / 2.0) return horizontal(false);
        if (u <= t && t <= u + 180.0) return aligned(-u, false);
        return aligned(180.0 - u, true);
    }
    // The line falls to the right, so the corner points change roles: right and below are measured
    // at p2, above and left at p1. A label exactly on a sector border fails the strict tests and
    // can fall through to the aligned layout.
    const double s = LineAngleDeg(p2, p1);
    const double p = s - 90.0;
    const double o = LineAngleDeg(p2, l);
    const double n = LineAngleDeg(p1, l);
    if (o < p / 2.0 || o > 315.0) return vertical(true, true);
    if (n > p && n < 135.0) return horizontal(true);
    if (n > 135.0 && n < 180.0 + p / 2.0) return vertical(false, true);
    if (o > 225.0 + p / 2.0 && o < 315.0) return horizontal(false);
    if (o > 0.0 && o < s) return aligned(180.0 - s, false);
    return aligned(-s, true);
}

constexpr int32_t service_face = 1;
constexpr double service_height = 80.0;

// Face 1 of the text outline service, not filled: its point-list records.
// Empty when the service is not set up or has fewer than two faces.
std::vector<std::vector<geo_point>> service_label(std::u16string_view label) {
    std::vector<std::vector<geo_point>> lines;
    const text_outline_entry_points& entry = TextOutlineEntryPoints();
    // Each entry point is read once into a local, so the pointer tested is the pointer called.
    const font_face_list_fn faces = entry.face_list.load();
    const text_outline_service_fn text = entry.text.load();
    if (!faces || !text) return lines;
    int32_t face_count = 0;
    faces(face_count);
    if (face_count <= service_face) return lines;
    // A string_view need not end in a null character, which the service's plain pointer array
    // gives no length for.
    const std::u16string owned(label);
    const char16_t* texts[] = {owned.c_str()};
    int32_t count = 0;
    const host_primitive* records = text(service_face, service_height, 0.0, texts, 1, &count, false);
    // Null records end the loop at once. Points are copied out, so the result does not depend on
    // the service's memory.
    for (int32_t i = 0; records && i < count; ++i) {
        const host_primitive& r = records[i];
        if (r.kind != host_kind_point_list || !r.points || r.count <= 0) continue;
        lines.emplace_back(r.points, r.points + r.count);
    }
    return lines;
}

std::vector<std::vector<geo_point>> stroke_font_label(std::u16string_view label) {
    // The writer has ASCII glyphs only; any other character keeps its room.
    std::string text;
    for (char16_t c : label) text.push_back(c < 0x80 ? static_cast<char>(c) : '\xb1');
    StrokeTextWriter& writer = SharedStrokeTextWriter();
    writer.Begin(text.c_str(), stroke_reference_scale, 0, 0);
    std::vector<std::vector<geo_point>> lines;
    std::vector<int32_t> buffer(1024);
    for (;;) {
        const int n = writer.NextStroke(buffer);
        if (n == 0) break;
        // A negative result asks for more room: -200 grows a buffer of 1024 numbers to 1224, and
        // the loop asks again. Widening to 64 bits first keeps the negation from overflowing.
        if (n < 0) {
            buffer.resize(buffer.size() + static_cast<std::size_t>(-static_cast<int64_t>(n)));
            continue;
        }
        std::vector<geo_point>& line = lines.emplace_back();
        for (int i = 0; i < n; ++i)
            line.push_back({static_cast<double>(buffer[2 * i]), static_cast<double>(buffer[2 * i + 1])});
    }
    writer.Begin("", stroke_reference_scale, 0, 0);  // the text above dies here
    return lines;
}

// The system face when the program has one, else the stroke font, so a
// flag never comes without its value.
std::vector<std::vector<geo_point>> program_label(std::u16string_view label) {
    std::vector<std::vector<geo_point>> lines = service_label(label);
    return lines.empty() ? stroke_font_label(label) : lines;
}

flag_label_source& label_source_slot() {
    static flag_label_source source = nullptr;
    return source;
}

// The last label's letters, kept while the label stays the same: flags are
// rebuilt on every mouse move with the same value most of the time.
struct label_cache {
    std::u16string label;
    flag_label_source source = nullptr;
    bool filled = false;
    std::vector<std::vector<geo_point>> lines;
    geo_rect box;
};

// Returns a reference to the single cache, which a call with another label or source overwrites;
// use the letters before asking again.
label_cache& cached_label(std::u16string_view label) {
    static label_cache cache;
    const flag_label_source source = FlagLabelSource();
    if (!cache.filled || cache.label != label || cache.source != source) {
        cache.label = std::u16string(label);
        cache.source = source;
        cache.filled = true;
        cache.lines = source(label);
        // One box spans all strokes, so the label is scaled and centred as a whole. Without
        // letters the box is empty and DrawDimension scales by 0.
        std::vector<geo_point> all;
        for (const auto& line : cache.lines) all.insert(all.end(), line.begin(), line.end());
        cache.box = all.empty() ? geo_rect{} : PointsBoundingBox(all);
    }
    return cache;
}

bool finite(geo_point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

void SetFlagLabelSource(flag_label_source source) { label_source_slot() = source; }

// A null slot is replaced here, so callers get a callable source and the cache compares the
// function really used.
flag_label_source FlagLabelSource() {
    const flag_label_source source = label_source_slot();
    return source ? source : &program_label;
}

// The sign is dropped and decimals are held to 0 to 12: a length of -1 with factor 25.4 and 2
// decimals gives "25.40". Text beyond 127 characters is cut.
std::string FlagValueText(double length, double unit_factor, int decimals) {
    char text[128];
    std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 12), std::fabs(length) * unit_factor);
    return text;
}

// Characters are widened one by one, which suits ASCII text. "25.40" and "0.1" give "25.40±0.1";
// an empty tolerance still leaves the sign.
std::u16string FlagLabel(std::string_view value, std::string_view tolerance) {
    std::u16string label(value.begin(), value.end());
    label.push_back(u'\u00b1');
    label.append(tolerance.begin(), tolerance.end());
    return label;
}

bool BuildMeasureFlag(MeasureFlag& flag, const measure_flag_input& input) { return flag.Build(input); }

bool MeasureFlag::Build(const measure_flag_input& input) {
    // Cleared before the checks, so refused input leaves no entries from the previous build.
    polylines_.clear();
    entries_.clear();
    first_line_entry_ = 0;
    measured_length_ = 0.0;
    layout_kind_ = 0;
    mirrored_ = false;
    if (!finite(input.first) || !finite(input.second) || !finite(input.label) ||
        !std::isfinite(input.arrow_scale) || !std::isfinite(input.text_scale) || !std::isfinite(input.marker_size) ||
        !std::isfinite(input.unit_factor))
        return false;

    entries_ = input.base_entries;
    for (geo_point p : {input.first, input.second}) {
        host_primitive& marker = entries_.emplace_back();
        marker.size = input.marker_size;
        marker.kind = input.marker_kind;
        if (input.marker_kind == host_kind_round) {
            marker.x1 = p.x;
            marker.y1 = p.y;
        } else {
            // A square marker is stored by opposite corners around its point: size 0.2 at (1, 1)
            // spans 0.9 to 1.1 on both axes.
            marker.x1 = p.x - input.marker_size / 2.0;
            marker.y1 = p.y - input.marker_size / 2.0;
            marker.x2 = p.x + input.marker_size / 2.0;
            marker.y2 = p.y + input.marker_size / 2.0;
        }
    }
    first_line_entry_ = entries_.size();

    geo_point p1 = input.first;
    geo_point p2 = input.second;
    // choose_layout relies on this order. The markers above were already written in the caller's
    // order.
    if (p1.x > p2.x) std::swap(p1, p2);
    const layout chosen = choose_layout(p1, p2, input.label);
    layout_kind_ = chosen.kind;
    mirrored_ = chosen.mirrored;
    geo_point a = apply(chosen.transform, p1);
    geo_point b = apply(chosen.transform, p2);
    if (chosen.swap) std::swap(a, b);
    DrawDimension(a, b, apply(chosen.transform, input.label), input);

    // Entries are made once all polylines exist, and each is turned back before its address is
    // taken, so the entry sees board coordinates.
    for (std::size_t i = 0; i < polylines_.size(); ++i) {
        std::vector<geo_point>& line = polylines_[i];
        apply_inverse(chosen.transform, line);
        host_primitive& entry = entries_.emplace_back();
        entry.size = entry_size;
        entry.points = line.data();
        entry.count = static_cast<int32_t>(line.size());
        // The first two polylines are the arrowheads and go out as polygons; this relies on
        // DrawDimension pushing them before anything else.
        entry.kind = i < 2 ? host_kind_place_polygon : host_kind_point_list;
    }
    return true;
}

// Works in the normalised frame with a left of b. Of the label point just the height is used:
// sideways the text is centred between the points or set beyond the right one.
void MeasureFlag::DrawDimension(geo_point a, geo_point b, geo_point label, const measure_flag_input& input) {
    const double xa = a.x, ya = a.y, xb = b.x, yb = b.y, yl = label.y;
    const double d = xb - xa;
    measured_length_ = d;
    // A length of 1 inch gives a base of about 0.154; a length of 2 would give 0.308 and is held
    // at flag_base_max.
    base_ = std::clamp(d * 2.0 / 13.0, flag_base_min, flag_base_max);
    const double th = base_ * input.text_scale;
    const double al = base_ * input.arrow_scale;
    const double aw = al * 5.0 / 29.0;
    text_height_ = th;
    arrow_length_ = al;
    arrow_half_width_ = aw;

    value_text_ = input.value_text.empty() ? FlagValueText(d, input.unit_factor, input.decimals) : input.value_text;
    const std::u16string text = FlagLabel(value_text_, input.tolerance_text);
    const label_cache& letters = cached_label(text);
    const double box_height = letters.box.y2 - letters.box.y1;
    // Letters are scaled to 80 percent of the text height. A box without height gives 0 instead of
    // a division by zero.
    const double k = box_height > 0.0 ? 0.8 * th / box_height : 0.0;
    const double tw = (letters.box.x2 - letters.box.x1) * k + th / 15.0;
    label_width_ = tw;

    // With arrows of 0.1 and a label of 0.5, a length of 0.8 holds both; at 0.6 the text stays
    // inside and the arrows go out; at 0.4 the arrows stay and the text goes right; at 0.15 both
    // are outside.
    const bool inside_room = d > 2.0 * al + tw;
    const bool text_fits = tw < d;
    const bool arrows_inside = inside_room || (!text_fits && 2.0 * al < d);
    const double base_left = arrows_inside ? xa + al : xa - al;
    const double base_right = arrows_inside ? xb - al : xb + al;
    // The tips stay on the measured positions; just the arrow's base moves inwards or outwards.
    polylines_.push_back({{xa, yl}, {base_left, yl + aw}, {base_left, yl - aw}});
    polylines_.push_back({{xb, yl}, {base_right, yl + aw}, {base_right, yl - aw}});
    add_line({xa, ya}, {xa, ya});
    add_line({xb, yb}, {xb, yb});
    // Extension lines start 0.8 text heights above the point and pass the dimension line by half a
    // text height.
    add_line({xa, ya + 0.8 * th}, {xa, yl + 0.5 * th});
    add_line({xb, yb + 0.8 * th}, {xb, yl + 0.5 * th});

    geo_point centre{(xa + xb) / 2.0, yl};
    if (arrows_inside) {
        // With room, two pieces leave a gap for the text: length 1, arrows 0.1 and label 0.5 give
        // pieces of 0.15. Without room they meet in the middle.
        const double g = inside_room ? (d - 2.0 * al - tw) / 2.0 : (d - 2.0 * al) / 2.0;
        if (g > equal_tolerance) {
            add_line({xa + al, yl}, {xa + al + g, yl});
            add_line({xb - al, yl}, {xb - al - g, yl});
        }
        if (!inside_room) {
            add_line({xb, yl}, {xb + th, yl});
            // The label begins where the short line of one text height ends, to the right of b.
            centre.x = xb + th + tw / 2.0;
        }
    } else {
        if (th > equal_tolerance) {
            add_line({xa - al, yl}, {xa - al - th, yl});
            add_line({xb + al, yl}, {xb + al + th, yl});
        }
        if (!text_fits) centre.x = xb + al + th + tw / 2.0;
    }

    const double cx = (letters.box.x1 + letters.box.x2) / 2.0;
    const double cy = (letters.box.y1 + letters.box.y2) / 2.0;
    // A mirrored flag is turned over on the way back, so negating both axes about the centre makes
    // its letters upright again.
    const double sign = mirrored_ ? -1.0 : 1.0;
    for (const auto& stroke : letters.lines) {
        std::vector<geo_point>& line = polylines_.emplace_back();
        for (geo_point p : stroke)
            line.push_back({sign * (p.x - cx) * k + centre.x, sign * (p.y - cy) * k + centre.y});
    }
}

}  // namespace dova::tools

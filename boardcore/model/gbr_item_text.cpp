/*
 * Keeps a text with its metrics, draws it and answers hit, snap and selection queries. Drawing
 * takes one of two routes, chosen at each draw: the record goes to boardpaint's font, or cached
 * outliner strokes are turned and drawn as polylines. The bounds link drawing and queries:
 * update_bounds sets them from the metrics, a stroke draw replaces them with the box of the ink,
 * and the box queries read whatever was set last.
 */
#include "model/gbr_item_text.h"

#include <cmath>

#include "document/bindings/boardpaint_binding.h"
#include "document/work/settings.h"
#include "geometry/plane.h"
#include "geometry/shape.h"
#include "model/drawing_generation.h"
#include "model/item_batch.h"

namespace dova::boardcore {

namespace {

// Texts are turned only above this angle [degrees].
constexpr double text_turn_above_deg = 1e-5;
// Sort keys of texts lie above those of flashes and traces of usual sizes.
constexpr double text_sort_key_base = 5050.0;

bool finite(geo_point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A box of zero width or height is not empty; only reversed edges are.
bool box_is_empty(const geo_rect& b) { return b.x1 > b.x2 || b.y1 > b.y2; }

void extend(geo_rect& box, geo_point p) {
    box.x1 = std::min(box.x1, p.x);
    box.y1 = std::min(box.y1, p.y);
    box.x2 = std::max(box.x2, p.x);
    box.y2 = std::max(box.y2, p.y);
}

}  // namespace

gbr_item_text::gbr_item_text(const text_record& r) : gbr_item_text(r, r.text ? std::string(r.text) : std::string()) {}

// The text pointer in r is ignored here, which lets clone_in pass a record whose pointer leads
// into the source item.
gbr_item_text::gbr_item_text(const text_record& r, std::string characters)
    : gbr_item(item_kind_text, polarity_dark, nullptr, 0),
      height(r.height),
      char_width(r.char_width),
      spacing(r.gap),
      spacing2(r.size4),
      pos{r.x, r.y},
      int_value(r.extra),
      angle(r.angle),
      text(std::move(characters)),
      style(r.style) {}

text_record gbr_item_text::record() const {
    text_record r;
    r.height = height;
    r.char_width = char_width;
    r.gap = spacing;
    r.size4 = spacing2;
    r.x = pos.x;
    r.y = pos.y;
    r.extra = int_value;
    r.angle = angle;
    // Valid only while this item lives and its text is unchanged. A reader that stops at the
    // terminator misses what follows an embedded NUL, so clone_in passes the string as well.
    r.text = text.c_str();
    r.style = style;
    return r;
}

bool gbr_item_text::drawable() const {
    return !text.empty() && std::isfinite(height) && std::isfinite(char_width) && std::isfinite(spacing) &&
           finite(pos) && std::isfinite(angle);
}

void gbr_item_text::update_bounds() {
    note_item_drawing_change(static_cast<const gbr_item*>(this));
    tag = 0;
    mark = 0;
    bounds = geo_rect_empty;
    if (!drawable()) return;
    const auto n = static_cast<double>(text.size());
    // n counts bytes, with a gap between neighbours but none after the last: 4 bytes of width 0.05
    // with spacing 0.01 give 0.03 + 0.2 = 0.23.
    const double w = (n - 1) * spacing + n * char_width;
    const double h = height;
    // Without an outliner boardpaint's stroke font puts the ink's lower
    // left corner on the insertion point, turned about it; the box sits
    // there too, so a click on the text finds it. The outliner's strokes
    // give the box of what they draw when drawn; until then the metrics
    // box is centred on the point.
    const bool ink_from_point = !text_outline_callback.load();
    const double x0 = ink_from_point ? 0.0 : -w / 2, y0 = ink_from_point ? 0.0 : -h / 2;
    geo_point corners[4] = {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}};
    // The corners are still relative to the insertion point, so this turns the box about that
    // point. The position must be added afterwards, or the box would swing about the origin.
    if (std::fabs(angle) > text_turn_above_deg) rotate_points(corners, 4, angle);
    for (const geo_point& c : corners) extend(bounds, {c.x + pos.x, c.y + pos.y});
}

void gbr_item_text::draw_text_part(draw_handle o, uint32_t colour, uint32_t label_colour) {
    draw(o, colour, label_colour);
}

void gbr_item_text::draw(draw_handle o, uint32_t colour, uint32_t) {
    if (!drawable()) return;
    const boardpaint_table& t = boardpaint_entries();
    if (!t.setC) return;
    // Texts have no clear-item rule: they are always dark.
    t.setC(o, colour);
    // Asked at each draw, so the route follows an outliner that is set or removed later.
    if (!text_outline_callback.load()) {
        if (!t.drawObjText) return;
        const text_record r = record();
        t.drawObjText(o, &r);
        return;
    }
    draw_strokes(o);
}

void gbr_item_text::draw_strokes(draw_handle o) {
    const boardpaint_table& t = boardpaint_entries();
    if (!t.drawObjFlash) return;
    if (!strokes_) {
        auto made = std::make_unique<stroke_cache>();
        // Made with angle 0 and turned at each draw, so rotate need not drop the cache.
        text_to_strokes(made->box, text, {0.0, 0.0}, 0.0, height, style != 0, made->strokes, false);
        // Stored only once complete, so an exception while making the strokes leaves no
        // half-filled cache.
        strokes_ = std::move(made);
    }
    // The box is that of the strokes as drawn, turned with them, so that
    // hit tests find the text where it shows.
    geo_rect drawn = geo_rect_empty;
    std::vector<geo_point> points;
    for (const stroke_polyline& s : strokes_->strokes) {
        if (s.size() < 2) continue;
        // A working copy is turned; turning the cached points themselves would add the angle again
        // at every draw.
        points.assign(s.begin(), s.end());
        rotate_points(points.data(), static_cast<int32_t>(points.size()), angle);
        for (const geo_point& p : points) extend(drawn, p);
        shape_value line;
        if (line.set_polyline(points.data(), static_cast<int32_t>(points.size()), 0.0, 0, 0.0))
            t.drawObjFlash(o, &line.entry(), &pos);
    }
    // When no stroke has two points, the metrics box stays.
    if (!box_is_empty(drawn)) bounds = {drawn.x1 + pos.x, drawn.y1 + pos.y, drawn.x2 + pos.x, drawn.y2 + pos.y};
}

// Edges count as inside. The box is axis-parallel, so a slanted text is also hit in the box's
// blank corners.
bool gbr_item_text::contains_point(geo_point p) const {
    return p.x >= bounds.x1 && p.x <= bounds.x2 && p.y >= bounds.y1 && p.y <= bounds.y2;
}

std::shared_ptr<gbr_item> gbr_item_text::clone_in(item_batch& maker) const {
    auto copy = maker.make<gbr_item_text>(record(), text);
    // The copy starts without strokes and with the metrics box, even if the source already has the
    // box of its ink.
    copy->update_bounds();
    return copy;
}

void gbr_item_text::move(geo_point offset) {
    pos = {pos.x + offset.x, pos.y + offset.y};
    update_bounds();
}

bool gbr_item_text::touches_rect(geo_point c1, geo_point c2) const {
    const geo_rect r{std::min(c1.x, c2.x), std::min(c1.y, c2.y), std::max(c1.x, c2.x), std::max(c1.y, c2.y)};
    return !box_is_empty(bounds) && r.x1 <= bounds.x2 && r.x2 >= bounds.x1 && r.y1 <= bounds.y2 &&
           r.y2 >= bounds.y1;
}

double gbr_item_text::sort_key() const { return static_cast<double>(text.size()) + text_sort_key_base; }

void gbr_item_text::rotate(double a) {
    rotate_points(&pos, 1, a);
    // Angles add up without wrapping: 350 turned by 20 becomes 370. Bounds stay stale until
    // update_bounds runs.
    angle += a;
}

bool gbr_item_text::nearest_point(geo_point p, geo_point& out, double& distance) const {
    if (!finite(pos)) return false;
    out = pos;
    distance = std::hypot(p.x - pos.x, p.y - pos.y);
    return true;
}

bool gbr_item_text::nearest_snap_point(geo_point p, geo_point& out, double& best, double radius) const {
    const double d = std::hypot(p.x - pos.x, p.y - pos.y);
    // Written as a negation so that a NaN distance, from a position that is not finite, is refused
    // too.
    if (!(d < radius)) return false;
    out = pos;
    best = d;
    return true;
}

bool gbr_item_text::nearest_snap_point2(geo_point p, geo_point& out, double& best, double radius) const {
    return nearest_snap_point(p, out, best, radius);
}

geo_point gbr_item_text::ref_point() const {
    if (box_is_empty(bounds)) return no_ref_point;
    // The centre of the current box, so it can shift when a stroke draw replaces the metrics box.
    return {(bounds.x1 + bounds.x2) / 2, (bounds.y1 + bounds.y2) / 2};
}

}  // namespace dova::boardcore

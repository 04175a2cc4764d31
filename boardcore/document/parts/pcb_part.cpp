/*
 * Places a package on the board as a part and draws its pads, drills, name, pin numbers and body.
 * The geometry stays in package coordinates and is mirrored in x, turned and then moved when it is
 * needed, so one package can serve many parts. Both draw and draw_in_view_colours go through
 * draw_pins, which calls draw_pads, draw_hole and draw_name. The switches in part_view, shared by
 * the parts, decide whether pads, name and numbers appear. The strokes of the name are made on the
 * first draw and kept in outline_.
 */
#include "document/parts/pcb_part.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "document/bindings/boardpaint_binding.h"
#include "document/parts/pcb_package.h"
#include "document/work/settings.h"
#include "geometry/plane.h"
#include "model/gbr_sublayer.h"
#include "model/item_shapes.h"
#include "model/text_strokes.h"

namespace dova::boardcore {

// One set of switches and colours for the whole process; a change shows at the next draw of any
// part.
part_view_settings part_view;

namespace {

using draw_handle = boardpaint_api::draw_handle;

// Positions in part_view.switches and part_view.colours; the values must stay in step with whoever
// fills those arrays.
enum view_switch : size_t { sw_pins = 0, sw_pin1_colour = 1, sw_name = 3, sw_numbers = 4 };
enum view_colour : size_t { col_pins = 0, col_pin1 = 1, col_body = 2, col_name = 3, col_numbers = 4 };

constexpr uint32_t hole_colour = 0;
constexpr uint32_t white = 0xFFFFFF;
constexpr uint32_t pin_highlight_colour = 0xFFFFFFFF;
// Drills drawn with the part, and with one highlighted pin [in].
constexpr double part_hole_above = 2e-5;
// Higher than the limit for the whole part: a hole of 5e-5 is drawn by draw_pins but not by
// draw_pin.
constexpr double pin_hole_above = 1e-4;
// Pin number texts fill this share of the pin box's smaller side; boxes
// of sides within the ratio range get the square share of that.
constexpr double number_box_share = 0.8;
constexpr double square_box_share = 0.88;
constexpr double square_ratio_low = 0.8;
constexpr double square_ratio_high = 1.2;
// The name fills this share of the body box.
constexpr double name_box_share = 0.95;

bool view_on(view_switch s) { return part_view.switches[s] != 0; }

// Sets a draw mode for its lifetime and restores the earlier one; with
// keep, leaves the mode alone.
class scoped_draw_mode {
public:
    // When the mode is kept or an entry is missing, set_ stays false and the destructor touches
    // nothing.
    scoped_draw_mode(draw_handle o, int32_t mode, bool keep = false) : o_(o) {
        const boardpaint_table& t = boardpaint_entries();
        if (keep || !t.getDrawMode || !t.setDrawMode) return;
        earlier_ = t.getDrawMode(o);
        t.setDrawMode(o, mode);
        set_ = true;
    }
    // Runs at the end of the enclosing block, also on an early return or continue, so the mode
    // cannot leak into later drawing.
    ~scoped_draw_mode() {
        if (set_) boardpaint_entries().setDrawMode(o_, earlier_);
    }
    // A copy would restore the earlier mode a second time.
    scoped_draw_mode(const scoped_draw_mode&) = delete;
    scoped_draw_mode& operator=(const scoped_draw_mode&) = delete;

private:
    draw_handle o_;
    int32_t earlier_ = 0;
    bool set_ = false;
};

// Pins below the first number are drawn as centre lines; the others in the
// mode the draw object is in.
bool keeps_mode(const pcb_pin& pin) { return pin.number > unnumbered_pin; }

// Shapes drawn at the part's position, already mirrored and turned.
void draw_shapes_at(draw_handle o, const Tbase_shapeEx& shapes, geo_point at, uint32_t colour) {
    // Without both entries nothing is drawn. The shapes must lie around the part's origin, as the
    // flash adds the position.
    const boardpaint_table& t = boardpaint_entries();
    if (!t.setC || !t.drawObjFlash) return;
    t.setC(o, colour);
    for (int32_t i = 0; i < shapes.size(); ++i) t.drawObjFlash(o, &shapes.entry(i), &at);
}

}  // namespace

// The order is fixed: mirror, turn, move. The point (1, 0), mirrored, at 180 degrees and position
// (5, 5), goes to (-1, 0), then (1, 0), then (6, 5). Turning after the move would swing the part
// around the board's origin.
geo_point place_package_point(geo_point p, bool mirror, double angle, geo_point at) {
    if (mirror) p.x = -p.x;
    rotate_points(&p, 1, angle);
    return {p.x + at.x, p.y + at.y};
}

// A box 1 wide and 2 high gives 0.8 and 1.6, ratio 0.5, so the size is 0.8. A box of 1 by 1 has
// ratio 1 and is cut further, to 0.8 * 0.88 = 0.704.
double pin_number_size(const geo_rect& box) {
    double l = (box.x2 - box.x1) * number_box_share;
    double m = (box.y2 - box.y1) * number_box_share;
    const double ratio = l / m;
    if (ratio > square_ratio_low && ratio < square_ratio_high) {
        l *= square_box_share;
        m *= square_box_share;
    }
    return std::min(l, m);
}

// The value starts as the angle here. The mount kind is read from the package once, so a later
// change to the package's holes does not alter the part.
pcb_part::pcb_part(const char* name, double x, double y, double angle, pcb_package* package, int32_t side)
    : name(name ? name : ""), x(x), y(y), angle(angle), side(side), package(package), value(angle),
      mount_kind(package ? package->mount_kind() : mount_surface) {}

// Same as the constructor below with mirror 0.
pcb_part::pcb_part(const char* name, double x, double y, double angle, pcb_package* package, int32_t side,
                   const char* text1, const char* text2, double value)
    : pcb_part(name, x, y, angle, package, 0, side, text1, text2, value) {}

pcb_part::pcb_part(const char* name, double x, double y, double angle, pcb_package* package, int32_t mirror,
                   int32_t side, const char* text1, const char* text2, double value)
    : name(name ? name : ""), x(x), y(y), angle(angle), mirror(mirror), side(side), package(package),
      text1(text1 ? text1 : ""), text2(text2 ? text2 : ""), value(value),
      mount_kind(package ? package->mount_kind() : mount_surface) {
    // Needs this->, as the plain names mean the pointer parameters, which may be null.
    if (this->text1.empty()) this->text1 = this->name;
}

pcb_part& pcb_part::assign(const pcb_part& source) {
    // Without this test the clear below would destroy the shapes that are about to be copied.
    if (&source == this) return *this;
    name = source.name;
    x = source.x;
    y = source.y;
    angle = source.angle;
    mirror = source.mirror;
    side = source.side;
    package = source.package;
    // The package pointer above is shared with the source, while the pin-net pairs are copied and
    // can then differ.
    pin_nets = source.pin_nets;
    text1 = source.text1;
    text2 = source.text2;
    value = source.value;
    mount_kind = source.mount_kind;
    extra_int = source.extra_int;
    extra_int2 = source.extra_int2;
    marked = source.marked;
    package_number = source.package_number;
    outline_.clear();
    outline_.set_current_tag(source.outline_.current_tag());
    // Cloned, so that the two parts do not share shapes and either can clear its outline alone.
    for (int32_t i = 0; i < source.outline_.size(); ++i) outline_.add_shape(source.outline_.at(i).clone());
    return *this;
}

// Appends to out and leaves what it already holds. The pads of all pins are gathered into one
// shape list first, then mirrored, turned and moved together in the same order as single points.
void pcb_part::get_outline(Tbase_shapeEx& out) const {
    if (!package) return;
    item_list items;
    for (const std::unique_ptr<pcb_pin>& pin : package->pins)
        items.insert(items.end(), pin->pads->items.begin(), pin->pads->items.end());
    Tbase_shapeEx shapes;
    items_to_shapes(items, shapes);
    if (mirror == 1) shapes.mirror_x();
    shapes.rotate(angle);
    shapes.move_by({x, y});
    for (int32_t i = 0; i < shapes.size(); ++i) {
        // A shape without an entry in the tag list gets tag 0.
        const int32_t tag = static_cast<size_t>(i) < shapes.tags().size() ? shapes.tags()[static_cast<size_t>(i)] : 0;
        // The tag has to be set before each shape is added, and out keeps the last one as its
        // current tag.
        out.set_current_tag(tag);
        out.add_shape(std::move(shapes.at(i)));
    }
}

// The upright box around the four placed corners. A box 2 wide and 1 high at 90 degrees becomes 1
// wide and 2 high; at a slant it is larger than the turned box itself.
geo_rect pcb_part::placed_box(const geo_rect& r) const {
    geo_rect box = geo_rect_empty;
    for (geo_point corner : {geo_point{r.x1, r.y1}, geo_point{r.x1, r.y2}, geo_point{r.x2, r.y2}, geo_point{r.x2, r.y1}}) {
        const geo_point p = place(corner);
        unite_box(box, {p.x, p.y, p.x, p.y});
    }
    return box;
}

void pcb_part::draw_pads(draw_handle o, const pcb_pin& pin, uint32_t colour) {
    // draw_moved takes an angle and a position but no mirror, so a mirrored part has its pads
    // converted to shapes and flipped before they are drawn.
    if (mirror != 1) {
        pin.pads->draw_moved(o, colour, colour, angle, {x, y});
        return;
    }
    Tbase_shapeEx shapes;
    items_to_shapes(pin.pads->items, shapes);
    shapes.mirror_x();
    shapes.rotate(angle);
    draw_shapes_at(o, shapes, {x, y}, colour);
}

void pcb_part::draw_hole(draw_handle o, const pcb_pin& pin) {
    const boardpaint_table& t = boardpaint_entries();
    if (!t.setC || !t.drawObjFlash_angleFirst) return;
    Tbase_shapeEx circle;
    // The circle sits at the origin and is flashed at the placed drill position. Its angle can be
    // 0, since turning does not change a circle.
    circle.add_circle({0.0, 0.0}, pin.hole);
    const geo_point at = place(pin.pos);
    t.setC(o, hole_colour);
    t.drawObjFlash_angleFirst(o, &circle.entry(0), &at, 0.0);
}

// Draws from the bottom up: pads, drills, name, numbers, body. The body has no switch and appears
// whenever it has at least 3 points.
void pcb_part::draw_pins(draw_handle o, uint32_t colour, bool pin1_own_colour) {
    if (!package || !o) return;
    const boardpaint_table& t = boardpaint_entries();
    if (view_on(sw_pins)) {
        for (const std::unique_ptr<pcb_pin>& pin : package->pins) {
            // Lives for one pin only, so a centre-line pin does not change how the next one is
            // drawn.
            scoped_draw_mode mode(o, DRAW_CENTRELINE, keeps_mode(*pin));
            const bool own = pin1_own_colour && pin->number == 1;
            draw_pads(o, *pin, own ? part_view.colours[col_pin1] : colour);
        }
        // Drills come in a second pass over the pins, after all pads, so that no pad covers a
        // hole. They are filled whatever mode the caller set.
        scoped_draw_mode mode(o, DRAW_FILLED);
        for (const std::unique_ptr<pcb_pin>& pin : package->pins)
            if (pin->hole > part_hole_above) draw_hole(o, *pin);
    }
    if (view_on(sw_name)) draw_name(o);
    if (view_on(sw_numbers) && t.setC) {
        t.setC(o, part_view.colours[col_numbers]);
        for (const std::unique_ptr<pcb_pin>& pin : package->pins) {
            if (pin->number <= unnumbered_pin) continue;
            // The placed box already includes the part's angle, so the number is centred on the
            // pads as they lie on the board.
            const geo_rect box = placed_box(pin->pads->get_bounds());
            geo_rect drawn;
            draw_text_strokes(o, drawn, std::to_string(pin->number),
                              {(box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2}, pin_number_size(box));
        }
    }
    if (package->body.size() >= 3 && t.setC && t.drawObjLine) {
        std::vector<geo_point> points;
        points.reserve(package->body.size());
        for (geo_point p : package->body) points.push_back(place(p));
        Tbase_shapeEx line;
        line.add_polyline(points.data(), static_cast<int32_t>(points.size()), 0.0);
        t.setC(o, part_view.colours[col_body]);
        t.drawObjLine(o, &line.entry(0));
    }
}

void pcb_part::draw(draw_handle o, uint32_t colour) { draw_pins(o, colour, false); }

// Pin 1 gets its own colour only when its switch is on; otherwise it is drawn like the others.
void pcb_part::draw_in_view_colours(draw_handle o) {
    draw_pins(o, part_view.colours[col_pins], view_on(sw_pin1_colour));
}

// Draws just the selected pad items in white, over what is already there; pins without a selection
// are skipped before the mode is changed.
void pcb_part::draw_highlighted(draw_handle o) {
    if (!package || !o || !view_on(sw_pins)) return;
    for (const std::unique_ptr<pcb_pin>& pin : package->pins) {
        std::vector<gbr_item*> selected;
        pin->pads->collect_selected(selected);
        if (selected.empty()) continue;
        scoped_draw_mode mode(o, DRAW_CENTRELINE, keeps_mode(*pin));
        // The same split as in draw_pads: only the unmirrored case can go through draw_moved.
        if (mirror != 1) {
            for (gbr_item* item : selected) item->draw_moved(o, white, white, angle, {x, y});
            continue;
        }
        Tbase_shapeEx shapes;
        items_to_shapes(selected, shapes);
        shapes.mirror_x();
        shapes.rotate(angle);
        draw_shapes_at(o, shapes, {x, y}, white);
    }
}

// The index is the place in the package's pin list, from 0, not the pin number. An index outside
// the list draws nothing.
void pcb_part::draw_pin(draw_handle o, int32_t index) {
    if (!package || !o || !view_on(sw_pins)) return;
    if (index < 0 || static_cast<size_t>(index) >= package->pins.size()) return;
    const pcb_pin& pin = *package->pins[static_cast<size_t>(index)];
    draw_pads(o, pin, pin_highlight_colour);
    if (pin.hole > pin_hole_above) {
        scoped_draw_mode mode(o, DRAW_FILLED);
        draw_hole(o, pin);
    }
    const boardpaint_table& t = boardpaint_entries();
    if (!view_on(sw_numbers) || pin.number < 1 || !t.text_01_angleFirst) return;
    const geo_rect box = placed_box(pin.pads->get_bounds());
    const geo_point centre{(box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2};
    const std::string text = std::to_string(pin.number);
    t.text_01_angleFirst(o, text.c_str(), (box.x2 - box.x1) / 2, &centre, (box.y2 - box.y1) / 2, angle,
                         program_dir.c_str(), 0);
}

// Fits the name into the box around the pins, not the body outline. outline_ holds the strokes
// mirrored and centred but not turned, so the part can be moved or turned without making them
// again.
void pcb_part::draw_name(draw_handle o) {
    if (!package || !o || name.empty()) return;
    const boardpaint_table& t = boardpaint_entries();
    if (!t.setC || !t.drawObjFlash) return;
    int32_t pin_count = 0;
    geo_rect box = package->get_bounds(pin_count);
    // A package without pads has no box to fit the name into.
    if (!(box.x1 <= box.x2 && box.y1 <= box.y2)) return;
    // Negating x swaps left and right, so the edges change places to keep x1 <= x2: 1 to 3 becomes
    // -3 to -1.
    if (mirror == 1) box = {-box.x2, box.y1, -box.x1, box.y2};
    const double w = box.x2 - box.x1;
    const double h = box.y2 - box.y1;
    if (outline_.size() == 0) {
        // Only a starting size, since the scaling below sets the final one. The division is valid
        // because empty names returned above.
        const double size = std::min(w, h) / static_cast<double>(name.size());
        stroke_list strokes;
        geo_rect extent;
        text_to_strokes(extent, name, {0.0, 0.0}, 0.0, size, true, strokes, side == 1);
        // Scaled about the strokes' centre into the box, then centred on it.
        // A text without width or height is scaled by the other side only.
        double u = std::numeric_limits<double>::infinity();
        const double sw = extent.x2 - extent.x1;
        const double sh = extent.y2 - extent.y1;
        // The smaller factor wins, so the name fits both ways: strokes 2 by 1 in a box 4 by 1
        // allow 1.9 across and 0.95 up, and u is 0.95.
        if (sw > 0) u = std::min(u, name_box_share * w / sw);
        if (sh > 0) u = std::min(u, name_box_share * h / sh);
        // Still infinite when the strokes have neither width nor height; they are then only
        // centred.
        if (!std::isfinite(u)) u = 1.0;
        const geo_point from{(extent.x1 + extent.x2) / 2, (extent.y1 + extent.y2) / 2};
        const geo_point to{(box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2};
        for (stroke_polyline& stroke : strokes) {
            if (stroke.empty()) continue;
            for (geo_point& p : stroke) p = {to.x + (p.x - from.x) * u, to.y + (p.y - from.y) * u};
            outline_.add_polyline(stroke.data(), static_cast<int32_t>(stroke.size()), 0.0);
        }
    }
    Tbase_shapeEx turned;
    for (int32_t i = 0; i < outline_.size(); ++i) {
        shape_value copy;
        // Turned into a copy on every draw. Turning outline_ itself would add the angle again each
        // time.
        outline_.at(i).copy_rotated_to(angle, copy);
        turned.add_shape(std::move(copy));
    }
    draw_shapes_at(o, turned, {x, y}, part_view.colours[col_name]);
}

}  // namespace dova::boardcore

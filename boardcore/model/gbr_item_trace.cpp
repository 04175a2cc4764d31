/*
 * Handles traces: a shape in board coordinates drawn with the pen of its aperture. The pen sizes
 * belong to the aperture but are copied into the shape's payload, so apply_pen runs before the
 * shape is measured, drawn or collected. Moves and turns change the shape in place and then
 * refresh the bounds. Vertex and edge edits leave the change to the shape kernel and put its
 * result into a new item through from_edited.
 */
#include "model/gbr_item_trace.h"

#include <algorithm>

#include "document/bindings/boardpaint_binding.h"
#include "document/work/settings.h"
#include "geometry/shape_snap.h"
#include "model/drawing_generation.h"
#include "model/gbr_dcode.h"
#include "model/item_batch.h"

namespace dova::boardcore {

namespace {

// Sort keys of traces add this to their shape's key, like flashes.
constexpr double trace_sort_key_base = 105.0;

// The kind is checked before the cast; for an item of another kind the null result makes offset_to
// and equals return false.
const gbr_item_trace* as_trace(const gbr_item& item) {
    return item.kind() == item_kind_trace ? static_cast<const gbr_item_trace*>(&item) : nullptr;
}

// Apertures are compared by address, so two separate ones of equal size do not match. The number
// still tells traces apart when both have no aperture.
bool same_aperture(const gbr_item& a, const gbr_item& b) {
    return a.dcode == b.dcode && a.dcode_number == b.dcode_number && a.polarity == b.polarity;
}

// Written only when it differs: a collection of a large sub-layer's draw
// records applies every trace's pen, and rewriting the same value would
// leave each trace's payload to be written back to memory.
template <class T> void set_pen_value(T& field, T value) {
    if (field != value) field = value;
}

}  // namespace

void gbr_item_trace::apply_pen() {
    // Without an aperture the shape keeps the pen sizes it already has.
    if (!dcode || !shape.has_payload()) return;
    const int32_t rect_pen = dcode->pad_kind != 0 ? 1 : 0;
    if (apply_track_pen(dcode->pad_width, dcode->pad_height, rect_pen)) return;
    // Arcs and arc polylines take only the pad's width, while a polyline also takes its height and
    // the pen form. A pad of 0.02 by 0.01 with a nonzero pad_kind gives an arc width 0.02, and a
    // polyline w 0.02, h 0.01 and rect_pen 1. Other payloads are left as they are.
    if (auto* a = shape.payload_as<shape_arc>()) {
        set_pen_value(a->width, dcode->pad_width);
    } else if (auto* l = shape.payload_as<shape_polyline>()) {
        set_pen_value(l->w, dcode->pad_width);
        set_pen_value(l->h, dcode->pad_height);
        set_pen_value(l->rect_pen, rect_pen);
    } else if (auto* ap = shape.payload_as<shape_arc_polyline>()) {
        set_pen_value(ap->width, dcode->pad_width);
    }
}

void gbr_item_trace::update_bounds() {
    note_item_drawing_change(static_cast<const gbr_item*>(this));
    // The pen comes first, so that the box is measured with the aperture's present sizes and not
    // with those of an earlier call.
    apply_pen();
    bounds = shape.get_bounds();
}

void gbr_item_trace::collect_draw_shapes(std::vector<ints_item>& out) {
    apply_pen();
    // The record points at this item's own shape and must not outlive it. Its position is zero
    // because the shape's points are already board coordinates; a flash gives its position here
    // instead.
    out.push_back(ints_item{&shape.entry(), {0.0, 0.0}, 0});
}

void gbr_item_trace::draw(draw_handle o, uint32_t colour, uint32_t) {
    const boardpaint_table& t = boardpaint_entries();
    if (!t.setC || !t.drawObjLine || !shape.has_payload()) return;
    t.setC(o, item_draw_colour(polarity, current_draw_mode.load(), colour));
    apply_pen();
    t.drawObjLine(o, &shape.entry());
}

void gbr_item_trace::draw_moved(draw_handle o, uint32_t colour, uint32_t, double angle, geo_point offset) {
    const boardpaint_table& t = boardpaint_entries();
    if (!t.setC || !t.drawObjFlash_angleFirst || !shape.has_payload()) return;
    // The colour is used as given, without the polarity and draw mode rule that draw applies.
    t.setC(o, colour);
    apply_pen();
    // Turn and offset are left to boardpaint, so the shape and the bounds stay unchanged.
    t.drawObjFlash_angleFirst(o, &shape.entry(), &offset, angle);
}

std::shared_ptr<gbr_item> gbr_item_trace::clone_in(item_batch& maker) const {
    auto copy = clone_unbounded_in(maker);
    copy->update_bounds();
    return copy;
}

// The copy's bounds are not computed and its pen is not applied again; the caller has to run
// update_bounds before relying on the box, as clone_in does.
std::shared_ptr<gbr_item> gbr_item_trace::clone_unbounded_in(item_batch& maker) const {
    auto copy = maker.make<gbr_item_trace>(polarity, dcode, dcode_number);
    // In a batch the payload of one record lies beside its copy: no heap
    // block per copy, and the passes over the copies read it with them.
    const std::size_t bytes = maker.in_blocks() ? shape.single_record_bytes() : 0;
    // A size of zero, outside block mode or when the shape reports no single-record size, leads to
    // the ordinary clone.
    copy->shape = bytes != 0 ? shape.clone_into_piece(maker.take_part(bytes, shape_value::single_record_align))
                             : shape.clone();
    return copy;
}

void gbr_item_trace::move(geo_point offset) {
    shape.move_by(offset);
    // The box is measured anew from the moved shape rather than shifted, which also brings the pen
    // up to date.
    update_bounds();
}

bool gbr_item_trace::touches_rect(geo_point c1, geo_point c2) const {
    // The corners may come in any order: (3, 1) and (0, 2) become the rectangle 0, 1, 3, 2. The
    // shape itself is asked, not the cached bounds, with the pen sizes last written into it.
    return shape.touches_rect({std::min(c1.x, c2.x), std::min(c1.y, c2.y), std::max(c1.x, c2.x), std::max(c1.y, c2.y)});
}

// A plain sum: shape key 3.5, number 12 and polarity value 1 give 121.5. Different traces can
// share a key, so equal keys do not prove equal traces.
double gbr_item_trace::sort_key() const { return shape.get_sort_key() + dcode_number + polarity + trace_sort_key_base; }

bool gbr_item_trace::offset_to(const gbr_item& other, geo_point& offset) const {
    const gbr_item_trace* t = as_trace(other);
    // The cheap tests come first. If the kind or aperture differs, the shapes are not compared and
    // offset is not written.
    return t && same_aperture(*this, *t) && shape.is_moved_copy_of(t->shape, offset);
}

bool gbr_item_trace::equals(const gbr_item& other, geo_point offset) const {
    const gbr_item_trace* t = as_trace(other);
    return t && same_aperture(*this, *t) && shape.equals_moved_by(t->shape, offset);
}

void gbr_item_trace::rotate(double angle) {
    shape.rotate(angle);
    update_bounds();
}

bool gbr_item_trace::nearest_point(geo_point p, geo_point& out, double& distance) const {
    return shape_nearest_outline_point(shape, p, out, distance);
}

bool gbr_item_trace::nearest_snap_point(geo_point p, geo_point& out, double& best, double radius) const {
    shape_nearest_key_point(shape, p, out, best, radius);
    return true;
}

bool gbr_item_trace::nearest_snap_point2(geo_point p, geo_point& out, double& best, double radius) const {
    return shape_nearest_corner_point(shape, p, out, best, radius);
}

void gbr_item_trace::append_outline(std::vector<geo_point>& list, double value) const {
    shape.get_measure_values(list);
    // The last entry is not a point: it carries the aperture number and the caller's value. Number
    // 12 with value 0.5 ends the list with (12, 0.5); without an aperture the first part is 0.
    list.push_back({dcode ? static_cast<double>(dcode_number) : 0.0, value});
}

const std::string& gbr_item_trace::name() const {
    // A lasting empty string, so that a reference can be returned for a trace without a name.
    static const std::string empty;
    return name_ ? *name_ : empty;
}

// An empty name frees the string, so an unnamed trace costs just a null pointer. References from
// an earlier name() call must not be used after this.
void gbr_item_trace::set_name(std::string name) {
    if (name.empty())
        name_.reset();
    else
        name_ = std::make_unique<std::string>(std::move(name));
}

std::shared_ptr<gbr_item_trace> gbr_item_trace::from_edited(const gbr_item_trace& source, bool done,
                                                            shape_value& edited) {
    // A refused edit, or one that left no shape, gives null; callers must test for it.
    if (!done || !edited.has_payload()) return nullptr;
    auto made = std::make_shared<gbr_item_trace>(source.polarity, source.dcode, source.dcode_number);
    // The shape is taken over, not copied, so edited must not be used afterwards. The new item
    // gets the source's polarity, aperture and number.
    made->shape = std::move(edited);
    made->update_bounds();
    return made;
}

std::shared_ptr<gbr_item_trace> gbr_item_trace::from_delete_vertex(const gbr_item_trace& source, geo_point p,
                                                                   double tolerance) {
    shape_value edited;
    // The kernel writes its result into the separate edited shape, so the new item does not share
    // the source's shape. The other edits below follow the same steps.
    const bool done = source.shape.edit_delete_vertex(p, tolerance, edited);
    return from_edited(source, done, edited);
}

std::shared_ptr<gbr_item_trace> gbr_item_trace::from_add_vertex(gbr_item_trace& source, geo_point p,
                                                                double tolerance, outline_edit_state& state) {
    shape_value edited;
    // The caller's state goes straight to the kernel; nothing here reads or resets it.
    const bool done = source.shape.edit_add_vertex(p, tolerance, edited, state);
    return from_edited(source, done, edited);
}

std::shared_ptr<gbr_item_trace> gbr_item_trace::from_move_vertex(const gbr_item_trace& source, geo_point p,
                                                                 double tolerance, outline_edit_state& state) {
    shape_value edited;
    const bool done = source.shape.edit_move_vertex(p, tolerance, edited, state);
    return from_edited(source, done, edited);
}

std::shared_ptr<gbr_item_trace> gbr_item_trace::from_move_edge(gbr_item_trace& source, geo_point p,
                                                               double tolerance, outline_edit_state& state) {
    shape_value edited;
    const bool done = source.shape.edit_move_edge(p, tolerance, edited, state);
    return from_edited(source, done, edited);
}

std::shared_ptr<gbr_item_trace> gbr_item_trace::from_edge_to_arc(gbr_item_trace& source, geo_point p,
                                                                 double tolerance, outline_edit_state& state) {
    shape_value edited;
    const bool done = source.shape.edit_edge_to_arc(p, tolerance, edited, state);
    return from_edited(source, done, edited);
}

}  // namespace dova::boardcore

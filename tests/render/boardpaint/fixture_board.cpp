/*
 * Turns a Gerber file into the draw records that the tests hand to the painters. The constructor
 * lets the reader record the whole file in a local host, then walks the items once, storing a
 * payload for each shape in a member deque and passing an entry for it to add(), which files the
 * finished item as dark or clear. The host is gone when the constructor returns, so points and
 * segments are copied into members first. If the file cannot be read completely, the object stays
 * without items and is not ok.
 */
#include "fixture_board.h"

#include <algorithm>

#include "fake_host.h"
#include "fs/fs.h"
#include "gerber_reader.h"

namespace dova::test {

namespace {

// The stroke of an aperture drawn along a path: a round pen of the circle's
// diameter, or a rectangular pen of the rectangle's sides.
struct pen {
    double w = 0, h = 0;
    bool rect = false;
};

// Only the first primitive of the aperture decides the pen. Anything but a rectangle gives a round
// pen of its size, and a missing or empty aperture gives a pen of width zero.
pen pen_of(const host_aperture* a) {
    if (!a || a->primitives.empty()) return {};
    const host_primitive& p = a->primitives.front();
    if (p.type == host_primitive::shape::rect) return {p.size, p.height, true};
    return {p.size, 0, false};
}

// Relies on a box that starts as geo_rect_empty; a zeroed one would always take in the origin. Pen
// widths and shape sizes are not added.
void grow(geo_rect& b, double x, double y) {
    b.x1 = std::min(b.x1, x), b.y1 = std::min(b.y1, y);
    b.x2 = std::max(b.x2, x), b.y2 = std::max(b.y2, y);
}

}  // namespace

fixture_board::fixture_board(const std::filesystem::path& gerber) : bounds_(geo_rect_empty) {
    const auto bytes = platform::read_file(gerber);
    if (!bytes) return;
    fake_host host;
    const auto r = gerber::read_gerber(*bytes, "board.gbr", host.callbacks(), host.work(), nullptr);
    if (!r.complete) return;

    for (const host_item& it : host.items) {
        const host_aperture* ap = host.aperture(it.dcode);
        const pen p = pen_of(ap);
        switch (it.type) {
        case host_item::kind::flash: {
            if (!ap) break;
            // Primitives keep coordinates relative to the aperture and the item carries the flash
            // position, so a primitive at (0.1, 0) flashed at (2, 3) is centred on (2.1, 3).
            const geo_point at{it.x, it.y};
            for (const host_primitive& q : ap->primitives) {
                shape_entry e;
                switch (q.type) {
                case host_primitive::shape::circle:
                    e = {SHAPE_CIRCLE, 0, &circles_.emplace_back(shape_circle{q.x, q.y, q.size})};
                    break;
                case host_primitive::shape::rect:
                    e = {SHAPE_CENTER_RECT, 0, &rects_.emplace_back(shape_center_rect{q.x, q.y, q.size, q.height})};
                    break;
                case host_primitive::shape::polygon: {
                    // The payload points into this copy. Later additions at the end of the deque
                    // do not move the stored vectors, so data() stays valid.
                    auto& pts = points_.emplace_back(q.points);
                    e = {SHAPE_POLYGON, 0,
                         &polygons_.emplace_back(shape_polygon{static_cast<int32_t>(pts.size()), 0, pts.data()})};
                    break;
                }
                case host_primitive::shape::track:
                    e = {SHAPE_TRACK, 0, &tracks_.emplace_back(shape_track{q.size, 0, q.x, q.y, q.x2, q.y2, 0, 0})};
                    break;
                }
                // Equal polarities go to the dark list and unequal ones to the clear list: a clear
                // primitive in a dark flash, such as a hole, becomes a clear record.
                add(e, it.dark == q.dark, &at);
            }
            // Only the position counts: a pad 0.4 wide on the edge reaches 0.2 beyond the bounds,
            // so users of the bounds need a margin.
            grow(bounds_, it.x, it.y);
            break;
        }
        case host_item::kind::trace: {
            if (it.points.size() < 2) break;
            auto& pts = points_.emplace_back(it.points);
            shape_polyline line{p.w, p.h, static_cast<int32_t>(pts.size()), 0, pts.data(), p.rect ? 1 : 0, 0};
            add({SHAPE_POLYLINE, 0, &polylines_.emplace_back(line)}, it.dark, nullptr);
            for (const geo_point& q : pts) grow(bounds_, q.x, q.y);
            break;
        }
        case host_item::kind::region: {
            if (it.points.size() < 3) break;
            auto& pts = points_.emplace_back(it.points);
            add({SHAPE_POLYGON, 0,
                 &polygons_.emplace_back(shape_polygon{static_cast<int32_t>(pts.size()), 0, pts.data()})},
                it.dark, nullptr);
            for (const geo_point& q : pts) grow(bounds_, q.x, q.y);
            break;
        }
        case host_item::kind::arc:
            // An arc takes only the width of the pen, even when the aperture is rectangular.
            add({SHAPE_ARC, 0, &arcs_.emplace_back(shape_arc{p.w, it.x, it.y, it.diameter, it.start, it.end})},
                it.dark, nullptr);
            // This is the centre of the arc, so its curve may lie outside the bounds.
            grow(bounds_, it.x, it.y);
            break;
        case host_item::kind::arc_region: {
            if (it.segments.empty()) break;
            auto& v = vertices_.emplace_back(it.segments);
            add({SHAPE_ARC_POLYGON, 0,
                 &arc_polygons_.emplace_back(shape_arc_polygon{static_cast<int32_t>(v.size()), 0, v.data()})},
                it.dark, nullptr);
            // For a curved segment x and y are the centre of its circle, not a point on the
            // outline.
            for (const arc_vertex& q : v) grow(bounds_, q.x, q.y);
            break;
        }
        case host_item::kind::arc_trace: {
            if (it.segments.empty()) break;
            auto& v = vertices_.emplace_back(it.segments);
            add({SHAPE_ARC_POLYLINE, 0,
                 &arc_polylines_.emplace_back(shape_arc_polyline{static_cast<int32_t>(v.size()), 0, p.w, v.data()})},
                it.dark, nullptr);
            for (const arc_vertex& q : v) grow(bounds_, q.x, q.y);
            break;
        }
        default: break;
        }
    }
    // A file that was read in full but gave no dark record also counts as not ok.
    ok_ = !dark_.empty();
}

// The entry is copied into a deque because callers pass locals and temporaries, while the item
// keeps a pointer to it. A null position gives a zero offset and flag 0, for shapes already in
// board coordinates. Splitting by polarity keeps file order within each list but not between the
// two.
void fixture_board::add(const shape_entry& e, bool dark, const geo_point* at) {
    const shape_entry& kept = entries_.emplace_back(e);
    ints_item item{&kept, at ? *at : geo_point{}, static_cast<uint8_t>(at ? 1 : 0)};
    (dark ? dark_ : clear_).push_back(item);
}

}  // namespace dova::test

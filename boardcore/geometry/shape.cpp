/*
 * Builds, copies, compares and frees shapes held as a type tag plus an untyped payload pointer.
 * Setters make a new heap record and pass it to adopt(), which clears the old payload before
 * taking the new one. The tag picks the cast everywhere, so tag and payload must always change
 * together. Sort keys and tolerant comparison serve the matching of shapes, while the free
 * functions at the end work on arc vertices and give access to the point and vertex arrays inside
 * a payload. The scratch buffer is separate state, one per thread.
 */
#include "geometry/shape.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

#include "common/large_page_pieces.h"
#include "geometry/shape_p.h"

namespace dova::boardcore {

// Payload records are plain structs read by other libraries, so they hold raw
// array pointers. Every allocation and release of them happens in this file:
// owned_array and owned_payload give each step its owner until the finished
// payload is handed to a shape_value, whose clear() is the one place that frees.

namespace {

// The mark a shape leaves in its entry's spare word when its payload is a
// piece of a large page (clone_into_piece), not a block of the heap. No
// other writer of entries sets that word: they leave it 0.
constexpr int32_t payload_in_piece = 0x50696563;

// The type must be the one the payload was allocated under, since delete works on the cast
// pointer. For the four kinds with an array, the array goes first because its pointer lives in the
// record.
void free_payload(int32_t type, void* payload) {
    if (!payload) return;
    switch (type) {
    case SHAPE_POINT: delete static_cast<geo_point*>(payload); break;
    case SHAPE_RECT: delete static_cast<geo_rect*>(payload); break;
    case SHAPE_CENTER_RECT: delete static_cast<shape_center_rect*>(payload); break;
    case SHAPE_CIRCLE: delete static_cast<shape_circle*>(payload); break;
    case SHAPE_TRACK: delete static_cast<shape_track*>(payload); break;
    case SHAPE_ARC: delete static_cast<shape_arc*>(payload); break;
    case SHAPE_POLYLINE: {
        auto* p = static_cast<shape_polyline*>(payload);
        delete[] p->points;
        delete p;
        break;
    }
    case SHAPE_POLYGON: {
        auto* p = static_cast<shape_polygon*>(payload);
        delete[] p->points;
        delete p;
        break;
    }
    case SHAPE_ARC_POLYLINE: {
        auto* p = static_cast<shape_arc_polyline*>(payload);
        delete[] p->vertices;
        delete p;
        break;
    }
    case SHAPE_ARC_POLYGON: {
        auto* p = static_cast<shape_arc_polygon*>(payload);
        delete[] p->vertices;
        delete p;
        break;
    }
    default: break;  // no other type ever gets a payload
    }
}

// Gives null for a count below 1 or a null source. The setters then store a count of 0, so a
// record never claims points it does not have.
template <class T> std::unique_ptr<T[]> copy_array(const T* items, int32_t count) {
    if (count < 1 || !items) return nullptr;
    std::unique_ptr<T[]> out(new T[static_cast<size_t>(count)]);
    std::copy_n(items, count, out.get());
    return out;
}

// The limit itself still counts as equal. A NaN on either side makes the comparison false, so
// damaged coordinates never agree, not even with themselves.
bool agree(double a, double b) { return std::fabs(a - b) <= shape_equal_tolerance; }
bool agree(const geo_point& a, const geo_point& b) { return agree(a.x, b.x) && agree(a.y, b.y); }

bool points_agree(const geo_point* a, const geo_point* b, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (!agree(a[i], b[i])) return false;
    return true;
}

}  // namespace

bool arc_vertices_agree(const arc_vertex& a, const arc_vertex& b) {
    return agree(a.width, b.width) && agree(a.x, b.x) && agree(a.y, b.y) && agree(a.diameter, b.diameter) &&
           agree(a.start_angle, b.start_angle) && agree(a.end_angle, b.end_angle);
}

// Compares index by index, so the same closed path begun at another vertex or run the other way
// does not agree. Both arrays must hold count entries; a count of 0 agrees without touching either
// pointer.
bool arc_paths_agree(const arc_vertex* a, const arc_vertex* b, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (!arc_vertices_agree(a[i], b[i])) return false;
    return true;
}

shape_value& shape_value::operator=(shape_value&& other) noexcept {
    // Without this test, assigning a shape to itself would free its payload in clear() and then
    // lose it.
    if (this != &other) {
        clear();
        // The whole entry moves, including the spare word, so a payload in a large page piece is
        // still given back the right way by its new owner.
        entry_ = other.entry_;
        other.entry_ = {};
    }
    return *this;
}

// The spare word decides how the payload is returned: a piece must not reach delete, nor a heap
// block the page pool. Resetting the entry afterwards makes a second clear() harmless, as a null
// payload is skipped.
void shape_value::clear() {
    if (entry_.pad_ == payload_in_piece)
        large_page_pieces::give_back(entry_.payload);
    else
        free_payload(entry_.type, entry_.payload);
    entry_ = {};
}

// Ownership passes to the caller together with the type and the spare word. The shape is left
// empty, so its later clear() frees nothing.
shape_entry shape_value::release() {
    const shape_entry e = entry_;
    entry_ = {};
    return e;
}

// Takes ownership of a heap payload; clear() has reset the spare word to 0, which marks it as
// such. The payload must not be the one already held, because that one is freed first.
void shape_value::adopt(int32_t type, void* payload) {
    clear();
    entry_.type = type;
    entry_.payload = payload;
}

// The copy is always on the heap, even when the source lies in a large page piece. A shape with a
// type but no payload keeps its type.
shape_value shape_value::clone() const {
    shape_value out;
    const void* p = entry_.payload;
    if (!p) {
        out.entry_.type = entry_.type;
        return out;
    }
    switch (entry_.type) {
    case SHAPE_POINT: out.set_point(*static_cast<const geo_point*>(p)); break;
    case SHAPE_RECT: out.set_rect(*static_cast<const geo_rect*>(p)); break;
    case SHAPE_CENTER_RECT: out.adopt(SHAPE_CENTER_RECT, new shape_center_rect(*static_cast<const shape_center_rect*>(p))); break;
    case SHAPE_CIRCLE: out.adopt(SHAPE_CIRCLE, new shape_circle(*static_cast<const shape_circle*>(p))); break;
    case SHAPE_TRACK: out.adopt(SHAPE_TRACK, new shape_track(*static_cast<const shape_track*>(p))); break;
    // Copied as a whole record: going through set_arc would reorder the angles if a stored start
    // exceeds its end.
    case SHAPE_ARC: out.adopt(SHAPE_ARC, new shape_arc(*static_cast<const shape_arc*>(p))); break;
    case SHAPE_POLYLINE: {
        const auto* s = static_cast<const shape_polyline*>(p);
        // out is still empty here, which matters because set_polyline refuses a shape that already
        // has a payload.
        out.set_polyline(s->points, s->count, s->w, s->rect_pen, s->h);
        break;
    }
    case SHAPE_POLYGON: {
        const auto* s = static_cast<const shape_polygon*>(p);
        out.set_polygon(s->points, s->count);
        break;
    }
    case SHAPE_ARC_POLYLINE: {
        const auto* s = static_cast<const shape_arc_polyline*>(p);
        out.set_arc_polyline(s->vertices, s->count, s->width);
        break;
    }
    case SHAPE_ARC_POLYGON: {
        const auto* s = static_cast<const shape_arc_polygon*>(p);
        out.set_arc_polygon(s->vertices, s->count);
        break;
    }
    default: break;
    }
    return out;
}

// Gives 0 for kinds that own an array as well as for a missing payload. Those kinds cannot live in
// a piece, since clear() would hand back the record without deleting its array.
std::size_t shape_value::single_record_bytes() const {
    if (!entry_.payload) return 0;
    switch (entry_.type) {
    case SHAPE_POINT: return sizeof(geo_point);
    case SHAPE_RECT: return sizeof(geo_rect);
    case SHAPE_CENTER_RECT: return sizeof(shape_center_rect);
    case SHAPE_CIRCLE: return sizeof(shape_circle);
    case SHAPE_TRACK: return sizeof(shape_track);
    case SHAPE_ARC: return sizeof(shape_arc);
    default: return 0;
    }
}

// room must have at least single_record_bytes() bytes at single_record_align alignment. Ownership
// of the piece passes in on every path: either the new shape holds it or it is given back here.
shape_value shape_value::clone_into_piece(void* room) const {
    static_assert(alignof(geo_point) <= single_record_align && alignof(geo_rect) <= single_record_align &&
                  alignof(shape_center_rect) <= single_record_align && alignof(shape_circle) <= single_record_align &&
                  alignof(shape_track) <= single_record_align && alignof(shape_arc) <= single_record_align);
    const void* p = entry_.payload;
    void* copy = nullptr;
    // A missing payload is treated as no type at all, so no case dereferences null and the
    // fallback to clone() still preserves the type.
    switch (p ? entry_.type : SHAPE_NONE) {
    case SHAPE_POINT: copy = new (room) geo_point(*static_cast<const geo_point*>(p)); break;
    case SHAPE_RECT: copy = new (room) geo_rect(*static_cast<const geo_rect*>(p)); break;
    case SHAPE_CENTER_RECT: copy = new (room) shape_center_rect(*static_cast<const shape_center_rect*>(p)); break;
    case SHAPE_CIRCLE: copy = new (room) shape_circle(*static_cast<const shape_circle*>(p)); break;
    case SHAPE_TRACK: copy = new (room) shape_track(*static_cast<const shape_track*>(p)); break;
    case SHAPE_ARC: copy = new (room) shape_arc(*static_cast<const shape_arc*>(p)); break;
    default: break;
    }
    // A piece is taken only for a single record; anything else would be a
    // caller's mistake, and the piece must still go back.
    if (!copy) {
        if (room) large_page_pieces::give_back(room);
        return clone();
    }
    shape_value out;
    out.entry_.type = entry_.type;
    out.entry_.pad_ = payload_in_piece;
    out.entry_.payload = copy;
    return out;
}

bool shape_value::set_point(geo_point p) {
    // The new record is complete before adopt() frees the old one. In the setters that take
    // references or arrays, this order lets the input point into the shape's own current payload.
    adopt(SHAPE_POINT, new geo_point(p));
    return true;
}

bool shape_value::set_rect(const geo_rect& r) {
    adopt(SHAPE_RECT, new geo_rect(r));
    return true;
}

bool shape_value::set_center_rect(geo_point centre, double width, double height) {
    adopt(SHAPE_CENTER_RECT, new shape_center_rect{centre.x, centre.y, width, height});
    return true;
}

bool shape_value::set_circle(geo_point centre, double diameter) {
    adopt(SHAPE_CIRCLE, new shape_circle{centre.x, centre.y, diameter});
    return true;
}

bool shape_value::set_track(double w, double h, geo_point start, geo_point end, int32_t rect_pen) {
    auto* t = new shape_track{};
    t->w = w;
    t->h = h;
    t->x1 = start.x;
    t->y1 = start.y;
    t->x2 = end.x;
    t->y2 = end.y;
    t->rect_pen = rect_pen;
    adopt(SHAPE_TRACK, t);
    return true;
}

bool shape_value::set_arc(double width, geo_point centre, double diameter, double start, double end) {
    // Stored arcs have start no greater than end, so 90 to 30 is kept as 30 to 90 and the sweep is
    // never negative, here or in the sort key.
    if (start > end) std::swap(start, end);
    adopt(SHAPE_ARC, new shape_arc{width, centre.x, centre.y, diameter, start, end});
    return true;
}

// Replaces whatever the shape held. The array is copied before the record is allocated, and both
// have owners until adopt(), so a failed allocation leaks nothing and leaves the old shape intact.
bool shape_value::set_polygon(const geo_point* points, int32_t count) {
    auto array = copy_array(points, count);
    auto payload = std::make_unique<shape_polygon>();
    payload->count = array ? count : 0;
    payload->points = array.release();
    adopt(SHAPE_POLYGON, payload.release());
    return true;
}

bool shape_value::set_arc_polygon(const arc_vertex* vertices, int32_t count) {
    auto array = copy_array(vertices, count);
    auto payload = std::make_unique<shape_arc_polygon>();
    payload->count = array ? count : 0;
    payload->vertices = array.release();
    adopt(SHAPE_ARC_POLYGON, payload.release());
    return true;
}

bool shape_value::set_polyline(const geo_point* points, int32_t count, double width, int32_t rect_pen, double height) {
    // Unlike set_polygon, this does not replace: a shape with a payload is left as it is and false
    // is returned before anything is allocated. Call clear() first to reuse a shape.
    if (entry_.payload) return false;
    auto array = copy_array(points, count);
    auto payload = std::make_unique<shape_polyline>();
    payload->w = width;
    payload->h = height;
    payload->rect_pen = rect_pen;
    payload->count = array ? count : 0;
    payload->points = array.release();
    adopt(SHAPE_POLYLINE, payload.release());
    return true;
}

bool shape_value::set_arc_polyline(const arc_vertex* vertices, int32_t count, double width) {
    if (entry_.payload) return false;
    auto array = copy_array(vertices, count);
    auto payload = std::make_unique<shape_arc_polyline>();
    payload->width = width;
    payload->count = array ? count : 0;
    payload->vertices = array.release();
    adopt(SHAPE_ARC_POLYLINE, payload.release());
    return true;
}

bool shape_value::equals(const shape_value& other) const {
    const void* a = entry_.payload;
    const void* b = other.entry_.payload;
    // Covers a shape compared with itself and two shapes without payloads. It comes before the
    // type test, so two empty shapes are equal even when their types differ.
    if (a == b) return true;
    if (entry_.type != other.entry_.type) return false;
    if (!a || !b) return false;
    switch (entry_.type) {
    case SHAPE_POINT: return agree(*static_cast<const geo_point*>(a), *static_cast<const geo_point*>(b));
    case SHAPE_RECT: {
        const auto& p = *static_cast<const geo_rect*>(a);
        const auto& q = *static_cast<const geo_rect*>(b);
        return agree(p.x1, q.x1) && agree(p.y1, q.y1) && agree(p.x2, q.x2) && agree(p.y2, q.y2);
    }
    case SHAPE_CENTER_RECT: {
        const auto& p = *static_cast<const shape_center_rect*>(a);
        const auto& q = *static_cast<const shape_center_rect*>(b);
        return agree(p.cx, q.cx) && agree(p.cy, q.cy) && agree(p.width, q.width) && agree(p.height, q.height);
    }
    case SHAPE_CIRCLE: {
        const auto& p = *static_cast<const shape_circle*>(a);
        const auto& q = *static_cast<const shape_circle*>(b);
        return agree(p.cx, q.cx) && agree(p.cy, q.cy) && agree(p.diameter, q.diameter);
    }
    case SHAPE_TRACK: {
        const auto& p = *static_cast<const shape_track*>(a);
        const auto& q = *static_cast<const shape_track*>(b);
        return agree(p.x1, q.x1) && agree(p.y1, q.y1) && agree(p.x2, q.x2) && agree(p.y2, q.y2) &&
               agree(p.w, q.w) && agree(p.h, q.h) && p.rect_pen == q.rect_pen;
    }
    case SHAPE_ARC: {
        // Reads the arc as an arc_vertex to share its comparison. This holds only while shape_arc
        // starts with the same fields in the same order as arc_vertex and is at least as large.
        arc_vertex p, q;
        std::memcpy(&p, a, sizeof p);
        std::memcpy(&q, b, sizeof q);
        return arc_vertices_agree(p, q);
    }
    case SHAPE_POLYLINE: {
        const auto& p = *static_cast<const shape_polyline*>(a);
        const auto& q = *static_cast<const shape_polyline*>(b);
        // The counts are compared before the points, because points_agree reads p.count entries
        // from both arrays.
        return p.rect_pen == q.rect_pen && p.count == q.count && agree(p.w, q.w) && agree(p.h, q.h) &&
               points_agree(p.points, q.points, p.count);
    }
    case SHAPE_POLYGON: {
        const auto& p = *static_cast<const shape_polygon*>(a);
        const auto& q = *static_cast<const shape_polygon*>(b);
        return p.count == q.count && points_agree(p.points, q.points, p.count);
    }
    case SHAPE_ARC_POLYLINE: {
        const auto& p = *static_cast<const shape_arc_polyline*>(a);
        const auto& q = *static_cast<const shape_arc_polyline*>(b);
        return p.count == q.count && agree(p.width, q.width) && arc_paths_agree(p.vertices, q.vertices, p.count);
    }
    case SHAPE_ARC_POLYGON: {
        const auto& p = *static_cast<const shape_arc_polygon*>(a);
        const auto& q = *static_cast<const shape_arc_polygon*>(b);
        return p.count == q.count && arc_paths_agree(p.vertices, q.vertices, p.count);
    }
    default: return false;
    }
}

// The key uses only sizes, angles and counts, so moving a shape changes it by no more than
// rounding. Each kind starts from its own base, with both rectangle kinds sharing 100, but sizes
// are unbounded: a 10 by 10 rectangle gives 200, the same as a circle of diameter 0. Users of the
// key must therefore still compare types.
double shape_value::get_sort_key() const {
    const void* p = entry_.payload;
    if (!p) return 0.0;
    switch (entry_.type) {
    case SHAPE_RECT: {
        const auto& r = *static_cast<const geo_rect*>(p);
        return (r.x2 - r.x1) * (r.y2 - r.y1) + 100.0;
    }
    case SHAPE_CENTER_RECT: {
        const auto& r = *static_cast<const shape_center_rect*>(p);
        return r.width * r.height + 100.0;
    }
    case SHAPE_CIRCLE: return static_cast<const shape_circle*>(p)->diameter + 200.0;
    case SHAPE_TRACK: {
        const auto& t = *static_cast<const shape_track*>(p);
        // Length times width: a track from (0,0) to (3,4) with w 0.01 gives 5 * 0.01 + 300 =
        // 300.05.
        return std::hypot(t.x2 - t.x1, t.y2 - t.y1) * t.w + 300.0;
    }
    case SHAPE_ARC: {
        const auto& a = *static_cast<const shape_arc*>(p);
        return (a.end_angle - a.start_angle) * a.diameter + 400.0;
    }
    case SHAPE_POLYLINE: {
        const auto& l = *static_cast<const shape_polyline*>(p);
        return l.count * l.w + 500.0;
    }
    // The count alone is the key, so 5 points give 605 and 6 give 606. A scan with a reach below 1
    // on each side pairs only polygons of equal count.
    case SHAPE_POLYGON: return static_cast<const shape_polygon*>(p)->count + 600.0;
    case SHAPE_ARC_POLYLINE: {
        const auto& l = *static_cast<const shape_arc_polyline*>(p);
        return l.count * l.width + 700.0;
    }
    case SHAPE_ARC_POLYGON: return static_cast<const shape_arc_polygon*>(p)->count + 800.0;
    default: return 0.0;
    }
}

namespace {

// Growth keeps one spare point beyond the recorded capacity.
struct scratch_points {
    std::unique_ptr<geo_point[]> data;
    int32_t capacity = 0;
};
// One buffer per thread needs no lock, but callers on the same thread share it: a nested request
// may overwrite or free the points an outer caller is still using.
thread_local scratch_points t_scratch;

}  // namespace

// The contents do not survive growth, and pointers from earlier calls then dangle. A grown buffer
// starts zeroed, while a reused one still holds old points. Asking for 100 points allocates 110
// and records a capacity of 109.
geo_point* get_scratch_points(int32_t n) {
    if (n <= t_scratch.capacity) return t_scratch.data.get();
    const int64_t allocated = static_cast<int64_t>(n) + 10;
    t_scratch.data.reset();
    // Set to 0 before allocating, so if new throws, the capacity does not promise a block that is
    // already gone.
    t_scratch.capacity = 0;
    t_scratch.data.reset(new geo_point[static_cast<size_t>(allocated)]());
    t_scratch.capacity = static_cast<int32_t>(allocated - 1);
    return t_scratch.data.get();
}

int32_t scratch_points_capacity() { return t_scratch.capacity; }

// A vertex counts as a plain point when its sweep is almost zero in either direction or its
// diameter is tiny. A sweep of -90 with a real diameter is still an arc.
bool arc_vertex_is_plain(const arc_vertex& v) {
    const double sweep = v.end_angle - v.start_angle;
    return (sweep > -arc_vertex_tiny && sweep < arc_vertex_tiny) || v.diameter < arc_vertex_tiny;
}

namespace {
// For an arc, x and y are the centre and the angle is in degrees: centre (1,1), diameter 2 and
// angle 90 give (1,2). For a plain vertex they are the point itself.
geo_point vertex_point_at(const arc_vertex& v, double angle) {
    if (arc_vertex_is_plain(v)) return {v.x, v.y};
    const double r = v.diameter / 2.0;
    const double a = angle * std::numbers::pi / 180.0;
    return {v.x + r * std::cos(a), v.y + r * std::sin(a)};
}
}  // namespace

geo_point arc_vertex_start_point(const arc_vertex& v) { return vertex_point_at(v, v.start_angle); }
geo_point arc_vertex_end_point(const arc_vertex& v) { return vertex_point_at(v, v.end_angle); }

// Compacts the path in place and lowers count, without shrinking the allocation. Take (0,0), an
// arc centred at (1,0) with diameter 2 from 180 to 360, then (2,0): both points repeat an arc end,
// so only the arc stays and count goes from 3 to 1.
void arc_path_drop_joint_vertices(arc_vertex* vertices, int32_t& count, bool closed) {
    if (!vertices || count < 2) return;
    constexpr double joint_in = 1e-6;  // a plain vertex this close to an arc end only repeats it
    const int32_t n = count;
    std::vector<uint8_t> mark(static_cast<size_t>(n));
    // Marks are 0 for a plain vertex, 1 for an arc and 2 for a vertex to drop. Only a 0 can become
    // 2, so arcs are never removed.
    for (int32_t i = 0; i < n; ++i) mark[i] = arc_vertex_is_plain(vertices[i]) ? 0 : 1;
    const auto near = [&](int32_t i, geo_point p) {
        return std::hypot(vertices[i].x - p.x, vertices[i].y - p.y) < joint_in;
    };
    for (int32_t c = 0; c < n; ++c) {
        if (mark[c] == 0) continue;
        // Only direct neighbours are tested, and they wrap round only when the path is closed; -1
        // stands for no neighbour at an open end.
        const int32_t pred = c > 0 ? c - 1 : (closed ? n - 1 : -1);
        const int32_t succ = c < n - 1 ? c + 1 : (closed ? 0 : -1);
        if (pred >= 0 && mark[pred] == 0 && near(pred, arc_vertex_start_point(vertices[c]))) mark[pred] = 2;
        if (succ >= 0 && mark[succ] == 0 && near(succ, arc_vertex_end_point(vertices[c]))) mark[succ] = 2;
    }
    // Removal waits until all marks are set, so the tests above see the original neighbours. kept
    // never passes i, so no vertex is overwritten before it is read.
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i)
        if (mark[i] != 2) vertices[kept++] = vertices[i];
    count = kept;
}

const geo_point* shape_point_array(const shape_value& s, int32_t& count) {
    count = 0;
    const geo_point* pts = nullptr;
    if (const auto* l = s.payload_as<shape_polyline>()) {
        count = l->count;
        pts = l->points;
    } else if (const auto* g = s.payload_as<shape_polygon>()) {
        count = g->count;
        pts = g->points;
    }
    // A null array and a count of 0 are always reported together, so callers can test either one.
    // The pointer is borrowed and ends with the shape's payload.
    if (!pts || count < 1) {
        count = 0;
        return nullptr;
    }
    return pts;
}

const arc_vertex* shape_vertex_array(const shape_value& s, int32_t& count) {
    count = 0;
    const arc_vertex* v = nullptr;
    if (const auto* l = s.payload_as<shape_arc_polyline>()) {
        count = l->count;
        v = l->vertices;
    } else if (const auto* g = s.payload_as<shape_arc_polygon>()) {
        count = g->count;
        v = g->vertices;
    }
    if (!v || count < 1) {
        count = 0;
        return nullptr;
    }
    return v;
}

geo_point* shape_point_array(shape_value& s, int32_t& count) {
    // The cast to const selects the const overload; without it this function would call itself.
    // Removing const from the result is allowed because the caller passed a writable shape.
    return const_cast<geo_point*>(shape_point_array(static_cast<const shape_value&>(s), count));
}

arc_vertex* shape_vertex_array(shape_value& s, int32_t& count) {
    return const_cast<arc_vertex*>(shape_vertex_array(static_cast<const shape_value&>(s), count));
}

}  // namespace dova::boardcore

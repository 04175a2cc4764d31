/*
 * Edits the vertices and edges of an outline from a cursor position, mostly in two steps that
 * share one process-wide index. With the index negative, a call picks: it finds the vertex or edge
 * under the cursor, writes a preview shape to result, fills the state with the points around the
 * pick and stores the preview's index. With the index at zero or more, the add, move-edge and arc
 * edits place instead: they change the shape they are called on, normally that preview, from the
 * state. The state's points mean different things in the two steps, so the caller refills them in
 * between. Deleting a vertex is done in one call and uses neither index nor state.
 */
#include "geometry/outline_edit.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cmath>
#include <type_traits>
#include <vector>

#include "geometry/arc_flatten.h"
#include "geometry/hull.h"
#include "geometry/plane.h"
#include "geometry/shape.h"
#include "geometry/shape_p.h"

namespace dova::boardcore {

// Outline vertex edits. Rectangles are edited as the polygon of their four
// corners (x1, y1), (x2, y1), (x2, y2), (x1, y2); results are polygons, arc
// polygons or polylines made with the shape setters.

namespace {

constexpr double min_pen_size = 1e-6;  // thinner pens are still picked within half of this

// Negative while nothing waits to be placed; otherwise the element of the preview that the next
// placing call changes. A pick stores it only on success, so a miss leaves the old value standing,
// and placing does not reset it.
std::atomic<int32_t> edit_index{-1};

// Stands in the state for the missing neighbour at an open end of a track or polyline whose edge
// is being moved.
const geo_point no_neighbour{outline_edit_no_neighbour, outline_edit_no_neighbour};

double dist(geo_point a, geo_point b) { return std::hypot(a.x - b.x, a.y - b.y); }
geo_point xy(const arc_vertex& v) { return {v.x, v.y}; }
bool plain(const arc_vertex& v) { return !arc_vertex_is_curved(v); }
// n is added before the subtraction because size_t cannot go below zero: for i = 0 and n = 4 this
// gives 3. n must not be 0.
size_t prev_of(size_t i, size_t n) { return (i + n - 1) % n; }
size_t next_of(size_t i, size_t n) { return (i + 1) % n; }

// The corner ring of rectangles and the points of polygons; empty otherwise.
std::vector<geo_point> ring_of(const shape_value& s) {
    if (const auto* r = s.payload_as<geo_rect>()) return {{r->x1, r->y1}, {r->x2, r->y1}, {r->x2, r->y2}, {r->x1, r->y2}};
    if (const auto* c = s.payload_as<shape_center_rect>()) {
        // With positive sizes the corners run counter-clockwise from the lower left: cx = 10 and
        // width = 4 give l = 8 and r = 12.
        const double l = c->cx - c->width / 2, r = c->cx + c->width / 2, b = c->cy - c->height / 2,
                     t = c->cy + c->height / 2;
        return {{l, b}, {r, b}, {r, t}, {l, t}};
    }
    if (const auto* g = s.payload_as<shape_polygon>(); g && g->points && g->count > 0)
        return {g->points, g->points + g->count};
    return {};
}
bool is_ring_type(const shape_value& s) {
    return s.type() == SHAPE_RECT || s.type() == SHAPE_CENTER_RECT || s.type() == SHAPE_POLYGON;
}
// Polygons need this many points for the edit; rectangles always qualify.
bool ring_allows(const shape_value& s, size_t points, size_t polygon_min) {
    // Deleting asks for 4 so that a polygon keeps at least three points; moving asks for 3 because
    // the count stays the same.
    return s.type() != SHAPE_POLYGON || points >= polygon_min;
}

std::vector<arc_vertex> path_of(const shape_value& s) {
    if (const auto* g = s.payload_as<shape_arc_polygon>(); g && g->vertices && g->count > 0)
        return {g->vertices, g->vertices + g->count};
    return {};
}
std::vector<geo_point> points_of(const shape_polyline& l) {
    if (!l.points || l.count < 1) return {};
    return {l.points, l.points + l.count};
}

// A round pen is as wide as w; a rectangular one as its smaller side.
double pen_size(double w, double h, bool rect_pen) { return rect_pen ? std::min(w, h) : w; }
double pick_half(double w, double h, bool rect_pen) { return std::max(pen_size(w, h, rect_pen), min_pen_size) / 2.0; }

// The common pick preamble: the cursor inside the shape's box widened by the
// tolerance (edges included).
bool near_shape(const shape_value& s, geo_point c, double tol) {
    if (!s.has_payload()) return false;
    const geo_rect b = s.get_bounds();
    return c.x >= b.x1 - tol && c.x <= b.x2 + tol && c.y >= b.y1 - tol && c.y <= b.y2 + tol;
}

// The result is expected empty; whatever it held is replaced, so every
// result type is set the same way (the polyline setter alone would refuse).
// The pen is copied first, in case a caller passes the source as the result.
void set_polyline_like(shape_value& out, const std::vector<geo_point>& pts, shape_polyline l) {
    out.clear();
    out.set_polyline(pts.data(), static_cast<int32_t>(pts.size()), l.w, l.rect_pen, l.h);
}
void set_polyline_from_track(shape_value& out, const std::vector<geo_point>& pts, shape_track t) {
    out.clear();
    out.set_polyline(pts.data(), static_cast<int32_t>(pts.size()), t.w, t.rect_pen, t.h);
}
void make_polygon(shape_value& out, const std::vector<geo_point>& pts) {
    out.set_polygon(pts.data(), static_cast<int32_t>(pts.size()));
}
void make_arc_polygon(shape_value& out, const std::vector<arc_vertex>& v) {
    out.set_arc_polygon(v.data(), static_cast<int32_t>(v.size()));
}

// The first edge within reach, i = 1 .. n-1 for (v[i-1], v[i]), then the
// closing edge when closed (reported as i = n). edge_ok filters edges.
template <class Pt, class Ok> int32_t first_edge(const std::vector<Pt>& v, bool closed, Ok&& edge_ok,
                                                 geo_point (*at)(const Pt&), geo_point c, double reach) {
    // Takes the first edge in order, not the nearest, and the distance must be strictly below
    // reach. A triangle reports its edges as 1, 2 and, for the one from v[2] back to v[0], 3.
    const size_t n = v.size();
    for (size_t i = 1; i < n; ++i)
        if (edge_ok(i - 1, i) && point_segment_distance(c, at(v[i - 1]), at(v[i])) < reach) return static_cast<int32_t>(i);
    if (closed && n >= 2 && edge_ok(n - 1, 0) && point_segment_distance(c, at(v[n - 1]), at(v[0])) < reach)
        return static_cast<int32_t>(n);
    return -1;
}
// Lets plain points go through the templates that read a position through a function; xy does the
// same for arc elements.
geo_point same(const geo_point& p) { return p; }

// The add-vertex result for edge i of a closed ring (i = n: the closing edge).
template <class Pt> std::vector<Pt> with_vertex_added(const std::vector<Pt>& v, size_t i, int32_t& index) {
    const size_t n = v.size();
    std::vector<Pt> out;
    out.reserve(n + 1);
    // The closing edge has no slot between its ends in the list, so the ring is turned until it
    // has one: A, B, C with i = 3 becomes C, C, A, B, and the new vertex at 1 lies between C and
    // A.
    if (i == n) {
        // v[n-1], v[n-1], v[0], ..., v[n-2]
        out.push_back(v[n - 1]);
        out.push_back(v[n - 1]);
        out.insert(out.end(), v.begin(), v.end() - 1);
        index = 1;
    } else {
        out = v;
        // The new vertex starts as a copy of the edge's far end: A, B, C with i = 1 becomes A, B,
        // B, C, where index 1 is the one to be moved.
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(i), v[i]);
        index = static_cast<int32_t>(i);
    }
    return out;
}

// p[1] is the vertex being added and p[0] and p[2] are its fixed neighbours. p[1] starts on a, so
// placing with the state unchanged puts the new vertex there.
void set_add_state(outline_edit_state& st, geo_point a, geo_point b) {
    st.p[0] = st.p[1] = a;
    st.p[2] = b;
}

// Moves the vertex (or the element's x, y) at index of a preview; nothing
// when the index is beyond it.
void place_at(shape_value& s, int32_t index, geo_point to) {
    // Only the upper bound is tested, so callers must come with an index of zero or more. For arc
    // elements just the position changes; angles and size are kept.
    int32_t n = 0;
    if (geo_point* p = shape_point_array(s, n); p && index < n) p[index] = to;
    if (s.type() != SHAPE_ARC_POLYGON) return;
    if (arc_vertex* v = shape_vertex_array(s, n); v && index < n) {
        v[index].x = to.x;
        v[index].y = to.y;
    }
}

// For these types a placing call returns false. Other types return true even when the index lies
// beyond their points and nothing moves.
bool place_refused(const shape_value& s) { return s.type() == SHAPE_POINT || s.type() == SHAPE_CIRCLE; }

// The pick of add vertex on a closed ring of points or plain elements.
template <class Pt> bool pick_ring_edge(const std::vector<Pt>& v, geo_point c, double reach, geo_point (*at)(const Pt&),
                                        bool plain_only, outline_edit_state& st, std::vector<Pt>& out, int32_t& index) {
    // An edge counts as straight only between two plain elements, since the x, y of an arc is its
    // centre and not a point on the outline. The choice is made at compile time because plain
    // takes arc elements only.
    const auto ok = [&](size_t a, size_t b) {
        if constexpr (std::is_same_v<Pt, arc_vertex>)
            return !plain_only || (plain(v[a]) && plain(v[b]));
        else
            return true;
    };
    // On a miss the function returns before st, out or index is written, so the caller can go on
    // to another search with them unchanged.
    const int32_t i = first_edge(v, true, ok, at, c, reach);
    if (i < 0) return false;
    const size_t n = v.size();
    const size_t k = static_cast<size_t>(i);
    if (k == n)
        set_add_state(st, at(v[n - 1]), at(v[0]));
    else
        set_add_state(st, at(v[k - 1]), at(v[k]));
    out = with_vertex_added(v, k, index);
    return true;
}

}  // namespace

int32_t outline_edit_index() { return edit_index.load(); }
// Any negative value puts the two-step edits back to picking; without that the next call would
// place again.
void set_outline_edit_index(int32_t index) { edit_index.store(index); }

// Writes the outline without the first vertex under the cursor to result. On a miss result is left
// as it was.
bool shape_value::edit_delete_vertex(geo_point c, double tol, shape_value& result) const {
    if (!near_shape(*this, c, tol)) return false;
    if (is_ring_type(*this)) {
        std::vector<geo_point> v = ring_of(*this);
        if (!ring_allows(*this, v.size(), 4) || v.size() < 2) return false;
        for (size_t i = 0; i < v.size(); ++i) {
            // The reach is half the tolerance and exclusive: with tol = 10 a cursor 4.9 away hits
            // and one 5 away does not. A rectangle hit here comes out as a triangle.
            if (dist(c, v[i]) < tol / 2.0) {
                v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
                make_polygon(result, v);
                return true;
            }
        }
        return false;
    }
    if (const auto* l = payload_as<shape_polyline>()) {
        std::vector<geo_point> v = points_of(*l);
        // At least two points must remain for a line.
        if (v.size() < 3) return false;
        const double half = pen_size(l->w, l->h, l->rect_pen != 0) / 2.0;
        size_t hit = v.size();
        // The circle test runs over all vertices before the pen's box is tried, so a later vertex
        // hit by its circle wins over an earlier one hit only by its box.
        for (size_t i = 0; i < v.size() && hit == v.size(); ++i)
            if (dist(c, v[i]) < half) hit = i;
        // A rectangular pen also picks within its full footprint, edges included. With w = 10 and
        // h = 2 the circle has radius 1, so a cursor 4 to the right of a vertex misses it but lies
        // inside the box of 5 by 1.
        for (size_t i = 0; l->rect_pen && i < v.size() && hit == v.size(); ++i)
            if (std::fabs(c.x - v[i].x) <= l->w / 2.0 && std::fabs(c.y - v[i].y) <= l->h / 2.0) hit = i;
        if (hit == v.size()) return false;
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(hit));
        set_polyline_like(result, v, *l);
        return true;
    }
    if (type() == SHAPE_ARC_POLYGON) {
        std::vector<arc_vertex> v = path_of(*this);
        if (v.size() < 3) return false;
        // Arcs are not skipped here: an arc element is hit at its x, y, which is its centre, and
        // is removed whole.
        for (size_t i = 0; i < v.size(); ++i) {
            if (dist(c, xy(v[i])) < tol / 2.0) {
                v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
                make_arc_polygon(result, v);
                return true;
            }
        }
    }
    return false;
}

// When picking, this shape is the source and is only read; when placing, this shape is the one
// changed and result is not touched. Placing reads only st.p[1], the final position, and ignores
// the cursor and the tolerance.
bool shape_value::edit_add_vertex(geo_point c, double tol, shape_value& result, outline_edit_state& st) {
    const int32_t index = outline_edit_index();
    if (index >= 0) {
        // Place (also the place step of move vertex).
        if (place_refused(*this)) return false;
        place_at(*this, index, st.p[1]);
        return true;
    }
    if (!near_shape(*this, c, tol)) return false;
    int32_t picked = -1;
    if (const auto* t = payload_as<shape_track>()) {
        const geo_point a{t->x1, t->y1}, b{t->x2, t->y2};
        if (point_segment_distance(c, a, b) > pick_half(t->w, t->h, t->rect_pen != 0)) return false;
        set_add_state(st, a, b);
        // The middle point is the new vertex, at index 1, lying on the start until it is placed.
        // The line takes over the track's pen.
        set_polyline_from_track(result, {a, a, b}, *t);
        set_outline_edit_index(1);
        return true;
    }
    if (const auto* l = payload_as<shape_polyline>()) {
        const std::vector<geo_point> v = points_of(*l);
        if (v.size() < 2) return false;
        const auto all = [](size_t, size_t) { return true; };
        // The line is open, so no closing edge is tried and i runs from 1 to n - 1.
        const int32_t i = first_edge(v, false, all, same, c, pick_half(l->w, l->h, l->rect_pen != 0));
        if (i < 0) return false;
        const size_t k = static_cast<size_t>(i);
        set_add_state(st, v[k - 1], v[k]);
        std::vector<geo_point> out = v;
        // Inserting before v[k] puts the new vertex at i: for A, B, C and the edge from B to C, i
        // = 2 and the list becomes A, B, C, C.
        out.insert(out.begin() + i, v[k]);
        set_polyline_like(result, out, *l);
        set_outline_edit_index(i);
        return true;
    }
    if (is_ring_type(*this)) {
        const std::vector<geo_point> v = ring_of(*this);
        if (!ring_allows(*this, v.size(), 4) || v.size() < 2) return false;
        std::vector<geo_point> out;
        if (!pick_ring_edge(v, c, tol / 2.0, same, false, st, out, picked)) return false;
        make_polygon(result, out);
        set_outline_edit_index(picked);
        return true;
    }
    if (type() == SHAPE_ARC_POLYGON) {
        const std::vector<arc_vertex> v = path_of(*this);
        if (v.size() < 3) return false;
        std::vector<arc_vertex> out;
        // The true argument limits the pick to edges with plain elements at both ends; an edge
        // touching an arc is passed over.
        if (!pick_ring_edge(v, c, tol / 2.0, xy, true, st, out, picked)) return false;
        make_arc_polygon(result, out);
        set_outline_edit_index(picked);
        return true;
    }
    return false;
}

// Only picks, whatever the shared index holds, and a hit replaces that index. The preview has the
// same outline as the source, apart from a track's possible change of direction, and st.p[1] is
// the vertex between its neighbours p[0] and p[2].
bool shape_value::edit_move_vertex(geo_point c, double tol, shape_value& result, outline_edit_state& st) const {
    if (!near_shape(*this, c, tol)) return false;
    if (const auto* t = payload_as<shape_track>()) {
        const geo_point a{t->x1, t->y1}, b{t->x2, t->y2};
        const double half = pick_half(t->w, t->h, t->rect_pen != 0);
        geo_point moved, other;
        // The second end is tested first, so it wins when the cursor is within reach of both.
        if (dist(c, b) <= half) {
            moved = b;
            other = a;
        } else if (dist(c, a) <= half) {
            moved = a;
            other = b;
        } else {
            return false;
        }
        // A track's end has one neighbour, which fills both sides. The preview is then written
        // with the moved end last, so the index is 1 whichever end was picked.
        st.p[0] = other;
        st.p[1] = moved;
        st.p[2] = other;
        set_polyline_from_track(result, {other, moved}, *t);
        set_outline_edit_index(1);
        return true;
    }
    if (const auto* l = payload_as<shape_polyline>()) {
        const std::vector<geo_point> v = points_of(*l);
        const size_t n = v.size();
        if (n < 2) return false;
        const double half = pick_half(l->w, l->h, l->rect_pen != 0);
        for (size_t i = 0; i < n; ++i) {
            if (dist(c, v[i]) >= half) continue;
            // At either end of the line the single neighbour stands on both sides: for i = 0 both
            // are v[1]. The check for two points above keeps v[1] and v[n - 2] in range.
            const geo_point before = i == 0 ? v[1] : v[i - 1];
            const geo_point after = i + 1 == n ? v[n - 2] : v[i + 1];
            st.p[0] = before;
            st.p[1] = v[i];
            st.p[2] = after;
            set_polyline_like(result, v, *l);
            set_outline_edit_index(static_cast<int32_t>(i));
            return true;
        }
        return false;
    }
    if (is_ring_type(*this)) {
        const std::vector<geo_point> v = ring_of(*this);
        const size_t n = v.size();
        if (!ring_allows(*this, n, 3) || n < 2) return false;
        for (size_t i = 0; i < n; ++i) {
            if (dist(c, v[i]) >= tol / 2.0) continue;
            st.p[0] = v[prev_of(i, n)];
            st.p[1] = v[i];
            st.p[2] = v[next_of(i, n)];
            make_polygon(result, v);
            set_outline_edit_index(static_cast<int32_t>(i));
            return true;
        }
        return false;
    }
    if (type() == SHAPE_ARC_POLYGON) {
        const std::vector<arc_vertex> v = path_of(*this);
        const size_t n = v.size();
        if (n < 3) return false;
        for (size_t i = 0; i < n; ++i) {
            // Arcs cannot be picked, as their x, y is a centre, but a neighbour may be one, and
            // then its centre goes into the state.
            if (!plain(v[i]) || dist(c, xy(v[i])) >= tol / 2.0) continue;
            st.p[0] = xy(v[prev_of(i, n)]);
            st.p[1] = xy(v[i]);
            st.p[2] = xy(v[next_of(i, n)]);
            make_arc_polygon(result, v);
            set_outline_edit_index(static_cast<int32_t>(i));
            return true;
        }
    }
    return false;
}

// A pick fills st.p with the neighbour before, the edge's two ends and the neighbour after.
// Placing reads the new ends from p[0] and p[1] instead, so the caller must rewrite those two
// first.
bool shape_value::edit_move_edge(geo_point c, double tol, shape_value& result, outline_edit_state& st) {
    const int32_t index = outline_edit_index();
    if (index >= 0) {
        if (place_refused(*this)) return false;
        place_at(*this, index, st.p[0]);
        // The guard keeps index + 1 from overflowing. There is no wrap to the first point; ring
        // picks avoid the need by turning the ring so that the edge starts at 0.
        if (index < INT32_MAX) place_at(*this, index + 1, st.p[1]);
        return true;
    }
    if (!near_shape(*this, c, tol)) return false;
    if (const auto* t = payload_as<shape_track>()) {
        const geo_point a{t->x1, t->y1}, b{t->x2, t->y2};
        if (point_segment_distance(c, a, b) > pick_half(t->w, t->h, t->rect_pen != 0)) return false;
        st.p[0] = st.p[3] = no_neighbour;
        st.p[1] = a;
        st.p[2] = b;
        set_polyline_from_track(result, {a, b}, *t);
        set_outline_edit_index(0);
        return true;
    }
    if (const auto* l = payload_as<shape_polyline>()) {
        const std::vector<geo_point> v = points_of(*l);
        const size_t n = v.size();
        if (n < 2) return false;
        const auto all = [](size_t, size_t) { return true; };
        const int32_t i = first_edge(v, false, all, same, c, pick_half(l->w, l->h, l->rect_pen != 0));
        if (i < 0) return false;
        const size_t k = static_cast<size_t>(i);
        // With four points and i = 3 this gives v[1], v[2], v[3] and no_neighbour, and the stored
        // index is 2, the edge's first end.
        st.p[0] = k < 2 ? no_neighbour : v[k - 2];
        st.p[1] = v[k - 1];
        st.p[2] = v[k];
        st.p[3] = k + 1 >= n ? no_neighbour : v[k + 1];
        set_polyline_like(result, v, *l);
        set_outline_edit_index(i - 1);
        return true;
    }
    if (is_ring_type(*this)) {
        const std::vector<geo_point> v = ring_of(*this);
        const size_t n = v.size();
        if (!ring_allows(*this, n, 3) || n < 2) return false;
        for (size_t i = 0; i < n; ++i) {
            if (point_segment_distance(c, v[i], v[next_of(i, n)]) >= tol / 2.0) continue;
            // Adding n - 1 starts one vertex before the edge without going below zero: for n = 4
            // and i = 3 the points are 2, 3, 0, 1. In a triangle the first and last are the same
            // vertex.
            for (int k = 0; k < 4; ++k) st.p[k] = v[(i + n - 1 + static_cast<size_t>(k)) % n];
            // The ring is turned so that the picked edge joins points 0 and 1: for A, B, C, D and
            // the edge from D to A it becomes D, A, B, C. Placing relies on the two ends being
            // next to each other in the list.
            std::vector<geo_point> out(v.begin() + static_cast<std::ptrdiff_t>(i), v.end());
            out.insert(out.end(), v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i));
            make_polygon(result, out);
            set_outline_edit_index(0);
            return true;
        }
        return false;
    }
    if (type() == SHAPE_ARC_POLYGON) {
        const std::vector<arc_vertex> v = path_of(*this);
        const size_t n = v.size();
        if (n < 3) return false;
        for (size_t i = 0; i < n; ++i) {
            const size_t j = next_of(i, n);
            if (!plain(v[i]) || !plain(v[j]) || point_segment_distance(c, xy(v[i]), xy(v[j])) >= tol / 2.0) continue;
            for (int k = 0; k < 4; ++k) st.p[k] = xy(v[(i + n - 1 + static_cast<size_t>(k)) % n]);
            // Turned as for polygons; whole elements are copied, so arcs elsewhere in the path
            // keep their data.
            std::vector<arc_vertex> out(v.begin() + static_cast<std::ptrdiff_t>(i), v.end());
            out.insert(out.end(), v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i));
            make_arc_polygon(result, out);
            set_outline_edit_index(0);
            return true;
        }
    }
    return false;
}

// A pick inserts an extra element on a straight edge and leaves the edge's ends in the state.
// Placing turns that element into an arc and expects another layout: p[0] the centre, p[1].x and
// p[1].y the two angles in degrees, and p[2].y the distance d from the centre.
bool shape_value::edit_edge_to_arc(geo_point c, double tol, shape_value& result, outline_edit_state& st) {
    const int32_t index = outline_edit_index();
    if (index >= 0) {
        if (place_refused(*this)) return false;
        // A shape without arc elements, or an index beyond them, is left unchanged but still
        // counts as placed.
        if (type() != SHAPE_ARC_POLYGON) return true;
        int32_t n = 0;
        arc_vertex* v = shape_vertex_array(*this, n);
        if (!v || index >= n) return true;
        const geo_point centre = st.p[0];
        const double a1 = st.p[1].x, a2 = st.p[1].y, d = st.p[2].y;
        // The last element is followed by the first, hence the remainder.
        const geo_point next = xy(v[(index + 1) % n]);
        // The points at both angles on a circle of radius d about the centre:
        // the one nearer the next element ends the arc.
        const auto at = [&](double a) {
            const double r = a * 3.141592653589793 / 180.0;
            return geo_point{centre.x + d * std::cos(r), centre.y + d * std::sin(r)};
        };
        // With the centre at (0, 0), d = 5, angles 0 and 90 and the next element at (6, 0), the
        // candidates are (5, 0) and (0, 5). The first is nearer, so the arc ends at 0 and starts
        // at 90. On a tie a1 is the end.
        const bool first_ends = dist(at(a1), next) <= dist(at(a2), next);
        arc_vertex& e = v[index];
        e.x = centre.x;
        e.y = centre.y;
        e.width = 0.0;
        e.diameter = d;
        e.end_angle = first_ends ? a1 : a2;
        e.start_angle = first_ends ? a2 : a1;
        return true;
    }
    if (!near_shape(*this, c, tol)) return false;
    int32_t picked = -1;
    if (is_ring_type(*this)) {
        std::vector<geo_point> v = ring_of(*this);
        if (!ring_allows(*this, v.size(), 4) || v.size() < 2) return false;
        // Clockwise rings are turned round on a copy; the item keeps its points.
        if (!polygon_is_ccw(static_cast<int32_t>(v.size()), v.data())) std::reverse(v.begin(), v.end());
        std::vector<geo_point> out;
        // The pick runs after the ring has been turned round, so the state and the index follow
        // the new order, which is also the order of the preview.
        if (!pick_ring_edge(v, c, tol / 2.0, same, false, st, out, picked)) return false;
        std::vector<arc_vertex> path;
        path.reserve(out.size());
        // Only the position is carried over; the other values are zero until placing fills in the
        // one element that becomes the arc.
        for (const geo_point p : out) path.push_back({0.0, p.x, p.y, 0.0, 0.0, 0.0});
        make_arc_polygon(result, path);
        set_outline_edit_index(picked);
        return true;
    }
    if (type() != SHAPE_ARC_POLYGON) return false;
    const std::vector<arc_vertex> v = path_of(*this);
    const size_t n = v.size();
    if (n < 2) return false;
    std::vector<arc_vertex> out;
    if (pick_ring_edge(v, c, tol / 2.0, xy, true, st, out, picked)) {
        make_arc_polygon(result, out);
        set_outline_edit_index(picked);
        return true;
    }
    // The straight joints between two arcs, the one closing the path last.
    for (size_t step = 1; step <= n; ++step) {
        // For n = 3 the order is 1, 2, 0, so the joint from the last element to the first is tried
        // last.
        const size_t i = step % n;
        const arc_vertex& before = v[prev_of(i, n)];
        if (plain(before) || plain(v[i])) continue;
        // The joint runs from where one arc ends to where the next begins; the elements' own x, y
        // would give their centres.
        const geo_point a = arc_vertex_end_point(before), b = arc_vertex_start_point(v[i]);
        if (point_segment_distance(c, a, b) >= tol / 2.0) continue;
        set_add_state(st, a, b);
        out = v;
        // The copied arc only holds the place, as placing overwrites its position, size and
        // angles. For i = 0 it goes to the front, which on the closed path still lies between the
        // last arc and the old first one.
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(i), v[i]);
        make_arc_polygon(result, out);
        set_outline_edit_index(static_cast<int32_t>(i));
        return true;
    }
    return false;
}

}  // namespace dova::boardcore

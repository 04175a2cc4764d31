/*
 * Converts shapes to and from their binary record form, and also writes a flattened form in which
 * arcs become points. One template reads records from a stream or from memory, and one writes them
 * to a stream, into a byte count or into room already made, so the reader's field order must match
 * the writer's. A source keeps a flag that stays false after the first failed read, and a shape is
 * set only while that flag is true. Arrays pass through a scratch vector per thread and element
 * type. Values are stored as their raw bytes in memory, with no conversion of byte order.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "geometry/arc_flatten.h"
#include "geometry/shape.h"
#include "geometry/shape_io_p.h"

namespace dova::boardcore {

// Shape records inside the document files. Files are exchanged between users,
// so a record is hostile input: every read is checked, every count is checked
// against what remains before anything is allocated, and arrays grow only as
// their bytes actually arrive.

namespace {

constexpr size_t read_chunk_items = 4096;
// Point arrays are read into a per-thread scratch array that the shape's
// setter copies from; one larger than this [elements] is let go afterwards,
// so a single huge polygon does not stay in memory.
constexpr size_t kept_scratch_items = 1 << 16;

// Reads count items of T in chunks, so a lying count on an unseekable stream
// allocates no more than the bytes that arrive (plus one chunk).
template <class T> bool get_array(std::istream& in, int64_t end, int32_t count, std::vector<T>& out) {
    out.clear();
    // A zero or negative count is an empty array, not an error, and takes no bytes from the
    // stream.
    if (count <= 0) return true;
    if (count > record_max_items) return false;
    const int64_t left = stream_bytes_left(in, end);
    // When the end is known, a count that cannot fit is refused before any allocation: 1000 points
    // of 16 bytes need 16000 bytes, so 15999 left is a failure. A negative left means the end is
    // unknown, and then only the chunked reading below limits the memory.
    if (left >= 0 && static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(T)) > left) return false;
    size_t done = 0;
    const size_t total = static_cast<size_t>(count);
    while (done < total) {
        // The vector grows just ahead of each read. A count of 10000 is read as 4096, 4096 and
        // 1808 items, and a stream that ends in the second chunk never causes the third to be
        // allocated.
        const size_t step = std::min(read_chunk_items, total - done);
        out.resize(done + step);
        if (!in.read(reinterpret_cast<char*>(out.data() + done), static_cast<std::streamsize>(step * sizeof(T))))
            return false;
        done += step;
    }
    return true;
}

// Lengths and angles of a record must be finite: one NaN or infinity
// would spread through every computation on the board. Point and vertex
// records are all doubles.
template <class T> bool finite_fields(const T* items, size_t count) {
    // Other types, such as the int32_t counts and pen flags, have nothing to test and pass at
    // once.
    if constexpr (std::is_same_v<T, double> || std::is_same_v<T, geo_point> || std::is_same_v<T, arc_vertex>) {
        static_assert(sizeof(T) % sizeof(double) == 0);
        const char* bytes = reinterpret_cast<const char*>(items);
        for (size_t i = 0; i < count * sizeof(T) / sizeof(double); ++i) {
            // Each double is copied out of the raw bytes, so points and vertices are checked by
            // one loop without reading a struct through a double pointer.
            double d = 0.0;
            std::memcpy(&d, bytes + i * sizeof(double), sizeof d);
            if (!std::isfinite(d)) return false;
        }
    }
    return true;
}

// The bytes land in an eight-byte buffer, so a caller may skip at most eight at a time. Reading
// them instead of seeking also works on a stream that cannot seek, and shows when they are
// missing.
bool skip(std::istream& in, int bytes) {
    char sink[8];
    return static_cast<bool>(in.read(sink, bytes));
}

// The two sources of shape records: a stream, and bytes in memory. Each
// gives fields (take, skip4) and arrays (array), and clears ok at the
// first one that is not all there.
struct stream_source {
    // The end is a stream position as stream_end gives it, or -1 when unknown. It is used only to
    // check array counts; single fields rely on the read itself failing.
    std::istream& in;
    int64_t end;
    bool ok = true;
    template <class T> T take() {
        T v{};
        // After a failure nothing more is read and each further take returns zero. A value that is
        // not finite also clears ok but is still returned, so callers must test ok before they use
        // what they took.
        if (ok) ok = get(in, v) && finite_fields(&v, 1);
        return v;
    }
    void skip4() {
        if (ok) ok = skip(in, 4);
    }
    template <class T> void array(int32_t count, std::vector<T>& out) {
        if (ok) ok = get_array(in, end, count, out) && finite_fields(out.data(), out.size());
    }
};

struct memory_source {
    // A reference to the caller's pointer, which moves forward with each field taken. It must not
    // lie beyond end at the start, because has turns the difference into an unsigned size.
    const char*& cur;
    const char* end;
    bool ok = true;
    bool has(size_t bytes) {
        // Comparing the remaining size avoids forming a pointer past the end of the buffer. Once
        // ok is false it stays false, even for a smaller request that would fit.
        ok = ok && static_cast<size_t>(end - cur) >= bytes;
        return ok;
    }
    template <class T> T take() {
        static_assert(std::is_trivially_copyable_v<T>);
        T v{};
        if (has(sizeof(T))) {
            std::memcpy(&v, cur, sizeof(T));
            cur += sizeof(T);
            ok = finite_fields(&v, 1);
        }
        return v;
    }
    void skip4() {
        if (has(4)) cur += 4;
    }
    // The array is checked against what remains before it is sized.
    template <class T> void array(int32_t count, std::vector<T>& out) {
        // Clearing comes before the early return, so a count of zero or less gives an empty array
        // and not the points of the shape read before.
        out.clear();
        if (!ok || count <= 0) return;
        if (count > record_max_items) {
            ok = false;
            return;
        }
        const size_t bytes = static_cast<size_t>(count) * sizeof(T);
        if (!has(bytes)) return;
        out.resize(static_cast<size_t>(count));
        std::memcpy(out.data(), cur, bytes);
        cur += bytes;
        ok = finite_fields(out.data(), out.size());
    }
};

template <class T> std::vector<T>& scratch_array() {
    // There is one vector for each thread and element type, shared by the shape cases that use
    // that type. Its contents last only until the next array of that type is read on the same
    // thread.
    thread_local std::vector<T> scratch;
    return scratch;
}

template <class T> void let_go_if_large(std::vector<T>& scratch) {
    // Clearing or shrinking a vector keeps its memory, so it is swapped with an empty temporary
    // that takes the buffer and frees it. The test is on capacity, since the size may be small
    // while the buffer is still large.
    if (scratch.capacity() > kept_scratch_items) std::vector<T>().swap(scratch);
}

template <class Source> geo_point take_point(Source& r) {
    const double x = r.template take<double>();
    const double y = r.template take<double>();
    return {x, y};
}

// One shape record from the source into out (replaced only on success).
template <class Source> bool read_shape_from(Source& r, shape_value& out) {
    // Fields are taken into named locals in record order and then passed to a setter. Taking them
    // inside the setter's argument list would leave their order to the compiler, and the values
    // could be mixed up.
    const int32_t type = r.template take<int32_t>();
    if (!r.ok) return false;
    shape_value s;
    switch (type) {
    case SHAPE_POINT: {
        const geo_point p = take_point(r);
        if (r.ok) s.set_point(p);
        break;
    }
    case SHAPE_RECT: {
        geo_rect b;
        b.x1 = r.template take<double>();
        b.y1 = r.template take<double>();
        b.x2 = r.template take<double>();
        b.y2 = r.template take<double>();
        if (r.ok) s.set_rect(b);
        break;
    }
    case SHAPE_CENTER_RECT: {
        const geo_point c = take_point(r);
        const double w = r.template take<double>();
        const double h = r.template take<double>();
        if (r.ok) s.set_center_rect(c, w, h);
        break;
    }
    case SHAPE_CIRCLE: {
        const geo_point c = take_point(r);
        const double d = r.template take<double>();
        if (r.ok) s.set_circle(c, d);
        break;
    }
    case SHAPE_TRACK: {
        // Width and height come before the end points here, and the pen flag is last: with the
        // type, a track record is 4 + 6 * 8 + 4 = 56 bytes.
        const double w = r.template take<double>();
        const double h = r.template take<double>();
        const geo_point a = take_point(r);
        const geo_point b = take_point(r);
        const int32_t pen = r.template take<int32_t>();
        if (r.ok) s.set_track(w, h, a, b, pen);
        break;
    }
    case SHAPE_ARC: {
        const double width = r.template take<double>();
        const geo_point c = take_point(r);
        const double d = r.template take<double>();
        const double start = r.template take<double>();
        const double end = r.template take<double>();
        if (r.ok) s.set_arc(width, c, d, start, end);
        break;
    }
    case SHAPE_POLYLINE: {
        const double w = r.template take<double>();
        const double h = r.template take<double>();
        const int32_t n = r.template take<int32_t>();
        // The four bytes between the count and the pen flag carry nothing. They must still be
        // passed over, or the pen flag and all the points would be read four bytes early.
        r.skip4();
        const int32_t pen = r.template take<int32_t>();
        std::vector<geo_point>& pts = scratch_array<geo_point>();
        r.array(n, pts);
        // The count given to the setter is the size of the array actually read, not n, so a
        // negative n in the record becomes 0.
        if (r.ok) s.set_polyline(pts.data(), static_cast<int32_t>(pts.size()), w, pen, h);
        let_go_if_large(pts);
        break;
    }
    case SHAPE_POLYGON: {
        const int32_t n = r.template take<int32_t>();
        r.skip4();
        std::vector<geo_point>& pts = scratch_array<geo_point>();
        r.array(n, pts);
        if (r.ok) s.set_polygon(pts.data(), static_cast<int32_t>(pts.size()));
        let_go_if_large(pts);
        break;
    }
    case SHAPE_ARC_POLYLINE: {
        // In this record the count comes before the width, the reverse of the polyline record
        // above.
        const int32_t n = r.template take<int32_t>();
        const double width = r.template take<double>();
        r.skip4();
        std::vector<arc_vertex>& v = scratch_array<arc_vertex>();
        r.array(n, v);
        if (r.ok) s.set_arc_polyline(v.data(), static_cast<int32_t>(v.size()), width);
        let_go_if_large(v);
        break;
    }
    case SHAPE_ARC_POLYGON: {
        const int32_t n = r.template take<int32_t>();
        r.skip4();
        std::vector<arc_vertex>& v = scratch_array<arc_vertex>();
        r.array(n, v);
        if (r.ok) s.set_arc_polygon(v.data(), static_cast<int32_t>(v.size()));
        let_go_if_large(v);
        break;
    }
    case SHAPE_NONE: break;  // the empty shape: four bytes
    default: return false;   // unknown type: its length is unknown, the stream is out of step
    }
    // The cases leave the switch the same way whether their reads succeeded or not, so this test
    // is what keeps a half-read record from replacing out.
    if (!r.ok) return false;
    out = std::move(s);
    return true;
}

bool put_point(std::ostream& out, const geo_point& p) { return put(out, p.x) && put(out, p.y); }

template <class T> bool put_array(std::ostream& out, const T* items, int32_t count) {
    // Nothing to write counts as success; false is returned only when the stream itself fails.
    if (count <= 0 || !items) return true;
    return static_cast<bool>(out.write(reinterpret_cast<const char*>(items), static_cast<std::streamsize>(count) * sizeof(T)));
}

// The two sinks of shape records: a stream, and a byte string appended to.
struct stream_sink {
    std::ostream& out;
    // The qualified name is needed because this member hides the free function put inside the
    // struct.
    template <class T> bool put(const T& v) { return boardcore::put(out, v); }
    template <class T> bool array(const T* items, int32_t count) { return put_array(out, items, count); }
};

// Counts the bytes of a record; writes them into room already made.
struct size_sink {
    size_t bytes = 0;
    template <class T> bool put(const T&) {
        bytes += sizeof(T);
        return true;
    }
    template <class T> bool array(const T* items, int32_t count) {
        // The condition must stay the same as in room_sink and put_array, or the counted size
        // would differ from the bytes written.
        if (count > 0 && items) bytes += static_cast<size_t>(count) * sizeof(T);
        return true;
    }
};

struct room_sink {
    // The next byte to write. No end is kept, so the room must have been measured beforehand with
    // size_sink.
    char* at;
    template <class T> bool put(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        std::memcpy(at, &v, sizeof(T));
        at += sizeof(T);
        return true;
    }
    template <class T> bool array(const T* items, int32_t count) {
        if (count > 0 && items) {
            const size_t n = static_cast<size_t>(count) * sizeof(T);
            std::memcpy(at, items, n);
            at += n;
        }
        return true;
    }
};

// Fills the four-byte slot that the reader passes over with skip4. It is a typed constant so that
// exactly the size of an int32_t is written.
constexpr int32_t ignored = 0;

}  // namespace

// Finds the end by seeking there and back, and returns -1 if the stream cannot tell or seek. A
// caller reading many records can do this once and pass the result to read_shape_record each time.
int64_t stream_end(std::istream& in) {
    const std::istream::pos_type here = in.tellg();
    if (here == std::istream::pos_type(-1)) return -1;
    in.seekg(0, std::ios::end);
    const std::istream::pos_type end = in.good() ? in.tellg() : std::istream::pos_type(-1);
    // The state is cleared before seeking back, because seekg does nothing on a stream whose fail
    // bit is set and the position would be lost.
    in.clear();
    in.seekg(here);
    if (!in || end == std::istream::pos_type(-1)) {
        in.clear();
        return -1;
    }
    return static_cast<int64_t>(end);
}

// Returns -1 for unknown, which get_array takes as leave to read without the size check, not as an
// empty stream.
int64_t stream_bytes_left(std::istream& in, int64_t end) {
    if (end < 0) return -1;
    const std::istream::pos_type here = in.tellg();  // cheap: no movement
    if (here == std::istream::pos_type(-1)) return -1;
    return end - static_cast<int64_t>(here);
}

namespace {

// The order of the puts in each case is the file format. A change here needs the same change in
// read_shape_from, and records already stored would no longer read correctly.
template <class Sink> bool write_shape_to(const shape_entry& entry, Sink& out) {
    const void* p = entry.payload;
    // A shape without payload is written as the empty shape (type 0, four
    // bytes), which reads back as it was.
    const int32_t type = p ? entry.type : SHAPE_NONE;
    if (!out.put(type)) return false;
    switch (type) {
    case SHAPE_POINT: {
        const auto& q = *static_cast<const geo_point*>(p);
        return out.put(q.x) && out.put(q.y);
    }
    case SHAPE_RECT: {
        const auto& r = *static_cast<const geo_rect*>(p);
        return out.put(r.x1) && out.put(r.y1) && out.put(r.x2) && out.put(r.y2);
    }
    case SHAPE_CENTER_RECT: {
        const auto& r = *static_cast<const shape_center_rect*>(p);
        return out.put(r.cx) && out.put(r.cy) && out.put(r.width) && out.put(r.height);
    }
    case SHAPE_CIRCLE: {
        const auto& c = *static_cast<const shape_circle*>(p);
        return out.put(c.cx) && out.put(c.cy) && out.put(c.diameter);
    }
    case SHAPE_TRACK: {
        const auto& t = *static_cast<const shape_track*>(p);
        return out.put(t.w) && out.put(t.h) && out.put(t.x1) && out.put(t.y1) && out.put(t.x2) && out.put(t.y2) &&
               out.put(t.rect_pen);
    }
    case SHAPE_ARC: {
        const auto& a = *static_cast<const shape_arc*>(p);
        return out.put(a.width) && out.put(a.cx) && out.put(a.cy) && out.put(a.diameter) && out.put(a.start_angle) &&
               out.put(a.end_angle);
    }
    case SHAPE_POLYLINE: {
        const auto& l = *static_cast<const shape_polyline*>(p);
        // With the type, the fixed part is 4 + 8 + 8 + 4 + 4 + 4 = 32 bytes, so a polyline of
        // three 16-byte points takes 80.
        return out.put(l.w) && out.put(l.h) && out.put(l.count) && out.put(ignored) && out.put(l.rect_pen) &&
               out.array(l.points, l.count);
    }
    case SHAPE_POLYGON: {
        const auto& g = *static_cast<const shape_polygon*>(p);
        return out.put(g.count) && out.put(ignored) && out.array(g.points, g.count);
    }
    case SHAPE_ARC_POLYLINE: {
        const auto& l = *static_cast<const shape_arc_polyline*>(p);
        return out.put(l.count) && out.put(l.width) && out.put(ignored) && out.array(l.vertices, l.count);
    }
    case SHAPE_ARC_POLYGON: {
        const auto& g = *static_cast<const shape_arc_polygon*>(p);
        return out.put(g.count) && out.put(ignored) && out.array(g.vertices, g.count);
    }
    default: return true;
    }
}

}  // namespace

bool shape_value::write(std::ostream& out) const {
    stream_sink sink{out};
    return write_shape_to(entry_, sink);
}

// Runs the real writer with a sink that only counts, so the size follows the record layout without
// a second table to maintain.
size_t shape_record_size(const shape_value& s) {
    size_sink sink;
    write_shape_to(s.entry(), sink);
    return sink.bytes;
}

// The caller must provide at least shape_record_size(s) bytes at out and must not change the shape
// between the two calls.
void write_shape_record(const shape_value& s, char* out) {
    room_sink sink{out};
    write_shape_to(s.entry(), sink);
}

bool shape_value::read(std::istream& in) {
    // The old shape is dropped first, so a failed read leaves this one empty. The
    // read_shape_record functions differ: on failure they leave out as it was.
    clear();
    if (!in) return false;
    shape_value s;
    if (!read_shape_record(in, stream_end(in), s)) return false;
    *this = std::move(s);
    return true;
}

// On failure out is unchanged, but the stream stays wherever reading stopped, so the caller cannot
// simply go on to the next record.
bool read_shape_record(std::istream& in, int64_t end, shape_value& out) {
    stream_source r{in, end};
    return read_shape_from(r, out);
}

bool read_shape_record(const char*& cur, const char* end, shape_value& out) {
    if (!cur || end < cur) return false;
    // Reading advances a copy of the pointer, and cur moves past the record only on success. After
    // a failure the caller still points at the start of the record.
    const char* at = cur;
    memory_source r{at, end};
    if (!read_shape_from(r, out)) return false;
    cur = at;
    return true;
}

namespace {

// Writes the flattened path: count, optional width, points. The path is
// flattened twice (count, then points) so no buffer of its whole size is needed.
bool put_flat_path(std::ostream& out, const arc_vertex* v, int32_t count, const double* width) {
    // The sum is kept in 64 bits so that many arcs cannot overflow it before the limit test. The
    // count is written ahead of the points, so it has to be known first.
    int64_t n = 0;
    geo_point* scratch = arc_points_scratch();
    for (int32_t i = 0; i < count; ++i) n += arc_vertex_to_points(v[i], scratch);
    if (n > std::numeric_limits<int32_t>::max()) return false;
    if (!put(out, static_cast<int32_t>(n))) return false;
    if (width && !put(out, *width)) return false;
    for (int32_t i = 0; i < count; ++i) {
        // Each element overwrites the same scratch buffer, so its points are written before the
        // next one is flattened. Both passes must give equal counts, or the count already written
        // would be wrong.
        const int32_t k = arc_vertex_to_points(v[i], scratch);
        if (!put_array(out, scratch, k)) return false;
    }
    return true;
}

}  // namespace

// This layout is not the record layout: paths put the count before the width, and pen height and
// pen flag are left out. read_shape_from therefore cannot read tracks, arcs or paths written here.
bool shape_value::write_flat(std::ostream& out) const {
    const void* p = entry_.payload;
    const int32_t type = p ? entry_.type : SHAPE_NONE;
    if (!put(out, type)) return false;
    switch (type) {
    case SHAPE_RECT:
    case SHAPE_CENTER_RECT: {
        // Both kinds of rectangle are written as corner bounds, though each keeps its own type
        // number.
        const geo_rect b = get_bounds();
        return put(out, b.x1) && put(out, b.y1) && put(out, b.x2) && put(out, b.y2);
    }
    case SHAPE_CIRCLE: {
        const auto& c = *static_cast<const shape_circle*>(p);
        return put(out, c.cx) && put(out, c.cy) && put(out, c.diameter);
    }
    case SHAPE_TRACK: {
        const auto& t = *static_cast<const shape_track*>(p);
        // A track takes the form of a two-point path: the count 2, the width, then both ends.
        return put(out, int32_t{2}) && put(out, t.w) && put_point(out, {t.x1, t.y1}) && put_point(out, {t.x2, t.y2});
    }
    case SHAPE_ARC: {
        const auto& a = *static_cast<const shape_arc*>(p);
        // The arc is wrapped as a path of one element, so it comes out as count, width and points
        // like an arc polyline.
        const arc_vertex v{a.width, a.cx, a.cy, a.diameter, a.start_angle, a.end_angle};
        return put_flat_path(out, &v, 1, &a.width);
    }
    case SHAPE_POLYLINE: {
        const auto& l = *static_cast<const shape_polyline*>(p);
        return put(out, l.count) && put(out, l.w) && put_array(out, l.points, l.count);
    }
    case SHAPE_POLYGON: {
        const auto& g = *static_cast<const shape_polygon*>(p);
        return put(out, g.count) && put_array(out, g.points, g.count);
    }
    case SHAPE_ARC_POLYLINE: {
        const auto& l = *static_cast<const shape_arc_polyline*>(p);
        return put_flat_path(out, l.vertices, l.count, &l.width);
    }
    case SHAPE_ARC_POLYGON: {
        const auto& g = *static_cast<const shape_arc_polygon*>(p);
        // A filled region has no stroke width, so the null pointer leaves that field out and the
        // points follow the count directly.
        return put_flat_path(out, g.vertices, g.count, nullptr);
    }
    default: return true;  // a point is its type alone
    }
}

}  // namespace dova::boardcore

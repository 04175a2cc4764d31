/*
 * Pins down the binary form of shapes and shape lists byte by byte, and the rules for reading it
 * back. A shape record is an int32 type code followed by its fields without padding; a list record
 * has the current tag, the counted tags and then the counted shapes. Expected records are built
 * with the bytes helper and compared with what write produces, then read back. Bad input is tried
 * on streams that can seek and on one that cannot. A failed read clears a single shape but leaves
 * a list untouched. The flat form at the end is a separate, reduced layout that is only written
 * here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "geometry/arc_flatten.h"
#include "geometry/shape_list.h"

using namespace dova::boardcore;

namespace {

// Little-endian bytes built field by field, as the records lay them out.
struct bytes {
    std::string s;
    // The type of the argument decides how many bytes are added, which is why the rows spell out
    // int32_t{2} and 1.0: writing 1 where a double belongs would add four bytes instead of eight.
    // memcpy uses the byte order of the machine running the test.
    template <class T> bytes& operator<<(T v) {
        char b[sizeof v];
        std::memcpy(b, &v, sizeof v);
        s.append(b, sizeof v);
        return *this;
    }
};

std::string written(const shape_value& s) {
    std::ostringstream out;
    EXPECT_TRUE(s.write(out));
    return out.str();
}

// A stream that cannot seek, as a pipe: counts can only be checked as bytes arrive.
struct pipe_buf : std::streambuf {
    // The read area points into the object's own string, so it is set after the member is filled,
    // and the buffer must not be copied or moved afterwards. The seek and refill functions of
    // std::streambuf are not overridden: seeking fails, and reading past the data gives end of
    // file.
    explicit pipe_buf(std::string d) : data(std::move(d)) { setg(data.data(), data.data(), data.data() + data.size()); }
    std::string data;
};

// size is written by hand next to the bytes, so a mistake in building the record does not go
// unnoticed.
struct golden {
    const char* name;
    shape_value shape;
    std::string record;
    size_t size;
};

std::vector<golden> golden_records() {
    std::vector<golden> g;
    // Each shape is moved into the table and the same s is then filled again by the next setter,
    // so the setters must work on a moved-from shape.
    const auto add = [&](const char* name, shape_value&& s, bytes b, size_t size) {
        g.push_back({name, std::move(s), b.s, size});
    };
    shape_value s;
    // 4 bytes of type and two doubles of 8 make the 20 given below.
    s.set_point({1.5, -2});
    add("point", std::move(s), bytes{} << int32_t{2} << 1.5 << -2.0, 20);
    s.set_rect({3, 3, 1, 1});
    add("rect, corners as stored", std::move(s), bytes{} << int32_t{3} << 3.0 << 3.0 << 1.0 << 1.0, 36);
    s.set_center_rect({1, 2}, 3, 4);
    add("centred rect", std::move(s), bytes{} << int32_t{4} << 1.0 << 2.0 << 3.0 << 4.0, 36);
    s.set_circle({1, 2}, 0.5);
    add("circle", std::move(s), bytes{} << int32_t{5} << 1.0 << 2.0 << 0.5, 28);
    s.set_track(0.1, 0.2, {1, 2}, {3, 4}, 7);
    add("track", std::move(s), bytes{} << int32_t{6} << 0.1 << 0.2 << 1.0 << 2.0 << 3.0 << 4.0 << int32_t{7}, 56);
    s.set_arc(0.1, {1, 2}, 3, 10, 20);
    add("arc", std::move(s), bytes{} << int32_t{7} << 0.1 << 1.0 << 2.0 << 3.0 << 10.0 << 20.0, 52);
    const geo_point pts[2] = {{1, 2}, {3, 4}};
    // The record does not follow the argument order: both doubles, 0.1 and 0.2, come first, then
    // the count, a zero and the flag 1. That is 4 + 16 + 12 + 32 = 64 bytes.
    s.set_polyline(pts, 2, 0.1, 1, 0.2);
    add("polyline", std::move(s),
        bytes{} << int32_t{8} << 0.1 << 0.2 << int32_t{2} << int32_t{0} << int32_t{1} << 1.0 << 2.0 << 3.0 << 4.0, 64);
    s.set_polygon(pts, 2);
    add("polygon", std::move(s), bytes{} << int32_t{9} << int32_t{2} << int32_t{0} << 1.0 << 2.0 << 3.0 << 4.0, 44);
    // An arc vertex is six doubles, 48 bytes. The arc polyline adds 20 bytes in front of it for
    // 68, the arc polygon 12 for 60, as it has no width.
    const arc_vertex v{0.5, 1, 2, 3, 4, 5};
    s.set_arc_polyline(&v, 1, 0.25);
    add("arc polyline", std::move(s),
        bytes{} << int32_t{10} << int32_t{1} << 0.25 << int32_t{0} << 0.5 << 1.0 << 2.0 << 3.0 << 4.0 << 5.0, 68);
    s.set_arc_polygon(&v, 1);
    add("arc polygon", std::move(s),
        bytes{} << int32_t{11} << int32_t{1} << int32_t{0} << 0.5 << 1.0 << 2.0 << 3.0 << 4.0 << 5.0, 60);
    add("empty shape", shape_value{}, bytes{} << int32_t{0}, 4);
    return g;
}

TEST(ShapeRecords, GoldenBytesAndRoundTrip) {
    for (const auto& g : golden_records()) {
        SCOPED_TRACE(g.name);
        const std::string rec = written(g.shape);
        EXPECT_EQ(rec.size(), g.size);
        EXPECT_EQ(rec, g.record);
        std::istringstream in(rec);
        shape_value back;
        back.set_circle({9, 9}, 9);  // replaced by the record
        ASSERT_TRUE(back.read(in));
        EXPECT_EQ(back.type(), g.shape.type());
        EXPECT_TRUE(back.equals(g.shape));
        EXPECT_EQ(in.peek(), EOF);  // consumed exactly the record
    }
}

TEST(ShapeRecords, ReadingRules) {
    std::istringstream arc_in((bytes{} << int32_t{7} << 0.1 << 0.0 << 0.0 << 2.0 << 270.0 << 90.0).s);
    shape_value arc;
    // Reading puts the angles in rising order, so 270 to 90 comes back as 90 to 270. An arc stored
    // the other way round therefore does not survive a round trip unchanged.
    ASSERT_TRUE(arc.read(arc_in));
    EXPECT_EQ(arc.payload_as<shape_arc>()->start_angle, 90);
    EXPECT_EQ(arc.payload_as<shape_arc>()->end_angle, 270);

    // A negative count (as an empty array was once written) reads as an empty array.
    std::istringstream neg((bytes{} << int32_t{9} << int32_t{-3} << int32_t{0}).s);
    shape_value poly;
    ASSERT_TRUE(poly.read(neg));
    EXPECT_EQ(poly.payload_as<shape_polygon>()->count, 0);

    struct bad {
        const char* name;
        std::string record;
    };
    // The huge count would need about 100 GB of arc vertices, so the reader cannot reserve memory
    // on the count's word alone. The short records end inside the fields, and the one without a
    // type has two of its four bytes.
    const std::vector<bad> rows{
        {"unknown type 12", (bytes{} << int32_t{12} << 1.0).s},
        {"unknown type 1", (bytes{} << int32_t{1}).s},
        {"no type", std::string("\x03\x00", 2)},
        {"short circle", (bytes{} << int32_t{5} << 1.0 << 2.0).s},
        {"count beyond the data", (bytes{} << int32_t{9} << int32_t{3} << int32_t{0} << 1.0 << 2.0).s},
        {"huge count", (bytes{} << int32_t{11} << int32_t{0x7fffffff} << int32_t{0}).s},
        {"short polyline header", (bytes{} << int32_t{8} << 0.1 << 0.2 << int32_t{1}).s},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // With a seekable stream the count can be checked against the bytes left; without one the
        // shortage shows only while reading. Both ways must end the same.
        for (bool seekable : {true, false}) {
            shape_value s;
            // Starts as a valid circle, so the checks below prove that a failed read removes the
            // old payload.
            s.set_circle({1, 1}, 1);
            bool ok;
            if (seekable) {
                std::istringstream in(r.record);
                ok = s.read(in);
            } else {
                pipe_buf buf(r.record);
                std::istream in(&buf);
                ok = s.read(in);
            }
            EXPECT_FALSE(ok);
            EXPECT_EQ(s.type(), SHAPE_NONE);
            EXPECT_FALSE(s.has_payload());
        }
    }
}

// Mixes fixed-size records with one that carries a count, under different tags including a
// negative one.
Tbase_shapeEx sample_list() {
    Tbase_shapeEx list;
    list.set_current_tag(3);
    list.add_circle({1, 1}, 0.5);
    list.set_current_tag(-4);
    list.add_track(0.1, {0, 0}, {1, 1}, 1);
    const arc_vertex v[2] = {{0, 0, 0, 1, 0, 180}, {0, 0, 0, 1, 180, 360}};
    list.set_current_tag(5);
    list.add_arc_polygon(v, 2);
    return list;
}

TEST(ShapeListRecords, GoldenRoundTripAndAppend) {
    const Tbase_shapeEx list = sample_list();
    std::ostringstream out;
    ASSERT_TRUE(list.write(out));
    const std::string rec = out.str();
    bytes head;
    // In order: current tag 5, tag count 3, the tags 3, -4 and 5, and shape count 3, which is 24
    // bytes.
    head << int32_t{5} << int32_t{3} << int32_t{3} << int32_t{-4} << int32_t{5} << int32_t{3};
    ASSERT_EQ(rec.substr(0, head.s.size()), head.s);
    // After the header come the circle with 28 bytes, the track with 56 and the arc polygon with
    // 12 + 2 * 48, 216 in total.
    EXPECT_EQ(rec.size(), head.s.size() + 28 + 56 + 12 + 2 * 48);

    Tbase_shapeEx back;
    back.set_current_tag(-1);
    back.add_rect({0, 0}, {1, 1});
    back.add_rect({2, 2}, {3, 3});
    std::istringstream in(rec);
    // Reading appends: the two rectangles stay in front with their tags, and the shapes read start
    // at index 2. The current tag is not kept but taken from the record.
    ASSERT_TRUE(back.read(in));
    ASSERT_EQ(back.size(), 5);
    EXPECT_EQ(back.tags(), (std::vector<int32_t>{-1, -1, 3, -4, 5}));
    EXPECT_EQ(back.current_tag(), 5);
    for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(back.at(i + 2).equals(list.at(i))) << i;

    // Tag and shape counts may differ; both are kept as recorded.
    std::istringstream odd((bytes{} << int32_t{1} << int32_t{2} << int32_t{7} << int32_t{8} << int32_t{0}).s);
    Tbase_shapeEx tags_only;
    ASSERT_TRUE(tags_only.read(odd));
    EXPECT_EQ(tags_only.size(), 0);
    EXPECT_EQ(tags_only.tags(), (std::vector<int32_t>{7, 8}));
}

TEST(ShapeListRecords, EveryTruncationFailsAndKeepsTheList) {
    std::ostringstream out;
    sample_list().write(out);
    const std::string rec = out.str();
    // Cuts the record at each length from 0 to one byte short of complete. Even when just the last
    // byte is missing, the shapes already read must not be added, nor the current tag changed.
    for (size_t cut = 0; cut < rec.size(); ++cut) {
        SCOPED_TRACE(cut);
        Tbase_shapeEx list;
        list.set_current_tag(42);
        list.add_circle({0, 0}, 1);
        std::istringstream in(rec.substr(0, cut));
        EXPECT_FALSE(list.read(in));
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list.tags(), (std::vector<int32_t>{42}));
        EXPECT_EQ(list.current_tag(), 42);
    }
    // The record has no tags, this shape count and then a lone circle type. For -5 the type is
    // never looked at and the read succeeds; for the huge count the first circle has no data, so
    // it fails.
    for (int32_t count : {-5, 0x7fffffff}) {
        pipe_buf buf((bytes{} << int32_t{0} << int32_t{0} << count << int32_t{5}).s);
        std::istream in(&buf);
        Tbase_shapeEx list;
        EXPECT_EQ(list.read(in), count < 0);  // a count below 1 reads nothing
    }
}

TEST(FlatRecords, Layouts) {
    shape_value pen;
    // Of the two widths the flat form keeps the first, 0.1. The 0.3 and the final 1 are left out,
    // and a point count of 2 comes before the coordinates.
    pen.set_track(0.1, 0.3, {1, 2}, {3, 4}, 1);
    std::ostringstream a;
    ASSERT_TRUE(pen.write_flat(a));
    EXPECT_EQ(a.str(), (bytes{} << int32_t{6} << int32_t{2} << 0.1 << 1.0 << 2.0 << 3.0 << 4.0).s);

    shape_value point;
    point.set_point({1, 2});
    std::ostringstream b;
    // A point has no flat form beyond its type code; the coordinates are not written.
    point.write_flat(b);
    EXPECT_EQ(b.str(), (bytes{} << int32_t{2}).s);

    shape_value reversed;
    // The flat form sorts the corners, so 3, 3, 1, 1 becomes 1, 1, 3, 3, while the full record
    // keeps them as stored.
    reversed.set_rect({3, 3, 1, 1});
    std::ostringstream c;
    reversed.write_flat(c);
    EXPECT_EQ(c.str(), (bytes{} << int32_t{3} << 1.0 << 1.0 << 3.0 << 3.0).s);

    Tbase_shapeEx empty;
    std::ostringstream d;
    empty.write_flat(d);
    EXPECT_EQ(d.str(), (bytes{} << int32_t{0}).s);

    // An arc polygon: its flattened path, no width; in a list each record has its 1, 0, 0 prefix.
    const arc_vertex v[2] = {{0, 0, 0, 1, 0, 180}, {0, 0, 0, 1, 180, 360}};
    std::vector<geo_point> flat(static_cast<size_t>(arc_path_point_count(v, 2)));
    // The first call sizes the buffer, and the second returns how many points it really wrote, so
    // the vector is cut to that number before its size is used as the expected count.
    flat.resize(static_cast<size_t>(arc_path_to_points(v, 2, flat.data())));
    Tbase_shapeEx list;
    list.add_arc_polygon(v, 2);
    std::ostringstream e;
    list.write_flat(e);
    bytes want;
    // The list count 1 comes first, then the prefix 1, 0, 0, then type 11 and the number of
    // flattened points, not the 2 arc vertices.
    want << int32_t{1} << int32_t{1} << int32_t{0} << int32_t{0} << int32_t{11} << static_cast<int32_t>(flat.size());
    for (const auto& p : flat) want << p.x << p.y;
    EXPECT_EQ(e.str(), want.s);
}

}  // namespace

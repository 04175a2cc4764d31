// The outline builder, the curve flattening, the line cutting and the
// services over paths written by hand, with a maker that lists one face.
#include "tools/text_outlines.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>

using M_USR_GDI_LIB::path_point;
using M_USR_GDI_LIB::TextPath;
using namespace dova::tools;

namespace {

constexpr uint8_t mv = M_USR_GDI_LIB::path_move_to;
constexpr uint8_t ln = M_USR_GDI_LIB::path_line_to;
constexpr uint8_t bz = M_USR_GDI_LIB::path_bezier_to;
constexpr uint8_t cl = M_USR_GDI_LIB::path_close_figure;
constexpr int32_t cell_height = 120;  // path pixels: at height 1.2 one pixel is 1/120 in

// The two lists run in parallel, one type for each point. path_of appends them without comparing
// their lengths, so a test has to keep them equal.
struct figure_spec {
    std::vector<uint8_t> types;
    std::vector<path_point> points;
};

// A closed axis-parallel square figure.
figure_spec square(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Only the last point carries the close bit and the start point is not repeated, which is why
    // the tests expect a count of 4 for a square.
    return {{mv, ln, ln, ln | cl}, {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}};
}

// Puts a cell rectangle of 100 by cell_height pixels in front of the given figures. The builder
// leaves out this first figure and scales by its height, so n usable figures come out as n
// entries.
TextPath path_of(const std::vector<figure_spec>& figures) {
    TextPath p;
    p.types = {mv, ln, ln, ln | cl};
    p.points = {{0, 0}, {100, 0}, {100, cell_height}, {0, cell_height}};
    for (const figure_spec& f : figures) {
        p.types.insert(p.types.end(), f.types.begin(), f.types.end());
        p.points.insert(p.points.end(), f.points.begin(), f.points.end());
    }
    return p;
}

// Paths by the text's first unit; records every text it was asked for.
class scripted_maker final : public M_USR_GDI_LIB::text_path_maker {
public:
    std::map<char16_t, TextPath> paths;
    // Mutable because Build is const but still records. The mutex guards this list, so a test that
    // reads or clears it takes the lock too.
    mutable std::vector<std::u16string> asked;
    mutable std::mutex mutex;

    bool Build(TextPath& path, std::u16string_view text, std::u16string_view) const override {
        std::lock_guard hold(mutex);
        asked.emplace_back(text);
        // Emptied before the lookup, so that a text without a path leaves no outline of an earlier
        // call behind.
        path.Free();
        // An empty text is looked up as unit 0. No test registers a path under that key, so an
        // empty line takes the false return below.
        const auto it = paths.find(text.empty() ? u'\0' : text.front());
        if (it == paths.end()) return false;
        path = it->second;
        return path.count() != 0;
    }
    std::vector<std::u16string> FaceNames() const override { return {u"Only Face"}; }
};

// The views point at string literals, which live as long as the program, so returning them in a
// vector leaves none dangling.
std::vector<std::u16string_view> lines_of(std::initializer_list<std::u16string_view> l) { return l; }

// Does no range check: a test asserts the entry's count first, or knows that its figure has enough
// points.
geo_point at(const host_primitive& e, int i) { return e.points[i]; }

}  // namespace

// A piece whose legs are all short enough gives its truncated ends, otherwise it is split at the
// middle. For the second row the middle is ((0 + 0 + 9 + 3) / 8, (0 + 9 + 9 + 0) / 8) = (1.5,
// 2.25), cut to (1, 2). Eight levels of halving give 2^8 = 256 pieces of two points each, hence
// the 512.
TEST(FlattenCubicBezier, SplitsAtHalfUntilFlatOrDeep) {
    struct row {
        const char* name;
        float_point p0, p1, p2, p3;
        int depth;
        std::vector<path_point> expected;  // empty: checked by size below
        std::size_t size;
    };
    const std::vector<row> rows = {
        {"flat legs under 2 px give the ends", {0, 0}, {1, 0}, {2, 0}, {3.9f, 0}, 0, {{0, 0}, {3, 0}}, 2},
        {"one split, split point twice, truncated", {0, 0}, {0, 3}, {3, 3}, {3, 0}, 0,
         {{0, 0}, {1, 2}, {1, 2}, {3, 0}}, 4},
        {"depth 8 stops at once", {0, 0}, {0, 1e6f}, {1e6f, 1e6f}, {1e6f, 0}, 8, {{0, 0}, {1000000, 0}}, 2},
        {"a huge curve ends at depth 8: 256 pieces", {0, 0}, {0, 1e6f}, {1e6f, 1e6f}, {1e6f, 0}, 0, {}, 512},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<path_point> out{{-5, -5}};  // appends after what is there
        FlattenCubicBezier(r.p0, r.p1, r.p2, r.p3, r.depth, out);
        ASSERT_EQ(out.size(), r.size + 1);
        EXPECT_EQ(out[0].x, -5);
        for (std::size_t i = 0; i < r.expected.size(); ++i) {
            EXPECT_EQ(out[i + 1].x, r.expected[i].x) << i;
            EXPECT_EQ(out[i + 1].y, r.expected[i].y) << i;
        }
        EXPECT_EQ(out[1].x, static_cast<int32_t>(r.p0.x));
        EXPECT_EQ(out.back().x, static_cast<int32_t>(r.p3.x));
        // Pieces meet: each piece starts where the one before ended.
        for (std::size_t i = 2; i + 1 < out.size(); i += 2) {
            // With the earlier point at index 0, an even index is the end of a piece and the odd
            // one after it the start of the next.
            EXPECT_EQ(out[i].x, out[i + 1].x) << i;
            EXPECT_EQ(out[i].y, out[i + 1].y) << i;
        }
    }
}

TEST(TextOutlineBuilder, SkipsTheCellAndScalesEachLineOneHeightLower) {
    scripted_maker maker;
    // The second figure closes after two points, so it encloses nothing and must not appear among
    // the entries.
    maker.paths[u'A'] = path_of({square(10, 0, 50, 60), {{mv, ln | cl}, {{0, 0}, {5, 5}}}});
    text_outline_builder b;
    // Height 1.2: u = 0.8333 * 1.2 / 120 = 1/120 in per pixel; line f is
    // lowered by int(f * 120 * 1.2) = 144 f pixels.
    const auto entries = b.Build(maker, u"Face", 1.2, lines_of({u"A", u"", u"A"}), false, 0.25);
    ASSERT_EQ(entries.size(), 2u) << "the cell and the two-point figure are no outlines";
    const double u = 1.0 / 120.0;
    for (std::size_t k = 0; k < 2; ++k) {
        // k counts entries, not lines. The empty line gives no entry, so k = 1 is the third line,
        // lowered by 432 pixels or 3.6 inches.
        const double lowered = (k == 0 ? 144.0 : 3 * 144.0);
        SCOPED_TRACE(k);
        EXPECT_EQ(entries[k].kind, outline_kind_line);
        EXPECT_DOUBLE_EQ(entries[k].size, 0.25);
        ASSERT_EQ(entries[k].count, 4);
        EXPECT_NEAR(at(entries[k], 0).x, 10 * u, 1e-12);
        EXPECT_NEAR(at(entries[k], 0).y, -lowered * u, 1e-12);
        EXPECT_NEAR(at(entries[k], 2).x, 50 * u, 1e-12);
        // Point 2 is the corner opposite to point 0. In the first line it lies at (60 - 144) / 120
        // = -0.7 inch.
        EXPECT_NEAR(at(entries[k], 2).y, (60 - lowered) * u, 1e-12);
    }
    // The empty second line counts: the third line stands two heights lower.
    EXPECT_NEAR(at(entries[0], 0).y - at(entries[1], 0).y, 2 * 1.2, 1e-12);
}

// Measures the height in use through the width of a square as wide as the cell is high. A request
// of 20 is held at 10 and gives 10 / 1.2 = 8.33 inches.
TEST(TextOutlineBuilder, ClampsTheHeight) {
    scripted_maker maker;
    maker.paths[u'A'] = path_of({square(0, 0, 120, 120)});
    text_outline_builder b;
    struct row {
        double asked, used;
    };
    // Zero and a negative height both end at the lower limit, the upper limit itself passes
    // unchanged, and 2.0 shows that values in between are left alone.
    for (const row r : {row{0.0, 1e-4}, row{-3.0, 1e-4}, row{20.0, 10.0}, row{10.0, 10.0}, row{2.0, 2.0}}) {
        SCOPED_TRACE(r.asked);
        const auto e = b.Build(maker, u"", r.asked, lines_of({u"A"}), false);
        ASSERT_EQ(e.size(), 1u);
        // The square spans the cell: its width is the cell height, a / 1.2.
        EXPECT_NEAR(at(e[0], 1).x - at(e[0], 0).x, r.used / 1.2, r.used * 1e-12);
    }
}

// Filled contours come out by nesting depth, so a hole follows what it is cut from and an island
// follows its hole. The sign alternates with the depth: 4 for the outer squares, -4 for the hole,
// 4 again for the island.
TEST(TextOutlineBuilder, FilledContoursAreOrderedAndSignedByContainment) {
    scripted_maker maker;
    // Given out of order: an island in a hole in an outer square, and two
    // squares beside it on the outer's bottom row.
    maker.paths[u'A'] = path_of({square(40, 40, 60, 60), square(200, 0, 210, 10), square(20, 20, 80, 80),
                                 square(150, 0, 160, 10), square(0, 0, 100, 100)});
    text_outline_builder b;
    const auto e = b.Build(maker, u"", 1.2, lines_of({u"A"}), true);
    ASSERT_EQ(e.size(), 5u);
    struct expect {
        int32_t kind;
        int x1;  // pixels
    };
    // No two squares share a left edge, so the x of the first point is enough to tell which one
    // arrived. The three squares at depth 0 were given from right to left and are expected from
    // left to right.
    const expect order[] = {{4, 0}, {4, 150}, {4, 200}, {-4, 20}, {4, 40}};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(e[i].kind, order[i].kind);
        EXPECT_NEAR(at(e[i], 0).x, order[i].x1 / 120.0, 1e-12);
    }
    // The same contours unfilled keep their path order and kind 11.
    const auto open = b.Build(maker, u"", 1.2, lines_of({u"A"}), false);
    ASSERT_EQ(open.size(), 5u);
    // The island was written first, so a list left in path order starts at its left edge 40 and
    // not at the outer square's 0.
    EXPECT_NEAR(at(open[0], 0).x, 40 / 120.0, 1e-12);
    for (const host_primitive& x : open) EXPECT_EQ(x.kind, outline_kind_line);
}

TEST(TextOutlineBuilder, CurvesAreFlattenedAndAClosingCurveEndsItsFigure) {
    scripted_maker maker;
    // A closed half-round from (0, 0) through a cubic back to (60, 0), then a
    // square: the curve's close bit must start the square's own contour.
    maker.paths[u'A'] = path_of({{{mv, bz, bz, bz | cl}, {{0, 0}, {0, 60}, {60, 60}, {60, 0}}},
                                 square(70, 0, 90, 20)});
    text_outline_builder b;
    const auto e = b.Build(maker, u"", 1.2, lines_of({u"A"}), false);
    ASSERT_EQ(e.size(), 2u);
    // The move-to point is kept and the flattening then adds the curve's start again, so the
    // expected contour begins with (0, 0) twice. Without this first element the count would be one
    // short.
    std::vector<path_point> curve{{0, 0}};
    FlattenCubicBezier({0, 0}, {0, 60}, {60, 60}, {60, 0}, 0, curve);
    ASSERT_EQ(e[0].count, static_cast<int32_t>(curve.size()));
    for (std::size_t i = 0; i < curve.size(); ++i) EXPECT_NEAR(at(e[0], i).x, curve[i].x / 120.0, 1e-12) << i;
    EXPECT_EQ(e[1].count, 4);
    EXPECT_NEAR(at(e[1], 0).x, 70 / 120.0, 1e-12);
}

// A line feed cuts only when something follows it, and the cut removes it from the text. Even an
// empty text gives one line, so a caller gets at least one.
TEST(SplitOutlineLines, CutsAtLineFeedsButNotTheLastUnit) {
    const std::u16string many = std::u16string(170, u'\n') + u"Z";
    struct row {
        const char* name;
        std::u16string text;
        std::vector<std::u16string> lines;
    };
    // The first 160 of the 170 feeds each end an empty line. The 161st line takes all that is left
    // uncut: ten feeds and the Z.
    std::vector<std::u16string> first_161(160, u"");
    first_161.push_back(std::u16string(10, u'\n') + u"Z");
    const std::vector<row> rows = {
        {"empty", u"", {u""}},
        {"a final LF stays in its line", u"A\n", {u"A\n"}},
        {"two lines", u"A\nB", {u"A", u"B"}},
        {"CR stays", u"A\r\nB", {u"A\r", u"B"}},
        {"empty lines count", u"\n\nB", {u"", u"", u"B"}},
        {"160 breaks at most", many, first_161},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto got = SplitOutlineLines(r.text);
        ASSERT_EQ(got.size(), r.lines.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(std::u16string(got[i]), r.lines[i]) << i;
    }
}

namespace {

// Gives the service tests one shared maker. The services ask this same object, so a test can read
// in its asked list what they passed on.
scripted_maker& installed_maker() {
    static scripted_maker maker;
    // A static initializer runs once even when tests or threads come here together, so the
    // services are registered a single time. The paths are filled before that and are only read
    // afterwards.
    static const bool registered = [] {
        maker.paths[u'A'] = path_of({square(0, 0, 60, 60)});
        maker.paths[u'B'] = path_of({square(0, 0, 30, 90)});
        maker.paths[u'\x4E2D'] = path_of({square(10, 10, 20, 20)});
        RegisterTextOutlineServices(maker);
        return true;
    }();
    (void)registered;
    return maker;
}

}  // namespace

TEST(TextOutlineServices, OneInstalledFaceServesByIndexZeroOnly) {
    installed_maker();
    text_outline_entry_points& entries = TextOutlineEntryPoints();
    ASSERT_NE(entries.face_list.load(), nullptr);
    // Starts at a value no list can have, so that a service which leaves the count unwritten is
    // noticed.
    int32_t faces = -1;
    const font_face_entry* list = entries.face_list.load()(faces);
    ASSERT_EQ(faces, 1);
    EXPECT_EQ(std::u16string(list[0].data()), u"Only Face");

    const std::u16string text = u"A\nB";
    const char16_t* p = text.c_str();
    int32_t count = -1;
    for (auto service : {entries.text.load(), entries.board.load(), entries.dialog.load()}) {
        ASSERT_NE(service, nullptr);
        // With one face only index 0 exists. 1 is the first index past the end, and -1 checks the
        // lower bound.
        for (int32_t bad : {-1, 1, 2}) {
            count = -1;
            EXPECT_EQ(service(bad, 1.0, 0.0, &p, 0, &count, true), nullptr) << bad;
            EXPECT_EQ(count, 0);
        }
        // The width is set for this one call and put back to 0, so that it does not reach the
        // entries of later calls.
        TextStrokeWidth() = 0.01;
        const host_primitive* e = service(0, 1.0, 0.0, &p, 0, &count, true);
        TextStrokeWidth() = 0.0;
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(e[0].kind, 4);
        EXPECT_DOUBLE_EQ(e[1].size, 0.01) << "entries carry the text stroke width";
    }
    // A refused index still empties the add-text list.
    EXPECT_EQ(TextOutlineService(5, 1.0, 0.0, &p, 0, &count, false), nullptr);
    // The address passed is valid, but the text pointer stored there is null. This must count as
    // no text and also set the count to 0.
    const char16_t* none = nullptr;
    EXPECT_EQ(TextOutlineService(0, 1.0, 0.0, &none, 0, &count, false), nullptr);
    EXPECT_EQ(count, 0);
}

// The list holds a box of five points and a separator, then each contour with its own separator,
// and one more separator as the end. For three contours of four points that makes 6 + 15 + 1 = 22
// points.
TEST(TextOutlineCallback, ListsTheBoxThenEachTextOneHeightLower) {
    scripted_maker& maker = installed_maker();
    {
        // The lock ends with this block. Build takes the same mutex inside the callback, and it is
        // not recursive, so holding it any longer would block the test.
        std::lock_guard hold(maker.mutex);
        maker.asked.clear();
    }
    const char* texts[] = {"A", "\xD6\xD0", nullptr, "B"};  // the second is a CJK character in code page 936
    const geo_point* list = TextOutlineCallback(1.2, texts, 4);
    {
        std::lock_guard hold(maker.mutex);
        ASSERT_GE(maker.asked.size(), 2u);
        EXPECT_EQ(maker.asked[0], u"A\n") << "the board service keeps its appended LF in the line";
        EXPECT_EQ(maker.asked[1], u"\x4E2D\n");
    }
    // low is the height by which a first line already stands below the origin, 144 / 120 = 1.2.
    // Text j adds j times h to it.
    const double u = 1.0 / 120.0, h = 1.2, low = 144 * u;
    // Text j is lowered by j heights; the null third text gives nothing.
    const std::vector<std::vector<geo_point>> contours = {
        {{0, -low}, {60 * u, -low}, {60 * u, 60 * u - low}, {0, 60 * u - low}},
        {{10 * u, 10 * u - low - h}, {20 * u, 10 * u - low - h}, {20 * u, 20 * u - low - h}, {10 * u, 20 * u - low - h}},
        {{0, -low - 3 * h}, {30 * u, -low - 3 * h}, {30 * u, 90 * u - low - 3 * h}, {0, 90 * u - low - 3 * h}},
    };
    // The lower edge comes from the fourth text, -1.2 - 3.6 = -4.8, and the upper edge from the
    // first, 0.5 - 1.2 = -0.7. The right edge is that of the first text too, the widest of the
    // three.
    const double x1 = 0, y1 = -low - 3 * h, x2 = 60 * u, y2 = 60 * u - low;
    const std::vector<geo_point> box = {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}, {x1, y1}};
    std::size_t i = 0;
    // Moves on by one point with each call, so the calls below have to stand in the order of the
    // list.
    auto expect_point = [&](geo_point want) {
        EXPECT_NEAR(list[i].x, want.x, 1e-12) << i;
        EXPECT_NEAR(list[i].y, want.y, 1e-12) << i;
        ++i;
    };
    for (const geo_point p : box) expect_point(p);
    expect_point(outline_separator);
    for (const auto& c : contours) {
        for (const geo_point p : c) expect_point(p);
        expect_point(outline_separator);
    }
    expect_point(outline_separator);

    // Nothing to outline: a lone separator, never an open 1e200 box.
    const char* empty[] = {"", "C"};
    // 0 and -1 offer no texts at all. With 2, the first text is empty and the maker has no path
    // for the second.
    for (int32_t n : {0, 2, -1}) {
        const geo_point* none = TextOutlineCallback(1.0, empty, n);
        EXPECT_EQ(none[0].x, outline_separator.x) << n;
    }
    EXPECT_EQ(TextOutlineCallback(1.0, nullptr, 3)[0].x, outline_separator.x);
}

// Names are cut before they are compared: 40 and 35 units of x both become the same 31 and give
// one entry. The whole name counts, so a face whose name merely begins like another is still
// added.
TEST(CollectFontFace, AddsNewNamesCutTo31Units) {
    std::vector<font_face_entry> list;
    const std::u16string long_name(40, u'x');
    const std::u16string_view names[] = {u"DejaVu Sans", u"DejaVu Sans", u"DejaVu Sans Mono", long_name,
                                         std::u16string_view(long_name).substr(0, 35)};
    for (const std::u16string_view name : names)
        CollectFontFace(list, name);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(std::u16string(list[2].data()), std::u16string(31, u'x'));
    // The last of the 32 units is the terminator, on which the conversion of data() to a string
    // above depends.
    EXPECT_EQ(list[2][31], u'\0');
}

// Boardcore may outline on several threads at once: each thread's list is
// its own, and the shared builder is never rebuilt under a reader.
TEST(TextOutlineCallback, ThreadsGetTheirOwnOutlines) {
    // Registers before the threads start, so that they meet a finished setup.
    installed_maker();
    // Takes a copy up to and including the end mark, so that results can be compared without
    // relying on the returned list any longer.
    auto copy = [](const char* text) {
        const char* texts[] = {text};
        const geo_point* list = TextOutlineCallback(1.0, texts, 1);
        std::vector<geo_point> out;
        for (std::size_t i = 0;; ++i) {
            out.push_back(list[i]);
            // One separator only ends the box or a contour; two in a row end the list. The
            // outlines here have no negative x, so the limit of -100 cannot be met by a real
            // point.
            if (i > 0 && list[i].x <= -100 && list[i - 1].x <= -100) break;
        }
        return out;
    };
    const std::vector<geo_point> a = copy("A"), b = copy("B");
    // Index 2 is the box's upper right corner, 60 pixels up for A and 90 for B. Were they equal,
    // the threads could swap outlines unnoticed.
    ASSERT_NE(a[2].y, b[2].y);
    // Each thread counts in its own element and the test reads them after both joins, so no lock
    // is needed.
    int wrong[2] = {0, 0};
    auto run = [&](int who, const char* text, const std::vector<geo_point>& want) {
        for (int round = 0; round < 300; ++round) {
            const std::vector<geo_point> got = copy(text);
            // The form with four iterators also compares the lengths, so a list cut short counts
            // as wrong.
            wrong[who] += !std::equal(got.begin(), got.end(), want.begin(), want.end(),
                                      [](geo_point p, geo_point q) { return p.x == q.x && p.y == q.y; });
        }
    };
    std::thread one(run, 0, "A", std::cref(a));
    std::thread two(run, 1, "B", std::cref(b));
    one.join();
    two.join();
    EXPECT_EQ(wrong[0], 0);
    EXPECT_EQ(wrong[1], 0);
}

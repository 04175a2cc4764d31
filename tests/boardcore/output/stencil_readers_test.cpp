// The stencil job readers: LMD, STC and TCM jobs read back as layers of
// traces, their layer and path rules, jobs written by the contour record
// writers read back equal, and damaged, cut or oversized input answered
// with a result, never a crash or a hang.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "document/work/pcb_work.h"
#include "document/work/settings.h"
#include "fs/fs.h"
#include "geometry/cut_paths.h"
#include "geometry/shape.h"
#include "model/gbr_item_trace.h"
#include "output/laser/job_lines.h"
#include "stencil_job_files.h"

using namespace dova::boardcore;
using job_files::job_layer;
namespace fs = std::filesystem;

namespace {

// The format picks both the extension of the job file, through format_name(), and the reader
// called in read_path().
enum class job_format { lmd, stc, tcm };
const char* format_name(job_format f) { return f == job_format::lmd ? "lmd" : f == job_format::stc ? "stc" : "tcm"; }

// A document, a folder for its job files, and the trace lines of the last read.
class StencilRead : public testing::Test {
protected:
    // The LMD layer test changes app_mode, which outlives the fixture, so it goes back to main
    // here; otherwise tests run later in the same program would read their jobs in the placement
    // export mode.
    void TearDown() override { app_mode = app_mode_main; }

    // Writes the bytes to one file per format in the test's folder, replacing the file of an
    // earlier read, and returns the reader's result. The document is not emptied first: a test
    // that wants a fresh one assigns work anew before the call.
    int32_t read(job_format f, const std::string& bytes) {
        const fs::path file = folder.path() / (std::string("job.") + format_name(f));
        // Binary mode keeps CR LF and zero bytes as given. The unnamed stream is destroyed at the
        // end of this statement, so the file is flushed and closed before read_path() opens it.
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return read_path(f, file.string());
    }
    // Runs the reader with stdout captured, because the readers report skipped records and early
    // ends there. Each call replaces said, so a message has to be checked before the next read.
    int32_t read_path(job_format f, const std::string& path) {
        testing::internal::CaptureStdout();
        int32_t r = 0;
        if (f == job_format::lmd) r = work->read_lmd_job(path.c_str());
        if (f == job_format::stc) r = work->read_stc_job(path.c_str());
        if (f == job_format::tcm) r = work->read_tcm_job(path.c_str());
        said = testing::internal::GetCapturedStdout();
        return r;
    }

    std::vector<std::string> layer_names() const {
        std::vector<std::string> names;
        for (const layer_ptr& l : work->layers) names.push_back(l->name);
        return names;
    }
    // The traces of the named layer, in order.
    std::vector<const gbr_item_trace*> traces(const std::string& name) const {
        // The pointers belong to work and dangle once it is replaced. Layers sharing the name are
        // pooled, and an item that is no gbr_item_trace comes out as null yet still counts towards
        // the size.
        std::vector<const gbr_item_trace*> out;
        for (const layer_ptr& l : work->layers) {
            if (l->name != name) continue;
            for (const auto& s : l->sublayers)
                for (const item_ptr& i : s->items) out.push_back(dynamic_cast<const gbr_item_trace*>(i.get()));
        }
        return out;
    }

    dova::platform::temp_folder folder;
    std::unique_ptr<pcb_work> work = pcb_work::init_detached();
    std::string said;
};

// ---- a path as the cutter runs it, for comparisons -------------------------

// One step of a contour: a line to p, or an arc to p around c.
struct run_step {
    // Both kinds of step end at p. For a line, c and ccw keep their defaults and expect_same_run()
    // does not compare them.
    geo_point p;
    bool arc = false;
    geo_point c{};
    bool ccw = false;
};
struct run {
    geo_point start;
    std::vector<run_step> steps;
};

// In inches. It decides which points run_to() drops as repeats, while the round trip passes a
// wider tolerance of its own for the comparison.
constexpr double same_in = 1e-9;
bool same(geo_point a, geo_point b, double tol = same_in) { return std::hypot(a.x - b.x, a.y - b.y) <= tol; }

// The first point becomes the start of the run, and later ones become lines unless they lie within
// same_in of at. A dropped point leaves at where it was, so a chain of tiny moves adds up until it
// counts as a step.
void run_to(run& r, bool& started, geo_point& at, geo_point p) {
    if (!started) {
        r.start = at = p;
        started = true;
    } else if (!same(p, at)) {
        r.steps.push_back({p});
        at = p;
    }
}

// The trace as a run: repeated points dropped, arcs by their end points.
run run_of(const gbr_item_trace& t) {
    // A trace that is neither kind of polyline, such as a circle, gives an empty run starting at
    // the origin.
    run r{};
    bool started = false;
    geo_point at{};
    if (const auto* pl = t.shape.payload_as<shape_polyline>()) {
        for (int32_t i = 0; i < pl->count; ++i) run_to(r, started, at, pl->points[i]);
    } else if (const auto* ap = t.shape.payload_as<shape_arc_polyline>()) {
        for (int32_t i = 0; i < ap->count; ++i) {
            const arc_vertex& v = ap->vertices[i];
            if (arc_vertex_is_plain(v)) {
                run_to(r, started, at, {v.x, v.y});
                continue;
            }
            // An arc vertex holds its centre in x and y, so both ends are worked out from its
            // angles. If the arc starts away from the last point, the gap becomes a line step; if
            // it starts on it, nothing is added.
            run_to(r, started, at, arc_vertex_start_point(v));
            at = arc_vertex_end_point(v);
            // Pushed without the repeat check of run_to(), since a full circle ends where it began
            // and would be lost there. Growing angles mean counter-clockwise.
            r.steps.push_back({at, true, {v.x, v.y}, v.end_angle > v.start_angle});
        }
    }
    return r;
}

// The contour as a run (a move, then lines and arcs).
run run_of(const cut_path& c) {
    run r{};
    bool started = false;
    geo_point at{};
    for (size_t i = 0; i < c.size(); ++i) {
        // An arc takes three entries in a row: its end, its centre and its radius. The bound makes
        // sure the two after the end exist before they are read.
        if (c[i].code == CUT_ARC_END && i + 2 < c.size()) {
            at = {c[i].x, c[i].y};
            // The direction lies in the sign of the radius entry: below zero is counter-clockwise.
            // The step is added even when the arc ends at its start, as the full circle in
            // round_trip_layers() does.
            r.steps.push_back({at, true, {c[i + 1].x, c[i + 1].y}, c[i + 2].x < 0});
            i += 2;
        } else {
            run_to(r, started, at, {c[i].x, c[i].y});
        }
    }
    return r;
}

// The step counts are asserted because the loop indexes both lists by the wanted count. That
// assert leaves this helper only, so the calling test goes on to its next contour.
void expect_same_run(const run& got, const run& want, double tol) {
    EXPECT_TRUE(same(got.start, want.start, tol)) << got.start.x << "," << got.start.y;
    ASSERT_EQ(got.steps.size(), want.steps.size());
    for (size_t i = 0; i < want.steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_TRUE(same(got.steps[i].p, want.steps[i].p, tol))
            << got.steps[i].p.x << "," << got.steps[i].p.y << " want " << want.steps[i].p.x << "," << want.steps[i].p.y;
        EXPECT_EQ(got.steps[i].arc, want.steps[i].arc);
        if (!want.steps[i].arc) continue;
        EXPECT_TRUE(same(got.steps[i].c, want.steps[i].c, tol));
        EXPECT_EQ(got.steps[i].ccw, want.steps[i].ccw);
    }
}

// ---- contours ------------------------------------------------------------------

constexpr double mil = 0.001;  // whole mils are exact in every format's numbers

// Needs at least one point, as p[0] is read unchecked. A single point gives just a move, which is
// how the full circle gets its start before add_arc() is called.
cut_path polyline(std::vector<geo_point> p) {
    cut_path c{{p[0].x, p[0].y, CUT_MOVE}};
    for (size_t i = 1; i < p.size(); ++i) c.push_back({p[i].x, p[i].y, CUT_LINE});
    return c;
}
// Appends an arc from the contour's last point to end around centre.
void add_arc(cut_path& c, geo_point end, geo_point centre, bool ccw) {
    // The radius is the distance from the end to the centre. The start is not checked, so the
    // caller has to choose a centre equally far from the contour's last point.
    const double r = std::hypot(end.x - centre.x, end.y - centre.y);
    // The angles are not the arc's own: 0 to 90 or 0 to -90 tells cut_arc_radius_value() the
    // direction, and the diameter gives the size. The real ends come from the points around the
    // entry.
    const arc_vertex v{0, centre.x, centre.y, 2 * r, 0, ccw ? 90.0 : -90.0};
    const double value = cut_arc_radius_value(v);
    c.push_back({end.x, end.y, CUT_ARC_END});
    c.push_back({centre.x, centre.y, CUT_ARC_CENTRE});
    c.push_back({value, value, CUT_ARC_RADIUS});
}

// Lines, arcs both ways, a full circle, negative coordinates.
std::vector<job_layer> round_trip_layers() {
    cut_path square = polyline({{-500 * mil, -250 * mil}, {-100 * mil, -250 * mil}, {-100 * mil, 150 * mil},
                                {-500 * mil, 150 * mil}, {-500 * mil, -250 * mil}});
    cut_path slot = polyline({{200 * mil, 100 * mil}, {600 * mil, 100 * mil}});
    // From (600, 100) to (600, 300) mil around (600, 200): a half circle of radius 100 mil that
    // bulges to the right. The arc further down closes the slot on the left in the same direction.
    add_arc(slot, {600 * mil, 300 * mil}, {600 * mil, 200 * mil}, true);
    slot.push_back({200 * mil, 300 * mil, CUT_LINE});
    add_arc(slot, {200 * mil, 100 * mil}, {200 * mil, 200 * mil}, true);
    cut_path hook = polyline({{-1200 * mil, 700 * mil}, {-1000 * mil, 700 * mil}});
    add_arc(hook, {-800 * mil, 700 * mil}, {-900 * mil, 700 * mil}, false);  // clockwise over the top
    cut_path ring = polyline({{1300 * mil, -900 * mil}});
    add_arc(ring, {1300 * mil, -900 * mil}, {1200 * mil, -900 * mil}, false);  // a full clockwise circle
    // LMD and STC take their layer names from the text, so "G05 T02" comes back as "G05 T02 3" and
    // "STC T02". TCM goes by the number: 16 comes back as READYPADS and 19 as OUTLINE.
    return {{"G05 T02", {square, slot}, 16}, {"G05 T03", {hook, ring}, 19}};
}

// ---- LMD -----------------------------------------------------------------------

struct lmd_bytes {
    // Builds an LMD job by hand: a header of 128 zero bytes, then records of one tag byte and its
    // data. The calls return the object so that records can be chained in file order.
    std::string b = std::string(128, '\0');
    lmd_bytes& tag(int t) {
        b.push_back(static_cast<char>(t));
        return *this;
    }
    lmd_bytes& f(float v) {
        // The four bytes go in as the host stores them. A coordinate is thus rounded to a float in
        // metres, which is why the tests compare LMD points with a tolerance.
        b.append(reinterpret_cast<const char*>(&v), 4);
        return *this;
    }
    // A point given in board inches: metres, x negated.
    lmd_bytes& pt(geo_point p) { return f(static_cast<float>(-p.x * 0.0254)).f(static_cast<float>(p.y * 0.0254)); }
    lmd_bytes& move(geo_point p) { return tag(12).pt(p); }
    lmd_bytes& line(geo_point p) { return tag(13).pt(p); }
    lmd_bytes& name(const std::string& n) {
        tag(7);
        // The text ends at its zero byte and carries no length, so leaving the zero out makes a
        // name that runs to the end of the file, as the oversized input test does.
        b += n;
        b.push_back(0);
        return *this;
    }
};

TEST_F(StencilRead, LmdBlocksGiveThreeLayersEachAndKeepTheThird) {
    const std::vector<job_layer> blocks{{"pads", {polyline({{0, 0}, {0.1, 0}, {0.1, 0.1}})}},
                                        {"big", {polyline({{1, 1}, {1.2, 1}}), polyline({{2, 2}, {2.1, 2}})}}};
    struct row {
        const char* name;
        int32_t mode;
        std::vector<std::string> layers;
    };
    // Layers left empty are removed except at indices 0 and 1. With pad layers those places hold
    // PADS and ReadyPads, so the empty "start" goes; without them "start" and "pads 1" hold the
    // places and stay.
    const row rows[] = {
        {"pad layers first", app_mode_main, {"PADS", "ReadyPads", "pads 3", "big 3"}},
        // Without the pad layers, indices 0 and 1 stay however empty.
        {"no pad layers", app_mode_placement_export, {"start", "pads 1", "pads 3", "big 3"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        app_mode = r.mode;
        work = pcb_work::init_detached();
        EXPECT_EQ(read(job_format::lmd, job_files::lmd_job(blocks)), 0);
        EXPECT_EQ(layer_names(), r.layers);
        EXPECT_EQ(traces("pads 3").size(), 1u);
        EXPECT_EQ(traces("big 3").size(), 2u);
        // The block's second name is reported although its layer is empty and gone from the list
        // by the end of the read.
        EXPECT_NE(said.find("::7::pads 2\r\n"), std::string::npos);
        for (const layer_ptr& l : work->layers) EXPECT_EQ(l->visible, 1);
    }
}

TEST_F(StencilRead, LmdArcTurnsClockwiseUpToMinusOneHundredThousandthInch) {
    // The floats on both sides of -1e-5 in as a radius [m]: the one that
    // converts to at least -1e-5 in runs clockwise, the next one down not.
    float at = static_cast<float>(-1e-5 / 39.37007874015748);
    while (at * 39.37007874015748 < -1e-5) at = std::nextafter(at, 0.0f);
    while (std::nextafter(at, -1.0f) * 39.37007874015748 >= -1e-5) at = std::nextafter(at, -1.0f);
    // The loops leave at as the float furthest from zero that still converts to at least -1e-5 in,
    // so its neighbour lies just past the limit. The two asserts confirm that the pair straddles
    // it before the reader is tried.
    const float below = std::nextafter(at, -1.0f);
    ASSERT_GE(at * 39.37007874015748, -1e-5);
    ASSERT_LT(below * 39.37007874015748, -1e-5);
    for (const auto& [radius, ccw] : {std::pair{at, false}, std::pair{below, true}, std::pair{0.001f, false}}) {
        SCOPED_TRACE(radius);
        work = pcb_work::init_detached();
        lmd_bytes j;
        // Tag 17 takes the end, the centre and the radius; the start is the current point. From
        // (0.5, 0) to (0, 0.5) around the origin is 90 degrees counter-clockwise, or 270 the other
        // way.
        j.move({0.5, 0}).tag(17).pt({0, 0.5}).pt({0, 0}).f(radius);
        ASSERT_EQ(read(job_format::lmd, j.b), 0);
        const auto t = traces("start");
        ASSERT_EQ(t.size(), 1u);
        const auto* path = t[0]->shape.payload_as<shape_arc_polyline>();
        ASSERT_NE(path, nullptr);
        // The arc is the last entry (a radius this small leaves the move's
        // vertex apart from its start), read by its angles.
        ASSERT_EQ(path->count, 2);
        const arc_vertex& v = path->vertices[1];
        EXPECT_EQ(v.end_angle > v.start_angle, ccw);
        EXPECT_NEAR(std::fabs(v.end_angle - v.start_angle), ccw ? 90.0 : 270.0, 1e-9);
        // The size follows the radius in the file and not the distance of the points: 0.001 m
        // gives a diameter of about 0.0787 in, although both points lie 0.5 in from the centre.
        EXPECT_NEAR(v.diameter, std::fabs(2.0 * radius * 39.37007874015748), 1e-12);
    }
}

TEST_F(StencilRead, LmdArcReplacesAVertexOnlyNearItsStart) {
    struct row {
        const char* name;
        double gap;  // of the line's end from the arc's start [in]
        int32_t entries;
    };
    for (const row& r : {row{"on the start", 0.0, 2}, row{"8e-6 off", 8e-6, 2}, row{"2e-5 off", 2e-5, 3}}) {
        SCOPED_TRACE(r.name);
        work = pcb_work::init_detached();
        lmd_bytes j;
        // The radius puts the arc's start at (0.5, 0), and the line ends gap to the right of it. A
        // close end is replaced by the arc, leaving the move and the arc; at 2e-5 in the line's
        // end stays as a third entry. Float rounding here is about 4e-8 in, far below these gaps.
        j.move({1, 0}).line({0.5 + r.gap, 0}).tag(17).pt({0, 0.5}).pt({0, 0}).f(-0.5f * 0.0254f);
        ASSERT_EQ(read(job_format::lmd, j.b), 0);
        const auto t = traces("start");
        ASSERT_EQ(t.size(), 1u);
        const auto* path = t[0]->shape.payload_as<shape_arc_polyline>();
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->count, r.entries);
        EXPECT_FALSE(arc_vertex_is_plain(path->vertices[path->count - 1]));
    }
}

TEST_F(StencilRead, LmdCircleWaitsForTheNextFlush) {
    lmd_bytes j;
    // The circle is held back until a path is flushed. By then "second" is the current layer, so
    // the circle lands there, behind the line, and "first" stays empty and is removed.
    j.name("first").tag(14).pt({0.2, 0.3}).f(0.05f * 0.0254f);
    j.name("second").move({0, 0}).line({1, 0});
    j.name("third").tag(14).pt({5, 5}).f(0.01f);  // no path follows: never added
    ASSERT_EQ(read(job_format::lmd, j.b), 0);
    EXPECT_EQ(layer_names(), (std::vector<std::string>{"PADS", "ReadyPads", "second"}));
    const auto t = traces("second");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NE(t[0]->shape.payload_as<shape_polyline>(), nullptr);
    const auto* c = t[1]->shape.payload_as<shape_circle>();
    ASSERT_NE(c, nullptr);
    // The values passed through floats in metres; near 0.3 in their spacing is about 2e-8 in, well
    // inside the tolerance.
    EXPECT_NEAR(c->cx, 0.2, 1e-7);
    EXPECT_NEAR(c->cy, 0.3, 1e-7);
    EXPECT_NEAR(c->diameter, 0.1, 1e-7);
}

TEST_F(StencilRead, FilesThatAreNoJobAddNothing) {
    // One byte short of the 128-byte header. Result 2 means that nothing was read, and the
    // document does not even get its pad layers, as the count below shows.
    EXPECT_EQ(read(job_format::lmd, std::string(127, '\0')), 2);
    EXPECT_EQ(read_path(job_format::stc, (folder.path() / "none.stc").string()), 2);
    EXPECT_EQ(read_path(job_format::tcm, folder.path().string()), 2);  // a folder
    EXPECT_EQ(work->layer_count(), 0);
}

// ---- STC -----------------------------------------------------------------------

TEST_F(StencilRead, StcSectionsNameTheLayers) {
    const cut_path c = polyline({{0, 0}, {0.1, 0}});
    // T01 comes last on purpose: the layers keep the order of the sections in the file and are not
    // sorted by number.
    const std::vector<job_layer> sections{
        {"G05 T02", {c}}, {"G05 T03", {c}}, {"G05 T06", {c}}, {"G05 T01", {c, c}}};
    ASSERT_EQ(read(job_format::stc, job_files::stc_job(sections)), 0);
    EXPECT_EQ(layer_names(), (std::vector<std::string>{"PADS", "ReadyPads", "STC T02", "STC T03", "STC T06", "STC T01"}));
    EXPECT_EQ(traces("STC T01").size(), 2u);
    EXPECT_NE(said.find("end of file in stc"), std::string::npos);
}

// The STC lines of one hand-made job and the one trace expected of it.
struct stc_row {
    const char* name;
    std::string text;
    std::vector<geo_point> polyline;  // [mm], board x; empty: the arc below
    // Used for the rows without a polyline, which all share the same arc ends and centre.
    bool ccw = false;
};

TEST_F(StencilRead, StcLinesAndArcs) {
    const stc_row rows[] = {
        {"G01 without Y keeps y", "G00X1Y2\r\nG01X3\r\nG04D1\r\nM2\r\n", {{-1, 2}, {-3, 2}}},
        {"G01 without X keeps x", "G00X1Y2\nG01Y5\nM2\n", {{-1, 2}, {-1, 5}}},
        {"G02 is counter-clockwise on the board", "G00X-10Y0\nG02X0Y10I10J0\nM2\n", {}, true},
        {"G03 is clockwise on the board", "G00X-10Y0\nG03X0Y10I10J0\nM2\n", {}, false},
    };
    for (const stc_row& r : rows) {
        SCOPED_TRACE(r.name);
        work = pcb_work::init_detached();
        ASSERT_EQ(read(job_format::stc, r.text), 0);
        const auto t = traces("start");
        ASSERT_EQ(t.size(), 1u);
        if (!r.polyline.empty()) {
            const auto* p = t[0]->shape.payload_as<shape_polyline>();
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(p->count, 2);
            for (int i = 0; i < 2; ++i) EXPECT_TRUE(same(p->points[i], {r.polyline[i].x / 25.4, r.polyline[i].y / 25.4}));
            continue;
        }
        // From (10, 0) mm to (0, 10) mm around the origin, x negated.
        const run got = run_of(*t[0]);
        ASSERT_EQ(got.steps.size(), 1u);
        EXPECT_TRUE(same(got.start, {10 / 25.4, 0}));
        EXPECT_TRUE(same(got.steps[0].p, {0, 10 / 25.4}));
        EXPECT_TRUE(same(got.steps[0].c, {0, 0}));
        // Start, end and centre are the same in both arc rows, so the direction alone tells the
        // quarter circle from the three-quarter one.
        EXPECT_EQ(got.steps[0].ccw, r.ccw);
    }
}

TEST_F(StencilRead, StcPathWithoutM2IsDroppedAndAStrangeCharacterEndsTheRead) {
    // M2 is what adds a path to its layer. The last path has none and is dropped, and the read
    // still counts as complete with result 0.
    ASSERT_EQ(read(job_format::stc, "G05 T02\nG00X0Y0\nG01X1Y1\nM2\nG00X5Y5\nG01X6Y6\n"), 0);
    EXPECT_EQ(traces("STC T02").size(), 1u);

    work = pcb_work::init_detached();
    // The bad character stands in the ninth line. Result 4 reports the early end, but the two
    // sections finished before it are kept.
    EXPECT_EQ(read(job_format::stc, "G05 T02\nG00X0Y0\nG01X1Y1\nM2\nG05 T03\nG00X0Y0\nG01X1Y1\nM2\nG05 T0?\n"), 4);
    EXPECT_EQ(layer_names(), (std::vector<std::string>{"PADS", "ReadyPads", "STC T02", "STC T03"}));
    EXPECT_NE(said.find("unknown in stc"), std::string::npos);
    EXPECT_NE(said.find("line 9"), std::string::npos) << said;
}

// ---- TCM -----------------------------------------------------------------------

TEST_F(StencilRead, TcmKeepsOnlyTheDeclaredLayersThatReceiveContours) {
    const cut_path c = polyline({{0, 0}, {0.1, 0}, {0.1, 0.1}});
    // The names are left empty because TCM contours find their layer by number. READYPADS is the
    // declared layer 16 and is distinct from the pad layer ReadyPads, as both appear in the list.
    ASSERT_EQ(read(job_format::tcm, job_files::tcm_job({{"", {c}, 16}, {"", {c, c}, 19}})), 0);
    EXPECT_EQ(layer_names(), (std::vector<std::string>{"PADS", "ReadyPads", "READYPADS", "OUTLINE"}));
    EXPECT_EQ(traces("OUTLINE").size(), 2u);
}

TEST_F(StencilRead, TcmSkipsLinesBeforeFoilAndShortRecords) {
    const std::string text =
        "Version, 4.0\r\nLayer,16,READYPADS\r\n0,0,0,0,0,2,0,16\r\nFoilThickness, 1000\r\n"
        "0,0,0,0,0,2,0,16\r\n254000,0,0,0,0,1,0\r\n254000,254000,0,0,0,3,0,16\r\n"
        "0,0,0,0,0,2,0,16\r\n1e999,0,0,0,0,3,0,16\r\n2147483648,0,0,0,0,3,0,16\r\n508000,0,0,0,0,3,0,16\r\n";
    ASSERT_EQ(read(job_format::tcm, text), 0);
    EXPECT_NE(said.find("error tcm no has FoilThickness\n error\n"), std::string::npos);
    EXPECT_NE(said.find("line 3 before FoilThickness"), std::string::npos);
    for (const char* line : {"line 6 has no eight", "line 9 has no eight", "line 10 has no eight"})
        EXPECT_NE(said.find(line), std::string::npos) << line;
    const auto t = traces("READYPADS");
    ASSERT_EQ(t.size(), 2u);
    const run first = run_of(*t[0]);  // the seven-number record left out
    ASSERT_EQ(first.steps.size(), 1u);
    EXPECT_TRUE(same(first.steps[0].p, {-1, 1}));
    const run second = run_of(*t[1]);
    ASSERT_EQ(second.steps.size(), 1u);
    EXPECT_TRUE(same(second.steps[0].p, {-2, 0}));
}

TEST_F(StencilRead, TcmUndeclaredNumbersGoToALayerOfTheirOwn) {
    std::string text = job_files::tcm_header();
    // Layers 77 and 78 are missing from the declarations. Both contours go into one shared layer,
    // and neither falls back to the pad layer at index 0.
    text += "0,0,0,0,0,2,0,16\r\n100,0,0,0,0,3,0,16\r\n0,0,0,0,0,2,0,77\r\n100,0,0,0,0,3,0,77\r\n"
            "0,0,0,0,0,2,0,78\r\n100,0,0,0,0,3,0,78\r\n";
    ASSERT_EQ(read(job_format::tcm, text), 0);
    EXPECT_EQ(layer_names(), (std::vector<std::string>{"PADS", "ReadyPads", "READYPADS", "TCM undeclared"}));
    EXPECT_EQ(traces("TCM undeclared").size(), 2u);
    EXPECT_EQ(traces("PADS").size(), 0u);
}

TEST_F(StencilRead, TcmArcsOfBothDirections) {
    // The mirrored x reverses the turn here too. Direction 0 still gives an arc and runs like 1.
    // The third and fourth numbers place the centre relative to the arc's start: 254000 - 254000
    // is 0.
    for (const auto& [direction, ccw] : {std::pair{1, true}, std::pair{2, false}, std::pair{0, true}}) {
        SCOPED_TRACE(direction);
        work = pcb_work::init_detached();
        // From (-1, 0) to (0, 1) in around the origin (file x negated).
        const std::string records = "254000,0,0,0,0,1,0,16\r\n254000,0,0,0,0,2,0,16\r\n0,254000,-254000,0," +
                                    std::to_string(direction) + ",1,0,16\r\n0,254000,0,0,0,3,0,16\r\n";
        ASSERT_EQ(read(job_format::tcm, job_files::tcm_header() + records), 0);
        // The closing record repeats the arc's end, so the run has one step and not a second line
        // of no length.
        const auto t = traces("READYPADS");
        ASSERT_EQ(t.size(), 1u);
        const run got = run_of(*t[0]);
        ASSERT_EQ(got.steps.size(), 1u);
        EXPECT_TRUE(same(got.start, {-1, 0}));
        EXPECT_TRUE(got.steps[0].arc);
        EXPECT_TRUE(same(got.steps[0].p, {0, 1}));
        EXPECT_TRUE(same(got.steps[0].c, {0, 0}));
        EXPECT_EQ(got.steps[0].ccw, ccw);
    }
}

// ---- round trip ----------------------------------------------------------------

TEST_F(StencilRead, ContoursWrittenByTheRecordWritersReadBackEqual) {
    const std::vector<job_layer> layers = round_trip_layers();
    struct row {
        job_format format;
        std::vector<std::string> names;  // of the layers, in order
    };
    // The formats name their layers differently but keep the order of round_trip_layers(), so the
    // index into names is also the index into layers.
    const row rows[] = {{job_format::lmd, {"G05 T02 3", "G05 T03 3"}},
                        {job_format::stc, {"STC T02", "STC T03"}},
                        {job_format::tcm, {"READYPADS", "OUTLINE"}}};
    for (const row& r : rows) {
        SCOPED_TRACE(format_name(r.format));
        work = pcb_work::init_detached();
        const std::string bytes = r.format == job_format::lmd   ? job_files::lmd_job(layers)
                                  : r.format == job_format::stc ? job_files::stc_job(layers)
                                                                : job_files::tcm_job(layers);
        ASSERT_EQ(read(r.format, bytes), 0) << said;
        std::vector<std::string> expected{"PADS", "ReadyPads"};
        expected.insert(expected.end(), r.names.begin(), r.names.end());
        EXPECT_EQ(layer_names(), expected);
        for (size_t l = 0; l < layers.size(); ++l) {
            const auto t = traces(r.names[l]);
            ASSERT_EQ(t.size(), layers[l].contours.size());
            for (size_t k = 0; k < t.size(); ++k) {
                SCOPED_TRACE("contour " + std::to_string(k));
                // The tolerance is set by LMD, the coarsest of the three: at 1.3 in a float in
                // metres has a spacing of about 1.5e-7 in.
                expect_same_run(run_of(*t[k]), run_of(layers[l].contours[k]), 1e-6);
            }
        }
    }
}

// ---- hostile input -------------------------------------------------------------

// Every result a read may give, and the layer limit.
void expect_sound(int32_t result, const pcb_work& w) {
    // Zero is a complete read and 4 one that ended early with its layers kept. Result 2 is not
    // accepted, so callers have to deal with input shorter than the LMD header themselves.
    EXPECT_TRUE(result == 0 || result == 4) << result;
    EXPECT_LE(w.layer_count(), max_layers);
}

TEST_F(StencilRead, AnLmdJobCutAtEveryByte) {
    const std::string whole = job_files::lmd_job(round_trip_layers());
    size_t whole_items = 0;
    ASSERT_EQ(read(job_format::lmd, whole), 0);
    for (const layer_ptr& l : work->layers) whole_items += static_cast<size_t>(l->item_count());
    int cut_reads = 0;
    // Each length is read into a fresh document. The checks in the loop are asserts, so the first
    // bad length ends the test instead of repeating the failure for thousands of others.
    for (size_t n = 0; n < whole.size(); ++n) {
        work = pcb_work::init_detached();
        const int32_t r = read(job_format::lmd, whole.substr(0, n));
        if (n < 128) {
            ASSERT_EQ(r, 2) << n;
            ASSERT_EQ(work->layer_count(), 0);
            continue;
        }
        expect_sound(r, *work);
        size_t items = 0;
        for (const layer_ptr& l : work->layers) items += static_cast<size_t>(l->item_count());
        // A cut may lose items but must not invent any from half-read data.
        ASSERT_LE(items, whole_items) << n;
        if (r == 4) {
            ++cut_reads;
            ASSERT_NE(said.find(" at byte "), std::string::npos) << n << said;
        }
    }
    // A move or line is one tag byte and eight data bytes, so eight of its nine cut positions fall
    // inside the record and have to be reported. A reader that took such a cut for a normal end
    // would fail here; half leaves room for the header and the clean ends.
    EXPECT_GT(cut_reads, static_cast<int>(whole.size()) / 2);
}

TEST_F(StencilRead, OversizedAndEndlessInput) {
    struct row {
        const char* name;
        job_format format;
        std::string bytes;
        int32_t result;
    };
    const std::string long_digits(1 << 20, '1');
    std::string lmd_empty_tags(128 + 1000000, '\0');
    lmd_bytes endless_name;
    endless_name.tag(7).b += std::string(10 << 20, 'n');
    lmd_bytes endless_text;
    endless_text.tag(8).b += std::string(3 << 20, 'x');
    lmd_bytes not_finite;
    // Between the broken records stand a good move to (0, 0) and a good line to (1, 1). The line
    // with NaN, the infinite circle and the arc with a NaN radius have to drop out without
    // breaking the path around them.
    not_finite.move({0, 0}).tag(13).f(NAN).f(0).line({1, 1}).tag(14).f(INFINITY).f(0).f(1).tag(17).pt({1, 1}).pt({0, 0}).f(NAN);
    // The result tells the two answers apart: 4 where the input ends the read, 0 where a record is
    // skipped and reading goes on. NaN is an example of both, ending an STC job but costing a TCM
    // job one record.
    const std::vector<row> rows{
        {"LMD: a name without its zero", job_format::lmd, endless_name.b, 4},
        {"LMD: a text without its zero", job_format::lmd, endless_text.b, 4},
        {"LMD: a million empty tags", job_format::lmd, lmd_empty_tags, 0},
        {"LMD: numbers that are not finite", job_format::lmd, not_finite.b, 0},
        {"STC: a line of a million digits", job_format::stc, "G00X" + long_digits + "\nM2\n", 0},
        {"STC: 1e999", job_format::stc, "G00X1e999\nM2\n", 4},
        {"STC: nan", job_format::stc, "G00Xnan\n", 4},
        {"STC: beyond 1e6 mm", job_format::stc, "G00X0Y0\nG01X2000000Y1\nG01X1Y1\nM2\n", 0},
        {"TCM: a line of a million digits", job_format::tcm, "Foil\n" + long_digits + "\n", 0},
        {"TCM: nan", job_format::tcm, "Foil\nnan,0,0,0,0,3,0,1\n", 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        work = pcb_work::init_detached();
        EXPECT_EQ(read(r.format, r.bytes), r.result);
        // The same bytes are read again into the document that the first read filled, so the
        // result and the layer limit also have to hold when the layers are not new.
        expect_sound(read(r.format, r.bytes), *work);
    }
    // The not-finite records are left out, the rest kept.
    work = pcb_work::init_detached();
    read(job_format::lmd, not_finite.b);
    const auto t = traces("start");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(run_of(*t[0]).steps.size(), 1u);
    EXPECT_NE(said.find("not finite"), std::string::npos);
    // The value beyond 1e6 mm: its line left out, the path goes on.
    work = pcb_work::init_detached();
    read(job_format::stc, "G00X0Y0\nG01X2000000Y1\nG01X1Y1\nM2\n");
    EXPECT_NE(said.find("line 2: X beyond"), std::string::npos) << said;
    ASSERT_EQ(traces("start").size(), 1u);
}

TEST_F(StencilRead, TheLayerListFillsUp) {
    std::string tcm = "Version\n";
    // More declarations than the list can hold, so the read ends among them and the contour for
    // layer 5 at the end of the text is not reached.
    for (int i = 0; i < 2000; ++i) tcm += "Layer," + std::to_string(i) + ",L" + std::to_string(i) + "\n";
    tcm += "FoilThickness, 1000\n0,0,0,0,0,2,0,5\n100,0,0,0,0,3,0,5\n";
    lmd_bytes lmd;
    // Each name gets a path of its own, because a layer without items would be removed and the
    // list would look less full than it was.
    for (int i = 0; i < 1100; ++i) lmd.name("n" + std::to_string(i)).move({0, 0}).line({0.1, 0.1});
    std::string stc;
    for (int i = 0; i < 1100; ++i) stc += "G05 T" + std::to_string(i) + "\nG00X0Y0\nG01X1Y1\nM2\n";
    for (const auto& [format, bytes] : {std::pair{job_format::tcm, tcm}, std::pair{job_format::lmd, lmd.b},
                                        std::pair{job_format::stc, stc}}) {
        SCOPED_TRACE(format_name(format));
        work = pcb_work::init_detached();
        EXPECT_EQ(read(format, bytes), 4);
        EXPECT_LE(work->layer_count(), max_layers);
        EXPECT_NE(said.find("no room for layer"), std::string::npos);
        // What was read before the list filled stays ("start" goes, empty);
        // the declarations fill the list before any TCM record.
        EXPECT_EQ(work->layer_count(), format == job_format::tcm ? 2 : max_layers - 1);
    }
}

TEST(JobLines, EndsCutsAndCharacters) {
    struct row {
        const char* name;
        std::string text;
        job_line_reader::charset set;
        std::vector<std::string> lines;
        // Set where a character outside the set has to end the reading; the other rows run to the
        // end of the text.
        bool bad = false;
    };
    const std::string long_line(job_line_max + 5, '7');
    // CR LF counts as one line end, and the last line needs none. A line that is too long loses
    // nothing: its remaining five characters come out as the next line. In the last row the line
    // with the question mark is not handed out, not even the T before it.
    const row rows[] = {
        {"CR LF, LF and CR", "a\r\nb\nc\rd", job_line_reader::charset::any, {"a", "b", "c", "d"}},
        {"blank lines skipped", "\r\n\r\n\nx\n\n", job_line_reader::charset::any, {"x"}},
        {"cut after 1001", long_line, job_line_reader::charset::stc, {long_line.substr(0, job_line_max), "77777"}},
        {"STC set", "G01X-1.5Y2 \nM2\nG04D1\nT?", job_line_reader::charset::stc, {"G01X-1.5Y2 ", "M2", "G04D1"}, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        job_line_reader lines(r.text, r.set);
        std::vector<std::string> got;
        std::string_view line;
        job_line_reader::result res;
        while ((res = lines.next(line)) == job_line_reader::result::line) got.emplace_back(line);
        // The lines are copied into strings as they come, since the view is given a new value by
        // each call of next(). After the loop res holds what stopped it, which the next check
        // compares.
        EXPECT_EQ(got, r.lines);
        EXPECT_EQ(res == job_line_reader::result::bad_character, r.bad);
    }
}

}  // namespace

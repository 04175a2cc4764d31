// Stencil jobs written through _select_test ops 63, 6301 and 6302 and read
// back with ops 66, 6601 and 6602: the paths that come back are the paths
// cut, the pads they cut out are the ready pads shrunk by half the kerf;
// the LMD, STC and TCM frames byte for byte; the results, the atomic write
// and the error layer of pads without a lead-in and marks too near pads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/progress_stop.h"
#include "document/bindings/polycalc_binding.h"
#include "document/work/dispatch_settings.h"
#include "document/work/settings.h"
#include "dynlib/dynlib.h"
#include "fs/fs.h"
#include "geometry/list_progress.h"
#include "model/gbr_dcode.h"
#include "model/gbr_item_trace.h"
#include "output/contour_offset.h"
#include "output/laser/stencil_job_writer.h"
#include "output/laser/stencil_layer_writers.h"
#include "output/polycalc_operations.h"
#include "stencil_board.h"
#include "test_support.h"

// Declared here by hand, so the signature must match the definition. The write ops take the job
// parameters in params and the array of configuration texts in record; the read ops get null for
// both.
extern "C" int32_t _select_test(void* work, int32_t op, const char* path, const void* params, int32_t, int32_t,
                                void* record) noexcept;

using namespace dova::boardcore;
using namespace dova::test;
namespace fs = std::filesystem;

namespace {

// One row pairs the op that writes a format with the op that reads it back, so that the tests can
// run the same checks over all three formats.
struct format_row {
    const char* name;
    int32_t write_op;
    int32_t read_op;
    const char* pads_layer;  // where the reader puts the ready pads
    // Compared with the distance between matching points. The STC and TCM unit of 0.1 micrometre
    // is 3.94e-6 in, so rounding moves a coordinate by up to about 1.97e-6.
    double tolerance;        // [in]: the format's unit, halved
};
// LMD keeps single floats of metres; STC 1e-4 mm and TCM 0.1 micrometre.
const format_row formats[] = {
    {"lmd", 63, 66, "readypads 3", 1e-6},
    {"stc", 6301, 6601, "STC T02", 2.5e-6},
    {"tcm", 6302, 6602, "READYPADS", 2.5e-6},
};

// Stands in for the system clock, so that the date in the TCM version line can be compared as
// fixed text.
std::time_t fixed_clock() { return 1765800000; }  // 2025-12-15 12:00:00 UTC

// Holds what the jobs take from global state: the program folder, where the LMD template is looked
// up, and the job clock. Both are set before each test and put back after it, so one test's
// changes do not reach the next.
class StencilJobs : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(bind_polycalc_operations(), 0); }
    void SetUp() override {
        // Saved because a test may point program_dir elsewhere; TearDown restores it even when a
        // failed ASSERT leaves the test early.
        saved_dir_ = program_dir;
        program_dir = dova::platform::program_folder().string();
        stencil_job_clock = fixed_clock;
    }
    void TearDown() override {
        program_dir = saved_dir_;
        stencil_job_clock = nullptr;
    }

    // Runs one write op and returns its result code. A null cfg means a job without configuration.
    // The const_cast is needed because the op takes its last argument as a plain void pointer.
    int32_t write(pcb_work& w, int32_t op, const fs::path& path, const stencil_job_params& p, const char* const* cfg) {
        // Google Test allows one stdout capture at a time, so each capture has to be ended before
        // the next write begins.
        testing::internal::CaptureStdout();
        const int32_t r = _select_test(&w, op, path.c_str(), &p, 0, 0, const_cast<char**>(cfg));
        said = testing::internal::GetCapturedStdout();
        return r;
    }
    // A file that cannot be read gives an empty string, so it shows up as a failed comparison in
    // the test that asked for it.
    std::string bytes(const fs::path& p) { return dova::platform::read_file(p).value_or(""); }

    // A member, so each test gets its own folder, as Google Test builds a new fixture object per
    // test.
    dova::platform::temp_folder folder;
    std::string said;
    std::string saved_dir_;
};

// ---- paths as point chains, for comparisons ---------------------------------

using chain = std::vector<geo_point>;

// Drops a point within 2e-6 in of the last one kept. Expected and read-back chains both pass
// through here, so a step of almost no length does not make their point counts differ.
void push_distinct(chain& c, geo_point p) {
    if (c.empty() || std::hypot(c.back().x - p.x, c.back().y - p.y) > 2e-6) c.push_back(p);
}

// A cut path's runs (every move starts one); the tests' contours hold lines only.
std::vector<chain> chains_of(const cut_path& path) {
    std::vector<chain> out;
    // Steps with other codes are skipped. The path has to begin with a move, since a line step
    // adds to the last chain and there is none before the first move.
    for (const cut_step& s : path) {
        if (s.code == CUT_MOVE) out.emplace_back();
        if (s.code == CUT_MOVE || s.code == CUT_LINE) push_distinct(out.back(), {s.x, s.y});
    }
    return out;
}

// The read-back traces as point chains: polylines, or paths whose every
// vertex is a plain point (TCM's path points).
std::vector<chain> traces_as_chains(const gbr_layer& l) {
    std::vector<chain> out;
    for (const auto& s : l.sublayers)
        for (const item_ptr& i : s->items) {
            // The cast gives null for an item that is not a trace; the tests on t below then lead
            // to the failure branch instead of a null access.
            const auto* t = dynamic_cast<const gbr_item_trace*>(i.get());
            chain c;
            if (const auto* p = t ? t->shape.payload_as<shape_polyline>() : nullptr) {
                for (int32_t k = 0; k < p->count; ++k) push_distinct(c, p->points[k]);
            } else if (const auto* a = t ? t->shape.payload_as<shape_arc_polyline>() : nullptr) {
                for (int32_t k = 0; k < a->count; ++k) {
                    EXPECT_EQ(a->vertices[k].diameter, 0.0) << "an arc where only lines were cut";
                    push_distinct(c, {a->vertices[k].x, a->vertices[k].y});
                }
            } else {
                ADD_FAILURE() << "a read-back item that is no path";
            }
            // Pushed even when empty, so there is one chain per item and an unexpected item also
            // changes the count that chains_apart compares.
            out.push_back(std::move(c));
        }
    return out;
}

// Puts both lists in the same order whatever order the job cut them in. Coordinates within 1e-5 in
// count as equal, well above the formats' tolerances of up to 2.5e-6, so rounding does not decide
// the order. Distinct coordinates should therefore lie clearly further apart than that.
void sort_chains(std::vector<chain>& cs) {
    std::sort(cs.begin(), cs.end(), [](const chain& a, const chain& b) {
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
            if (std::abs(a[i].x - b[i].x) > 1e-5) return a[i].x < b[i].x;
            if (std::abs(a[i].y - b[i].y) > 1e-5) return a[i].y < b[i].y;
        }
        return a.size() < b.size();
    });
}

// The largest distance between matching points; infinity when the chains
// differ in count or length.
double chains_apart(std::vector<chain> a, std::vector<chain> b) {
    if (a.size() != b.size()) return INFINITY;
    sort_chains(a);
    sort_chains(b);
    double worst = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        // Infinity exceeds every tolerance, so a lost or extra point fails the caller's check
        // instead of being read past the end of the shorter chain.
        if (a[i].size() != b[i].size()) return INFINITY;
        for (size_t k = 0; k < a[i].size(); ++k)
            worst = std::max(worst, std::hypot(a[i][k].x - b[i][k].x, a[i][k].y - b[i][k].y));
    }
    return worst;
}

// Gives the first layer of exactly this name, or null. The pointer belongs to the board and is
// valid only while the board keeps that layer.
const gbr_layer* layer_named(const pcb_work& w, const std::string& name) {
    for (const layer_ptr& l : w.layers)
        if (l->name == name) return l.get();
    return nullptr;
}

// The pad contours the job cuts, as the writer builds them from the ready
// pads' region outlines.
std::vector<chain> expected_pad_chains(pcb_work& w) {
    Tbase_shapeEx regions, pads;
    gbr_layer& ready = *w.layer(1);
    // Cached outlines are dropped first, so the regions are collected from the layer's present
    // items.
    ready.reset_outline_caches();
    EXPECT_TRUE(ready.collect_region_outlines(regions));
    // The filter drops slivers, not the tiny pad: 0.0008 squared is 6.4e-7 square inches, above
    // the limit of 1e-8, so that pad still goes to the contour builder.
    for (int32_t i = 0; i < regions.size(); ++i)
        if (regions.at(i).get_area() >= 1e-8) pads.add_lent(regions.at(i));
    // The LMD job serves for all three formats: the tests build these chains once and compare
    // every format's read-back with them.
    stencil_job job(stencil_params(), stencil_format_lmd);
    const pad_contour_build b = build_pad_contours(pads, stencil_places::lead_in, stencil_places::kerf, job);
    std::vector<chain> out;
    for (const cut_path& c : b.contours)
        for (chain& ch : chains_of(c)) out.push_back(std::move(ch));
    return out;
}

// ---- a pixel grid of filled polygons ----------------------------------------

struct pixel_grid {
    static constexpr double px = 0.0002;  // [in]: half the kerf is 2.5 pixels
    geo_point origin;
    int w, h;
    // One byte per pixel, row by row. It must stay declared after w and h, because members are
    // initialised in declaration order and its size is computed from them.
    std::vector<uint8_t> ink;

    pixel_grid(geo_point o, double width, double height)
        : origin(o), w(static_cast<int>(width / px)), h(static_cast<int>(height / px)),
          ink(static_cast<size_t>(w) * static_cast<size_t>(h)) {}

    // Even-odd fill of the polygon, OR'd into the grid.
    void fill(const chain& poly) {
        // Fewer than three points enclose no area; an empty chain would also make poly.size() - 1
        // wrap round below.
        if (poly.size() < 3) return;
        double x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
        for (geo_point p : poly) {
            x1 = std::min(x1, p.x), y1 = std::min(y1, p.y), x2 = std::max(x2, p.x), y2 = std::max(y2, p.y);
        }
        // Only the polygon's bounding box is scanned, widened by a pixel for rounding and clamped
        // to the grid. For a polygon wholly outside, the first index passes the last and the loops
        // do nothing, as with the upper rows of the pad grid.
        const int i1 = std::max(0, static_cast<int>((x1 - origin.x) / px) - 1);
        const int i2 = std::min(w - 1, static_cast<int>((x2 - origin.x) / px) + 1);
        const int j1 = std::max(0, static_cast<int>((y1 - origin.y) / px) - 1);
        const int j2 = std::min(h - 1, static_cast<int>((y2 - origin.y) / px) + 1);
        for (int j = j1; j <= j2; ++j)
            for (int i = i1; i <= i2; ++i) {
                // The pixel's centre is what gets tested, hence the added half.
                const double x = origin.x + (i + 0.5) * px, y = origin.y + (j + 0.5) * px;
                bool inside = false;
                // m trails k and starts at the last point, so the closing edge is included without
                // repeating the first point.
                for (size_t k = 0, m = poly.size() - 1; k < poly.size(); m = k++) {
                    const geo_point a = poly[k], b = poly[m];
                    // Each edge crossed to the right of the centre flips the state. Comparing both
                    // ends with the same strict test counts a vertex shared by two edges once, and
                    // it rules out horizontal edges, so the division never has a zero divisor.
                    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
                }
                if (inside) ink[static_cast<size_t>(j) * static_cast<size_t>(w) + static_cast<size_t>(i)] = 1;
            }
    }
    // There is no bounds check; callers must stay inside the grid.
    bool at(int i, int j) const { return ink[static_cast<size_t>(j) * static_cast<size_t>(w) + static_cast<size_t>(i)]; }
    // Reads all four neighbours, so it needs 1 <= i <= w - 2 and the same for j; differing_ink
    // loops over just that range.
    bool edge(int i, int j) const {
        const bool v = at(i, j);
        return at(i - 1, j) != v || at(i + 1, j) != v || at(i, j - 1) != v || at(i, j + 1) != v;
    }
};

// Inked pixels of either grid that differ, over all inked ones, leaving out
// the edges of both.
double differing_ink(const pixel_grid& a, const pixel_grid& b, int& inked) {
    inked = 0;
    int differ = 0;
    for (int j = 1; j + 1 < a.h; ++j)
        for (int i = 1; i + 1 < a.w; ++i) {
            // Contour pixels are left out because rounding may put them on either side. Pixels
            // blank in both grids are skipped too, as they would dilute the ratio.
            if (a.edge(i, j) || b.edge(i, j) || !(a.at(i, j) || b.at(i, j))) continue;
            ++inked;
            if (a.at(i, j) != b.at(i, j)) ++differ;
        }
    // With nothing inked the result is 1.0, a complete mismatch, so two empty grids cannot pass.
    return inked ? static_cast<double>(differ) / inked : 1.0;
}

// The corners run anticlockwise from the lower left around the centre c. The first is not
// repeated, as pixel_grid::fill closes the polygon itself.
chain rect_chain(geo_point c, double w, double h) {
    return {{c.x - w / 2, c.y - h / 2}, {c.x + w / 2, c.y - h / 2}, {c.x + w / 2, c.y + h / 2}, {c.x - w / 2, c.y + h / 2}};
}

// The ready pads shrunk by half the kerf on every side.
std::vector<chain> shrunk_ready_pads() {
    using P = stencil_places;
    // Taking one whole kerf off the width and height leaves half a kerf less on each side: a grid
    // pad of 0.02 by 0.012 becomes 0.019 by 0.011.
    const double k = P::kerf;
    std::vector<chain> out;
    for (int i = 0; i < P::grid_pads; ++i)
        out.push_back(rect_chain({P::grid_origin.x + P::grid_pitch * (i % P::grid_columns),
                                  P::grid_origin.y + P::grid_pitch * (i / P::grid_columns)},
                                 P::grid_w - k, P::grid_h - k));
    for (int i = 0; i < P::distinct_pads; ++i)
        out.push_back(rect_chain({P::distinct_origin.x + P::distinct_pitch * i, P::distinct_origin.y},
                                 P::distinct_w(i) - k, P::distinct_h - k));
    // The L's arms lose half the kerf on each side; the tiny pad vanishes.
    const geo_point c{P::concave_corner.x + k / 2, P::concave_corner.y + k / 2};
    // The arms shrink from 0.0015 to 0.0005 in thickness and the outer sides from 0.0025 to
    // 0.0015. With the corner moved in by 0.0005, the notch also moves by half a kerf.
    const double a = P::concave_arm - k, l = P::concave_length - k;
    out.push_back({{c.x, c.y}, {c.x + l, c.y}, {c.x + l, c.y + a}, {c.x + a, c.y + a}, {c.x + a, c.y + l}, {c.x, c.y + l}});
    return out;
}

TEST_F(StencilJobs, WrittenJobsReadBackAsTheCutPaths) {
    stencil_board board;
    stencil_config config;
    const std::vector<chain> pads = expected_pad_chains(*board);
    Tbase_shapeEx text_outline;
    board->layer(board.texts)->get_outline(text_outline);
    std::vector<chain> texts;
    // The first chain of each contour is enough, because a text glyph is a plain triangle cut in a
    // single run.
    for (const cut_path& c : shape_contours(text_outline, true)) texts.push_back(chains_of(c).front());

    for (const format_row& f : formats) {
        SCOPED_TRACE(f.name);
        const fs::path path = folder.path() / (std::string("job.") + f.name);
        // The fixture has a pad too thin for its lead-in and a mark close to a pad, so a complete
        // job still reports errors here.
        ASSERT_EQ(write(*board, f.write_op, path, stencil_params(), config.get()), stencil_job_with_errors);
        // Reading into a new board keeps the layers of the formats apart, so a lookup by name
        // cannot find a layer from an earlier round.
        auto back = pcb_work::init_detached();
        ASSERT_EQ(_select_test(back.get(), f.read_op, path.c_str(), nullptr, 0, 0, nullptr), 0);
        const gbr_layer* read_pads = layer_named(*back, f.pads_layer);
        ASSERT_NE(read_pads, nullptr);
        const std::vector<chain> got = traces_as_chains(*read_pads);
        // The chains are sorted before comparison, so this checks the shape of the pad contours
        // but not the order in which they were cut.
        EXPECT_LE(chains_apart(got, pads), f.tolerance);

        if (f.write_op == 63) {
            // The text layer's three strokes, in their own order.
            const gbr_layer* read_texts = layer_named(*back, "text 3");
            ASSERT_NE(read_texts, nullptr);
            const std::vector<chain> got_texts = traces_as_chains(*read_texts);
            ASSERT_EQ(got_texts.size(), 3u);
            // Each stroke is compared alone with the one at the same place, so a tour that
            // reordered the glyphs would fail here even with every shape right.
            for (size_t i = 0; i < 3; ++i) EXPECT_LE(chains_apart({got_texts[i]}, {texts[i]}), f.tolerance);

            // What the pad contours cut out, filled, is the pads less half
            // the kerf all round (over the distinct pads, the L and the
            // first rows of the grid).
            pixel_grid cut({0.75, 0.45}, 1.0, 0.7), wanted({0.75, 0.45}, 1.0, 0.7);
            for (const chain& c : got) cut.fill(c);
            for (const chain& c : shrunk_ready_pads()) wanted.fill(c);
            int inked = 0;
            const double differing = differing_ink(cut, wanted, inked);
            EXPECT_LE(differing, 0.01);
            // Guards against a ratio taken over too little ink. The bound is worth 80 pads of 90
            // by 50 pixels; a shrunk grid pad covers about 95 by 55.
            EXPECT_GT(inked, 80 * 90 * 50);
        }
    }
}

// ---- small boards --------------------------------------------------------------

// Layers 0 "PADS", 1 "ReadyPads" and 2 "x" (the first layer brings the two
// pad layers).
std::unique_ptr<pcb_work> small_board() {
    auto w = pcb_work::init_detached();
    w->add_layer("x", 11);
    return w;
}

int32_t add_kind_layer(pcb_work& w, const char* name, int32_t kind) { return w.add_layer(name, kind); }

// A config whose slots are all empty but those given.
stencil_config only_slots(std::initializer_list<std::pair<int, const char*>> slots) {
    // The default configuration fills all five slots, so each laytype is emptied before the wanted
    // ones are set. The generator text in texts[0] stays.
    stencil_config c;
    for (int k = 0; k < 5; ++k) c.set_slot(k, "");
    for (const auto& [k, laytype] : slots) c.set_slot(k, laytype);
    return c;
}

// The four bytes in the machine's own order, for comparison with the floats in an LMD file.
std::string float_bytes(float v) {
    std::string b(4, '\0');
    std::memcpy(b.data(), &v, 4);
    return b;
}

TEST_F(StencilJobs, LmdHeaderIsTheTemplateWithTheGeneratorText) {
    const std::string demo = bytes(dova::platform::program_folder() / "lmd.demo");
    ASSERT_EQ(demo.size(), 261u);
    // From byte 128 to its end the template holds only zeros.
    EXPECT_EQ(demo.find_first_not_of('\0', 128), std::string::npos);
    struct row {
        const char* name;
        const char* generator;  // null: no configuration at all
        std::string at_54;      // the 29 bytes from 54 on
    };
    const std::string long_text = "A generator text of more than twenty-nine bytes";
    const row rows[] = {
        {"cut at 29 bytes", long_text.c_str(), long_text.substr(0, 29)},
        {"shorter text keeps the template after it", "XY", "XY" + demo.substr(56, 27)},
        {"no configuration", nullptr, demo.substr(54, 29)},
    };
    auto w = small_board();
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        stencil_config c = only_slots({});
        // A std::string cannot be built from a null pointer. The empty text is not used in that
        // row, because the write below then gets no configuration at all.
        c.texts[0] = r.generator ? r.generator : "";
        const fs::path path = folder.path() / "header.lmd";
        ASSERT_EQ(write(*w, 63, path, stencil_params(), r.generator ? c.get() : nullptr), stencil_job_written);
        const std::string got = bytes(path);
        // The board has no items to cut, so the file is the header alone: the first 200 of the
        // template's 261 bytes.
        ASSERT_EQ(got.size(), 200u);
        EXPECT_EQ(got.substr(0, 54), demo.substr(0, 54));
        EXPECT_EQ(got.substr(54, 29), r.at_54);
        // The generator field covers bytes 54 to 82, so the template must come through unchanged
        // from byte 83 to 199, which is 117 bytes.
        EXPECT_EQ(got.substr(83), demo.substr(83, 117));
    }
}

TEST_F(StencilJobs, LmdBlockOfOneContourByteForByte) {
    auto w = small_board();
    const int32_t outline = add_kind_layer(*w, "OutLine", 72);
    const geo_point square[] = {{0.0, 0.0}, {0.1, 0.0}, {0.1, 0.1}, {0.0, 0.1}};
    w->layer(outline)->first_sublayer().add_polygon(polarity_dark, square, 4);
    stencil_config c = only_slots({{2, "outline"}});
    const fs::path path = folder.path() / "block.lmd";
    ASSERT_EQ(write(*w, 63, path, stencil_params(), c.get()), stencil_job_written);

    // The length is given because the text contains zero bytes, at which a plain C string would
    // end: 2 + 11 + 11 + 2 = 26.
    std::string want("\x82\x81\x07outline 1\0\x07outline 2\0\0\x80", 26);
    want += std::string("\x03\x01\0\0\0\x01\x02\x05", 8) + float_bytes(4.0e-5f);
    want += std::string("\x07outline 3\0\0\x10\x01\0\0\0", 17);
    // Four corners give five steps: the contour closes by returning to its first point.
    const geo_point steps[] = {{0.0, 0.0}, {0.1, 0.0}, {0.1, 0.1}, {0.0, 0.1}, {0.0, 0.0}};
    for (size_t i = 0; i < 5; ++i) {
        // The first step carries code 12 and those after it 13.
        want.push_back(i == 0 ? 12 : 13);
        // Inches become metres and x changes sign, so 0.1 in is stored as -0.00254. Each value is
        // narrowed to float before the multiplication, as the last bit counts in a byte
        // comparison. An x of zero becomes negative zero, whose bytes differ from those of plain
        // zero.
        want += float_bytes(static_cast<float>(steps[i].x) * -0.0254f);
        want += float_bytes(static_cast<float>(steps[i].y) * 0.0254f);
    }
    want.push_back(0);
    const std::string got = bytes(path);
    ASSERT_EQ(got.size(), 200 + want.size());
    EXPECT_EQ(got.substr(200), want);
}

TEST_F(StencilJobs, LmdSlotsChooseTheBlocks) {
    auto w = small_board();
    add_rect_pad(*w->layer(1), {0.5, 0.5}, 0.02, 0.01);
    Tbase_shapeEx region;
    ASSERT_TRUE(w->layer(1)->collect_region_outlines(region));
    ASSERT_EQ(region.size(), 1);
    // Taken from the region itself rather than worked out as 0.02 times 0.01, because the limit
    // below has to equal the area to the last bit.
    const double area = region.at(0).get_area();
    stencil_job_params p = stencil_params(0);
    p.large_pad_area = area;

    // Returns what follows the 200-byte header, so an empty string means that no block was
    // written.
    const auto job = [&](stencil_config c, const stencil_job_params& params) {
        const fs::path path = folder.path() / "slots.lmd";
        EXPECT_EQ(write(*w, 63, path, params, c.get()), stencil_job_written);
        return bytes(path).substr(200);
    };
    const std::string one = job(only_slots({{0, "readypads"}}), p);
    ASSERT_FALSE(one.empty());
    EXPECT_NE(one.find("readypads 3"), std::string::npos) << "a pad of exactly the large area stays in the normal block";
    EXPECT_EQ(one.find("readypads 7"), std::string::npos);
    EXPECT_EQ(job(only_slots({{0, "readypads"}, {3, "readypads"}}), p), one + one);

    stencil_job_params smaller = p;
    // A limit lower by one part in 1e9 makes the same pad larger than the limit, which moves it
    // from the block named by text 3 to the one named by text 7. Together with the case above this
    // fixes the comparison as strictly greater.
    smaller.large_pad_area = area * (1 - 1e-9);
    const std::string large = job(only_slots({{0, "readypads"}}), smaller);
    EXPECT_EQ(large.find("readypads 3"), std::string::npos);
    EXPECT_NE(large.find("readypads 7"), std::string::npos);

    EXPECT_EQ(job(only_slots({{0, "ReadyPads"}, {1, "pads"}}), p), "") << "laytypes are compared exactly";
    EXPECT_EQ(job(only_slots({{1, "mark"}, {2, "outline"}, {3, "text"}, {4, "cornerline"}}), p), "")
        << "missing layers write nothing";
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            // A last line without CR LF gets a visible mark, so that it differs from the same line
            // properly ended. Text ending in CR LF adds no empty line.
            out.push_back(text.substr(at) + "<no CR LF>");
            break;
        }
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

TEST_F(StencilJobs, StcSectionsAndTcmFrame) {
    stencil_board board;
    stencil_config all;
    const auto headers_in = [](const std::vector<std::string>& lines) {
        std::vector<std::string> out;
        for (size_t i = 0; i < lines.size(); ++i) {
            // A search from the end limited to position 0 tests whether the line starts with the
            // prefix.
            if (lines[i].rfind("G05 ", 0) != 0) continue;
            out.push_back(lines[i]);
            // Each section but the first was closed by its own "M2".
            if (out.size() > 1) {
                EXPECT_EQ(lines[i - 1], "M2") << lines[i];
            }
        }
        return out;
    };
    const fs::path stc = folder.path() / "job.stc";
    ASSERT_EQ(write(*board, 6301, stc, stencil_params(0), all.get()), stencil_job_with_errors);
    std::vector<std::string> lines = lines_of(bytes(stc));
    EXPECT_EQ(headers_in(lines), (std::vector<std::string>{"G05 T02", "G05 T03", "G05 T06", "G05 T01"}));
    EXPECT_EQ(lines.back(), "M2");

    // Emptying the text slot takes away T06 alone; the other sections keep their order.
    stencil_config no_text = all;
    no_text.set_slot(2, "");
    ASSERT_EQ(write(*board, 6301, stc, stencil_params(0), no_text.get()), stencil_job_with_errors);
    lines = lines_of(bytes(stc));
    EXPECT_EQ(headers_in(lines), (std::vector<std::string>{"G05 T02", "G05 T03", "G05 T01"}));

    const fs::path tcm = folder.path() / "job.tcm";
    ASSERT_EQ(write(*board, 6302, tcm, stencil_params(0), all.get()), stencil_job_with_errors);
    lines = lines_of(bytes(tcm));
    // The frame is 22 lines: the version, 20 layer names and the foil thickness. Cut records start
    // at index 22, and there must be at least one.
    ASSERT_GT(lines.size(), 22u);
    EXPECT_EQ(lines[0], "Version, 4.0, made by DOVA, 20251215...12:00:00");
    EXPECT_EQ(lines[1], "Layer,0,0");
    EXPECT_EQ(lines[16], "Layer,15,PATH");
    EXPECT_EQ(lines[20], "Layer,19,OUTLINE");
    EXPECT_EQ(lines[21], "FoilThickness, 1000");
    std::vector<std::string> numbers;
    for (size_t i = 22; i < lines.size(); ++i) {
        // A record's layer number follows its last comma. Repeats in a row are kept once, so the
        // list shows the order of the layers: ready pads, outline, text, mark, as the header names
        // them.
        const std::string n = lines[i].substr(lines[i].rfind(',') + 1);
        if (numbers.empty() || numbers.back() != n) numbers.push_back(n);
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"16", "19", "18", "17"}));
    // The STC and TCM jobs above must leave the global format at LMD again.
    EXPECT_EQ(stencil_job_format, stencil_format_lmd);
}

TEST_F(StencilJobs, ResultsAndWhatIsLeftOnDisk) {
    auto w = small_board();
    add_rect_pad(*w->layer(1), {0.5, 0.5}, 0.02, 0.01);
    stencil_config c;
    const fs::path path = folder.path() / "result.lmd";

    stencil_job_params outside = stencil_params();
    // The layer count is the first index past the end, the nearest value that has to be refused.
    outside.layer_index = w->layer_count();
    EXPECT_EQ(write(*w, 63, path, outside, c.get()), stencil_job_no_layer);
    EXPECT_FALSE(fs::exists(path));

    program_dir = folder.path().string();  // no template there
    EXPECT_EQ(write(*w, 63, path, stencil_params(), c.get()), stencil_job_not_written);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(write(*w, 6301, path, stencil_params(), c.get()), stencil_job_written) << "STC needs no template";
    program_dir = dova::platform::program_folder().string();

    ASSERT_TRUE(dova::platform::save_file_atomically(path, "old job"));
    int32_t result = -1;
    // The limit of 100 bytes is below even the 200-byte header, so the write breaks off partway
    // and the earlier job must survive whole.
    with_file_size_limit(100, [&] { result = write(*w, 63, path, stencil_params(), c.get()); });
    EXPECT_EQ(result, stencil_job_not_written);
    EXPECT_EQ(bytes(path), "old job");
    EXPECT_EQ(write(*w, 63, path, stencil_params(), c.get()), stencil_job_written);
    EXPECT_NE(bytes(path), "old job");
    EXPECT_EQ(w->layer_count(), 3) << "a clean job adds no layer";
}

// The error layer's items: traces without aperture, and lines drawn with
// its round aperture of the width.
struct error_items {
    int plain = 0;
    std::vector<double> line_widths;
    std::vector<geo_rect> plain_boxes;
};
error_items items_of(const gbr_layer& l) {
    error_items e;
    for (const auto& s : l.sublayers)
        for (const item_ptr& i : s->items) {
            const auto* t = dynamic_cast<const gbr_item_trace*>(i.get());
            if (!t) continue;
            // Both conditions count: a track without an aperture is listed among the plain traces,
            // and so is any other trace shape.
            if (const auto* track = t->shape.payload_as<shape_track>(); track && t->dcode) {
                e.line_widths.push_back(track->w);
            } else {
                ++e.plain;
                e.plain_boxes.push_back(t->shape.get_bounds());
            }
        }
    return e;
}

TEST_F(StencilJobs, ErrorLayerShowsPadsWithoutLeadInAndMarksNearPads) {
    using P = stencil_places;
    const std::vector<geo_point> l_pad = concave_pad();
    const geo_point pad_centre{0.5, 0.5};
    const double pad_w = 0.02, pad_h = 0.01;
    struct row {
        const char* name;
        int l_copies;                // moved copies of the concave pad
        double mark_below;           // gap from the pad's bottom to the mark's top [in]; 0: no mark
        int plain;                   // traces without aperture
        std::vector<double> widths;  // lines with the layer's aperture
    };
    // The rows step through the gap. A mark 0.003 away is reported and one 0.006 away is not.
    // Three equal pads without a lead-in give one trace, not three.
    const row rows[] = {
        {"pad without lead-in, three copies", 3, 0.0, 1, {}},
        {"mark overlapping one pad", 0, -0.002, 2, {}},
        {"mark three kerfs away", 0, 3 * P::kerf, 0, {0.0021}},
        {"mark three kerfs away after a lead-in failure", 1, 3 * P::kerf, 1, {0.0011}},
        {"mark far away", 0, 6 * P::kerf, 0, {}},
    };
    for (const format_row& f : formats)
        for (const row& r : rows) {
            SCOPED_TRACE(std::string(f.name) + ": " + r.name);
            auto w = small_board();
            add_rect_pad(*w->layer(1), pad_centre, pad_w, pad_h);
            for (int k = 0; k < r.l_copies; ++k) {
                std::vector<geo_point> moved = l_pad;
                // The copies are 0.1 apart and raised by 0.3, which keeps them clear of each other
                // and of the pad at 0.5, 0.5.
                for (geo_point& q : moved) q = {q.x + 0.1 * k, q.y + 0.3};
                w->layer(1)->first_sublayer().add_polygon(polarity_dark, moved.data(), 6);
            }
            if (r.mark_below != 0.0) {
                // The mark's centre lies its radius of 0.01 below its top. For a gap of 0.003 the
                // pad's bottom is at 0.495, the mark's top at 0.492 and its centre at 0.482; a
                // negative gap pushes the mark into the pad.
                const int32_t m = add_kind_layer(*w, "Mark", 71);
                add_flash(*w->layer(m), round_dcode(*w->layer(m), 0.02),
                          {pad_centre.x, pad_centre.y - pad_h / 2 - r.mark_below - 0.01});
            }
            // A join type other than the 0 set at the end, so the check after the write shows
            // whether the job put back the value it found.
            set_polygon_offset_join_type(2);
            const bool errors = r.plain > 0 || !r.widths.empty();
            const int32_t before = w->layer_count();
            ASSERT_EQ(write(*w, f.write_op, folder.path() / "e.job", stencil_params(), stencil_config().get()),
                      errors ? stencil_job_with_errors : stencil_job_written);
            EXPECT_EQ(stencil_job_format, stencil_format_lmd);
            EXPECT_EQ(polygon_offset_join_type.load(), 2);
            if (!errors) {
                EXPECT_EQ(w->layer_count(), before);
                continue;
            }
            ASSERT_EQ(w->layer_count(), before + 1);
            // A new layer is appended, so the old layer count is its index.
            const gbr_layer& l = *w->layer(before);
            std::string name = std::string(f.name) + " errors";
            // Only the three letters of the format become capitals, as in "LMD errors".
            for (size_t i = 0; i < 3; ++i) name[i] = static_cast<char>(std::toupper(name[i]));
            EXPECT_EQ(l.name, name);
            EXPECT_EQ(l.kind, 0u);
            const error_items e = items_of(l);
            EXPECT_EQ(e.plain, r.plain);
            ASSERT_EQ(e.line_widths.size(), r.widths.size());
            for (size_t i = 0; i < r.widths.size(); ++i) EXPECT_NEAR(e.line_widths[i], r.widths[i], 1e-12);
            if (r.l_copies > 0 && r.plain == 1) {
                // The failure runs along the first copy's inset, inside the L.
                const geo_rect b = e.plain_boxes.front();
                EXPECT_GE(b.x1, l_pad[0].x);
                EXPECT_LE(b.x2, l_pad[1].x);
                EXPECT_GE(b.y1, l_pad[0].y + 0.3);
                EXPECT_LE(b.y2, l_pad[5].y + 0.3);
                // The box must also have real extent, so that a trace shrunk to a point inside the
                // L does not pass.
                EXPECT_GT(b.x2 - b.x1, 0.001);
            }
        }
    set_polygon_offset_join_type(0);
}

// The host's callback for the stop test: answers stop at report stop_at.
int reports_seen = 0;
// Plain globals, because the host callback is a bare function pointer and carries no data of its
// own. The test sets both before each job.
int stop_at = 0;
int32_t stop_at_report(int32_t) {
    ++reports_seen;
    // Equality answers stop just once, and later calls still count, which lets the test notice
    // reports made after a stop. Counting starts at 1, so a stop_at of 0 never stops the job.
    return reports_seen == stop_at ? boardcore_progress_stop : boardcore_progress_go_on;
}

// A job the host stops before its file is whole writes nothing: an earlier
// file of the name stays, no temporary file is left and no error layer is
// added, though the board has a pad the job would report. Unstopped, the
// same job is written with its error layer.
TEST_F(StencilJobs, AStoppedJobLeavesTheEarlierFileAndAddsNoErrorLayer) {
    const host_progress_fn saved = host_progress_callback.load();
    const std::vector<geo_point> l_pad = concave_pad();
    for (const format_row& f : formats) {
        for (const int stop : {1, 3, 0}) {
            SCOPED_TRACE(std::string(f.name) + ": stop at report " + std::to_string(stop));
            auto w = small_board();
            add_rect_pad(*w->layer(1), {0.5, 0.5}, 0.02, 0.01);
            w->layer(1)->first_sublayer().add_polygon(polarity_dark, l_pad.data(), 6);
            const int32_t before = w->layer_count();
            const fs::path path = folder.path() / "stopped.job";
            ASSERT_TRUE(dova::platform::save_file_atomically(path, "old job"));
            reports_seen = 0, stop_at = stop;
            // Installed around the write alone, so building the board adds nothing to the count,
            // and restored before the checks, so a failed ASSERT cannot leave it behind.
            host_progress_callback.store(&stop_at_report);
            const int32_t result = write(*w, f.write_op, path, stencil_params(), stencil_config().get());
            host_progress_callback.store(saved);
            EXPECT_GE(reports_seen, stop == 0 ? 5 : stop);
            // Every round reuses the same file name, so the folder must hold one entry; a second
            // would be a leftover temporary file.
            EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
            if (stop == 0) {
                EXPECT_EQ(result, stencil_job_with_errors);
                EXPECT_NE(bytes(path), "old job");
                EXPECT_EQ(w->layer_count(), before + 1);
                continue;
            }
            EXPECT_EQ(result, stencil_job_not_written);
            EXPECT_EQ(reports_seen, stop) << "no report after the stop";
            EXPECT_EQ(bytes(path), "old job");
            EXPECT_EQ(w->layer_count(), before);
        }
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "feature_host.h"
#include "odb_features.h"
#include "odb_feature_record.h"
#include "odb_feature_text.h"
#include "process/output_capture.h"

namespace dova::odb {
namespace {

using test::host_item;
using kind = host_item::kind;

constexpr double mm = 1 / 25.4;

// The one item of a kind a read made; fails when there is not exactly one.
host_item only(const feature_host& h, kind k) {
    std::vector<host_item> found;
    for (const host_item& i : h.host.items)
        if (i.type == k) found.push_back(i);
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? host_item{} : found.front();
}

TEST(OdbFeatures, UnitsLinesSetTheFactorOnce) {
    struct row {
        const char* name;
        const char* head;
        double x;
    };
    const row rows[] = {
        {"millimetres", "UNITS=MM\n", 1},
        {"inches without a units line", "", 25.4},
        {"another units value", "UNITS=FEET\n", 25.4},
        {"two millimetre lines", "UNITS=MM\nUNITS=MM\n", 1},
        {"inch after millimetres", "UNITS=MM\nUNITS=INCH\n", 25.4},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        feature_host h;
        h.read("top", std::string(r.head) + "$0 r100\nP 25.4 0 0 P 0 0\n");
        const host_item pad = only(h, kind::flash);
        EXPECT_NEAR(pad.x, r.x, 1e-12);
        EXPECT_EQ(pad.y, 0);
        EXPECT_EQ(pad.dcode, 10);
        EXPECT_EQ(pad.slot, slot_add_flash_ex);
    }
}

TEST(OdbFeatures, SymbolSizesFollowTheirUnit) {
    struct row {
        const char* name;
        const char* file;
        double diameter;
    };
    const row rows[] = {
        {"inch file", "$0 r100\n", 0.1},
        {"millimetre file, symbol in millimetres", "UNITS=MM\n$0 r100 M\n", 0.1 * mm},
        {"millimetre file, symbol in inches", "UNITS=MM\n$0 r100 I\n", 0.1},
        {"millimetre file, no unit word", "UNITS=MM\n$0 r100\n", 0.1 * mm},
        // The symbol's own unit holds in an inch file too.
        {"inch file, symbol in millimetres", "$0 r100 M\n", 0.1 * mm},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        feature_host h;
        h.read("top", r.file);
        ASSERT_EQ(h.host.apertures.size(), 1u);
        ASSERT_EQ(h.host.apertures[0].primitives.size(), 1u);
        EXPECT_NEAR(h.host.apertures[0].primitives[0].size, r.diameter, 1e-12);
        EXPECT_EQ(h.host.apertures[0].name, "r100");
    }
}

// A standard symbol whose size lies beyond 1e6 inch (or is no number a
// double holds) defines nothing, as other values beyond it are passed
// over; its pads draw nothing and the rest of the layer is read.
TEST(OdbFeatures, SymbolsBeyondTheSizeLimitAreRefused) {
    struct row { const char* name; const char* symbol; bool defined; };
    const row rows[] = {
        {"round of 1e300", "r1e300", false},
        {"round beyond double", "r1e999", false},
        {"rectangle one side too long", "rect10x2e9", false},
        {"thermal", "thr1e12x10x0x4x5", false},
        {"millimetre round just inside", "r2.5e10 M", true},
        {"round at 1e6 inch", "r1e9", true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        feature_host h;
        h.read("top", std::string("$0 ") + r.symbol + "\n$1 r10\nP 0 0 0 P 0 0\nP 1 0 1 P 0 0\n");
        EXPECT_EQ(h.host.apertures.size(), r.defined ? 2u : 1u);
        int drawn = 0;
        for (const host_item& i : h.host.items) drawn += i.type == kind::flash && h.host.aperture(i.dcode);
        EXPECT_EQ(drawn, r.defined ? 2 : 1);
        EXPECT_TRUE(h.host.numbers_within(1e6));
    }
}

TEST(OdbFeatures, PadOrientationAndPolarity) {
    struct row {
        const char* pad;
        double angle;
        bool mirrored;
        bool dark;
    };
    const row rows[] = {
        // The job's angles are clockwise; the host's counter-clockwise.
        {"P 1 1 0 P 0 5", 270, true, true},
        {"P 1 1 0 P 0 8 -30", 30, false, true},
        {"P 1 1 0 P 0 9 400", 320, true, true},
        {"P 1 1 0 P 0 3", 90, false, true},
        {"P 1 1 0 P 0 7", 90, true, true},
        {"P 1 1 0 P 0 8 45;0=1", 315, false, true},
        {"P 1 1 0 P 0 8 x", 0, false, true},
        {"P 1 1 0 P 0 12 30", 330, false, true},
        {"P 1 1 0 P 0", 0, false, true},
        {"P 1 1 0 p 0 0", 0, false, true},
        {"P 1 1 0 N 0 0", 0, false, false},
        {"P 1 1 0 ;0=1", 0, false, false},  // an empty polarity is clear
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.pad);
        feature_host h;
        h.read("top", std::string("$0 r10\n") + r.pad + "\n");
        const host_item pad = only(h, kind::flash);
        EXPECT_NEAR(pad.angle, r.angle, 1e-9);
        EXPECT_EQ(pad.contour, r.mirrored);  // the recording host's name for the mirror code
        EXPECT_EQ(pad.dark, r.dark);
        EXPECT_EQ(pad.x, 1);
    }
}

// A host without slot 20 takes no mirror code: a mirrored pad of a figure
// that is the same mirrored goes turned the other way (the host mirrors
// after the turn); one of another figure goes unmirrored, and the read says
// so with the file and line.
TEST(OdbFeatures, MirroredPadsOfAHostWithoutTheMirrorCode) {
    feature_host h;
    h.state.odb_step_name = "pcb";
    h.state.host.add_flash_ex = nullptr;
    platform::output_capture capture;
    h.read("top", "$0 rect20x10\n$1 oval_h20x10\nP 1 1 0 P 0 5\nP 2 1 0 P 0 9 30\nP 3 1 1 P 0 5\nP 4 1 0 P 0 1\n");
    const std::string said = capture.finish();
    std::vector<host_item> pads;
    for (const host_item& it : h.host.items)
        if (it.type == kind::flash) pads.push_back(it);
    ASSERT_EQ(pads.size(), 4u);
    const double angles[] = {90, 30, 270, 270};  // 270 and 330 turned back; the half oval as it was; unmirrored
    for (std::size_t k = 0; k < pads.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(pads[k].slot, slot_add_flash);
        EXPECT_NEAR(pads[k].angle, angles[k], 1e-9);
    }
    EXPECT_NE(said.find("odbimport: steps/pcb/layers/top/features:5: pad of symbol oval_h20x10 drawn unmirrored"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("features:3:"), std::string::npos) << said;
}

TEST(OdbFeatures, LinesAndArcs) {
    feature_host h;
    h.read("top",
           "UNITS=MM\n$0 r254\n"
           "L 0 0 25.4 0 0 P 0\n"
           "L 0 0 0 25.4 0 N 0\n"
           "L 0 0 0 0 0 ;0=1\n");
    ASSERT_EQ(h.host.count(kind::trace), 3);
    const host_item& dark = h.host.items[0];
    EXPECT_TRUE(dark.dark);
    EXPECT_EQ(dark.dcode, 10);
    ASSERT_EQ(dark.points.size(), 2u);
    EXPECT_NEAR(dark.points[1].x, 1, 1e-12);
    EXPECT_FALSE(h.host.items[1].dark);
    EXPECT_TRUE(h.host.items[2].dark);  // an empty polarity is dark for lines

    struct row {
        const char* arc;
        double start, end;  // as the host orders them
        bool dark;
    };
    const row arcs[] = {
        {"A 1 0 -1 0 0 0 0 P 0 N", 0, 180, true},
        {"A 1 0 -1 0 0 0 0 P 0 Y", -180, 0, true},
        {"A 1 0 -1 0 0 0 0 N 0 Y;0=1", -180, 0, false},
        {"A 1 0 -1 0 0 0 0 P 0 ;0=1", 0, 180, true},
        {"A 1 0 1 0 0 0 0 P 0 N", 0, 360, true},
        {"A 1 0 1 0 0 0 0 P 0 Y", -360, 0, true},
        {"A 0 1 1 0 0 0 0 P 0 Y", 0, 90, true},
    };
    for (const row& r : arcs) {
        SCOPED_TRACE(r.arc);
        feature_host a;
        a.read("top", std::string("$0 r10\n") + r.arc + "\n");
        const host_item arc = only(a, kind::arc);
        EXPECT_NEAR(arc.start, r.start, 1e-4);
        EXPECT_NEAR(arc.end, r.end, 1e-4);
        EXPECT_NEAR(arc.diameter, 2, 1e-6);
        EXPECT_EQ(arc.dark, r.dark);
    }
}

TEST(OdbFeatures, EverySurfaceGetsASubLayerOfItsOwn) {
    feature_host h;
    h.read("TOP",
           "$0 r10\n"
           "S P 0\nOB 0 0 I\nOS 1 0\nOS 1 1\nOE\nOB 0.2 0.2 H\nOS 0.4 0.2\nOS 0.4 0.4\nOE\nSE\n"
           "P 5 5 0 P 0 0\n"
           "S N 0\nOB 0 0 I\nOS 2 0\nOC 0 0 1 0 Y\nOE\nOB 0.5 0.5 H\nOS 0.6 0.5\nOE\nSE\n");
    ASSERT_EQ(h.surface_layers("TOP"), 2);
    const auto first = h.items_on("TOP_+1");
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].type, kind::arc_region);
    EXPECT_TRUE(first[0].dark);
    EXPECT_EQ(first[0].segments.size(), 3u);
    EXPECT_FALSE(first[1].dark);
    EXPECT_NEAR(first[1].segments[2].y, 0.4, 1e-12);
    ASSERT_EQ(h.items_on("TOP").size(), 1u);
    EXPECT_EQ(h.items_on("TOP")[0].type, kind::flash);

    // A clear surface: the island clear, the hole dark; its arc clockwise
    // half way round about (1, 0).
    const auto second = h.items_on("TOP_+2");
    ASSERT_EQ(second.size(), 2u);
    EXPECT_FALSE(second[0].dark);
    EXPECT_TRUE(second[1].dark);
    const arc_vertex& arc = second[0].segments[2];
    EXPECT_NEAR(arc.x, 1, 1e-12);
    EXPECT_NEAR(arc.diameter, 2, 1e-6);
    EXPECT_NEAR(arc.start_angle, 0, 1e-4);
    EXPECT_NEAR(arc.end_angle, -180, 1e-4);
    EXPECT_EQ(second[0].segments[0].diameter, 0);
}

TEST(OdbFeatures, DrillLayersOpenWithKind50AndMissingFilesLeaveEmptyLayers) {
    feature_host h;
    h.state.odb_drill_layers = {"DRILL"};
    h.read("DRILL", "$0 r10\nP 0 0 0 P 0 0\n");
    h.read("drill", "");
    odb_read_layer_features(h.state, h.library, "GONE", std::filesystem::path("/nonexistent/features"));
    ASSERT_EQ(h.host.layers.size(), 3u);
    EXPECT_EQ(h.host.layers[0].kind, odb_drill_layer_kind);
    EXPECT_EQ(h.host.layers[1].kind, 0);  // names compare exactly
    EXPECT_EQ(h.host.layers[2].name, "GONE");
    EXPECT_EQ(h.host.items.size(), 1u);
    EXPECT_EQ(h.state.odb_layer_name, "GONE");
}

// Faults a literal reading would have: a symbol looked up outside its
// table, a null sub-layer handed back to the host.
TEST(OdbFeatures, BadRecordsAreSkippedAndTheRestRead) {
    feature_host h;
    h.read("top",
           "$0 r10\n$1 r20\n$2 r30\n"
           "P 0 0 99 P 0 0\nL 0 0 1 1 99 P 0\nA 1 0 -1 0 0 0 99 P 0 N\n"
           "P 0 0 -1 P 0 0\nP 0 0 2147483647 P 0 0\nL 0 0 1 1 x P 0\n"
           "P 1 2 2 P 0 0\n");
    const host_item pad = only(h, kind::flash);
    EXPECT_EQ(pad.dcode, 12);
    EXPECT_EQ(pad.x, 1);
    EXPECT_EQ(h.host.count(kind::trace), 1);  // "x" reads as symbol 0

    feature_host refused;
    refused.host.refuse_layers = true;
    refused.read("top", "$0 r10\nP 0 0 0 P 0 0\nS P 0\nOB 0 0\nOS 1 0\nOE\nSE\n");
    EXPECT_TRUE(refused.host.items.empty());
    EXPECT_TRUE(refused.host.apertures.empty());
    EXPECT_EQ(refused.state.odb_current_sublayer, nullptr);

    feature_host no_surface;
    feature_host::refuse_surfaces = true;
    no_surface.read("top", "$0 r10\nS P 0\nOB 0 0\nOS 1 0\nOE\nP 1 1 0 P 0 0\nSE\nP 2 2 0 P 0 0\n");
    ASSERT_EQ(no_surface.host.items.size(), 1u);
    EXPECT_EQ(no_surface.host.items[0].x, 2);
    EXPECT_EQ(no_surface.host.calls_out_of_order, 0);
}

// Pads, lines and arcs beyond reach are passed over, each named with its
// file and line; the rest of the layer is read.
TEST(OdbFeatures, RecordsBeyondReachAreReportedWithTheirLine) {
    feature_host h;
    h.state.odb_step_name = "pcb";
    platform::output_capture capture;
    h.read("top", "$0 r10\nP 2e7 0 0 P 0 0\nL 0 0 1e9 1 0 P 0\n\nA 1 0 -1 0 0 1e300 0 P 0 N\nP 1 2 0 P 0 0\n");
    const std::string said = capture.finish();
    const host_item pad = only(h, kind::flash);
    EXPECT_EQ(pad.x, 1);
    EXPECT_EQ(h.host.count(kind::trace) + h.host.count(kind::arc), 0);
    std::vector<std::string> reported;
    std::istringstream lines(said);
    for (std::string l; std::getline(lines, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (l.rfind("odbimport:", 0) == 0) reported.push_back(l);
    }
    EXPECT_EQ(reported, (std::vector<std::string>{
                            "odbimport: steps/pcb/layers/top/features:2: pad beyond reach passed over",
                            "odbimport: steps/pcb/layers/top/features:3: line beyond reach passed over",
                            "odbimport: steps/pcb/layers/top/features:5: arc beyond reach passed over"}));
}

TEST(OdbFeatures, TextVariables) {
    odb_module_state state;
    state.odb_job_name = "JOB1";
    state.odb_layer_name = "top";
    state.odb_step_name = "$$LAYER";
    EXPECT_EQ(odb_text_with_variables(state, "'$$job/$$Layer/$$STEP/$$x'"), "'JOB1/top/$$LAYER/$$x'");
    EXPECT_EQ(odb_text_with_variables(state, std::string(odb_max_text_bytes, 'a')), std::string(odb_max_text_bytes, 'a'));
    EXPECT_EQ(odb_text_with_variables(state, std::string(odb_max_text_bytes - 1, 'a') + "$$JOB"), std::nullopt);
}

// Files far beyond anything a writer makes: each must be read promptly,
// in bounded memory, with what can be read of it handed on.
TEST(OdbFeaturesHostile, HugeRecordsAndNumbers) {
    {
        std::string surface = "$0 r10\nS P 0\nOB 0 0\n";
        surface.reserve(surface.size() + 10'000'000 * 7 + 64);
        for (int i = 0; i < 10'000'000; ++i) surface += "OS 1 1\n";
        surface += "OE\nSE\nOB 0 0\nOS 1 0\nOS 1 1\nOE\n";
        feature_host h;
        h.read("top", surface);
        ASSERT_EQ(h.host.count(kind::arc_region), 1);  // only the small one after it
        EXPECT_EQ(h.host.items[0].segments.size(), 3u);
    }
    {
        feature_host h;
        h.read("top", "$0 r10\nS P 0\nOB 0 0\nOS 1 0\nOS 1 1");  // no OE, no SE
        EXPECT_TRUE(h.host.items.empty());
    }
    {
        feature_host h;
        h.read("top", "$0 r10\nT 0 0 standard P 0 1 1 1 '" + std::string(1'000'000, 'L') + "' 1\nP 0 0 0 P 0 0\n");
        EXPECT_EQ(h.host.items.size(), 1u);
    }
    {
        feature_host h;
        h.read("top",
               "$0 r10\nP 1e300 0 0 P 0 0\nL 0 0 1e7 0 0 P 0\nA 1e307 0 -1e307 0 -1e308 0 0 P 0 N\n"
               "A 1e39 0 -1e39 0 0 0 0 P 0 N\n"
               "S P 0\nOB 0 0\nOS 1e200 0\nOS 0 1\nOE\nSE\nP 1 1 0 P 0 0\n");
        EXPECT_EQ(h.host.items.size(), 1u);
        EXPECT_TRUE(h.host.numbers_within(odb_max_length_in));
    }
}

}  // namespace
}  // namespace dova::odb

/*
 * Reads a whole fixture job through the import's own functions and compares what reaches the
 * recording host with what the job's files say. The fixture unpacks the job and parses its matrix
 * before each test, filling both the reader and the module state that later calls take. One test
 * runs symbols, package data, components, layer features and packages in that order, then checks
 * counts, positions and aperture numbers. The others draw text records with the job's stroke font
 * and check stroke positions, turned and mirrored baselines, where fonts may come from and the
 * stroke limit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "feature_host.h"
#include "fixture_job.h"
#include "odb_feature_text.h"
#include "odb_features.h"
#include "odb_matrix.h"
#include "odb_packages.h"
#include "odb_profile.h"
#include "odb_step_layers.h"
#include "test_support.h"

namespace dova::odb {
namespace {

namespace fs = std::filesystem;
using test::host_item;
using kind = host_item::kind;

// How many lines of a features file start with each record word, counted
// from the file itself.
std::map<std::string, int> count_records(const fs::path& features) {
    // Symbol lines such as "$0 r10" and "$12 r20" all count under the one key "$"; other lines
    // count under their whole first word, so "OB" and "OS" stay apart. Blank lines yield no word
    // and are left out.
    std::map<std::string, int> counts;
    odb_line_reader lines(features);
    std::string_view line;
    while (lines.next(line)) {
        std::istringstream in{std::string(line)};
        std::string word;
        if (in >> word) ++counts[word.front() == '$' ? "$" : word];
    }
    return counts;
}

// The fixture job read as the job reader reads its one step, on the
// recording host.
class OdbFixtureRead : public ::testing::Test {
protected:
    // The module state and the reader each hold their own copy of the job folder and step name,
    // and the calls under test take one or both, so the two must be set alike.
    void SetUp() override {
        job_ = unpack_fixture_job(folder_);
        reader_.temp_folder = folder_.path().string();
        reader_.job_folder = job_.string();
        h_.state.odb_job_folder = job_.string();
        h_.state.odb_job_name = "SWITCH_BOARD_ODB";
        parse_matrix(job_ / "matrix/matrix", reader_.steps, reader_.matrix_layers, h_.state.odb_drill_layers);
        // Guards the steps[0] below. A fatal failure in SetUp also keeps the test body from
        // running.
        ASSERT_EQ(reader_.steps.size(), 1u);
        reader_.step_name = h_.state.odb_step_name = reader_.steps[0].name;
    }
    fs::path step(const std::string& relative) const { return job_ / "steps/pcb" / relative; }

    // Members are destroyed in reverse order, so being declared first lets the folder outlive the
    // host and the reader that refer to paths in it.
    platform::temp_folder folder_ = dova::test::make_test_folder();
    fs::path job_;
    feature_host h_;
    odb_reader reader_;
};

// Layer features are read before packages are emitted; the aperture checks near the end rely on
// that order, with symbols numbered first. The expected counts come from the files themselves
// wherever possible.
TEST_F(OdbFixtureRead, LayersPackagesAndParts) {
    read_user_symbols(h_.state, reader_);
    EXPECT_TRUE(reader_.user_symbols.symbols().empty());
    odb_read_eda_data(step("eda/data"), reader_.eda_data);
    read_components(h_.state, reader_);
    read_layer_features(h_.state, reader_);
    emit_packages_and_parts(h_.state, reader_);

    std::vector<contour_vertex> profile;
    read_profile(step("profile"), profile);
    // The box round the profile's vertices, widened by 0.01 inch, is the area in which pad centres
    // and parts must lie.
    odb_box box;
    for (const contour_vertex& v : profile) odb_box_add_point(box, v.x, v.y);
    constexpr double margin = 0.01;
    const auto inside = [&](double x, double y) {
        return x >= box.min_x - margin && x <= box.max_x + margin && y >= box.min_y - margin && y <= box.max_y + margin;
    };

    int symbols = 0;
    for (const odb_matrix_layer& layer : reader_.matrix_layers) {
        SCOPED_TRACE(layer.name);
        std::string folder = layer.name;
        // The matrix gives layer names in capitals while their folders are in small letters. The
        // cast matters because tolower is undefined for negative char values.
        for (char& c : folder) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto records = count_records(step("layers/" + folder + "/features"));
        symbols += records.count("$") ? records.at("$") : 0;
        const auto on_layer = h_.items_on(layer.name);
        int flashes = 0, traces = 0, arcs = 0, regions = 0;
        for (const host_item& i : on_layer) {
            flashes += i.type == kind::flash;
            traces += i.type == kind::trace;
            arcs += i.type == kind::arc;
            if (i.type == kind::flash) {
                EXPECT_TRUE(inside(i.x, i.y)) << i.x << ", " << i.y;
            }
        }
        const int surfaces = h_.surface_layers(layer.name);
        // Sub-layers count from 1, as in "TOP_LAYER_+1", and hold nothing but regions; pads, lines
        // and arcs stay on the layer itself.
        for (int s = 1; s <= surfaces; ++s) {
            for (const host_item& i : h_.items_on(layer.name + "_+" + std::to_string(s))) {
                EXPECT_EQ(i.type, kind::arc_region);
                ++regions;
            }
        }
        const auto count = [&](const char* word) { return records.count(word) ? records.at(word) : 0; };
        EXPECT_EQ(flashes, count("P"));
        EXPECT_EQ(traces, count("L"));
        EXPECT_EQ(arcs, count("A"));
        // Each OB record makes one region, holes as well as islands, so regions can far outnumber
        // surfaces.
        EXPECT_EQ(regions, count("OB"));
        EXPECT_EQ(surfaces, count("S"));
        // Fixed numbers as a second check: count_records reads with the same odb_line_reader as
        // the import, so a fault there could leave both sides equal and wrong.
        if (layer.name == "TOP_LAYER") {
            EXPECT_EQ(flashes, 80);
            EXPECT_EQ(traces, 101);
            EXPECT_EQ(arcs, 0);
            EXPECT_EQ(regions, 137);
            EXPECT_EQ(surfaces, 13);
        }
        if (layer.name == "DRILL_PLATED_BOTTOM_LAYER-TOP_LAYER") {
            EXPECT_EQ(flashes, 14);
        }
    }
    ASSERT_EQ(h_.host.board_layer_count(), 12 + 13 + 4 + 27);  // layers and their surfaces
    for (const test::host_layer& l : h_.host.layers) {
        // Layers that belong to a package are not board layers and have no kind to check here.
        if (l.package >= 0) continue;
        const bool drill = l.name.starts_with("DRILL_");
        EXPECT_EQ(l.kind, drill ? odb_drill_layer_kind : 0) << l.name;
    }

    // The symbol apertures first, then those of the packages, all numbered
    // from 10 without a gap.
    EXPECT_EQ(symbols, 43);
    // The 43 symbols take indexes 0 to 42, numbers 10 to 52, so index 43 is the first package
    // aperture and must exist before it is looked at.
    ASSERT_GT(h_.host.apertures.size(), 43u);
    for (std::size_t k = 0; k < h_.host.apertures.size(); ++k)
        EXPECT_EQ(h_.host.apertures[k].number, static_cast<int32_t>(10 + k));
    EXPECT_NE(h_.host.apertures[42].name, "Round");
    EXPECT_TRUE(h_.host.apertures[43].name == "Round" || h_.host.apertures[43].name == "Rect");

    ASSERT_EQ(h_.host.packages.size(), 7u);
    ASSERT_EQ(h_.host.parts.size(), 27u);
    // Each part where its CMP line puts it, in millimetres.
    std::map<std::string, std::pair<double, double>> written;
    {
        odb_line_reader lines(step("layers/comp_+_top/components"));
        std::string_view line;
        while (lines.next(line)) {
            std::istringstream in{std::string(line)};
            std::string word, name;
            int package = 0;
            double x = 0, y = 0, rotation = 0;
            std::string mirror;
            // A part is noted only if every field up to its name can be read. Names are the keys,
            // so the 27 entries expected below also show that no name occurs twice.
            if (in >> word && word == "CMP" && in >> package >> x >> y >> rotation >> mirror >> name)
                written[name] = {x, y};
        }
    }
    ASSERT_EQ(written.size(), 27u);
    for (const test::host_part& p : h_.host.parts) {
        SCOPED_TRACE(p.name);
        // Must come before the lookups below, since operator[] would quietly add a missing part at
        // 0, 0.
        ASSERT_TRUE(written.count(p.name));
        EXPECT_NEAR(p.x, written[p.name].first / 25.4, 1e-12);
        EXPECT_NEAR(p.y, written[p.name].second / 25.4, 1e-12);
        EXPECT_TRUE(inside(p.x, p.y));
        EXPECT_EQ(p.side, 0);
        EXPECT_GE(p.package, 0);
    }
    EXPECT_EQ(h_.host.calls_out_of_order, 0);
}

// The text of the Part's example, drawn with the job's own stroke font.
TEST_F(OdbFixtureRead, TextsDrawWithTheJobsFont) {
    // On layer top the text becomes "Ltop", four characters. Their strokes, 2 + 5 + 8 + 7, make up
    // the 22.
    h_.read("top", "$0 r10\nT 0 0 standard P 0 0.1 0.1 1 'L$$LAYER' 1\n");
    ASSERT_EQ(h_.host.count(kind::trace), 22);  // strokes of L, t, o and p in the font
    const double cell = 0.302 * 0.2;            // XSIZE times twice the width
    int per_cell[4] = {};
    for (const host_item& t : h_.host.items) {
        const double mid = (t.points[0].x + t.points[1].x) / 2;
        // Each stroke is sorted by its midpoint: with cells 0.0604 wide, a midpoint at 0.07 falls
        // in cell 1, the "t". The cap at 3 keeps the index inside the array.
        per_cell[std::min(3, static_cast<int>(mid / cell))] += 1;
        // Number 10 went to r10, so the text's own stroke aperture is the next one.
        EXPECT_EQ(t.dcode, 11);
    }
    EXPECT_EQ(per_cell[0], 2);
    EXPECT_EQ(per_cell[1], 5);
    EXPECT_EQ(per_cell[2], 8);
    EXPECT_EQ(per_cell[3], 7);
    const host_item& l = h_.host.items[0];
    // In numbers 0.0302 - 0.02 = 0.0102 across and, below, 0.0302 + 0.04 = 0.0702 up.
    EXPECT_NEAR(l.points[0].x, cell / 2 - 0.1 * 0.2, 1e-12);
    EXPECT_NEAR(l.points[0].y, 0.302 * 0.2 / 2 + 0.2 * 0.2, 1e-12);
    ASSERT_EQ(h_.host.apertures.size(), 2u);
    EXPECT_EQ(h_.host.apertures[1].name, "Round");
    EXPECT_NEAR(h_.host.apertures[1].primitives.at(0).size, 2 * 0.2 * 0.012, 1e-12);
}

// A turned or mirrored text turns or mirrors as a whole: its characters
// follow each other along the turned or mirrored baseline. Orientations 8
// and 9 give their angle in the next field, and the sizes and text follow
// one place on.
TEST_F(OdbFixtureRead, TurnedAndMirroredTextsKeepTheirCharactersInLine) {
    struct row {
        const char* orientation;
        double dx, dy;  // from a stroke of the first L to the same stroke of the second
    };
    const double cell = 0.302 * 0.2;
    const double c30 = cell * std::cos(std::numbers::pi / 6), s30 = cell * std::sin(std::numbers::pi / 6);
    // Angles turn text counter-clockwise: "8 30" moves the second L right and up. The "9 30" row
    // fixes the order of the two steps: turning first and then negating x gives (-c30, s30), while
    // mirroring first would give (-c30, -s30).
    const row rows[] = {{"0", cell, 0},   {"1", 0, cell},    {"2", -cell, 0},    {"4", -cell, 0},
                        {"5", 0, cell},   {"8 90", 0, cell}, {"8 180", -cell, 0}, {"8 30", c30, s30},
                        {"9 0", -cell, 0}, {"9 90", 0, cell}, {"9 30", -c30, s30}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.orientation);
        // A new host for each row, so that items 0 and 2 are the first strokes of this row's two
        // Ls. The job folder must be set for the font to be found; the font's name is given in
        // capitals to show that case does not matter.
        feature_host h;
        h.state.odb_job_folder = job_.string();
        h.read("top", std::string("$0 r10\nT 1 1 STANDARD P ") + r.orientation + " 0.1 0.1 1 'LL' 1\n");
        ASSERT_EQ(h.host.count(kind::trace), 4);
        for (int p = 0; p < 2; ++p) {
            EXPECT_NEAR(h.host.items[2].points[p].x - h.host.items[0].points[p].x, r.dx, 1e-12);
            EXPECT_NEAR(h.host.items[2].points[p].y - h.host.items[0].points[p].y, r.dy, 1e-12);
        }
    }
}

TEST_F(OdbFixtureRead, FontsStayInTheJobsFontsFolder) {
    // Real, readable fonts are put where the bad names lead, so those texts stay undrawn because
    // of where the font lies and not because it is absent.
    fs::copy_file(job_ / "fonts/standard", job_ / "x");
    fs::copy_file(job_ / "fonts/standard", folder_.path() / "outside");
    fs::create_symlink(folder_.path() / "outside", job_ / "fonts/linked");
    h_.read("top",
            "$0 r10\n"
            "T 0 0 ../x P 0 0.1 0.1 1 'L' 1\n"
            "T 0 0 fonts/../x P 0 0.1 0.1 1 'L' 1\n"
            "T 0 0 linked P 0 0.1 0.1 1 'L' 1\n"
            "T 0 0 missing P 0 0.1 0.1 1 'L' 1\n"
            "T 0 0 standard N 0 0.1 0.1 1 'L' 1\n"
            "T 0 0 standard P 0 0.1 0.1 1 '" + std::string(1'000'000, 'L') + "' 1\n");
    // The last two texts name a good font but fail otherwise, one by its clear polarity and one by
    // its million characters. The single aperture is r10: a text that is not drawn adds none.
    EXPECT_TRUE(h_.host.items.empty());
    EXPECT_EQ(h_.host.apertures.size(), 1u);
    // A layer's texts stop at its stroke limit.
    odb_line_words words;
    const std::string line = "T 0 0 standard P 0 0.1 0.1 1 'LLL' 1";
    split_line_words(words, line);
    // Three Ls need six strokes, so a budget of five runs out in the middle of the third. The call
    // counts it down in place and draws on the sub-layer the read above left in the state.
    std::size_t left = 5;
    odb_draw_text(h_.state, h_.state.odb_current_sublayer, words, 1, left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(h_.host.count(kind::trace), 5);
    // The host keeps items from one read to the next; without this the five strokes would be added
    // to the count below.
    h_.host.items.clear();

    // A long but honest text is drawn whole.
    h_.read("top", "$0 r10\nT 0 0 standard P 0 0.1 0.1 1 '" + std::string(4000, 'L') + "' 1\n");
    // Two strokes for each of 4000 Ls.
    EXPECT_EQ(h_.host.count(kind::trace), 8000);
}

}  // namespace
}  // namespace dova::odb

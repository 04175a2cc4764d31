// DXF output through the built polycalc: the names, colours, blocks and
// entities of both variants as Debian's ezdxf reads them back, and the
// numbers of small boards in the file's own text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "fixture_board.h"
#include "fs/fs.h"
#include "output/calc_list_handle.h"
#include "output/calc_primitive.h"
#include "output/calc_shape_adders.h"
#include "output/writers/dxf_writer.h"
#include "process/process.h"
#include "test_support.h"

using namespace dova::boardcore;
using namespace dova::test;
namespace fs = std::filesystem;

namespace {

using record = std::vector<std::string>;

// ezdxf's reading of the file, one record per line (dxf_check.py).
std::vector<record> ezdxf_read(const fs::path& file) {
    // The script's output is captured because it is the data itself: the records are parsed from
    // r.output, and the same text explains a failed run.
    dova::platform::process_options o;
    o.capture_output = true;
    const auto r = dova::platform::run_program("/usr/bin/python3", {DXF_CHECK_SCRIPT, file.string()}, o);
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed run is
    // recorded here and parsing goes on. Callers still have to cope with an empty or partial
    // result.
    EXPECT_TRUE(r.started && r.exit_code == 0) << r.output;
    std::vector<record> out;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) {
        record fields;
        std::istringstream split(line);
        for (std::string f; std::getline(split, f, '\t');) fields.push_back(f);
        // Blank lines are dropped, so a record has at least one field and of_kind() may read r[0]
        // unchecked. The fields after it are not guaranteed.
        if (!fields.empty()) out.push_back(fields);
    }
    return out;
}

std::vector<record> of_kind(const std::vector<record>& all, const std::string& kind) {
    std::vector<record> out;
    for (const record& r : all)
        if (r[0] == kind) out.push_back(r);
    return out;
}

// Counts plain substrings, not whole DXF lines: "POLYLINE\r\n" is also found inside
// "LWPOLYLINE\r\n". The search resumes one character after each hit, so overlapping hits count
// too.
size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Exports and returns the file's raw text. An unreadable file gives "", on which a check for zero
// occurrences would pass, so the EXPECT on the return value is what reports a failed export.
std::string write(pcb_work& work, double scale, const fs::path& file) {
    EXPECT_EQ(work.write_dxf(scale, file.c_str()), 1);
    return dova::platform::read_file(file).value_or("");
}

// A detached document with layer "top" (index 2) holding what fill() puts.
template <class Fill>
std::unique_ptr<pcb_work> small_board(Fill fill) {
    // The layer reference given to fill() points into the document, which the caller then owns.
    // Tests that need it later fetch it again through layer().
    std::unique_ptr<pcb_work> doc = pcb_work::init_detached();
    fill(*doc->layer(doc->add_layer("top", 11)));
    return doc;
}

// One square millimetre in square inches, about 0.00155, for comparing pad sizes given in mm with
// areas read from a file written at scale 1.
constexpr double sq_mm = 1.0 / (25.4 * 25.4);

// The filled polygons polycalc hands the merged export for the layers in
// drawing order (rectangles as their four corners), on the export's 1e-4
// inch grid: their areas by the DXF layer they go to, the dark items' to
// the layer's first name, the clear ones' to its second.
std::map<std::string, double> handed_polygon_areas(pcb_work& w, const std::vector<std::string>& names) {
    // Works in two passes over one polycalc list: first each layer's outline goes in under a tag
    // naming layer and polarity, then the reduced primitives are read back and the tag picks the
    // DXF layer. The names must be in the order of dxf_layer_names() for the same drawing order.
    const polycalc_table& pc = polycalc();
    const calc_list_handle list(pc);
    std::vector<gbr_layer*> draw;
    w.list_layers_for_draw(draw);
    for (size_t j = 0; j < draw.size(); ++j) {
        Tbase_shapeEx outline;
        draw[j]->get_outline(outline);
        for (int32_t i = 0; i < outline.size(); ++i) {
            // A shape without a tag of its own counts as dark, as does a tag above 0. Zero and
            // negative tags are clear.
            const bool dark = static_cast<size_t>(i) >= outline.tags().size() || outline.tags()[static_cast<size_t>(i)] > 0;
            // Tags start at 1 because 0 has no sign to carry the polarity: layer 0 gives 1 for
            // dark and -1 for clear. The negation is done in size_t and wraps, and the cast to
            // int32_t brings it back to the small negative number.
            pc.set_tag(list.get(), static_cast<int32_t>(dark ? j + 1 : -(j + 1)));
            add_shape_to_calc_for_drawing(list.get(), outline.at(i));
        }
    }
    std::map<std::string, double> areas;
    // Reading starts from the list's beginning, so the rewind belongs between the last shape added
    // and the first primitive read.
    pc.rewind(list.get());
    for (calc_primitive p; read_calc_primitive(pc.read_reduced, list.get(), p);) {
        std::vector<geo_point> q;
        // The two stored corners become four in order round the edge: a, above or below a, b, then
        // the remaining one. The area sum below needs that order. Other kinds, and polygons of
        // fewer than three points, leave q empty and add nothing.
        if (p.kind == polycalc_api::read_rect)
            q = {p.a, {p.a.x, p.b.y}, p.b, {p.b.x, p.a.y}};
        else if (p.kind == polycalc_api::read_polygon && p.data && p.count > 2)
            q.assign(static_cast<const geo_point*>(p.data), static_cast<const geo_point*>(p.data) + p.count);
        // Shoelace sum, which yields twice the signed area: a unit square gives 2 or -2 depending
        // on its direction. Halving the absolute value makes the winding irrelevant.
        double twice = 0;
        // Rounding comes before the area is summed, so that it is the area of the snapped corners:
        // 0.00003 becomes 0 and 0.00007 becomes 0.0001.
        for (geo_point& v : q) v = {std::round(v.x * 1e4) / 1e4, std::round(v.y * 1e4) / 1e4};
        for (size_t i = 0; i < q.size(); ++i)
            twice += q[i].x * q[(i + 1) % q.size()].y - q[(i + 1) % q.size()].x * q[i].y;
        // Undoes the tagging: 1 gives index 0, -1 gives 1, 2 gives 2 and -2 gives 3, the dark and
        // clear names of each layer in turn.
        const size_t k = p.tag > 0 ? 2 * static_cast<size_t>(p.tag) - 2 : 2 * static_cast<size_t>(-p.tag) - 1;
        // The key is made only when there is a filled shape, so the size of the map is the number
        // of DXF layers that hold fills. The caller compares that size.
        if (!q.empty()) areas[names.at(k)] += std::abs(twice) / 2;
    }
    return areas;
}

}  // namespace

TEST(DxfOutput, LayerNamesAndColours) {
    struct row {
        const char* name;
        std::vector<std::string> board;
        bool merged;
        std::vector<std::string> want;
    };
    // Each board layer yields a dark name and then a clear one ending in "_N". In the repeated
    // case the counter goes after that ending ("x_N_2"), and "0" becomes "0_2" even at its first
    // use, since DXF has a layer "0" of its own, while "0_N" is still free.
    const row rows[] = {
        {"dots merged", {"top.gbr"}, true, {"top_gbr", "top_gbr_N"}},
        {"dots kept layer by layer", {"top.gbr"}, false, {"top.gbr", "top.gbr_N"}},
        {"refused characters", {"a<b>c/d\\e\"f:g;h?i*j|k=l`m\r\nn\x01"}, false,
         {"a_b_c_d_e_f_g_h_i_j_k_l_m__n_", "a_b_c_d_e_f_g_h_i_j_k_l_m__n__N"}},
        {"empty and repeated", {"", "x", "x", "0"}, true, {"L1", "_N", "x", "x_N", "x_2", "x_N_2", "0_2", "0_N"}},
        {"code page 936 kept", {"\xb6\xa5\xb2\xe3"}, true, {"\xb6\xa5\xb2\xe3", "\xb6\xa5\xb2\xe3_N"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(dxf_layer_names(r.board, r.merged), r.want);
    }
    // Colours run from 1 to 7 and start over. The index counts DXF names, not board layers, so the
    // dark and clear names of one board layer get neighbouring colours.
    EXPECT_EQ(dxf_layer_colour(0), 1);
    EXPECT_EQ(dxf_layer_colour(6), 7);
    EXPECT_EQ(dxf_layer_colour(7), 1) << "the eighth layer";
}

TEST(DxfOutput, RoundBlocksShareDiametersWithin3e6) {
    std::vector<double> d;
    // The stored value is what later diameters are compared with. 0.0100025 is 2.5e-6 from
    // 0.010000 and shares its entry without changing it; 0.010004 is 4e-6 away and gets entry 1,
    // although it lies just 1.5e-6 from the diameter merged before it.
    EXPECT_EQ(dxf_find_or_add_diameter(d, 0.010000), 0u);
    EXPECT_EQ(dxf_find_or_add_diameter(d, 0.0100025), 0u);
    EXPECT_EQ(dxf_find_or_add_diameter(d, 0.010004), 1u);
    // A bulge is the tangent of a quarter of the swept angle, negative when clockwise: 180 degrees
    // gives tan 45 = 1, and 90 down to 0 gives -tan 22.5.
    EXPECT_NEAR(dxf_bulge(0, 180), 1.0, 1e-12);
    EXPECT_NEAR(dxf_bulge(90, 0), -std::tan(std::numbers::pi / 8), 1e-12);
}

TEST(DxfOutput, MergedNumbersOfSmallBoards) {
    const dova::platform::temp_folder folder;
    {
        SCOPED_TRACE("circle of 1 at (1, 2), scale 25.4");
        // A diameter of 1 at scale 25.4 is 25.4 wide, hence the block radius 12.7. The centre (1,
        // 2) is scaled as well and becomes the insertion point (25.4, 50.8).
        auto doc = small_board([](gbr_layer& l) { add_flash(l, round_dcode(l, 1.0), {1, 2}); });
        const std::string text = write(*doc, 25.4, folder.path() / "circle.dxf");
        EXPECT_NE(text.find(" 40\r\n12.700000\r\n"), std::string::npos);
        EXPECT_NE(text.find("INSERT\r\n  2\r\nROUND_1\r\n  8\r\ntop\r\n 10\r\n25.400000\r\n 20\r\n50.800000\r\n"),
                  std::string::npos);
        EXPECT_NE(text.find("  2\r\ntop_N\r\n"), std::string::npos) << "declared without clear items";
        // Its disc: two half circles of radius 6.35 mm, 12.7 mm wide.
        EXPECT_NE(text.find(" 70\r\n1\r\n 40\r\n12.700000\r\n 41\r\n12.700000\r\n  0\r\nVERTEX\r\n  8\r\ntop\r\n"
                            " 10\r\n19.050000\r\n 20\r\n50.800000\r\n 30\r\n0.0000\r\n 42\r\n1.000000\r\n"),
                  std::string::npos);
        EXPECT_NE(text.find("$ACADVER\r\n  1\r\nAC1009\r\n"), std::string::npos);
        // The file ends right after EOF, with no line break behind it.
        EXPECT_TRUE(text.ends_with("ENDSEC\r\n  0\r\nEOF"));
    }
    {
        SCOPED_TRACE("corner at 0.00003 on the grid");
        auto doc = small_board([](gbr_layer& l) {
            // On the 1e-4 grid 0.00003 rounds to 0, so the box must come out as an exact
            // rectangle. One SOLID holds four corners and is enough for it.
            const geo_point box[] = {{0.00003, 0}, {1, 0}, {1, 1}, {0.00003, 1}};
            l.first_sublayer().add_polygon(polarity_dark, box, 4);
        });
        const std::string text = write(*doc, 1, folder.path() / "corner.dxf");
        EXPECT_EQ(count_of(text, "SOLID\r\n"), 1u);
        const std::string solid = text.substr(text.find("SOLID\r\n"));
        EXPECT_NE(solid.find(" 10\r\n0.000000\r\n"), std::string::npos);
        EXPECT_EQ(solid.find("0.000030"), std::string::npos);
    }
    {
        SCOPED_TRACE("zero-length track");
        auto doc = small_board([](gbr_layer& l) {
            // Start and end coincide, so the track is just the round end of its pen. It must
            // survive as a two-vertex disc, while the triangle beside it adds no polyline.
            l.first_sublayer().add_line(round_dcode(l, 0.02), polarity_dark, {0.5, 0.5}, {0.5, 0.5});
            const geo_point tri[] = {{0, 0}, {0.1, 0}, {0, 0.1}};
            l.first_sublayer().add_polygon(polarity_dark, tri, 3);
        });
        const std::string text = write(*doc, 1, folder.path() / "dot.dxf");
        EXPECT_EQ(count_of(text, "POLYLINE\r\n"), 1u);
        EXPECT_EQ(count_of(text, "VERTEX\r\n"), 2u);
    }
    {
        SCOPED_TRACE("zero-length track, layer by layer");
        // Adding "top" makes the two pad layers before it.
        std::unique_ptr<pcb_work> doc = small_board([](gbr_layer& l) { l.visible = 0; });
        gbr_layer& pads = *doc->layer(0);
        pads.first_sublayer().add_line(round_dcode(pads, 0.02), polarity_dark, {0.5, 0.5}, {0.5, 0.5});
        add_flash(pads, round_dcode(pads, 0.05), {0, 0});
        const std::string text = write(*doc, 1, folder.path() / "dot_pads.dxf");
        EXPECT_EQ(count_of(text, "INSERT\r\n"), 0u);
        EXPECT_EQ(count_of(text, "POLYLINE\r\n"), 2u);
        EXPECT_EQ(count_of(text, "VERTEX\r\n"), 8u + 4u);
        // Needed beside the POLYLINE count above, which would also have matched this longer entity
        // name.
        EXPECT_EQ(count_of(text, "LWPOLYLINE"), 0u);
    }
}

TEST(DxfOutput, FixtureBoardReadByEzdxf) {
    const dova::platform::temp_folder folder;
    fixture_board board(true);
    // Merged has to come first: the second pass hides the copper layer to get the layer by layer
    // export, and nothing shows it again.
    for (const bool merged : {true, false}) {
        SCOPED_TRACE(merged ? "merged" : "layer by layer");
        if (!merged) board->layer(board.copper)->visible = 0;
        const fs::path file = folder.path() / (merged ? "merged.dxf" : "pads.dxf");
        ASSERT_EQ(board->write_dxf(1.0, file.c_str()), 1);
        const std::vector<record> read = ezdxf_read(file);
        ASSERT_FALSE(read.empty());
        EXPECT_EQ(of_kind(read, "version").at(0).at(1), "AC1009");
        EXPECT_EQ(of_kind(read, "audit").at(0), (record{"audit", "0", "0"}));
        // Looking a name up with [] gives an empty string when it is absent, which fails the
        // colour comparison. The presence checks further down use count(), which does not insert.
        std::map<std::string, std::string> colours;
        for (const record& r : of_kind(read, "layer")) colours[r[1]] = r[2];
        EXPECT_EQ(colours["0"], "7");
        // Both names of every exported layer, in export order: the drawing
        // order merged, the layer order layer by layer.
        std::vector<std::string> exported;
        if (merged) {
            std::vector<gbr_layer*> draw;
            board->list_layers_for_draw(draw);
            for (const gbr_layer* l : draw) exported.push_back(l->name);
        } else {
            for (const layer_ptr& l : board->layers)
                if (l->visible) exported.push_back(l->name);
        }
        const std::vector<std::string> names = dxf_layer_names(exported, merged);
        for (size_t k = 0; k < names.size(); ++k)
            EXPECT_EQ(colours[names[k]], std::to_string(dxf_layer_colour(k))) << names[k];
        EXPECT_EQ(colours.count("PADS_N"), 1u);
        EXPECT_EQ(colours.count("top"), merged ? 1u : 0u);
        EXPECT_EQ(colours.count("hidden"), 0u);
        std::map<std::string, int> inserts, polylines;
        for (const record& r : of_kind(read, "insert")) ++inserts[r[1]];
        std::map<std::string, int> discs;
        // Adds 1 for a closed polyline and 0 otherwise, but makes the key either way. A layer with
        // open polylines alone would thus stand in discs with 0 and break the comparison with
        // inserts.
        for (const record& r : of_kind(read, "polyline")) ++polylines[r[1]], discs[r[1]] += r[4] == "closed";
        std::map<std::string, double> areas;
        for (const record& r : of_kind(read, "solidarea")) areas[r[1]] = std::stod(r[2]);
        EXPECT_TRUE(of_kind(read, "other").empty());
        if (merged) {
            EXPECT_EQ(inserts["PADS"], 1);
            EXPECT_EQ(inserts["top_N"], 1) << "the clear circle";
            EXPECT_GE(inserts["top"], 1);
            // The two rectangle pads: 2 x 1 and 1.5 x 1 mm, on the 1e-4 in grid.
            EXPECT_NEAR(areas["PADS"], 3.5 * sq_mm, 4 * 2.5e-4 * 0.08);
            // The dark rectangle, the rectangle flash and the rounded box at least.
            EXPECT_GT(areas["top"], 0.4 * 0.25 + 0.12 * 0.08);
            // Every filled polygon handed to the writer, cut into SOLIDs
            // without losing or adding copper.
            const std::map<std::string, double> handed = handed_polygon_areas(*board, names);
            // The sizes are compared before the loop because areas[layer] would add a missing
            // layer. Together the two checks show that both maps cover the same layers.
            EXPECT_EQ(handed.size(), areas.size());
            for (const auto& [layer, area] : handed) EXPECT_NEAR(areas[layer], area, 1e-8) << layer;
            std::vector<double> radii;
            for (const record& r : of_kind(read, "block")) radii.push_back(std::stod(r[2]));
            EXPECT_NE(std::find_if(radii.begin(), radii.end(), [](double r) { return std::abs(r - 0.05) < 1e-6; }),
                      radii.end());
            // A radius of 0.6 mm, about 0.023622 inch. The search allows 1e-6 because the file's
            // numbers are printed with six decimals.
            EXPECT_NE(std::find_if(radii.begin(), radii.end(),
                                   [](double r) { return std::abs(r - 0.6 * 1.0 / 25.4) < 1e-6; }),
                      radii.end());
            for (const record& r : of_kind(read, "polyline")) {
                EXPECT_EQ(r[2], "2");
                EXPECT_GT(std::stod(r[3]), 0.0);
            }
            // Compares whole maps, so both the layer names and the number of rounds on each must
            // agree.
            EXPECT_EQ(discs, inserts) << "every round has its filled disc";
        } else {
            EXPECT_TRUE(inserts.empty());
            EXPECT_TRUE(areas.empty());
            EXPECT_EQ(polylines["PADS"], 3);
            for (const record& r : of_kind(read, "polyline")) EXPECT_EQ(r[3], "0.000000");
        }
    }
}

// A name in the program's code page (GBK "\xb6\xa5\xb2\xe3") comes back as
// the same characters from a reader that honours "$DWGCODEPAGE".
TEST(DxfOutput, NamesReadBackByEzdxf) {
    const dova::platform::temp_folder folder;
    std::unique_ptr<pcb_work> doc = pcb_work::init_detached();
    for (const char* name : {"\xb6\xa5\xb2\xe3", "top.gbr"}) {
        gbr_layer& l = *doc->layer(doc->add_layer(name, 11));
        // The height depends on the layer count, which grows with each pass, so the two flashes of
        // diameter 0.05 lie 0.1 apart and stay separate.
        add_flash(l, round_dcode(l, 0.05), {0, doc->layer_count() * 0.1});
    }
    const fs::path file = folder.path() / "names.dxf";
    ASSERT_EQ(doc->write_dxf(1.0, file.c_str()), 1);
    std::map<std::string, std::string> colours;
    for (const record& r : of_kind(ezdxf_read(file), "layer")) colours[r[1]] = r[2];
    std::vector<gbr_layer*> draw;
    doc->list_layers_for_draw(draw);
    std::vector<std::string> exported;
    for (const gbr_layer* l : draw) exported.push_back(l->name);
    const std::vector<std::string> names = dxf_layer_names(exported, true);
    // Four layers with two names each: the two pad layers that adding the first layer creates, and
    // the two named here.
    ASSERT_EQ(names.size(), 8u);
    const std::string gbk = "\xb6\xa5\xb2\xe3", utf8 = "\xe9\xa1\xb6\xe5\xb1\x82";
    for (size_t k = 0; k < names.size(); ++k) {
        // Only the leading characters change encoding. What follows them, such as "_N", is plain
        // ASCII and is carried over.
        const std::string read = names[k].starts_with(gbk) ? utf8 + names[k].substr(gbk.size()) : names[k];
        EXPECT_EQ(colours[read], std::to_string(dxf_layer_colour(k))) << read;
    }
    EXPECT_EQ(colours.count(utf8), 1u);
    EXPECT_EQ(colours.count("top_gbr_N"), 1u);
}

TEST(DxfOutput, RefusalsLeaveNoFile) {
    const dova::platform::temp_folder folder;
    fixture_board board(true);
    for (const layer_ptr& l : board->layers) l->visible = 0;
    const fs::path file = folder.path() / "none.dxf";
    EXPECT_EQ(board->write_dxf(1.0, file.c_str()), 0);
    EXPECT_FALSE(fs::exists(file));
    // One layer is shown again so that the next refusal can come only from the missing folder, not
    // from having nothing to export.
    board->layer(0)->visible = 1;
    EXPECT_EQ(board->write_dxf(1.0, (folder.path() / "no_folder" / "x.dxf").c_str()), 0);
}

// Layer by layer nothing is dropped: arcs keep their bulges, and an arc
// element too short to bulge keeps its start point on the arc, not its
// centre. A pen of width 0 keeps the outlines on the centre lines.
TEST(DxfOutput, PadLayerArcsKeepTheirBulges) {
    const dova::platform::temp_folder folder;
    std::unique_ptr<pcb_work> doc = small_board([](gbr_layer& l) { l.visible = 0; });
    gbr_layer& pads = *doc->layer(0);
    const int32_t pen = round_dcode(pads, 0.0);
    // The size argument is a diameter: 1.0 puts the arc's ends at (0.5, 0) and (0, 0.5). A quarter
    // turn has bulge tan 22.5 = 0.414214.
    pads.first_sublayer().add_arc(pen, polarity_dark, {0, 0}, 1.0, 0.0, 90.0);
    const arc_vertex path[] = {
        {0, 1, 1, 0, 0, 0},          // a plain point
        {0, 2, 1, 1.0, 180.0, 0.0},  // a half circle turning clockwise: (1.5, 1) to (2.5, 1)
        {0, 4, 1, 1.0, 10.0, 10.3},  // 0.3 degrees: its start (4.492404, 1.086824)
    };
    pads.first_sublayer().add_arc_polyline(pen, polarity_dark, path, 3);
    const std::string text = write(*doc, 1, folder.path() / "arcs.dxf");
    EXPECT_EQ(count_of(text, "INSERT\r\n"), 0u);
    EXPECT_EQ(count_of(text, "SOLID\r\n"), 0u);
    // Builds the text of one vertex up to its height. A bulge, group 42, would follow it and
    // applies to the segment leaving that vertex, which is why the checks below join start, bulge
    // and end into one string.
    const auto vertex = [](const char* x, const char* y) {
        return std::string("VERTEX\r\n  8\r\nPADS\r\n 10\r\n") + x + "\r\n 20\r\n" + y + "\r\n 30\r\n0.0000\r\n";
    };
    EXPECT_NE(text.find(vertex("0.500000", "0.000000") + " 42\r\n0.414214\r\n  0\r\n" + vertex("0.000000", "0.500000")),
              std::string::npos)
        << "the quarter arc";
    EXPECT_NE(text.find(vertex("1.500000", "1.000000") + " 42\r\n-1.000000\r\n  0\r\n" + vertex("2.500000", "1.000000")),
              std::string::npos)
        << "the half circle";
    EXPECT_NE(text.find(vertex("4.492404", "1.086824")), std::string::npos) << "the short arc's start";
    // Searches the whole file, so no number in it may be 4.000000, the x of that centre.
    EXPECT_EQ(text.find("4.000000"), std::string::npos) << "no centre of the short arc";
}

// A polygon on two heights is cut into triangles of its whole area, and the
// merged export still prints the trace it always printed for one.
TEST(DxfOutput, TwoHeightPolygonIsTracedAndKept) {
    const dova::platform::temp_folder folder;
    auto doc = small_board([](gbr_layer& l) {
        // The closing edge runs along y = 0 and touches the middle point (0.2, 0), so the shape is
        // two triangles of area 0.01 each, hence the two SOLIDs expected.
        const geo_point zig[] = {{0, 0}, {0.1, 0.1}, {0.2, 0}, {0.3, 0.1}, {0.4, 0}};
        l.first_sublayer().add_polygon(polarity_dark, zig, 5);
    });
    // Capturing starts before the export, which prints the trace, and GetCapturedStdout() both
    // returns the text and gives stdout back.
    testing::internal::CaptureStdout();
    const std::string text = write(*doc, 1, folder.path() / "zig.dxf");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("error of polygon"), std::string::npos);
    EXPECT_EQ(count_of(text, "SOLID\r\n"), 2u);
}

/*
 * Checks the reader on small drawings written out as strings of group codes and values, each on
 * its own line. Most tests wrap one entity with entities_dxf, pass it through parse and take the
 * typed record out with only; those with several records or whole sections look into the document
 * directly. Together they fix what callers may rely on: units of angles, defaults for groups left
 * out, which groups open a new vertex or loop, and which records are absorbed into another. The
 * last two cover input that is refused before any record is read.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "dxf_document.h"
#include "dxf_reader.h"
#include "dxf_test_files.h"

namespace dova::dxf {
namespace {

using test::entities_dxf;

// Keeps the document beside the result, so a test can look at both after the builder is gone.
struct parsed {
    dxf_read_result result;
    dxf_document doc;
};

// The builder writes into p.doc during the read and is not used afterwards. A failed read returns
// normally; checking result.ok is left to the caller.
parsed parse(std::string_view bytes) {
    parsed p;
    dxf_document_builder b(p.doc);
    p.result = read_dxf(bytes, b);
    return p;
}

// The one entity of a file, by value (the parse result is a temporary).
template <class T>
T only(const parsed& p) {
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns T. A wrong count or type is recorded as a failure and a default T returned, so the
    // caller's own checks run on without indexing an empty list or throwing from std::get.
    EXPECT_TRUE(p.result.ok) << p.result.message;
    EXPECT_EQ(p.doc.entities.size(), 1u);
    if (p.doc.entities.size() != 1 || !std::holds_alternative<T>(p.doc.entities[0])) {
        ADD_FAILURE() << "not the one entity expected";
        return T{};
    }
    return std::get<T>(p.doc.entities[0]);
}

// Radians in one degree, for the expected values of angles the reader converts.
constexpr double deg = std::numbers::pi / 180.0;

// The units differ by type: the file gives degrees throughout, arcs and inserts are converted (90
// becomes pi/2), and texts keep the file's number. Code that uses these records must not treat all
// angles alike.
TEST(DxfReader, AnglesOfArcsAndInsertsAreRadiansOfTextsDegrees) {
    const auto arc = only<dxf_arc>(parse(entities_dxf("0\nARC\n8\nA\n10\n1\n20\n2\n40\n3\n50\n90\n51\n270\n")));
    EXPECT_EQ(arc.layer, "A");
    EXPECT_DOUBLE_EQ(arc.start_angle, 90 * deg);
    EXPECT_DOUBLE_EQ(arc.end_angle, 270 * deg);
    // The file gives neither a direction nor an extrusion, so this and the next check cover the
    // defaults.
    EXPECT_TRUE(arc.counter_clockwise);
    EXPECT_EQ(arc.extrusion, (dxf_point{0, 0, 1}));

    const auto ins = only<dxf_insert>(parse(entities_dxf("0\nINSERT\n2\nPAD\n10\n5\n20\n6\n50\n45\n")));
    EXPECT_EQ(ins.block, "PAD");
    EXPECT_DOUBLE_EQ(ins.rotation, 45 * deg);
    // Scales and counts the file leaves out are 1.
    EXPECT_EQ(ins.scale_x, 1.0);
    EXPECT_EQ(ins.scale_y, 1.0);
    EXPECT_EQ(ins.scale_z, 1.0);
    EXPECT_EQ(ins.columns, 1);
    EXPECT_EQ(ins.rows, 1);

    const auto text = only<dxf_text>(parse(entities_dxf("0\nTEXT\n10\n1\n20\n2\n40\n0.5\n50\n30\n1\nHi\n")));
    // Compared exactly, since the value is passed on without a conversion that could round it.
    EXPECT_EQ(text.angle, 30.0);
    EXPECT_EQ(text.height, 0.5);
    EXPECT_EQ(text.text, "Hi");
}

// Group 50 counts only when no direction is given. The direction (0, -2) points straight down,
// which is -90 degrees whatever its length, and it wins over the 30 that stands before it.
TEST(DxfReader, MtextAngleComesFromItsDirectionWhenGiven) {
    EXPECT_EQ(only<dxf_mtext>(parse(entities_dxf("0\nMTEXT\n50\n30\n1\nx\n"))).angle, 30.0);
    const auto m = only<dxf_mtext>(parse(entities_dxf("0\nMTEXT\n50\n30\n11\n0\n21\n-2\n1\nx\n")));
    EXPECT_DOUBLE_EQ(m.angle, -90.0);
}

// The spaces at the ends of the chunks must survive, or the words would run together. Each group 3
// adds to the text and group 1 closes it.
TEST(DxfReader, MtextJoinsItsChunksInOrderThenTheLastPart) {
    const auto m = only<dxf_mtext>(parse(entities_dxf("0\nMTEXT\n3\none \n3\ntwo \n1\nend\n")));
    EXPECT_EQ(m.text, "one two end");
}

// Groups 13 and 23 are missing, so the fourth corner repeats the third, (0, 1, 0), and the solid
// is a triangle. Only the z of the extrusion is given; x and y stay 0.
TEST(DxfReader, SolidKeepsItsExtrusionAndAMissingFourthCornerIsTheThird) {
    const auto s = only<dxf_solid>(parse(entities_dxf("0\nSOLID\n10\n0\n20\n0\n11\n1\n21\n0\n12\n0\n22\n1\n230\n-1\n")));
    EXPECT_EQ(s.extrusion, (dxf_point{0, 0, -1}));
    EXPECT_EQ(s.corners[3], s.corners[2]);
    EXPECT_EQ(s.corners[1], (dxf_point{1, 0, 0}));
}

// Groups 40, 41 and 42 belong to the vertex opened by the latest group 10, while 43 is the width
// of the whole polyline. The second vertex has no group 42 and must get a bulge of 0, not the 1 of
// the vertex before it.
TEST(DxfReader, LwpolylineStartsAVertexAtEachGroup10) {
    const auto p = only<dxf_lwpolyline>(parse(entities_dxf(
        "0\nLWPOLYLINE\n90\n3\n70\n1\n43\n0.1\n"
        "10\n0\n20\n0\n40\n0.2\n41\n0.3\n42\n1\n"
        "10\n4\n20\n0\n"
        "10\n4\n20\n4\n42\n-0.5\n")));
    EXPECT_EQ(p.flags, 1);
    EXPECT_EQ(p.width, 0.1);
    ASSERT_EQ(p.vertices.size(), 3u);
    EXPECT_EQ(p.vertices[0].start_width, 0.2);
    EXPECT_EQ(p.vertices[0].end_width, 0.3);
    EXPECT_EQ(p.vertices[0].bulge, 1.0);
    EXPECT_EQ(p.vertices[1].bulge, 0.0);
    EXPECT_EQ(p.vertices[2].y, 4.0);
    EXPECT_EQ(p.vertices[2].bulge, -0.5);
}

TEST(DxfReader, PolylineGathersItsVerticesUpToSeqend) {
    const std::string body =
        "0\nPOLYLINE\n8\nP\n66\n1\n70\n1\n40\n0.05\n"
        "0\nVERTEX\n8\nP\n10\n1\n20\n2\n42\n0.5\n"
        "0\nVERTEX\n8\nP\n10\n3\n20\n4\n70\n128\n71\n2\n72\n-3\n"
        "0\nSEQEND\n8\nP\n"
        "0\nLINE\n10\n0\n11\n1\n";
    const parsed p = parse(entities_dxf(body));
    ASSERT_TRUE(p.result.ok);
    // Two records from five group 0 entries: the VERTEX entries and the SEQEND go into the
    // polyline, and the LINE after them stands by itself.
    ASSERT_EQ(p.doc.entities.size(), 2u);
    const auto pl = std::get<dxf_polyline>(p.doc.entities[0]);
    EXPECT_EQ(pl.flags, 1);
    EXPECT_EQ(pl.start_width, 0.05);
    ASSERT_EQ(pl.vertices.size(), 2u);
    EXPECT_EQ(pl.vertices[0].position, (dxf_point{1, 2, 0}));
    EXPECT_EQ(pl.vertices[0].bulge, 0.5);
    EXPECT_EQ(pl.vertices[1].flags, 128);
    EXPECT_EQ(pl.vertices[1].indices[0], 2);
    // The sign of an index is kept, so a caller that uses it as a position has to take the
    // absolute value first.
    EXPECT_EQ(pl.vertices[1].indices[1], -3);
    EXPECT_TRUE(std::holds_alternative<dxf_line>(p.doc.entities[1]));

    // Without its SEQEND the polyline ends at the next entity, vertices kept.
    const parsed cut = parse(entities_dxf("0\nPOLYLINE\n0\nVERTEX\n10\n1\n0\nCIRCLE\n40\n1\n"));
    ASSERT_TRUE(cut.result.ok);
    ASSERT_EQ(cut.doc.entities.size(), 2u);
    EXPECT_EQ(std::get<dxf_polyline>(cut.doc.entities[0]).vertices.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<dxf_circle>(cut.doc.entities[1]));
}

// Each group 40 adds a knot and each group 10 opens a control point. The numbers fit together as a
// spline requires: 3 control points + degree 2 + 1 = 6 knots.
TEST(DxfReader, SplineKeepsDegreeKnotsAndControlPointsInFileOrder) {
    const auto s = only<dxf_spline>(parse(entities_dxf(
        "0\nSPLINE\n70\n8\n71\n2\n72\n6\n73\n3\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n"
        "10\n0\n20\n0\n30\n0\n10\n1\n20\n2\n30\n0\n10\n3\n20\n0\n30\n0\n")));
    EXPECT_EQ(s.flags, 8);
    EXPECT_EQ(s.degree, 2);
    EXPECT_EQ(s.knots, (std::vector<double>{0, 0, 0, 1, 1, 1}));
    ASSERT_EQ(s.control_points.size(), 3u);
    EXPECT_EQ(s.control_points[1], (dxf_point{1, 2, 0}));
}

// One file with all the sections, including traps: a class named LINE, a line type table before
// the layers, a block without entities, and a LINE under OBJECTS. None of these may turn up as an
// entity or a layer.
TEST(DxfReader, TablesBlocksAndHeaderReachTheCaller) {
    const std::string file =
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$INSUNITS\n70\n4\n9\n$MEASUREMENT\n70\n1\n"
        "9\n$EXTMIN\n10\n-1\n20\n-2\n30\n0\n0\nENDSEC\n"
        "0\nSECTION\n2\nCLASSES\n0\nCLASS\n1\nLINE\n0\nENDSEC\n"
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n0\nLTYPE\n2\nDASHED\n70\n0\n0\nENDTAB\n"
        "0\nTABLE\n2\nLAYER\n70\n2\n0\nLAYER\n2\nTOP\n62\n-7\n70\n1\n6\nDASHED\n0\nLAYER\n2\nBOTTOM\n0\nENDTAB\n0\nENDSEC\n"
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nPAD\n70\n0\n10\n1\n20\n2\n0\nCIRCLE\n40\n1\n0\nENDBLK\n"
        "0\nBLOCK\n2\nEMPTY\n0\nENDBLK\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nPAD\n66\n1\n0\nATTRIB\n1\nR1\n0\nSEQEND\n0\nDIMENSION\n8\nD\n0\nENDSEC\n"
        "0\nSECTION\n2\nOBJECTS\n0\nLINE\n10\n1\n0\nENDSEC\n0\nEOF\n";
    const parsed p = parse(file);
    ASSERT_TRUE(p.result.ok) << p.result.message;
    EXPECT_EQ(p.result.version, "AC1015");
    EXPECT_EQ(p.doc.header.integer("$INSUNITS"), 4);
    EXPECT_EQ(p.doc.header.integer("$MEASUREMENT"), 1);
    EXPECT_EQ(p.doc.header.text("$ACADVER"), "AC1015");
    // A variable the file lacks gives no value rather than 0, so callers can tell the two apart.
    EXPECT_EQ(p.doc.header.integer("$DWGCODEPAGE"), std::nullopt);
    // Asserted first because the next line dereferences the pointer.
    ASSERT_NE(p.doc.header.find("$EXTMIN"), nullptr);
    EXPECT_EQ(p.doc.header.find("$EXTMIN")->point, (dxf_point{-1, -2, 0}));

    ASSERT_EQ(p.doc.layers.size(), 2u);  // line types are not layers
    EXPECT_EQ(p.doc.layers[0].name, "TOP");
    EXPECT_EQ(p.doc.layers[0].colour, -7);
    // Comes from the layer's own group 70; the 2 in the table's head, before the first LAYER, must
    // not end up here.
    EXPECT_EQ(p.doc.layers[0].flags, 1);
    EXPECT_EQ(p.doc.layers[0].line_type, "DASHED");
    // BOTTOM gives neither colour nor flags, so it gets the defaults 7 and 0 and nothing from TOP
    // before it.
    EXPECT_EQ(p.doc.layers[1].colour, 7);
    EXPECT_EQ(p.doc.layers[1].flags, 0);

    ASSERT_EQ(p.doc.blocks.size(), 2u);
    EXPECT_EQ(p.doc.blocks[0].block.name, "PAD");
    EXPECT_EQ(p.doc.blocks[0].block.base, (dxf_point{1, 2, 0}));
    // The circle belongs to PAD and is not repeated among the document's entities.
    ASSERT_EQ(p.doc.blocks[0].entities.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<dxf_circle>(p.doc.blocks[0].entities[0]));
    EXPECT_TRUE(p.doc.blocks[1].entities.empty());

    // The INSERT's attributes are part of it; OBJECTS holds no entities.
    ASSERT_EQ(p.doc.entities.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<dxf_insert>(p.doc.entities[0]));
    // A kind without fields of its own is still delivered, with its name and layer, so callers can
    // report what they do not handle.
    EXPECT_EQ(entity_kind(p.doc.entities[1]), "DIMENSION");
    EXPECT_EQ(entity_common(p.doc.entities[1]).layer, "D");
}

// In a hatch the meaning of a code depends on its place: group 10 is in turn the elevation, a
// polyline vertex, the arc's centre, a control point and a seed. The reader has to follow the
// counts (91 loops, 93 vertices or edges, 95 knots, 96 control points) to know which one it is
// reading, so the order of the groups in this text matters.
TEST(DxfReader, HatchKeepsItsBoundaryLoops) {
    const std::string body =
        "0\nHATCH\n10\n0\n20\n0\n30\n0\n210\n0\n220\n0\n230\n1\n2\nSOLID\n70\n1\n71\n1\n91\n2\n"
        "92\n7\n72\n1\n73\n1\n93\n2\n10\n0\n20\n0\n42\n-1\n10\n2\n20\n0\n42\n-1\n97\n1\n330\nAB\n"
        "92\n1\n93\n2\n72\n2\n10\n5\n20\n5\n40\n1\n50\n0\n51\n360\n73\n1\n"
        "72\n4\n94\n3\n73\n0\n74\n0\n95\n8\n96\n4\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n"
        "10\n0\n20\n0\n10\n1\n20\n1\n10\n2\n20\n1\n10\n3\n20\n0\n97\n0\n"
        "97\n1\n330\nCD\n75\n1\n76\n1\n98\n1\n10\n9\n20\n8\n";
    const auto h = only<dxf_hatch>(parse(entities_dxf(body)));
    EXPECT_EQ(h.pattern, "SOLID");
    EXPECT_TRUE(h.solid);
    EXPECT_TRUE(h.associative);
    ASSERT_EQ(h.loops.size(), 2u);
    // The loop type is 7, which includes the bit 2 that marks a polyline; the second loop's type 1
    // does not, so its 93 counts edges instead of vertices.
    ASSERT_TRUE(h.loops[0].is_polyline());
    EXPECT_TRUE(h.loops[0].closed);
    ASSERT_EQ(h.loops[0].vertices.size(), 2u);
    EXPECT_EQ(h.loops[0].vertices[1].x, 2.0);
    EXPECT_EQ(h.loops[0].vertices[1].bulge, -1.0);
    ASSERT_EQ(h.loops[1].edges.size(), 2u);
    EXPECT_EQ(h.loops[1].edges[0].type, dxf_hatch_edge::edge_kind::arc);
    // Angles of hatch edges stay in degrees, unlike those of an ARC entity.
    EXPECT_EQ(h.loops[1].edges[0].end_angle, 360.0);
    EXPECT_EQ(h.loops[1].edges[1].degree, 3);
    // 4 control points + degree 3 + 1 = 8 knots, as groups 96, 94 and 95 declare.
    EXPECT_EQ(h.loops[1].edges[1].knots.size(), 8u);
    EXPECT_EQ(h.loops[1].edges[1].control_points.size(), 4u);
    EXPECT_EQ(h.style, 1);
    // The point at the head of the hatch is its elevation and must not be counted as a seed.
    ASSERT_EQ(h.seeds.size(), 1u);
    EXPECT_EQ(h.seeds[0], (dxf_point{9, 8, 0}));
}

TEST(DxfReader, DwgIsNotRead) {
    // The length is given because the literal contains zero bytes; without it the string would end
    // after the six characters of the version.
    const parsed p = parse(std::string("AC1015\0\0\0\0\0\0", 12));
    EXPECT_FALSE(p.result.ok);
    EXPECT_EQ(p.result.error, dxf_error::unsupported);
}

TEST(DxfReader, MissingFileIsUnreadable) {
    dxf_document doc;
    dxf_document_builder b(doc);
    // The file error comes back in the result like any other, not as an exception.
    const auto r = read_dxf_file("/nonexistent/board.dxf", b);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, dxf_error::unreadable);
}

}  // namespace
}  // namespace dova::dxf

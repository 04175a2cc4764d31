// The IPC-2581 reader through the recording host, on small documents that
// each pin one rule.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "fake_host.h"
#include "ipc_document.h"
#include "ipc_poly.h"
#include "ipc_xml.h"
#include "ipc_test_util.h"
#include "process/output_capture.h"

namespace {

using namespace dova::test;
using dova::ipc::ipc_flatten_vertices;
using dova::ipc::ipc_vertex;
using kind = host_item::kind;
using shape = host_primitive::shape;

// The tests that append this dictionary place their pads by the id "C". The diameter matters too:
// it equals the width of the first polyline in LineWidthsShareOneRoundAperture, so another value
// here would give that test a third aperture.
const std::string circle_10 =
    "<DictionaryStandard units=\"INCH\"><EntryStandard id=\"C\"><Circle diameter=\"0.01\"/></EntryStandard>"
    "</DictionaryStandard>";

// Keeps the order in which the host recorded the items, so an index into the result is the
// position among the items of that kind alone, not the position in host.items.
std::vector<host_item> items_of(const fake_host& host, kind k) {
    std::vector<host_item> out;
    for (const host_item& i : host.items)
        if (i.type == k) out.push_back(i);
    return out;
}

// The pointer goes into host.apertures: it holds while the host lives and records no further
// aperture. Null means that no aperture has the name. Several callers dereference the result
// straight away, which relies on the aperture count asserted before.
const host_aperture* aperture_named(const fake_host& host, const std::string& name) {
    for (const host_aperture& a : host.apertures)
        if (a.name == name) return &a;
    return nullptr;
}

// Dictionaries and board data state their units separately, so a reader that kept one scale for
// the whole file would fail here. The sizes and places the host records are in inches in both
// halves of the test.
TEST(IpcReader, EachUnitsAttributeScalesWhatFollowsIt) {
    // Millimetre dictionaries, inch board data.
    fake_host host;
    // The pad's place is in inches while the dictionary before it is in millimetres: the two
    // scales must not mix.
    ASSERT_EQ(read_ipc(host, ipc_doc("<DictionaryStandard units=\"MILLIMETER\"><EntryStandard id=\"C\">"
                                     "<Circle diameter=\"1.27\"/></EntryStandard></DictionaryStandard>",
                                     ipc_layer_with(ipc_pad("C", 1, 2)))),
              1);
    ASSERT_EQ(host.apertures.size(), 1u);
    // 1.27 mm / 25.4 = 0.05 inch.
    EXPECT_NEAR(host.apertures[0].primitives[0].size, 0.05, 1e-12);
    const auto flashes = items_of(host, kind::flash);
    ASSERT_EQ(flashes.size(), 1u);
    // The place arrives as written. Had the dictionary's millimetres still applied, x would be 1 /
    // 25.4, about 0.039.
    EXPECT_DOUBLE_EQ(flashes[0].x, 1);
    EXPECT_DOUBLE_EQ(flashes[0].y, 2);
    EXPECT_EQ(flashes[0].dcode, host.apertures[0].number);
    EXPECT_FALSE(flashes[0].contour);

    // Microns: a 1000-micron pad is 0.03937 inch.
    fake_host micron;
    // The last argument of ipc_doc sets the unit of the board data, so here both the dictionary
    // and the pad's place are in microns.
    read_ipc(micron, ipc_doc("<DictionaryStandard units=\"MICRON\"><EntryStandard id=\"C\"><Circle diameter=\"1000\"/>"
                             "</EntryStandard></DictionaryStandard>",
                             ipc_layer_with(ipc_pad("C", 25400, 0)), "MICRON"));
    ASSERT_EQ(micron.apertures.size(), 1u);
    EXPECT_NEAR(micron.apertures[0].primitives[0].size, 0.03937, 1e-5);
    // 25400 microns are one inch, so the pad's x of 25400 arrives as 1.
    EXPECT_NEAR(micron.items.at(0).x, 1.0, 1e-12);
}

// Layers are numbered in document order behind "Profile", however deep they are nested, and
// features find theirs by name. A layer without a name still takes a number, so it moves the ones
// after it up by one.
TEST(IpcReader, LayersByNameAtAnyDepthInOrder) {
    fake_host host;
    // The layer name is written in UTF-8, both in the Layer and in the layerRef that points to it,
    // while the host receives it in code page 936. The pad on "IN" and the one on the Chinese name
    // show that references match in either script.
    read_ipc(host, ipc_doc(circle_10,
                           "<Layer/><LayerDesc><LayerDesc><Layer name=\"IN\"/></LayerDesc></LayerDesc>"
                           "<Layer name=\"\xE9\xA1\xB6\xE5\xB1\x82\"/>"
                           "<StepList><StepList><Step name=\"s\"><LayerFeature layerRef=\"IN\">" +
                               ipc_pad("C", 0, 0) +
                               "</LayerFeature><LayerFeature layerRef=\"\xE9\xA1\xB6\xE5\xB1\x82\">" +
                               ipc_pad("C", 1, 0) +
                               "</LayerFeature><LayerFeature layerRef=\"none\">" + ipc_pad("C", 2, 0) +
                               "</LayerFeature></Step></StepList></StepList>"));
    // Four layers: "Profile", the nameless one, "IN" and the Chinese one. The layerRef "none" adds
    // no layer of its own.
    ASSERT_EQ(host.layers.size(), 4u);
    EXPECT_EQ(host.layers[0].name, "Profile");
    // The name given to a Layer element without a name attribute, spelled as the reader hands it
    // over.
    EXPECT_EQ(host.layers[1].name, "unknow");
    EXPECT_EQ(host.layers[2].name, "IN");
    EXPECT_EQ(host.layers[3].name, "\xB6\xA5\xB2\xE3");  // the Chinese name in code page 936
    for (const host_layer& l : host.layers) EXPECT_EQ(l.kind, 0);
    const auto flashes = items_of(host, kind::flash);
    ASSERT_EQ(flashes.size(), 2u);  // the pad on a layer that does not exist is skipped
    // Index 2, not 1, because the nameless layer took 1.
    EXPECT_EQ(flashes[0].layer, 2);
    EXPECT_EQ(flashes[1].layer, 3);
    // Placing pads adds nothing to the aperture they share: it still holds the one circle.
    EXPECT_EQ(host.apertures[0].primitives.size(), 1u);
}

// The reader takes the file in its own order and does not come back to a pad whose reference it
// could not resolve. The dictionary that follows still makes its aperture, but the pad is gone by
// then, so the host ends with one aperture and no flash.
TEST(IpcReader, EcadBeforeContentFindsNoApertures) {
    fake_host host;
    read_ipc(host, "<IPC-2581><Ecad><CadHeader units=\"INCH\"/><CadData>" + ipc_layer_with(ipc_pad("C", 0, 0)) +
                       "</CadData></Ecad><Content>" + circle_10 + "</Content></IPC-2581>");
    EXPECT_EQ(host.apertures.size(), 1u);
    EXPECT_EQ(host.count(kind::flash), 0);
}

// Five pads, of which four must drop out without stopping the read: one has no reference, one no
// location, one names the unknown id "Q", and one names "X", an entry whose shape makes no
// aperture.
TEST(IpcReader, PadsNeedALocationAndAnApertureToPlace) {
    fake_host host;
    read_ipc(host, ipc_doc(circle_10 + "<DictionaryStandard><EntryStandard id=\"X\"><Hexagon/></EntryStandard>"
                                       "</DictionaryStandard>",
                           ipc_layer_with("<Set><Pad><Location x=\"1\" y=\"1\"/></Pad></Set>"
                                          "<Set><Pad><StandardPrimitiveRef id=\"C\"/></Pad></Set>"
                                          "<Set><Pad><Location x=\"1\" y=\"1\"/><StandardPrimitiveRef id=\"Q\"/></Pad>"
                                          "</Set>" +
                                          ipc_pad("X", 3, 3) +
                                          ipc_pad("C", 4, 4, "<Xform rotation=\"90\" mirror=\"true\"/>"))));
    const auto flashes = items_of(host, kind::flash);
    // The count must hold before flashes[0] is read, and it also shows that the pad taken is the
    // one at (4, 4).
    ASSERT_EQ(flashes.size(), 1u);  // only the last pad: the others lack a place, a reference or an aperture
    EXPECT_DOUBLE_EQ(flashes[0].x, 4);
    EXPECT_DOUBLE_EQ(flashes[0].angle, 90);
    EXPECT_TRUE(flashes[0].contour);  // the mirror code: the host turns the pad, then mirrors it
}

// The number the reader asks for and the number the host returns can differ. Flashes and traces
// must carry the returned one, or they would draw with some other aperture.
TEST(IpcReader, ApertureNumbersAreTheOnesTheHostGave) {
    // An entry of unknown shape makes no aperture but keeps its place.
    fake_host host;
    read_ipc(host, ipc_doc("<DictionaryStandard><EntryStandard id=\"A\"><Butterfly/></EntryStandard>"
                           "<EntryStandard id=\"B\"><Circle diameter=\"0.02\"/></EntryStandard></DictionaryStandard>",
                           ""));
    ASSERT_EQ(host.apertures.size(), 1u);
    // Entry "A" makes no aperture but uses up D10, so "B", the second entry, asks for D11.
    EXPECT_EQ(host.apertures[0].requested, 11);

    // D10 to D30 taken already: each entry lands elsewhere, and every flash
    // and trace names the number its entry got.
    fake_host busy;
    // The test plays an earlier reader on the same host: it calls the table directly to fill the
    // numbers before the document is read.
    const reader_callbacks c = busy.callbacks();
    void* pre = c.open_layer(busy.work(), "earlier", 0);
    // Twenty-one rectangles, each 0.001 inch wider than the one before, from 0.010 to 0.030 inch,
    // and all 0.001 inch high. None has the shape of "R" or "C", so no entry can match one of
    // them.
    for (int32_t d = 10; d <= 30; ++d) {
        c.begin_aperture(pre, d, "old");
        c.aperture_rect(pre, 1, 0, 0, 0.001 * d, 0.001);
        // A free number is granted as asked. If that failed, the range would not be taken as the
        // rest of the test needs it.
        ASSERT_EQ(c.end_aperture(pre), d);
    }
    // The pads go R, C, R, so a reader that kept just the last number, or counted up per flash,
    // would be caught by the third one.
    read_ipc(busy, ipc_doc("<DictionaryStandard><EntryStandard id=\"R\"><RectCenter width=\"0.03\" height=\"0.02\"/>"
                           "</EntryStandard>"
                           "<EntryStandard id=\"C\"><Circle diameter=\"0.01\"/></EntryStandard></DictionaryStandard>",
                           ipc_layer_with(ipc_pad("R", 0, 0) + ipc_pad("C", 1, 0) + ipc_pad("R", 2, 0) +
                                          "<Set><Features><Line startX=\"0\" startY=\"0\" endX=\"1\" endY=\"0\">"
                                          "<LineDesc lineWidth=\"0.01\"/></Line></Features></Set>")));
    const host_aperture* r = aperture_named(busy, "R");
    const host_aperture* circle = aperture_named(busy, "C");
    ASSERT_TRUE(r && circle);
    // Shows that the collision took place. Were both numbers equal, the checks below would pass
    // even for a reader that ignores what the host returns.
    EXPECT_NE(r->number, r->requested);
    const auto flashes = items_of(busy, kind::flash);
    ASSERT_EQ(flashes.size(), 3u);
    EXPECT_EQ(flashes[0].dcode, r->number);
    EXPECT_EQ(flashes[1].dcode, circle->number);
    EXPECT_EQ(flashes[2].dcode, r->number);
    EXPECT_EQ(items_of(busy, kind::trace).at(0).dcode, circle->number);  // the line reuses the circle
}

// A line width becomes a round aperture, shared by all strokes of that width. It makes no
// difference whether the width stands in the feature itself or comes by reference, or whether the
// round was first made for a pad.
TEST(IpcReader, LineWidthsShareOneRoundAperture) {
    fake_host host;
    read_ipc(host,
             ipc_doc(circle_10 + "<DictionaryLineDesc units=\"MILLIMETER\"><EntryLineDesc id=\"W\">"
                                 "<LineDesc lineWidth=\"0.508\"/></EntryLineDesc></DictionaryLineDesc>",
                     ipc_layer_with(ipc_pad("C", 0, 0) + ipc_pad("C", 1, 0) +
                                    "<Set><Features><Polyline><PolyBegin x=\"0\" y=\"0\"/><PolyStepSegment x=\"1\" "
                                    "y=\"0\"/><LineDesc lineWidth=\"0.01\"/></Polyline>"
                                    "<Polyline><PolyBegin x=\"0\" y=\"1\"/><PolyStepSegment x=\"1\" y=\"1\"/>"
                                    "<LineDescRef id=\"W\"/></Polyline>"
                                    "<Line startX=\"0\" startY=\"2\" endX=\"1\" endY=\"2\"><LineDescRef id=\"W\"/>"
                                    "</Line></Features></Set>")));
    // Two pads and three strokes need two apertures: 0.01 inch is the diameter of "C" already
    // there, and 0.508 mm / 25.4 = 0.02 inch is asked for twice and made once.
    ASSERT_EQ(host.apertures.size(), 2u);  // the circle, and one round of 0.508 mm
    EXPECT_NEAR(host.apertures[1].primitives[0].size, 0.02, 1e-12);
    const auto flashes = items_of(host, kind::flash);
    ASSERT_EQ(flashes.size(), 2u);
    EXPECT_EQ(flashes[0].dcode, flashes[1].dcode);
    const auto traces = items_of(host, kind::trace);
    ASSERT_EQ(traces.size(), 3u);
    // The stroke that is 0.01 inch wide takes the pad's circle instead of a new round.
    EXPECT_EQ(traces[0].dcode, host.apertures[0].number);
    EXPECT_EQ(traces[1].dcode, host.apertures[1].number);
    EXPECT_EQ(traces[2].dcode, host.apertures[1].number);

    // The same dictionary read with millimetre board data: the width
    // converts between the two units, and the host scales it back.
    fake_host mm;
    // The width goes from 0.02 inch to 0.508 in the board's millimetres and back to 0.02. Leaving
    // out one of the two steps would give a width wrong by a factor of 25.4.
    read_ipc(mm, ipc_doc("<DictionaryLineDesc units=\"INCH\"><EntryLineDesc id=\"W\"><LineDesc lineWidth=\"0.02\"/>"
                         "</EntryLineDesc></DictionaryLineDesc>",
                         ipc_layer_with("<Set><Features><Line startX=\"0\" startY=\"0\" endX=\"25.4\" endY=\"0\">"
                                        "<LineDescRef id=\"W\"/></Line></Features></Set>"),
                         "MILLIMETER"));
    ASSERT_EQ(mm.apertures.size(), 1u);
    EXPECT_NEAR(mm.apertures[0].primitives[0].size, 0.02, 1e-12);
    EXPECT_NEAR(mm.items.at(0).points[1].x, 1.0, 1e-12);
}

// One dictionary holds an entry for each rule, and the checks look the apertures up by id, so
// their order does not matter.
TEST(IpcReader, StandardShapesBecomePrimitives) {
    fake_host host;
    read_ipc(host,
             ipc_doc("<DictionaryStandard>"
                     "<EntryStandard id=\"O\"><Oval width=\"0.05\" height=\"0.05\"/></EntryStandard>"
                     "<EntryStandard id=\"OW\"><Oval width=\"0.08\" height=\"0.02\"><Xform rotation=\"90\"/></Oval>"
                     "</EntryStandard>"
                     "<EntryStandard id=\"RR\"><RectRound width=\"0.04\" height=\"0.02\" radius=\"0.005\"/>"
                     "</EntryStandard>"
                     "<EntryStandard id=\"RR2\"><RectRound width=\"0.04\" height=\"0.02\" radius=\"0.005\" "
                     "upperRight=\"true\" lowerLeft=\"TRUE\" upperLeft=\"True\"/></EntryStandard>"
                     "<EntryStandard id=\"R90\"><RectCenter width=\"0.04\" height=\"0.02\"><Xform rotation=\"90\"/>"
                     "</RectCenter></EntryStandard>"
                     "<EntryStandard id=\"R45\"><RectCenter width=\"0.04\" height=\"0.02\"><Xform rotation=\"45\"/>"
                     "</RectCenter></EntryStandard>"
                     "<EntryStandard id=\"K\"><Contour><Polygon><PolyBegin x=\"0\" y=\"0\"/><PolyStepSegment x=\"1\" "
                     "y=\"0\"/><PolyStepSegment x=\"0\" y=\"1\"/></Polygon><Cutout><PolyBegin x=\"0.1\" y=\"0.1\"/>"
                     "<PolyStepSegment x=\"0.2\" y=\"0.1\"/><PolyStepSegment x=\"0.1\" y=\"0.2\"/></Cutout></Contour>"
                     "</EntryStandard></DictionaryStandard>",
                     ""));
    // Seven entries, seven apertures. The assertion also guards the lookups below, which
    // dereference their result without a test for null.
    ASSERT_EQ(host.apertures.size(), 7u);
    const host_primitive& oval = aperture_named(host, "O")->primitives.at(0);
    EXPECT_EQ(oval.type, shape::track);  // equal sides: a zero-length track, a round
    EXPECT_DOUBLE_EQ(oval.size, 0.05);
    EXPECT_EQ(oval.x, oval.x2);
    EXPECT_EQ(oval.y, oval.y2);
    const host_primitive& standing = aperture_named(host, "OW")->primitives.at(0);
    // An oval is a track as wide as its shorter side. Its centre line is the longer side less that
    // width, 0.08 - 0.02 = 0.06, and the turn by 90 degrees stands it upright, so x stays 0.
    EXPECT_DOUBLE_EQ(standing.size, 0.02);
    EXPECT_NEAR(standing.x, 0, 1e-15);
    // The absolute value leaves open which end of the track comes first.
    EXPECT_NEAR(std::abs(standing.y - standing.y2), 0.06, 1e-15);
    EXPECT_EQ(aperture_named(host, "RR")->primitives.at(0).points.size(), 4u);  // no corner rounded
    // A rounded corner gives 90 points, a sharp one gives 1. Three corner flags are set, in three
    // spellings of "true", yet just two corners come out rounded: the case of the flag's text
    // counts. The fourth corner has no flag and stays sharp.
    EXPECT_EQ(aperture_named(host, "RR2")->primitives.at(0).points.size(), 90u + 90u + 1u + 1u);
    const host_primitive& r90 = aperture_named(host, "R90")->primitives.at(0);
    EXPECT_EQ(r90.type, shape::rect);
    // A quarter turn keeps the shape a rectangle and swaps its sides: 0.04 by 0.02 becomes 0.02 by
    // 0.04. Other angles, such as the 45 degrees below, need a polygon.
    EXPECT_DOUBLE_EQ(r90.size, 0.02);
    EXPECT_DOUBLE_EQ(r90.height, 0.04);
    const host_primitive& r45 = aperture_named(host, "R45")->primitives.at(0);
    ASSERT_EQ(r45.type, shape::polygon);
    // Turning (0.02, 0.01) by 45 degrees gives x = (0.02 - 0.01) / sqrt 2 and y = (0.02 + 0.01) /
    // sqrt 2.
    EXPECT_NEAR(r45.points[0].x, 0.01 / std::numbers::sqrt2, 1e-12);  // the corner (0.02, 0.01) turned by 45 degrees
    EXPECT_NEAR(r45.points[0].y, 0.03 / std::numbers::sqrt2, 1e-12);
    const auto& k = aperture_named(host, "K")->primitives;
    ASSERT_EQ(k.size(), 2u);
    // The order carries meaning: the cut-out is a clear shape that erases from what was drawn
    // before it, so the dark outline has to come first.
    EXPECT_TRUE(k[0].dark);
    EXPECT_FALSE(k[1].dark);
}

// A round thermal is built from layers of paint: a dark disc of the outer diameter, a clear disc
// of the inner one, then a clear four-cornered bar for each gap. The dark disc must come first,
// because the clear shapes act on what is already there.
TEST(IpcReader, ThermalIsARingCutBySpokeGaps) {
    fake_host host;
    read_ipc(host, ipc_doc("<DictionaryStandard><EntryStandard id=\"T\"><Thermal shape=\"ROUND\" outerDiameter=\"0.1\" "
                           "innerDiameter=\"0.06\" gap=\"0.01\" spokeStartAngle=\"45\" spokeCount=\"3\"/>"
                           "</EntryStandard><EntryStandard id=\"T4\"><Thermal shape=\"ROUND\" outerDiameter=\"0.1\" "
                           "innerDiameter=\"0.06\" gap=\"0.01\"/></EntryStandard>"
                           "<EntryStandard id=\"TS\"><Thermal shape=\"SQUARE\" outerDiameter=\"0.1\"/></EntryStandard>"
                           "</DictionaryStandard>",
                           ""));
    ASSERT_EQ(host.apertures.size(), 2u);  // the square thermal makes none
    const auto& t = aperture_named(host, "T")->primitives;
    // Two discs and one bar for each of the three spokes.
    ASSERT_EQ(t.size(), 2u + 3u);
    EXPECT_TRUE(t[0].dark);
    EXPECT_DOUBLE_EQ(t[0].size, 0.1);
    EXPECT_FALSE(t[1].dark);
    EXPECT_DOUBLE_EQ(t[1].size, 0.06);
    // Index 2 is the first bar. With three spokes the step is 360 / 3 = 120 degrees, so the bars
    // point to 45, 165 and 285 degrees.
    for (std::size_t i = 2; i < t.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(t[i].dark);
        ASSERT_EQ(t[i].points.size(), 4u);
        // The gap's middle points along its spoke angle and it reaches past the ring.
        const geo_point mid{(t[i].points[1].x + t[i].points[2].x) / 2, (t[i].points[1].y + t[i].points[2].y) / 2};
        // Points 1 and 2 are the outer end of the bar, so their middle gives its direction.
        const double angle = std::atan2(mid.y, mid.x) * 180 / std::numbers::pi;
        // atan2 answers between -180 and 180, so the bar at 285 degrees measures as -75. The
        // difference of -360 is a whole turn, which the remainder reduces to 0.
        EXPECT_NEAR(std::remainder(angle - (45 + 120.0 * static_cast<double>(i - 2)), 360), 0, 1e-9);
        // 0.05 is the outer radius. A bar that ended short of it would leave a sliver of the ring
        // standing across the gap.
        EXPECT_GE(std::hypot(t[i].points[1].x, t[i].points[1].y), 0.05);
        // The bar's width is the gap itself, 0.01 inch.
        EXPECT_NEAR(std::hypot(t[i].points[1].x - t[i].points[2].x, t[i].points[1].y - t[i].points[2].y), 0.01, 1e-12);
    }
    EXPECT_EQ(aperture_named(host, "T4")->primitives.size(), 2u + 4u);  // four gaps unless said
}

// One list of features goes through each way of drawing: a flash for a user primitive, a region
// for a fill, a trace for an outline or an arc. The host must receive them in the order of the
// file.
TEST(IpcReader, FeaturesStrokeFillAndFlash) {
    fake_host host;
    read_ipc(host,
             ipc_doc("<DictionaryFillDesc><EntryFillDesc id=\"S\"><FillDesc fillProperty=\"FILL\"/></EntryFillDesc>"
                     "<EntryFillDesc id=\"H\"><FillDesc fillProperty=\"HOLLOW\"/></EntryFillDesc></DictionaryFillDesc>"
                     "<DictionaryUser><EntryUser id=\"U\"><UserSpecial><Circle diameter=\"0.1\"/>"
                     "<Polyline><PolyBegin x=\"0\" y=\"0\"/><PolyStepSegment x=\"1\" y=\"0\"/>"
                     "<PolyStepSegment x=\"0\" y=\"1\"/><LineDesc lineWidth=\"0.01\"/></Polyline></UserSpecial>"
                     "</EntryUser></DictionaryUser>",
                     ipc_layer_with(
                         "<Set><Features><Location x=\"5\" y=\"6\"/><UserPrimitiveRef id=\"U\"/>"
                         "<Polygon><PolyBegin x=\"0\" y=\"0\"/><PolyStepSegment x=\"1\" y=\"0\"/><PolyStepSegment "
                         "x=\"0\" y=\"1\"/><FillDescRef id=\"S\"/></Polygon>"
                         "<Polygon><PolyBegin x=\"0\" y=\"0\"/><PolyStepSegment x=\"1\" y=\"0\"/><FillDescRef id=\"H\"/>"
                         "</Polygon>"
                         "<Contour><Polygon><PolyBegin x=\"0\" y=\"0\"/><PolyStepSegment x=\"2\" y=\"0\"/>"
                         "<PolyStepSegment x=\"0\" y=\"2\"/></Polygon><Cutout><PolyBegin x=\"0.1\" y=\"0.1\"/>"
                         "<PolyStepSegment x=\"0.5\" y=\"0.1\"/><PolyStepSegment x=\"0.1\" y=\"0.5\"/></Cutout>"
                         "</Contour>"
                         "<Arc startX=\"1\" startY=\"0\" endX=\"0\" endY=\"1\" centerX=\"0\" centerY=\"0\" "
                         "clockwise=\"false\"><LineDesc lineWidth=\"0.02\"/></Arc><Moire/></Features></Set>")));
    const host_aperture* u = aperture_named(host, "U");
    ASSERT_TRUE(u);
    // The polyline in the user entry has two segments but gives three tracks, as its last point is
    // joined to its first.
    ASSERT_EQ(u->primitives.size(), 1u + 3u);  // the circle and the closed triangle's three sides
    EXPECT_EQ(u->primitives[3].type, shape::track);
    EXPECT_DOUBLE_EQ(u->primitives[3].size, 0.01);
    EXPECT_DOUBLE_EQ(u->primitives[3].x2, 0);  // closed back to the first point
    EXPECT_DOUBLE_EQ(u->primitives[3].y2, 0);

    // Five features give six items, since the contour counts twice, once for its outline and once
    // for its cut-out. The Moire element gives none and does not disturb the rest.
    ASSERT_EQ(host.items.size(), 6u);
    EXPECT_EQ(host.items[0].type, kind::flash);
    EXPECT_EQ(host.items[0].dcode, u->number);
    EXPECT_DOUBLE_EQ(host.items[0].x, 5);
    EXPECT_EQ(host.items[1].type, kind::region);  // filled polygon
    EXPECT_EQ(host.items[2].type, kind::trace);   // hollow polygon: its outline
    EXPECT_EQ(host.items[3].type, kind::region);  // the contour: dark outline, clear cut-out
    EXPECT_TRUE(host.items[3].dark);
    EXPECT_EQ(host.items[4].type, kind::region);
    EXPECT_FALSE(host.items[4].dark);
    EXPECT_EQ(host.items[5].type, kind::trace);   // the arc of radius 1 inch within 1e-4 inch
    // At radius 1 a chord may span 2 * acos(1 - 1e-4), about 0.02828 radians. A quarter turn of
    // 1.5708 needs 55.5 such steps, so 56, which have 57 points. The start and end points of the
    // arc stand before and after them.
    EXPECT_EQ(host.items[5].points.size(), 1u + 57u + 1u);
}

// A pad mirrored by its Xform is turned, then mirrored: through slot 20
// with the mirror code; a host without slot 20 gets a shape that is the
// same mirrored turned the other way, and any other shape unmirrored, with
// a line of the read's output.
TEST(IpcReader, MirroredPadsTurnThenMirror) {
    // "S" is a plain rectangle and equals its own mirror image. "A" has one rounded corner, so its
    // mirror image is a different shape. The two take different ways on a host that cannot mirror.
    const std::string dictionary =
        "<DictionaryStandard units=\"INCH\"><EntryStandard id=\"S\"><RectCenter width=\"0.02\" height=\"0.01\"/>"
        "</EntryStandard><EntryStandard id=\"A\"><RectRound width=\"0.02\" height=\"0.01\" radius=\"0.004\" "
        "upperRight=\"true\"/></EntryStandard></DictionaryStandard>";
    // The third pad is turned but not mirrored: it must come out the same on both hosts.
    const std::string layer = ipc_layer_with(ipc_pad("S", 1, 2, "<Xform rotation=\"30\" mirror=\"true\"/>") +
                                             ipc_pad("A", 3, 2, "<Xform rotation=\"30\" mirror=\"true\"/>") +
                                             ipc_pad("A", 5, 2, "<Xform rotation=\"30\"/>"));
    struct row {
        bool slot20;
        double angles[3];
        bool mirror_codes[3];
        bool reported;
    };
    // Turning by 30 degrees and then mirroring equals mirroring first and then turning by -30. For
    // "S" the mirroring changes nothing, so 360 - 30 = 330 draws it exactly. "A" keeps its 30
    // degrees and is reported. The empty braces set all three mirror codes to false.
    const row rows[] = {{true, {30, 30, 30}, {true, true, false}, false}, {false, {330, 30, 30}, {}, true}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.slot20 ? "slot 20" : "slot 8");
        fake_host host;
        reader_callbacks c = host.callbacks();
        // A null entry in the table is how a host says that it lacks the slot. The table is a
        // local copy, made anew for each row.
        if (!r.slot20) c.add_flash_ex = nullptr;
        // The capture has to start before the read and be finished before the text is searched.
        dova::platform::output_capture capture;
        ASSERT_EQ(dova::ipc::ipc_read_text(ipc_doc(dictionary, layer), c, host.work(), "board.xml"), 1);
        const std::string said = capture.finish();
        const std::vector<host_item> pads = items_of(host, kind::flash);
        ASSERT_EQ(pads.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(pads[k].angle, r.angles[k], 1e-12) << k;
            EXPECT_EQ(pads[k].contour, r.mirror_codes[k]) << k;
            EXPECT_EQ(pads[k].slot, r.slot20 ? slot_add_flash_ex : slot_add_flash) << k;
        }
        // Compares two truths, so the line must be there without slot 20 and must be absent with
        // it.
        EXPECT_EQ(said.find("ipcimport: mirrored pad shape placed unmirrored at 3, 2") != std::string::npos, r.reported)
            << said;
        // The pad at (1, 2) is drawn exactly on both hosts, so neither may report it.
        EXPECT_EQ(said.find("at 1, 2"), std::string::npos) << said;
    }
}

// A host without slot 21 takes mirrored parts unmirrored on one mirrored
// copy per package, each pin pad at -x and mirrored once more: with the
// mirror code of slot 20 when the host has it; else a shape that is the
// same mirrored turned the other way, and any other shape in its own
// orientation, which the read says.
TEST(IpcReader, MirroredPartsOfAHostWithoutTheMirrorFlagShareOneMirroredPackage) {
    const std::string dictionary =
        "<DictionaryStandard units=\"INCH\"><EntryStandard id=\"S\"><RectCenter width=\"0.02\" height=\"0.01\"/>"
        "</EntryStandard><EntryStandard id=\"A\"><RectRound width=\"0.02\" height=\"0.01\" radius=\"0.004\" "
        "upperRight=\"true\"/></EntryStandard></DictionaryStandard>";
    // Pin 1 is turned and has the symmetric shape, pin 2 has the one-cornered shape. U1 is not
    // mirrored, while U2 and U3 are, which makes it visible whether the mirrored copy is made once
    // or per part.
    const std::string step =
        "<Layer name=\"L\"/><Step name=\"s\"><Package name=\"P\">"
        "<Pin number=\"1\"><Xform rotation=\"30\"/><Location x=\"0.1\" y=\"0.2\"/><StandardPrimitiveRef id=\"S\"/></Pin>"
        "<Pin number=\"2\"><Location x=\"-0.1\" y=\"0\"/><StandardPrimitiveRef id=\"A\"/></Pin></Package>"
        "<Component refDes=\"U1\" packageRef=\"P\" layerRef=\"L\"><Location x=\"1\" y=\"1\"/></Component>"
        "<Component refDes=\"U2\" packageRef=\"P\" layerRef=\"L\"><Xform mirror=\"true\"/><Location x=\"2\" y=\"1\"/>"
        "</Component>"
        "<Component refDes=\"U3\" packageRef=\"P\" layerRef=\"L\"><Xform mirror=\"true\"/><Location x=\"3\" y=\"1\"/>"
        "</Component></Step>";
    for (const bool slot20 : {true, false}) {
        SCOPED_TRACE(slot20 ? "slot 20" : "slot 8");
        fake_host host;
        reader_callbacks c = host.callbacks();
        // Slot 21 is missing in both runs; the loop varies slot 20 alone, which decides how the
        // pads of the copy are mirrored.
        c.add_part_ex = nullptr;
        if (!slot20) c.add_flash_ex = nullptr;
        dova::platform::output_capture capture;
        ASSERT_EQ(dova::ipc::ipc_read_text(ipc_doc(dictionary, step), c, host.work(), "board.xml"), 1);
        const std::string said = capture.finish();

        // The package itself and one mirrored copy, although two parts need it.
        ASSERT_EQ(host.packages.size(), 2u);
        ASSERT_EQ(host.parts.size(), 3u);
        EXPECT_EQ(host.parts[0].package, 0);
        EXPECT_EQ(host.parts[1].package, 1);
        EXPECT_EQ(host.parts[2].package, 1);
        // The mirroring sits in the copy's geometry. A flag set as well would turn the part back
        // to its unmirrored form.
        for (const host_part& p : host.parts) EXPECT_EQ(p.mirror, 0);
        std::vector<host_item> copy;
        // Goes by the copy's own pin layers, so the pads come in pin order and those of the
        // original package stay out.
        for (const int layer : host.packages[1].pins)
            for (const host_item& it : host.items)
                if (it.layer == layer && it.type == kind::flash) copy.push_back(it);
        ASSERT_EQ(copy.size(), 2u);
        // Pin 1 moves from (0.1, 0.2) to (-0.1, 0.2) and pin 2 from -0.1 to 0.1: x changes sign, y
        // stays.
        EXPECT_NEAR(copy[0].x, -0.1, 1e-12);
        EXPECT_NEAR(copy[0].y, 0.2, 1e-12);
        EXPECT_NEAR(copy[1].x, 0.1, 1e-12);
        EXPECT_NEAR(copy[1].angle, 0, 1e-12);
        const std::string unmirrored = "ipcimport: pin 2 of package P: pad shape placed unmirrored";
        if (slot20) {
            // With the mirror code the host does the mirroring, so pin 1 keeps the angle of the
            // file.
            EXPECT_NEAR(copy[0].angle, 30, 1e-12);
            EXPECT_TRUE(copy[0].contour && copy[1].contour);
            EXPECT_EQ(said.find(unmirrored), std::string::npos) << said;
        } else {
            EXPECT_NEAR(copy[0].angle, 330, 1e-12);  // the rectangle turned back
            EXPECT_NE(said.find(unmirrored), std::string::npos) << said;
        }
        // Pin 1 is exact either way, by the mirror code or by the angle of 330 degrees, so it is
        // not reported.
        EXPECT_EQ(said.find("ipcimport: pin 1 of package P"), std::string::npos) << said;
    }

    // A host with slot 21 gets the flag and no copy.
    fake_host full;
    ASSERT_EQ(dova::ipc::ipc_read_text(ipc_doc(dictionary, step), full.callbacks(), full.work(), "board.xml"), 1);
    EXPECT_EQ(full.packages.size(), 1u);
    EXPECT_EQ(full.parts.at(1).mirror, 1);
}

// A refused text must return 0 and leave the host untouched. The layer list is a good witness,
// because an accepted document opens "Profile" even when it holds nothing else.
TEST(IpcReader, NotAnIpcDocumentCallsNothing) {
    struct row { const char* name; std::string text; };
    const row rows[] = {
        {"empty", ""},
        {"not XML", "Gerber G04*"},
        {"not well formed", "<IPC-2581><Content></IPC-2581>"},
        {"other root", "<?xml version=\"1.0\"?><ODB><Content/></ODB>"},
        {"root name in other case", "<ipc-2581/>"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new host per row, so that a layer opened by one text cannot be blamed on the next.
        fake_host host;
        EXPECT_EQ(read_ipc(host, r.text), 0);
        EXPECT_TRUE(host.layers.empty());
    }
    fake_host host;
    // A file that cannot be opened ends like a text that is refused: 0, and no layer.
    EXPECT_EQ(dova::ipc::ipc_read_file("/no/such/file.xml", host.callbacks(), host.work()), 0);
    EXPECT_TRUE(host.layers.empty());
    EXPECT_EQ(read_ipc(host, "\xEF\xBB\xBF<IPC-2581/>"), 1);  // a byte order mark is fine
    // An empty root is still a valid document: it reads as 1 and gives the "Profile" layer alone.
    EXPECT_EQ(host.layers.size(), 1u);
}

TEST(IpcFlatten, CurvesKeepEveryChordWithinTheTolerance) {
    // Each row: the arc from `from` to `to` about the origin (radius r), the
    // tolerance, and the points expected (the begin point, then the arc's
    // steps + 1): as few equal steps as keep each chord within the
    // tolerance, one per degree at most, one per quarter turn at least.
    struct row { const char* name; ipc_vertex from, to; double tolerance; std::size_t points; double turn; };
    // The two zeros are the centre, the first flag marks the vertex as the end of a curve, and the
    // second gives its direction. The curve starts at the vertex before it.
    const auto curve = [](double x, double y, bool cw) { return ipc_vertex{x, y, 0, 0, true, cw}; };
    const double r = 1;
    // At tolerance 1e-4 and radius 1 a step spans at most about 0.02828 radians. A full turn of
    // 6.2832 thus takes 223 steps and three quarters take 167. Tolerance 1e-9 would ask for some
    // 70,000 steps and is held at 360; tolerance 10 would allow a single one and is held at 4.
    const row rows[] = {
        {"full turn counter-clockwise, 1e-4", {r, 0}, curve(r, 0, false), 1e-4, 2 + 223, 360},
        {"full turn clockwise from angle 0", {r, 0}, curve(r, 0, true), 1e-4, 2 + 223, -360},
        {"full turn clockwise from 90", {0, r}, curve(0, r, true), 1e-4, 2 + 223, -360},
        {"quarter counter-clockwise", {r, 0}, curve(0, r, false), 1e-4, 2 + 56, 90},
        {"three quarters clockwise", {r, 0}, curve(0, r, true), 1e-4, 2 + 167, -270},
        {"coarse: a step per quarter at least", {r, 0}, curve(r, 0, false), 10, 2 + 4, 360},
        {"fine: a step per degree at most", {r, 0}, curve(r, 0, false), 1e-9, 2 + 360, 360},
        {"no tolerance: a step per degree", {r, 0}, curve(0, r, false), 0, 2 + 91, 90},
    };
    for (const row& t : rows) {
        SCOPED_TRACE(t.name);
        const ipc_vertex v[] = {t.from, t.to};
        const std::vector<geo_point> pts = ipc_flatten_vertices(v, t.tolerance);
        // Must stop the row on failure: the loop and the checks on the last point need the points
        // to be there.
        ASSERT_EQ(pts.size(), t.points);
        double turned = 0;
        for (std::size_t i = 1; i < pts.size(); ++i) {
            EXPECT_NEAR(std::hypot(pts[i].x, pts[i].y), r, 1e-12);
            // The remainder brings the difference into the range from -pi to pi, so a step across
            // the jump of atan2 at 180 degrees does not count as nearly a full turn. The sign of
            // the step keeps the direction.
            const double step = std::remainder(std::atan2(pts[i].y, pts[i].x) - std::atan2(pts[i - 1].y, pts[i - 1].x),
                                               2 * std::numbers::pi);
            // The chord's distance from the arc: the sagitta of its step.
            if (i > 1 && t.tolerance >= 1e-6 && t.tolerance < r) {
                // For the full turn a step is 2 * pi / 223 = 0.02818, and 1 - cos(0.01409) is
                // about 9.9e-5, just below 1e-4. The condition above leaves out the rows where a
                // limit on the step count decides instead of the tolerance.
                EXPECT_LE(r * (1 - std::cos(step / 2)), t.tolerance);
            }
            EXPECT_LE(std::abs(step) * 180 / std::numbers::pi, 90.0 + 1e-9);
            turned += step * 180 / std::numbers::pi;
        }
        // A full turn ends where it began, so the points at its ends cannot tell it from no turn,
        // nor one direction from the other. The signed sum can.
        EXPECT_NEAR(turned, t.turn, 1e-6);
        EXPECT_NEAR(pts.back().x, t.to.x, 1e-12);
        EXPECT_NEAR(pts.back().y, t.to.y, 1e-12);
    }
    // Numbers beyond what a double can subtract give no points.
    const ipc_vertex wild[] = {{-1e308, 0}, {1e308, 0, -1e308, 0, true, false}};
    // The point left is the begin point. 1e308 less the centre's -1e308 is 2e308, past the largest
    // double, so the curve itself adds nothing.
    EXPECT_EQ(ipc_flatten_vertices(wild, 1e-4).size(), 1u);
}

}  // namespace

namespace {

// The longest number at the start of the text counts and the rest is ignored: "7abc" is 7 and
// "0x10" is 0. Text with no number at its start, a value past the double range, and nan or inf all
// give the caller's fallback.
TEST(IpcXml, NumbersReadAsTheFileWritesThem) {
    struct row { const char* text; double value; };
    const row rows[] = {
        {"1.5", 1.5}, {" 2.25", 2.25}, {"+3", 3}, {"-0.5e1", -5}, {"7abc", 7},
        {"abc", -1}, {"", -1}, {"+-1", -1}, {"1e999", -1}, {"nan", -1}, {"inf", -1}, {"0x10", 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        TiXmlElement e("Location");
        e.SetAttribute("x", r.text);
        // The fallback of -1 is not the value of any row that holds a number, so the two outcomes
        // cannot be confused. Exact comparison works because the expected values are all exact in
        // binary.
        EXPECT_EQ(dova::ipc::attr_double(e, "x", -1), r.value);
    }
    TiXmlElement e("Location");
    EXPECT_EQ(dova::ipc::attr_double(e, "x", -1), -1);  // missing
}

}  // namespace

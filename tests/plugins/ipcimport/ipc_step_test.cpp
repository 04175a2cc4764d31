// Steps: the board profile, packages with their pins and placed components,
// through the recording host.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_host.h"
#include "ipc_package.h"
#include "ipc_test_util.h"

namespace {

using namespace dova::test;
using kind = host_item::kind;

// Builds small IPC XML documents as strings, reads them with read_ipc into a fake_host, and checks
// what that host recorded: items, layers, packages, parts and apertures. The string helpers nest,
// so a pin goes into a package, and packages, components or a profile go into the step of
// board_with. The tests use a fresh host for each document and compare by index, so the order of
// elements in the text is part of what is tested. One test skips the documents and calls the pin
// number parser directly.
const std::string round_pad =
    "<DictionaryStandard units=\"INCH\"><EntryStandard id=\"P\"><Circle diameter=\"0.02\"/></EntryStandard>"
    "</DictionaryStandard>";

// Layers "F.Cu" (top) and "B.Cu" (bottom), then a step holding body.
std::string board_with(const std::string& body) {
    // The layer names given here are what a component's layerRef is matched against, so renaming
    // one changes which side the parts in the tests land on.
    return ipc_doc(round_pad,
                   "<Layer name=\"F.Cu\" side=\"TOP\"/><Layer name=\"B.Cu\" side=\"BOTTOM\"/>"
                   "<Step name=\"s\">" +
                       body + "</Step>");
}

// The attributes are passed as raw XML text so that a test can leave out number or name, or give
// either as empty. A pad id missing from the dictionary, such as "NONE", makes a pin without a
// usable pad.
std::string pin(const std::string& attrs, double x = 0, double y = 0, const std::string& pad = "P") {
    return "<Pin " + attrs + "><Location x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
           "\"/><StandardPrimitiveRef id=\"" + pad + "\"/></Pin>";
}

// An empty name here still writes name="", which is not the same as leaving the attribute out; the
// nameless package in the skipping test is therefore written by hand.
std::string package(const std::string& name, const std::string& pins = pin("number=\"1\"")) {
    return "<Package name=\"" + name + "\">" + pins + "</Package>";
}

// The xform text goes in front of the Location and may hold several Xform elements, which the
// repeated mirror case relies on.
std::string component(const std::string& ref, const std::string& pkg, const std::string& layer,
                      const std::string& xform = "", double x = 1, double y = 2) {
    return "<Component refDes=\"" + ref + "\" packageRef=\"" + pkg + "\" layerRef=\"" + layer + "\">" + xform +
           "<Location x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/></Component>";
}

// The pin sub-layers of package p: (number, label) in the order made.
std::vector<std::pair<int32_t, std::string>> pins_of(const fake_host& host, int p) {
    std::vector<std::pair<int32_t, std::string>> out;
    // The entries in pins are indices into the host's one layer list, not pin numbers. A package
    // index out of range throws from at() and fails the test.
    for (int i : host.packages.at(p).pins) out.emplace_back(host.layers[i].pin, host.layers[i].name);
    return out;
}

TEST(IpcStep, ProfileOutlinesWithoutAnAperture) {
    // One begin point and three segments give the four points checked below; the point at index 2
    // is (4, 3).
    const std::string square = "<PolyBegin x=\"0\" y=\"0\"/><PolyStepSegment x=\"4\" y=\"0\"/>"
                               "<PolyStepSegment x=\"4\" y=\"3\"/><PolyStepSegment x=\"0\" y=\"0\"/>";
    const std::string hole = "<PolyBegin x=\"1\" y=\"1\"/><PolyStepSegment x=\"2\" y=\"1\"/>";
    fake_host host;
    read_ipc(host, board_with("<Profile><Polygon>" + square + "</Polygon><Cutout>" + hole + "</Cutout><Cutout>" +
                              hole + "</Cutout><Cutout><PolyBegin x=\"9\" y=\"9\"/></Cutout></Profile>"));
    // The outline and the two usable cut-outs make three traces. Stopping here on a wrong count
    // keeps items[0] below from being read when it does not exist.
    ASSERT_EQ(host.count(kind::trace), 3);  // a cut-out of one point draws nothing
    for (const host_item& t : host.items) {
        EXPECT_EQ(t.dcode, 0);
        EXPECT_EQ(host.layers.at(t.layer).name, "Profile");
    }
    EXPECT_EQ(host.items[0].points.size(), 4u);
    EXPECT_DOUBLE_EQ(host.items[0].points[2].y, 3);
}

TEST(IpcStep, ComponentsOnTheirPackagesAndSides) {
    struct row {
        const char* name;
        std::string layer, xform;
        double angle;
        int32_t mirror, side;
    };
    // The turn is reversed only when a part is both mirrored and on the bottom: 360 - 90 = 270,
    // 360 - 30 = 330 and 360 - 45 = 315. With just one of the two, the angle stays as written. The
    // case of the mirror value does not matter, but that of BOTTOM does.
    const row rows[] = {
        {"mirrored bottom turns the other way", "B.Cu", "<Xform rotation=\"90\" mirror=\"true\"/>", 270, 1, 1},
        {"mirrored top keeps its angle", "F.Cu", "<Xform rotation=\"90\" mirror=\"TRUE\"/>", 90, 1, 0},
        {"bottom without mirror keeps it", "B.Cu", "<Xform rotation=\"90\"/>", 90, 0, 1},
        {"layerRef BOTTOM counts as bottom", "BOTTOM", "<Xform rotation=\"30\" mirror=\"true\"/>", 330, 1, 1},
        {"Bottom names no bottom layer: top", "Bottom", "<Xform rotation=\"30\" mirror=\"true\"/>", 30, 1, 0},
        {"a mirror once set stays set", "B.Cu", "<Xform mirror=\"true\"/><Xform rotation=\"45\" mirror=\"false\"/>",
         315, 1, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        fake_host host;
        read_ipc(host, board_with(package("PK") + component("U1", "PK", r.layer, r.xform, 1.5, -2)));
        ASSERT_EQ(host.parts.size(), 1u);
        const host_part& p = host.parts[0];
        EXPECT_EQ(p.slot, 21);
        EXPECT_EQ(p.name, "U1");
        EXPECT_EQ(p.text1, "U1");
        EXPECT_EQ(p.text2, "U1");
        EXPECT_EQ(p.value, 0);
        EXPECT_EQ(p.package, 0);
        EXPECT_DOUBLE_EQ(p.x, 1.5);
        EXPECT_DOUBLE_EQ(p.y, -2);
        EXPECT_DOUBLE_EQ(p.angle, r.angle);
        EXPECT_EQ(p.mirror, r.mirror);
        EXPECT_EQ(p.side, r.side);
    }
}

TEST(IpcStep, ComponentsThatCannotBePlacedAreSkipped) {
    fake_host host;
    // EARLY comes before its package and is dropped, so a package has to be read before the
    // components that use it. The others fail on an empty, unknown or absent packageRef, or on an
    // absent refDes.
    read_ipc(host, board_with(component("EARLY", "PK", "F.Cu") + package("PK") + package("PK") +
                              "<Package>" + pin("number=\"1\"") + "</Package>" +
                              component("NOPKG", "", "F.Cu") + component("OTHER", "QQ", "F.Cu") +
                              "<Component packageRef=\"PK\"/><Component refDes=\"X\"/>" +
                              component("LATE", "PK", "F.Cu") +
                              component("TURN", "PK", "F.Cu", "<Xform rotation=\"ninety\"/>")));
    // Every named Package adds a host package; the first of a name is used.
    ASSERT_EQ(host.packages.size(), 2u);
    EXPECT_EQ(host.packages[0].name, "PK");
    EXPECT_EQ(host.packages[1].name, "PK");
    // An unreadable turn cannot be placed: that part is skipped too.
    ASSERT_EQ(host.parts.size(), 1u);
    EXPECT_EQ(host.parts[0].name, "LATE");
    EXPECT_EQ(host.parts[0].package, 0);
    // The nameless package's pin never reached the host.
    EXPECT_EQ(host.count(kind::flash), 2);
}

TEST(IpcStep, PinsNumberedAndLabelled) {
    fake_host host;
    // In QFN the largest number is 7, from "07", so PAD0, EP and "0" become 8, 9 and 10 in file
    // order. "0" is handled as a name because pin numbers start at 1. The pin with both texts
    // empty gets no sub-layer and no flash.
    read_ipc(host, board_with(package("FIVE", pin("number=\"5\"") + pin("number=\"5\" name=\"VCC\"")) +
                              package("BGA", pin("number=\"A1\"") + pin("number=\"A2\"") + pin("number=\"B1\"") +
                                                 pin("number=\"B2\"")) +
                              package("QFN", pin("number=\"PAD0\"") + pin("number=\"1\"") +
                                                 pin("name=\"EP\"") + pin("number=\"0\"") +
                                                 pin("number=\"07\"") + pin("number=\"\" name=\"\"") +
                                                 pin("number=\"2\""))));
    ASSERT_EQ(host.packages.size(), 3u);
    // Pin 5 is labelled "5", then by its name: the host renames its one sub-layer.
    EXPECT_EQ(pins_of(host, 0), (std::vector<std::pair<int32_t, std::string>>{{5, "VCC"}}));
    // A BGA's pins each get a sub-layer, numbered in file order.
    EXPECT_EQ(pins_of(host, 1), (std::vector<std::pair<int32_t, std::string>>{{1, "A1"}, {2, "A2"}, {3, "B1"}, {4, "B2"}}));
    // Named pins are numbered on from the largest number of the whole
    // package, so PAD0 does not take the sub-layer of pin 1 that follows it.
    EXPECT_EQ(pins_of(host, 2), (std::vector<std::pair<int32_t, std::string>>{
                                    {8, "PAD0"}, {1, "1"}, {9, "EP"}, {10, "0"}, {7, "07"}, {2, "2"}}));
    // Every pin with a pad is flashed on its own sub-layer with the host's aperture.
    EXPECT_EQ(host.count(kind::flash), 2 + 4 + 6);
    for (const host_item& f : host.items) {
        EXPECT_EQ(f.dcode, host.apertures.at(0).number);
        EXPECT_GE(host.layers.at(f.layer).package, 0);
    }
}

TEST(IpcStep, PinPadsWhereTheyAreAndWithTheHostsNumber) {
    fake_host host;
    // Makes the host hand out an aperture number of its own, so the flash has the expected dcode
    // only if the reader uses the number it got back.
    host.renumber_from = 300;
    // Pin 3 asks for P as a user primitive, but P is defined only in the standard dictionary, so
    // it finds no pad, just like pin 2 with "NONE".
    read_ipc(host, board_with(package("PK", "<Pin number=\"1\"><Xform rotation=\"45\" mirror=\"true\"/>"
                                            "<Location x=\"0.5\" y=\"-0.25\"/><StandardPrimitiveRef id=\"P\"/></Pin>" +
                                                pin("number=\"2\"", 1, 0, "NONE") +
                                                "<Pin number=\"3\"><UserPrimitiveRef id=\"P\"/></Pin>")));
    // Pins whose pad names no entry keep their sub-layer and place nothing.
    ASSERT_EQ(pins_of(host, 0).size(), 3u);
    ASSERT_EQ(host.count(kind::flash), 1);
    const host_item& f = host.items[0];
    EXPECT_EQ(f.dcode, 300);
    EXPECT_DOUBLE_EQ(f.x, 0.5);
    EXPECT_DOUBLE_EQ(f.y, -0.25);
    EXPECT_DOUBLE_EQ(f.angle, 45);
    EXPECT_TRUE(f.contour);  // the mirror code of slot 20: turned, then mirrored
    EXPECT_EQ(host.layers.at(f.layer).pin, 1);
}

TEST(IpcStep, MillimetrePackagesAndPartsAreScaledByTheHost) {
    fake_host host;
    // The pad dictionary keeps its own INCH units while the step is in millimetres. Recorded
    // positions are in inches: 25.4 gives 1, -50.8 gives -2, and the pin at 2.54 gives 0.1.
    read_ipc(host, ipc_doc(round_pad, "<Layer name=\"F.Cu\"/><Step name=\"s\">" + package("PK", pin("number=\"1\"", 2.54)) +
                                          component("R1", "PK", "F.Cu", "", 25.4, -50.8) + "</Step>",
                           "MILLIMETER"));
    ASSERT_EQ(host.parts.size(), 1u);
    EXPECT_NEAR(host.parts[0].x, 1, 1e-12);
    EXPECT_NEAR(host.parts[0].y, -2, 1e-12);
    ASSERT_EQ(host.count(kind::flash), 1);
    EXPECT_NEAR(host.items[0].x, 0.1, 1e-12);
}

TEST(IpcStep, PinNumberText) {
    struct row {
        const char* text;
        std::optional<int32_t> number;
    };
    // A pin number is digits only, from 1 to 2147483647, with leading zeros allowed. Signs,
    // spaces, fractions and letters give no number, and neither does a value too large for 64
    // bits, so a long run of digits must not wrap round into the valid range.
    const row rows[] = {{"1", 1},          {"0042", 42},          {"2147483647", 2147483647},
                        {"2147483648", {}}, {"0", {}},            {"-1", {}},
                        {"+1", {}},         {"1.5", {}},          {" 1", {}},
                        {"1 ", {}},         {"A1", {}},           {"", {}},
                        {"99999999999999999999", {}}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(dova::ipc::ipc_pin_number(r.text), r.number);
    }
}

TEST(IpcStep, PinNumbersDoNotRunPastInt32) {
    fake_host host;
    // The largest number is already the int32 maximum, so A and B have no next number to take.
    // They get no sub-layer, rather than one with a wrapped negative number.
    read_ipc(host, board_with(package("PK", pin("number=\"2147483647\"") + pin("number=\"A\"") + pin("number=\"B\""))));
    EXPECT_EQ(pins_of(host, 0), (std::vector<std::pair<int32_t, std::string>>{{2147483647, "2147483647"}}));
}

}  // namespace

// Hostile IPC-2581 files: each reads as nothing or as the sound part of
// it, quickly, without touching memory it should not.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fake_host.h"
#include "fs/fs.h"
#include "ipc_context.h"
#include "ipc_document.h"
#include "ipc_test_util.h"
#include "process/output_capture.h"
#include "test_support.h"

namespace {

using namespace dova;
using test::fake_host;
using test::read_ipc;

std::string repeated(const std::string& s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

TEST(IpcHostile, DeepNestingIsRefusedBeforeParsing) {
    fake_host host;
    EXPECT_EQ(read_ipc(host, "<IPC-2581>" + repeated("<LayerDesc>", 1'000'000)), 0);
    EXPECT_EQ(read_ipc(host, "<IPC-2581><Ecad><CadData>" + repeated("<LayerDesc>", 1'000'000) +
                                 repeated("</LayerDesc>", 1'000'000) + "</CadData></Ecad></IPC-2581>"),
              0);
    EXPECT_TRUE(host.layers.empty());
    // Nesting within the limit is walked to its bottom.
    EXPECT_EQ(read_ipc(host, "<IPC-2581><Ecad><CadData>" + repeated("<LayerDesc>", 200) + "<Layer name=\"deep\"/>" +
                                 repeated("</LayerDesc>", 200) + "</CadData></Ecad></IPC-2581>"),
              1);
    ASSERT_EQ(host.layers.size(), 2u);
    EXPECT_EQ(host.layers[1].name, "deep");
}

TEST(IpcHostile, EntitiesAreNeverExpanded) {
    std::string dtd = "<!DOCTYPE IPC-2581 [<!ENTITY l0 \"lol\">";
    for (int i = 1; i < 10; ++i) {
        dtd += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) dtd += "&l" + std::to_string(i - 1) + ";";
        dtd += "\">";
    }
    dtd += "]>";
    fake_host host;
    EXPECT_EQ(read_ipc(host, "<?xml version=\"1.0\"?>" + dtd + "<IPC-2581><Ecad><CadData><Layer name=\"&l9;\"/>"
                                                             "</CadData></Ecad></IPC-2581>"),
              0);  // the parser does not take an internal subset at all
    EXPECT_EQ(read_ipc(host, "<IPC-2581><Ecad><CadData><Layer name=\"&l9;&amp;\"/></CadData></Ecad></IPC-2581>"), 1);
    ASSERT_EQ(host.layers.size(), 2u);
    EXPECT_EQ(host.layers[1].name, "l9;&");  // the parser drops the '&' of a name it does not know
}

TEST(IpcHostile, AHundredMegabyteAttribute) {
    const auto folder = test::make_test_folder();
    const auto path = folder.path() / "big.xml";
    ASSERT_TRUE(platform::save_file_atomically(
        path, "<IPC-2581><Ecad><CadData><Layer name=\"" + std::string(100u << 20, 'A') +
                  "\"/><Layer name=\"L\"/><Step><LayerFeature layerRef=\"L\"><Set><Features><Line startX=\"" +
                  std::string(1000, '9') + "\" endX=\"1\"/></Features></Set></LayerFeature></Step></CadData></Ecad>"
                  "</IPC-2581>"));
    fake_host host;
    EXPECT_EQ(ipc::ipc_read_file(platform::gbk_from_path(path), host.callbacks(), host.work()), 1);
    ASSERT_EQ(host.layers.size(), 3u);
    EXPECT_EQ(host.layers[1].name.size(), ipc::ipc_host_text_max);  // the name handed over is cut
    EXPECT_TRUE(host.items.empty());  // a number past the double range cannot be placed: the line is skipped
}

TEST(IpcHostile, AMillionEmptyFeatures) {
    fake_host host;
    EXPECT_EQ(read_ipc(host, test::ipc_doc("", test::ipc_layer_with("<Set>" + repeated("<Features/>", 1'000'000) +
                                                                      "</Set>"))),
              1);
    EXPECT_TRUE(host.items.empty());
}

TEST(IpcHostile, CurvesWithNumbersBeyondReach) {
    const std::string curves[] = {
        "<PolyStepCurve x=\"nan\" y=\"NAN\" centerX=\"nan\" centerY=\"0\"/>",
        "<PolyStepCurve x=\"1e300\" y=\"-1e300\" centerX=\"-1e300\" centerY=\"1e300\"/>",
        "<PolyStepCurve x=\"1e308\" y=\"0\" centerX=\"-1.7e308\" centerY=\"0\"/>",
        "<PolyStepCurve x=\"inf\" y=\"1e999\" centerX=\"0\" centerY=\"0\"/>",
    };
    for (const std::string& curve : curves) {
        SCOPED_TRACE(curve);
        fake_host host;
        EXPECT_EQ(read_ipc(host, test::ipc_doc("", test::ipc_layer_with(
                                                       "<Set><Features><Polyline><PolyBegin x=\"0\" y=\"0\"/>" +
                                                       curve + "<LineDesc lineWidth=\"0.01\"/></Polyline></Features>"
                                                               "</Set>"))),
                  1);
        for (const auto& item : host.items)
            for (const geo_point& p : item.points) {
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
            }
        EXPECT_LE(host.items.size(), 1u);
    }
}

}  // namespace

namespace {

// A fault anywhere in the text, however late, refuses the whole file before
// the host hears of any of it: the file is read element by element, and a
// host told "failed" must not be left holding half a board.
TEST(IpcHostile, AFaultLateInTheFileRefusesItBeforeAnyCallback) {
    const std::string line = "<Line startX=\"0\" startY=\"0\" endX=\"1\" endY=\"1\"><LineDesc lineWidth=\"0.01\"/></Line>";
    const auto board = [&](const std::string& last_set, const std::string& after_root = "") {
        return "<IPC-2581><Content/><Ecad><CadData><Layer name=\"L\"/><Step name=\"s\"><LayerFeature layerRef=\"L\">"
               "<Set><Features>" + repeated(line, 1000) + "</Features></Set>" + last_set +
               "</LayerFeature></Step></CadData></Ecad></IPC-2581>" + after_root;
    };
    fake_host sound;
    ASSERT_EQ(read_ipc(sound, board("<Set><Features>" + line + "</Features></Set>")), 1);
    EXPECT_EQ(sound.items.size(), 1001u);

    const std::string whole = board("<Set><Features>" + line + "</Features></Set>");
    const std::string cut_short = whole.substr(0, whole.size() - 100);
    struct row { const char* name; std::string text; };
    const row rows[] = {
        {"end tag of another name in a leaf", board("<Set><Features><Line></Lines></Features></Set>")},
        {"end tag of another name in a container", board("<Set><Features>" + line + "</Feature></Set>")},
        {"same attribute twice in a container", board("<Set a=\"1\" a=\"2\"><Features>" + line + "</Features></Set>")},
        {"same attribute twice in a leaf", board("<Set><Features><Line startX=\"1\" startX=\"2\"/></Features></Set>")},
        {"character reference that is no number", board("<Set><Features><Line startX=\"&#1a;\"/></Features></Set>")},
        {"an element after the root that is not closed", board("", "<Extra><a/>")},
        {"cut short in the last set", cut_short},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        fake_host host;
        EXPECT_EQ(read_ipc(host, r.text), 0);
        EXPECT_TRUE(host.layers.empty());
        EXPECT_TRUE(host.items.empty());
        EXPECT_TRUE(host.apertures.empty());
    }
}

}  // namespace

namespace {

// The line (from 1) of the first occurrence of what in text.
std::size_t line_of(const std::string& text, const std::string& what) {
    const std::size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// An element holding a coordinate or turn that cannot be placed (no
// number, not finite, beyond a million inches) is skipped with a line that
// names the file, the line the value stands on and the element's path; the
// read goes on, and every sound element arrives. A flash after a Location
// that cannot be placed is not put at the last good one.
TEST(IpcHostile, ValuesThatCannotBePlacedAreReportedAndTheReadGoesOn) {
    const std::string content =
        "<DictionaryStandard units=\"INCH\"><EntryStandard id=\"R\"><Circle diameter=\"0.05\"/></EntryStandard>"
        "</DictionaryStandard>";
    const std::string cad_data =
        "<Layer name=\"L\"/><Step name=\"s\">\n"
        "<Package name=\"P\">\n<Pin number=\"1\"><Location x=\"0\" y=\"0\"/><StandardPrimitiveRef id=\"R\"/></Pin>\n"
        "<Pin number=\"2\"><Location x=\"zz\" y=\"0\"/><StandardPrimitiveRef id=\"R\"/></Pin>\n</Package>\n"
        "<Component refDes=\"U1\" packageRef=\"P\" layerRef=\"L\"><Location x=\"1\" y=\"1\"/></Component>\n"
        "<Component refDes=\"U2\" packageRef=\"P\" layerRef=\"L\">\n<Xform rotation=\"1e999\"/><Location x=\"1\" y=\"1\"/>"
        "</Component>\n"
        "<LayerFeature layerRef=\"L\"><Set><Features>\n"
        "<Line startX=\"0\" startY=\"0\" endX=\"1\" endY=\"0\"/>\n"
        "<Line startX=\"abc\" startY=\"0\" endX=\"1\" endY=\"0\"/>\n"
        "<Arc startX=\"1\" startY=\"0\" endX=\"1\" endY=\"0\" centerX=\"1e400\" centerY=\"0\"/>\n"
        "<Contour><Polygon><PolyBegin x=\"0\" y=\"0\"/>\n<PolyStepSegment x=\"2e6\" y=\"0\"/>"
        "<PolyStepSegment x=\"0\" y=\"1\"/></Polygon></Contour>\n"
        "<Location x=\"nan\" y=\"0\"/>\n<StandardPrimitiveRef id=\"R\"/>\n"
        "<Location x=\"3\" y=\"4\"/>\n<StandardPrimitiveRef id=\"R\"/>\n"
        "<UserSpecial><Line startX=\"0\" startY=\"0\" endX=\"-inf\" endY=\"0\"/></UserSpecial>\n"
        "</Features></Set>\n"
        "<Set><Pad><Location x=\"1\" y=\"2e7\"/><StandardPrimitiveRef id=\"R\"/></Pad></Set>\n"
        "<Set><Pad><Location x=\"5\" y=\"6\"/><StandardPrimitiveRef id=\"R\"/></Pad></Set>\n"
        "</LayerFeature></Step>";
    const std::string text = test::ipc_doc(content, cad_data);

    fake_host host;
    platform::output_capture capture;
    const int32_t result = ipc::ipc_read_text(text, host.callbacks(), host.work(), "board.xml");
    const std::string said = capture.finish();
    ASSERT_EQ(result, 1);

    // What arrived: the sound line, the flash at (3, 4), the pad at (5, 6),
    // pin 1 and part U1.
    EXPECT_EQ(host.count(test::host_item::kind::trace), 1);
    EXPECT_EQ(host.regions_begun, 0);
    std::vector<std::pair<double, double>> board_flashes;
    int pin_flashes = 0;
    for (const auto& item : host.items) {
        if (item.type != test::host_item::kind::flash) continue;
        if (host.layers.at(static_cast<std::size_t>(item.layer)).package >= 0) ++pin_flashes;
        else board_flashes.emplace_back(item.x, item.y);
    }
    EXPECT_EQ(board_flashes, (std::vector<std::pair<double, double>>{{3, 4}, {5, 6}}));
    EXPECT_EQ(pin_flashes, 1);
    ASSERT_EQ(host.parts.size(), 1u);
    EXPECT_EQ(host.parts[0].name, "U1");

    const std::string features = "Step[@name='s']/LayerFeature[@layerRef='L']/Set";
    struct row {
        const char* marker;  // the value's text in the file
        std::string path, value, skipped;
    };
    const row rows[] = {
        {"x=\"zz\"", "Step[@name='s']/Package[@name='P']/Pin/Location", "x=\"zz\"", "Pin"},
        {"rotation=\"1e999\"", "Step[@name='s']/Component/Xform", "rotation=\"1e999\"", "Component"},
        {"startX=\"abc\"", features + "/Features/Line", "startX=\"abc\"", "Line"},
        {"centerX=\"1e400\"", features + "/Features/Arc", "centerX=\"1e400\"", "Arc"},
        {"x=\"2e6\"", features + "/Features/Contour/Polygon/PolyStepSegment", "x=\"2e6\"", "Contour"},
        {"x=\"nan\"", features + "/Features/Location", "x=\"nan\"", "Location"},
        {"endX=\"-inf\"", features + "/Features/UserSpecial/Line", "endX=\"-inf\"", "Line"},
        {"y=\"2e7\"", features + "/Pad/Location", "y=\"2e7\"", "Pad"},
    };
    std::vector<std::string> expected;
    for (const row& r : rows)
        expected.push_back("ipcimport: board.xml:" + std::to_string(line_of(text, r.marker)) + ": " + r.path + ": " +
                           r.value + " cannot be placed, " + r.skipped + " skipped");
    std::vector<std::string> reported;
    std::istringstream lines(said);
    for (std::string l; std::getline(lines, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (l.rfind("ipcimport:", 0) == 0) reported.push_back(l);
    }
    EXPECT_EQ(reported, expected);
    // The report follows what the read prints on its way, its pad lines:
    // the window keeps the last of what a read says.
    ASSERT_NE(said.rfind("PAD "), std::string::npos);
    EXPECT_GT(said.find("ipcimport:"), said.rfind("PAD "));
}

// Past a hundred, the elements that cannot be placed are counted in one
// last line instead of one line each.
TEST(IpcHostile, ManyValuesThatCannotBePlacedEndInOneCount) {
    fake_host host;
    platform::output_capture capture;
    const int32_t result = ipc::ipc_read_text(
        test::ipc_doc("", test::ipc_layer_with("<Set><Features>" +
                                               repeated("<Line startX=\"x\" startY=\"0\" endX=\"1\" endY=\"0\"/>", 250) +
                                               "</Features></Set>")),
        host.callbacks(), host.work(), "many.xml");
    const std::string said = capture.finish();
    ASSERT_EQ(result, 1);
    EXPECT_TRUE(host.items.empty());
    std::size_t each = 0;
    for (std::size_t at = said.find("cannot be placed, Line skipped"); at != std::string::npos;
         at = said.find("cannot be placed, Line skipped", at + 1))
        ++each;
    EXPECT_EQ(each, 100u);
    EXPECT_NE(said.find("ipcimport: many.xml: 150 more elements with values that cannot be placed skipped"),
              std::string::npos);
}

}  // namespace

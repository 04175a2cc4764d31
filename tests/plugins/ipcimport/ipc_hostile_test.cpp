// Hostile IPC-2581 files: each reads as nothing or as the sound part of
// it, quickly, without touching memory it should not.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "fake_host.h"
#include "fs/fs.h"
#include "ipc_context.h"
#include "ipc_document.h"
#include "ipc_test_util.h"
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
    ASSERT_EQ(host.items.size(), 1u);
    EXPECT_EQ(host.items[0].points[0].x, 0);  // a number past the double range reads as its default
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

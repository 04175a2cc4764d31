// cadimport.so through the run-time binding the host uses: the read, the
// passes at other scales and the end of the import, on the recording host.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dxf_test_files.h"
#include "dynlib/dynlib.h"
#include "fake_host.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace dova;
using test::host_item;

// The five entry points the tests call through, filled by load_and_bind in SetUp. They start as
// null so that TearDown can tell whether "_AB_end" was bound.
struct cad_entries {
    reader_identify_fn aa = nullptr;
    reader_read_narrow_fn ab = nullptr;
    reader_register_cad_fn ac = nullptr;
    reader_read_again_fn ab_add = nullptr;
    reader_read_end_fn ab_end = nullptr;
};

// A text DXF: header variables, LAYER entries and entities, each given as
// their groups ("9\n$INSUNITS\n70\n4\n").
std::string drawing(std::string_view header, std::string_view layers, std::string_view entities) {
    // Each argument must end with a line break, because the next section's text follows it
    // directly. An empty header or layer list leaves its whole section out, which is how a test
    // gets a drawing with neither $INSUNITS nor $MEASUREMENT.
    std::string s;
    if (!header.empty()) s += "0\nSECTION\n2\nHEADER\n" + std::string(header) + "0\nENDSEC\n";
    if (!layers.empty()) s += "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n" + std::string(layers) + "0\nENDTAB\n0\nENDSEC\n";
    return s + dxf::test::entities_dxf(entities);
}

// Runs from (25.4, 50.8) to the origin, so a drawing in millimetres sends (1, 2) and one in inches
// sends the numbers unchanged. It is a complete entity with no section around it, so tests can
// join two copies.
constexpr char line_mm[] = "0\nLINE\n8\nL\n10\n25.4\n20\n50.8\n11\n0\n21\n0\n";

// Binds the plug-in for each test and gives it the recording host's callbacks. TearDown ends the
// import while the host still exists, and lib is declared first so that it is destroyed last.
class CadEntries : public ::testing::Test {
protected:
    void SetUp() override {
        const platform::entry_binding table[] = {
            platform::bind_slot("_AA", e.aa), platform::bind_slot("_AB", e.ab), platform::bind_slot("_AC", e.ac),
            platform::bind_slot("_AB_add", e.ab_add), platform::bind_slot("_AB_end", e.ab_end)};
        ASSERT_EQ(platform::load_and_bind(lib, "cadimport.so", table), platform::bind_ok) << lib.error();
        register_callbacks(host.callbacks());
    }
    void TearDown() override {
        // TearDown also runs when the ASSERT in SetUp failed, and then this pointer may still be
        // null.
        if (e.ab_end) e.ab_end();
    }

    void register_callbacks(const reader_callbacks& c) {
        // The slots go by position, so their order must match reader_register_cad_fn. A later call
        // replaces the set given in SetUp, which the test with missing slots relies on.
        e.ac(c.open_layer, c.begin_aperture, c.aperture_circle, c.aperture_rect, c.aperture_polygon, c.aperture_track,
             c.end_aperture, c.add_flash, c.add_trace, c.add_region, c.add_arc, c.add_text, c.add_polyline,
             c.add_arc_region, c.add_arc_trace);
    }

    std::string write(const std::string& name, std::string_view bytes) {
        const fs::path p = folder.path() / name;
        // A name may hold a folder, as "drawings.dxf/board" does, and the folder must exist before
        // the file is written.
        fs::create_directories(p.parent_path());
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(platform::save_file_atomically(p, bytes));
        return p.string();
    }

    int32_t read(const std::string& path) {
        int32_t option = 0;
        char host_folder[] = "/nowhere";
        return e.ab(path.c_str(), host.work(), &option, host_folder);
    }

    // Clears what the host recorded but not the drawing the plug-in keeps, so that item 0 and
    // layer 0 belong to the next pass.
    void forget_host_records() {
        host.items.clear();
        host.layers.clear();
        host.apertures.clear();
    }

    // The one trace of a LINE pass: its two points.
    void expect_line(double x, double y) {
        // A failed ASSERT leaves this helper alone; the calling test goes on.
        ASSERT_EQ(host.items.size(), 1u);
        const host_item& it = host.items[0];
        EXPECT_EQ(it.type, host_item::kind::trace);
        EXPECT_TRUE(it.dark);
        ASSERT_EQ(it.points.size(), 2u);
        EXPECT_NEAR(it.points[0].x, x, 1e-12);
        EXPECT_NEAR(it.points[0].y, y, 1e-12);
        EXPECT_EQ(it.points[1].x, 0.0);
        const test::host_aperture* a = host.aperture(it.dcode);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->name, "Round");
        EXPECT_EQ(a->primitives.at(0).size, 0.0);
    }

    platform::dynamic_library lib;
    cad_entries e;
    test::fake_host host;
    platform::temp_folder folder = test::make_test_folder();
};

TEST_F(CadEntries, OffersTheFiveEntriesAndNoIdentification) {
    EXPECT_EQ(lib.symbol("_RBK_NW1"), nullptr);  // the host would hand a table without slot 13
    EXPECT_EQ(lib.symbol("_AC_ex2"), nullptr);
    char id[reader_id_text_max] = "untouched";
    // The preset text would reveal any write to the buffer, even that of an empty string.
    e.aa(id);
    EXPECT_STREQ(id, "untouched");
}

TEST_F(CadEntries, TheUnitRuleDecidesMillimetres) {
    struct row {
        const char* name;
        const char* header;
        double scale;
    };
    // $INSUNITS decides when it is present: the second row stays unscaled although $MEASUREMENT is
    // 1. With neither variable the drawing counts as millimetres, so 25.4 arrives as 1. The last
    // three rows leave the numbers as they are.
    const row rows[] = {
        {"INSUNITS 4", "9\n$INSUNITS\n70\n4\n", 1 / 25.4},
        {"INSUNITS 1 with MEASUREMENT 1", "9\n$INSUNITS\n70\n1\n9\n$MEASUREMENT\n70\n1\n", 1.0},
        {"neither", "", 1 / 25.4},
        {"MEASUREMENT 0", "9\n$MEASUREMENT\n70\n0\n", 1.0},
        {"INSUNITS 0", "9\n$INSUNITS\n70\n0\n", 1.0},
        {"INSUNITS 6", "9\n$INSUNITS\n70\n6\n", 1.0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        forget_host_records();
        EXPECT_EQ(read(write("units.dxf", drawing(r.header, "", line_mm))), 1);
        expect_line(25.4 * r.scale, 50.8 * r.scale);
        // Drops the kept drawing. Otherwise the next row's read would add its line to this one and
        // send two, where expect_line wants exactly one.
        e.ab_end();
    }
}

TEST_F(CadEntries, FileKindByTheNamesExtension) {
    const std::string body = drawing("", "", line_mm);
    // The mixed case shows that the extension is matched without regard to case.
    EXPECT_EQ(read(write("board.Dxf", body)), 1);
    EXPECT_EQ(host.items.size(), 1u);

    struct row {
        const char* name;
        const char* file;
        const char* message_before;
    };
    const row rows[] = {
        {"text file", "board.txt", "file extension can be dxf or dwg\n"},
        {"DWG drawings are not read", "board.dwg", ""},
        {"a dot in a folder name is no extension", "drawings.dxf/board", "file extension can be dxf or dwg\n"},
        {"no such file", "missing/board.dxf", ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string path = (folder.path() / r.file).string();
        // The "missing" row is left unwritten, so its read fails on a file that is not there.
        if (std::string(r.file).rfind("missing", 0) != 0) path = write(r.file, body);
        testing::internal::CaptureStdout();
        EXPECT_EQ(read(path), 0);
        // The whole output is compared: a wrong extension gets its own message first, while the
        // .dwg and the missing file get the error line alone.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), r.message_before + ("Error reading file " + path + "\n"));
    }
    EXPECT_EQ(host.items.size(), 1u);  // nothing emitted by the failed reads
}

TEST_F(CadEntries, PassesWithoutADrawingCallNothing) {
    EXPECT_EQ(e.ab_add(host.work(), 2.0), 1);
    EXPECT_EQ(read(write("a.dxf", drawing("", "", line_mm))), 1);
    EXPECT_EQ(e.ab_end(), 1);
    // Removes what the read sent, so that the empty lists below speak for the pass after the end
    // alone.
    forget_host_records();
    EXPECT_EQ(e.ab_add(host.work(), 2.0), 1);
    EXPECT_TRUE(host.items.empty());
    EXPECT_TRUE(host.layers.empty());
    EXPECT_TRUE(host.apertures.empty());
}

TEST_F(CadEntries, APassUsesTheScalesMagnitudeAndOpensItsLayersAnew) {
    ASSERT_EQ(read(write("mm.dxf", drawing("9\n$INSUNITS\n70\n4\n", "", line_mm))), 1);
    for (const double scale : {2.0, -2.0}) {
        SCOPED_TRACE(scale);
        forget_host_records();
        EXPECT_EQ(e.ab_add(host.work(), scale), 1);
        // The scale comes on top of the unit rule: 25.4 mm is 1 inch, times 2 gives 2, and -2
        // gives the same because the sign is dropped.
        expect_line(2.0, 4.0);
        ASSERT_EQ(host.layers.size(), 1u);
        EXPECT_EQ(host.layers[0].name, "L");
    }
}

TEST_F(CadEntries, ASecondReadAddsToTheKeptDrawing) {
    ASSERT_EQ(read(write("a.dxf", drawing("9\n$INSUNITS\n70\n1\n", "", "0\nLINE\n8\nA\n10\n1\n20\n1\n11\n0\n21\n0\n"))), 1);
    ASSERT_EQ(read(write("b.dxf", drawing("9\n$INSUNITS\n70\n1\n", "", "0\nLINE\n8\nB\n10\n2\n20\n2\n11\n0\n21\n0\n"))), 1);
    // A read sends the whole kept drawing and not just the new file, so the second read repeats A
    // and opens its layer again.
    ASSERT_EQ(host.items.size(), 3u);  // A, then A and B
    EXPECT_EQ(host.items[1].points[0].x, 1.0);
    EXPECT_EQ(host.items[2].points[0].x, 2.0);
    ASSERT_EQ(host.layers.size(), 3u);
    EXPECT_EQ(host.layers[1].name, "A");
    EXPECT_EQ(host.layers[2].name, "B");
}

// Layers open in the order of their first use by an entity. OFF is hidden by its negative colour
// (group 62) and not by its flags, since ON has the same group 70 value. NEW has no table entry
// and is still opened.
TEST_F(CadEntries, LayersOfTheDrawing) {
    const std::string layers =
        "0\nLAYER\n2\nOFF\n70\n1\n62\n-7\n"
        "0\nLAYER\n2\nON\n70\n1\n62\n7\n"
        "0\nLAYER\n2\n\xE9\xA1\xB6\xE5\xB1\x82\n70\n0\n62\n1\n";
    std::string entities;
    // The last name is split into two literals because a "1" right after \xB9 would be read as
    // part of the hex escape.
    for (const char* l : {"OFF", "ON", "\xE9\xA1\xB6\xE5\xB1\x82", "\xE9\xA1\xB6\xE5\xB1\x82", "NEW", "OFF",
                          "\xE2\x82\xB9" "1"})
        entities += "0\nLINE\n8\n" + std::string(l) + "\n10\n1\n20\n1\n11\n0\n21\n0\n";
    ASSERT_EQ(read(write("layers.dxf", drawing("9\n$ACADVER\n1\nAC1021\n9\n$INSUNITS\n70\n1\n", layers, entities))), 1);
    ASSERT_EQ(host.layers.size(), 4u);
    EXPECT_EQ(host.layers[0].name, "ON");
    EXPECT_EQ(host.layers[1].name, "\xB6\xA5\xB2\xE3");
    EXPECT_EQ(host.layers[2].name, "NEW");
    EXPECT_EQ(host.layers[3].name, "?1");  // a character code page 936 lacks is one "?"
    // Seven lines less the two on OFF. Items 1 and 2 are the two lines that share one layer.
    ASSERT_EQ(host.items.size(), 5u);
    EXPECT_EQ(host.items[1].layer, host.items[2].layer);
    EXPECT_EQ(host.count(host_item::kind::polyline), 0);
}

TEST_F(CadEntries, ACodePage1252DegreeSignArrivesInCodePage936) {
    const std::string header = "9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_1252\n9\n$INSUNITS\n70\n1\n";
    ASSERT_EQ(read(write("deg.dxf", drawing(header, "", "0\nLINE\n8\nA\xB0\n10\n1\n20\n1\n11\n0\n21\n0\n"))), 1);
    ASSERT_EQ(host.layers.size(), 1u);
    // The single byte B0, read by the code page named in the header, becomes the two bytes A1 E3.
    EXPECT_EQ(host.layers[0].name, "A\xA1\xE3");
}

TEST_F(CadEntries, ARefusedLayerGetsNoEntityAndIsAskedAgainNextPass) {
    host.refuse_layers = true;
    // A refusal does not fail the read: it answers 1 and the two lines are left out of this pass.
    ASSERT_EQ(read(write("a.dxf", drawing("9\n$INSUNITS\n70\n1\n", "", std::string(line_mm) + line_mm))), 1);
    EXPECT_TRUE(host.items.empty());
    host.refuse_layers = false;
    EXPECT_EQ(e.ab_add(host.work(), 1.0), 1);
    EXPECT_EQ(host.layers.size(), 1u);
    EXPECT_EQ(host.items.size(), 2u);
}

TEST_F(CadEntries, WhatAFailedReadStoredStaysUntilTheEnd) {
    // Cut after the first LINE: the reader delivers it, then fails.
    const std::string whole = drawing("9\n$INSUNITS\n70\n1\n", "", std::string(line_mm) + line_mm);
    // Finds the second "0\nLINE" and keeps its first four characters, so the file ends in "0\nLI",
    // in the middle of the entity's name.
    const std::string cut = whole.substr(0, whole.find("0\nLINE", whole.find("0\nLINE") + 1) + 4);
    testing::internal::CaptureStdout();
    EXPECT_EQ(read(write("cut.dxf", cut)), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Error reading file "), std::string::npos);
    EXPECT_TRUE(host.items.empty());
    // The failed read sent nothing, but its first LINE was stored, so this pass sends it.
    EXPECT_EQ(e.ab_add(host.work(), 1.0), 1);
    EXPECT_EQ(host.items.size(), 1u);
}

// 32767 x 32767 placements of a block would take hours: the pass stops at
// its entity limit, and the read and every later pass report it.
TEST_F(CadEntries, AHostileInsertArrayEndsInSecondsWithResult0) {
    // The block holds a POINT, which sends nothing to the host, so it is the count of entities
    // that ends the pass. The array has 1,073,676,289 cells against a limit of 20,000,000.
    const std::string blocks =
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n70\n0\n10\n0\n20\n0\n"
        "0\nPOINT\n8\nP\n10\n1\n20\n1\n0\nENDBLK\n0\nENDSEC\n";
    const std::string insert = "0\nINSERT\n8\nI\n2\nB\n10\n0\n20\n0\n70\n32767\n71\n32767\n44\n1\n45\n1\n";
    const std::string body = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n1\n0\nENDSEC\n" + blocks +
                             dxf::test::entities_dxf(insert + line_mm);
    testing::internal::CaptureStdout();
    EXPECT_EQ(read(write("array.dxf", body)), 0);
    EXPECT_EQ(e.ab_add(host.work(), 1.0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "DXF: emission stopped after 20000000 entities\nDXF: emission stopped after 20000000 entities\n");
    EXPECT_TRUE(host.items.empty());  // the line after the insert is never reached
}

TEST_F(CadEntries, SlotsTheHostDidNotGiveAreNeverCalled) {
    reader_callbacks c = host.callbacks();
    c.add_trace = nullptr;
    c.begin_aperture = nullptr;
    register_callbacks(c);
    EXPECT_EQ(read(write("a.dxf", drawing("", "", line_mm))), 1);
    EXPECT_TRUE(host.items.empty());
    // Now even open_layer is missing, and the pass over the kept drawing still answers 1.
    register_callbacks(reader_callbacks{});
    EXPECT_EQ(e.ab_add(host.work(), 1.0), 1);
}

}  // namespace

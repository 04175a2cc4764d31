// The kept drawing: the unit rule, the layer lookup that opens host layers,
// and names and texts in code page 936.

#include <gtest/gtest.h>

#include "cad_text.h"
#include "dx_drawing.h"
#include "fake_host.h"
#include "unit_rule.h"

namespace dova::cad {
namespace {

// Group code 70 marks an integer value in DXF, so the number goes into the integer field.
dxf::dxf_header_variable int_var(const char* name, int64_t v) {
    dxf::dxf_header_variable h;
    h.name = name;
    h.code = 70;
    h.integer = v;
    return h;
}

// $INSUNITS decides whenever it is present, wherever it stands in the list and even when it is 0;
// of the values here, 4 alone means millimetres. $MEASUREMENT counts when $INSUNITS is absent, and
// there 1 means millimetres. With neither, the drawing is taken as millimetres.
TEST(CadUnits, TheUnitRule) {
    struct row {
        const char* name;
        std::vector<dxf::dxf_header_variable> vars;
        bool millimetres;
    };
    const row rows[] = {
        {"INSUNITS 4", {int_var("$INSUNITS", 4)}, true},
        {"INSUNITS 1 beats MEASUREMENT 1", {int_var("$MEASUREMENT", 1), int_var("$INSUNITS", 1)}, false},
        {"neither", {}, true},
        {"MEASUREMENT 0", {int_var("$MEASUREMENT", 0)}, false},
        {"MEASUREMENT 1", {int_var("$MEASUREMENT", 1)}, true},
        {"MEASUREMENT 2", {int_var("$MEASUREMENT", 2)}, false},
        {"INSUNITS 0", {int_var("$INSUNITS", 0), int_var("$MEASUREMENT", 1)}, false},
        {"INSUNITS 6 (metres)", {int_var("$INSUNITS", 6)}, false},
        {"INSUNITS 4 beats MEASUREMENT 0", {int_var("$INSUNITS", 4), int_var("$MEASUREMENT", 0)}, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        dxf::dxf_header h;
        h.variables = r.vars;
        EXPECT_EQ(drawing_in_millimetres(h), r.millimetres);
        // The factor is 1 / 25.4, from millimetres to inches, so 25.4 becomes 1. Drawings not in
        // millimetres keep their numbers, including the one in metres.
        EXPECT_EQ(drawing_unit_scale(h), r.millimetres ? 0.03937007874015748 : 1.0);
    }
}

// A character without a code page entry becomes one question mark, however many UTF-8 bytes it
// had: three in one row, four in another. The literals are split because a hex escape takes in
// each hex digit that follows, so \xB6 directly before 1 would be read as one longer escape.
TEST(CadText, Utf8ToCodePage936) {
    struct row {
        const char* name;
        std::string in;
        std::string out;
    };
    const row rows[] = {
        {"two bytes", "ab", "ab"},
        {"empty", "", ""},
        {"Chinese and a digit", "\xE9\xA1\xB6" "1", "\xB6\xA5" "1"},
        {"top layer", "\xE9\xA1\xB6\xE5\xB1\x82", "\xB6\xA5\xB2\xE3"},
        {"degree sign, two UTF-8 bytes", "\xC2\xB0", "\xA1\xE3"},
        {"a character the code page lacks, then text", "\xE2\x82\xB9" "1", "?1"},
        {"four-byte character", "a\xF0\x9F\x98\x80" "b", "a?b"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(utf8_to_cp936_string(r.in), r.out);
    }
}

// In the first row the braces go, \f is dropped up to its semicolon, %%c becomes the two bytes A6
// B5, and 10 stays. Texts of up to two bytes skip code handling, so "a\" keeps the backslash that
// "ab\" loses.
TEST(CadText, DrawingCodesResolvedForTheHost) {
    struct row {
        const char* name;
        std::string in;
        std::string out;
    };
    const row rows[] = {
        {"format code, braces and diameter", "{\\fArial|b0;%%c10}", "\xA6\xB5" "10"},
        {"paragraph", "A\\Pb", "A\rb"},
        {"other escapes stay", "\\~x", "\\~x"},
        {"degree alone", "%%d", "\xA1\xE3"},
        {"plus-minus in braces, upper case", "{%%P}0.1", "\xA1\xC0" "0.1"},
        {"over- and underline switches", "%%o1%%U2", "-1_2"},
        {"two bytes stay", "ab", "ab"},
        {"two bytes with a backslash stay", "a\\", "a\\"},
        {"a last backslash is dropped", "ab\\", "ab"},
        {"two backslashes are both kept", "a\\\\b", "a\\\\b"},
        {"width code dropped up to its semicolon", "\\W0.8;AB", "AB"},
        {"MTEXT in braces", "{\\fArial;A}", "A"},
        // U+4E57: its second code page 936 byte is a backslash.
        {"character ending in 0x5C", "\xE4\xB9\x97", "\x81\x5C"},
        {"character ending in 0x5C before P", "\xE4\xB9\x97P", "\x81\x5C" "P"},
        {"character ending in 0x5C in codes", "{\\fSimSun;\xE4\xB9\x97%%d}", "\x81\x5C\xA1\xE3"},
        {"Chinese and a digit", "\xE9\xA1\xB6" "1", "\xB6\xA5" "1"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(dxf_text_to_host(r.in), r.out);
    }
}

dxf::dxf_layer layer(const char* name, int32_t flags, int32_t colour) {
    dxf::dxf_layer l;
    l.name = name;
    l.flags = flags;
    l.colour = colour;
    return l;
}

// Each test gets a fresh host and drawing. host must stay declared before open, whose initialiser
// uses it, and before drawing, so that the host outlives the drawing that holds its context.
class CadLayers : public ::testing::Test {
protected:
    CadLayers() { drawing.host_context = host.work(); }
    test::fake_host host;
    host_open_layer_fn open = host.callbacks().open_layer;
    dx_drawing drawing;
};

TEST_F(CadLayers, OneHostLayerPerNameAndPassInCodePage936) {
    drawing.add_layer(layer("\xE9\xA1\xB6\xE5\xB1\x82", 0, 7));
    void* first = drawing.host_layer_for("\xE9\xA1\xB6\xE5\xB1\x82", open);
    ASSERT_NE(first, nullptr);
    // Repeated lookups must return the remembered handle without opening another host layer.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(drawing.host_layer_for("\xE9\xA1\xB6\xE5\xB1\x82", open), first);
    ASSERT_EQ(host.layers.size(), 1u);
    EXPECT_EQ(host.layers[0].name, "\xB6\xA5\xB2\xE3");
    EXPECT_EQ(host.layers[0].kind, 0);
    // The stored name keeps the file's text.
    EXPECT_EQ(drawing.layers()[0].layer.name, "\xE9\xA1\xB6\xE5\xB1\x82");

    // Drops the host handles but keeps the layer table, so the next lookup finds the same entry
    // and asks the host again.
    drawing.forget_host_layers();
    EXPECT_NE(drawing.host_layer_for("\xE9\xA1\xB6\xE5\xB1\x82", open), nullptr);
    EXPECT_EQ(host.layers.size(), 2u);  // the next pass opens it anew
}

// A negative colour means switched off. A layer is skipped when its flags are 1 and its colour is
// negative; either one alone does not suffice, and flags 3 with a negative colour is still
// imported. For a skipped layer the lookup returns null, which callers must accept as a normal
// answer.
TEST_F(CadLayers, FrozenAndSwitchedOffLayersAreNotImported) {
    struct row {
        const char* name;
        int32_t flags;
        int32_t colour;
        bool imported;
    };
    const row rows[] = {
        {"F1_OFF", 1, -7, false},
        {"F1_ON", 1, 7, true},
        {"F3_OFF", 3, -7, true},
        {"F0_OFF", 0, -7, true},
    };
    for (const row& r : rows) drawing.add_layer(layer(r.name, r.flags, r.colour));
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(drawing.host_layer_for(r.name, open) != nullptr, r.imported);
    }
    // Three of the four rows reach the host; the skipped layer is not opened there at all.
    EXPECT_EQ(host.layers.size(), 3u);
}

// A lookup can change the drawing: an unknown name is appended to the table with colour 7 and line
// type CONTINUOUS, then opened. References into layers() should not be held across a lookup.
TEST_F(CadLayers, NameMissingFromTheTableOpensALayer) {
    drawing.add_layer(layer("A", 0, 7));
    void* b = drawing.host_layer_for("B", open);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(host.layers.back().name, "B");
    ASSERT_EQ(drawing.layers().size(), 2u);
    EXPECT_EQ(drawing.layers()[1].layer.colour, 7);
    EXPECT_EQ(drawing.layers()[1].layer.line_type, "CONTINUOUS");
    EXPECT_EQ(drawing.host_layer_for("B", open), b);
    EXPECT_NE(drawing.host_layer_for("b", open), b);  // case matters
    EXPECT_EQ(drawing.layers().size(), 3u);
    EXPECT_NE(drawing.host_layer_for("", open), nullptr);  // the empty name too
}

TEST_F(CadLayers, NamesCompareAsZeroTerminatedTexts) {
    drawing.add_layer(layer("A", 0, 7));
    void* a = drawing.host_layer_for("A", open);
    // The length 6 is given explicitly, since a view built from the literal alone would end at the
    // zero byte. The lookup compares up to that byte and finds "A".
    EXPECT_EQ(drawing.host_layer_for(std::string_view("A\0junk", 6), open), a);
    EXPECT_EQ(host.layers.size(), 1u);
}

// A null answer from the host is not remembered, so a later lookup can still succeed.
TEST_F(CadLayers, ARefusedLayerIsAskedAgain) {
    drawing.add_layer(layer("A", 0, 7));
    host.refuse_layers = true;
    EXPECT_EQ(drawing.host_layer_for("A", open), nullptr);
    host.refuse_layers = false;
    EXPECT_NE(drawing.host_layer_for("A", open), nullptr);
    EXPECT_EQ(host.layers.size(), 1u);
}

TEST_F(CadLayers, WithoutTheSlotNoLayerIsOpened) {
    EXPECT_EQ(drawing.host_layer_for("A", nullptr), nullptr);
}

// Blocks of the same name are both added, and the search returns the first, with flags 1. That
// value also shows that add_block stores a copy, because b is changed afterwards.
TEST_F(CadLayers, FindBlockIsExactAndTakesTheFirst) {
    dxf::dxf_block b;
    b.name = "FIG";
    b.flags = 1;
    drawing.add_block(b);
    b.flags = 2;
    drawing.add_block(b);
    ASSERT_NE(drawing.find_block("FIG"), nullptr);
    EXPECT_EQ(drawing.find_block("FIG")->block.flags, 1);
    EXPECT_EQ(drawing.find_block("fig"), nullptr);
    EXPECT_EQ(drawing.find_block("FI"), nullptr);
    // Unlike the layer lookup, the full length counts here: four bytes with a trailing zero do not
    // match the three of "FIG".
    EXPECT_EQ(drawing.find_block(std::string_view("FIG\0", 4)), nullptr);
}

}  // namespace
}  // namespace dova::cad

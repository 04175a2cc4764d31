/*
 * Feeds the readers overlong lines, NUL bytes, huge numbers and degenerate arcs, and checks what
 * they keep. The read_all helper gives the same bytes to each reader in turn, so one text can
 * carry records of several formats and a reader must pass over those of the others. Tests that
 * need values and not just counts call a reader directly. The time limits are not asserted: a
 * reader that went quadratic would show as a run that hardly ends.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "odb_components.h"
#include "odb_eda_data.h"
#include "odb_matrix.h"
#include "odb_profile.h"
#include "odb_step.h"
#include "odb_tokenizer.h"
#include "test_support.h"

namespace dova::odb {
namespace {

// What every reader made of the input, in counts.
struct outcome {
    std::size_t steps = 0, layers = 0, repeats = 0, vertices = 0, components = 0, packages = 0, words = 0;
};

outcome read_all(std::string_view bytes) {
    outcome out;
    {
        std::vector<odb_step_entry> steps;
        std::vector<odb_matrix_layer> layers;
        std::vector<std::string> drills;
        // Reading uses a line reader up, so each block below makes a new one over the same bytes.
        auto lines = odb_line_reader::from_bytes(bytes);
        parse_matrix(lines, steps, layers, drills);
        out.steps = steps.size();
        out.layers = layers.size();
    }
    {
        odb_step_entry entry;
        auto lines = odb_line_reader::from_bytes(bytes);
        parse_step_header(lines, entry);
        out.repeats = entry.step_repeats.size();
    }
    {
        std::vector<contour_vertex> outline;
        auto lines = odb_line_reader::from_bytes(bytes);
        read_profile(lines, outline);
        out.vertices = outline.size();
    }
    {
        odb_component_set set;
        auto lines = odb_line_reader::from_bytes(bytes);
        // Side 0 fills the top list, which is why the top alone is counted.
        odb_read_components(0, lines, set);
        out.components = set.top.size();
    }
    {
        std::vector<odb_package> table;
        auto lines = odb_line_reader::from_bytes(bytes);
        odb_read_eda_data(lines, table);
        out.packages = table.size();
    }
    {
        odb_line_words words;
        auto lines = odb_line_reader::from_bytes(bytes);
        std::string_view line;
        while (lines.next(line)) out.words += split_line_words(words, line) ? words.real_count() : 0;
    }
    return out;
}

// Appends whole pieces until at least bytes are reached, so the result can run over by up to one
// byte less than a piece: 100 MiB of the 7-byte "OS 1 2 " comes out 6 bytes longer. The piece must
// not be empty, or the loop would not end.
std::string repeated(std::string_view piece, std::size_t bytes) {
    std::string out;
    out.reserve(bytes + piece.size());
    while (out.size() < bytes) out += piece;
    return out;
}

TEST(OdbHostile, HundredMegabyteLineWithoutLineEnd) {
    const std::string line = repeated("OS 1 2 ", std::size_t{100} << 20);
    // The short records come first and must survive. The huge line has to vanish whole: were its
    // beginning kept, its "OS 1 2" would add a second vertex.
    const outcome o = read_all("OB 0 0 I\nPKG P\nCMP 0 1 2 0 N A B\n" + line);
    EXPECT_EQ(o.vertices, 1u);
    EXPECT_EQ(o.packages, 1u);
    EXPECT_EQ(o.components, 1u);

    const auto folder = test::make_test_folder();
    {
        // The inner block closes the stream, so the bytes are written out before the reader opens
        // the file. The good record sits between two overlong lines, so the reader must find the
        // next line start after a skip.
        std::ofstream out(folder.path() / "profile", std::ios::binary);
        out << line << "\nOB 1 1\n" << line;
    }
    std::vector<contour_vertex> outline;
    read_profile(folder.path() / "profile", outline);
    EXPECT_EQ(outline.size(), 1u);
}

TEST(OdbHostile, LongLinesOfManyWordsReadInLinearTime) {
    // Leaves room for the overshoot and the prefix: at most max - 8 + 3 bytes of words, plus 4 for
    // "CMP ", is max - 1, so the line is split into words and not skipped as overlong.
    const std::string words = repeated("K=V ", odb_line_reader::max_line_bytes - 8);
    const outcome o = read_all("LAYER {\n" + words + "\nNAME=a\n}\nCMP " + words + "\n");
    EXPECT_EQ(o.layers, 1u);
    EXPECT_EQ(o.components, 1u);
}

TEST(OdbHostile, NulBytes) {
    using namespace std::string_literals;
    // The s suffix covers the joined literals and keeps their full length; a plain C string would
    // end at the first NUL.
    const std::string bytes = "LAYER {\nNAME=a\0b\n}\nLAYER {\nNAME=\0\n}\nSTEP {\nNAME=\0\n}\nOB 1\0 2 I\n"
                              "CMP 0 1 2 0 N\0 A B\nPKG \0\nPIN \0 T\nX_DATUM=\0\nMIRROR=\0\n\0\0\0\n"s;
    const outcome o = read_all(bytes);
    // A name with a NUL in it, or made of one, is dropped together with its block.
    EXPECT_EQ(o.layers, 0u);
    EXPECT_EQ(o.steps, 0u);
    EXPECT_EQ(o.vertices, 1u);
    EXPECT_EQ(o.repeats, 1u);
}

TEST(OdbHostile, NumbersOfAMillionDigits) {
    const std::string digits(1000000, '7');
    // Each line stays below the longest line kept.
    const std::string text = "OB " + digits + " 0\nOS 1 0." + digits + "\nCMP " + digits +
                             " 1 2 3 N A B\nCMP 1 1" + digits + " 2 3 N A B\nX_DATUM=" + digits +
                             "\nDX=" + digits + "\nMIRROR=NO\n";
    read_all(text);
    auto lines = odb_line_reader::from_bytes(text);
    std::vector<contour_vertex> outline;
    read_profile(lines, outline);
    // An unreadable number becomes 0 and its record stays, so both vertices are there.
    ASSERT_EQ(outline.size(), 2u);
    EXPECT_EQ(outline[0].x, 0);  // beyond any double: unreadable
    EXPECT_NEAR(outline[1].y, 0.7777777777777778, 1e-15);
    auto again = odb_line_reader::from_bytes(text);
    odb_component_set set;
    odb_read_components(0, again, set);
    ASSERT_EQ(set.top.size(), 2u);
    EXPECT_EQ(set.top[0].package_reference, 0);  // beyond any int: unreadable
    EXPECT_EQ(set.top[1].x, 0);
}

TEST(OdbHostile, AMillionUnitsLinesDivideOnce) {
    // The piece has 9 bytes, so 9000000 bytes are exactly a million lines. Were the factor divided
    // again at each of them, 25.4 would not come out as 1. The records after them serve the four
    // readers below.
    const std::string text = repeated("UNITS=MM\n", 9000000) + "OB 25.4 0\nPKG P\nPIN 1 S 25.4 0\n" +
                             "X_DATUM=25.4\nCMP 0 25.4 0 0 N A B\n";
    std::vector<contour_vertex> outline;
    auto lines = odb_line_reader::from_bytes(text);
    read_profile(lines, outline);
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_DOUBLE_EQ(outline[0].x, 1);
    std::vector<odb_package> table;
    auto eda = odb_line_reader::from_bytes(text);
    odb_read_eda_data(eda, table);
    // A lost record makes at() throw, which fails the test instead of reading past the end.
    EXPECT_DOUBLE_EQ(table.at(0).pins.at(0).x, 1);
    odb_step_entry entry;
    auto header = odb_line_reader::from_bytes(text);
    parse_step_header(header, entry);
    EXPECT_DOUBLE_EQ(entry.x_datum, 1);
    odb_component_set set;
    auto components = odb_line_reader::from_bytes(text);
    odb_read_components(0, components, set);
    EXPECT_DOUBLE_EQ(set.top.at(0).x, 1);
}

TEST(OdbHostile, DegenerateArcs) {
    // The vertices kept are the OB and the arc of radius 0; the OC without numbers is too short,
    // and CR is no profile record.
    const outcome o = read_all("PKG P\nOB 0 0\nOC 0 0 0 0 Y\nOC 1e308 -1e308 -1e308 1e308 N\nOC\nCR 0 0 0\n");
    EXPECT_EQ(o.vertices, 2u);  // the arc of 1e308 is beyond reach and passed over
    EXPECT_EQ(o.packages, 1u);
}

}  // namespace
}  // namespace dova::odb

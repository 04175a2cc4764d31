/*
 * Parses small matrix texts and checks the steps, layers and drill layers that come out. Layer
 * names are turned to capitals, while step names stay as written. Component layers and names that
 * could lead out of the job folder make no entry, and parsing goes on with the next block. The
 * helpers build LAYER blocks and gather the three lists in one struct.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "odb_matrix.h"

namespace dova::odb {
namespace {

struct matrix {
    std::vector<odb_step_entry> steps;
    std::vector<odb_matrix_layer> layers;
    std::vector<std::string> drill_layers;
};

matrix read(std::string_view text) {
    matrix m;
    auto lines = odb_line_reader::from_bytes(text);
    parse_matrix(lines, m.steps, m.layers, m.drill_layers);
    return m;
}

// The body needs no final line end, as the block adds it before the brace.
std::string layer_block(std::string_view body) { return "LAYER {\n" + std::string(body) + "\n}\n"; }

std::vector<std::string> names(const matrix& m) {
    std::vector<std::string> out;
    for (const auto& l : m.layers) out.push_back(l.name);
    return out;
}

TEST(OdbMatrix, ComponentLayersMakeNoLayerInAnyCase) {
    std::string text;
    // Two of the six are component layers in different case; the other four stay in file order.
    // "Drill" has type SIGNAL, so it makes no drill layer: the type decides, not the name.
    for (const char* name : {"comp_+_top", "top", "GND", "bottom", "Drill", "Comp_+_Bot"})
        text += layer_block(std::string("NAME=") + name + "\nTYPE=SIGNAL");
    const matrix m = read(text);
    EXPECT_EQ(names(m), (std::vector<std::string>{"TOP", "GND", "BOTTOM", "DRILL"}));
    EXPECT_TRUE(m.drill_layers.empty());
}

TEST(OdbMatrix, LayerValues) {
    // Spaces around key and value are dropped and 07 reads as 7. The start and end names are
    // turned to capitals like the name, while the old name keeps its case and its tab.
    const matrix m = read(layer_block("  ROW = 07 \nCONTEXT=BOARD\nTYPE=DRILL\nNAME=drill\nPOLARITY=POSITIVE\n"
                                      "START_NAME=top\nEND_NAME=bottom\nOLD_NAME=old\tname\nID=3") +
                          layer_block("ROW=x\nNAME=sig\nTYPE=SIGNAL") +
                          layer_block("NAME=d2\nTYPE=drill"));
    ASSERT_EQ(m.layers.size(), 3u);
    const odb_matrix_layer& d = m.layers[0];
    // Stays -1 although ROW and ID are given: the matrix does not set it.
    EXPECT_EQ(d.layer_number, -1);
    EXPECT_EQ(d.name, "DRILL");
    EXPECT_EQ(d.row, 7);
    EXPECT_EQ(d.context, "BOARD");
    EXPECT_EQ(d.type, "DRILL");
    EXPECT_EQ(d.polarity, "POSITIVE");
    EXPECT_EQ(d.start_name, "TOP");
    EXPECT_EQ(d.end_name, "BOTTOM");
    EXPECT_EQ(d.old_name, "old\tname");
    // A row that is no number gives 0 and the layer is kept.
    EXPECT_EQ(m.layers[1].row, 0);
    // Only the exact type DRILL makes a drill layer.
    EXPECT_EQ(m.drill_layers, (std::vector<std::string>{"DRILL"}));
}

TEST(OdbMatrix, StepsInFileOrder) {
    // The keyword is matched by case, so the "step" block makes no entry.
    const matrix m = read("STEP {\nCOL=1\nNAME=PANEL\nID=9\n}\nSTEP {\nCOL=2\nNAME=pcb\n}\nstep {\nNAME=X\n}\n");
    ASSERT_EQ(m.steps.size(), 2u);
    EXPECT_EQ(m.steps[0].col, "1");
    EXPECT_EQ(m.steps[0].name, "PANEL");
    EXPECT_EQ(m.steps[1].name, "pcb");
}

// NAMEs become parts of paths below the job folder.
TEST(OdbMatrix, NamesThatWouldLeaveTheirFolderAreDropped) {
    std::string text;
    const std::string bad[] = {"", ".", "..", "../x", "a/b", "a\\b", std::string("a\0b", 3)};
    for (const std::string& name : bad) {
        // Type DRILL makes a name that slipped through show up in the drill list as well.
        text += layer_block("NAME=" + name + "\nTYPE=DRILL");
        text += "STEP {\nNAME=" + name + "\n}\n";
    }
    text += layer_block("NAME=ok.layer\nTYPE=DRILL");
    const matrix m = read(text);
    EXPECT_EQ(names(m), (std::vector<std::string>{"OK.LAYER"}));
    EXPECT_EQ(m.drill_layers, (std::vector<std::string>{"OK.LAYER"}));
    EXPECT_TRUE(m.steps.empty());
    // Three dots are an ordinary file name; just "." and ".." have a meaning in a path.
    EXPECT_TRUE(odb_name_is_path_safe("..."));
}

TEST(OdbMatrix, MissingFileAddsNothing) {
    matrix m;
    parse_matrix(std::filesystem::path("/nonexistent/matrix"), m.steps, m.layers, m.drill_layers);
    EXPECT_TRUE(m.steps.empty());
    EXPECT_TRUE(m.layers.empty());
}

}  // namespace
}  // namespace dova::odb

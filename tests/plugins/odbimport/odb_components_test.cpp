/*
 * Feeds component text to odb_read_components and checks the records that come out. Most tests go
 * through read, which parses one text into a new set; the last one calls the parser several times
 * on a single set to show that results add up. Side 0 fills the top list and the other sides used
 * here fill the bottom one.
 */
#include <gtest/gtest.h>

#include "odb_components.h"

namespace dova::odb {
namespace {

odb_component_set read(int side, std::string_view text) {
    odb_component_set set;
    auto lines = odb_line_reader::from_bytes(text);
    odb_read_components(side, lines, set);
    return set;
}

TEST(OdbComponents, Records) {
    // Without a part name the designator takes its place, and whatever follows the semicolon
    // belongs to neither.
    const struct {
        const char* name;
        const char* line;
        const char* designator;
        const char* part;
    } rows[] = {
        {"part name with attributes", "CMP 3 1.5 2.5 90 N R12 RES_0603;0=1", "R12", "RES_0603"},
        {"blank before the attributes", "CMP 3 1.5 2.5 90 N R12 RES_0603 ;0=1", "R12", "RES_0603"},
        {"no part name", "CMP 3 1.5 2.5 90 N R12", "R12", "R12"},
        {"attributes right after the name", "CMP 3 1.5 2.5 90 N R12;0=1", "R12", "R12"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const odb_component_set set = read(0, row.line);
        ASSERT_EQ(set.top.size(), 1u);
        const odb_component& c = set.top[0];
        EXPECT_EQ(c.package_reference, 3);
        EXPECT_EQ(c.x, 1.5);
        EXPECT_EQ(c.y, 2.5);
        EXPECT_EQ(c.rotation, 90);
        EXPECT_EQ(c.mirror_text, "N");
        EXPECT_EQ(c.name, row.designator);
        EXPECT_EQ(c.part_name, row.part);
        EXPECT_EQ(c.description, "");
    }
}

TEST(OdbComponents, OtherLinesAreSkipped) {
    // The second CMP line ends before its designator, so it is dropped like the other records;
    // only U1 remains.
    const odb_component_set set =
        read(1, "# CMP 0\nCMP 3 1.5 2.5 90 N\n@0 .comp_mount_type\nPRP Value 'N/A'\n"
                "TOP 0 1 2 0 N 0 2 0\nCMP 1 0 0 180 M U1 IC\n");
    EXPECT_TRUE(set.top.empty());
    ASSERT_EQ(set.bottom.size(), 1u);
    EXPECT_EQ(set.bottom[0].name, "U1");
    EXPECT_EQ(set.bottom[0].mirror_text, "M");
}

TEST(OdbComponents, MillimetreFilesGiveInchesAndAngleStays) {
    // 25.4 mm becomes 1 inch and -12.7 mm becomes -0.5. The carriage return must not end up in
    // "CAP".
    const odb_component_set set = read(0, "UNITS=MM\r\nCMP 0 25.4 -12.7 45 N C1 CAP\r\n");
    ASSERT_EQ(set.top.size(), 1u);
    EXPECT_DOUBLE_EQ(set.top[0].x, 1);
    EXPECT_DOUBLE_EQ(set.top[0].y, -0.5);
    EXPECT_EQ(set.top[0].rotation, 45);
    EXPECT_EQ(set.top[0].part_name, "CAP");
}

TEST(OdbComponents, BothSidesGrowOneSet) {
    odb_component_set set;
    auto top = odb_line_reader::from_bytes("CMP 0 0 0 0 N A B\n");
    odb_read_components(0, top, set);
    auto bottom = odb_line_reader::from_bytes("CMP 0 0 0 0 N C D\n");
    // Any 7 would do as well as 1 here: the side is not stored, it only selects the bottom list.
    odb_read_components(7, bottom, set);
    // A file that cannot be opened adds nothing and keeps what the set already holds.
    odb_read_components(0, std::filesystem::path("/nonexistent/components"), set);
    EXPECT_EQ(set.top.size(), 1u);
    EXPECT_EQ(set.bottom.size(), 1u);
}

}  // namespace
}  // namespace dova::odb

/*
 * Parses step header text held in memory and checks the entry it fills, then the step and repeat
 * records made from that entry. The read helper starts each text with a fresh entry named PANEL,
 * which is why that name comes back as the parent in repeat records. Datum, origin and repeat
 * positions end up in inches, while dx and dy stay whole numbers as written and the records carry
 * the full spacing.
 */
#include <gtest/gtest.h>

#include "odb_step.h"

namespace dova::odb {
namespace {

odb_step_entry read(std::string_view text) {
    odb_step_entry entry;
    entry.name = "PANEL";
    auto lines = odb_line_reader::from_bytes(text);
    parse_step_header(lines, entry);
    return entry;
}

// The blanks before NAME= are needed, since the key is ignored at the start of a line.
constexpr std::string_view repeat_block =
    "STEP-REPEAT {\n"
    "    NAME=PCB\n"
    "    X=0.5\n"
    "    Y=0.25\n"
    "    DX=1\n"
    "    DY=2\n"
    "    NX=3\n"
    "    NY=4\n"
    "    ANGLE=90\n"
    "    FLIP=NO\n"
    "    MIRROR=NO\n"
    "}\n";

TEST(OdbStepHeader, DatumAndOrigin) {
    const odb_step_entry e = read("X_DATUM=1.5\r\nY_DATUM=-2\r\nTOP_ACTIVE=0\r\nONLINE_DRC_NAME=x\r\n");
    EXPECT_EQ(e.x_datum, 1.5);
    EXPECT_EQ(e.y_datum, -2);
    EXPECT_EQ(e.x_origin, 0);
    EXPECT_EQ(e.y_origin, 0);
    EXPECT_TRUE(e.step_repeats.empty());
    const std::string step_name = "PCB";
    const reader_step_record r = make_step_record(step_name, e);
    // The record is named by the argument, not by the entry, which is called PANEL here.
    EXPECT_STREQ(r.name, "PCB");
    EXPECT_EQ(r.datum_x, 1.5);
    EXPECT_EQ(r.datum_y, -2);
    EXPECT_EQ(r.origin_a, 0);
}

TEST(OdbStepHeader, StepRepeatBlocks) {
    // Two identical blocks must stay two entries; repeats are not merged by name.
    const odb_step_entry e = read(std::string(repeat_block) + std::string(repeat_block));
    ASSERT_EQ(e.step_repeats.size(), 2u);
    const odb_step_repeat& s = e.step_repeats[0];
    // The line end stays in the name and reaches the record, so a comparison with a plain step
    // name has to allow for it.
    EXPECT_EQ(s.name, "PCB\n");
    EXPECT_EQ(s.x, 0.5);
    EXPECT_EQ(s.y, 0.25);
    EXPECT_EQ(s.dx, 1);
    EXPECT_EQ(s.dy, 2);
    EXPECT_EQ(s.nx, 3);
    EXPECT_EQ(s.ny, 4);
    EXPECT_EQ(s.angle, "90");
    EXPECT_EQ(s.mirror, "NO");

    const reader_repeat_record r = make_repeat_record(e, e.step_repeats[1]);
    EXPECT_STREQ(r.parent_name, "PANEL");
    EXPECT_STREQ(r.child_name, "PCB\n");
    EXPECT_EQ(r.x, 0.5);
    EXPECT_EQ(r.ny, 4);
    EXPECT_EQ(r.angle, 90);
    EXPECT_EQ(r.mirror, 0);
}

TEST(OdbStepHeader, KeysAndNumbers) {
    // MIRROR= is what completes a block: the first ends at YES, the second at NO, and the trailing
    // NAME=LOST and DY=9 never meet one, so they add no third entry.
    const odb_step_entry e = read(
        "NAME=NOBLANK\nDX=1.2\nX=7\nANGLE=270.9\nMIRROR=YES\n"
        "NX=2\nMIRROR=NO\n"
        " NAME=LOST\nDY=9\n");
    ASSERT_EQ(e.step_repeats.size(), 2u);
    const odb_step_repeat& a = e.step_repeats[0];
    EXPECT_EQ(a.name, "");  // NAME= only counts after a blank
    EXPECT_EQ(a.dx, 1);     // whole numbers only; DX= is not X=
    EXPECT_EQ(a.x, 7);
    const reader_repeat_record r = make_repeat_record(e, a);
    EXPECT_EQ(r.angle, 270);
    EXPECT_EQ(r.mirror, 1);
    // The spacing and the angle in full, which the host places by.
    EXPECT_EQ(r.pitch_x, 1.2);
    EXPECT_EQ(r.pitch_y, 0);
    EXPECT_EQ(r.turn, 270.9);
    // A block's values start afresh after each MIRROR= line.
    EXPECT_EQ(e.step_repeats[1].nx, 2);
    EXPECT_EQ(e.step_repeats[1].x, 0);
    EXPECT_EQ(e.step_repeats[1].dx, 0);
}

TEST(OdbStepHeader, MillimetreHeadersGiveInches) {
    // The second UNITS=MM must not convert again: 25.4 gives 1 and 12.7 gives 0.5. DX stays 254 in
    // the entry and becomes 254 / 25.4 = 10 only as the record's pitch.
    const odb_step_entry e = read("UNITS=MM\nX_DATUM=25.4\nY_ORIGIN=-50.8\nUNITS=MM\n"
                                  "STEP-REPEAT {\n NAME=PCB\n X=12.7\n Y=0\n DX=254\n MIRROR=NO\n}\n");
    EXPECT_DOUBLE_EQ(e.x_datum, 1);
    EXPECT_DOUBLE_EQ(e.y_origin, -2);
    ASSERT_EQ(e.step_repeats.size(), 1u);
    EXPECT_DOUBLE_EQ(e.step_repeats[0].x, 0.5);
    EXPECT_EQ(e.step_repeats[0].dx, 254);
    EXPECT_DOUBLE_EQ(make_repeat_record(e, e.step_repeats[0]).pitch_x, 10);
    EXPECT_DOUBLE_EQ(read("UNITS=INCH\nX_DATUM=2\n").x_datum, 2);
}

TEST(OdbStepHeader, MissingFileChangesNothing) {
    odb_step_entry e;
    e.x_datum = 3;
    parse_step_header(std::filesystem::path("/nonexistent/stephdr"), e);
    EXPECT_EQ(e.x_datum, 3);
    EXPECT_TRUE(e.step_repeats.empty());
}

}  // namespace
}  // namespace dova::odb

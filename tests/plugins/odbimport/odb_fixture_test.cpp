/*
 * Runs the matrix, step header, profile, component and EDA readers over one real job and checks
 * counts and sample values against it. GoogleTest builds a new fixture object per test, so the job
 * is unpacked afresh and no test sees what another did to the folder. The second test ties the
 * readers together: the profile's points give a box the components must lie in, and the package
 * count bounds the components' package references.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fixture_job.h"
#include "odb_components.h"
#include "odb_eda_data.h"
#include "odb_matrix.h"
#include "odb_number.h"
#include "odb_profile.h"
#include "odb_state.h"
#include "odb_step.h"
#include "test_support.h"

namespace dova::odb {
namespace {

// A real job (one step, millimetres, CR LF lines), unpacked by 7z as the
// plug-in unpacks archives. The counts below were also taken with grep
// over the unpacked files.
class OdbFixture : public ::testing::Test {
protected:
    void SetUp() override { job_ = unpack_fixture_job(folder_); }
    std::filesystem::path step(const char* relative) const { return job_ / "steps/pcb" / relative; }

    platform::temp_folder folder_ = dova::test::make_test_folder();
    std::filesystem::path job_;
};

TEST_F(OdbFixture, Matrix) {
    std::vector<odb_step_entry> steps;
    std::vector<odb_matrix_layer> layers;
    std::vector<std::string> drills;
    parse_matrix(job_ / "matrix/matrix", steps, layers, drills);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].name, "PCB");
    EXPECT_EQ(steps[0].col, "1");
    EXPECT_EQ(layers.size(), 12u);
    EXPECT_EQ(drills, (std::vector<std::string>{"DRILL_NON-PLATED_BOTTOM_LAYER-TOP_LAYER",
                                                "DRILL_PLATED_BOTTOM_LAYER-TOP_LAYER"}));
    const odb_matrix_layer& rout = layers.back();
    EXPECT_EQ(rout.name, "ROUT");
    EXPECT_EQ(rout.type, "ROUT");
    EXPECT_EQ(rout.row, 13);
    EXPECT_EQ(rout.start_name, "TOP_LAYER");
    EXPECT_EQ(rout.end_name, "BOTTOM_LAYER");
    EXPECT_EQ(rout.old_name, "");
    EXPECT_EQ(layers[0].name, "TOP_PASTE");
    EXPECT_EQ(layers[0].polarity, "POSITIVE");
}

TEST_F(OdbFixture, StepHeaderProfileComponentsAndPackages) {
    odb_step_entry entry;
    // Starts at a value the job does not hold, so the 0 below shows that the reader wrote the
    // field.
    entry.x_datum = 9;
    parse_step_header(step("stephdr"), entry);
    EXPECT_EQ(entry.x_datum, 0);
    EXPECT_TRUE(entry.step_repeats.empty());

    std::vector<contour_vertex> outline;
    read_profile(step("profile"), outline);
    ASSERT_EQ(outline.size(), 153u);
    odb_box box;
    for (const auto& v : outline) {
        EXPECT_FALSE(v.is_arc);
        // The widest point, 24.17126484 mm, is about 0.95162 inches, so a vertex left in
        // millimetres would fail here.
        EXPECT_LE(std::fabs(v.x), 0.9517);
        EXPECT_LE(std::fabs(v.y), 0.9517);
        odb_box_add_point(box, v.x, v.y);
    }
    EXPECT_NEAR(outline[0].x, -24.17126484 / 25.4, 1e-12);

    odb_component_set components;
    odb_read_components(0, step("layers/comp_+_top/components"), components);
    ASSERT_EQ(components.top.size(), 27u);
    EXPECT_TRUE(components.bottom.empty());
    for (const auto& c : components.top) {
        SCOPED_TRACE(c.name);
        // Holds only if both readers give inches: F3's x of 10.138283 mm is about 0.399 inches,
        // and unconverted it would lie far outside the box.
        EXPECT_TRUE(c.x >= box.min_x && c.x <= box.max_x && c.y >= box.min_y && c.y <= box.max_y);
    }
    const odb_component& f3 = components.top[0];
    EXPECT_EQ(f3.name, "F3");
    EXPECT_EQ(f3.part_name, "FUDICIAL");
    EXPECT_EQ(f3.mirror_text, "N");
    EXPECT_EQ(f3.package_reference, 2);
    EXPECT_NEAR(f3.x, 10.138283 / 25.4, 1e-12);

    std::vector<odb_package> packages;
    odb_read_eda_data(step("eda/data"), packages);
    ASSERT_EQ(packages.size(), 7u);
    std::size_t pins = 0;
    std::size_t through_hole = 0;
    for (const auto& p : packages) {
        pins += p.pins.size();
        // The comparison adds 1 or 0; type 1 is what a PIN record with the letter T gives.
        for (const auto& pin : p.pins) through_hole += pin.type == 1;
    }
    EXPECT_EQ(pins, 28u);
    EXPECT_EQ(through_hole, 2u);
    EXPECT_EQ(packages[0].name, "CAP-CAPC1005X55N");
    ASSERT_EQ(packages[0].outline.size(), 1u);
    EXPECT_EQ(packages[0].outline[0].vertices.size(), 5u);
    // A reference indexes the package table, so with 7 packages the highest usable one is 6.
    for (const auto& c : components.top) EXPECT_LT(c.package_reference, 7);
}

}  // namespace
}  // namespace dova::odb

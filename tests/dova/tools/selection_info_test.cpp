// The selection information line: the exact texts for one, two and more
// objects, the stencil ratios, and what a failed query leaves out.
#include <gtest/gtest.h>

#include <cmath>

#include "selection_fixture.h"

namespace dova::test {
namespace {

using tools::item_measure_record;

constexpr double pi = 3.141592653589793;

std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

class info_fixture : public selection_fixture {
protected:
    info_fixture() { selection().box = std::array<double, 4>{0.9, 0.95, 1.1, 1.05}; }
    std::string info() const { return narrow(host.info_text); }
};

// A 0.05 in round pad at (1, 0.5), D-code 10 on layer 3.
const item_measure_record round_pad = measured(1, 1.0, 0.5, 0.05, 0.05, pi * 0.025 * 0.025, 10, 3);

TEST_F(info_fixture, one_round_pad_is_described_in_the_display_unit) {
    selection().flashes = 1;
    selection().records = {round_pad};
    selection().box = std::array<double, 4>{0.975, 0.475, 1.025, 0.525};
    manager.ShowSelectionInfo();
    EXPECT_EQ(info(),
              " Num: (1)  PAD Round W:1.2700,H:1.2700 angle:0.0 area:1.26677 set:25.400,12.700 Dcode:10    "
              "(dx:1.2700 dy:1.2700)  ");
    EXPECT_EQ(manager.selected_count, 1);
    EXPECT_EQ(manager.last_described_dcode, 10);
    EXPECT_EQ(manager.last_described_layer, 3);
    EXPECT_LT(position(journal, "UpdatePadAlignCentres()"), journal.size());
}

TEST_F(info_fixture, positions_take_the_decimals_of_the_unit) {
    struct row {
        double factor;
        const char* position;
    };
    for (const row& r : {row{1, "set:1.0000,0.5000 "}, row{1000, "set:1000.00,500.00 "}, row{25.4, "set:25.400,12.700 "}}) {
        settings.DisplayUnitFactor = r.factor;
        EXPECT_NE(narrow(manager.DescribeSelectedObject(round_pad)).find(r.position), std::string::npos) << r.factor;
    }
}

// A 0.25 mm round opening in a 0.15 mm stencil: width and area ratios do
// not depend on the display unit.
TEST_F(info_fixture, stencil_ratios_of_an_opening_and_a_dash_without_thickness) {
    const item_measure_record opening = measured(12, 0, 0, 0.25 / 25.4, 0.25 / 25.4, pi * 0.125 * 0.125 / 645.16);
    for (double factor : {1.0, 1000.0, 25.4}) {
        settings.DisplayUnitFactor = factor;
        const std::string text = narrow(manager.DescribeSelectedObject(opening));
        EXPECT_NE(text.find(" w/t:1.6667 a/t:0.4167 "), std::string::npos) << factor << ": " << text;
    }
    settings.g_gangwang_houdu_mm = 0;
    EXPECT_NE(narrow(manager.DescribeSelectedObject(opening)).find(" w/t:- a/t:- "), std::string::npos);
    // A rectangle's area ratio needs its perimeter.
    settings.g_gangwang_houdu_mm = 0.15;
    const item_measure_record flat = measured(11, 0, 0, 0.01, 0.02, 0.0002);
    EXPECT_NE(narrow(manager.DescribeSelectedObject(flat)).find(" a/t:- "), std::string::npos);
}

// Two objects 0.1 in apart centre to centre whose outlines overlap.
constexpr std::array<geo_point, 6> overlapping = {{{-0.01, -0.01}, {1.0, 1.0}, {1.01, 1.0}, {0.1, 0.1}, {0.95, 1.0},
                                                   {1.05, 1.0}}};

TEST_F(info_fixture, two_overlapping_objects_show_no_gap_and_their_areas) {
    selection().flashes = 2;
    selection().records = {measured(1, 0.95, 1, 0.1, 0.1, 0.001), measured(1, 1.05, 1, 0.1, 0.1, 0.002)};
    selection().distance = overlapping;
    manager.ShowSelectionInfo();
    EXPECT_EQ(info(),
              " Num: (2) side to side0.000 center to center2.540 center line angle0.0   Area:(1.93548 ,0.64516,1.29032)"
              "   (dx:5.0800 dy:2.5400)  ");
    EXPECT_LT(position(journal, "ShowSizeInEditCentre(0)"), journal.size());
    EXPECT_LT(position(journal, "SetArrayCopySteps(0.10000000000000009,0)"), journal.size());
    EXPECT_TRUE(manager.measure_segments.empty());  // only while measuring objects
}

TEST_F(info_fixture, measuring_objects_leaves_the_edge_segment_then_the_centre_segment) {
    selection().flashes = 2;
    selection().records = {measured(1, 0.95, 1, 0.1, 0.1), measured(1, 1.05, 1, 0.1, 0.1)};
    selection().distance = overlapping;
    manager.current_command = 60030;
    manager.ShowSelectionInfo();
    ASSERT_EQ(manager.measure_segments.size(), 4u);
    const geo_point expected[4] = {{1.0, 1.0}, {1.01, 1.0}, {0.95, 1.0}, {1.05, 1.0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(manager.measure_segments[i].x, expected[i].x) << i;
        EXPECT_EQ(manager.measure_segments[i].y, expected[i].y) << i;
    }
}

TEST_F(info_fixture, a_failed_gap_query_and_an_odd_record_count_leave_their_parts_out) {
    selection().flashes = 2;
    selection().records = {measured(1, 0.95, 1, 0.1, 0.1, 0.001), measured(1, 1.05, 1, 0.1, 0.1, 0.002)};
    manager.ShowSelectionInfo();
    EXPECT_EQ(info(), " Num: (2)    Area:(1.93548 ,0.64516,1.29032)   (dx:5.0800 dy:2.5400)  ");
    selection().flashes = 1;
    selection().records = {round_pad};
    selection().records_count = -1;  // a negative count is none
    manager.ShowSelectionInfo();
    EXPECT_EQ(info(), " Num: 1");
}

TEST_F(info_fixture, the_layer_area_ratio_shows_for_exactly_two_layers) {
    settings.g_show_dotip = 1;
    selection().flashes = 2;
    selection().tracks = 1;
    selection().total_area = 0.003;
    selection().layer_areas = {0.001, 0.002};
    manager.ShowSelectionInfo();
    EXPECT_EQ(info(), "Num: 3  Area:(1.9355)   (dx:5.0800 dy:2.5400)    (LayerArea:[0.6452:1.2903  0.50:1]) "
                      "right button cancels  ");
    selection().layer_areas = {0.001, 0.001, 0.001};
    manager.ShowSelectionInfo();
    EXPECT_EQ(info(), "Num: 3  Area:(1.9355)   (dx:5.0800 dy:2.5400) right button cancels");
    selection().layer_areas = {0.001, 0.0};
    manager.ShowSelectionInfo();
    EXPECT_NE(info().find("[0.6452:0.0000  -:1]"), std::string::npos) << info();
}

TEST_F(info_fixture, the_prompt_summary_has_its_own_forms) {
    selection().flashes = 1;
    selection().records = {round_pad};
    manager.ShowSelectionPrompt(u"go.");
    EXPECT_EQ(info().rfind("go.  Num: (1)  PAD Round ", 0), 0u) << info();
    selection().flashes = 4;
    manager.ShowSelectionPrompt(u"go.");
    EXPECT_EQ(info(), "go.       [Num: 4 (dx:5.0800 dy:2.5400)]");
    selection().flashes = 0;
    manager.ShowSelectionPrompt(u"go.");
    EXPECT_EQ(info(), "go. ");
    host.work = nullptr;  // no board: nothing at all
    journal.clear();
    manager.ShowSelectionPrompt(u"go.");
    EXPECT_TRUE(journal.empty());
}

TEST_F(info_fixture, nothing_selected_shows_the_select_tip_when_tips_are_on) {
    manager.ShowSelectionInfo();
    EXPECT_EQ(info(), "");
    settings.g_show_dotip = 1;
    manager.ShowSelectionInfo();
    EXPECT_EQ(info(), "Select: Point / RECT(-->) / RECT_bound(<--)  / W( two points rect ) /shift");
}

}  // namespace
}  // namespace dova::test

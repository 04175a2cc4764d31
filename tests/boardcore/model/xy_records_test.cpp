// Placement records into placement flashes and back (with a real KiCad
// position list), and the label view of placement runs drawn into the
// recording boardpaint.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "common/xy_record.h"
#include "document/work/settings.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_layer.h"
#include "recording_boardpaint.h"
#include "scoped_setting.h"
#include "test_support.h"

using namespace dova::boardcore;
using dova::test::recorded_call;
using dova::test::recording_boardpaint;
using dova::test::scoped_setting;

namespace {

// 2 / 25.4: records come in millimetres while the layer holds inches, so the expected corners
// below need the gap in inches.
constexpr double inset = 0.07874015748031496;  // 2 mm

// Both texts are kept as bare pointers, so the strings passed must outlive the record. Literals
// do; the fixture test has to keep its parsed rows alive for the same reason.
xy_record record(double x_mm, double y_mm, double angle, int32_t bottom, const char* label = "R1",
                 const char* label2 = "10k") {
    xy_record r;
    r.x = x_mm;
    r.y = y_mm;
    r.angle = angle;
    r.bottom = bottom;
    r.label = label;
    r.label2 = label2;
    return r;
}

// The cast is unchecked and relies on collect_flashes handing out flash items alone. The pointers
// own nothing, and a load replaces the layer's content, so they have to be collected again after
// it.
std::vector<gbr_item_flash*> flashes_of(const gbr_layer& layer) {
    std::vector<gbr_item*> items;
    layer.collect_flashes(items);
    std::vector<gbr_item_flash*> out;
    for (gbr_item* i : items) out.push_back(static_cast<gbr_item_flash*>(i));
    return out;
}

// Shows whether loads share one placement aperture: a second load that added its own would raise
// the count to 2.
int32_t placement_apertures(const gbr_dcode_table& table) {
    int32_t n = 0;
    for (int32_t i = 0; i < table.apertures().size(); ++i)
        if (table.apertures().at(i)->number() == placement_aperture_number) ++n;
    return n;
}

struct xy_layer : ::testing::Test {
    // Declared before the layer, which is given its address: members are destroyed in reverse
    // order, so the table outlives the layer that refers to it.
    gbr_dcode_table table;
    gbr_layer layer{"Top_x/y", &table};
};

TEST_F(xy_layer, loads_the_requested_side_in_inches_and_replaces_the_content_on_a_second_load) {
    // The fourth value of a record is its side and the last argument of the load is the side
    // wanted. Side 0 takes R1 and U1 and passes over C1 between them, which gives 2; side 1 takes
    // C1 alone.
    const xy_record records[] = {record(25.4, 50.8, 90.0, 0, "R1", "10k"), record(0, 0, 0, 1, "C1"),
                                 record(-12.7, 0, -90.0, 0, "U1", "MCU")};
    ASSERT_EQ(layer.load_xy_records(records, 3, false, geo_rect_empty, 0), 2);
    ASSERT_EQ(layer.sublayers.size(), 1u);
    EXPECT_EQ(layer.sublayers[0]->name, "Top_x/y_+1");
    std::vector<gbr_item_flash*> f = flashes_of(layer);
    ASSERT_EQ(f.size(), 2u);
    // 25.4 mm and 50.8 mm divided by 25.4 give 1 and 2 inches. Fitting is off in this load, so no
    // shift is added.
    EXPECT_DOUBLE_EQ(f[0]->pos.x, 1.0);
    EXPECT_DOUBLE_EQ(f[0]->pos.y, 2.0);
    EXPECT_EQ(f[0]->angle, 90.0);
    EXPECT_EQ(f[0]->label(), "R1");
    EXPECT_EQ(f[0]->label2(), "10k");
    EXPECT_EQ(f[1]->label(), "U1");
    EXPECT_EQ(f[0]->dcode_number, placement_aperture_number);
    ASSERT_NE(f[0]->dcode, nullptr);
    EXPECT_EQ(f[0]->dcode->name(), "spi_xy_shape");

    // The same array again for the other side. One flash, one aperture and one sub-layer
    // afterwards prove that the load neither adds to the earlier content nor registers the
    // aperture twice.
    EXPECT_EQ(layer.load_xy_records(records, 3, false, geo_rect_empty, 1), 1);
    f = flashes_of(layer);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0]->label(), "C1");
    EXPECT_EQ(placement_apertures(table), 1);
    EXPECT_EQ(layer.sublayers.size(), 1u);

    // No records: the layer is left cleared with one empty sub-layer.
    EXPECT_EQ(layer.load_xy_records(nullptr, 3, false, geo_rect_empty, 0), 0);
    // The null list came with a count of 3, so the null has to be noticed before the count is used
    // to read records.
    EXPECT_EQ(layer.item_count(), 0);
    EXPECT_EQ(layer.sublayers.size(), 1u);
}

TEST_F(xy_layer, skips_and_counts_records_without_a_finite_position_or_angle) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each bad record has a single non-finite value (x, y, then angle), so each of the three
    // checks is needed to get the answer 1. Fitting is switched on as well, though the test looks
    // at the counts alone.
    const xy_record records[] = {record(nan, 0, 0, 0), record(0, inf, 0, 0), record(0, 0, nan, 0),
                                 record(2.54, 0, 0, 0)};
    EXPECT_EQ(layer.load_xy_records(records, 4, true, {-1, -1, 1, 1}, 0), 1);
    EXPECT_EQ(layer.item_count(), 1);
}

TEST_F(xy_layer, fit_keeps_data_that_sits_well_in_the_target_and_moves_the_rest_2mm_inside_its_corner) {
    const xy_record records[] = {record(0, 0, 0, 0), record(254.0, 254.0, 0, 0)};  // (0, 0)-(10, 10) in
    struct row {
        const char* name;
        geo_rect target;
        bool moves;
    };
    // The data is 10 x 10 inches. A target of 20 x 20 around it is at the limit of twice the size
    // and leaves it alone; 30 in one direction is enough to move it. In the last row the target
    // starts at x = 1, so the flash at x = 0 lies outside.
    const row rows[] = {
        {"inside, at most twice the size", {-5, -5, 15, 15}, false},
        {"more than twice as wide", {-5, -5, 25, 15}, true},
        {"more than twice as high", {-5, -5, 15, 25}, true},
        {"partly outside", {1, -5, 15, 15}, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        layer.load_xy_records(records, 2, true, r.target, 0);
        const geo_rect b = layer.get_bounds();
        const std::vector<gbr_item_flash*> f = flashes_of(layer);
        ASSERT_EQ(f.size(), 2u);
        if (r.moves) {
            // The data's box now starts 2 mm inside the target's corner.
            EXPECT_NEAR(b.x1, r.target.x1 + inset, 1e-12);
            EXPECT_NEAR(b.y1, r.target.y1 + inset, 1e-12);
            // Looser than the check on the bounds: these start at the dot's edge, so the flash's
            // centre lies a radius of 5e-6 further in than the corner, which 1e-5 allows for.
            EXPECT_NEAR(f[0]->pos.x, r.target.x1 + inset, 1e-5);
            // The fit shifts and does not scale: both flashes move by the same amount, so their
            // distance stays 10.
            EXPECT_NEAR(f[1]->pos.y - f[0]->pos.y, 10.0, 1e-12);
        } else {
            // Compared exactly, since data that stays in place must not pick up even a rounding
            // error from a shift.
            EXPECT_EQ(f[0]->pos.x, 0.0);
            EXPECT_EQ(f[1]->pos.y, 10.0);
        }
    }
    // The Part's example: with (0, 0)-(10, 10) and target (-5, -5)-(25, 15) a
    // flash at the origin moves by (-5 + 2 mm, -5 + 2 mm) (the dot's radius
    // of 5e-6 aside).
    layer.load_xy_records(records, 2, true, {-5, -5, 25, 15}, 0);
    // Both coordinates end near -4.92126, that is -5 + 0.07874.
    EXPECT_NEAR(flashes_of(layer)[0]->pos.x, -5 + inset, 1e-5);
    EXPECT_NEAR(flashes_of(layer)[0]->pos.y, -5 + inset, 1e-5);
}

TEST(xy_export, numbers_flashes_among_all_items_and_points_into_their_texts) {
    gbr_dcode_table table;
    gbr_layer layer("bot x/y 1", &table);
    layer.kind = 6;
    gbr_sublayer& sub = layer.add_sublayer(nullptr);
    // A plain line in front of the flashes. It is not exported but still takes number 1, so the
    // two flashes get 2 and 3 and not 1 and 2.
    sub.add_line(0, polarity_dark, {0, 0}, {1, 0});
    sub.add_xy_record(1.0, 2.0, -90.0, "R12_1", "4k7", 7, 0x30005);
    sub.add_xy_record(3.0, 4.0, 180.0, "C3", "", 8, 9);

    struct row {
        const char* name;
        int32_t mode;
        int32_t flags0, flags1;
    };
    // The flags given to add_xy_record reach the export in placement export mode alone, and there
    // with their upper bits too (0x30005 comes back whole). In main mode they are 0 although the
    // flashes hold them.
    for (const row& r : {row{"main mode", app_mode_main, 0, 0}, row{"placement export", app_mode_placement_export, 0x30005, 9}}) {
        SCOPED_TRACE(r.name);
        scoped_setting<int32_t> mode(app_mode, r.mode);
        std::vector<xy_record> out;
        layer.export_xy_records(4, out);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].running_number, 2);
        EXPECT_EQ(out[1].running_number, 3);
        EXPECT_EQ(out[0].bottom, 1);
        EXPECT_EQ(out[0].layer_number, 4);
        // Positions leave in the inches the flash holds. The division by 25.4 belongs to loading,
        // and nothing multiplies it back here.
        EXPECT_EQ(out[0].x, 1.0);
        EXPECT_EQ(out[1].y, 4.0);
        EXPECT_EQ(out[0].angle, -90.0);
        EXPECT_EQ(out[0].xy_value, 7);
        EXPECT_EQ(out[0].package_index, 0);
        EXPECT_EQ(out[0].xy_flags, r.flags0);
        EXPECT_EQ(out[1].xy_flags, r.flags1);
        const std::vector<gbr_item_flash*> f = flashes_of(layer);
        // Compares addresses, not characters: the exported record points at the flash's own text,
        // so it can be used only as long as that flash lives and keeps its label.
        EXPECT_EQ(out[0].label, f[0]->label().c_str());
        EXPECT_EQ(out[0].label2, f[0]->label2().c_str());
    }
    // The side of an exported record follows the layer's kind: the same flashes gave bottom = 1
    // under kind 6 and give 0 under kind 5.
    layer.kind = 5;
    std::vector<xy_record> top;
    layer.export_xy_records(1, top);
    EXPECT_EQ(top[0].bottom, 0);
}

// The KiCad position list of a real board: records made from its rows load
// as flashes whose exported positions are the millimetres / 25.4.
TEST(xy_fixture, a_kicad_position_list_round_trips_through_placement_flashes) {
    std::ifstream in(dova::test::fixture("xy/openrpncalc-main/main.kicad_pcb_positions.csv"), std::ios::binary);
    ASSERT_TRUE(in);
    struct row {
        double x, y, angle;
        std::string side, designator, value;
    };
    std::vector<row> rows;
    std::string line;
    std::getline(in, line);  // header (after the byte-order mark)
    while (std::getline(in, line)) {
        // The stream is opened in binary mode, so a CR LF line end leaves its CR here. Left in
        // place it would become part of the last cell.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> cells;
        std::stringstream s(line);
        for (std::string cell; std::getline(s, cell, ',');) cells.push_back(cell);
        // Cell 8 is the last one read below, so a row needs at least nine; further cells are
        // ignored.
        ASSERT_GE(cells.size(), 9u) << line;
        rows.push_back({std::stod(cells[0]), std::stod(cells[1]), std::stod(cells[2]), cells[3], cells[4], cells[8]});
    }
    // Stops here if parsing lost or invented a row, so that the comparisons below cover the whole
    // list.
    ASSERT_EQ(rows.size(), 128u);
    std::vector<xy_record> records;
    // The loop must go by reference: the records keep pointers into the strings of rows. A copied
    // row would die at the end of each pass, and rows must not grow or change afterwards.
    for (const row& r : rows)
        records.push_back(record(r.x, r.y, r.angle, r.side == "top" ? 0 : 1, r.designator.c_str(), r.value.c_str()));

    gbr_dcode_table table;
    gbr_layer layer("Top_x/y", &table);
    layer.kind = 5;
    // Side 0 is asked for and 128 of 128 are expected, so each row of the list has to say "top".
    ASSERT_EQ(layer.load_xy_records(records.data(), static_cast<int32_t>(records.size()), false, geo_rect_empty, 0),
              128);
    std::vector<xy_record> out;
    layer.export_xy_records(1, out);
    ASSERT_EQ(out.size(), 128u);
    int32_t quarter_turns_back = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(rows[i].designator);
        // The position may differ by a few units in the last place because it went through the
        // conversion; the angle is not converted and has to match exactly.
        EXPECT_DOUBLE_EQ(out[i].x, rows[i].x / 25.4);
        EXPECT_DOUBLE_EQ(out[i].y, rows[i].y / 25.4);
        EXPECT_EQ(out[i].angle, rows[i].angle);
        EXPECT_STREQ(out[i].label, rows[i].designator.c_str());
        EXPECT_STREQ(out[i].label2, rows[i].value.c_str());
        EXPECT_EQ(out[i].bottom, 0);
        if (out[i].angle == -90.0) ++quarter_turns_back;
    }
    // Makes sure the list really has parts at -90, so that the exact comparison above also shows
    // that negative angles are not turned into 270.
    EXPECT_GT(quarter_turns_back, 0);
}

// The label view: runs of flashes of one group pair drawn as boxes with
// the last label of the run.
struct label_view : ::testing::Test {
    gbr_dcode_table table;
    gbr_layer layer{"Top_x/y", &table};
    recording_boardpaint rec;

    void SetUp() override {
        // The record is for side 1 while the load asks for side 0, so no flash is placed and the
        // tests start with one empty sub-layer. As a load replaces the content, a test can call
        // SetUp again midway to empty the layer.
        const xy_record none[] = {record(0, 0, 0, 1)};
        layer.load_xy_records(none, 1, false, geo_rect_empty, 0);  // makes the placement aperture
    }
    // The groups are set on the item just appended, because add_xy_record takes none. The
    // reference holds until the layer is emptied by the next SetUp.
    gbr_item_flash& add(double x, const char* label, int32_t group, int32_t group2 = 0, int32_t flags = 0) {
        gbr_sublayer& sub = *layer.sublayers.front();
        sub.add_xy_record(x, 0.0, 0.0, label, "", 0, flags);
        auto& f = static_cast<gbr_item_flash&>(*sub.items.back());
        f.group_value = group;
        f.group_value2 = group2;
        return f;
    }
    // Keeps the order of recording, so front() is the first such call and index i belongs to the
    // i-th run drawn.
    std::vector<recorded_call> calls(const char* entry) {
        std::vector<recorded_call> out;
        for (const recorded_call& c : rec.calls())
            if (c.entry == entry) out.push_back(c);
        return out;
    }
};

TEST_F(label_view, draws_one_box_per_run_with_its_last_label_cut_at_the_last_underscore) {
    // The first two flashes share group 1 and form one run: its last label R12_1 is cut to R12,
    // and its text is centred at (1 + 2) / 2 = 1.5.
    add(1.0, "R12_0", 1);
    add(2.0, "R12_1", 1);
    add(5.0, "C3|X_2", 2);
    // In the same group as the flash at 5, yet it must neither widen the box (the centre stays at
    // 5 and not 5.5) nor supply the run's label.
    add(6.0, "hidden", 2, 0, 0x10000);  // upper flag bits: passed over
    // Cutting at this underscore would leave an empty text, so the label is expected whole.
    add(8.0, "_5", 3);
    rec.set_mode(DRAW_FILLED);
    layer.draw_flash_labels(rec.handle());

    const std::vector<recorded_call> boxes = calls("drawObjFlash_angleFirst");
    const std::vector<recorded_call> texts = calls("text_01_angleFirst");
    ASSERT_EQ(boxes.size(), 3u);
    for (const recorded_call& b : boxes) EXPECT_EQ(b.shape_type, SHAPE_RECT);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "R12");
    EXPECT_NEAR(texts[0].position.x, 1.5, 1e-9);  // centred on the run's box
    EXPECT_EQ(texts[1].text, "C3|X_2");
    EXPECT_NEAR(texts[1].position.x, 5.0, 1e-9);
    EXPECT_EQ(texts[2].text, "_5");
    EXPECT_EQ(texts[0].text_rec.height, spi_value_size.load());
    EXPECT_EQ(texts[0].text_rec.char_width, 4 * spi_value_size.load());
    // Centre-line mode while drawing, the earlier mode afterwards.
    EXPECT_EQ(calls("setDrawMode").front().value, DRAW_CENTRELINE);
    EXPECT_EQ(rec.mode(), DRAW_FILLED);
    EXPECT_EQ(calls("setC").front().value, 0xFFCC31);
}

TEST_F(label_view, draws_at_most_127_bytes_of_a_label_kept_whole) {
    // Has no underscore, so the length limit is the one thing that can shorten it. The flash still
    // returns 300 characters: the limit applies to drawing and not to the stored label.
    const std::string long_label(300, 'x');
    gbr_item_flash& f = add(1.0, long_label.c_str(), 1);
    EXPECT_EQ(f.label(), long_label);
    layer.draw_flash_labels(rec.handle());
    ASSERT_EQ(calls("text_01_angleFirst").size(), 1u);
    EXPECT_EQ(calls("text_01_angleFirst")[0].text, std::string(127, 'x'));
}

TEST_F(label_view, draws_nothing_unless_the_first_item_is_a_grouped_flash_of_a_visible_layer) {
    struct row {
        const char* name;
        bool trace_first;
        int32_t first_group;
        uint8_t visible;
    };
    // R2 is in group 1 in each row and could be drawn by itself, so an empty recording shows that
    // the first item or the layer's visibility decides for the whole view.
    for (const row& r : {row{"trace first", true, 1, 1}, row{"ungrouped first flash", false, 0, 1},
                         row{"hidden layer", false, 1, 0}}) {
        SCOPED_TRACE(r.name);
        SetUp();
        if (r.trace_first) layer.sublayers.front()->add_line(0, polarity_dark, {0, 0}, {1, 0});
        add(1.0, "R1", r.first_group);
        add(2.0, "R2", 1);
        layer.visible = r.visible;
        // Drops what was recorded so far. The check is for no call at all, so not even a colour or
        // draw mode may be set when nothing is drawn.
        rec.calls().clear();
        layer.draw_flash_labels(rec.handle());
        EXPECT_TRUE(rec.calls().empty());
        // The layer belongs to the fixture and is shared by the rows, so the flag is put back for
        // the next pass.
        layer.visible = 1;
    }
}

TEST_F(label_view, a_flash_of_group_below_one_or_a_non_flash_ends_the_view) {
    // The run of R1 is already open when the flash of group 0 ends the view, and is still drawn.
    // R3 has a valid group but comes after the end, so it is not.
    add(1.0, "R1_1", 1);
    add(2.0, "R2_1", 0);
    add(3.0, "R3_1", 2);
    layer.draw_flash_labels(rec.handle());
    ASSERT_EQ(calls("text_01_angleFirst").size(), 1u);
    EXPECT_EQ(calls("text_01_angleFirst")[0].text, "R1");

    SetUp();
    add(1.0, "R1_1", 1);
    // Same layout with a line in the middle: it ends the view as the group 0 flash did, it is not
    // skipped.
    layer.sublayers.front()->add_line(0, polarity_dark, {0, 0}, {1, 0});
    add(3.0, "R3_1", 2);
    rec.calls().clear();
    layer.draw_flash_labels(rec.handle());
    EXPECT_EQ(calls("text_01_angleFirst").size(), 1u);
}

}  // namespace

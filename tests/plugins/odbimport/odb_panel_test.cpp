// An ODB++ panel through the built boardcore.so and odbimport.so: a job of
// a board step "PCB" and a panel step "PANEL" placing it by two
// step-and-repeat entries, read twice (the board, then the panel) with the
// step chosen by the host. Every copy lands where its entry puts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "built_boardcore.h"
#include "document/work/pcb_work.h"
#include "fs/fs.h"
#include "panel_job.h"
#include "test_support.h"

namespace {

using namespace dova;
using boardcore::pcb_work;

constexpr int32_t odb_read_type = 5;
constexpr double near_in = 1e-9;
using odb::test::panel_pad_x;
using odb::test::panel_pad_y;

int32_t choose_board(const char*) { return 0; }
int32_t choose_panel(const char*) { return 1; }

// The layer's items over its sub-layers (read from the library's
// document, which this program only inspects).
std::vector<const boardcore::gbr_item*> items_of(const boardcore::gbr_layer& l) {
    std::vector<const boardcore::gbr_item*> out;
    for (const auto& sub : l.sublayers)
        for (const auto& item : sub->items) out.push_back(item.get());
    return out;
}

const boardcore::gbr_layer* layer_named(const std::vector<boardcore::layer_ptr>& layers, const char* name) {
    // The reader names the layer as the matrix or as its folder.
    const auto lower = [](std::string t) {
        for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    for (const auto& l : layers)
        if (lower(l->name) == name) return l.get();
    return nullptr;
}

TEST(OdbPanel, ReadAfterItsBoardPlacesEveryCopy) {
    const test::built_boardcore& lib = test::built_library();
    ASSERT_TRUE(lib.ok());
    const platform::temp_folder folder = test::make_test_folder();
    const std::string path = platform::gbk_from_path(odb::test::write_panel_job(folder.path()));
    const test::built_document doc(64, 64);
    const auto read = lib.entry<boardcore_export::_readGerbData>();
    ASSERT_EQ(read(doc.handle(), path.c_str(), nullptr, odb_read_type, reinterpret_cast<void*>(&choose_board)), 1);
    ASSERT_EQ(read(doc.handle(), path.c_str(), nullptr, odb_read_type, reinterpret_cast<void*>(&choose_panel)), 1);

    const auto& work = *static_cast<const pcb_work*>(doc.handle());
    ASSERT_EQ(work.steps.size(), 2u);
    EXPECT_EQ(work.steps[0].name, "PCB");
    EXPECT_EQ(work.steps[1].name, "PANEL");
    EXPECT_EQ(work.cur_step, 1) << "the step just read is shown";
    EXPECT_EQ(work.layers, work.steps[1].layers);

    // The board keeps its one pad: the panel's copies went to the panel.
    const boardcore::gbr_layer* board_top = layer_named(work.steps[0].layers, "top");
    ASSERT_NE(board_top, nullptr);
    EXPECT_EQ(items_of(*board_top).size(), 1u);

    const boardcore::gbr_layer* top = layer_named(work.layers, "top");
    ASSERT_NE(top, nullptr);
    const std::vector<const boardcore::gbr_item*> items = items_of(*top);
    // Where each copy's pad centre must be: three by two at the pitch, and
    // the mirrored, turned one: (0.3, 0.2) mirrored is (-0.3, 0.2), turned
    // by -90 degrees (0.2, 0.3), moved by (6, 1).
    std::vector<geo_point> want;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) want.push_back({0.5 + 1.2 * i + panel_pad_x, 0.25 + 0.8 * j + panel_pad_y});
    want.push_back({6 + panel_pad_y, 1 + panel_pad_x});
    std::vector<geo_point> copies;
    int fiducials = 0;
    for (const boardcore::gbr_item* item : items) {
        const geo_point c{(item->bounds.x1 + item->bounds.x2) / 2, (item->bounds.y1 + item->bounds.y2) / 2};
        if (std::abs(c.x - odb::test::panel_fiducial_x) < near_in && std::abs(c.y - odb::test::panel_fiducial_y) < near_in) {
            // The panel's own aperture, not the board's of the same number.
            EXPECT_NEAR(item->bounds.x2 - item->bounds.x1, 0.04, near_in);
            ++fiducials;
            continue;
        }
        EXPECT_NEAR(item->bounds.x2 - item->bounds.x1, odb::test::panel_pad_d, near_in);
        copies.push_back(c);
    }
    EXPECT_EQ(fiducials, 1);
    ASSERT_EQ(copies.size(), want.size());
    for (const geo_point& w : want) {
        const bool found = std::any_of(copies.begin(), copies.end(), [&](const geo_point& c) {
            return std::abs(c.x - w.x) < near_in && std::abs(c.y - w.y) < near_in;
        });
        EXPECT_TRUE(found) << "no copy at " << w.x << ", " << w.y;
    }

    // Showing another step empties the marks, the selected parts and the
    // history, which all belong to the step shown before.
    lib.entry<boardcore_export::_markorg_mod>()(doc.handle(), 1, 1, 0, "m", 1, 1, 0, 0, 0.1);
    lib.entry<boardcore_export::_get_select_expand>()(doc.handle(), 0.01);
    uint8_t can_undo = 0, can_redo = 0;
    lib.entry<boardcore_export::_EDIT_canUnDoReDo>()(doc.handle(), &can_undo, &can_redo);
    ASSERT_EQ(can_undo, 1);
    int32_t marks = 0;
    lib.entry<boardcore_export::_markorg_get>()(doc.handle(), 1, &marks);
    ASSERT_EQ(marks, 1);
    lib.entry<boardcore_export::_set_step_view>()(doc.handle(), 0);
    EXPECT_EQ(work.cur_step, 0);
    lib.entry<boardcore_export::_markorg_get>()(doc.handle(), 1, &marks);
    EXPECT_EQ(marks, 0);
    EXPECT_TRUE(work.selected_parts.empty());
    lib.entry<boardcore_export::_EDIT_canUnDoReDo>()(doc.handle(), &can_undo, &can_redo);
    EXPECT_EQ(can_undo, 0);
}

}  // namespace

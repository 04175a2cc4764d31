// The text tool with a recording stand-in of the add-text window's entry
// set: where and in which shape sequence a drop adds the prepared entries,
// and what follows a drop by click, key or the text block generator.
#include <gtest/gtest.h>

#include <cstdio>

#include "drawing_tool_fixture.h"
#include "tools/text_tool.h"

namespace dova::test {
namespace {

using tools::tool_id;

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Writes its calls into the journal with the add sequence state each one
// saw, and adds its entries as the real set does: one shape each through
// the manager's shape sequence.
class recording_text_set final : public tools::text_entry_set {
public:
    recording_text_set(tools::tool_manager& manager, call_journal& journal, int entries)
        : manager_(manager), journal_(journal), entries_(entries) {}

    void SetPlacement(geo_point p, double angle) override {
        journal_.push_back("SetPlacement(" + number(p.x) + "," + number(p.y) + "," + number(angle) + ")");
    }
    void DrawPreview(device_point cursor) override { journal_.push_back("DrawPreview" + point_text(cursor)); }
    void AddToTmpLayer(geo_point offset, int32_t layer_row) override {
        journal_.push_back("AddToTmpLayer(" + number(offset.x) + "," + number(offset.y) + "," +
                           std::to_string(layer_row) + ") in state " + std::to_string(manager_.add_sequence_state));
        for (int i = 0; i < entries_; ++i) {
            const geo_point shape[2] = {offset, {offset.x + 0.1, offset.y}};
            manager_.AddShapeToTempLayer(1, shape, 2, entry_kind, 1);
        }
    }

    static constexpr int32_t entry_kind = 5;

private:
    tools::tool_manager& manager_;
    call_journal& journal_;
    int entries_;
};

class text_tool : public drawing_tool_fixture {
protected:
    tools::dova_doing_addtext& tool() {
        return static_cast<tools::dova_doing_addtext&>(manager.tool(tool_id::addtext));
    }
    // The options window prepared a text of `entries` entries and ran 60023.
    void prepare(int entries) {
        tool().set_text_set(std::make_unique<recording_text_set>(manager, journal, entries));
        command(60023);
        journal.clear();
        fake.clear_log();
    }
    bool logged(const std::string& line) const { return position(journal, line) < journal.size(); }
};

TEST_F(text_tool, AClickDropsTheTextAtItsPointAsOneUndoStep) {
    host.selected_row = 2;
    prepare(2);
    ASSERT_TRUE(tool().armed());
    click(128, 64);
    EXPECT_TRUE(logged("AddToTmpLayer(1,0.5,2) in state 0"));
    EXPECT_EQ(manager.add_sequence_state, -1);
    EXPECT_FALSE(tool().armed());
    EXPECT_TRUE(manager.is_current(tool_id::select));
    // The first entry opens the undo step, the second joins it.
    EXPECT_EQ(fake.calls_named("_EDIT_bmp_gbr_add("),
              (std::vector<std::string>{"_EDIT_bmp_gbr_add(ptr,12,ptr,2,5,1)", "_EDIT_bmp_gbr_add(ptr,12,ptr,2,-5,1)"}));
    // Then the select tool, the layer list, the board.
    const std::size_t refill = position(journal, "RefillLayerList()");
    ASSERT_LT(refill, journal.size());
    EXPECT_LT(position(journal, "ShowAddTextOptions(0)"), refill);
    EXPECT_EQ(fake.count_calls("_draw("), 1);
}

TEST_F(text_tool, SpaceAndReturnDropAtTheCursorWithoutRebuildingTheLayerList) {
    for (uint32_t key : {tools::vk_space, tools::vk_return}) {
        SCOPED_TRACE(key);
        prepare(1);
        EXPECT_FALSE(key_up('X'));
        move(64, 32);
        EXPECT_TRUE(logged("SetPlacement(0.5,0.25,0)"));
        EXPECT_TRUE(logged("DrawPreview(64,32)"));
        EXPECT_TRUE(key_up(key));
        EXPECT_TRUE(logged("AddToTmpLayer(0.5,0.25,0) in state 0"));
        EXPECT_FALSE(logged("RefillLayerList()"));
        EXPECT_EQ(fake.count_calls("_draw("), 0);
        EXPECT_TRUE(manager.is_current(tool_id::select));
        EXPECT_EQ(manager.add_sequence_state, -1);
    }
}

TEST_F(text_tool, TheRightButtonDropsNothing) {
    prepare(1);
    right_click(64, 32);
    EXPECT_FALSE(tool().armed());
    EXPECT_TRUE(manager.is_current(tool_id::select));
    EXPECT_EQ(fake.count_calls("_EDIT_bmp_gbr_add("), 0);
    for (const std::string& line : journal) EXPECT_EQ(line.find("AddToTmpLayer"), std::string::npos);
}

TEST_F(text_tool, WhileTheEditCentreIsOpenAClickLeavesTheLayerList) {
    manager.edit_centre_open = true;
    prepare(1);
    click(64, 32);
    EXPECT_TRUE(logged("AddToTmpLayer(0.5,0.25,0) in state 0"));
    EXPECT_FALSE(logged("RefillLayerList()"));
    EXPECT_EQ(fake.count_calls("_draw("), 1);
}

TEST_F(text_tool, PlaceTextSequenceDropsIntoTheTextLayer) {
    prepare(2);
    tool().PlaceTextSequence({10, 10}, {1.5, 2.0});
    EXPECT_TRUE(logged("AddToTmpLayer(1.5,2,0) in state 10"));
    EXPECT_EQ(fake.calls_named("_EDIT_bmp_gbr_add("),
              (std::vector<std::string>{"_EDIT_bmp_gbr_add(ptr,-2,ptr,2,5,1)", "_EDIT_bmp_gbr_add(ptr,-2,ptr,2,-5,1)"}));
    EXPECT_EQ(manager.add_sequence_state, -1);
    EXPECT_TRUE(manager.is_current(tool_id::select));
}

TEST_F(text_tool, WithoutAPreparedTextADropAddsNothingAndStillLeaves) {
    tool().set_text_set(nullptr);
    command(60023);
    move(10, 10);
    click(10, 10);
    EXPECT_EQ(fake.count_calls("_EDIT_bmp_gbr_add("), 0);
    EXPECT_TRUE(manager.is_current(tool_id::select));
    EXPECT_EQ(manager.add_sequence_state, -1);
}

}  // namespace
}  // namespace dova::test

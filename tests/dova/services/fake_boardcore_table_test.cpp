// A table filled from the recording fake, used as the shell uses
// boardcore: the form of the shell's tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_boardcore.h"

namespace {

using dova::test::fake_boardcore;
using X = boardcore_export;

// Gives each test a newly filled function table. The fake behind it is a single shared object, so
// SetUp has to reset it first; otherwise works, log entries and scripts of an earlier test would
// show up in exact comparisons such as that of the whole log.
class FakeBoardcoreTable : public ::testing::Test {
protected:
    void SetUp() override {
        fake().reset();
        dova::test::fill_boardcore_table(bc);
    }
    static fake_boardcore& fake() { return fake_boardcore::instance(); }
    BoardcoreExportTable bc;
};

TEST_F(FakeBoardcoreTable, LayersAddedThroughTheTableAreReadBackInOrder) {
    // Starts at -1 so that the 0 written by the call can be seen.
    int32_t status = -1;
    void* work = bc._ssgetWorkO2(640, 480, &status, nullptr, 4);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(bc._addLayer(work, "top.gtl", 11), 2);  // the two pad layers come first
    EXPECT_EQ(bc._addLayer(work, "bot.gbl", 12), 3);
    EXPECT_EQ(bc._addLayer(work, "drill.drl", 50), 4);
    EXPECT_EQ(bc._getLayerNum(work), 5);

    std::vector<std::string> names;
    std::vector<int32_t> kinds;
    layer_para_ex record;
    // Each call fills the same record with the next layer and returns 1; the call after the last
    // layer returns something else and ends the loop. The name is copied into a string before the
    // next call reuses the record.
    while (bc._getLayerParaEx(work, &record) == 1) {
        EXPECT_EQ(record.index, static_cast<int32_t>(names.size()));
        names.emplace_back(record.name);
        kinds.push_back(record.kind);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"PADS", "ReadyPads", "top.gtl", "bot.gbl", "drill.drl"}));
    EXPECT_EQ(kinds, (std::vector<int32_t>{580, 581, 11, 12, 50}));
    EXPECT_EQ(bc._getLayerParaEx(work, &record), 1);  // the loop rewound the cursor

    // Pointers are logged as ptr or null, so the text does not depend on addresses. Five layers
    // take six calls to walk, and the check after the loop makes the seventh.
    EXPECT_EQ(fake().log(),
              (std::vector<std::string>{"_ssgetWorkO2(640,480,ptr,null,4)", "_addLayer(ptr,\"top.gtl\",11)",
                                        "_addLayer(ptr,\"bot.gbl\",12)", "_addLayer(ptr,\"drill.drl\",50)",
                                        "_getLayerNum(ptr)", "_getLayerParaEx(ptr,ptr)", "_getLayerParaEx(ptr,ptr)",
                                        "_getLayerParaEx(ptr,ptr)", "_getLayerParaEx(ptr,ptr)",
                                        "_getLayerParaEx(ptr,ptr)", "_getLayerParaEx(ptr,ptr)",
                                        "_getLayerParaEx(ptr,ptr)"}));
}

TEST_F(FakeBoardcoreTable, LayerEditsReachTheModel) {
    void* work = bc._ssgetWorkO2(10, 10, nullptr, nullptr, 1);
    bc._addLayer(work, "a", 11);
    bc._addLayer(work, "b", 12);
    // Lists the layers in their new order, counted from one and ended by 0. From PADS, ReadyPads,
    // a, b it makes b, a, PADS, ReadyPads; removing index 0 then drops b.
    const int32_t order[] = {4, 3, 1, 2, 0};
    bc._reOrderLayers(work, order);
    bc._removeLayer(work, 0);
    ASSERT_EQ(bc._getLayerNum(work), 3);
    layer_para_ex record;
    // Index 1 is now PADS, and the whole record replaces its settings. Being set invisible is what
    // makes _getLayerDraw return false next.
    record.index = 1;
    record.name = "renamed";
    record.colour = record.colour2 = 0x0000ff;
    record.kind = 21;
    record.visible = 0;
    bc._setLayerParaEx(work, &record);
    EXPECT_FALSE(bc._getLayerDraw(work, 1));
    bc._setLayerDraw(work, 1, 1);
    EXPECT_TRUE(bc._getLayerDraw(work, 1));
    EXPECT_FALSE(bc._getLayerDraw(work, 7));

    // A reference into the fake's model, so the counts set below are what the table reads back.
    auto& layers = fake().work(work).layers;
    EXPECT_EQ(layers[0].name, "a");
    EXPECT_EQ(layers[1].name, "renamed");
    EXPECT_EQ(layers[1].kind, 21);
    EXPECT_EQ(layers[2].name, "ReadyPads");

    layers[0].item_count = 7;
    layers[0].selected_count = 2;
    int32_t selected = -1;
    EXPECT_EQ(bc._getLayerObjNum(work, 0, &selected), 7);
    EXPECT_EQ(selected, 2);
    // Index 3 is past the three remaining layers. The selected count is overwritten with 0 as well
    // and does not keep the earlier 2.
    EXPECT_EQ(bc._getLayerObjNum(work, 3, &selected), 0);
    EXPECT_EQ(selected, 0);
}

TEST_F(FakeBoardcoreTable, FlagsHandlesAndScriptedResults) {
    void* first = bc._ssgetWorkO2(10, 10, nullptr, nullptr, 1);
    void* second = bc._ssgetWorkO2(10, 10, nullptr, nullptr, 1);
    EXPECT_NE(first, second);

    bc._addLayer(first, "x", 11);
    // With 0 the call reads the modified flag, and with 1 it clears it. Adding a layer had set it
    // for this work, and the second work is unaffected.
    EXPECT_EQ(bc._pcb_modify(first, 0), 1);
    bc._pcb_modify(first, 1);
    EXPECT_EQ(bc._pcb_modify(first, 0), 0);
    EXPECT_EQ(bc._pcb_modify(second, 0), 0);

    uint8_t undo = 9, redo = 9;
    fake().work(first).can_undo = true;
    bc._EDIT_canUnDoReDo(first, &undo, &redo);
    EXPECT_EQ(undo, 1);
    EXPECT_EQ(redo, 0);
    bc._EDIT_canUnDoReDo(first, nullptr, nullptr);  // drops the history
    bc._EDIT_canUnDoReDo(first, &undo, &redo);
    EXPECT_EQ(undo, 0);

    // Unmodelled exports give 0, null or false unless scripted; the last
    // arguments are kept typed.
    EXPECT_EQ(bc._si_out_dxf(first, 25.4, "out.dxf"), 0);
    fake().script<X::_si_out_dxf>(1);
    EXPECT_EQ(bc._si_out_dxf(first, 1000.0, "b.dxf"), 1);
    const auto args = fake().last_args<X::_si_out_dxf>();
    ASSERT_TRUE(args.has_value());
    EXPECT_EQ(std::get<1>(*args), 1000.0);
    EXPECT_STREQ(std::get<2>(*args), "b.dxf");
    EXPECT_FALSE(fake().last_args<X::_si_out_cam>().has_value());
    // The entry before the last is the first of the two calls. Doubles are logged with 17
    // significant digits, hence the long form of 25.4.
    EXPECT_EQ(fake().log()[fake().log().size() - 2], "_si_out_dxf(ptr,25.399999999999999,\"out.dxf\")");
    // The model would count three layers here, the two pad layers and x.
    fake().script<X::_getLayerNum>(40);
    EXPECT_EQ(bc._getLayerNum(first), 40);  // a script wins over the model
}

TEST_F(FakeBoardcoreTable, ViewConvertsPointsBothWays) {
    void* work = bc._ssgetWorkO2(200, 100, nullptr, nullptr, 1);
    bc._setViewWH(work, 200, 100);
    bc._zoom(work, 0.01, -1, -1);  // 0.01 inch per pixel, no offset
    EXPECT_EQ(bc._DtoL1(work), 0.01);
    EXPECT_EQ(bc._LtoD(work, 0.5), 50);

    // Zooming about a pixel puts the board point under it at the view centre.
    geo_point p[1] = {{30, 40}};
    // Converts in place: p holds the pixel before the call and the board point after it.
    bc._DPtoLPx(work, p, 1);
    bc._zoom(work, 0.5, 30, 40);
    bc._LPtoDPx(work, p, 1);
    EXPECT_DOUBLE_EQ(p[0].x, 100);
    EXPECT_DOUBLE_EQ(p[0].y, 50);

    // After the view has moved, a pixel taken to the board and back must come out as the same
    // whole numbers.
    bc._moveOffsetDP(work, 1, 7);
    const int32_t device[2] = {107, 50};
    geo_point board[1];
    bc._DPtoLPex(work, device, board, 1);
    geo_point back[1] = {board[0]};
    int32_t again[2] = {0, 0};
    bc._LPtoDPex(work, back, again, 1);
    EXPECT_EQ(again[0], 107);
    EXPECT_EQ(again[1], 50);
}

TEST_F(FakeBoardcoreTable, BitmapIsTheCanvasTheTestSizedOrHandedOver) {
    void* work = bc._ssgetWorkO2(10, 10, nullptr, nullptr, 1);
    EXPECT_EQ(bc._getBmpPtr(work), nullptr);
    raster_canvas* canvas = fake().make_canvas(work, 5, 3);
    ASSERT_EQ(bc._getBmpPtr(work), canvas);
    EXPECT_EQ(canvas->width, 5);
    EXPECT_EQ(canvas->height, 3);
    // Five pixels take a row of 8 bytes, so offsets into bits must use the stride and not the
    // width.
    EXPECT_EQ(canvas->stride, 8);
    EXPECT_EQ(canvas->bits, canvas->info + raster_pixels_offset);
    // The row table points into the same pixels: row 2, column 4 is byte 2 * 8 + 4 = 20.
    canvas->row_table[2][4] = 9;
    EXPECT_EQ(canvas->bits[2 * 8 + 4], 9);

    // A canvas handed over by the test comes back as the same pointer with its odd sizes
    // untouched, so it must stay alive while the work may return it.
    raster_canvas hostile{};  // no pixels at all, zero size
    hostile.width = -5;
    fake().hand_canvas(work, &hostile);
    EXPECT_EQ(bc._getBmpPtr(work), &hostile);
}

}  // namespace

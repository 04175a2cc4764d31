// The selection, addition and undo entries of the built boardcore.so, bound
// by name and typed from common/boardcore_api.h as the program binds them.
#include <gtest/gtest.h>

#include <array>

#include "common/boardcore_api.h"
#include "dynlib/dynlib.h"

namespace {

class SelectionModule : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(lib.open_in_program_folder("boardcore.so")) << lib.error(); }

    template <boardcore_export E>
    boardcore_export_fn<E> entry(const char* name) {
        auto fn = reinterpret_cast<boardcore_export_fn<E>>(lib.symbol(name));
        EXPECT_NE(fn, nullptr) << name;
        return fn;
    }

    dova::platform::dynamic_library lib;
};

#define ENTRY(name) entry<boardcore_export::name>(#name)

TEST_F(SelectionModule, DrawSelectDeleteAndUndoThroughTheBoundEntries) {
    const auto make = ENTRY(_ssgetWorkO2);
    const auto destroy = ENTRY(_destroyObj);
    const auto add_layer = ENTRY(_addLayer);
    const auto items = ENTRY(_getLayerObjN);
    const auto add = ENTRY(_EDIT_add);
    const auto draw = ENTRY(_EDIT_bmp_gbr_add);
    const auto rect = ENTRY(_EDIT_sellectObjectRect);
    const auto edit = ENTRY(_EDIT_sellecDO);
    const auto can = ENTRY(_EDIT_canUnDoReDo);
    const auto undo = ENTRY(_EDIT_UNDO);
    const auto redo = ENTRY(_EDIT_REDO);
    const auto bounds = ENTRY(_EDIT_sellecGetRect);
    ASSERT_TRUE(make && destroy && add_layer && items && add && draw && rect && edit && can && undo && redo && bounds);
    for (const char* name : {"_EDIT_sellectClear", "_EDIT_sellectObjectPoint", "_EDIT_sellectObjectChg",
                             "_EDIT_sellectObjectNums", "_EDIT_sellectLineBound", "_EDIT_sellectLayObjectAll",
                             "_Layer_sellecGetRect", "_getMeasrePfromRect", "_set_in_editcenter",
                             "_getbom_sel_type_num_", "_selectdrawonexy", "_si_gets_2"})
        EXPECT_NE(lib.symbol(name), nullptr) << name;

    int32_t out = -1;
    void* work = make(100, 100, &out, nullptr, 1);
    ASSERT_NE(work, nullptr);
    ASSERT_EQ(add_layer(work, "top", 11), 2);
    const double round[] = {1.0, 1.0, 0.05, 0.0, 0.0};
    EXPECT_EQ(add(work, 2, 0, round, 0, 3), 1);
    const std::array<geo_point, 3> track{{{0, 0}, {1, 0}, {0.01, 0}}};
    draw(work, 12, track.data(), 3, 5, 1);
    EXPECT_EQ(items(work, 2), 2);

    std::array<int32_t, 7> counts{};
    int32_t code = 0;
    const double box[] = {-1, -1, 2, 2};
    EXPECT_EQ(rect(0, work, 0, box, 0x70000, counts.data(), &code), 2);
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 1);
    double selected[4] = {};
    EXPECT_TRUE(bounds(work, selected));
    edit(work, 101, nullptr, 0.0);
    EXPECT_EQ(items(work, 2), 0);
    uint8_t can_undo = 0, can_redo = 0;
    can(work, &can_undo, &can_redo);
    EXPECT_EQ(can_undo, 1);
    undo(work);
    EXPECT_EQ(items(work, 2), 2);
    undo(work);
    EXPECT_EQ(items(work, 2), 1) << "the drawn track's step";
    redo(work);
    redo(work);
    EXPECT_EQ(items(work, 2), 0);
    destroy(work);
}

}  // namespace

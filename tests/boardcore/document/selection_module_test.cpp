// The selection, addition and undo entries of the built boardcore.so, bound
// by name and typed from common/boardcore_api.h as the program binds them,
// on a real board read with _readGerbData.
#include <gtest/gtest.h>

#include <array>

#include "built_boardcore.h"
#include "test_support.h"

namespace {

using dova::test::built_library;

// Looks an export up by its enum value, which also picks the row whose name goes into the failure
// message. EXPECT_NE does not stop the test, so a null pointer can come back, and the caller must
// check it before calling through it.
template <boardcore_export E>
boardcore_export_fn<E> entry() {
    const auto fn = built_library().entry<E>();
    EXPECT_NE(fn, nullptr) << boardcore_export_rows[static_cast<size_t>(E)].name;
    return fn;
}

// Builds a history of three steps on a real board, an added flash, a drawn track and a delete, and
// follows it by layer 2's item count: read, read + 1, read + 2, 0.
TEST(SelectionModule, SelectDeleteUndoAndDrawThroughTheBoundEntries) {
    ASSERT_TRUE(built_library().ok());
    const auto items = entry<boardcore_export::_getLayerObjN>();
    const auto add = entry<boardcore_export::_EDIT_add>();
    const auto draw = entry<boardcore_export::_EDIT_bmp_gbr_add>();
    const auto rect = entry<boardcore_export::_EDIT_sellectObjectRect>();
    const auto edit = entry<boardcore_export::_EDIT_sellecDO>();
    const auto can = entry<boardcore_export::_EDIT_canUnDoReDo>();
    const auto undo = entry<boardcore_export::_EDIT_UNDO>();
    const auto redo = entry<boardcore_export::_EDIT_REDO>();
    const auto bounds = entry<boardcore_export::_EDIT_sellecGetRect>();
    ASSERT_TRUE(items && add && draw && rect && edit && can && undo && redo && bounds);
    // These entries are looked up but not called: the check ends at the library having them under
    // their names.
    EXPECT_NE(entry<boardcore_export::_EDIT_sellectClear>(), nullptr);
    EXPECT_NE(entry<boardcore_export::_EDIT_sellectObjectPoint>(), nullptr);
    EXPECT_NE(entry<boardcore_export::_EDIT_sellectObjectChg>(), nullptr);
    EXPECT_NE(entry<boardcore_export::_EDIT_sellectObjectNums>(), nullptr);
    EXPECT_NE(entry<boardcore_export::_EDIT_sellectLineBound>(), nullptr);
    EXPECT_NE(entry<boardcore_export::_EDIT_sellectLayObjectAll>(), nullptr);
    EXPECT_NE(entry<boardcore_export::_Layer_sellecGetRect>(), nullptr);
    EXPECT_NE(entry<boardcore_export::_getMeasrePfromRect>(), nullptr);
    EXPECT_NE(entry<boardcore_export::_set_in_editcenter>(), nullptr);
    EXPECT_NE(entry<boardcore_export::_getbom_sel_type_num_>(), nullptr);
    EXPECT_NE(entry<boardcore_export::_selectdrawonexy>(), nullptr);
    EXPECT_NE(entry<boardcore_export::_si_gets_2>(), nullptr);

    dova::test::built_document doc(100, 100);
    ASSERT_NE(doc.handle(), nullptr);
    void* work = doc.handle();
    ASSERT_EQ(built_library().read_board_file(work, dova::test::fixture("gerber/boards/core/core.GTO")), 1);
    // Index 2 is the file's layer, as the two pad layers of an empty document come first.
    const int32_t read = items(work, 2);
    ASSERT_GT(read, 0);
    const double round[] = {1.0, 1.0, 0.05, 0.0, 0.0};
    EXPECT_EQ(add(work, 2, 0, round, 0, 3), read + 1);
    const std::array<geo_point, 3> track{{{0, 0}, {1, 0}, {0.01, 0}}};
    draw(work, 12, track.data(), 3, 5, 1);
    EXPECT_EQ(items(work, 2), read + 2);

    std::array<int32_t, 7> counts{};
    int32_t code = 0;
    const double box[] = {-100, -100, 100, 100};
    // The box takes in the whole layer, so the result counts the file's items, the flash and the
    // track.
    EXPECT_EQ(rect(0, work, 0, box, 0x70000, counts.data(), &code), read + 2);
    double selected[4] = {};
    EXPECT_TRUE(bounds(work, selected));
    // Code 101 deletes what the rectangle selected, taking the count from read + 2 to 0.
    edit(work, 101, nullptr, 0.0);
    EXPECT_EQ(items(work, 2), 0);
    uint8_t can_undo = 0, can_redo = 0;
    can(work, &can_undo, &can_redo);
    EXPECT_EQ(can_undo, 1);
    undo(work);
    EXPECT_EQ(items(work, 2), read + 2);
    undo(work);
    EXPECT_EQ(items(work, 2), read + 1) << "the drawn track's step";
    // The first redo brings the track back and the second repeats the delete, so the count goes
    // read + 1, read + 2, 0.
    redo(work);
    redo(work);
    EXPECT_EQ(items(work, 2), 0);
}

}  // namespace

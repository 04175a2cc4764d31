/*
 * Checks how the process-wide table of boardpaint functions is filled, kept and replaced. Binding
 * a file either fills the whole table or returns 1 and leaves the earlier one in place, and
 * binding again after a success changes nothing. Installing a table by hand returns the previous
 * one, which the caller puts back.
 */
#include <gtest/gtest.h>

#include "document/bindings/boardpaint_binding.h"
#include "test_support.h"

using namespace dova::boardcore;

namespace {

// The cases share the process table; run in this order by the whole
// program, and each alone by ctest.
TEST(BoardpaintBinding, MissingFileReportsAndBindsNothing) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(bind_boardpaint_file("no_such_boardpaint.so"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error dlopen - boardpaint");
}

TEST(BoardpaintBinding, RealLibraryBindsEverySlotAndDraws) {
    ASSERT_EQ(bind_boardpaint(), 0);
    const boardpaint_table& t = boardpaint_entries();
    const auto* first = reinterpret_cast<void* const*>(&t);
    // Walks the table as an array of pointers, which holds only while every member is a single
    // function pointer. The index printed is the slot's position.
    for (size_t i = 0; i < sizeof(boardpaint_table) / sizeof(void*); ++i) EXPECT_NE(first[i], nullptr) << i;
    auto* o = t.getDrawObj(20, 10);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(t.getimgwidth(o), 20);
    t.DestroyDrawObj(o);
    // Bound: a second call does not load again.
    const auto flash = t.drawObjFlash;
    EXPECT_EQ(bind_boardpaint(), 0);
    EXPECT_EQ(boardpaint_entries().drawObjFlash, flash);
}

TEST(BoardpaintBinding, LibraryLackingAnEntryKeepsTheEarlierTable) {
    ASSERT_EQ(bind_boardpaint(), 0);
    const boardpaint_table before = boardpaint_entries();
    EXPECT_EQ(bind_boardpaint_file(dova::test::test_module("fake_boardpaint_no_neg_mul_end.so").string()), 1);
    EXPECT_EQ(boardpaint_entries().drawObjFlash, before.drawObjFlash);
    EXPECT_EQ(boardpaint_entries().neg_mul_end, before.neg_mul_end);
}

TEST(BoardpaintBinding, InstalledStandInReplacesTheTable) {
    // Slots not set here stay null, so code run against such a table may call only what it filled
    // in.
    boardpaint_table stand_in;
    stand_in.getDrawObj = [](int32_t, int32_t) noexcept -> dova::paint::draw_object* { return nullptr; };
    const boardpaint_table earlier = install_boardpaint_entries(stand_in);
    EXPECT_EQ(boardpaint_entries().getDrawObj, stand_in.getDrawObj);
    EXPECT_EQ(boardpaint_entries().drawObjFlash, nullptr);
    install_boardpaint_entries(earlier);
    EXPECT_EQ(boardpaint_entries().getDrawObj, earlier.getDrawObj);
}

}  // namespace

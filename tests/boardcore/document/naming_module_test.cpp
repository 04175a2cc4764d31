// The naming, snapping and pad-finder selection entries of the built
// boardcore.so, bound by name and typed from common/boardcore_api.h as the
// program binds them.
#include <gtest/gtest.h>

#include <array>

#include "built_boardcore.h"
#include "common/aperture_pick_record.h"

namespace {

using dova::test::built_library;
using E = boardcore_export;

TEST(NamingModule, SnapAndPadFinderSelectionsThroughTheBoundEntries) {
    const dova::test::built_boardcore& lib = built_library();
    ASSERT_TRUE(lib.ok());
    const auto add_layer = lib.entry<E::_addLayer>();
    const auto add = lib.entry<E::_EDIT_add>();
    const auto objects = lib.entry<E::_getLayerObjNum>();
    const auto snap = lib.entry<E::_find_near_center_dova>();
    const auto findpads = lib.entry<E::_get_findpads>();
    const auto pick = lib.entry<E::_selectedEditCodeOne>();
    const auto texts = lib.entry<E::_get_TBTexts>();
    const auto selected_texts = lib.entry<E::_getxyselected>();
    const auto find_chars = lib.entry<E::_findChars>();
    // A lookup that finds no entry would give a null function, so the lot is checked before the
    // first call.
    ASSERT_TRUE(add_layer && add && objects && snap && findpads && pick && texts && selected_texts && find_chars);

    dova::test::built_document doc(100, 100);
    void* work = doc.handle();
    ASSERT_NE(work, nullptr);
    const int32_t layer = add_layer(work, "pads", 11);
    ASSERT_GE(layer, 0);
    const double round[] = {1.0, 1.0, 0.05, 0.0, 0.0};  // diameter 0.1 at (1, 1)
    ASSERT_EQ(add(work, layer, 0, round, 0, 3), 1);

    const geo_point near{1.01, 1.0};
    geo_point out{};
    // The point is 0.01 from the pad's centre, within the reach of 0.2, so the centre comes back.
    EXPECT_TRUE(snap(work, &near, 0.2, &out));
    EXPECT_NEAR(out.x, 1.0, 1e-9);
    const geo_point far{4.0, 4.0};
    // This point is about 4.24 away. Besides returning false, the call writes the input point to
    // out, replacing the centre found before.
    EXPECT_FALSE(snap(work, &far, 0.2, &out));
    EXPECT_EQ(out.x, 4.0);

    int32_t selected = -1;
    // The result is 0 although the pad gets selected; the selection shows only through the object
    // count entry below.
    EXPECT_EQ(findpads(work, -1, -4, layer, 0, 0, nullptr, nullptr, 0.0, 0.0), 0);
    EXPECT_EQ(objects(work, layer, &selected), 1);
    EXPECT_EQ(selected, 1);

    aperture_pick_record record;
    // The record's own address serves as a non-null pointer that cannot match an item, and 0.2
    // differs from the pad's 0.1.
    record.flash = &record;  // no item of the document
    record.kind = 1;
    record.size1 = 0.2;
    EXPECT_EQ(pick(work, &record), 0);

    // Set to -1 before each call, so a 0 afterwards proves the entry wrote the count as well as
    // returning null.
    int32_t count = -1;
    EXPECT_EQ(texts(work, &count), nullptr);
    EXPECT_EQ(count, 0);
    std::array<double, 4> box{};
    count = -1;
    EXPECT_EQ(selected_texts(work, box.data(), &count), nullptr);
    EXPECT_EQ(count, 0);
    count = -1;
    EXPECT_EQ(find_chars(work, 99, 0.1, &count), nullptr);
    EXPECT_EQ(count, 0);
}

}  // namespace

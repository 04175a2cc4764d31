// The built boardcore.so bound by name, as the program binds it: the rows
// are typed from common/boardcore_api.h.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/boardcore_api.h"
#include "dynlib/dynlib.h"

namespace {

class BoardcoreModule : public ::testing::Test {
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

#define BOARDCORE_ENTRY(name) entry<boardcore_export::name>(#name)

TEST_F(BoardcoreModule, DocumentWithLayersMadeAndDestroyed) {
    const auto make = BOARDCORE_ENTRY(_ssgetWorkO2);
    const auto add = BOARDCORE_ENTRY(_addLayer);
    const auto count = BOARDCORE_ENTRY(_getLayerNum);
    const auto para = BOARDCORE_ENTRY(_getLayerPara);
    const auto destroy = BOARDCORE_ENTRY(_destroyObj);
    ASSERT_TRUE(make && add && count && para && destroy);

    int32_t out = -1;
    void* work = make(200, 100, &out, nullptr, 1);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(add(work, "top.gtl", 11), 2);
    EXPECT_EQ(add(work, "bottom.gbl", 12), 3);
    EXPECT_EQ(add(work, "drill.txt", 50), 4);
    EXPECT_EQ(count(work), 5);
    std::vector<std::string> names;
    while (const char* n = para(work, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) names.push_back(n);
    EXPECT_EQ(names, (std::vector<std::string>{"PADS", "ReadyPads", "top.gtl", "bottom.gbl", "drill.txt"}));
    destroy(work);
}

// Bad orders and a current layer past the list, then emptying and
// destroying: runs clean under the sanitizers.
TEST_F(BoardcoreModule, BadIndicesLeaveTheDocumentWhole) {
    const auto make = BOARDCORE_ENTRY(_ssgetWorkO2);
    const auto add = BOARDCORE_ENTRY(_addLayer);
    const auto reorder = BOARDCORE_ENTRY(_reOrderLayers);
    const auto current = BOARDCORE_ENTRY(_setCurLayer);
    const auto objects = BOARDCORE_ENTRY(_getLayerObjN);
    const auto para = BOARDCORE_ENTRY(_getLayerPara);
    const auto clear = BOARDCORE_ENTRY(_clear);
    const auto count = BOARDCORE_ENTRY(_getLayerNum);
    const auto modify = BOARDCORE_ENTRY(_pcb_modify);
    const auto destroy = BOARDCORE_ENTRY(_destroyObj);
    ASSERT_TRUE(make && add && reorder && current && objects && para && clear && count && modify && destroy);

    int32_t out = 0;
    void* work = make(200, 100, &out, nullptr, 1);
    ASSERT_NE(work, nullptr);
    add(work, "a", 580);  // a pads layer first brings no others
    add(work, "b", 11);
    add(work, "c", 11);
    ASSERT_EQ(count(work), 3);
    auto names = [&] {
        std::vector<std::string> v;
        while (const char* n = para(work, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) v.push_back(n);
        return v;
    };
    const int32_t repeated[] = {2, 2, 1};
    const int32_t zero[] = {1, 2, 0};
    reorder(work, repeated);
    reorder(work, zero);
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c"}));
    current(work, 99);
    EXPECT_EQ(objects(work, 99), 0);
    EXPECT_EQ(clear(work), 0);
    EXPECT_EQ(count(work), 0);
    EXPECT_EQ(modify(work, 3), 1);
    destroy(work);
    destroy(nullptr);
}

}  // namespace

// The built boardcore.so bound by name, as the program binds it: the rows
// are typed from common/boardcore_api.h.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <algorithm>

#include "common/boardcore_api.h"
#include "common/raster_canvas.h"
#include "dynlib/dynlib.h"
#include "fs/fs.h"

namespace {

// GoogleTest makes a new fixture object for each case, so each one opens the library for itself. A
// failed open is fatal in SetUp and the case's body is then not run.
class BoardcoreModule : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(lib.open_in_program_folder("boardcore.so")) << lib.error(); }

    template <boardcore_export E>
    boardcore_export_fn<E> entry(const char* name) {
        // The symbol comes back untyped, and E alone gives it its signature. A missing name is
        // recorded as a failure but null is still returned, so the cases assert all their pointers
        // before the first call.
        auto fn = reinterpret_cast<boardcore_export_fn<E>>(lib.symbol(name));
        EXPECT_NE(fn, nullptr) << name;
        return fn;
    }

    dova::platform::dynamic_library lib;
};

// One token gives both the row that types the pointer and the symbol looked up, so the two cannot
// disagree.
#define BOARDCORE_ENTRY(name) entry<boardcore_export::name>(#name)

TEST_F(BoardcoreModule, DocumentWithLayersMadeAndDestroyed) {
    const auto make = BOARDCORE_ENTRY(_ssgetWorkO2);
    const auto add = BOARDCORE_ENTRY(_addLayer);
    const auto count = BOARDCORE_ENTRY(_getLayerNum);
    const auto para = BOARDCORE_ENTRY(_getLayerPara);
    const auto destroy = BOARDCORE_ENTRY(_destroyObj);
    ASSERT_TRUE(make && add && count && para && destroy);

    // Starts at -1 so that the 0 checked below can only have been written by the call.
    int32_t out = -1;
    void* work = make(200, 100, &out, nullptr, 1);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(out, 0);
    // The result is the new layer's index. The document already holds two layers at 0 and 1, so
    // the three added here get 2, 3 and 4 and the count comes to 5.
    EXPECT_EQ(add(work, "top.gtl", 11), 2);
    EXPECT_EQ(add(work, "bottom.gbl", 12), 3);
    EXPECT_EQ(add(work, "drill.txt", 50), 4);
    EXPECT_EQ(count(work), 5);
    // No index is passed: each call gives the next layer's name, and the null after the last one
    // ends the loop.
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
    // Valid indices are 0 to 2. The first order names 2 twice and leaves out 0; the second holds
    // each index once but includes 0. After both, the layers must still stand as a, b, c.
    const int32_t repeated[] = {2, 2, 1};
    const int32_t zero[] = {1, 2, 0};
    reorder(work, repeated);
    reorder(work, zero);
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c"}));
    // No later call picks another layer, so the clearing, the modify call and the destruction all
    // run with 99 as the last current layer asked for.
    current(work, 99);
    EXPECT_EQ(objects(work, 99), 0);
    EXPECT_EQ(clear(work), 0);
    // Clearing takes the pads layer too, so the modify call below meets a document with no layers
    // at all.
    EXPECT_EQ(count(work), 0);
    EXPECT_EQ(modify(work, 3), 1);
    destroy(work);
    // A null handle must be accepted as well.
    destroy(nullptr);
}

}  // namespace

namespace {

// The view rows through the library: the canvas, a grid (boardpaint has an
// entry of the same name, which must not be the one called), marks drawn
// over everything, and the aperture view's own canvas.
TEST_F(BoardcoreModule, ViewRowsDrawIntoTheCanvas) {
    const auto make = BOARDCORE_ENTRY(_ssgetWorkO2);
    const auto canvas = BOARDCORE_ENTRY(_getBmpPtr);
    const auto back = BOARDCORE_ENTRY(_setBackColor);
    const auto clear = BOARDCORE_ENTRY(_clearImage);
    const auto home = BOARDCORE_ENTRY(_drawHome);
    const auto grid = BOARDCORE_ENTRY(_draw_grid_xydis);
    const auto draw = BOARDCORE_ENTRY(_draw);
    const auto display = BOARDCORE_ENTRY(_display);
    const auto mark = BOARDCORE_ENTRY(_markorg_mod);
    const auto marks = BOARDCORE_ENTRY(_markorg_get);
    const auto aperture = BOARDCORE_ENTRY(_drawDCodeSingle);
    const auto destroy = BOARDCORE_ENTRY(_destroyObj);
    ASSERT_TRUE(make && canvas && back && clear && home && grid && draw && display && mark && marks && aperture &&
                destroy);
    int32_t out = 0;
    void* work = make(200, 100, &out, nullptr, 1);
    ASSERT_NE(work, nullptr);
    const raster_canvas* c = canvas(work);
    ASSERT_NE(c, nullptr);
    // Counts bytes that are not zero, not pixels: a white pixel counts three times. The canvas is
    // copied out anew at each call, so the count reflects what has been drawn so far.
    const auto inked = [&] {
        std::vector<uint8_t> buffer(static_cast<size_t>(c->width) * c->height * 3);
        display(work, buffer.data(), nullptr, 3, c->width * 3);
        return std::count_if(buffer.begin(), buffer.end(), [](uint8_t b) { return b != 0; });
    };
    // Black has to be set first, since any other background would itself count as ink.
    back(work, 0);
    home(work);
    EXPECT_EQ(inked(), 0);
    grid(work, 1.0, 1.0);
    EXPECT_GT(inked(), 0) << "the grid is drawn";

    // Wipes the grid, so that ink found after _draw can come only from what that call draws.
    clear(work);
    mark(work, 1, 1, 0, "M", 0, 0, 0, 0, 1.0);
    int32_t n = 0;
    EXPECT_NE(marks(work, 1, &n), nullptr);
    EXPECT_EQ(n, 1);
    draw(work, 0, nullptr);
    EXPECT_GT(inked(), 0) << "the mark and the origin cross";

    // Both start at -1 to show whether the aperture call writes them; with these arguments w is
    // expected to stay as it was.
    double w = -1, h = -1;
    const raster_canvas* view = aperture(work, 0, 0, nullptr, nullptr, 3, 48, 16, 16, &w, &h, -1);
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view, c);
    EXPECT_EQ(view->width, 16);
    EXPECT_EQ(w, -1);
    destroy(work);
}

// A project saved and read back through the bound shells: the layers come
// back, and a damaged copy leaves the reading document as it was.
TEST_F(BoardcoreModule, ProjectSavedAndReadThroughTheShells) {
    const auto make = BOARDCORE_ENTRY(_ssgetWorkO2);
    const auto add = BOARDCORE_ENTRY(_addLayer);
    const auto count = BOARDCORE_ENTRY(_getLayerNum);
    const auto save = BOARDCORE_ENTRY(_saveLLHfile);
    const auto read = BOARDCORE_ENTRY(_readLLHfile);
    const auto destroy = BOARDCORE_ENTRY(_destroyObj);
    ASSERT_TRUE(make && add && count && save && read && destroy);
    const dova::platform::temp_folder folder;
    const std::string path = (folder.path() / "board.dova").string();

    int32_t out = -1;
    void* work = make(200, 100, &out, nullptr, 1);
    add(work, "top.gtl", 11);
    ASSERT_EQ(save(work, path.c_str(), 0, nullptr), 0);
    void* other = make(200, 100, &out, nullptr, 1);
    EXPECT_EQ(read(other, path.c_str(), 0, 0, nullptr), 0);
    // The reading document had its own two layers before the read. The total is 3 and not 5, so
    // the saved pair is not added on top of them.
    EXPECT_EQ(count(other), 3);

    std::string bytes = dova::platform::read_file(path).value_or("");
    // Cutting 10 bytes from a shorter file would wrap the unsigned size round, so the length is
    // asserted before the resize.
    ASSERT_GT(bytes.size(), 20u);
    bytes.resize(bytes.size() - 10);
    // The cut copy replaces the good file under the same path. The read below must report 1 and
    // keep the three layers from the earlier read.
    ASSERT_TRUE(dova::platform::save_file_atomically(path, bytes));
    EXPECT_EQ(read(other, path.c_str(), 0, 0, nullptr), 1);
    EXPECT_EQ(count(other), 3);
    destroy(other);
    destroy(work);
}

}  // namespace

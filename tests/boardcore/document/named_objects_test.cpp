// The named-object library through _select_Named: its file in the user
// files, the newest-first index, pictures, stamping and placing with undo,
// the placement preview, and files that must never be written over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/host_primitive.h"
#include "document/files/outline_libraries.h"
#include "library_fixture.h"
#include "test_support.h"

using namespace dova::boardcore;
using namespace dova::test;
namespace fs = std::filesystem;

namespace {

// Command codes for the second argument of the export. For picture, remove_entry, place, stamp,
// rename_entry and preview the next argument is the entry's index.
constexpr int32_t delete_all = -1, store = 1, list = 2, picture = 3, remove_entry = 5, place = 6, stamp = 11,
                  rename_entry = 101, preview = 166;

class NamedObjects : public ::testing::Test {
protected:
    // The file lives in the user's files: each test takes a user folder of
    // its own, so tests of other programs running beside it keep theirs.
    void SetUp() override {
        // Copied into a string at once, since setenv may invalidate the pointer getenv returned.
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved_config_ = old;
        setenv("XDG_CONFIG_HOME", user_.path().c_str(), 1);
    }
    void TearDown() override {
        if (saved_config_.empty()) unsetenv("XDG_CONFIG_HOME");
        else setenv("XDG_CONFIG_HOME", saved_config_.c_str(), 1);
    }

    // Stores the top layer's rectangle at c under the name.
    static int64_t store_rect(library_board& b, const char* name, geo_point c, double w = 0.2, double h = 0.1) {
        // Earlier rectangles stay on the layer, so the old selection has to go first; otherwise
        // they would be stored again inside the new entry.
        deselect(b.top);
        rect(b.top, c, w, h);
        auto& sub = b.top.first_sublayer();
        // add_polygon appends, so the last item is the rectangle just made.
        sub.selected.push_back(sub.items.back().get());
        return b.named(store, 0, 0, 0, nullptr, name);
    }
    static std::vector<std::string> listed(library_board& b) {
        const char** names = nullptr;
        const int64_t n = b.named(list, 0, 0, 0, nullptr, &names);
        std::vector<std::string> out;
        // The names are copied out straight away, so the result does not depend on how long the
        // array behind them lasts.
        for (int64_t i = 0; i < n; ++i) out.emplace_back(names[i]);
        return out;
    }
    // Reads the file itself, past whatever the document holds in memory. The order here is oldest
    // first, the reverse of listed().
    static std::vector<std::string> names_in_file() {
        named_object_library read;
        std::istringstream in(file_bytes(named_objects_path()).value_or(""), std::ios::binary);
        EXPECT_TRUE(read_named_objects(in, read));
        std::vector<std::string> out;
        for (const named_object& e : read) out.push_back(e.name);
        return out;
    }

private:
    // Made with the fixture and destroyed after TearDown, so the variable never points at a folder
    // already gone while a test runs.
    dova::platform::temp_folder user_ = make_test_folder();
    std::string saved_config_;
};

TEST_F(NamedObjects, ListedNewestFirstAndDeletedByThatIndex) {
    EXPECT_EQ(named_objects_path().parent_path().filename(), "userfiles");
    library_board b;
    std::vector<std::string> none = listed(b);
    EXPECT_TRUE(none.empty());
    ASSERT_EQ(store_rect(b, "A", {0, 0}), 1);
    ASSERT_EQ(store_rect(b, "B", {1, 0}), 1);
    ASSERT_EQ(store_rect(b, "C", {2, 0}), 1);
    EXPECT_EQ(listed(b), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(names_in_file(), (std::vector<std::string>{"A", "B", "C"}));

    // Another document finds them in the file.
    library_board other;
    EXPECT_EQ(listed(other), (std::vector<std::string>{"C", "B", "A"}));

    // Index 0 is the newest; the two older stay in their order.
    EXPECT_EQ(b.named(remove_entry, 0), 0);
    EXPECT_EQ(names_in_file(), (std::vector<std::string>{"A", "B"}));
    // Two entries remain, so index 1 is file position 0 and A gets the new name.
    EXPECT_EQ(b.named(rename_entry, 1, 0, 0, nullptr, "first"), 0);
    EXPECT_EQ(names_in_file(), (std::vector<std::string>{"first", "B"}));
    // Indices outside the library change nothing.
    for (int32_t a : {2, -1, 99}) {
        // The result is 0 for a valid index and an invalid one alike, so only the names left in
        // the file tell them apart. With two entries, 2 is the first index past the end.
        EXPECT_EQ(b.named(remove_entry, a), 0);
        EXPECT_EQ(b.named(rename_entry, a, 0, 0, nullptr, "x"), 0);
    }
    EXPECT_EQ(names_in_file(), (std::vector<std::string>{"first", "B"}));

    // Nothing selected stores nothing.
    deselect(b.top);
    EXPECT_EQ(b.named(store, 0, 0, 0, nullptr, "none"), 0);
    EXPECT_EQ(names_in_file().size(), 2u);

    EXPECT_EQ(b.named(delete_all), 0);
    EXPECT_TRUE(names_in_file().empty());
    EXPECT_TRUE(listed(b).empty());
}

TEST_F(NamedObjects, NamePaddedToTheNextMultipleOfFourAboveIt) {
    library_board b;
    ASSERT_EQ(store_rect(b, "abcde", {0, 0}), 1);
    const std::string bytes = file_bytes(named_objects_path()).value();
    // 20 bytes are the tag, the count and the length at 4 each plus 8 for the padded name; the
    // copies below rely on them being there.
    ASSERT_GE(bytes.size(), 20u);
    EXPECT_EQ(bytes.substr(0, 4), "GOBJ");
    int32_t count = 0, length = 0;
    std::memcpy(&count, bytes.data() + 4, 4);
    std::memcpy(&length, bytes.data() + 8, 4);
    EXPECT_EQ(count, 1);
    // The stored length counts the padding: five letters become 8.
    EXPECT_EQ(length, 8);
    // The explicit length keeps the three zero bytes; without it the string would end after
    // "abcde".
    EXPECT_EQ(bytes.substr(12, 8), std::string("abcde\0\0\0", 8));
}

TEST_F(NamedObjects, PictureObjectKeptPerSizeAndClearShapesDrawnInColourZero) {
    library_board b;
    deselect(b.top);
    rect(b.top, {0, 0}, 1, 1);
    rect(b.top, {0, 0}, 0.2, 0.2, polarity_clear);
    b.top.select_all();
    ASSERT_EQ(b.named(store, 0, 0, 0, nullptr, "ring"), 1);

    picture_paint paint;
    EXPECT_NE(b.named(picture, 0, 41, 23), 0);
    // One line call per shape in the order they were added: the dark square in 0xff, then the
    // clear one inside it in 0.
    EXPECT_EQ(paint.line_colours(), (std::vector<int64_t>{0xff, 0}));
    // The outline fills the middle two thirds.
    ASSERT_EQ(picture_paint::views.size(), 1u);
    // The outline is 1 wide, from -0.5 to 0.5. For it to take two thirds, the view must be 1.5
    // wide, so it starts at -0.75.
    EXPECT_NEAR(picture_paint::views[0].x, -0.75, 1e-12);
    EXPECT_NEAR(picture_paint::views[0].y, -0.75, 1e-12);
    const int made = picture_paint::made;
    EXPECT_LE(made, 1);
    EXPECT_NE(b.named(picture, 0, 41, 23), 0);
    EXPECT_EQ(picture_paint::made, made) << "the same size reuses the object";
    // One pixel less in width is a new size: the 41 by 23 object is destroyed and another made,
    // which the two counts below confirm.
    EXPECT_NE(b.named(picture, 0, 40, 23), 0);
    EXPECT_EQ(picture_paint::made, made + 1);
    EXPECT_EQ(picture_paint::destroyed, 1);

    // Into the caller's pixels: step and stride passed on, result 1.
    int32_t step_and_stride[2] = {3, 123};
    uint8_t pixels[16] = {};
    double p6[1];
    // The parameter is typed as double*, but here its 8 bytes carry two 32-bit integers; memcpy
    // packs them without reading one type as another.
    std::memcpy(p6, step_and_stride, sizeof p6);
    // 16 bytes are far too few for 40 by 23 pixels; this works only because the recording entry
    // notes step and stride and writes no pixels.
    EXPECT_EQ(b.named(picture, 0, 40, 23, p6, pixels), 1);
    ASSERT_EQ(picture_paint::copies.size(), 1u);
    EXPECT_EQ(picture_paint::copies[0], (std::pair<int32_t, int32_t>{3, 123}));
    EXPECT_EQ(b.named(picture, 1, 40, 23), 0);
}

TEST_F(NamedObjects, StampAndPlaceAreOneUndoStepEach) {
    library_board b;
    ASSERT_EQ(store_rect(b, "pad", {0.5, 0.25}, 0.2, 0.1), 1);
    // Emptied directly, outside the history, so the single step counted below comes from the stamp
    // alone.
    b.top.first_sublayer().items.clear();
    b.top.first_sublayer().selected.clear();

    // The current layer, even hidden, takes the stamp at its old place.
    b.top.visible = 0;
    b.w->cur_layer = 2;
    EXPECT_EQ(b.named(stamp, 0), 1);
    ASSERT_EQ(items_of(b.top).size(), 1u);
    EXPECT_NEAR(centre_of(*items_of(b.top)[0]).x, 0.5, 1e-9);
    EXPECT_NEAR(centre_of(*items_of(b.top)[0]).y, 0.25, 1e-9);
    EXPECT_EQ(b.w->history.step_count(), 1u);
    EXPECT_TRUE(b.w->history.undo(nullptr));
    EXPECT_TRUE(items_of(b.top).empty());
    EXPECT_EQ(b.named(stamp, 1), 0) << "no such entry";

    // Placing replaces the selection of the first active layer holding one,
    // at the point and turned by the angle.
    rect(b.pads, {3, 3}, 0.05, 0.05);
    b.pads.select_all();
    double at[2] = {2, 1};
    double angle = 90;
    // The undone stamp left top empty, so PADS is the layer whose selection is replaced. The angle
    // travels by address through p7.
    EXPECT_EQ(b.named(place, 0, 0, 0, at, &angle), 1);
    ASSERT_EQ(items_of(b.pads).size(), 1u);
    const gbr_item& placed = *items_of(b.pads)[0];
    EXPECT_NEAR(centre_of(placed).x, 2, 1e-9);
    // The stored rectangle is 0.2 wide and 0.1 high; after 90 degrees its height is 0.2.
    EXPECT_NEAR(placed.bounds.y2 - placed.bounds.y1, 0.2, 1e-9) << "turned a quarter";
    EXPECT_TRUE(b.w->history.undo(nullptr));
    // One undo both removes the placed object and brings back the rectangle it replaced, at x = 3.
    ASSERT_EQ(items_of(b.pads).size(), 1u);
    EXPECT_NEAR(centre_of(*items_of(b.pads)[0]).x, 3, 1e-9);
}

TEST_F(NamedObjects, PreviewNeedsATargetLayerAndGivesCentreAnglesAndRecords) {
    library_board b;
    ASSERT_EQ(store_rect(b, "long", {5, 5}, 0.4, 0.1), 1);
    deselect(b.top);
    // The sevens are markers: after a refused preview they must still be there.
    double out[4] = {7, 7, 7, 7};
    host_primitive* records = nullptr;
    EXPECT_EQ(b.named(preview, 0, 0, 0, out, &records), 0);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[3], 7);

    rect(b.pads, {1, 2}, 0.1, 0.3);  // upright: its rectangle lies at 90
    b.pads.select_all();
    const int64_t n = b.named(preview, 0, 0, 0, out, &records);
    ASSERT_GT(n, 0);
    ASSERT_NE(records, nullptr);
    EXPECT_NEAR(out[0], 1, 1e-9);
    EXPECT_NEAR(out[1], 2, 1e-9);
    // The stored outline is 0.4 by 0.1 and lies flat, hence angle 0; the target, 0.1 by 0.3, gives
    // 90 in the last value.
    EXPECT_NEAR(out[2], 0, 0.02);
    EXPECT_NEAR(out[3], 90, 0.02);
    // The drawing is centred on the origin.
    double sx = (records[0].x1 + records[0].x2) / 2;
    // A record may carry a point list or just two corners, so the middle is averaged from
    // whichever is present. The entry was stored at x = 5, so an unshifted drawing would give 5
    // instead of 0.
    if (records[0].points && records[0].count > 0) {
        sx = 0;
        for (int32_t i = 0; i < records[0].count; ++i) sx += records[0].points[i].x;
        sx /= records[0].count;
    }
    EXPECT_NEAR(sx, 0, 1e-6);
    EXPECT_EQ(b.named(preview, 3, 0, 0, out, &records), 0);
}

// The bytes of a library of one entry named "kept".
std::string one_entry_file() {
    // Made with the library's own writer, so each row below differs from a readable file only by
    // the damage done to it.
    named_object_library l;
    l.emplace_back().name = "kept";
    l.back().outline.set_current_tag(1);
    l.back().outline.add_rect({0, 0}, {1, 1});
    std::ostringstream out(std::ios::binary);
    EXPECT_TRUE(write_named_objects(out, l));
    return out.str();
}

// Each value is appended as its four bytes in the machine's own order, as the header fields are
// read back with memcpy above.
std::string int_bytes(std::initializer_list<int32_t> values) {
    std::string s;
    for (int32_t v : values) s.append(reinterpret_cast<const char*>(&v), 4);
    return s;
}

TEST_F(NamedObjects, UnreadableFilesAreNeverWrittenOver) {
    const std::string good = one_entry_file();
    struct row {
        const char* name;
        std::string bytes;
    };
    // The offsets follow the header: 4 skips the tag, 8 the tag and count, and 20 also the length
    // and the name field, where "kept" takes 8 bytes.
    const row rows[] = {
        {"cut short", good.substr(0, good.size() - 5)},
        {"wrong tag", "GOBX" + good.substr(4)},
        {"name of 5000 bytes", "GOBJ" + int_bytes({1, 5000}) + std::string(5000, 'a') + good.substr(20)},
        {"count beyond the file", "GOBJ" + int_bytes({100000}) + good.substr(8)},
        {"tag only", "GO"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        write_bytes(named_objects_path(), r.bytes);
        // A new board per row, made after the file is written, so no library loaded for an earlier
        // row can answer for this one.
        library_board b;
        rect(b.top, {0, 0}, 1, 1);
        b.top.select_all();
        // The rectangle is selected, so the 0 cannot come from an empty selection; it has to come
        // from the unreadable file.
        EXPECT_EQ(b.named(store, 0, 0, 0, nullptr, "new"), 0);
        EXPECT_EQ(b.named(list, 0, 0, 0, nullptr, nullptr), 0);
        EXPECT_EQ(b.named(remove_entry, 0), 0);
        EXPECT_EQ(b.named(rename_entry, 0, 0, 0, nullptr, "x"), 0);
        EXPECT_EQ(b.named(delete_all), 0);
        EXPECT_TRUE(b.w->named_objects.empty());
        // Compared byte for byte after five commands, so even deleting everything must leave the
        // file as it was.
        EXPECT_EQ(file_bytes(named_objects_path()), r.bytes);
    }
}

TEST_F(NamedObjects, FailedWriteStoresNothing) {
    library_board b;
    rect(b.top, {0, 0}, 1, 1);
    b.top.select_all();
    // Tag and count alone fill the 8 bytes allowed, so the write fails before one entry is
    // complete. The limit covers just this call.
    with_file_size_limit(8, [&] { EXPECT_EQ(b.named(store, 0, 0, 0, nullptr, "big"), 0); });
    // The entry must not stay in memory either, or the document would list something its file does
    // not hold.
    EXPECT_TRUE(b.w->named_objects.empty());
    EXPECT_FALSE(fs::exists(named_objects_path()));
}

}  // namespace

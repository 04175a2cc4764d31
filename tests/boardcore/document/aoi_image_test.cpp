// The inspection image file: its bytes field by field, names in their
// 120-byte field, and a save that fails or has nothing to write.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "document/files/aoi_image.h"
#include "document/files/clipboard_file.h"
#include "document/exports/document_file_exports.h"
#include "document/work/pcb_work.h"
#include "model/gbr_sublayer.h"
#include "hand_bytes.h"
#include "test_support.h"

using namespace dova::boardcore;
namespace fs = std::filesystem;

namespace {

using bytes = dova::test::hand_bytes;

// The returned reference stays valid while more layers are pushed, because the vector holds shared
// pointers and moves only those. The layer uses the document's shared aperture table, so it must
// not outlive the document.
gbr_layer& push_layer(pcb_work& w, const std::string& name) {
    w.layers.push_back(std::make_shared<gbr_layer>(nullptr, &w.shared_dcode_table));
    w.layers.back()->name = name;
    return *w.layers.back();
}

void add_triangle(gbr_layer& l, uint8_t polarity, double x, double y) {
    const std::array<geo_point, 3> pts{{{x, y}, {x + 1, y}, {x, y + 1}}};
    l.first_sublayer().add_polygon(polarity, pts.data(), 3);
}

// A failed write is recorded without ending the test, as a function that returns a value cannot
// use the ASSERT forms.
std::string image_of(pcb_work& w) {
    std::string out;
    EXPECT_TRUE(write_aoi_image(w, out));
    return out;
}

}  // namespace

TEST(aoi_image_test, a_two_layer_document_gives_these_bytes) {
    std::unique_ptr<pcb_work> w = pcb_work::init_detached();
    gbr_layer& top = push_layer(*w, "top");
    add_triangle(top, polarity_dark, 0, 0);
    add_triangle(top, polarity_clear, 2, 0);  // written like a dark one
    gbr_layer& hidden = push_layer(*w, "hidden");
    add_triangle(hidden, polarity_dark, 5, 5);
    hidden.visible = 0;  // written, but left out of the extents
    push_layer(*w, "empty");

    // The extents are 0, 0, 3, 1: the clear triangle reaches x = 3, and the hidden one would have
    // pushed them to 6, 6. The layer count is still 3, since hidden and empty layers are written
    // too, each as a name field, a polygon count and its polygons.
    const std::string expected = bytes()
                                     .raw("AOIIMGF  1.0")
                                     .f64(0)
                                     .f64(0)
                                     .f64(3)
                                     .f64(1)
                                     .i32(3)
                                     .field("top", aoi_name_bytes)
                                     .i32(2)
                                     .flat_triangle(0, 0)
                                     .flat_triangle(2, 0)
                                     .field("hidden", aoi_name_bytes)
                                     .i32(1)
                                     .flat_triangle(5, 5)
                                     .field("empty", aoi_name_bytes)
                                     .i32(0)
                                     .s;
    EXPECT_EQ(image_of(*w), expected);
}

TEST(aoi_image_test, names_fill_a_field_of_120_bytes) {
    struct row {
        size_t length;
        size_t zeros;
    };
    // The lengths sit around the field size: empty, one byte short, exactly full with no
    // terminating zero, and too long, where the last 10 bytes are dropped.
    for (const row& r : {row{0, 120}, row{119, 1}, row{120, 0}, row{130, 0}}) {
        SCOPED_TRACE(r.length);
        std::unique_ptr<pcb_work> w = pcb_work::init_detached();
        std::string name(r.length, 'n');
        // Running letters instead of one repeated character make a shifted name, or one cut at the
        // wrong end, show up in the comparison.
        for (size_t i = 0; i < name.size(); ++i) name[i] = static_cast<char>('a' + i % 26);
        push_layer(*w, name);
        // The first name starts at byte 48, after the 12-byte head, four doubles and the layer
        // count.
        const std::string field = image_of(*w).substr(12 + 32 + 4, aoi_name_bytes);
        EXPECT_EQ(field.substr(0, aoi_name_bytes - r.zeros), name.substr(0, aoi_name_bytes - r.zeros));
        EXPECT_EQ(field.substr(aoi_name_bytes - r.zeros), std::string(r.zeros, '\0'));
    }
}

TEST(aoi_image_test, the_shell_writes_the_file_and_fails_without_replacing_it) {
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    const fs::path file = folder.path() / "board.aoi";
    std::unique_ptr<pcb_work> w = pcb_work::init_detached();
    // A document without layers has nothing to write, so the save reports failure and creates no
    // file.
    EXPECT_FALSE(_save_aoi_imagefile(w.get(), file.c_str()));
    EXPECT_FALSE(fs::exists(file));

    add_triangle(push_layer(*w, "top"), polarity_dark, 0, 0);
    ASSERT_TRUE(_save_aoi_imagefile(w.get(), file.c_str()));
    EXPECT_EQ(dova::platform::read_file(file).value_or(""), image_of(*w));

    // The image grows from 240 bytes to 240 + 20 * 68 = 1600, far above the 200-byte limit set
    // below, so the write has to fail.
    for (int i = 0; i < 20; ++i) add_triangle(*w->layers[0], polarity_dark, i, 0);
    // Starts as true so that the check passes only if the save really ran and returned false.
    bool ok = true;
    dova::test::with_file_size_limit(200, [&] { ok = _save_aoi_imagefile(w.get(), file.c_str()); });
    EXPECT_FALSE(ok);
    // These 240 bytes are the first save with its single triangle, which shows that the failed
    // save left that file in place.
    EXPECT_EQ(dova::platform::read_file(file).value_or("").size(), 12u + 32 + 4 + 120 + 4 + 68);
    EXPECT_FALSE(_save_aoi_imagefile(nullptr, file.c_str()));
    EXPECT_FALSE(_save_aoi_imagefile(w.get(), nullptr));
}

// Run by save_on_mounts.sh with a read-only tmpfs holding "old.dova";
// skipped without it. Every writer of this family leaves the old file.
TEST(aoi_image_test, writes_into_a_read_only_folder_fail_and_keep_the_old_file) {
    const char* read_only = std::getenv("DOVA_READONLY_DIR");
    if (!read_only) GTEST_SKIP() << "needs the mounts of save_on_mounts.sh";
    const fs::path old = fs::path(read_only) / "old.dova";
    std::unique_ptr<pcb_work> w = pcb_work::init_detached();
    // An image without layers fails for that reason alone, as the test above shows; with one layer
    // the failure must come from the folder.
    add_triangle(push_layer(*w, "top"), polarity_dark, 0, 0);
    w->glyphs.emplace_back();
    EXPECT_FALSE(w->save_aoi_image(old.c_str()));
    EXPECT_FALSE(save_glyph_file(old, w->glyphs));
    const double rect[4] = {};
    const double ref[2] = {};
    EXPECT_FALSE(copy_to_clipboard_file(*w, old, rect, ref));
    // Checked once after all three writers, so a change by any of them shows here.
    EXPECT_EQ(dova::platform::read_file(old).value_or(""), "old project");
}

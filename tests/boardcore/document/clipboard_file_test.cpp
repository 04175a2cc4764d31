// The clipboard file: what a copy writes, what a load keeps of whole and
// damaged files, what a paste adds, and the shell's modes.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "document/files/clipboard_file.h"
#include "document/exports/document_file_exports.h"
#include "document/work/pcb_work.h"
#include "model/gbr_item.h"
#include "model/gbr_sublayer.h"
#include "test_support.h"

using namespace dova::boardcore;
namespace fs = std::filesystem;

namespace {

// All six host values differ, so a swapped or shifted field shows up in the comparisons.
constexpr double host_rect[4] = {-1.0, -2.0, 3.0, 4.0};
constexpr double host_ref[2] = {0.5, 0.25};

// A layer pushed straight onto the list (no pad layers), on the shared table.
gbr_layer& push_layer(pcb_work& w, const char* name) {
    // The list holds shared pointers, so the returned reference stays valid when later pushes make
    // the vector reallocate.
    w.layers.push_back(std::make_shared<gbr_layer>(name, &w.shared_dcode_table));
    return *w.layers.back();
}

// Selection entries are raw pointers into the sublayer's own item list, so they are good only
// while those items live. The function appends without clearing: a second call on the same layer
// would select each item twice.
void select_all(gbr_layer& l) {
    for (const auto& s : l.sublayers)
        for (const item_ptr& item : s->items) s->selected.push_back(item.get());
}

// A selected triangle of the polarity.
gbr_layer& layer_with_triangle(pcb_work& w, const char* name, uint8_t polarity, double at = 0.0) {
    // The right angle sits at (at, at) and both legs are 1 long, so the lower left corner of the
    // bounds is (at, at).
    gbr_layer& l = push_layer(w, name);
    const std::array<geo_point, 3> pts{{{at, at}, {at + 1, at}, {at, at + 1}}};
    l.first_sublayer().add_polygon(polarity, pts.data(), 3);
    select_all(l);
    return l;
}

std::string image_of(pcb_work& w) {
    std::string out;
    // EXPECT is needed here because a failing ASSERT returns without a value, which a function
    // returning a string does not allow.
    EXPECT_TRUE(write_clipboard_image(w, host_rect, host_ref, out));
    return out;
}

// Reads an image into fresh targets. The rectangle and reference start as zeros, so host values
// found there afterwards must have come from the bytes.
struct loaded {
    clipboard_store store;
    double rect[4] = {};
    double ref[2] = {};
    bool ok = false;
    explicit loaded(const std::string& bytes) { ok = read_clipboard_image(bytes, store, rect, ref); }
};

std::vector<gbr_item*> items_of(const gbr_layer& l) {
    std::vector<gbr_item*> out;
    for (const auto& s : l.sublayers)
        for (const item_ptr& item : s->items) out.push_back(item.get());
    return out;
}

// Overwrites sizeof v bytes in the machine's byte order. Nothing checks the range, so at + sizeof
// v must not exceed the string's size. The type of v sets the width, which is why callers pass
// int32_t values.
template <class T> void put_at(std::string& s, size_t at, T v) { std::memcpy(s.data() + at, &v, sizeof v); }

}  // namespace

TEST(clipboard_test, nothing_selected_writes_the_header_and_loads_as_false_with_the_host_values) {
    std::unique_ptr<pcb_work> w = pcb_work::init_detached();
    push_layer(*w, "top").first_sublayer().add_polygon(
        polarity_dark, std::array<geo_point, 3>{{{0, 0}, {1, 0}, {0, 1}}}.data(), 3);
    const std::string bytes = image_of(*w);
    ASSERT_EQ(bytes.size(), clipboard_header_bytes);
    EXPECT_EQ(bytes.substr(0, 12), "DOVACLIPV1.0");

    loaded back(bytes);
    // False means that no section was loaded, not that the header was bad: the rectangle and
    // reference are filled all the same.
    EXPECT_FALSE(back.ok);
    EXPECT_EQ(back.store.size(), 0u);
    EXPECT_EQ(0, std::memcmp(back.rect, host_rect, sizeof host_rect));
    EXPECT_EQ(0, std::memcmp(back.ref, host_ref, sizeof host_ref));
}

TEST(clipboard_test, copy_takes_only_visible_editable_layers_with_a_selection) {
    std::unique_ptr<pcb_work> w = pcb_work::init_detached();
    // Hidden and locked layers both have a selection, and the last layer is visible but has none,
    // so each exclusion is tested by a layer that fails in one respect only.
    layer_with_triangle(*w, "hidden", polarity_dark).visible = 0;
    layer_with_triangle(*w, "locked", polarity_dark).editable = 0;
    gbr_layer& shown = layer_with_triangle(*w, "shown", polarity_dark);
    shown.colour = 0x123456;
    shown.colour2 = 0x654321;
    push_layer(*w, "unselected").first_sublayer().add_polygon(
        polarity_dark, std::array<geo_point, 3>{{{0, 0}, {1, 0}, {0, 1}}}.data(), 3);

    loaded back(image_of(*w));
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.store.names, std::vector<std::string>{"shown"});
    // The store keeps two colours per layer in one flat list, colour and then colour2, so layer i
    // has its pair at 2 * i and 2 * i + 1.
    EXPECT_EQ(back.store.colours, (std::vector<int32_t>{0x123456, 0x654321}));
    ASSERT_EQ(back.store.outlines.size(), 1u);
    EXPECT_EQ(back.store.outlines[0].size(), 1);
}

TEST(clipboard_test, a_clear_item_copies_with_a_negative_tag_and_pastes_as_a_clear_trace) {
    std::unique_ptr<pcb_work> w = pcb_work::init_detached();
    layer_with_triangle(*w, "top", polarity_clear);
    loaded back(image_of(*w));
    ASSERT_TRUE(back.ok);
    ASSERT_EQ(back.store.outlines[0].tags().size(), 1u);
    // The sign of the tag carries the polarity through the file; the paste below has to turn it
    // back into a clear item.
    EXPECT_LT(back.store.outlines[0].tags()[0], 0);

    std::unique_ptr<pcb_work> target = pcb_work::init_detached();
    paste_clipboard(*target, back.store, {0, 0});
    const gbr_layer& pasted = *target->layers.back();
    const std::vector<gbr_item*> items = items_of(pasted);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->kind(), item_kind_trace);
    EXPECT_EQ(items[0]->polarity, polarity_clear);
}

TEST(clipboard_test, a_flash_copies_as_its_aperture_at_its_place_and_angle_and_pastes_as_traces) {
    std::unique_ptr<pcb_work> w = pcb_work::init_detached();
    const gbr_dcode* rect = w->shared_dcode_table.find_or_make_rect(0.2, 0.1);
    gbr_layer& l = push_layer(*w, "pads");
    l.first_sublayer().add_flash(rect->number(), polarity_dark, 1.0, 2.0, 90.0);
    select_all(l);

    loaded back(image_of(*w));
    ASSERT_TRUE(back.ok);
    geo_rect box;
    back.store.outlines[0].get_bounds(box);
    // The 0.2 by 0.1 aperture turned by 90 degrees reaches 0.05 to each side in x and 0.1 in y
    // around (1, 2). Without the turn the box would run from 0.9 to 1.1 in x, so the angle is
    // tested along with the place.
    EXPECT_NEAR(box.x1, 0.95, 1e-9);
    EXPECT_NEAR(box.x2, 1.05, 1e-9);
    EXPECT_NEAR(box.y1, 1.9, 1e-9);
    EXPECT_NEAR(box.y2, 2.1, 1e-9);

    std::unique_ptr<pcb_work> target = pcb_work::init_detached();
    paste_clipboard(*target, back.store, {10.0, -1.0});
    const std::vector<gbr_item*> items = items_of(*target->layers.back());
    // Guards the loop below, which would pass on an empty list. The number of traces is left open.
    ASSERT_FALSE(items.empty());
    for (const gbr_item* item : items) EXPECT_EQ(item->kind(), item_kind_trace);
    const geo_rect moved = target->layers.back()->get_bounds();
    // The paste offset is added to the copied place: 0.95 + 10 = 10.95 and 2.1 - 1 = 1.1.
    EXPECT_NEAR(moved.x1, 10.95, 1e-9);
    EXPECT_NEAR(moved.y2, 1.1, 1e-9);
}

TEST(clipboard_test, each_paste_adds_new_shown_layers_with_the_stored_names_and_colours) {
    std::unique_ptr<pcb_work> w = pcb_work::init_detached();
    layer_with_triangle(*w, "a", polarity_dark).colour = 7;
    layer_with_triangle(*w, "b", polarity_dark, 5.0);
    loaded back(image_of(*w));
    ASSERT_EQ(back.store.size(), 2u);

    std::unique_ptr<pcb_work> target = pcb_work::init_detached();
    // This is the index of the board's own layer, so the pasted ones start at before + 1. Two
    // pastes of two layers must add four, in stored order each time, without merging layers that
    // share a name.
    const int32_t before = target->add_layer("own", 11);
    paste_clipboard(*target, back.store, {0, 0});
    paste_clipboard(*target, back.store, {1, 1});
    std::vector<std::string> names;
    for (int32_t i = before + 1; i < target->layer_count(); ++i) {
        const gbr_layer& l = *target->layer(i);
        names.push_back(l.name);
        EXPECT_EQ(l.kind, 0u);
        EXPECT_EQ(l.visible, 1);
        EXPECT_EQ(l.item_count(), 1);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "a", "b"}));
    EXPECT_EQ(target->layer(before + 1)->colour, 7u);
    // The store is not used up by pasting.
    EXPECT_EQ(back.store.size(), 2u);
}

TEST(clipboard_test, paste_stops_at_a_full_layer_list) {
    std::unique_ptr<pcb_work> w = pcb_work::init_detached();
    layer_with_triangle(*w, "a", polarity_dark);
    layer_with_triangle(*w, "b", polarity_dark);
    loaded back(image_of(*w));

    std::unique_ptr<pcb_work> target = pcb_work::init_detached();
    while (target->layer_count() < max_layers - 1) push_layer(*target, "filler");
    // One slot is left for two stored layers, so the first is pasted whole and the second is
    // dropped.
    paste_clipboard(*target, back.store, {0, 0});
    EXPECT_EQ(target->layer_count(), max_layers);
    EXPECT_EQ(target->layers.back()->name, "a");
    EXPECT_EQ(target->layers.back()->item_count(), 1);
}

// Damaged files keep the whole sections before the damage; the header
// decides alone whether the host's values are filled.
TEST(clipboard_test, damaged_files_keep_the_whole_sections_before_the_damage) {
    std::unique_ptr<pcb_work> w = pcb_work::init_detached();
    layer_with_triangle(*w, "first", polarity_dark);
    layer_with_triangle(*w, "second", polarity_dark);
    const std::string good = image_of(*w);
    // The search starts past the tag of the first section, which follows the header directly, so
    // it finds the second one.
    const size_t second = good.find("LAYM", clipboard_header_bytes + 4);
    ASSERT_NE(second, std::string::npos);
    const size_t name_at = second + 4;
    // For the name "second" this is 30 bytes past name_at: a 4-byte length and 6 letters, 8 for
    // two colours, then 4 each for the current tag, the tag count and the single tag. A longer
    // name or another field in the section moves it.
    const size_t shapes_at = name_at + 4 + 6 + 8 + 4 + 4 + 4;  // text, colours, current tag, tag count, 1 tag
    constexpr int32_t huge = std::numeric_limits<int32_t>::max();

    struct row {
        const char* name;
        std::string bytes;
        size_t sections;
    };
    std::string wrong_tag = good;
    wrong_tag.replace(second, 4, "LAYX");
    // Lengths and counts at the extremes must be refused against the bytes that remain, before
    // they are used to size or index anything.
    std::string huge_name = good;
    put_at(huge_name, name_at, huge);
    std::string negative_name = good;
    put_at(negative_name, name_at, int32_t{-1});
    std::string huge_shapes = good;
    put_at(huge_shapes, shapes_at, huge);
    const std::vector<row> rows = {
        {"whole", good, 2},
        {"second cut short", good.substr(0, good.size() - 3), 1},
        {"second cut inside its tag", good.substr(0, second + 2), 1},
        {"second with a wrong tag", wrong_tag, 1},
        {"name length 2^31-1", huge_name, 1},
        {"negative name length", negative_name, 1},
        {"shape count 2^31-1", huge_shapes, 1},
        {"first cut short", good.substr(0, second - 1), 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        loaded back(r.bytes);
        // A damaged second section does not make the load fail: one whole section is enough for
        // true.
        EXPECT_EQ(back.ok, r.sections > 0);
        ASSERT_EQ(back.store.size(), r.sections);
        EXPECT_EQ(back.store.colours.size(), 2 * r.sections);
        if (r.sections > 0) {
            EXPECT_EQ(back.store.names[0], "first");
        }
        EXPECT_EQ(0, std::memcmp(back.rect, host_rect, sizeof host_rect));
    }

    // A wrong version, a cut inside the tag, and 59 bytes, one short of the 12-byte tag plus six
    // doubles (12 + 48 = 60).
    for (const std::string& header : {std::string("DOVACLIPV1.1"), good.substr(0, 7), good.substr(0, 59)}) {
        SCOPED_TRACE(header.size());
        clipboard_store store;
        // Old content must go even when the header is refused, so that a later paste cannot bring
        // back an earlier copy.
        store.names.push_back("old");
        double rect[4] = {9, 9, 9, 9};
        double ref[2] = {9, 9};
        EXPECT_FALSE(read_clipboard_image(header, store, rect, ref));
        EXPECT_EQ(store.size(), 0u);
        EXPECT_EQ(rect[0], 9.0);  // not filled from a short or wrong header
    }
}

TEST(clipboard_test, every_truncation_and_bit_flip_reads_cleanly) {
    std::unique_ptr<pcb_work> w = pcb_work::init_detached();
    layer_with_triangle(*w, "first", polarity_dark);
    const gbr_dcode* round = w->shared_dcode_table.find_or_make_round(0.05);
    gbr_layer& l = push_layer(*w, "second");
    l.first_sublayer().add_flash(round->number(), polarity_clear, 1.0, 1.0, 0.0);
    select_all(l);
    const std::string good = image_of(*w);
    // Every proper prefix is tried. The second section is then incomplete at best, so no more than
    // the first can load.
    for (size_t n = 0; n < good.size(); ++n) {
        loaded back(good.substr(0, n));
        EXPECT_LE(back.store.size(), 1u);
    }
    // A flipped bit may still give a readable file, so the number of sections is left open. What
    // must hold is that names, outlines and colour pairs stay in step, since they are indexed
    // together.
    for (size_t bit = 0; bit < good.size() * 8; ++bit) {
        std::string flipped = good;
        // Bit 13, for example, is bit 5 of byte 1. The exclusive or works on int, hence the cast
        // back to char.
        flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
        loaded back(flipped);
        EXPECT_EQ(back.store.names.size(), back.store.outlines.size());
        EXPECT_EQ(back.store.colours.size(), 2 * back.store.size());
    }
}

TEST(clipboard_test, the_file_is_replaced_only_by_a_whole_copy) {
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    const fs::path file = folder.path() / "made" / "toclipboard.bn";
    std::unique_ptr<pcb_work> w = pcb_work::init_detached();
    layer_with_triangle(*w, "first", polarity_dark);
    ASSERT_TRUE(copy_to_clipboard_file(*w, file, host_rect, host_ref));  // the folder is made
    const std::string whole = dova::platform::read_file(file).value_or("");

    layer_with_triangle(*w, "second", polarity_dark);
    bool ok = true;
    // The board now has two selected layers, whose image is longer than 100 bytes, so the copy
    // runs into the limit partway. Since ok starts as true, the false has to come from the copy
    // itself.
    dova::test::with_file_size_limit(100, [&] { ok = copy_to_clipboard_file(*w, file, host_rect, host_ref); });
    EXPECT_FALSE(ok);
    // The earlier file must survive byte for byte. An unreadable file would count as empty on both
    // sides of this comparison; the load below rules that out.
    EXPECT_EQ(dova::platform::read_file(file).value_or(""), whole);

    clipboard_store store;
    double rect[4] = {};
    double ref[2] = {};
    EXPECT_TRUE(load_clipboard_file(file, store, rect, ref));
    EXPECT_EQ(store.names, std::vector<std::string>{"first"});
    // The store still holds "first" from the load above, so this also shows that a missing file
    // empties it.
    EXPECT_FALSE(load_clipboard_file(folder.path() / "missing.bn", store, rect, ref));
    EXPECT_EQ(store.size(), 0u);
}

// Through the shell and the user files folder, as the host calls it.
TEST(clipboard_test, the_shell_copies_loads_and_pastes_by_mode) {
    std::unique_ptr<pcb_work> w = pcb_work::init_detached();
    layer_with_triangle(*w, "top", polarity_dark);
    double rect[4] = {-1, -2, 3, 4};
    double ref[2] = {0.5, 0.25};
    ASSERT_TRUE(_savetostreamselected(w.get(), rect, ref, clipboard_copy));
    EXPECT_TRUE(fs::exists(clipboard_file_path()));

    // Copy reads the rectangle and reference from the host's arrays, while load writes into them.
    // The zeros make sure that the values come from the file.
    double got_rect[4] = {};
    double got_ref[2] = {};
    ASSERT_TRUE(_savetostreamselected(w.get(), got_rect, got_ref, clipboard_load));
    EXPECT_EQ(got_rect[3], 4.0);
    EXPECT_EQ(got_ref[0], 0.5);
    EXPECT_EQ(process_clipboard().names, std::vector<std::string>{"top"});

    std::unique_ptr<pcb_work> target = pcb_work::init_detached();
    double offset[2] = {2.0, 0.0};
    // Paste uses the layers kept by the load call before it, takes its offset through the
    // reference argument and needs no rectangle. It returns false even though the layer is added,
    // so the board has to be looked at to see the result.
    EXPECT_FALSE(_savetostreamselected(target.get(), nullptr, offset, clipboard_paste));
    EXPECT_EQ(target->layers.back()->name, "top");
    EXPECT_NEAR(target->layers.back()->get_bounds().x1, 2.0, 1e-9);

    // The layer count is compared once, after three calls that must add nothing: a NaN offset, a
    // null offset and a mode number that does not exist.
    const int32_t layers = target->layer_count();
    double nan_offset[2] = {std::numeric_limits<double>::quiet_NaN(), 0.0};
    _savetostreamselected(target.get(), nullptr, nan_offset, clipboard_paste);
    _savetostreamselected(target.get(), nullptr, nullptr, clipboard_paste);
    EXPECT_FALSE(_savetostreamselected(target.get(), rect, ref, 3));
    EXPECT_EQ(target->layer_count(), layers);
    EXPECT_FALSE(_savetostreamselected(nullptr, rect, ref, clipboard_copy));
    EXPECT_FALSE(_savetostreamselected(w.get(), nullptr, ref, clipboard_copy));
}

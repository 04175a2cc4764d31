// The part-template library through _select_Named_Part: storing from the
// net-object group and from selections, entry numbers from the end, the
// list rows, the edit sub-commands, the part editor, placing a drawing over
// a selection, merging files, and files that must never be written over.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/host_primitive.h"
#include "common/part_template_summary.h"
#include "document/files/outline_libraries.h"
#include "library_fixture.h"
#include "test_support.h"

using namespace dova::boardcore;
using namespace dova::test;
namespace fs = std::filesystem;

namespace {

// Drives the part-template library through numeric commands given to b.part and checks three
// things after a call: the returned number, the templates in b.w->part_templates and the bytes on
// disk. Templates come from make_template or from rectangles drawn on a library_board, and each
// test has its own folder and board. The library in memory is a vector read front to back, while
// entry numbers count from its back, so entry e is index size - 1 - e. Several commands return 0
// whether they worked or not, so those tests must look at the library and the file to tell.
constexpr int32_t store_group = 1, load_list = 2, list_loaded = 21, picture = 3, edit = 5, store_selections = 11,
                  editor_open = 31, editor_save = 32, editor_close = 33, replace_selection = 61, preview = 166,
                  merge = 366;

// A template of n pads 0.05 wide in a row, a drawing of one rectangle
// around them, and optionally an extra rectangle.
part_template make_template(const std::string& name, int pads, bool extra = false) {
    // With pads = 3 the pad centres lie at 0, 0.1 and 0.2, and the drawing runs from -0.05 to 0.3,
    // so it is 0.35 wide and 0.1 high. The size checks on list rows rest on these numbers.
    part_template t;
    t.name = name;
    t.outline_b = std::make_shared<Tbase_shapeEx>();
    for (int i = 0; i < pads; ++i) {
        t.outline_b->set_current_tag(i + 1);
        t.outline_b->add_center_rect({i * 0.1, 0}, 0.05, 0.05);
    }
    t.outline_a = std::make_shared<Tbase_shapeEx>();
    t.outline_a->set_current_tag(1);
    t.outline_a->add_rect({-0.05, -0.05}, {pads * 0.1, 0.05});
    // Without the extra, outline_c stays null instead of becoming an empty shape; a template
    // stored without an extra pattern has the same form.
    if (extra) {
        t.outline_c = std::make_shared<Tbase_shapeEx>();
        t.outline_c->set_current_tag(1);
        t.outline_c->add_rect({-0.1, -0.1}, {0.1, 0.1});
    }
    return t;
}

// Gives a library's file form as a string, so that tests can cut or alter it to build damaged
// files.
std::string library_bytes(const part_template_library& l) {
    std::ostringstream out(std::ios::binary);
    EXPECT_TRUE(write_part_templates(out, l));
    return out.str();
}

std::vector<std::string> names_of(const part_template_library& l) {
    std::vector<std::string> out;
    for (const part_template& t : l) out.push_back(t.name);
    return out;
}

// Reads the file on its own, past the board's loaded library, so it proves what reached the disk.
// A missing file is handed to the reader as no bytes at all.
std::vector<std::string> names_in(const fs::path& file) {
    part_template_library l;
    std::istringstream in(file_bytes(file).value_or(""), std::ios::binary);
    EXPECT_TRUE(read_part_templates(in, l));
    return names_of(l);
}

class PartLibrary : public ::testing::Test {
protected:
    // The declaration order matters: file is built from folder, so folder must come first, and the
    // board is destroyed before the folder.
    dova::platform::temp_folder folder = make_test_folder();
    fs::path file = folder.path() / "parts.lib";
    library_board b;

    // Names come back in row order, last template first, the reverse of names_of. They are copied
    // into strings, so the result does not depend on how long the list's storage lives.
    std::vector<std::string> rows(int32_t code, const char* path = nullptr) {
        PartTemplateSummary* list = nullptr;
        const int64_t n = b.part(code, 0, &list, path);
        std::vector<std::string> out;
        for (int64_t r = 0; r < n; ++r) out.emplace_back(list[r].name);
        return out;
    }
    // Names are given front to back, so the last one becomes entry 0. Each template has two pads,
    // one drawing rectangle and no extra.
    void fill(std::initializer_list<const char*> names) {
        b.w->part_templates.clear();
        for (const char* n : names) b.w->part_templates.push_back(make_template(n, 2));
    }
};

TEST_F(PartLibrary, RowsCountFromTheEndWithSizes) {
    b.w->part_templates.push_back(make_template("two", 2));
    b.w->part_templates.push_back(make_template("three", 3, true));
    PartTemplateSummary* list = nullptr;
    ASSERT_EQ(b.part(list_loaded, 0, &list), 2);
    EXPECT_STREQ(list[0].name, "three");
    EXPECT_EQ(list[0].pads_count, 3);
    EXPECT_EQ(list[0].outline_count, 1);
    // The size is that of the drawing alone: the extra rectangle is 0.2 high, yet the row says
    // 0.1.
    EXPECT_NEAR(list[0].width, 0.35, 1e-12);
    EXPECT_NEAR(list[0].height, 0.1, 1e-12);
    EXPECT_STREQ(list[1].name, "two");

    // e = 0 is the last template, e = count names nothing.
    picture_paint paint;
    EXPECT_NE(b.part(picture, 0, nullptr, nullptr, nullptr, nullptr, 30, 20), 0);
    EXPECT_EQ(paint.line_colours().size(), 3u + 1u + 1u) << "three pads, the extra and the drawing";
    EXPECT_EQ(b.part(picture, 2, nullptr, nullptr, nullptr, nullptr, 30, 20), 0);
    // Into the caller's pixels: 1, with step and stride passed on.
    uint8_t pixels[8] = {};
    int32_t marker = 1;
    EXPECT_EQ(b.part(picture, 1, pixels, nullptr, nullptr, &marker, 30, 20, 3, 96), 1);
    ASSERT_FALSE(picture_paint::copies.empty());
    EXPECT_EQ(picture_paint::copies.back(), (std::pair<int32_t, int32_t>{3, 96}));

    b.w->part_templates.clear();
    // Cleared because it still points at the earlier rows; otherwise the null check below could
    // not show that an empty library hands out no list.
    list = nullptr;
    EXPECT_EQ(b.part(list_loaded, 0, &list), 0);
    EXPECT_EQ(list, nullptr);
}

TEST_F(PartLibrary, EditSubCommandsAndTheFileWrittenAfterEach) {
    // One edit on a, b, c, d. Entry 1 is c, at index 2. Up means toward the first list row, which
    // is the back of the vector: c changes places with d and the result is a, b, d, c. Front and
    // end mean those of the vector, so "to the front" makes c the last row.
    struct row {
        const char* name;
        int32_t e, sub;
        std::vector<std::string> expected;  // front to back
    };
    const row rows_[] = {
        {"remove the last", 0, 0, {"a", "b", "c"}},
        {"one row up", 1, 1, {"a", "b", "d", "c"}},
        {"one row down", 1, 2, {"a", "c", "b", "d"}},
        {"to the front", 1, 3, {"c", "a", "b", "d"}},
        {"to the end", 2, 4, {"a", "c", "d", "b"}},
        {"rename the first", 3, 10, {"Z", "b", "c", "d"}},
        {"up from the end", 0, 1, {"a", "b", "c", "d"}},
        {"down from the front", 3, 2, {"a", "b", "c", "d"}},
        {"unknown sub-command", 1, 7, {"a", "b", "c", "d"}},
        {"out of range", 4, 0, {"a", "b", "c", "d"}},
        {"negative", -1, 0, {"a", "b", "c", "d"}},
    };
    const std::string path = file.string();
    for (const row& r : rows_) {
        SCOPED_TRACE(r.name);
        fill({"a", "b", "c", "d"});
        // Removed before each row, so that the file read below must come from this edit, also in
        // the rows where the edit changes nothing.
        fs::remove(file);
        // The name Z goes along with every row, but only sub-command 10 uses it. The result is 0
        // for good and refused edits alike.
        EXPECT_EQ(b.part(edit, r.e, path.c_str(), "Z", nullptr, nullptr, 0, 0, 0, r.sub), 0);
        EXPECT_EQ(names_of(b.w->part_templates), r.expected);
        EXPECT_EQ(names_in(file), r.expected);
    }
}

TEST_F(PartLibrary, StoredFromTheNetObjectGroup) {
    const std::string path = file.string();
    gbr_layer& work = b.layer(layer_kind_net_objects, "tmp");
    rect(work, {0, 0}, 0.1, 0.1);
    rect(work, {0.3, 0}, 0.1, 0.1);
    rect(work, {0.15, 0.2}, 0.4, 0.05);
    for (const item_ptr& item : work.first_sublayer().items) work.net_values.push_back(item);
    // The split divides the group by position: the first two items are the pads, which is why
    // outline_b holds 2 below.
    work.net_values_split = 2;
    rect(b.top, {0, 0}, 0.5, 0.5);  // the extra pattern, from its saved selection
    // The item goes into the highlighted list without being selected; this is what gives the
    // stored template its outline_c.
    b.top.first_sublayer().highlighted.push_back(b.top.first_sublayer().items.back().get());

    EXPECT_EQ(b.part(store_group, 0, "G", path.c_str()), 1);
    EXPECT_TRUE(rows(list_loaded).empty()) << "command 1 leaves the library empty";
    // The second store starts from an empty library, so the first G can only come from the file.
    // An equal name is added as a second entry, not replaced.
    EXPECT_EQ(b.part(store_group, 0, "G", path.c_str()), 1);
    EXPECT_EQ(rows(load_list, path.c_str()), (std::vector<std::string>{"G", "G"}));
    const part_template& t = b.w->part_templates.front();
    EXPECT_EQ(t.outline_b->size(), 2);
    EXPECT_EQ(t.outline_a->size(), 3);
    ASSERT_NE(t.outline_c, nullptr);
    EXPECT_EQ(t.outline_c->size(), 1);

    // Without a group nothing is stored.
    work.net_values_split = 0;
    // A split of 0 means no group, even though net_values still holds its three items.
    EXPECT_EQ(b.part(store_group, 0, "none", path.c_str()), 0);
    EXPECT_EQ(names_in(file), (std::vector<std::string>{"G", "G"}));
}

TEST_F(PartLibrary, StoredFromTheSelectionsOfTheTwoPadLayers) {
    const std::string path = file.string();
    rect(b.pads, {0, 0}, 0.1, 0.1);
    rect(b.ready, {0, 0}, 0.3, 0.3);
    // The result tells how far the command came: 1 with nothing selected on layer 1, 2 with
    // nothing on layer 0, 3 when stored. Layer 1 decides first, so a selection on the pads alone
    // still gives 1.
    EXPECT_EQ(b.part(store_selections, 0, "s", path.c_str()), 1) << "nothing selected on either";
    b.pads.select_all();
    EXPECT_EQ(b.part(store_selections, 0, "s", path.c_str()), 1) << "nothing selected on layer 1";
    deselect(b.pads);
    b.ready.select_all();
    EXPECT_EQ(b.part(store_selections, 0, "s", path.c_str()), 2);
    // A refused store leaves both the library and the disk untouched.
    EXPECT_TRUE(b.w->part_templates.empty());
    EXPECT_FALSE(fs::exists(file));

    // Layer 1 is still selected from the step before, so now both layers have a selection.
    b.pads.select_all();
    EXPECT_EQ(b.part(store_selections, 0, "s", path.c_str()), 3);
    EXPECT_EQ(rows(list_loaded), (std::vector<std::string>{"s"})) << "stays loaded";
    EXPECT_EQ(names_in(file), (std::vector<std::string>{"s"}));
    EXPECT_EQ(b.w->part_templates[0].outline_c, nullptr) << "no selection beyond layer 1";

    // The host's paths are code page 936: the file takes the UTF-8 name.
    const std::string gbk = (folder.path() / "\xB0\xE5.lib").string();
    EXPECT_EQ(b.part(store_selections, 0, "t", gbk.c_str()), 3);
    // Nothing was stored to this path before, so s comes from the library still loaded: t is added
    // to it and the whole library is written.
    EXPECT_EQ(names_in(folder.path() / u8"\u677f.lib"), (std::vector<std::string>{"s", "t"}));

    // A library the window has just made is an empty file: it lists no
    // template and takes the next one stored.
    const fs::path made = folder.path() / "new.gsp";
    write_bytes(made, "");
    const std::string made_path = made.string();
    EXPECT_EQ(b.part(load_list, 0, nullptr, made_path.c_str()), 0);
    // The load before this emptied the library of s and t, so u stands alone in the file.
    EXPECT_EQ(b.part(store_selections, 0, "u", made_path.c_str()), 3);
    EXPECT_EQ(names_in(made), (std::vector<std::string>{"u"}));

    library_board one;
    // With layer 0 alone there is no second pad layer to take a selection from, and the result is
    // 0, not 1.
    one.w->layers.resize(1);
    EXPECT_EQ(one.part(store_selections, 0, "s", path.c_str()), 0);
}

TEST_F(PartLibrary, AnEmptyFileIsAnEmptyLibraryThatTakesTheGroup) {
    write_bytes(file, "");
    gbr_layer& work = b.layer(layer_kind_net_objects, "tmp");
    rect(work, {0, 0}, 0.1, 0.1);
    work.net_values = work.first_sublayer().items;
    // The split equals the item count, so no item follows the pads; the group is stored all the
    // same.
    work.net_values_split = 1;
    EXPECT_EQ(b.part(store_group, 0, "new", file.string().c_str()), 1);
    EXPECT_EQ(names_in(file), (std::vector<std::string>{"new"}));
}

TEST_F(PartLibrary, UnreadableFilesAreKept) {
    const std::string good = library_bytes({make_template("kept", 2)});
    const std::string path = file.string();
    // Three kinds of damage: the end cut off, the first four bytes changed at full length, and a
    // file of two bytes only.
    for (const std::string& bad : {good.substr(0, good.size() - 3), "PARX" + good.substr(4), std::string("PA")}) {
        write_bytes(file, bad);
        gbr_layer& work = b.layer(layer_kind_net_objects, "tmp");
        rect(work, {0, 0}, 0.1, 0.1);
        work.net_values = work.first_sublayer().items;
        work.net_values_split = 1;
        EXPECT_EQ(b.part(store_group, 0, "new", path.c_str()), 0);
        EXPECT_TRUE(b.w->part_templates.empty());
        EXPECT_EQ(file_bytes(file), bad);
        // Loading it gives an empty library, which edits do not write.
        EXPECT_EQ(b.part(load_list, 0, nullptr, path.c_str()), 0);
        // Puts a template in memory so that the rename has something to work on; the file must
        // stay as it is even then.
        fill({"a"});
        EXPECT_EQ(b.part(edit, 0, path.c_str(), "x", nullptr, nullptr, 0, 0, 0, 10), 0);
        EXPECT_EQ(file_bytes(file), bad);
        // The board lives through all three rounds, so the layer added in this one is taken off
        // again.
        b.w->layers.pop_back();
    }
}

TEST_F(PartLibrary, EditorGivesTheLayersBackAndStoresTheNewDrawing) {
    const std::string path = file.string();
    fill({"a", "b"});
    // Copies the pointers, so the later comparisons show that the very same layer objects return,
    // not equal copies.
    const std::vector<layer_ptr> before = b.w->layers;
    b.w->cur_layer = 1;

    // Saving or closing without an open editor does nothing.
    EXPECT_EQ(b.part(editor_save, 0, nullptr, path.c_str()), 0);
    EXPECT_EQ(b.part(editor_close), 0);
    EXPECT_EQ(b.w->layers, before);
    EXPECT_FALSE(fs::exists(file));
    // A missing entry leaves the document as it was.
    EXPECT_EQ(b.part(editor_open, 2), 0);
    EXPECT_EQ(b.w->layers, before);

    // Entry 0 is b, at index 1, which is why the save below must change part_templates[1] and
    // leave a alone.
    EXPECT_EQ(b.part(editor_open, 0), 1);
    ASSERT_EQ(b.w->layer_count(), 3);
    EXPECT_EQ(b.w->layers[0]->kind, layer_kind_pads);
    EXPECT_EQ(b.w->layers[1]->kind, layer_kind_ready_pads);
    EXPECT_EQ(b.w->layers[2]->kind, layer_kind_net_objects);
    EXPECT_EQ(b.w->layers[2]->name, "tmp");
    EXPECT_EQ(b.w->layers[0]->editable, 0);
    EXPECT_EQ(b.w->layers[1]->editable, 0);
    EXPECT_EQ(items_of(*b.w->layers[0]).size(), 2u);
    EXPECT_EQ(items_of(*b.w->layers[2]).size(), 1u);
    std::vector<gbr_item*> selected;
    b.w->layers[2]->collect_selected_items(selected);
    EXPECT_EQ(selected.size(), 1u);

    rect(*b.w->layers[2], {1, 1}, 0.1, 0.1);
    // Returns 0 just as it did with no editor open; only the second rectangle in outline_a and the
    // written file show that it saved. The editor stays open until the close.
    EXPECT_EQ(b.part(editor_save, 0, nullptr, path.c_str()), 0);
    EXPECT_EQ(b.w->part_templates[1].outline_a->size(), 2);
    EXPECT_EQ(b.w->part_templates[0].outline_a->size(), 1);
    EXPECT_EQ(names_in(file), (std::vector<std::string>{"a", "b"}));

    EXPECT_EQ(b.part(editor_close), 0);
    EXPECT_EQ(b.w->layers, before);
    EXPECT_EQ(b.w->cur_layer, 1);
    EXPECT_EQ(b.part(editor_close), 0);
    EXPECT_EQ(b.w->layers, before);
}

TEST_F(PartLibrary, DrawingReplacesTheSelectionInOneStepAndPreviews) {
    fill({"a"});
    // Two pads one above the other: the selection's rectangle stands at 90,
    // the template's drawing lies at 0.
    rect(b.top, {2, 2}, 0.1, 0.1);
    rect(b.top, {2, 2.5}, 0.1, 0.1);
    b.top.select_all();
    double out[4] = {};
    host_primitive* records = nullptr;
    EXPECT_GT(b.part(preview, 0, nullptr, nullptr, out, &records), 0);
    EXPECT_NE(records, nullptr);
    // The pads together span 1.95 to 2.55 in y, so the middle is 2.25. The box is 0.1 wide and 0.6
    // high, hence the 90 in out[3].
    EXPECT_NEAR(out[0], 2, 1e-9);
    EXPECT_NEAR(out[1], 2.25, 1e-9);
    EXPECT_NEAR(out[2], 0, 0.02);
    EXPECT_NEAR(out[3], 90, 0.02);
    EXPECT_EQ(b.part(preview, 1, nullptr, nullptr, out, &records), 0);

    double at[2] = {4, 4};
    double angle = 0;
    EXPECT_EQ(b.part(replace_selection, 0, nullptr, nullptr, at, &angle), 1);
    ASSERT_EQ(items_of(b.top).size(), 1u);
    // The template's drawing has its own centre at x = 0.075, so finding it at 4 shows that the
    // centre, not the template's origin, is put on the given point.
    EXPECT_NEAR(centre_of(*items_of(b.top)[0]).x, 4, 1e-9);
    // Taking out two pads and adding the drawing count as one step, so a single undo brings both
    // pads back.
    EXPECT_EQ(b.w->history.step_count(), 1u);
    EXPECT_TRUE(b.w->history.undo(nullptr));
    EXPECT_EQ(items_of(b.top).size(), 2u);
    EXPECT_EQ(b.part(replace_selection, 1, nullptr, nullptr, at, &angle), 0);
}

TEST_F(PartLibrary, MergeDeletesSourcesOnlyOnceTheMergedFileIsWritten) {
    const fs::path s1 = folder.path() / "one.lib", s2 = folder.path() / "bad.lib", s3 = folder.path() / "gone.lib",
                   target = folder.path() / "all.lib";
    const std::string one = library_bytes({make_template("x", 1), make_template("y", 2)});
    const std::string bad = one.substr(0, one.size() - 4);
    const std::string p1 = s1.string(), p2 = s2.string(), p3 = s3.string(), pt = target.string();

    // One path: the library emptied, nothing written.
    fill({"a"});
    // The last path is the target and those before it are sources; the number of paths goes in the
    // entry argument. A single path is therefore a target without sources.
    const char* only[] = {pt.c_str()};
    EXPECT_EQ(b.part(merge, 1, only), 0);
    EXPECT_TRUE(b.w->part_templates.empty());
    EXPECT_FALSE(fs::exists(target));

    // The merged file cannot be written: every source stays.
    write_bytes(s1, one);
    const char* paths[] = {p1.c_str(), p2.c_str(), p3.c_str(), pt.c_str()};
    write_bytes(s2, bad);
    // The limit of 16 bytes makes writing the merged file fail. The result is 0 here and in the
    // successful merge below, so only the files tell them apart.
    with_file_size_limit(16, [&] { EXPECT_EQ(b.part(merge, 4, paths), 0); });
    EXPECT_EQ(file_bytes(s1), one);
    EXPECT_EQ(file_bytes(s2), bad);

    // The same paths without the limit: the damaged and the absent source are passed over and do
    // not stop the merge.
    EXPECT_EQ(b.part(merge, 4, paths), 0);
    EXPECT_EQ(names_in(target), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(names_of(b.w->part_templates), (std::vector<std::string>{"x", "y"}));
    EXPECT_FALSE(fs::exists(s1));
    EXPECT_EQ(file_bytes(s2), bad) << "an unreadable source stays";

    // The target among the sources is read and kept.
    const char* onto_itself[] = {pt.c_str(), pt.c_str()};
    EXPECT_EQ(b.part(merge, 2, onto_itself), 0);
    // Each name appears once, so the target's templates are not doubled, and the file was not
    // deleted as a source after being written.
    EXPECT_EQ(names_in(target), (std::vector<std::string>{"x", "y"}));
}

}  // namespace

// The layer export dialog's rules without a window: renames carried from
// row to row by the keys, and the folder OK accepts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/layers/layer_export_edit.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

layer_export_edit four_layers() {
    layer_export_edit e({u"pads", u"ready", u"top", u"bottom"});
    e.set_checked(1, true);
    e.set_checked(3, true);
    return e;
}

TEST(LayerExportEdit, RenamesMoveWithTheKeysAndKeepEveryCheck) {
    struct row {
        const char* name;
        int start;             // the row in edit
        std::u16string typed;  // the editor's text
        std::optional<rename_key> key;  // none: OK
        std::vector<std::u16string> names;
        int edit_row;          // afterwards
    };
    const std::vector<row> rows = {
        {"Down", 1, u"top2", rename_key::down, {u"pads", u"top2", u"top", u"bottom"}, 2},
        {"Up", 2, u"t", rename_key::up, {u"pads", u"ready", u"t", u"bottom"}, 1},
        {"Up on the first row", 0, u"p0", rename_key::up, {u"p0", u"ready", u"top", u"bottom"}, 0},
        {"Enter on the last row", 3, u"bot", rename_key::down, {u"pads", u"ready", u"top", u"bot"}, -1},
        {"OK", 2, u"x", std::nullopt, {u"pads", u"ready", u"x", u"bottom"}, 2},
    };
    const dova::platform::temp_folder folder = dova::test::make_test_folder();
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        layer_export_edit e = four_layers();
        e.select(r.start, u"unused");  // nothing in edit yet: nothing committed
        ASSERT_EQ(e.edit_row(), r.start);
        if (r.key) {
            // The dialog selects the row the key leads to, then the step runs.
            e.select(e.row_after(*r.key, r.start), r.typed);
        } else {
            layer_export_form form;
            form.choices.assign(9, 0);
            ASSERT_TRUE(e.confirm(r.typed, folder.path().u16string(), form));
            EXPECT_EQ(form.names, r.names);
            EXPECT_EQ(form.choices, (std::vector<int32_t>{0, 1, 0, 1, 0, 0, 0, 0, 0}));
        }
        EXPECT_EQ(e.names(), r.names);
        EXPECT_EQ(e.edit_row(), r.edit_row);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(e.checked(i), i == 1 || i == 3) << i;
    }
}

TEST(LayerExportEdit, SelectAllAndClearAllReachEveryRow) {
    layer_export_edit e = four_layers();
    e.set_all(true);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(e.checked(i));
    e.set_all(false);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(e.checked(i));
    // Rows that do not exist are neither changed nor reported checked.
    e.set_checked(4, true);
    EXPECT_FALSE(e.checked(4));
    EXPECT_EQ(e.row_after(rename_key::down, -1), -1);
}

TEST(LayerExportEdit, OkTakesOnlyAnExistingFolderAndKeepsItWhole) {
    const dova::platform::temp_folder root = dova::test::make_test_folder();
    std::ofstream(root.path() / "a_file") << "x";
    // 300 characters, past the old 260-character buffer.
    fs::path deep = root.path();
    // Each part costs its separator too.
    while (deep.u16string().size() < 300)
        deep /= std::string(std::min<std::size_t>(60, 299 - deep.u16string().size()), 'd');
    fs::create_directories(deep);
    ASSERT_EQ(deep.u16string().size(), 300u);

    struct row {
        const char* name;
        std::u16string folder;
        bool accepted;
    };
    const std::vector<row> rows = {
        {"empty", u"", false},
        {"missing", (root.path() / "missing").u16string(), false},
        {"a file", (root.path() / "a_file").u16string(), false},
        {"300 characters", deep.u16string(), true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        layer_export_edit e = four_layers();
        layer_export_form form;
        form.folder = u"before";
        EXPECT_EQ(e.confirm(u"", r.folder, form), r.accepted);
        EXPECT_EQ(form.folder, r.accepted ? r.folder : u"before");
        EXPECT_EQ(form.names.size(), r.accepted ? 4u : 0u);
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/layers/remove_layers.h"
#include "layer_dialog_test_support.h"
#include "recorded_lookup.h"
#include "ui_test_support.h"

namespace {

using dlg = CRemoveLayerForm;
using dova::test::checked_rows;
using dova::test::click;
using dova::test::tick;

// A board of layers with item counts; removals are recorded.
struct board {
    explicit board(std::vector<int> layer_counts) : counts(std::move(layer_counts)) {}

    std::vector<int> counts;
    std::vector<int> removed_layers;
    bool removed = false;
    dova::test::recorded_lookup lookups;
    std::unique_ptr<dlg> d;

    dlg& open() {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < counts.size(); ++i) names.push_back("L" + std::to_string(i + 1));
        dlg::board_access access{[this](int i) { return counts.at(static_cast<std::size_t>(i)); },
                                 [this](int i) { removed_layers.push_back(i); }};
        d = std::make_unique<dlg>(names, &removed, access);
        d->lookup = lookups.fn();
        d->show();
        return *d;
    }
};

TEST(RemoveLayers, EmptyLayersAreCheckedAndRemovedFromTheTopDown) {
    board b({4, 0, 0, 3, 0, 2});  // the third and fifth layers empty, and the second pad layer
    dlg& d = b.open();
    EXPECT_EQ(dova::test::row_texts(d.list()),
              (std::vector<QString>{"1 L1", "2 L2", "3 L3", "4 L4", "5 L5", "6 L6"}));
    EXPECT_EQ(b.lookups.keys(u"CRemoveLayerForm"), dova::test::template_keys(4, 0));
    click(d, dlg::id_check_empty);
    // The empty pad layer (row 1) is never offered.
    EXPECT_EQ(checked_rows(d.list()), (std::vector<int>{2, 4}));
    // A non-empty layer ticked by hand is unchecked again by the next "empty".
    tick(d.list(), 3);
    click(d, dlg::id_check_empty);
    EXPECT_EQ(checked_rows(d.list()), (std::vector<int>{2, 4}));
    dova::test::save_screenshot(d, "remove_layers");
    click(d, 1);
    EXPECT_EQ(d.result(), 1);
    EXPECT_EQ(b.removed_layers, (std::vector<int>{4, 2}));
    EXPECT_TRUE(b.removed);
}

TEST(RemoveLayers, PadLayersCanNeverBeChecked) {
    board b({1, 1, 1, 1});
    dlg& d = b.open();
    // A tick, a selection and check all: rows 0 and 1 never stay checked.
    tick(d.list(), 0);
    tick(d.list(), 1);
    EXPECT_TRUE(checked_rows(d.list()).empty());
    tick(d.list(), 2);
    d.list().set_checked(1, true);  // as if ticked without a signal
    dova::test::select(d.list(), 3);
    EXPECT_EQ(checked_rows(d.list()), std::vector<int>{2});
    click(d, dlg::id_check_all);
    EXPECT_EQ(checked_rows(d.list()), (std::vector<int>{2, 3}));
    click(d, 1);
    EXPECT_EQ(b.removed_layers, (std::vector<int>{3, 2}));
}

TEST(RemoveLayers, NothingToRemove) {
    struct row {
        const char* name;
        std::vector<int> counts;
        int button;  // before OK or Cancel
        int end;
    };
    const std::vector<row> rows = {
        {"only the pad layers, check all", {0, 0}, dlg::id_check_all, 1},
        {"only the pad layers, empty", {0, 0}, dlg::id_check_empty, 1},
        {"no layers", {}, dlg::id_check_all, 1},
        {"cancel after check all", {1, 1, 0, 0}, dlg::id_check_all, 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        board b(r.counts);
        dlg& d = b.open();
        click(d, r.button);
        if (r.end == 1) {
            EXPECT_TRUE(checked_rows(d.list()).empty());
        }
        click(d, r.end);
        EXPECT_EQ(d.result(), r.end);
        EXPECT_TRUE(b.removed_layers.empty());
        EXPECT_FALSE(b.removed);
    }
}

}  // namespace

// The top/bottom panel layout, the layer merge and the go-to-XY bar: their
// rules over the recording boardcore (the two layer builders' calls
// captured with copies of their arrays and records), and the windows
// offscreen, driven by control id.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <array>
#include <string>
#include <vector>

#include "common/component_layer_spec.h"
#include "dialogs/layers/goto_xy.h"
#include "dialogs/layers/layer_merge.h"
#include "dialogs/layers/layer_type_table.h"
#include "dialogs/layers/topbot_layout.h"
#include "fake_boardcore.h"
#include "fs/fs.h"
#include "services/number_edit.h"
#include "services/tab_pages.h"
#include "test_support.h"
#include "ui/report_list.h"
#include "ui_test_support.h"

namespace {

using dova::test::click;
using dova::test::fake_boardcore;
using dova::test::fake_layer;
using topbot = cf_ato_lay_conf_topbotdrl;
using merge_dlg = Cmearagepcblayers;
using goto_dlg = cf_getgotoxy;

// --- The two layer builders' calls, copied while their arguments live ---

struct layout_call {
    // Each array is copied at its full length. As the tests read them, it holds three blocks:
    // layer indices from 0, colours from 100 and kinds from 200.
    std::vector<int32_t> roles, others;
    int32_t role_count = 0, other_count = 0;
    double gap = 0;
    int32_t order = 0, remove_bottom = 0, remove_others = 0;
    std::vector<std::string> names;
};
// Owns its strings and indices, so a record can still be checked after the merge call has returned
// and its spec array is gone.
struct merge_record {
    std::string name;
    std::vector<int32_t> sources;
    int32_t kind = 0;
    uint32_t colour = 0;
};
// One call to the merge builder, with its records in the order they were sent, which is the order
// of the pages.
struct merge_call {
    int32_t remove_old = 0;
    std::vector<merge_record> records;
};
struct captured_calls {
    std::vector<layout_call> layouts;
    std::vector<merge_call> merges;
};
// The export table holds plain function pointers, which cannot carry a fixture with them, so the
// capture functions reach the running test through this pointer. It has to be set before either of
// them is called.
captured_calls* captured = nullptr;

// Copies array_size entries from each array and not just the nr or no in use, so that a test can
// also check the entries past the counts. Both arrays must therefore be at least array_size long.
int32_t capture_layout(void*, int32_t* roles, int32_t nr, const int32_t* others, int32_t no, double gap,
                       int32_t order, int32_t remove_bottom, int32_t remove_others, const char* const* names) {
    layout_call c{{roles, roles + topbot_layout_edit::array_size},
                  {others, others + topbot_layout_edit::array_size},
                  nr, no, gap, order, remove_bottom, remove_others, {}};
    // Reads a fixed number of names, whatever nr says. Each must be a real string, since
    // std::string cannot be built from a null pointer; roles without a name arrive as "".
    for (int i = 0; i < topbot_layout_edit::role_name_count; ++i) c.names.emplace_back(names[i]);
    captured->layouts.push_back(std::move(c));
    return 0;
}
// Treats the untyped block as an array of component_layer_spec and copies every record, including
// those without sources. A null name is recorded as an empty string.
void capture_merge(void*, int32_t remove_old, const void* specs, int32_t count) {
    merge_call c{remove_old, {}};
    const auto* s = static_cast<const component_layer_spec*>(specs);
    // A negative source_count is raised to 0, which gives an empty source list; without that the
    // end of the range would lie before its start.
    for (int32_t i = 0; i < count; ++i)
        c.records.push_back({s[i].name ? s[i].name : "",
                             {s[i].source_indices, s[i].source_indices + std::max(0, s[i].source_count)},
                             s[i].kind,
                             s[i].colour});
    captured->merges.push_back(std::move(c));
}

// Types are numbered from 1 but the rows from 0, so type n lands at rows[n - 1].
layer_type_table builtin_types() {
    layer_type_table t;
    for (int n = 1; n <= layer_type_row_count; ++n) t.rows.push_back(builtin_layer_type(n));
    return t;
}

fake_layer layer(const char* name, int32_t kind, int32_t visible = 1) {
    fake_layer l(name, kind);
    l.visible = visible;
    return l;
}

class LayerBuildDialogs : public ::testing::Test {
protected:
    // The fake is one instance shared by all tests, so it is reset first. The two capture
    // functions go in after the table is filled, because filling it later could put the fake's own
    // entries back over them.
    LayerBuildDialogs() {
        captured = &calls;
        fake.reset();
        dova::test::fill_boardcore_table(core);
        core._get_lay_conf_tb = capture_layout;
        core._get_comp_pcblayers = capture_merge;
        settings.Load(folder.path() / "env_dova.ini");  // missing: an empty file to write
    }
    // The calls member dies with the fixture, so the global pointer to it must not outlive it.
    ~LayerBuildDialogs() override { captured = nullptr; }

    // The pad layers, then the given layers.
    void board(std::vector<fake_layer> layers) {
        // The pads take indices 0 and 1, so the first layer a test passes is board index 2, the
        // second 3 and so on. The index numbers expected in the tests below count from there.
        std::vector<fake_layer>& l = fake.work(&work).layers;
        l = {layer("PADS", 0), layer("ReadyPads", 0)};
        l.insert(l.end(), layers.begin(), layers.end());
    }
    // Appends to the board without telling a dialog that is already open, which is how the tests
    // make its layer list stale.
    void add_layer(const char* name, int32_t kind) { fake.work(&work).layers.push_back(layer(name, kind)); }

    // The unit factor is display units per inch: 1.0 shows inches, 25.4 millimetres. The links
    // hold pointers into the fixture, so they must not be used after the test ends.
    topbot_layout_links layout_links(double unit = 1.0) {
        topbot_layout_links l;
        l.core = &core;
        l.work = &work;
        l.settings = &settings;
        l.unit_factor = unit;
        l.types = &types;
        l.layout_built = [this] { ++built; };
        return l;
    }
    // Counts finished merges in the same counter that the layout links use.
    layer_merge_links merge_links() {
        layer_merge_links l;
        l.core = &core;
        l.work = &work;
        l.types = &types;
        l.merged = [this] { ++built; };
        return l;
    }

    // A reference to the shared instance, not a copy: the table's functions and the tests have to
    // see the same boards and the same log.
    fake_boardcore& fake = fake_boardcore::instance();
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    BoardcoreExportTable core;
    // Only the address matters. It is the work handle under which the fake keeps this test's
    // board, and the integer itself is not read here.
    int work = 0;
    CIni settings;
    layer_type_table types = builtin_types();
    captured_calls calls;
    // Raised by either builder's completion callback, so a test that runs one builder can tell
    // that its owner was notified.
    int built = 0;
    // Declared before use_boxes, which refers to it: members are built in this order and destroyed
    // in reverse, so the scope that installs the box ends while the box still exists.
    dova::test::scripted_box boxes;
    ui::scoped_message_box use_boxes{boxes};
};

// --- Top/bottom panel layout ---

TEST_F(LayerBuildDialogs, TheLayoutSendsTheRolesItsCasesChoose) {
    // One board with the arrays it should send. The choices are applied after the automatic
    // preselection; in the expected arrays combo positions 0 and 9 are roles 0 and 9, while 13 and
    // 14 are the second and third of the others.
    struct row {
        const char* name;
        std::vector<fake_layer> layers;
        std::vector<std::pair<int, int>> choices;  // (combo position, item) after Auto
        std::array<int32_t, 13> roles;             // indices 0 to 12 sent
        std::array<int32_t, 3> others;
    };
    const int null_item_of_2 = 2;  // "NULL NULL" on a board of two offered layers
    // With the first board, a and b are indices 2 and 3, and the later top copper wins, so role 0
    // is 3. o1 and o2 are 4 and 5, and the earlier outline wins, so others[0] is 4. The drill
    // layer d is 6. A slot with no layer is sent as -1.
    const row rows[] = {
        {"two top coppers: the later; two outlines: the earlier",
         {layer("a", 11), layer("b", 11), layer("o1", 60), layer("o2", 60), layer("d", 50)},
         {},
         {3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
         {4, 6, -1}},
        {"a hidden layer is never preselected",
         {layer("a", 11, 0), layer("s", 12), layer("o", 60, 0)},
         {},
         {-1, -1, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
         {-1, -1, -1}},
        {"every side and kind in its role, unknown kinds by name",
         {layer("x.gbl", 0), layer("x.gts", 0), layer("x.gbs", 22), layer("x.gto", 15), layer("x.gbo", 25),
          layer("x.gtp", 14), layer("x.gbp", 24), layer("x.gtl", 11)},
         {},
         {9, 2, 3, 4, 5, 6, 7, 8, -1, -1, -1, -1, -1},
         {-1, -1, -1}},
        {"NULL NULL leaves the combo empty and sends -1",
         {layer("a", 11), layer("b", 50)},
         {{0, null_item_of_2}, {13, null_item_of_2}, {9, 0}, {14, 1}},
         {-1, -1, -1, -1, -1, -1, -1, -1, -1, 2, -1, -1, -1},
         {-1, -1, 3}},
        {"no layers past the pads: only NULL NULL, -1 everywhere", {}, {{0, 0}}, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, {-1, -1, -1}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Assigning an empty value keeps the object at its address, so the global capture pointer
        // still refers to it for the next row.
        calls = {};
        board(r.layers);
        topbot_layout_edit edit(layout_links());
        // One item for each layer past the pads, plus the closing NULL NULL.
        EXPECT_EQ(edit.combo_items().size(), r.layers.size() + 1);
        EXPECT_EQ(edit.combo_items().back(), u"NULL NULL");
        // The edit is used without its window here, so the preselection that showing the dialog
        // would run has to be called by hand.
        edit.OnAuto();
        for (auto [position, item] : r.choices) edit.OnRoleSelChange(position, item);
        ASSERT_TRUE(edit.OnConfirm().sent);
        ASSERT_EQ(calls.layouts.size(), 1u);
        const layout_call& c = calls.layouts[0];
        // The captured arrays are far longer than the expected ones, so just the leading indices
        // are compared; the colour and kind blocks have their own test.
        EXPECT_EQ(std::vector<int32_t>(c.roles.begin(), c.roles.begin() + 13), std::vector<int32_t>(r.roles.begin(), r.roles.end()));
        EXPECT_EQ(std::vector<int32_t>(c.others.begin(), c.others.begin() + 3), std::vector<int32_t>(r.others.begin(), r.others.end()));
    }
}

TEST_F(LayerBuildDialogs, TheLayoutSendsTableColoursKindsNamesAndItsSettings) {
    board({layer("a", 11)});
    // OnAuto is not called: the colours, kinds and names checked below belong to the roles and do
    // not depend on which layers are chosen.
    topbot_layout_edit edit(layout_links());
    edit.side_by_side = false;
    edit.remove_bottom = false;
    edit.remove_others = true;
    ASSERT_TRUE(edit.OnConfirm().sent);
    ASSERT_EQ(calls.layouts.size(), 1u);
    const layout_call& c = calls.layouts[0];
    EXPECT_EQ(c.role_count, 12);
    EXPECT_EQ(c.other_count, 3);
    // Each bottom role carries the kind of its top partner, so GTL and GBL are both sent as 11 and
    // not as 11 and 21. The last two roles have neither a kind nor a colour.
    const std::vector<int32_t> role_kinds{11, 11, 12, 12, 15, 15, 14, 14, 60, 50, 0, 0};
    const std::vector<int32_t> role_colours{0x80FF00, 0x80FF00, 0xA00000, 0xA00000, 0xFF0080, 0xFF0080,
                                            0x00FF00, 0x00FF00, 0x67E01F, 0xFF80FF, 0,        0};
    EXPECT_EQ(std::vector<int32_t>(c.roles.begin() + 100, c.roles.begin() + 112), role_colours);
    EXPECT_EQ(std::vector<int32_t>(c.roles.begin() + 200, c.roles.begin() + 212), role_kinds);
    EXPECT_EQ(std::vector<int32_t>(c.others.begin() + 100, c.others.begin() + 103),
              (std::vector<int32_t>{0x67E01F, 0xFF80FF, 0xFF80FF}));
    EXPECT_EQ(std::vector<int32_t>(c.others.begin() + 200, c.others.begin() + 203), (std::vector<int32_t>{60, 50, 50}));
    // Zero where nothing is set.
    EXPECT_EQ(c.roles[13], 0);
    // Twelve colours fill entries 100 to 111, so 112 is the first one past them; the others array
    // is likewise checked just after its indices and at its very end.
    EXPECT_EQ(c.roles[112], 0);
    EXPECT_EQ(c.others[3], 0);
    EXPECT_EQ(c.others[299], 0);
    EXPECT_EQ(c.names, (std::vector<std::string>{"GTL", "GBL", "GTS", "GBS", "GTO", "GBO", "GTP", "GBP", "oth1", "oth1",
                                                 "oth2", "oth2", "", "", "", "", "", ""}));
    EXPECT_EQ(c.order, topbot_keys::one_above_other);
    EXPECT_EQ(c.remove_bottom, 0);
    EXPECT_EQ(c.remove_others, 1);
    EXPECT_DOUBLE_EQ(c.gap, 1.0);
    EXPECT_EQ(built, 1);
    // Every default passed here differs from the value expected, so a key that was not written
    // fails the check instead of passing by its default.
    EXPECT_EQ(settings.GetInt(topbot_keys::section, "whorder", 0), 2);
    EXPECT_EQ(settings.GetInt(topbot_keys::section, "m_rm_botlays", 1), 0);
    EXPECT_EQ(settings.GetInt(topbot_keys::section, "m_rm_othlays", 0), 1);
}

TEST_F(LayerBuildDialogs, TheGapShowsAndIsStoredInTheDisplayUnit) {
    board({layer("a", 11)});
    // The edit works in inches and converts at the text field. The default 1 in shows as 25.4000;
    // 12.7 typed is 12.7 / 25.4 = 0.5, and that 0.5 is both sent and stored. A later edit with
    // factor 1.0 reads it back as 0.5000.
    topbot_layout_edit mm(layout_links(25.4));
    EXPECT_EQ(mm.gap_text, u"25.4000");  // the default inch
    mm.gap_text = u"12.7";
    ASSERT_TRUE(mm.OnConfirm().sent);
    EXPECT_DOUBLE_EQ(calls.layouts.at(0).gap, 0.5);
    EXPECT_DOUBLE_EQ(settings.GetDouble(topbot_keys::section, "dia_gap", 0), 0.5);
    topbot_layout_edit again(layout_links(1.0));
    EXPECT_EQ(again.gap_text, u"0.5000");
}

TEST_F(LayerBuildDialogs, ARefusedGapOrChangedLayersKeepTheLayoutDialogAndSendNothing) {
    board({layer("a", 11), layer("b", 21)});
    topbot dialog(layout_links(), {});
    dialog.show();
    // Shown: Auto ran.
    EXPECT_EQ(qobject_cast<QComboBox*>(dialog.item(1166))->currentIndex(), 0);
    // Control 1172 is the bottom copper's combo: layer b has kind 21 and is item 1 in the list,
    // while a is item 0 in the top copper's.
    EXPECT_EQ(qobject_cast<QComboBox*>(dialog.item(1172))->currentIndex(), 1);
    // Not a number, negative, infinite and empty: each is refused with one message box, the dialog
    // stays open and the builder is not called.
    for (const char* gap : {"abc", "-1", "inf", ""}) {
        SCOPED_TRACE(gap);
        dialog.set_text(topbot::id_gap, QString::fromUtf8(gap));
        // The answer must be queued before the click, because the box opens and has to be answered
        // while the click is being handled. Control 1 is the dialog's OK.
        boxes.expect(ui::id_ok);
        click(dialog, 1);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(calls.layouts.empty());
    }
    EXPECT_EQ(boxes.texts.size(), 4u);
    // The default of -7 tells a stored 1.0 from a missing key; the refused texts have not replaced
    // the stored gap.
    EXPECT_EQ(settings.GetDouble(topbot_keys::section, "dia_gap", -7), 1.0);  // the default kept

    // Another command adds a layer meanwhile: OK lists it and sends nothing.
    dialog.set_text(topbot::id_gap, QStringLiteral("0"));
    // The gap is a valid 0 by now, so the changed layer list is the one reason left for OK to
    // refuse.
    add_layer("late", 50);
    boxes.expect(ui::id_ok);
    click(dialog, 1);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(calls.layouts.empty());
    // Three layers and NULL NULL. The new drill layer is item 2 of the list but board index 4, the
    // number that is sent after the second OK.
    EXPECT_EQ(qobject_cast<QComboBox*>(dialog.item(1166))->count(), 4);
    EXPECT_EQ(qobject_cast<QComboBox*>(dialog.item(1191))->currentIndex(), 2);  // preselected again
    // No box is scripted this time: the dialog has taken in the new layer, so the same click now
    // sends the layout and hides the window.
    click(dialog, 1);
    ASSERT_EQ(calls.layouts.size(), 1u);
    EXPECT_EQ(calls.layouts[0].others[1], 4);
    EXPECT_FALSE(dialog.isVisible());
    dova::test::save_screenshot(dialog, "topbot_layout_refused");
}

TEST_F(LayerBuildDialogs, TheLayoutDialogShowsTheTemplateAndClearAndNullWork) {
    board({layer("top.gtl", 11), layer("bot.gbl", 21), layer("top.gts", 12), layer("board.gko", 60),
           layer("holes.drl", 50)});
    topbot dialog(layout_links(), {});
    dialog.show();
    auto& copper = *qobject_cast<QComboBox*>(dialog.item(1166));
    // The combos show a number counted from 1, while the builder gets one counted from 0: top.gtl
    // is board index 2 and is listed as 3.
    EXPECT_EQ(copper.itemText(0), QStringLiteral("3 top.gtl"));
    EXPECT_EQ(copper.itemText(copper.count() - 1), QStringLiteral("NULL NULL"));
    EXPECT_EQ(qobject_cast<QComboBox*>(dialog.item(topbot::id_hidden_layer))->count(), 5);  // no NULL NULL
    for (int id : {topbot::id_auto, topbot::id_unused_other, topbot::id_hidden_layer})
        EXPECT_TRUE(dialog.item(id)->isHidden()) << id;
    EXPECT_TRUE(dialog.checked(topbot::id_side_by_side));
    EXPECT_TRUE(dialog.checked(topbot::id_remove_bottom));
    dova::test::save_screenshot(dialog, "topbot_layout");
    // Choosing NULL NULL empties the combo.
    copper.setCurrentIndex(copper.count() - 1);
    // QComboBox emits activated only for a choice made by the user, so setting the index in code
    // is not enough and the signal is sent by hand.
    emit copper.activated(copper.count() - 1);
    EXPECT_EQ(copper.currentIndex(), -1);
    click(dialog, topbot::id_clear);
    for (int p = 0; p < topbot_layout_edit::combo_count; ++p)
        EXPECT_EQ(qobject_cast<QComboBox*>(dialog.item(topbot::combo_id(p)))->currentIndex(), -1) << p;
    // Cancel only hides; showing again preselects again.
    click(dialog, 2);
    EXPECT_FALSE(dialog.isVisible());
    // The dialog object survives Cancel, so the copper reference taken earlier is still good here.
    dialog.show();
    EXPECT_EQ(copper.currentIndex(), 0);
    EXPECT_TRUE(calls.layouts.empty());
}

// --- Layer merge ---

TEST_F(LayerBuildDialogs, AutoFillPlacesLayersByKindInEachMode) {
    // Pages and unplaced both hold board indices, so a layer expected on no page has to turn up in
    // unplaced.
    struct row {
        const char* name;
        merge_mode mode;
        std::vector<fake_layer> layers;
        std::vector<std::vector<int32_t>> pages;  // every page's rows
        std::vector<int32_t> unplaced;
    };
    // On the board these become a = 2, b = 3, c = 4 and d = 5, the numbers used in the rows below.
    const std::vector<fake_layer> copper_and_drill{layer("a", 11), layer("b", 11), layer("c", 21), layer("d", 50)};
    // Top-and-bottom mode has 14 pages, the other two modes 10.
    const std::vector<std::vector<int32_t>> none10(10), none14(14);
    // Takes the empty pages by value, so filling some of them leaves the shared none10 and none14
    // as they were. Each pair is a page index and the rows that page should hold.
    auto with = [](std::vector<std::vector<int32_t>> p, std::vector<std::pair<int, std::vector<int32_t>>> set) {
        for (auto& [i, rows] : set) p[static_cast<std::size_t>(i)] = rows;
        return p;
    };
    // The row names count pages from 1, the pairs from 0. In the last row the mask, silk and paste
    // layers go to pages 2, 1 and 3 although the board lists them in another order; x.gko has kind
    // 0 and reaches page 5 by its name, while readme, index 6, matches nothing and stays in the
    // list.
    const row rows[] = {
        {"mode 2: tops on 1, bottom on 7, drill on 5", merge_mode::top_and_bottom, copper_and_drill,
         with(none14, {{0, {2, 3}}, {6, {4}}, {4, {5}}}), {}},
        {"mode 3: top and bottom together on gl", merge_mode::top_or_bottom, copper_and_drill,
         with(none10, {{0, {2, 3, 4}}, {4, {5}}}), {}},
        {"mode 1: a bottom layer stays in the list", merge_mode::top_only, copper_and_drill,
         with(none10, {{0, {2, 3}}, {4, {5}}}), {4}},
        {"mode 3: bottom mask, silk and paste join their tops; unknown names stay", merge_mode::top_or_bottom,
         {layer("m", 22), layer("s", 25), layer("p", 24), layer("x.gko", 0), layer("readme", 0)},
         with(none10, {{2, {2}}, {1, {3}}, {3, {4}}, {5, {5}}}), {6}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        board(r.layers);
        layer_merge_edit edit(merge_links(), r.mode);
        // Filling is a separate step: a new edit has its pages empty and every offered layer in
        // the list.
        edit.OnAutoFill();
        std::vector<std::vector<int32_t>> pages;
        for (const merge_page& p : edit.pages()) pages.push_back(p.rows);
        EXPECT_EQ(pages, r.pages);
        EXPECT_EQ(edit.list_rows(), r.unplaced);
    }
}

TEST_F(LayerBuildDialogs, TheMergeSendsOneRecordPerPage) {
    board({layer("a", 11), layer("b", 11), layer("c", 21), layer("d", 50)});
    layer_merge_edit two(merge_links(), merge_mode::top_and_bottom);
    two.OnAutoFill();
    two.remove_old = true;
    two.merge();
    ASSERT_EQ(calls.merges.size(), 1u);
    const merge_call& c = calls.merges[0];
    EXPECT_EQ(c.remove_old, 1);
    // Pages without layers are sent too, so a record's position is always its page index, and 14
    // pages with 3 filled leave the 11 empty records counted below.
    ASSERT_EQ(c.records.size(), 14u);
    EXPECT_EQ(c.records[0].name, "GTL");
    EXPECT_EQ(c.records[0].sources, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(c.records[0].kind, 11);
    EXPECT_EQ(c.records[0].colour, 0x80FF00u);
    EXPECT_EQ(c.records[6].name, "GBL");
    EXPECT_EQ(c.records[6].sources, (std::vector<int32_t>{4}));
    // The merge gives the bottom copper its own kind 21, unlike the layout builder, which is sent
    // 11 for GBL.
    EXPECT_EQ(c.records[6].kind, 21);
    EXPECT_EQ(c.records[4].name, "DRL");
    EXPECT_EQ(c.records[4].sources, (std::vector<int32_t>{5}));
    EXPECT_EQ(c.records[4].kind, 50);
    int empty = 0;
    for (const merge_record& r : c.records) empty += r.sources.empty() ? 1 : 0;
    EXPECT_EQ(empty, 11);
    EXPECT_EQ(c.records[13].name, "oth4");
    EXPECT_EQ(c.records[13].kind, 0);
    EXPECT_EQ(built, 1);

    // Mode 3: the first tab titled "gl", its layer named by kind 11; a layer
    // on a free page becomes that page's layer of kind 0.
    calls = {};
    layer_merge_edit three(merge_links(), merge_mode::top_or_bottom);
    EXPECT_EQ(three.pages()[0].title, u"gl");
    EXPECT_EQ(three.pages()[3].title, u"gp");
    EXPECT_EQ(three.pages()[6].title, u"oth1");
    three.OnAutoFill();
    // The numbers in braces are row positions, not board indices. The drill is the only row on
    // page 4, and once it is back it is the only row in the list, so both moves use position 0.
    three.OnMoveBack(4, {0});      // the drill back to the list
    three.OnMoveToPage(6, {0});    // and onto oth1
    three.merge();
    ASSERT_EQ(calls.merges.size(), 1u);
    const merge_call& m = calls.merges[0];
    ASSERT_EQ(m.records.size(), 10u);
    EXPECT_EQ(m.records[0].name, "GTL");
    EXPECT_EQ(m.records[0].kind, 11);
    EXPECT_EQ(m.records[0].sources, (std::vector<int32_t>{2, 3, 4}));
    EXPECT_EQ(m.records[6].name, "oth1");
    EXPECT_EQ(m.records[6].sources, (std::vector<int32_t>{5}));
    // The page decides the kind and colour, not the layer: the drill layer has kind 50 on the
    // board but is merged as 0 from this page.
    EXPECT_EQ(m.records[6].kind, 0);
    EXPECT_EQ(m.records[6].colour, 0u);
    EXPECT_EQ(m.remove_old, 0);
}

TEST_F(LayerBuildDialogs, RowsMovedBackAndAgainEndThePageInListOrder) {
    board({layer("A", 0), layer("B", 0), layer("C", 0), layer("D", 0)});
    layer_merge_edit edit(merge_links(), merge_mode::top_only);
    // The arguments are positions in the list, which holds 2, 3, 4, 5 at this point. Positions 2,
    // 0 and 1 are taken in ascending order and so give 2, 3, 4.
    edit.OnMoveToPage(7, {2, 0, 1});  // A, B, C in list order whatever the selection order
    EXPECT_EQ(edit.pages()[7].rows, (std::vector<int32_t>{2, 3, 4}));
    EXPECT_EQ(edit.list_rows(), (std::vector<int32_t>{5}));
    // The page holds 2, 3, 4, so positions 0 and 2 are layers 2 and 4. They go back to their
    // places by board index and not to the end of the list.
    edit.OnMoveBack(7, {0, 2});  // A and C
    EXPECT_EQ(edit.pages()[7].rows, (std::vector<int32_t>{3}));
    EXPECT_EQ(edit.list_rows(), (std::vector<int32_t>{2, 4, 5}));  // board order
    // The list is now 2, 4, 5, so positions 1 and 0 are layers 4 and 2. They are appended as 2, 4
    // after the 3 already on the page, since a page keeps the order of its moves and is not sorted
    // again.
    edit.OnMoveToPage(7, {1, 0});
    EXPECT_EQ(edit.pages()[7].rows, (std::vector<int32_t>{3, 2, 4}));
    EXPECT_EQ(edit.list_rows(), (std::vector<int32_t>{5}));
    // Out-of-range pages and rows change nothing.
    edit.OnMoveToPage(99, {0});
    edit.OnMoveBack(-1, {0});
    edit.OnMoveBack(7, {17});
    EXPECT_EQ(edit.pages()[7].rows, (std::vector<int32_t>{3, 2, 4}));
    edit.OnClearPages();
    EXPECT_TRUE(edit.pages()[7].rows.empty());
    EXPECT_EQ(edit.list_rows(), (std::vector<int32_t>{2, 3, 4, 5}));
}

TEST_F(LayerBuildDialogs, TheMergeDialogAsksBeforeDeletingUnplacedLayersAndLaysItselfOut) {
    board({layer("a.gtl", 11), layer("b.gtl", 11), layer("c.gbl", 21), layer("d.drl", 50)});
    merge_dlg dialog(merge_links(), {});
    // The property picks the mode and is set before show(), after which the edit and its tabs are
    // in place. 1 gives ten tabs and leaves bottom layers in the list; 2 gives fourteen.
    dialog.setProperty("merge_kind", 1);
    dialog.show();
    ASSERT_NE(dialog.edit(), nullptr);
    EXPECT_EQ(dialog.tabs().count(), 10);
    EXPECT_EQ(dialog.layer_list().topLevelItemCount(), 4);
    EXPECT_TRUE(dialog.item(merge_dlg::id_plus)->isHidden());
    click(dialog, merge_dlg::id_auto);
    EXPECT_EQ(dialog.pages()[0]->list().topLevelItemCount(), 2);
    // The first column counts from 1, so b.gtl at board index 3 is shown as 4.
    EXPECT_EQ(dialog.pages()[0]->list().topLevelItem(1)->text(0), QStringLiteral("4"));
    EXPECT_EQ(dialog.pages()[0]->list().topLevelItem(1)->text(1), QStringLiteral("b.gtl"));
    ASSERT_EQ(dialog.layer_list().topLevelItemCount(), 1);  // the bottom copper
    EXPECT_EQ(dialog.layer_list().topLevelItem(0)->text(1), QStringLiteral("c.gbl"));

    // The select list and "<<" put it on the current page.
    dialog.layer_list().topLevelItem(0)->setSelected(true);
    // The move goes to whichever tab is active, so the page is chosen before the button is
    // clicked.
    dialog.tabs().SetActivePage(6);
    click(dialog, merge_dlg::id_to_page);
    EXPECT_EQ(dialog.pages()[6]->list().topLevelItemCount(), 1);
    EXPECT_EQ(dialog.layer_list().topLevelItemCount(), 0);
    // Each button acts on the selected rows alone, so the row has to be selected again on the page
    // before it can be moved back.
    dialog.pages()[6]->list().topLevelItem(0)->setSelected(true);
    click(dialog, merge_dlg::id_back);
    EXPECT_EQ(dialog.layer_list().topLevelItemCount(), 1);

    // Remove the old layers with one left on no page: asked, No sends nothing.
    dialog.set_checked(merge_dlg::id_remove_old, true);
    // c.gbl is on no page and would be lost with the old layers. The message starts with the
    // number of such layers, here 1.
    boxes.expect(ui::id_no);
    click(dialog, 1);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("1 "))) << boxes.texts[0].toStdString();
    EXPECT_TRUE(calls.merges.empty());
    EXPECT_TRUE(dialog.isVisible());

    // The layout for a 700 px window.
    dialog.resize(700 - (dialog.frameGeometry().width() - dialog.width()), dialog.height());
    ASSERT_EQ(dialog.frameGeometry().width(), 700);
    const int h = dialog.layer_list().height();
    // Two panes of 320 with a gap of 60 between them make 700. The 40 pixel buttons are centred in
    // that gap, 10 pixels from each pane, which puts them at x = 330.
    EXPECT_EQ(dialog.tabs().geometry(), QRect(0, 0, 320, h));
    EXPECT_EQ(dialog.layer_list().geometry(), QRect(380, 0, 320, h));
    EXPECT_EQ(dialog.item(merge_dlg::id_to_page)->geometry(), QRect(330, 167, 40, 24));
    EXPECT_EQ(dialog.item(merge_dlg::id_back)->geometry(), QRect(330, 217, 40, 24));
    QWidget* page = dialog.tabs().current_page();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page, dialog.pages()[6]);
    // The list starts 25 pixels down the page and its height is reduced by the same amount, so it
    // ends at the page's bottom edge.
    EXPECT_EQ(dialog.pages()[6]->list().geometry(), QRect(3, 25, page->width(), page->height() - 25));
    dova::test::save_screenshot(dialog, "layer_merge");

    // Yes merges and hides.
    boxes.expect(ui::id_yes);
    click(dialog, 1);
    ASSERT_EQ(calls.merges.size(), 1u);
    EXPECT_EQ(calls.merges[0].remove_old, 1);
    EXPECT_EQ(calls.merges[0].records.size(), 10u);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(LayerBuildDialogs, AMergeOverChangedLayersRebuildsAndSendsNothing) {
    board({layer("a", 11), layer("b", 21)});
    merge_dlg dialog(merge_links(), {});
    dialog.setProperty("merge_kind", 2);
    dialog.show();
    EXPECT_EQ(dialog.tabs().count(), 14);
    click(dialog, merge_dlg::id_auto);
    // The pages now refer to a list of layers that no longer matches the board, and their indices
    // must not be sent.
    add_layer("late", 50);
    boxes.expect(ui::id_ok);
    click(dialog, 1);
    EXPECT_TRUE(calls.merges.empty());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.layer_list().topLevelItemCount(), 3);  // the current layers, pages empty
    EXPECT_EQ(dialog.pages()[0]->list().topLevelItemCount(), 0);
    // The rebuild emptied the pages, so they are filled again before the second OK. The late layer
    // is index 4 and lands on the drill page, which is also number 4.
    click(dialog, merge_dlg::id_auto);
    click(dialog, 1);
    ASSERT_EQ(calls.merges.size(), 1u);
    EXPECT_EQ(calls.merges[0].records[4].sources, (std::vector<int32_t>{4}));
}

// --- Go-to-XY ---

class GoToXY : public LayerBuildDialogs {
protected:
    // The callbacks that act write to one shared list of steps, so a test can check the order
    // between them. The work handle, the unit and the last point are supplied as functions and can
    // be asked for again at each use.
    goto_xy_links links(double unit = 1.0) {
        goto_xy_links l;
        l.core = &core;
        l.work = [this] { return static_cast<void*>(&work); };
        l.settings = &settings;
        l.unit_factor = [unit] { return unit; };
        l.last_point = [this] { return last; };
        l.set_last_point = [this](geo_point p) {
            steps.push_back("last");
            last = p;
        };
        l.move_cursor = [this](int32_t x, int32_t y) { steps.push_back("cursor " + std::to_string(x) + "," + std::to_string(y)); };
        l.redraw_board = [this] { steps.push_back("board"); };
        l.redraw_tools = [this] { steps.push_back("tools"); };
        l.sync_layers = [this] { steps.push_back("layers"); };
        l.mouse_move = [this](int32_t x, int32_t y, geo_point) { steps.push_back("move " + std::to_string(x) + "," + std::to_string(y)); };
        // Also keeps the board point of the release, so a test can count how many clicks the tool
        // was given.
        l.button_up = [this](int32_t x, int32_t y, geo_point p) {
            steps.push_back("up " + std::to_string(x) + "," + std::to_string(y));
            ups.push_back(p);
        };
        return l;
    }
    // Runs after the base constructor has reset the fake, so the view set here is kept. A pixel is
    // offset + inches / scale: x = 1.5 gives 10 + 150 = 160 and y = 2 gives 20 + 200 = 220.
    void SetUp() override {
        fake_view& v = fake.work(&work).view;
        v.scale = 0.01;  // 100 pixels an inch
        v.offset_x = 10;
        v.offset_y = 20;
    }
    using fake_view = dova::test::fake_view;

    geo_point last{};
    std::vector<std::string> steps;
    std::vector<geo_point> ups;
};

TEST_F(GoToXY, TypedPositionsMoveTheLastPointAsTheirModeSays) {
    // stored_x is the typed X in inches, not the place reached: two relative moves of 1 end at 2
    // but store 1.
    struct row {
        const char* name;
        bool relative;
        double unit;
        std::vector<std::pair<const char*, const char*>> typed;
        geo_point end;
        double stored_x;
    };
    // In the millimetre row 25.4 / 25.4 is 1 and the expression 2*25.4 is 50.8, which is 2 in.
    const row rows[] = {
        {"relative X = 1 twice moves 2 in", true, 1.0, {{"1", "0"}, {"1", "0"}}, {2, 0}, 1},
        {"absolute X = 1 twice stays at 1", false, 1.0, {{"1", "0"}, {"1", "0"}}, {1, 0}, 1},
        {"relative zero: the last point unchanged", true, 1.0, {{"0", "0"}}, {0, 0}, 0},
        {"mm: 25.4 is one inch", false, 25.4, {{"25.4", "2*25.4"}}, {1, 2}, 1},
        {"an expression", true, 1.0, {{"(1+2)/4", "-0.5"}}, {0.75, -0.5}, 0.75},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row starts from the origin, and the mode is set explicitly below because the
        // settings still hold the previous row's.
        last = {};
        ups.clear();
        goto_xy_edit edit(links(r.unit));
        if (r.relative) edit.OnRel();
        else edit.OnAbs();
        for (auto [x, y] : r.typed) {
            // Widens each char to one UTF-16 unit, which is right for the plain ASCII used in
            // these rows.
            edit.x_text = std::u16string(x, x + std::char_traits<char>::length(x));
            edit.y_text = std::u16string(y, y + std::char_traits<char>::length(y));
            EXPECT_TRUE(edit.OnGo().moved);
        }
        EXPECT_NEAR(last.x, r.end.x, 1e-12);
        EXPECT_NEAR(last.y, r.end.y, 1e-12);
        EXPECT_EQ(ups.size(), r.typed.size());  // the tool got each release
        EXPECT_NEAR(settings.GetDouble(goto_xy_keys::section, "goxx", -1), r.stored_x, 1e-12);
        // The key holds 1 for relative and 0 for absolute.
        EXPECT_EQ(settings.GetInt(goto_xy_keys::section, "ref_abs", -1), r.relative ? 1 : 0);
    }
}

TEST_F(GoToXY, GoCentresTheViewThenMovesTheCursorAndHandsTheToolAClick) {
    goto_xy_edit edit(links());
    edit.OnInit();
    EXPECT_EQ(edit.x_text, u"0.0000");
    edit.x_text = u"1.5";
    edit.y_text = u"2";
    fake.clear_log();
    ASSERT_TRUE(edit.OnGo().moved);
    ASSERT_EQ(fake.count_calls("_moveLPtoMiddle"), 1);
    // The last point starts at (0, 0), so the target is (1.5, 2) in either mode.
    EXPECT_EQ(fake.calls_named("_moveLPtoMiddle")[0], "_moveLPtoMiddle(ptr,1.5,2,1.5,2)");
    // 100 pixels an inch from (10, 20).
    EXPECT_EQ(steps, (std::vector<std::string>{"last", "cursor 160,220", "board", "tools", "layers", "move 160,220",
                                               "up 160,220"}));

    // A field that does not evaluate moves nothing.
    for (auto [x, y] : {std::pair{u"1/0", u"0"}, std::pair{u"0", u"abc"}, std::pair{u"1e999", u"0"}}) {
        steps.clear();
        fake.clear_log();
        edit.x_text = x;
        edit.y_text = y;
        // Division by zero, a word and a number too large for a double are all refused, and the
        // outcome names the field at fault. Both fields are evaluated before anything moves, so a
        // bad Y does not let a good X through.
        const goto_outcome o = edit.OnGo();
        EXPECT_FALSE(o.moved);
        EXPECT_NE(o.bad, goto_field::none);
        EXPECT_TRUE(steps.empty());
        EXPECT_EQ(fake.count_calls("_moveLPtoMiddle"), 0);
    }
    EXPECT_EQ(last.x, 1.5);
}

TEST_F(GoToXY, TheBarKeepsItsTextsLatchesItsModeAndWalksItsFieldsByKeys) {
    // Written before the bar is made, so that it starts in relative mode.
    settings.WriteInt(goto_xy_keys::section, "ref_abs", 1);
    goto_dlg bar(links(), {});
    bar.show();
    // Qt gives keyboard focus to a widget only while its window is active, and the key presses
    // below depend on focus.
    QApplication::setActiveWindow(&bar);
    EXPECT_TRUE(bar.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(bar.item(goto_dlg::id_go)->isHidden());
    EXPECT_FALSE(bar.checked(goto_dlg::id_abs));
    EXPECT_TRUE(bar.checked(goto_dlg::id_rel));  // the stored relative mode
    EXPECT_EQ(bar.text(goto_dlg::id_x), QStringLiteral("0.0000"));

    auto* x = qobject_cast<QLineEdit*>(bar.item(goto_dlg::id_x));
    auto* y = qobject_cast<QLineEdit*>(bar.item(goto_dlg::id_y));
    x->setText(QStringLiteral("1"));
    x->setFocus();
    // Return in X does not go anywhere: it moves on to Y and selects the text there, ready to be
    // typed over.
    QTest::keyClick(x, Qt::Key_Return);
    EXPECT_EQ(bar.focusWidget(), y);
    EXPECT_EQ(y->selectedText(), QStringLiteral("0.0000"));
    EXPECT_TRUE(steps.empty());
    QTest::keyClick(y, Qt::Key_Return);
    EXPECT_EQ(last.x, 1.0);
    // Still relative with X = 1, so a second Return steps from 1 to 2.
    QTest::keyClick(y, Qt::Key_Return);
    EXPECT_EQ(last.x, 2.0);
    EXPECT_TRUE(bar.isVisible());
    // Escape closes an ordinary QDialog; the bar has to stay.
    QTest::keyClick(y, Qt::Key_Escape);
    EXPECT_TRUE(bar.isVisible());

    // Tab: Y, Abs, X.
    QTest::keyClick(y, Qt::Key_Tab);
    // The ring is X, Y, Abs and back to X, so Tab does not stop at Rel.
    EXPECT_EQ(bar.focusWidget(), bar.item(goto_dlg::id_abs));
    QTest::keyClick(bar.item(goto_dlg::id_abs), Qt::Key_Tab);
    EXPECT_EQ(bar.focusWidget(), x);
    QTest::keyClick(x, Qt::Key_Tab);
    EXPECT_EQ(bar.focusWidget(), y);

    // "1/0" marks X and goes nowhere.
    x->setText(QStringLiteral("1/0"));
    // Return is pressed in Y, but X is evaluated as well; the last point stays at 2 and the mark
    // goes on the field that failed.
    QTest::keyClick(y, Qt::Key_Return);
    EXPECT_EQ(last.x, 2.0);
    EXPECT_NE(number_field_mark(*x), 0);

    // Hidden and shown again, the texts stay.
    bar.hide();
    bar.show();
    EXPECT_EQ(bar.text(goto_dlg::id_x), QStringLiteral("1/0"));
    // Gives X a valid, non-zero text, so the 0.0000 found after the click can only come from the
    // change of mode.
    x->setText(QStringLiteral("3"));
    dova::test::save_screenshot(bar, "goto_xy_bar");

    // Abs latches and empties both fields.
    click(bar, goto_dlg::id_abs);
    EXPECT_TRUE(bar.checked(goto_dlg::id_abs));
    EXPECT_FALSE(bar.checked(goto_dlg::id_rel));
    EXPECT_EQ(bar.text(goto_dlg::id_x), QStringLiteral("0.0000"));
    EXPECT_EQ(bar.text(goto_dlg::id_y), QStringLiteral("0.0000"));
    EXPECT_EQ(settings.GetInt(goto_xy_keys::section, "ref_abs", -1), 0);
    click(bar, goto_dlg::id_abs);  // a second click keeps it latched
    EXPECT_TRUE(bar.checked(goto_dlg::id_abs));
    click(bar, goto_dlg::id_rel);
    EXPECT_TRUE(bar.checked(goto_dlg::id_rel));
    EXPECT_FALSE(bar.checked(goto_dlg::id_abs));
}

}  // namespace

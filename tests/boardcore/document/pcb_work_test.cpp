// The work object's layer list: pad layers, the layer limit, aperture
// tables, host colours, read parameters, the layers of a Gerber read,
// reordering, removing, emptying and extents.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/work/pcb_work.h"
#include "document/work/settings.h"
#include "scoped_setting.h"

using namespace dova::boardcore;
using dova::test::scoped_setting;

namespace {

// A detached document: these cases need no drawing.
std::unique_ptr<pcb_work> new_work() { return pcb_work::init_detached(); }

// Copies the names in list order, so one comparison checks both which layers exist and where each
// one stands.
std::vector<std::string> names_of(const pcb_work& w) {
    std::vector<std::string> out;
    for (const layer_ptr& l : w.layers) out.push_back(l->name);
    return out;
}

// Gives the layer one item so that it counts as holding some.
void put_item(gbr_layer& l) { l.first_sublayer().add_flash(10, 1, 0.0, 0.0, 0.0); }

// add_layer answers with the index where the requested layer ended up. In the main mode the two
// pad layers are put in front of the first layer, so "top" lands at 2; where none are added it
// lands at 0. Kinds 580 and 581 are the pad kinds themselves, and asking for one of them as the
// first layer adds nothing else.
TEST(WorkLayers, FirstLayerBringsThePadLayersOnlyInTheMainMode) {
    struct row {
        const char* name;
        int32_t mode;
        int32_t kind;
        int32_t index;
        std::vector<std::string> names;
        std::vector<uint32_t> kinds;
        std::vector<uint32_t> sub_kinds;
    } rows[] = {
        {"main mode, copper", app_mode_main, 11, 2, {"PADS", "ReadyPads", "top"}, {580, 581, 11}, {2, 1, 0}},
        {"placement export", app_mode_placement_export, 11, 0, {"top"}, {11}, {0}},
        {"main mode, a pads layer itself", app_mode_main, 580, 0, {"top"}, {580}, {0}},
        {"main mode, a ready-pads layer itself", app_mode_main, 581, 0, {"top"}, {581}, {0}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Set before the document is made, so that the document and its first layer both see the
        // row's mode.
        scoped_setting mode(app_mode, r.mode);
        auto w = new_work();
        EXPECT_EQ(w->add_layer("top", r.kind), r.index);
        EXPECT_EQ(names_of(*w), r.names);
        // The names check above does not end the test when it fails, so the loop is bounded by
        // both lists and cannot read past the shorter one.
        for (size_t i = 0; i < w->layers.size() && i < r.kinds.size(); ++i) {
            EXPECT_EQ(w->layers[i]->kind, r.kinds[i]) << i;
            EXPECT_EQ(w->layers[i]->sub_kind, r.sub_kinds[i]) << i;
        }
        // The field is a flag and not a count: it is 1 even where one call made three layers.
        EXPECT_EQ(w->modified, 1);
    }
}

// This test sets no mode of its own, so app_mode has to be app_mode_main on entry; in the
// placement export mode there would be no pad layers to name.
TEST(WorkLayers, PadLayerNamesComeFromTheSettings) {
    const std::string pads = pads_layer_name, ready = ready_pads_layer_name;
    pads_layer_name = "P2";
    ready_pads_layer_name = "R2";
    auto w = new_work();
    w->add_layer("top", 11);
    // The settings go back before the check. The layers still have to answer "P2" and "R2", which
    // shows that a layer keeps the name it was made with and does not follow a later change of the
    // setting.
    pads_layer_name = pads;
    ready_pads_layer_name = ready;
    EXPECT_EQ(names_of(*w), (std::vector<std::string>{"P2", "R2", "top"}));
}

TEST(WorkLayers, ListHoldsAtMost1024Layers) {
    // Without pad layers each call adds exactly one layer, so the returned index equals the loop
    // counter below.
    scoped_setting mode(app_mode, app_mode_placement_export);
    auto w = new_work();
    // Fills all places but one. ASSERT stops at the first wrong index instead of reporting about a
    // thousand of them.
    for (int i = 0; i < max_layers - 1; ++i) ASSERT_EQ(w->add_layer("l", 11), i);
    put_item(*w->layers.back());
    EXPECT_EQ(w->add_layer("last", 11), max_layers - 1);
    // Cleared so that the 1 checked after the refused call can only come from that call.
    w->modified = 0;
    EXPECT_EQ(w->add_layer("one too many", 11), -1);
    EXPECT_EQ(w->modified, 1) << "a refused layer still marks the document";
    EXPECT_EQ(w->layer_count(), max_layers);
    EXPECT_EQ(w->add_temp_layer(&w->shared_dcode_table), -1);
    // add_layer_sharing_dcodes reuses a last layer that holds no items and then needs no free
    // place. With an item in it the call has to add a layer, and so runs into the limit.
    put_item(*w->layers.back());
    EXPECT_EQ(w->add_layer_sharing_dcodes("read.gbr", 11), nullptr);
    EXPECT_EQ(w->layer_count(), max_layers);
}

// During a plug-in read every new layer points at the document's one shared table and no other
// table is made. In the other two states each layer gets a table of its own, held by the document
// in layer_dcode_tables in the same order as the layers.
TEST(WorkLayers, ApertureTableFollowsTheReaderState) {
    scoped_setting mode(app_mode, app_mode_placement_export);
    struct row {
        const char* name;
        int32_t state;
        bool shared;
    } rows[] = {
        {"no read", reader_idle, false},
        {"plug-in read", reader_plugin, true},
        {"Gerber read", reader_gerber, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        scoped_setting state(reader_state, r.state);
        auto w = new_work();
        w->add_layer("a", 11);
        w->add_layer("b", 11);
        const gbr_dcode_table* a = w->layers[0]->dcode_table;
        const gbr_dcode_table* b = w->layers[1]->dcode_table;
        if (r.shared) {
            EXPECT_EQ(a, &w->shared_dcode_table);
            EXPECT_EQ(b, &w->shared_dcode_table);
            EXPECT_TRUE(w->layer_dcode_tables.empty());
        } else {
            // ASSERT, since the next two lines index the list. The mode keeps pad layers out, so
            // two layers mean exactly two tables.
            ASSERT_EQ(w->layer_dcode_tables.size(), 2u);
            EXPECT_EQ(a, w->layer_dcode_tables[0].get());
            EXPECT_EQ(b, w->layer_dcode_tables[1].get());
        }
    }
}

// The table is indexed by the place in the layer list, pad layers included. They take 0 and 1
// here, so layer 5 is the fourth "l" layer, and the 52 calls make 54 layers, enough to reach index
// 50.
TEST(WorkLayers, HostColourTableGivesTheFirstFiftyLayersTheirColours) {
    scoped_setting mode(app_mode, app_mode_main);
    dova::env_color_table host{};
    host.entries[dova::env_layer_color_first + 5] = 0x123456;   // the sixth layer
    // A zero entry means no colour, not black: the layer keeps the one it got from the palette.
    host.entries[dova::env_layer_color_first + 6] = 0;          // the seventh: none
    // Filled on purpose: if the limit were one too high, layer 50 would take this colour and the
    // palette check below would fail.
    host.entries[dova::env_layer_color_first + 50] = 0x654321;  // past the table
    scoped_setting<const dova::env_color_table*> settings(host_settings, &host);
    auto w = new_work();
    for (int i = 0; i < 52; ++i) w->add_layer("l", 11);
    const auto& palette = layer_palette;
    // Tests only that the colour is somewhere in the palette, so the checks do not depend on which
    // entry a layer gets.
    auto from_palette = [&](uint32_t c) { return std::find(palette.begin(), palette.end(), c) != palette.end(); };
    EXPECT_EQ(w->layers[5]->colour, 0x123456u);
    EXPECT_EQ(w->layers[5]->colour2, 0x123456u);
    EXPECT_TRUE(from_palette(w->layers[6]->colour));
    EXPECT_TRUE(from_palette(w->layers[50]->colour)) << "layer 50 and later never take a table colour";

    // Without a host record, every layer keeps the palette colour.
    scoped_setting<const dova::env_color_table*> none(host_settings, nullptr);
    // The check needs layers added while the host record is null, hence a second document.
    auto plain = new_work();
    for (int i = 0; i < 6; ++i) plain->add_layer("l", 11);
    EXPECT_TRUE(from_palette(plain->layers[5]->colour));
}

// The parameters are taken only while a Gerber read runs and only for a kind in the accepted
// range: 11 and 50 are accepted, 10 and 61 are refused. In the main mode the two pad layers in
// front are left as they are.
TEST(WorkLayers, ReadParametersApplyToLayersOfAGerberRead) {
    scoped_setting kind(read_layer_kind, 50);
    scoped_setting colour(read_layer_colour, 0x00ABCDEF);
    // 7 and not 1, so that the check below shows the layer ends up with a plain 1 instead of the
    // raw setting.
    scoped_setting visible(read_layer_visible, 7);
    struct row {
        const char* name;
        int32_t mode;
        int32_t state;
        int32_t read_kind;
        // Which of the first three layers (index) take the parameters.
        std::vector<bool> applied;
    } rows[] = {
        {"main mode: after the pad layers", app_mode_main, reader_gerber, 50, {false, false, true}},
        {"placement export: from the first", app_mode_placement_export, reader_gerber, 50, {true, true, true}},
        {"no read running", app_mode_placement_export, reader_idle, 50, {false, false, false}},
        {"plug-in read", app_mode_placement_export, reader_plugin, 50, {false, false, false}},
        {"kind below the file kinds", app_mode_placement_export, reader_gerber, 10, {false, false, false}},
        {"kind above the file kinds", app_mode_placement_export, reader_gerber, 61, {false, false, false}},
        {"first file kind", app_mode_placement_export, reader_gerber, 11, {true, true, true}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        scoped_setting mode(app_mode, r.mode);
        scoped_setting state(reader_state, r.state);
        scoped_setting rk(read_layer_kind, r.read_kind);
        auto w = new_work();
        // Kind 20 differs from every read kind in the rows, so a kind that came from the read
        // parameters can be told from the one asked for. In the main mode this single call already
        // gives three layers; the other mode needs the two further calls.
        w->add_layer("a", 20);
        if (r.mode == app_mode_placement_export) {
            w->add_layer("b", 20);
            w->add_layer("c", 20);
        }
        ASSERT_EQ(w->layer_count(), 3);
        for (size_t i = 0; i < 3; ++i) {
            const gbr_layer& l = *w->layers[i];
            // The colour serves as the mark: a layer that took it must have taken kind, second
            // colour and visibility too.
            const bool applied = l.colour == 0x00ABCDEFu;
            EXPECT_EQ(applied, r.applied[i]) << i;
            if (!applied) continue;
            EXPECT_EQ(l.kind, static_cast<uint32_t>(r.read_kind)) << i;
            EXPECT_EQ(l.colour2, 0x00ABCDEFu) << i;
            EXPECT_EQ(l.visible, 1) << i;
        }
    }
}

// add_layer_sharing_dcodes goes one of three ways, depending on the list: with no layers it adds
// the first one, with items in the last layer it adds another, and with an empty last layer it
// renames that one. Each block below covers one way.
TEST(WorkLayers, GerberReadLayers) {
    scoped_setting mode(app_mode, app_mode_main);
    {
        SCOPED_TRACE("an empty list adds the file name part of the path");
        // Both kinds of path separator are cut at, and a bare file name passes unchanged.
        for (const char* path : {"C:\\boards\\top.gbr", "/home/u/top.gbr", "top.gbr"}) {
            auto w = new_work();
            gbr_sublayer* sub = w->add_layer_sharing_dcodes(path, 11);
            ASSERT_NE(sub, nullptr) << path;
            EXPECT_EQ(names_of(*w), (std::vector<std::string>{"PADS", "ReadyPads", "top.gbr"})) << path;
            EXPECT_EQ(sub, w->layers[2]->sublayers.back().get());
            // The sub-layer's name is the layer's name, already without its directory, followed by
            // "_+1".
            EXPECT_EQ(sub->name, "top.gbr_+1");
        }
    }
    {
        SCOPED_TRACE("a last layer holding items: a new layer on its table");
        auto w = new_work();
        w->add_layer("first", 11);
        // Without this item the call below would rename "first" instead of adding a layer.
        put_item(*w->layers.back());
        gbr_sublayer* sub = w->add_layer_sharing_dcodes("second", 50);
        ASSERT_NE(sub, nullptr);
        ASSERT_EQ(w->layer_count(), 4);
        EXPECT_EQ(w->layers[3]->name, "second");
        EXPECT_EQ(w->layers[3]->kind, 50u);
        EXPECT_EQ(w->layers[3]->dcode_table, w->layers[2]->dcode_table);
        EXPECT_EQ(sub->name, "second_+1");
        EXPECT_EQ(sub->dcode_table, w->layers[2]->dcode_table);
        // Three tables for four layers: one for each pad layer and one for "first", which "second"
        // uses as well.
        EXPECT_EQ(w->layer_dcode_tables.size(), 3u) << "no table of its own";
    }
    {
        SCOPED_TRACE("an empty last layer takes the name");
        auto w = new_work();
        w->add_layer("first", 11);
        gbr_sublayer* sub = w->add_layer_sharing_dcodes("renamed", 11);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(w->layer_count(), 3);
        EXPECT_EQ(w->layers[2]->name, "renamed");
        ASSERT_EQ(w->layers[2]->sublayers.size(), 1u);
        // The sub-layer that was there is handed back with its empty name; only the layer is
        // renamed.
        EXPECT_EQ(sub, w->layers[2]->sublayers[0].get());
        EXPECT_EQ(sub->name, "");
        // Its existing first sub-layer is the one returned.
        EXPECT_EQ(w->add_layer_sharing_dcodes("again", 11), sub);
        // Repeated calls do not pile up sub-layers as long as nothing is drawn in between.
        EXPECT_EQ(w->layers[2]->sublayers.size(), 1u);
    }
}

TEST(WorkLayers, TempLayerLeavesTheModifiedFlag) {
    auto w = new_work();
    gbr_dcode_table table;
    EXPECT_EQ(w->add_temp_layer(&table), 0);
    EXPECT_EQ(w->modified, 0);
    EXPECT_EQ(w->layers[0]->name, "tmp");
    EXPECT_EQ(w->layers[0]->kind, layer_kind_net_objects);
    // The layer points at the caller's table itself, not at a copy.
    EXPECT_EQ(w->layers[0]->dcode_table, &table);
}

// The numbers count from 1, and entry i names the old place of the layer that moves to place i:
// {3, 1, 2} on a, b, c gives c, a, b. An order such as {2, 2, 1} has the right length and range
// but would list b twice and lose c, so it is refused.
TEST(WorkLayers, ReorderTakesOnlyAPermutation) {
    scoped_setting mode(app_mode, app_mode_placement_export);
    struct row {
        const char* name;
        std::vector<int32_t> order;
        bool taken;
        std::vector<std::string> result;
    } rows[] = {
        {"permutation", {3, 1, 2}, true, {"c", "a", "b"}},
        {"identity", {1, 2, 3}, true, {"a", "b", "c"}},
        {"repeated number", {2, 2, 1}, false, {"a", "b", "c"}},
        {"zero", {1, 2, 0}, false, {"a", "b", "c"}},
        {"beyond the count", {1, 2, 4}, false, {"a", "b", "c"}},
        {"negative", {-1, 2, 3}, false, {"a", "b", "c"}},
        {"too short", {2, 1}, false, {"a", "b", "c"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        auto w = new_work();
        for (const char* n : {"a", "b", "c"}) w->add_layer(n, 11);
        // Holds the layer pointers, so the comparison below is by identity: rebuilt layers with
        // the same names would fail it.
        const std::vector<layer_ptr> before = w->layers;
        EXPECT_EQ(w->reorder_layers(r.order), r.taken);
        EXPECT_EQ(names_of(*w), r.result);
        if (!r.taken) {
            EXPECT_EQ(w->layers, before) << "the very same layers";
        }
    }
}

TEST(WorkLayers, RemoveResetsTheHistoryWhateverTheIndex) {
    scoped_setting mode(app_mode, app_mode_placement_export);
    auto w = pcb_work::init_detached();
    for (const char* n : {"a", "b", "c"}) w->add_layer(n, 11);
    for (const int32_t bad : {-1, 3, 99}) {
        // A step is opened in each pass, so that the zero count below is the work of remove_layer,
        // even when it removes nothing.
        w->history.begin_step();
        w->remove_layer(bad);
        EXPECT_EQ(w->history.step_count(), 0u) << bad;
        EXPECT_EQ(w->layer_count(), 3) << bad;
    }
    // This index counts from 0, unlike the numbers of reorder_layers, so 1 takes out "b".
    w->remove_layer(1);
    EXPECT_EQ(names_of(*w), (std::vector<std::string>{"a", "c"}));
}

TEST(WorkLayers, CurrentLayerIsStoredAsGivenAndNamesNoneOutsideTheList) {
    scoped_setting mode(app_mode, app_mode_placement_export);
    auto w = new_work();
    w->add_layer("a", 11);
    // The field takes any value unchecked; the range test is in current_layer, so its callers must
    // expect null.
    w->cur_layer = 99;
    EXPECT_EQ(w->current_layer(), nullptr);
    w->cur_layer = 0;
    EXPECT_EQ(w->current_layer(), w->layers[0].get());
    EXPECT_EQ(w->layer(-1), nullptr);
}

TEST(WorkLayers, FindsLayersOfAKindInListOrder) {
    scoped_setting mode(app_mode, app_mode_placement_export);
    auto w = new_work();
    for (int32_t k : {11, 50, 11, 73}) w->add_layer("l", k);
    // The entry already there must survive: results are appended, so a caller who wants only the
    // new ones passes an empty list.
    std::vector<int32_t> found{-5};
    w->find_layers_of_kind(11, found);
    EXPECT_EQ(found, (std::vector<int32_t>{-5, 0, 2}));
}

TEST(Work, ClearEmptiesStepsLayersAndTablesAndMarksModified) {
    scoped_setting mode(app_mode, app_mode_main);
    // A document of the screen: its history marks it modified.
    auto w = std::make_unique<pcb_work>(8, 8);
    for (const char* step : {"pcb", "panel", "array"}) {
        pcb_step s;
        s.name = step;
        s.layers.push_back(std::make_shared<gbr_layer>("x", &w->shared_dcode_table));
        w->steps.push_back(std::move(s));
    }
    w->cur_step = 2;
    w->add_layer("top", 11);
    put_item(*w->layers.back());
    w->packages.add_package("pkg");
    // The part is built from package 0, so the package has to be added first.
    w->parts.emplace_back("U1", 0.0, 0.0, 0.0, w->packages.at(0), 0);
    w->selected_parts.push_back(0);
    test_point_record tp;
    tp.selected = 1;
    w->test_point_records.push_back(tp);
    w->add_test_points(std::vector<reader_test_point>(2));
    w->cur_layer = 2;
    w->last_read_path = "/boards";
    w->history.begin_step();
    // Reset last, because the setup above may mark the document too; the 1 checked later has to
    // come from clear.
    w->modified = 0;

    w->clear();
    EXPECT_EQ(w->cur_step, 0);
    EXPECT_TRUE(w->steps.empty());
    EXPECT_TRUE(w->layers.empty());
    EXPECT_TRUE(w->layer_dcode_tables.empty());
    EXPECT_TRUE(w->packages.packages.empty());
    EXPECT_TRUE(w->parts.empty());
    EXPECT_TRUE(w->selected_parts.empty());
    EXPECT_TRUE(w->test_points.empty());
    ASSERT_EQ(w->test_point_records.size(), 1u) << "the records stay";
    EXPECT_EQ(w->test_point_records[0].selected, 0);
    EXPECT_EQ(w->history.step_count(), 0u);
    EXPECT_EQ(w->modified, 1);
    // The current index is left alone although the list is now empty, so it names no layer until
    // layers are added again.
    EXPECT_EQ(w->cur_layer, 2);
    EXPECT_EQ(w->last_read_path, "/boards");
    // The document takes layers again after being emptied.
    EXPECT_EQ(w->add_layer("top", 11), 2);
}

TEST(Work, ExtentsCountOnlyVisibleLayers) {
    scoped_setting mode(app_mode, app_mode_placement_export);
    auto w = new_work();
    for (const char* n : {"a", "b", "c"}) w->add_layer(n, 11);
    // The expected numbers below are just the end points of the lines: no pen width enters the
    // bounds.
    w->layers[0]->first_sublayer().add_line(0, 1, {0, 0}, {1, 1});
    w->layers[1]->first_sublayer().add_line(0, 1, {2, -1}, {3, 0});
    w->layers[2]->first_sublayer().add_line(0, 1, {-5, -5}, {-4, -4});
    auto same = [](const geo_rect& a, const geo_rect& b) {
        return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
    };
    w->layers[2]->visible = 0;
    // The union of a, (0, 0) to (1, 1), and b, (2, -1) to (3, 0), is (0, -1) to (3, 1). If the
    // hidden c counted, x1 would be -5.
    const geo_rect ab = w->get_extents();
    EXPECT_DOUBLE_EQ(ab.x1, 0.0);
    EXPECT_DOUBLE_EQ(ab.y1, -1.0);
    EXPECT_DOUBLE_EQ(ab.x2, 3.0);
    EXPECT_DOUBLE_EQ(ab.y2, 1.0);
    EXPECT_TRUE(same(w->get_visible_extents(), ab));
    EXPECT_DOUBLE_EQ(w->compute_extents().x1, -5.0) << "hidden layers count here";
    // The ends may come in falling order. Of layers 1 to 5 only 1 and 2 exist, and 2 is hidden, so
    // b alone gives the x1 of 2.
    EXPECT_DOUBLE_EQ(w->get_range_extents(5, 1).x1, 2.0) << "from layer 1 up, past the end skipped";
    EXPECT_TRUE(same(w->get_range_extents(-3, 0), w->layers[0]->get_bounds()));
    for (const layer_ptr& l : w->layers) l->visible = 0;
    // With nothing visible the answer is the special empty rectangle, which callers can compare
    // against.
    EXPECT_TRUE(same(w->get_extents(), geo_rect_empty));
    EXPECT_TRUE(same(w->get_range_extents(0, 2), geo_rect_empty));
}

}  // namespace

// Every change of a board's items is one undo step: each named action,
// through the flat shells, changes the board's project bytes, adds one
// step, and undo gives back the bytes before it, redo the bytes after it,
// with every cache following. Then the refusals: values that are not
// finite change nothing, and a project with one NaN coordinate is refused
// with the open document as it was.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "common/aperture_pick_record.h"
#include "document/exports/naming_exports.h"
#include "edit_check.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_trace.h"
#include "selection_fixture.h"

using namespace dova::boardcore;
using dova::test::add_round;
using dova::test::broken_invariant;
using dova::test::host_document;
using dova::test::new_layer;
using dova::test::project_bytes;
using dova::test::stale_cache;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr int32_t code_move = 1001, code_copy = 1002, code_rotate = 1003, code_mirror = 1004;
constexpr int32_t code_copy_to_layer = 1005, code_move_to_layer = 1006, code_delete = 101;
constexpr int32_t mode_no_layer_row = 9;  // layer index -1 + 10
constexpr int32_t kind_track = 5;

// Layers 2 "a" (round and rectangular flashes, a track), 3 "b" (one flash),
// 4 "c" (empty) and 5 "shared" (a flash on a's table), on one document;
// layers 0 and 1 are the pad layers an empty document brings.
struct small_board {
    small_board() {
        app_mode = app_mode_main;
        gbr_layer& a = new_layer(*doc, "a");
        add_round(a, {0.2, 0.2}, 0.05);
        add_round(a, {0.6, 0.3}, 0.08);
        const int32_t rect = a.dcode_table->find_or_make_rect(0.1, 0.04)->number();
        a.first_sublayer().add_flash(rect, polarity_dark, 1.0, 0.5, 0.0);
        a.first_sublayer().add_line(rect, polarity_dark, {0.1, 0.9}, {1.2, 0.9});
        add_round(new_layer(*doc, "b"), {2.0, 2.0}, 0.07);
        new_layer(*doc, "c");
        // Layer 5 shares layer a's table: a change of a's first aperture
        // must give this flash its box again too.
        doc->layers.push_back(std::make_shared<gbr_layer>("shared", a.dcode_table));
        const int32_t first = a.dcode_table->apertures().at(0)->number();
        doc->layers.back()->first_sublayer().add_flash(first, polarity_dark, 3.0, 0.5, 0.0);
    }
    void select_layer_a() { _EDIT_sellectLayObjectAll(doc.handle, 2); }
    gbr_item* first_flash_of_a() const { return doc->layers[2]->sublayers[0]->items[0].get(); }
    void sellec_do(int32_t code, double x, double y, double value = 0.0) {
        const double v[2] = {x, y};
        _EDIT_sellecDO(doc.handle, code, v, value);
    }
    host_document doc;
};


TEST(EditSteps, EachActionIsOneStepThatUndoAndRedoTakeBackExactly) {
    struct row {
        const char* name;
        std::function<void(small_board&)> prepare;
        std::function<void(small_board&)> act;
    };
    const auto nothing = [](small_board&) {};
    const auto select_a = [](small_board& t) { t.select_layer_a(); };
    const row rows[] = {
        {"round flash adder", nothing,
         [](small_board& t) {
             const double g[] = {0.5, 1.5, 0.03, 0, 0};
             _EDIT_add(t.doc.handle, 2, 0, g, 0, 3);
         }},
        {"rectangular flash adder", nothing,
         [](small_board& t) {
             const double g[] = {0.1, 1.1, 0.3, 1.2, 0};
             _EDIT_add(t.doc.handle, 3, 0, g, 0, 2);
         }},
        {"oblong flash adder", nothing,
         [](small_board& t) {
             const double g[] = {0.1, 1.1, 0.5, 1.2, 0};
             _EDIT_add(t.doc.handle, 2, 0, g, 0, 4);
         }},
        {"line adder", nothing,
         [](small_board& t) {
             const double g[] = {0.1, 1.1, 0.5, 1.6, 0.01};
             _EDIT_add(t.doc.handle, 4, 0, g, 0, 5);
         }},
        {"move", select_a, [](small_board& t) { t.sellec_do(code_move, 0.1, -0.3); }},
        {"copy", select_a, [](small_board& t) { t.sellec_do(code_copy, 0.5, 0.5); }},
        {"rotate", select_a, [](small_board& t) { t.sellec_do(code_rotate, 0.3, 0.3, 30.0); }},
        {"mirror", select_a, [](small_board& t) { t.sellec_do(code_mirror, 0.7, 0.4, -1.0); }},
        {"copy to layer (50006)", select_a, [](small_board& t) { t.sellec_do(code_copy_to_layer, 3, 0); }},
        {"move to layer (50007)", select_a, [](small_board& t) { t.sellec_do(code_move_to_layer, 4, 0); }},
        {"delete", select_a, [](small_board& t) { t.sellec_do(code_delete, 0, 0); }},
        {"pad shape change (_selectedEditCodeOne)", nothing,
         [](small_board& t) {
             aperture_pick_record r;
             r.flash = t.first_flash_of_a();
             r.kind = aperture_pick_rectangle;
             r.size1 = 0.09;
             r.size2 = 0.03;
             EXPECT_GT(_selectedEditCodeOne(t.doc.handle, &r), 0);
         }},
        {"last items to a pad (_change_last_itms_to_a_pad)", nothing,
         [](small_board& t) {
             int32_t k1 = -1, k2 = -1;
             _change_last_itms_to_a_pad(t.doc.handle, 2, 2, "dflg:Dpad", &k1, &k2);
         }},
        {"label of the last flash (_change_last_itms_to_a_pad -1)", nothing,
         [](small_board& t) {
             int32_t k1 = 0, k2 = 0;
             _change_last_itms_to_a_pad(t.doc.handle, 3, -1, "dflg:Dlabel", &k1, &k2);
         }},
        {"display shape of a flagged flash (_set_dis_flgs)",
         [](small_board& t) {
             // A flagged flash, then a track after it: the track becomes
             // part of the flash's aperture.
             int32_t k1 = 0, k2 = 0;
             _change_last_itms_to_a_pad(t.doc.handle, 3, -1, "dflg:Dold", &k1, &k2);
             const double g[] = {1.9, 2.1, 2.2, 2.1, 0.01};
             _EDIT_add(t.doc.handle, 3, 0, g, 0, 5);
             const char** list = nullptr;
             ASSERT_EQ(_get_dis_flgs(t.doc.handle, 3, &list, nullptr), 1);
         },
         [](small_board& t) { EXPECT_EQ(_set_dis_flgs(t.doc.handle, 0, "dflg:Dnew", 0, 1, 1), 1); }},
        {"aperture view change (_dcodeViewModify)", nothing,
         [](small_board& t) { _dcodeViewModify(t.doc.handle, 0, 2, 0.2, 0.1, 2); }},
        {"a layer removed by the user (_removeLayerStep)", nothing,
         [](small_board& t) { EXPECT_EQ(_removeLayerStep(t.doc.handle, 2), 1); }},
        {"drawn shape with no layer row: the current layer", [](small_board& t) { _setCurLayer(t.doc.handle, 4); },
         [](small_board& t) {
             const std::array<geo_point, 3> p{{{0.0, 3.0}, {1.0, 3.0}, {0.01, 0.0}}};
             _EDIT_bmp_gbr_add(t.doc.handle, mode_no_layer_row, p.data(), 3, kind_track, 1);
             EXPECT_EQ(t.doc->layers[4]->item_count(), 1);
         }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        small_board b;
        pcb_work& w = *b.doc;
        r.prepare(b);
        const std::string before = project_bytes(w);
        const size_t steps = w.history.step_count();
        ASSERT_FALSE(before.empty());
        r.act(b);
        const std::string after = project_bytes(w);
        EXPECT_NE(after, before) << "the action changed nothing";
        EXPECT_EQ(w.history.step_count(), steps + 1);
        EXPECT_EQ(stale_cache(w), "");
        EXPECT_EQ(broken_invariant(b.doc.handle), "");
        _EDIT_UNDO(b.doc.handle);
        EXPECT_TRUE(project_bytes(w) == before) << "undo left the board changed";
        EXPECT_EQ(stale_cache(w), "");
        _EDIT_REDO(b.doc.handle);
        EXPECT_TRUE(project_bytes(w) == after) << "redo made another board";
        EXPECT_EQ(stale_cache(w), "");
        EXPECT_EQ(broken_invariant(b.doc.handle), "");
    }
}

// Undo of a removal puts back the very layer at its place; a removal of no
// layer keeps the history, and the steps before a removal still undo.
TEST(EditSteps, ALayerRemovalIsOneStepAmongTheOthers) {
    small_board b;
    const double circle[] = {2.5, 2.5, 0.1};
    _EDIT_add(b.doc.handle, 3, 0, circle, 0, 3);
    ASSERT_EQ(b.doc->layers[3]->item_count(), 2);
    const gbr_layer* layer_b = b.doc->layers[3].get();
    EXPECT_EQ(_removeLayerStep(b.doc.handle, 99), 0);
    EXPECT_EQ(b.doc->history.step_count(), 1u);
    ASSERT_EQ(_removeLayerStep(b.doc.handle, 3), 1);
    EXPECT_EQ(b.doc->layers[3]->name, "c");
    _EDIT_UNDO(b.doc.handle);
    ASSERT_EQ(b.doc->layers[3].get(), layer_b);
    EXPECT_EQ(layer_b->item_count(), 2);
    _EDIT_UNDO(b.doc.handle);
    EXPECT_EQ(layer_b->item_count(), 1);
    EXPECT_EQ(b.doc->layers.size(), 6u);
}

TEST(EditSteps, ValuesThatAreNotFiniteAreRefusedAndChangeNothing) {
    small_board b;
    host_document& doc = b.doc;
    struct row {
        const char* name;
        int32_t code;
        double x, y, value;
    };
    const row rows[] = {
        {"move by NaN", code_move, nan, 0.0, 0.0},
        {"move by infinity", code_move, 0.1, -inf, 0.0},
        {"copy by NaN", code_copy, nan, nan, 0.0},
        {"rotate by infinity", code_rotate, 0.0, 0.0, inf},
        {"rotate about NaN", code_rotate, nan, 0.0, 90.0},
        {"mirror about infinity", code_mirror, inf, 0.0, 1.0},
    };
    b.select_layer_a();
    const std::string before = project_bytes(*doc);
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const double v[2] = {r.x, r.y};
        EXPECT_FALSE(doc->edit_selection(r.code, v, r.value)) << "not refused";
        _EDIT_sellecDO(doc.handle, r.code, v, r.value);
        EXPECT_TRUE(project_bytes(*doc) == before);
        EXPECT_EQ(doc->history.step_count(), 0u);
    }
    // A finite move of the same selection is taken.
    const double v[2] = {0.1, 0.1};
    EXPECT_TRUE(doc->edit_selection(code_move, v, 0.0));
    EXPECT_FALSE(project_bytes(*doc) == before);
}

// One coordinate of a saved project made NaN: the read is refused with a
// message and the open document is as it was.
TEST(EditSteps, AProjectWithOneNaNCoordinateIsRefusedAndTheOpenBoardStays) {
    small_board b;
    host_document& doc = b.doc;
    constexpr double marked_x = 1.0;  // the rectangular flash of layer "a"
    std::string file = project_bytes(*doc);
    char pattern[sizeof(double)];
    std::memcpy(pattern, &marked_x, sizeof pattern);
    const size_t at = file.find(std::string(pattern, sizeof pattern));
    ASSERT_NE(at, std::string::npos);
    std::memcpy(file.data() + at, &nan, sizeof nan);

    host_document open;
    add_round(new_layer(*open, "kept"), {0.5, 0.5});
    open->parts.emplace_back("U1", 0.5, 0.5, 0.0, nullptr, 0);
    open->selected_parts = {0};
    const std::string kept = project_bytes(*open);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(read_project_image(*open, file, "nan.dova")) << "read as if sound";
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("project read failed: nan.dova"), std::string::npos) << said;
    EXPECT_TRUE(project_bytes(*open) == kept);
    EXPECT_EQ(open->layer_count(), 3);
    EXPECT_EQ(open->selected_parts, std::vector<int32_t>{0});

    // The same bytes with the coordinate back read whole.
    std::memcpy(file.data() + at, &marked_x, sizeof marked_x);
    host_document again;
    EXPECT_FALSE(read_project_image(*again, file, "sound.dova"));
    EXPECT_EQ(again->layer_count(), doc->layer_count());
}

}  // namespace

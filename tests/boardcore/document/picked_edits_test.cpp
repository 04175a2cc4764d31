// Character finding through the document, the snap to the nearest point,
// a picked flash given a standard aperture, the pad finder's selection
// operations, display flags, one drawn text and the smaller shells over the
// layers' own operations.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "document/bindings/boardpaint_binding.h"
#include "document/exports/naming_exports.h"
#include "document/parts/naming_state.h"
#include "document/bindings/polycalc_binding.h"
#include "model/gbr_item_flash.h"
#include "recording_boardpaint.h"
#include "selection_fixture.h"

using namespace dova::boardcore;
using dova::test::add_round;
using dova::test::host_document;
using dova::test::new_layer;
using dova::test::selected_count;

namespace {

// The layer kind under which the character finder's working layer is looked up. The helper below
// makes layers of kind 0 by default, so they do not count as one.
constexpr int32_t kind_characters = 8;

// The tests call the exported functions with doc.handle and look at the outcome through doc-> on
// the same document. The framework builds a new fixture for each test, so no layers carry over,
// but global settings do.
class PickedEdits : public ::testing::Test {
protected:
    // app_mode is global, so it is set again before each test instead of being relied on.
    void SetUp() override { app_mode = app_mode_main; }
    // A layer of the document and its index.
    int32_t layer_with(const char* name, int32_t kind = 0) {
        new_layer(*doc, name, kind);
        // Taking the last index relies on new_layer appending at the end of the list.
        return doc->layer_count() - 1;
    }
    host_document doc;
};

int32_t layers_of_kind(const pcb_work& w, uint32_t kind) {
    std::vector<int32_t> found;
    w.find_layers_of_kind(kind, found);
    return static_cast<int32_t>(found.size());
}

// --- Character finding.

TEST_F(PickedEdits, FindCharactersNeedsALayerOfSeveralShapes) {
    // Starts at a value that is no count, so that the 0 below shows the call wrote it.
    int32_t count = -1;
    EXPECT_EQ(_findChars(doc.handle, 7, 0.1, &count), nullptr) << "no such layer";
    EXPECT_EQ(count, 0);
    EXPECT_EQ(layers_of_kind(*doc, kind_characters), 0) << "nothing added for a bad index";

    // With a valid index the call gets further than before: the character layer is added although
    // a single shape is not enough for any hits. A null answer therefore does not mean that the
    // document is unchanged.
    const int32_t silk = layer_with("silk");
    add_round(*doc->layer(silk), {0, 0});
    count = -1;
    EXPECT_EQ(_findChars(doc.handle, silk, 0.1, &count), nullptr) << "one shape";
    EXPECT_EQ(count, 0);
    std::vector<int32_t> chars;
    doc->find_layers_of_kind(kind_characters, chars);
    ASSERT_EQ(chars.size(), 1u) << "the character layer is made first";
    const gbr_layer& work = *doc->layer(chars[0]);
    EXPECT_EQ(work.name, "get_X/Y");
    EXPECT_EQ(work.visible, 1);
    // This global keeps the index of the layer searched, not that of the character layer.
    EXPECT_EQ(char_finding_layer, silk);
    EXPECT_EQ(progress_callback.load(), &no_host_progress);
}

TEST_F(PickedEdits, FindCharactersSearchesTheLayersOutlineOnTheCharacterLayer) {
    // The search rests on this binding, so the test ends here if it fails.
    ASSERT_EQ(bind_polycalc(), 0);
    const int32_t silk = layer_with("silk");
    gbr_layer& l = *doc->layer(silk);
    // Two shapes alike and one other: two distinct shapes to name.
    add_round(l, {0, 0}, 0.05);
    add_round(l, {1, 0}, 0.05);
    add_round(l, {2, 0}, 0.08);
    int32_t count = 0;
    const char_hit_record* hits = _findChars(doc.handle, silk, 0.1, &count);
    ASSERT_NE(hits, nullptr);
    // Hits are counted by distinct shape and not by item: the two 0.05 flashes make one hit and
    // the 0.08 flash the other, so three items give 2.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(l.item_count(), 3) << "the searched layer keeps its items";
    // The second search finds the character layer there.
    EXPECT_NE(_findChars(doc.handle, silk, 0.1, &count), nullptr);
    EXPECT_EQ(layers_of_kind(*doc, kind_characters), 1);
}

// The third argument picks the operation, and the operation decides whether a character layer is
// made: -5 and -6 leave none, 3 makes one. Counting between the calls ties its creation to the
// last one.
TEST_F(PickedEdits, GlyphCodesNeedAValidIndexAndLearningACharacterLayer) {
    EXPECT_EQ(_findChars_set(doc.handle, 5, 0, nullptr), 0);
    EXPECT_EQ(layers_of_kind(*doc, kind_characters), 0);
    const int32_t silk = layer_with("silk");
    // Learning and adding glyphs never make the character layer.
    _findChars_set(doc.handle, silk, -5, nullptr);
    _findChars_set(doc.handle, silk, -6, "A");
    EXPECT_EQ(layers_of_kind(*doc, kind_characters), 0);
    // Showing the library does.
    _findChars_set(doc.handle, silk, 3, nullptr);
    EXPECT_EQ(layers_of_kind(*doc, kind_characters), 1);
}

// --- The snap.

TEST_F(PickedEdits, SnapFindsAVisibleLayersPointWithinTheRadiusOnly) {
    gbr_layer& l = *doc->layer(layer_with("pads"));
    add_round(l, {1.0, 1.0}, 0.1);
    // The size given to add_round is a diameter, so the rim crosses the x axis direction at 1.05:
    // the query is 0.01 from the centre and 0.04 from the rim. Both lie within the radius of 0.2,
    // so the nearer one has to win.
    const geo_point query{1.01, 1.0};  // nearer the centre than the rim
    geo_point out{};
    EXPECT_TRUE(_find_near_center_dova(doc.handle, &query, 0.2, &out));
    EXPECT_NEAR(out.x, 1.0, 1e-9);
    EXPECT_NEAR(out.y, 1.0, 1e-9);

    const geo_point far{5.0, 5.0};
    EXPECT_FALSE(_find_near_center_dova(doc.handle, &far, 0.2, &out)) << "nothing within the radius";
    // On a miss the query itself is written to the output, so a caller can use the point whether
    // or not it was snapped.
    EXPECT_EQ(out.x, far.x);
    EXPECT_EQ(out.y, far.y);

    l.visible = 0;
    EXPECT_FALSE(_find_near_center_dova(doc.handle, &query, 0.2, &out)) << "hidden layers take no part";
    // The output still held 5.0 from the call before, so this shows it is written afresh on each
    // miss.
    EXPECT_EQ(out.x, query.x);
}

// --- A picked flash's aperture.

TEST_F(PickedEdits, PickedFlashTakesAStandardApertureAndReusesAnEqualOne) {
    gbr_layer& l = *doc->layer(layer_with("pads"));
    gbr_item* first = add_round(l, {0, 0}, 0.3);
    gbr_item* second = add_round(l, {5, 0}, 0.3);
    struct row {
        const char* name;
        int32_t kind;
        double s1, s2;
        int32_t shape_type;
        geo_rect bounds;  // of the flash at the origin
    };
    // Kind 1 takes size1 as the diameter, so 0.2 reaches 0.1 to each side. Kinds 2 and 3 take
    // width and height; an oblong is a track along its longer side, so 2.0 by 1.0 and 1.0 by 2.0
    // must give bounds that are each other turned by a quarter.
    const row rows[] = {
        {"round", 1, 0.2, 0.0, SHAPE_CIRCLE, {-0.1, -0.1, 0.1, 0.1}},
        {"rectangle", 2, 0.4, 0.2, SHAPE_CENTER_RECT, {-0.2, -0.1, 0.2, 0.1}},
        {"oblong, long in x", 3, 2.0, 1.0, SHAPE_TRACK, {-1.0, -0.5, 1.0, 0.5}},
        {"oblong, long in y", 3, 1.0, 2.0, SHAPE_TRACK, {-0.5, -1.0, 0.5, 1.0}},
    };
    // The rows work on the same two flashes in turn, so each one also replaces the aperture given
    // by the row before.
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        aperture_pick_record rec;
        rec.flash = first;
        rec.kind = r.kind;
        rec.size1 = r.s1;
        rec.size2 = r.s2;
        rec.changed = 1;
        const int32_t number = _selectedEditCodeOne(doc.handle, &rec);
        // Gerber aperture numbers start at 10, and 0 is the answer for a refused request.
        ASSERT_GE(number, 10);
        EXPECT_EQ(rec.dcode, number);
        // Success clears the mark in the caller's record; a refusal leaves it set, as the next
        // test shows.
        EXPECT_EQ(rec.changed, 0);
        EXPECT_EQ(first->dcode_number, number);
        ASSERT_NE(first->dcode, nullptr);
        ASSERT_EQ(first->dcode->primitives().size(), 1u);
        EXPECT_EQ(first->dcode->primitives()[0].type(), r.shape_type);
        // The flash's stored bounds have to follow its new aperture, not only the aperture
        // pointer.
        EXPECT_NEAR(first->bounds.x1, r.bounds.x1, 1e-9);
        EXPECT_NEAR(first->bounds.y1, r.bounds.y1, 1e-9);
        EXPECT_NEAR(first->bounds.x2, r.bounds.x2, 1e-9);
        EXPECT_NEAR(first->bounds.y2, r.bounds.y2, 1e-9);

        // The same request for another flash finds the aperture just made.
        const int32_t apertures = l.dcode_table->apertures().size();
        // Only the flash in the record is replaced; kind and sizes stay. The record's changed mark
        // is 0 by now and the request is still carried out, so the mark is not a condition for it.
        rec.flash = second;
        EXPECT_EQ(_selectedEditCodeOne(doc.handle, &rec), number);
        EXPECT_EQ(second->dcode, first->dcode);
        EXPECT_EQ(l.dcode_table->apertures().size(), apertures);
    }
    EXPECT_EQ(doc->history.step_count(), 0u) << "not recorded";
}

TEST_F(PickedEdits, PickedApertureRefusesUnknownKindsAndForeignPointers) {
    gbr_layer& l = *doc->layer(layer_with("pads"));
    gbr_item* flash = add_round(l, {0, 0}, 0.3);
    const int32_t before = flash->dcode_number;
    // A real flash that was never added to a layer: a pointer to a proper object is not enough, it
    // has to belong to the document.
    gbr_item_flash stranger(polarity_dark, nullptr, 0, {0, 0}, 0.0);
    struct row {
        const char* name;
        void* target;
        int32_t kind;
        double s1, s2;
    };
    const row rows[] = {
        {"unknown kind", flash, 4, 1.0, 1.0},
        {"no size", flash, 1, 0.0, 0.0},
        {"not a number", flash, 2, std::nan(""), 1.0},
        {"a flash of no layer", &stranger, 1, 1.0, 1.0},
        {"no flash", nullptr, 1, 1.0, 1.0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        aperture_pick_record rec;
        rec.flash = r.target;
        rec.kind = r.kind;
        rec.size1 = r.s1;
        rec.size2 = r.s2;
        // No aperture has this number, so any write to the record during a refusal would show.
        rec.dcode = -7;
        rec.changed = 1;
        EXPECT_EQ(_selectedEditCodeOne(doc.handle, &rec), 0);
        EXPECT_EQ(rec.dcode, -7);
        EXPECT_EQ(rec.changed, 1);
        EXPECT_EQ(flash->dcode_number, before);
    }
    EXPECT_EQ(_selectedEditCodeOne(doc.handle, nullptr), 0);
}

// --- The pad finder's selection operations.

TEST_F(PickedEdits, FindPadsSelectionOperations) {
    gbr_layer& shown = *doc->layer(layer_with("shown"));
    gbr_layer& hidden = *doc->layer(layer_with("hidden"));
    const int32_t third = layer_with("third");
    gbr_item* a = add_round(shown, {0, 0});
    gbr_item* b = add_round(shown, {1, 0});
    gbr_item* h = add_round(hidden, {0, 0});
    add_round(*doc->layer(third), {0, 0});
    add_round(*doc->layer(third), {1, 0});
    hidden.visible = 0;
    // The selection is written straight into the sub-layers' lists, one item on a visible layer
    // and one on a hidden layer.
    shown.first_sublayer().selected.push_back(a);
    hidden.first_sublayer().selected.push_back(h);

    EXPECT_EQ(_get_findpads(doc.handle, -1, -2, 0, 0, 0, nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(a->polarity, polarity_clear);
    EXPECT_EQ(b->polarity, polarity_dark) << "only the selection";
    EXPECT_EQ(h->polarity, polarity_dark) << "hidden layers keep theirs";
    EXPECT_EQ(doc->history.step_count(), 0u);

    // Now both items of the shown layer are clear and its selection is empty, so the 2 below can
    // only come from the operation.
    b->polarity = polarity_clear;
    shown.first_sublayer().selected.clear();
    EXPECT_EQ(_get_findpads(doc.handle, -1, -3, 0, 0, 0, nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(selected_count(shown), 2) << "the clear items";
    // This is still h, selected at the start: the operation neither empties nor extends the
    // selection of a hidden layer.
    EXPECT_EQ(selected_count(hidden), 1) << "left alone";

    EXPECT_EQ(_get_findpads(doc.handle, -1, -4, third, 0, 0, nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(selected_count(*doc->layer(third)), 2);
    // A layer index that does not exist gives the same 0 as success, so the caller cannot tell
    // them apart.
    EXPECT_EQ(_get_findpads(doc.handle, -1, -4, 99, 0, 0, nullptr, nullptr, 0, 0), 0);

    // Pad finding itself changes nothing yet.
    const int32_t layers = doc->layer_count();
    EXPECT_EQ(_get_findpads(doc.handle, 1, 0, third, 0, 0, nullptr, nullptr, 0.01, 0.01), 0);
    EXPECT_EQ(doc->layer_count(), layers);
    EXPECT_EQ(a->polarity, polarity_clear);
}

// --- Display flags.

TEST_F(PickedEdits, DisplayFlagsListTheFlaggedFlashesAndGuardTheirEntries) {
    // The listing is remembered in globals between calls, so an earlier one has to be dropped
    // before the state without a listing can be tested.
    display_flag_layer = -1;  // no listing yet
    EXPECT_EQ(_set_dis_flgs(doc.handle, 0, "x", 0, 1, 0), 0);
    EXPECT_EQ(_get_dis_flg_shape(doc.handle, 0, nullptr, nullptr, nullptr, nullptr), 0);

    const int32_t index = layer_with("flags");
    gbr_layer& l = *doc->layer(index);
    auto* f1 = static_cast<gbr_item_flash*>(add_round(l, {0, 0}));
    auto* f2 = static_cast<gbr_item_flash*>(add_round(l, {1, 0}));
    auto* plain = static_cast<gbr_item_flash*>(add_round(l, {2, 0}));
    // The "dflg:" at the start of a label is what gets a flash listed; "R1" has none and is left
    // out.
    f1->set_label("dflg:D1 first");
    f2->set_label("dflg:D2 second");
    plain->set_label("R1");

    const char** list = nullptr;
    EXPECT_EQ(_get_dis_flgs(doc.handle, 99, &list, nullptr), 0);
    ASSERT_EQ(_get_dis_flgs(doc.handle, index, &list, nullptr), 2);
    ASSERT_NE(list, nullptr);
    // Each entry takes two places in the list: entry i has its flash at 2i and the label text at
    // 2i + 1. The answer of 2 counts entries, not pointers. The flash address is only typed as
    // text and must not be read as a string, hence the comparison as void pointers.
    EXPECT_EQ(static_cast<const void*>(list[0]), static_cast<const void*>(f1));
    EXPECT_STREQ(list[1], "dflg:D1 first");
    EXPECT_EQ(static_cast<const void*>(list[2]), static_cast<const void*>(f2));
    EXPECT_STREQ(list[3], "dflg:D2 second");

    // With an item: found and selected.
    EXPECT_EQ(_get_dis_flgs(doc.handle, index, nullptr, f2), 1);
    EXPECT_EQ(selected_count(l), 1);

    const void* first = nullptr;
    const void* second = nullptr;
    int32_t n1 = 0, n2 = 0;
    EXPECT_EQ(_get_dis_flg_shape(doc.handle, 1, &first, &n1, &second, &n2), 1);
    EXPECT_NE(first, nullptr);
    // Entries are numbered from 0, so with two listed 1 is the last good one.
    EXPECT_EQ(_get_dis_flg_shape(doc.handle, 2, &first, &n1, &second, &n2), 0) << "beyond the listing";
    EXPECT_EQ(_get_dis_flg_shape(doc.handle, -1, &first, &n1, &second, &n2), 0);

    // The last drawn item becomes the display shape of entry 0.
    l.first_sublayer().add_line(l.dcode_table->find_or_make_round(0.01)->number(), polarity_dark, {0, 0}, {0.2, 0});
    EXPECT_EQ(_set_dis_flgs(doc.handle, 0, "dflg:D1 moved", 0, 1, 1), 1);
    EXPECT_EQ(f1->label(), "dflg:D1 moved");
    EXPECT_EQ(_set_dis_flgs(doc.handle, 2, "x", 0, 1, 1), 0);

    // A listed flash that left the layer is never touched again.
    l.clear();
    // Entry 0 is still within the listing, but its flash is no longer on the layer, so both calls
    // answer 0 just as they do for a bad entry number.
    EXPECT_EQ(_get_dis_flg_shape(doc.handle, 0, &first, &n1, &second, &n2), 0);
    EXPECT_EQ(_set_dis_flgs(doc.handle, 0, "x", 0, 1, 1), 0);
}

// --- Drawing one text.

TEST_F(PickedEdits, DrawTextInCentreLinesAndColourZeroThenRestores) {
    dova::test::recording_boardpaint rec;
    boardpaint_table t = boardpaint_entries();
    // Gives the drawing a known current colour, so that the last recorded call can be checked for
    // restoring exactly that one.
    t.getC = [](boardpaint_api::draw_handle) noexcept -> uint32_t { return 0x123456; };
    const boardpaint_table earlier = install_boardpaint_entries(t);
    // The mode in force before the call, which has to be back at the end.
    rec.set_mode(DRAW_OUTLINE);
    doc->draw_obj = dova::test::recording_boardpaint::handle();
    const geo_point at{1.0, 2.0};
    _draw_text(doc.handle, "R12", 0.1, &at, 0.08, 90.0);
    // The handle and the entry table are put back before any check, since a failing ASSERT leaves
    // the test at once and would otherwise leave them in place for later tests.
    doc->draw_obj = nullptr;
    install_boardpaint_entries(earlier);

    std::vector<std::string> entries;
    for (const auto& c : rec.calls()) entries.push_back(c.entry);
    // The order matters: mode and colour must be set before the text is drawn and restored after
    // it. ASSERT also guards the five indexed reads below.
    ASSERT_EQ(entries, (std::vector<std::string>{"setDrawMode", "setC", "text_01_angleFirst", "setDrawMode", "setC"}));
    const auto& calls = rec.calls();
    EXPECT_EQ(calls[0].value, DRAW_CENTRELINE);
    EXPECT_EQ(calls[1].value, 0);
    EXPECT_EQ(calls[2].text, "R12");
    EXPECT_EQ(calls[2].text_rec.height, 0.1);
    EXPECT_EQ(calls[2].text_rec.char_width, 0.08);
    EXPECT_EQ(calls[2].angle, 90.0);
    EXPECT_EQ(calls[2].position.y, 2.0);
    EXPECT_EQ(calls[3].value, DRAW_OUTLINE);
    EXPECT_EQ(calls[4].value, 0x123456);
}

// --- The smaller shells.

TEST_F(PickedEdits, BigObjectCountsAnswerBadIndicesAsTheRowSays) {
    int32_t count = 5;
    double sum = 5.0;
    EXPECT_EQ(_get_bigobjs(doc.handle, -1, 0.0, 1.0, &count, &sum), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(sum, 0.0);
    count = 5;
    EXPECT_EQ(_get_bigobjs(doc.handle, 40, 0.0, 1.0, &count, &sum), doc->layer_count());
    EXPECT_EQ(count, 0);
    gbr_layer& l = *doc->layer(layer_with("pads"));
    add_round(l, {0, 0}, 0.2);
    add_round(l, {1, 0}, 2.0);  // beyond the size limit
    EXPECT_EQ(_get_bigobjs(doc.handle, doc->layer_count() - 1, 0.01, 1.0, &count, &sum), 1) << "one sub-layer";
    EXPECT_EQ(count, 1);
    // Only the 0.2 flash lies within the limits of 0.01 and 1.0. Its radius is 0.1, so its area is
    // pi times 0.01, about 0.0314.
    EXPECT_NEAR(sum, 3.14159265358979 * 0.01, 1e-6);
}

TEST_F(PickedEdits, LastItemsBecomeAPadOnTheLastSubLayer) {
    const int32_t index = layer_with("pads");
    gbr_layer& l = *doc->layer(index);
    int32_t k1 = -9, k2 = -9;
    _change_last_itms_to_a_pad(doc.handle, index, 1, "P", &k1, &k2);
    EXPECT_EQ(k1, -9) << "no sub-layer: nothing";
    // Makes a first sub-layer, so that the one named "last" is the second and the call has to
    // choose between them.
    l.first_sublayer();
    gbr_sublayer& last = l.add_sublayer("last");
    const int32_t pen = l.dcode_table->find_or_make_round(0.02)->number();
    last.add_line(pen, polarity_dark, {0, 0}, {1, 0});
    last.add_line(pen, polarity_dark, {1, 0}, {1, 1});
    _change_last_itms_to_a_pad(doc.handle, index, 2, "P", &k1, &k2);
    // The two lines are gone and a single flash labelled "P" stands in their place.
    ASSERT_EQ(last.count(), 1);
    EXPECT_EQ(last.items[0]->kind(), item_kind_flash);
    EXPECT_EQ(static_cast<gbr_item_flash&>(*last.items[0]).label(), "P");
    EXPECT_NE(k1, -9);
    _change_last_itms_to_a_pad(doc.handle, index, 1, "P", nullptr, nullptr);  // null outs are allowed
}

TEST_F(PickedEdits, ApertureViewsReportAndModifyTheLayersTable) {
    const int32_t index = layer_with("pads");
    gbr_layer& l = *doc->layer(index);
    add_round(l, {0, 0}, 0.2);
    // Static because the callback is a lambda without captures, which can still reach a static
    // local. Being static, it also has to be emptied before use.
    static std::vector<std::array<double, 3>> seen;  // kind, width, height
    seen.clear();
    const auto report = [](int32_t, const char*, int32_t kind, double w, double h) { seen.push_back({double(kind), w, h}); };
    _getDcodeViews(doc.handle, index, report);
    ASSERT_FALSE(seen.empty());
    // The place in the reported order is the number that _dcodeViewModify takes to find the
    // aperture.
    const int32_t last = static_cast<int32_t>(seen.size()) - 1;
    EXPECT_EQ(seen.back(), (std::array<double, 3>{1, 0.2, 0.2}));

    _dcodeViewModify(doc.handle, last, 2, 0.3, 0.1, index);
    // The flash sits at the origin, so the new width of 0.3 puts its right edge at 0.15; the old
    // diameter of 0.2 would leave it at 0.1.
    EXPECT_NEAR(l.sublayers[0]->items[0]->bounds.x2, 0.15, 1e-9) << "items take the new shape";
    seen.clear();
    _getDcodeViews(doc.handle, index, report);
    EXPECT_EQ(seen.back(), (std::array<double, 3>{2, 0.3, 0.1}));
    // For these two calls with an unknown layer there is no result to compare; they only have to
    // return.
    _getDcodeViews(doc.handle, 99, report);
    _dcodeViewModify(doc.handle, 0, 1, 1.0, 1.0, 99);
}

TEST_F(PickedEdits, TextLayerMadeOnceAndItsSubLayerNamed) {
    const char* name = _give_text_add_ontxtlay(doc.handle, "labels");
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "labels");
    EXPECT_EQ(layers_of_kind(*doc, 73), 1);
    EXPECT_STREQ(_give_text_add_ontxtlay(doc.handle, "other"), "other");
    // The second call found the layer of kind 73 made by the first and only used another sub-layer
    // name.
    EXPECT_EQ(layers_of_kind(*doc, 73), 1);
}

}  // namespace

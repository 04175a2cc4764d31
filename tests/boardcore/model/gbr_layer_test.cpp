// The layer object: its name rule, colour pick and sub-layers, the host's
// parameter record, bounds, drawing through a recording stand-in of
// boardpaint (temporary layer, placements), undo and redo of items, the
// error items of non-standard apertures and the plain outlines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "document/work/settings.h"
#include "model/gbr_dcode.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_layer.h"
#include "fake_outliner.h"
#include "recording_boardpaint.h"
#include "scoped_setting.h"

using namespace dova::boardcore;
using dova::test::recorded_call;
using dova::test::recording_boardpaint;
using dova::test::scoped_setting;

namespace {

// These numbers are the keys under which fill_table stores the apertures, so an item that names
// one needs the table filled first.
constexpr int32_t round_aperture = 10;
constexpr int32_t square_aperture = 11;
constexpr int32_t macro_aperture = 20;

// A round pen, a square pad and a two-primitive macro aperture.
void fill_table(gbr_dcode_table& t) {
    // An aperture is built between start and commit, with its primitives added in between. The
    // square's 0.2 by 0.2 is its full size about its centre, so a flash at x = 1 spans 0.9 to 1.1,
    // the figures the bounds checks rely on.
    t.start(round_aperture, "C");
    t.add_circle(1, 0, 0, 0.05);
    t.commit();
    t.start(square_aperture, "R");
    t.add_rect(1, 0, 0, 0.2, 0.2);
    t.commit();
    // With two primitives this aperture does not count as standard, while the one-circle pen does.
    // UndefinedApertureItems asserts both before it relies on them.
    t.start(macro_aperture, "M");
    t.add_circle(1, 0, 0, 0.1);
    t.add_rect(1, 0.1, 0, 0.05, 0.05);
    t.commit();
}

// Handed to the layer as its source of numbers, so that the colour pick can be predicted.
uint32_t fixed_number() { return 19; }  // palette entry 19 mod 16 = 3

// GoogleTest builds a new fixture for each test, so a mark or aperture changed in one table does
// not reach the next test. The table member exists before the constructor body fills it.
struct layer_fixture : ::testing::Test {
    layer_fixture() { fill_table(table); }
    gbr_dcode_table table;
};

// Keeps the order of the calls, which the checks on the first and last entry depend on.
std::vector<std::string> entries(const std::vector<recorded_call>& calls) {
    std::vector<std::string> out;
    for (const recorded_call& c : calls) out.push_back(c.entry);
    return out;
}

// The comparison yields 0 or 1, so adding it counts the matches.
size_t count_of(const std::vector<recorded_call>& calls, const std::string& entry) {
    size_t n = 0;
    for (const recorded_call& c : calls) n += c.entry == entry;
    return n;
}

// ---- name rule ----

TEST(LayerNameRule, CutsLongNamesBetweenCharacters) {
    // 124 bytes is the longest name that stays whole; one byte more and the cut applies.
    const std::string ascii124(124, 'a');
    // 118 + 3 + 4 = 125 bytes. The cut keeps the first 118 and the last 4, so "mid" falls out and
    // 122 bytes remain.
    std::string ascii125 = std::string(118, 'h') + "mid" + ".gbr";  // 125 bytes
    ascii125.insert(118, 0, 'x');
    ASSERT_EQ(ascii125.size(), 125u);
    // Byte 118 (index 117) is a lead byte whose trail is index 118: the
    // head keeps 117 bytes rather than split the character.
    std::string lead_at_118 = std::string(117, 'n') + "\xB2\xE2" + std::string(20, 'z') + ".drl";
    // The tail's first byte would be a trail byte: the tail starts after
    // that character (3 bytes), so the name never grows past the limit.
    std::string trail_in_tail = std::string(130, 'q') + "\xD6\xD0" + "abc";
    // Two rows end below 122 bytes because a two-byte character sits on a cut. In "lead byte" the
    // head shrinks to 117 and the result is 117 + 4 = 121. In "trail byte" the last four bytes are
    // D0 and "abc"; D0 belongs to the character before it, so the tail is "abc" and the result is
    // 118 + 3 = 121.
    struct row {
        const char* name;
        std::string in;
        std::string out;
    } rows[] = {
        {"124 ASCII bytes stay whole", ascii124, ascii124},
        {"125 ASCII bytes: head 118 and tail 4", ascii125, ascii125.substr(0, 118) + ascii125.substr(121)},
        {"lead byte at byte 118", lead_at_118, lead_at_118.substr(0, 117) + ".drl"},
        {"tail starting on a trail byte", trail_in_tail, std::string(118, 'q') + "abc"},
        {"short name", "top.gbr", "top.gbr"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(layer_name_cut(r.in), r.out);
        EXPECT_LE(layer_name_cut(r.in).size(), layer_name_max);
    }
    // A null source means "no new name": the target keeps its text and is not emptied.
    std::string target = "kept";
    layer_name_assign(target, nullptr);
    EXPECT_EQ(target, "kept");
    // Text taken from the target itself.
    target = std::string(200, 'w') + ".gbr";
    // The source pointer lies inside the target's own buffer, so the text has to be read before
    // that buffer is overwritten. 204 bytes become 118 + 4.
    layer_name_assign(target, target.c_str());
    EXPECT_EQ(target, std::string(118, 'w') + ".gbr");
}

// ---- construction and sub-layers ----

TEST_F(layer_fixture, NewLayerPicksOnePaletteColourAndNamesSublayers) {
    gbr_layer layer("top.gbr", &table, fixed_number);
    EXPECT_EQ(layer.colour, layer_palette[3]);
    EXPECT_EQ(layer.colour2, layer_palette[3]);
    EXPECT_EQ(layer.visible, 1);
    EXPECT_EQ(layer.editable, 1);
    EXPECT_EQ(layer.reserved_int, 1);
    // The full span 0 to 255 is the default, and also what set_params puts back in
    // ParameterRecordRoundTrip.
    EXPECT_EQ(layer.span_first, 0);
    EXPECT_EQ(layer.span_last, 255);
    // A new layer owns no sub-layer. first_sublayer makes one on demand and names it after the
    // layer with "_+1" added.
    EXPECT_TRUE(layer.sublayers.empty());
    EXPECT_EQ(layer.first_sublayer().name, "top.gbr_+1");
    EXPECT_EQ(layer.first_sublayer().dcode_table, &table);
    // The call to first_sublayer above has already made one, so this is the second.
    EXPECT_EQ(layer.add_sublayer("named").name, "named");
    EXPECT_EQ(layer.sublayers.size(), 2u);

    // A null name gives an empty one. Without a number source of its own the colour cannot be
    // foretold, so the checks ask just that it comes from the palette and that both colours agree.
    gbr_layer unnamed(nullptr, &table);
    EXPECT_EQ(unnamed.name, "");
    EXPECT_EQ(unnamed.first_sublayer().name, "_+1");
    EXPECT_NE(std::find(layer_palette.begin(), layer_palette.end(), unnamed.colour), layer_palette.end());
    EXPECT_EQ(unnamed.colour, unnamed.colour2);
}

TEST_F(layer_fixture, ClearKeepsTheLayerAndForgetHandsSublayersOver) {
    gbr_layer layer("l", &table);
    layer.first_sublayer().add_flash(square_aperture, polarity_dark, 0, 0, 0);
    layer.saved_words = {1, 2};
    layer.saved_ints = {1, 2};
    layer.kind = 11;
    // The sub-layers move out with their items: the flash is still in the returned list while the
    // layer is left with none.
    auto taken = layer.forget_sublayers();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0]->count(), 1);
    EXPECT_TRUE(layer.sublayers.empty());
    EXPECT_TRUE(layer.saved_words.empty());
    // Handing the list back gives clear something to remove. It drops the sub-layers but leaves
    // the layer's kind and name.
    layer.sublayers = std::move(taken);
    layer.clear();
    EXPECT_TRUE(layer.sublayers.empty());
    EXPECT_EQ(layer.kind, 11u);
    EXPECT_EQ(layer.name, "l");
}

// ---- parameters ----

TEST_F(layer_fixture, ParameterRecordRoundTrip) {
    // 154 bytes, so the constructor cuts the name to 118 + 4 = 122, by the same rule as
    // layer_name_cut.
    const std::string long_name = std::string(150, 'p') + ".gtl";
    gbr_layer layer(long_name.c_str(), &table);
    ASSERT_EQ(layer.name.size(), 122u);
    layer.add_sublayer("a").add_flash(square_aperture, polarity_dark, 0, 0, 0);
    layer.add_sublayer("b");
    gbr_sublayer& c = layer.add_sublayer("c");
    for (int i = 0; i < 5; ++i) c.add_flash(square_aperture, polarity_dark, i, 0, 0);
    // The layer has sub-layers by now, so first_sublayer returns "a" and makes no new one. The
    // item count is then 2 in "a", 0 in "b" and 5 in "c", 7 in all.
    layer.first_sublayer().add_flash(square_aperture, polarity_dark, 1, 1, 0);
    layer.reserved_int = 9;
    layer.span_first = 2;
    layer.span_last = 4;

    layer_para_ex r;
    // Both fields start with values the getter would not produce by chance, which shows that it
    // resets the first and leaves the second alone.
    r.host_cleared = 5;
    r.selected_count = 33;
    layer.get_params(r);
    EXPECT_EQ(r.item_count, 7);
    EXPECT_EQ(r.host_cleared, 0);
    EXPECT_EQ(r.selected_count, 33) << "host field untouched";
    EXPECT_EQ(r.span_first, 2);
    EXPECT_EQ(r.reserved_int, 9);
    EXPECT_EQ(r.visible, 1);
    // Both sides are character pointers, so this compares addresses: the record borrows the
    // layer's own text and holds no copy.
    EXPECT_EQ(r.name, layer.name.c_str());

    // Passed back as the getter filled it, with a span of 3..7 and other
    // values changed.
    const char* name_buffer = layer.name.c_str();
    // The changed values test how the setter treats each field. The span comes back as 0 to 255,
    // visible 7 becomes 1, colour and kind are taken as given, and reserved_int goes the other
    // way, from the layer into the record.
    r.span_first = 3;
    r.span_last = 7;
    r.visible = 7;
    r.colour = 0x123456;
    r.kind = 50;
    r.reserved_int = 0;
    r.editable = 0;
    // r.name still points into layer.name here, so the setter is given its own buffer as the
    // source. The name is already 122 bytes long and must come out unchanged.
    layer.set_params(r);
    EXPECT_EQ(layer.name, std::string(118, 'p') + ".gtl");
    EXPECT_EQ(layer.name.c_str(), name_buffer) << "the buffer stays put";
    EXPECT_EQ(layer.span_first, 0);
    EXPECT_EQ(layer.span_last, 255);
    EXPECT_EQ(layer.visible, 1);
    EXPECT_EQ(layer.colour, 0x123456u);
    EXPECT_EQ(layer.kind, 50u);
    EXPECT_EQ(layer.editable, 1) << "the host sets it elsewhere";
    EXPECT_EQ(layer.reserved_int, 9);
    EXPECT_EQ(r.reserved_int, 9) << "written back into the record";

    // New texts; a null pointer keeps what is there.
    const std::string other = std::string(130, 'o') + ".gbo";
    r.name = other.c_str();
    r.label = "second";
    layer.set_params(r);
    EXPECT_EQ(layer.name, std::string(118, 'o') + ".gbo");
    EXPECT_EQ(layer.label, "second");
    r.name = nullptr;
    r.label = nullptr;
    r.visible = 0;
    layer.set_params(r);
    EXPECT_EQ(layer.name, std::string(118, 'o') + ".gbo");
    EXPECT_EQ(layer.label, "second");
    EXPECT_EQ(layer.visible, 0);

    // The record is reused on purpose: its item count must be overwritten with 0 and not keep the
    // earlier 7.
    gbr_layer empty("e", &table);
    empty.get_params(r);
    EXPECT_EQ(r.item_count, 0);
}

// ---- bounds ----

TEST_F(layer_fixture, BoundsOfVisibleAndInvisibleLayers) {
    gbr_layer layer("b", &table);
    // With no items the bounds are the empty rectangle, not a box around the origin.
    EXPECT_EQ(layer.get_bounds().x1, geo_rect_empty.x1);
    layer.first_sublayer().add_flash(square_aperture, polarity_dark, 1, 1, 0);
    layer.add_sublayer("s").add_flash(square_aperture, polarity_dark, 3, 2, 0);
    // The squares cover 0.9 to 1.1 in both directions, and 2.9 to 3.1 by 1.9 to 2.1. Together that
    // is (0.9, 0.9) to (3.1, 2.1).
    const geo_rect b = layer.get_bounds();
    EXPECT_NEAR(b.x1, 0.9, 1e-9);
    EXPECT_NEAR(b.y1, 0.9, 1e-9);
    EXPECT_NEAR(b.x2, 3.1, 1e-9);
    EXPECT_NEAR(b.y2, 2.1, 1e-9);
    // Hiding the layer empties get_visible_bounds alone; get_bounds ignores the flag.
    layer.visible = 0;
    EXPECT_EQ(layer.get_visible_bounds().x1, geo_rect_empty.x1);
    EXPECT_EQ(layer.get_bounds().x1, b.x1);

    // Left edge 0.9 + 1 = 1.9; the second square's top 2.1 - 1 = 1.1. The sub-layer's stored
    // bounds have to follow the move as well.
    layer.move_by({1, -1});
    EXPECT_NEAR(layer.get_bounds().x1, 1.9, 1e-9);
    EXPECT_NEAR(layer.sublayers[1]->bounds.y2, 1.1, 1e-9);
}

// ---- drawing ----

TEST_F(layer_fixture, ClearItemsDrawThroughTheTemporaryLayer) {
    recording_boardpaint rec;
    gbr_layer layer("n", &table);
    gbr_sublayer& s = layer.first_sublayer();
    s.add_flash(square_aperture, polarity_dark, 0, 0, 0);
    // One clear item is enough to send the whole layer through the temporary layer, whose start
    // and end must enclose everything else that is drawn.
    s.add_flash(square_aperture, polarity_clear, 0, 0, 0);
    layer.draw(rec.handle());
    std::vector<std::string> e = entries(rec.calls());
    ASSERT_GE(e.size(), 3u);
    EXPECT_EQ(e.front(), "neg_mul_start");
    EXPECT_EQ(e.back(), "neg_mul_end");
    EXPECT_EQ(layer.has_clear_items, 1);

    rec.calls().clear();
    // The polarity is changed behind the layer's back. The next draw must look at the items again
    // and not trust has_clear_items from the last one.
    s.items[1]->polarity = polarity_dark;
    layer.draw(rec.handle());
    EXPECT_EQ(count_of(rec.calls(), "neg_mul_start"), 0u);
    EXPECT_EQ(count_of(rec.calls(), "neg_mul_end"), 0u);
    // Guards the two zero counts above, which would also hold if nothing had been drawn.
    EXPECT_GT(rec.calls().size(), 0u);

    // Erasing paints straight onto the canvas in colour 0: through the
    // temporary layer it would change nothing.
    s.items[1]->polarity = polarity_clear;
    rec.calls().clear();
    layer.erase(rec.handle());
    EXPECT_EQ(count_of(rec.calls(), "neg_mul_start"), 0u);
    for (const recorded_call& c : rec.calls())
        if (c.entry == "setC") {
            EXPECT_EQ(c.value, 0);
        }
    EXPECT_GT(rec.calls().size(), 0u);

    rec.calls().clear();
    // A hidden layer makes no paint call through any of the four entry points.
    layer.visible = 0;
    layer.draw(rec.handle());
    layer.erase(rec.handle());
    layer.draw_labels(rec.handle());
    layer.draw_markers(rec.handle());
    EXPECT_TRUE(rec.calls().empty());
}

TEST_F(layer_fixture, LabelsOfTheSelectionComeLast) {
    recording_boardpaint rec;
    dova::test::fake_outliner outliner;
    gbr_layer layer("lbl", &table, fixed_number);
    layer.colour2 = 0x010203;
    for (const char* name : {"a", "b"}) {
        gbr_sublayer& s = layer.add_sublayer(name);
        s.add_flash(square_aperture, polarity_dark, 0, 0, 0);
        static_cast<gbr_item_flash&>(*s.items[0]).set_label(std::string("U") + name);
    }
    // The selected item sits in the first sub-layer, yet its label colour has to come after the
    // second sub-layer's. The labels of the selection are thus a pass of their own, after the pass
    // in colour2.
    layer.sublayers[0]->selected = {layer.sublayers[0]->items[0].get()};
    layer.draw_labels(rec.handle());
    std::vector<int64_t> colours;
    for (const recorded_call& c : rec.calls())
        if (c.entry == "setC") colours.push_back(c.value);
    EXPECT_EQ(colours, (std::vector<int64_t>{0x010203, 0x010203, selection_colour}));
}

// The mean point of each drawn polygon, in drawing order.
std::vector<geo_point> drawn_centres(const std::vector<recorded_call>& calls) {
    std::vector<geo_point> out;
    for (const recorded_call& c : calls) {
        // Skipping empty polygons also keeps the division below from dividing by zero.
        if (c.entry != "drawObjLine" || c.points.empty()) continue;
        geo_point m{0, 0};
        for (const geo_point& p : c.points) m = {m.x + p.x, m.y + p.y};
        out.push_back({m.x / static_cast<double>(c.points.size()), m.y / static_cast<double>(c.points.size())});
    }
    return out;
}

TEST_F(layer_fixture, NetObjectLayerDrawsPlacementsInMainModeOnly) {
    recording_boardpaint rec;
    dova::env_color_table host{};
    // The placement colour is looked up in the host's table, so this value has to turn up in the
    // setC calls below.
    host.entries[env_placement_colour_index] = 0x4455AA;
    scoped_setting<const dova::env_color_table*> settings(host_settings, &host);
    gbr_layer layer("net", &table);
    layer.kind = layer_kind_net_objects;
    gbr_sublayer& s = layer.first_sublayer();
    s.add_flash(square_aperture, polarity_dark, 1, 0, 0);   // a square at (1, 0)
    s.add_flash(square_aperture, polarity_clear, 1, 0, 0);  // its clear twin
    // The first field is the angle in degrees, the third and fourth are the move in x and y. The
    // turn comes before the move.
    layer.placements = {{90.0, 0, 10, 0, 0, 0}, {0.0, 0, 0, 5, 0, 0}};

    // Returns a copy of the recorded calls, so a result stays valid after the next run has cleared
    // the recorder.
    const auto outline_lines = [&](int32_t mode, int32_t draw_mode) {
        scoped_setting<int32_t> m(app_mode, mode);
        scoped_setting<int32_t> d(current_draw_mode, draw_mode);
        rec.calls().clear();
        layer.draw(rec.handle());
        return rec.calls();
    };
    // The kind and the mode must both fit. This run has the right kind in the wrong mode, the next
    // the right mode with a plain kind.
    EXPECT_EQ(count_of(outline_lines(app_mode_inspection, DRAW_FILLED), "drawObjLine"), 0u);
    layer.kind = 0;
    EXPECT_EQ(count_of(outline_lines(app_mode_main, DRAW_FILLED), "drawObjLine"), 0u);
    layer.kind = layer_kind_net_objects;

    const std::vector<recorded_call> calls = outline_lines(app_mode_main, DRAW_FILLED);
    ASSERT_EQ(count_of(calls, "drawObjLine"), 4u) << "two shapes per placement";
    // Inside the temporary layer, after the sub-layers.
    EXPECT_EQ(calls.back().entry, "neg_mul_end");
    // Colours: the dark shape in the placement colour, the clear one black.
    std::vector<int64_t> colours;
    // setC holds for the lines that follow it, so the last colour seen is paired with each line. A
    // -1 in the result would mean a line drawn before a colour was set.
    int64_t colour = -1;
    for (const recorded_call& c : calls) {
        if (c.entry == "setC") colour = c.value;
        if (c.entry == "drawObjLine") colours.push_back(colour);
    }
    EXPECT_EQ(colours, (std::vector<int64_t>{0x4455AA, 0, 0x4455AA, 0}));
    // The square's points: turned by 90 degrees about the origin to about
    // (0, 1), then moved to (10, 1); and moved to (1, 5).
    std::vector<geo_point> firsts = drawn_centres(calls);
    ASSERT_EQ(firsts.size(), 4u);
    // Index 0 is the dark shape of the first placement and index 2 that of the second. The
    // tolerance is just over half the square's side, so it does not matter whether the outline
    // repeats its first point, which would pull the mean off centre.
    EXPECT_NEAR(firsts[0].x, 10.0, 0.11);
    EXPECT_NEAR(firsts[0].y, 1.0, 0.11);
    EXPECT_NEAR(firsts[2].x, 1.0, 0.11);
    EXPECT_NEAR(firsts[2].y, 5.0, 0.11);

    const std::vector<recorded_call> outlined = outline_lines(app_mode_main, DRAW_OUTLINE);
    for (const recorded_call& c : outlined)
        if (c.entry == "setC") {
            EXPECT_NE(c.value, 0) << "outline mode shows clear contours too";
        }
    // The items were not moved.
    EXPECT_NEAR(static_cast<const gbr_item_flash&>(*s.items[0]).pos.x, 1.0, 1e-12);
}

TEST_F(layer_fixture, MaterialisedPlacementsAreGroupedTraces) {
    gbr_layer layer("net", &table);
    gbr_sublayer& s = layer.first_sublayer();
    s.add_flash(square_aperture, polarity_dark, 0, 0, 0);
    s.add_flash(square_aperture, polarity_clear, 0, 0, 0);
    layer.placements = {{0.0, 0, 2, 0, 0, 0}, {180.0, 0, 0, 0, 0, 0}};
    // The counter is shared by the whole process and may have been advanced already, so groups are
    // compared with its value from before.
    const int32_t before = trace_group_counter.load();
    item_list out;
    layer.materialise_placements(out);
    // Two items for two placements, written placement by placement: entries 0 and 1 share the
    // first group, 2 and 3 the second.
    ASSERT_EQ(out.size(), 4u);
    const auto& first = static_cast<const gbr_item_trace&>(*out[0]);
    EXPECT_EQ(first.group, before + 1);
    EXPECT_EQ(static_cast<const gbr_item_trace&>(*out[3]).group, before + 2);
    EXPECT_EQ(trace_group_counter.load(), before + 2);
    EXPECT_EQ(out[0]->polarity, polarity_dark);
    EXPECT_EQ(out[1]->polarity, polarity_clear);
    // The traces carry their own outline and no longer refer to an aperture. The 0.2 square moved
    // by 2 spans 1.9 to 2.1.
    EXPECT_EQ(out[0]->dcode, nullptr);
    EXPECT_NEAR(out[0]->bounds.x1, 1.9, 1e-9);
    EXPECT_NEAR(out[0]->bounds.x2, 2.1, 1e-9);
    EXPECT_EQ(s.count(), 2) << "nothing added to the layer";
}

// ---- undo and redo ----

TEST_F(layer_fixture, AddAndRemoveItems) {
    recording_boardpaint rec;
    gbr_layer layer("u", &table);
    gbr_sublayer& s = layer.first_sublayer();
    s.add_flash(square_aperture, polarity_dark, 0, 0, 0);
    s.add_flash(square_aperture, polarity_dark, 1, 0, 0);
    gbr_sublayer& t = layer.add_sublayer("t");
    t.add_flash(square_aperture, polarity_dark, 2, 0, 0);
    s.selected = {s.items[0].get(), s.items[1].get()};
    s.highlighted = {s.items[1].get()};
    t.selected = {t.items[0].get()};

    // The list shares ownership of the items, which keeps them alive once the sub-layers let go of
    // them.
    const item_list taken = {s.items[1], t.items[0]};
    // The selected and highlighted lists hold raw pointers, so removal must strike the items from
    // both or they would point at items the layer no longer holds. What was drawn is painted over
    // in colour 0.
    layer.remove_items(rec.handle(), taken);
    EXPECT_EQ(s.count(), 1);
    EXPECT_EQ(t.count(), 0);
    EXPECT_EQ(s.selected, std::vector<gbr_item*>{s.items[0].get()});
    EXPECT_TRUE(s.highlighted.empty());
    EXPECT_TRUE(t.selected.empty());
    EXPECT_GT(count_of(rec.calls(), "setC"), 0u);
    for (const recorded_call& c : rec.calls())
        if (c.entry == "setC") {
            EXPECT_EQ(c.value, 0);
        }
    EXPECT_EQ(taken[0].use_count(), 1) << "the caller's list owns them now";

    rec.calls().clear();
    // A null handle changes the data without painting. Both items go to the first sub-layer, even
    // the one that came from "t", so its count is 1 + 2 = 3, in the order of the list. The old
    // selection is dropped.
    layer.add_items(nullptr, taken);
    EXPECT_TRUE(rec.calls().empty());
    EXPECT_EQ(s.count(), 3);
    EXPECT_TRUE(s.selected.empty());
    EXPECT_EQ(s.items[2], taken[1]);
    EXPECT_NEAR(s.get_bounds().x2, 2.1, 1e-9);

    // With no sub-layer to add to, the layer makes its default one. The given handle leads to
    // drawing this time.
    gbr_layer fresh("f", &table);
    fresh.add_items(rec.handle(), taken);
    ASSERT_EQ(fresh.sublayers.size(), 1u);
    EXPECT_EQ(fresh.sublayers[0]->name, "f_+1");
    EXPECT_EQ(fresh.sublayers[0]->count(), 2);
    EXPECT_FALSE(rec.calls().empty());
}

// ---- non-standard apertures ----

TEST_F(layer_fixture, UndefinedApertureItems) {
    gbr_layer layer("m", &table);
    gbr_sublayer& s = layer.first_sublayer();
    const geo_point path[] = {{0, 0}, {1, 0}, {1, 1}};
    // Of the three items this one alone yields output: a dark clone of the trace and a flash of
    // the aperture at each of its three points, four in all. The round trace has a standard
    // aperture, and the macro flash adds nothing either.
    s.add_polyline(macro_aperture, polarity_clear, path, 3);
    s.add_polyline(round_aperture, polarity_dark, path, 3);
    s.add_flash(macro_aperture, polarity_dark, 5, 5, 0);
    ASSERT_EQ(table.apertures().find(macro_aperture)->is_standard, 0);
    ASSERT_EQ(table.apertures().find(round_aperture)->is_standard, 1);

    item_list out;
    layer.collect_undefined_aperture_items(out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0]->kind(), item_kind_trace);
    EXPECT_EQ(out[0]->polarity, polarity_dark);
    EXPECT_NE(out[0], s.items[0]) << "a clone";
    EXPECT_EQ(s.items[0]->polarity, polarity_clear) << "the source keeps its polarity";
    // Entry 0 is the trace, so flash i belongs to path point i - 1. The kind is asserted first
    // because the cast does not check it.
    for (size_t i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(out[i]->kind(), item_kind_flash);
        const auto& f = static_cast<const gbr_item_flash&>(*out[i]);
        EXPECT_EQ(f.dcode_number, macro_aperture);
        EXPECT_EQ(f.polarity, polarity_dark);
        EXPECT_EQ(f.angle, 0.0);
        EXPECT_NEAR(f.pos.x, path[i - 1].x, 1e-12);
        EXPECT_NEAR(f.pos.y, path[i - 1].y, 1e-12);
        EXPECT_LT(f.bounds.x1, f.bounds.x2);
    }
}

// ---- plain outlines ----

TEST_F(layer_fixture, PlainOutlineVariants) {
    gbr_layer layer("o", &table);
    gbr_sublayer& a = layer.first_sublayer();
    a.add_flash(square_aperture, polarity_dark, 0, 0, 0);
    const geo_point line[] = {{0, 0}, {3, 0}};
    a.add_polyline(round_aperture, polarity_clear, line, 2);
    gbr_sublayer& b = layer.add_sublayer("b");
    b.add_flash(square_aperture, polarity_dark, 4, 0, 0);
    b.selected = {b.items[0].get()};
    // The same item is listed twice to show that an outline holds it once.
    a.selected = {a.items[1].get(), a.items[1].get()};

    struct row {
        const char* name;
        void (*get)(gbr_layer&, Tbase_shapeEx&);
        // The sign of a tag is the polarity, negative for clear; its size is a running number from
        // 1. The flash outline numbers just what it takes (1, 2), while the large-item outline
        // keeps the count over skipped items, so the 3 long line, the second item, is -2.
        std::vector<int32_t> tags;
    } rows[] = {
        {"all", [](gbr_layer& l, Tbase_shapeEx& o) { l.get_outline(o); }, {1, -2, 3}},
        {"selected, each once", [](gbr_layer& l, Tbase_shapeEx& o) { l.get_selected_outline(o); }, {-1, 2}},
        {"unselected", [](gbr_layer& l, Tbase_shapeEx& o) { l.get_unselected_outline(o); }, {1}},
        {"flashes", [](gbr_layer& l, Tbase_shapeEx& o) { l.get_flash_outline(o); }, {1, 2}},
        {"large (over 0.5)", [](gbr_layer& l, Tbase_shapeEx& o) { l.get_large_items_outline(o, 0.5); }, {-2}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A stale mark is planted before each variant, since every one of them has to reset the
        // aperture marks before it converts.
        table.apertures().find(square_aperture)->convert_mark = 77;
        Tbase_shapeEx out;
        r.get(layer, out);
        EXPECT_EQ(out.tags(), r.tags);
        EXPECT_NE(table.apertures().find(square_aperture)->convert_mark, 77) << "marks reset first";
    }
    gbr_layer empty("e", &table);
    Tbase_shapeEx none;
    empty.get_outline(none);
    EXPECT_EQ(none.size(), 0);
}

}  // namespace

// Transforms of a layer's selection: move, copy, copy to placements,
// mirror (flashes onto twins, texts moved only by the layer's mirror),
// rotation there and back, array copies, and the refusal of non-finite
// input.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "fake_outliner.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_text.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_layer.h"
#include "model/item_shapes.h"
#include "recording_boardpaint.h"

using namespace dova::boardcore;
using dova::test::recording_boardpaint;

namespace {

uint32_t first_colour() { return 0; }
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Gives each test its own aperture table and layer, so twins and copies made by one test do not
// reach the next.
struct transforms : ::testing::Test {
    transforms() {
        table.start(10, "C");
        table.add_circle(1, 0, 0, 0.1);
        table.commit();
        // Not symmetric about either axis: a mirror needs a twin.
        table.start(20, "M");
        table.add_rect(1, 0.1, 0.05, 0.1, 0.04);
        table.commit();
    }
    // A flash of aperture 20 at (1, 0) turned 30 degrees, a polyline and a
    // centred text, all selected.
    gbr_sublayer& three_selected() {
        gbr_sublayer& s = layer.add_sublayer("a");
        s.add_flash(20, polarity_dark, 1, 0, 30);
        const geo_point path[] = {{0, 0}, {1, 0}, {1, 2}};
        s.add_polyline(10, polarity_dark, path, 3);
        text_record r;
        r.height = 0.1;
        r.char_width = 0.08;
        r.x = 2;
        r.y = 1;
        r.text = "AB";
        r.style = 1;
        s.add_text(r);
        // The tests find the flash, the polyline and the text at indexes 0, 1 and 2, so the order
        // in which they were added above must stay.
        for (const item_ptr& item : s.items) s.selected.push_back(item.get());
        return s;
    }
    // Declared before the layer, which is built with its address: members are destroyed in reverse
    // order, so the table outlives the layer.
    gbr_dcode_table table;
    gbr_layer layer{"L", &table, first_colour};
};

// The cast is unchecked here and in text_of, so the caller must know which kind of item stands at
// the index.
gbr_item_flash& flash_of(const item_ptr& item) { return static_cast<gbr_item_flash&>(*item); }
gbr_item_text& text_of(const item_ptr& item) { return static_cast<gbr_item_text&>(*item); }

// Positions that a transform must bring back: flash and text points, the
// polyline's points.
std::vector<geo_point> positions(const gbr_sublayer& s) {
    std::vector<geo_point> out{flash_of(s.items[0]).pos};
    static_cast<const gbr_item_trace&>(*s.items[1]).shape.get_path_points(out);
    out.push_back(text_of(s.items[2]).pos);
    return out;
}

std::vector<int64_t> colours(recording_boardpaint& paint) {
    std::vector<int64_t> out;
    for (const auto& c : paint.calls())
        if (c.entry == "setC") out.push_back(c.value);
    return out;
}

}  // namespace

TEST_F(transforms, MoveTakesTheSelectionOffTheImageMovesAndRedrawsIt) {
    gbr_sublayer& s = three_selected();
    s.add_flash(10, polarity_dark, 7, 7, 0);  // not selected
    recording_boardpaint paint;
    item_list out;
    EXPECT_EQ(layer.move_selected(recording_boardpaint::handle(), {1, 2}, out), 3);
    // The result lists the three moved items in the sub-layer's order, without the unselected
    // fourth.
    EXPECT_EQ(out, item_list(s.items.begin(), s.items.begin() + 3));
    EXPECT_EQ(flash_of(s.items[0]).pos.x, 2.0);
    EXPECT_EQ(flash_of(s.items[0]).pos.y, 2.0);
    EXPECT_EQ(text_of(s.items[2]).pos.y, 3.0);
    EXPECT_EQ(flash_of(s.items[3]).pos.x, 7.0);
    // The stored bounds must match freshly computed ones, which shows that the move did not leave
    // the old box behind.
    EXPECT_DOUBLE_EQ(s.items[0]->bounds.x1, s.items[0]->get_bounds().x1);
    const std::vector<int64_t> c = colours(paint);
    // front() and back() are undefined on an empty vector, so this has to end the test first.
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(c.front(), 0);
    EXPECT_EQ(c.back(), 0xFFFFFFFF);

    // A hidden layer's selection is dropped, and nothing moves.
    layer.visible = 0;
    out.clear();
    EXPECT_EQ(layer.move_selected(nullptr, {1, 2}, out), 0);
    EXPECT_TRUE(s.selected.empty());
    // Still the place the first move left it at, 1 + 1.
    EXPECT_EQ(flash_of(s.items[0]).pos.x, 2.0);
}

// A large selection is taken off the image and drawn again in polarity
// runs, as a layer draw does, its records handed over in slices: every
// item once per pass, the clear run among them erased in the first pass
// and shown in the selection colour in the second, each record at the
// item's place of that pass.
TEST_F(transforms, LargeSelectionIsMovedInPolarityRunsWithEveryItemDrawnOnce) {
    gbr_sublayer& s = layer.add_sublayer("many");
    // Items 35000 to 35009 are clear, which leaves a long dark run before them and a shorter one
    // of 4990 after them.
    constexpr int32_t n = 40000, clear_first = 35000, clear_count = 10;
    for (int32_t i = 0; i < n; ++i) {
        const bool clear = i >= clear_first && i < clear_first + clear_count;
        // The flashes fill a grid of 200 columns, the integer division giving the row. Item 35000
        // is in column 0 of row 175, at (0, 1.75), and after the move at (1, 3.75).
        s.add_flash(10, clear ? polarity_clear : polarity_dark, 0.01 * (i % 200), 0.01 * (i / 200), 0);
    }
    for (const item_ptr& item : s.items) s.selected.push_back(item.get());
    recording_boardpaint paint;
    item_list out;
    ASSERT_EQ(layer.move_selected(recording_boardpaint::handle(), {1, 2}, out), n);

    // Per pass: the colour each run was drawn in and the places drawn.
    struct pass {
        std::vector<std::pair<int64_t, uint32_t>> runs;  // colour, records
        std::vector<geo_point> places;
    };
    std::vector<pass> passes(1);
    // Recorded colours are unsigned 32-bit values widened to 64 bits, so -1 equals none of them
    // and a draw before the first setC would show up as a run of its own.
    int64_t colour = -1;
    uint32_t drawn = 0;
    for (const auto& c : paint.calls()) {
        if (c.entry == "setC") colour = c.value;
        if (c.entry != "drawObjINTS") continue;
        // A new pass is opened at the next draw after n records, not as soon as they are reached,
        // so no empty pass is left at the end.
        if (drawn == static_cast<uint32_t>(n)) {
            passes.emplace_back();
            drawn = 0;
        }
        pass& p = passes.back();
        // Calls in the same colour are joined, whether a slice or a change of polarity split them,
        // so a pass drawn in one colour throughout ends as a single run of n records.
        if (!p.runs.empty() && p.runs.back().first == colour)
            p.runs.back().second += c.count;
        else
            p.runs.emplace_back(colour, c.count);
        for (const auto& r : c.records) p.places.push_back(r.position);
        drawn += c.count;
    }
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].runs, (std::vector<std::pair<int64_t, uint32_t>>{{erase_colour, static_cast<uint32_t>(n)}}));
    EXPECT_EQ(passes[1].runs,
              (std::vector<std::pair<int64_t, uint32_t>>{{selection_colour, static_cast<uint32_t>(n)}}));
    // The indexes are the first item, the first clear one, the first dark one after it (35010),
    // two neighbours on either side of 32768 within the first dark run, and the last item.
    for (const int32_t i : {0, clear_first, clear_first + clear_count, 32767, 32768, n - 1}) {
        const geo_point was{0.01 * (i % 200), 0.01 * (i / 200)};
        EXPECT_EQ(passes[0].places[static_cast<size_t>(i)].x, was.x) << i;
        EXPECT_EQ(passes[0].places[static_cast<size_t>(i)].y, was.y) << i;
        EXPECT_DOUBLE_EQ(passes[1].places[static_cast<size_t>(i)].x, was.x + 1) << i;
        EXPECT_DOUBLE_EQ(passes[1].places[static_cast<size_t>(i)].y, was.y + 2) << i;
    }
    // The clear run is a call of its own in each pass, after the first
    // dark run (which is longer than one slice).
    std::vector<uint32_t> counts;
    for (const auto& c : paint.calls())
        if (c.entry == "drawObjINTS") counts.push_back(c.count);
    std::vector<size_t> clear_calls;
    uint32_t before = 0;
    // before is the number of records drawn ahead of call k, summed over both passes. The
    // remainder by n puts them on one scale: the clear runs begin at 35000 and 75000, and both
    // give 35000. An exact match also requires that a call begins right there.
    for (size_t k = 0; k < counts.size(); before += counts[k++])
        if (before % n == static_cast<uint32_t>(clear_first)) clear_calls.push_back(k);
    ASSERT_EQ(clear_calls.size(), 2u);
    EXPECT_EQ(counts[clear_calls[0]], static_cast<uint32_t>(clear_count));
    EXPECT_EQ(counts[clear_calls[1]], static_cast<uint32_t>(clear_count));
}

TEST_F(transforms, CopiesLandInTheLastSubLayerAsTheNewSelection) {
    gbr_sublayer& a = layer.add_sublayer("a");
    a.add_flash(20, polarity_dark, 1, 0, 0);
    a.add_flash(10, polarity_dark, 3, 0, 0);
    gbr_sublayer& b = layer.add_sublayer("b");
    a.selected = {a.items[0].get()};
    recording_boardpaint paint;
    item_list out;
    EXPECT_EQ(layer.copy_selected(recording_boardpaint::handle(), {0, 1}, out), 1);
    EXPECT_TRUE(a.selected.empty());
    // The source item stays where it is; the sub-layer loses only its selection.
    EXPECT_EQ(a.items.size(), 2u);
    ASSERT_EQ(b.items.size(), 1u);
    EXPECT_EQ(out, b.items);
    EXPECT_EQ(b.selected, std::vector<gbr_item*>{b.items[0].get()});
    EXPECT_EQ(flash_of(b.items[0]).pos.y, 1.0);
    // A plain copy shares the source's aperture and needs no twin in the table.
    EXPECT_EQ(b.items[0]->dcode, a.items[0]->dcode);
    // The source redrawn in the layer colour, the copy in white.
    EXPECT_EQ(colours(paint), (std::vector<int64_t>{layer.colour, 0xFFFFFF}));

    // A new layer with nothing selected: the call returns 0, and the layer has exactly one
    // sub-layer afterwards.
    gbr_layer empty("E", &table, first_colour);
    out.clear();
    EXPECT_EQ(empty.copy_selected(nullptr, {0, 1}, out), 0);
    EXPECT_EQ(empty.sublayers.size(), 1u);
}

TEST_F(transforms, CopyToPlacementsMovesTheOutlineFromTheFirstPlacement) {
    gbr_sublayer& s = layer.add_sublayer("a");
    s.add_flash(20, polarity_dark, 1, 0, 0);
    s.add_line(10, polarity_clear, {1, 0}, {2, 0});
    s.selected = {s.items[0].get(), s.items[1].get()};
    Tbase_shapeEx source;
    // The outline is taken before any copy is added, so it holds just the two sources: the dark
    // flash at index 0 and the clear line at index 1.
    items_to_shapes(std::span<const item_ptr>(s.items), source);

    item_list out;
    // The first placement is the reference the others are measured from, so a single one gives no
    // copies.
    const copy_placement one[] = {{0, 0, 0}};
    EXPECT_EQ(layer.copy_selected_to_placements(one, out), 0);

    // Less the first placement, the other two give the offsets (1, 2) and (0, -2). Two offsets for
    // two selected items make four copies.
    const copy_placement straight[] = {{1, 1, 0}, {2, 3, 0}, {1, -1, 0}};
    EXPECT_EQ(layer.copy_selected_to_placements(straight, out), 4);
    ASSERT_EQ(s.items.size(), 6u);
    const geo_point offsets[] = {{1, 2}, {0, -2}};
    // Copies come placement by placement: i / 2 picks the offset and i % 2 the source item, so
    // copies 0 and 1 are the flash and the line moved by (1, 2).
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto& trace = static_cast<const gbr_item_trace&>(*out[i]);
        // The copies are traces without an aperture, even that of the flash, while each keeps its
        // source's polarity.
        EXPECT_EQ(trace.dcode, nullptr);
        EXPECT_EQ(trace.polarity, i % 2 == 0 ? polarity_dark : polarity_clear);
        shape_value want;
        source.at(static_cast<int32_t>(i % 2)).copy_moved_to(offsets[i / 2], want);
        EXPECT_TRUE(trace.shape.equals(want));
    }

    // A turned placement: the outline turns by minus its angle.
    out.clear();
    // Selects the original line again, so that one turned placement gives exactly one copy.
    s.selected = {s.items[1].get()};
    const copy_placement turned[] = {{0, 0, 0}, {0, 0, 90}};
    EXPECT_EQ(layer.copy_selected_to_placements(turned, out), 1);
    std::vector<geo_point> points;
    static_cast<const gbr_item_trace&>(*out[0]).shape.get_path_points(points);
    ASSERT_EQ(points.size(), 2u);
    // Turned by -90 degrees about the origin, (1, 0) goes to (0, -1) and (2, 0) to (0, -2). The
    // small tolerance allows for rounding in the turn.
    EXPECT_NEAR(points[0].x, 0.0, 1e-12);
    EXPECT_NEAR(points[0].y, -1.0, 1e-12);
    EXPECT_NEAR(points[1].y, -2.0, 1e-12);
}

TEST_F(transforms, MirroringTwiceReturnsToTheFirstApertureAndPlace) {
    gbr_sublayer& s = three_selected();
    gbr_dcode* first = s.items[0]->dcode;
    const std::vector<geo_point> before = positions(s);
    const int32_t apertures = table.apertures().size();
    item_list out;
    // With 1 as the direction, x changes sign about 0: the flash goes from 1 to -1 and the text
    // from 2 to -2. The flash's angle of 30 becomes 360 - 30 = 330.
    EXPECT_EQ(layer.mirror_selected(nullptr, {0, 0}, 1, out), 3);
    EXPECT_NE(s.items[0]->dcode, first);
    EXPECT_EQ(flash_of(s.items[0]).angle, 330.0);
    EXPECT_EQ(flash_of(s.items[0]).pos.x, -1.0);
    EXPECT_EQ(text_of(s.items[2]).pos.x, -2.0);  // the layer's mirror moves texts
    // The asymmetric aperture gets one twin. The count is the same after the second mirror, which
    // must find the original aperture again and not add a third.
    EXPECT_EQ(table.apertures().size(), apertures + 1);
    layer.mirror_selected(nullptr, {0, 0}, 1, out);
    EXPECT_EQ(s.items[0]->dcode, first);
    EXPECT_EQ(s.items[0]->dcode_number, 20);
    EXPECT_EQ(flash_of(s.items[0]).angle, 30.0);
    EXPECT_EQ(table.apertures().size(), apertures + 1);
    const std::vector<geo_point> after = positions(s);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_DOUBLE_EQ(after[i].x, before[i].x);
        EXPECT_DOUBLE_EQ(after[i].y, before[i].y);
    }

    // The table's list mirror leaves texts where they are.
    table.mirror_items({0, 0}, 1, out);
    // 2 is where the second layer mirror brought the text back to; had this call moved it, it
    // would be at -2.
    EXPECT_EQ(text_of(s.items[2]).pos.x, 2.0);
}

TEST_F(transforms, MirroredTextComesBackAfterItsBoxWasWidenedByDrawing) {
    // A text not centred on its insertion point, drawn through the host's
    // outliner: its box then is that of the strokes, off its insertion
    // point.
    dova::test::fake_outliner outliner;
    recording_boardpaint paint;
    gbr_sublayer& s = layer.add_sublayer("a");
    text_record r;
    r.height = 0.1;
    r.char_width = 0.08;
    r.x = 2;
    r.y = 1;
    r.angle = 20;
    r.text = "AB";
    s.add_text(r);
    s.selected = {s.items[0].get()};
    gbr_item_text& text = text_of(s.items[0]);
    item_list out;
    // The text is drawn before each of the two mirrors, so the way back also starts from a box
    // that drawing has changed. A mirror that relied on the centre of that box would shift the
    // insertion point.
    for (int pass = 0; pass < 2; ++pass) {
        text.draw(recording_boardpaint::handle(), 1, 1);
        layer.mirror_selected(nullptr, {0, 0}, 0, out);
    }
    EXPECT_DOUBLE_EQ(text.pos.x, 2.0);
    EXPECT_DOUBLE_EQ(text.pos.y, 1.0);
    EXPECT_DOUBLE_EQ(text.angle, 20.0);
}

TEST_F(transforms, RotatingThereAndBackRestoresEveryPosition) {
    gbr_sublayer& s = three_selected();
    const std::vector<geo_point> before = positions(s);
    item_list out;
    EXPECT_EQ(layer.rotate_selected(nullptr, {1, 1}, 90, out), 3);
    // The flash is at (0, -1) from the centre; a quarter turn makes that (1, 0), which is (2, 1)
    // on the layer.
    EXPECT_NEAR(flash_of(s.items[0]).pos.x, 2.0, 1e-12);  // (1, 0) about (1, 1)
    EXPECT_NEAR(flash_of(s.items[0]).pos.y, 1.0, 1e-12);
    EXPECT_EQ(flash_of(s.items[0]).angle, 120.0);
    layer.rotate_selected(nullptr, {1, 1}, -90, out);
    const std::vector<geo_point> after = positions(s);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(after[i].x, before[i].x, 1e-9);
        EXPECT_NEAR(after[i].y, before[i].y, 1e-9);
    }
    // Positions may differ by rounding, but the angles must come back exactly: 30 + 90 - 90.
    EXPECT_EQ(flash_of(s.items[0]).angle, 30.0);
    EXPECT_EQ(text_of(s.items[2]).angle, 0.0);
}

TEST_F(transforms, ArrayCopiesRunOnEverySubLayer) {
    for (const char* name : {"a", "b"}) {
        gbr_sublayer& s = layer.add_sublayer(name);
        s.add_flash(10, polarity_dark, 0, 0, 0);
        s.selected = {s.items[0].get()};
    }
    item_list out;
    // Three columns in one row, a distance of 1 apart, put two copies beside the original, at x =
    // 1 and 2. The call returns 2, not the total, while out receives the four copies of both
    // sub-layers.
    EXPECT_EQ(layer.array_copy_selected(0, 1, 0, 3, 1, out), 2);
    EXPECT_EQ(out.size(), 4u);
    EXPECT_EQ(layer.sublayers[1]->items.size(), 3u);
    EXPECT_EQ(flash_of(layer.sublayers[1]->items[2]).pos.x, 2.0);
}

TEST_F(transforms, NonFiniteInputChangesNothing) {
    gbr_sublayer& s = three_selected();
    // The first placement is finite and the bad value is in the second, so checking the reference
    // alone would not be enough to refuse the call.
    const copy_placement bad_placements[] = {{0, 0, 0}, {1, not_a_number, 0}};
    struct row {
        const char* name;
        // The methods take different arguments, so each row wraps its call in a function that
        // needs just the result list. The lambdas capture by reference, so bad_placements has to
        // live as long as the rows.
        std::function<int32_t(item_list&)> run;
    };
    const std::vector<row> rows{
        {"move by NaN", [&](item_list& o) { return layer.move_selected(nullptr, {not_a_number, 0}, o); }},
        {"copy by infinity", [&](item_list& o) { return layer.copy_selected(nullptr, {0, inf}, o); }},
        {"rotate by NaN", [&](item_list& o) { return layer.rotate_selected(nullptr, {0, 0}, not_a_number, o); }},
        {"rotate about infinity", [&](item_list& o) { return layer.rotate_selected(nullptr, {inf, 0}, 90, o); }},
        {"mirror about NaN", [&](item_list& o) { return layer.mirror_selected(nullptr, {not_a_number, 0}, 1, o); }},
        {"array of NaN columns", [&](item_list& o) { return layer.array_copy_selected(0, 1, 1, not_a_number, 2, o); }},
        {"placement at NaN", [&](item_list& o) { return layer.copy_selected_to_placements(bad_placements, o); }},
    };
    Tbase_shapeEx before;
    // Taken once for the whole table of cases: a case that changed the layer would make the later
    // ones fail too, so the first failure reported is the one to look at.
    layer.get_outline(before);
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        item_list out;
        EXPECT_EQ(r.run(out), 0);
        EXPECT_TRUE(out.empty());
        Tbase_shapeEx now;
        layer.get_outline(now);
        EXPECT_TRUE(now.equals(before));
        // The refusal also keeps the selection, unlike a move on a hidden layer, which drops it.
        EXPECT_EQ(s.selected.size(), 3u);
        EXPECT_EQ(flash_of(s.items[0]).angle, 30.0);
    }
}

// Sub-layer drawing through a recording stand-in of boardpaint's table:
// item by item or in polarity runs, colours of clear runs, texts last, the
// selection and highlight overlays and the previews.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/work/settings.h"
#include "fake_outliner.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_sublayer.h"
#include "recording_boardpaint.h"
#include "scoped_setting.h"

using namespace dova::boardcore;
using dova::test::recorded_call;
using dova::test::recording_boardpaint;
using dova::test::scoped_setting;

namespace {

// polarities: 'd' a dark flash, 'c' a clear track, 't' a dark text.
void fill(gbr_sublayer& s, const std::string& kinds) {
    // Positions start again at x = 1 on each call, so a second call lays items over the first
    // ones. That is harmless here, as the tests that do so look only at order and counts.
    double x = 0;
    for (char k : kinds) {
        x += 1;
        if (k == 'd') s.add_flash(10, polarity_dark, x, 0, 0);
        if (k == 'c') s.add_line(10, polarity_clear, {x, 0}, {x, 1});
        if (k == 't') {
            text_record r;
            r.height = 0.1;
            r.char_width = 0.08;
            r.x = x;
            r.text = "T";
            s.add_text(r);
        }
    }
}

// One table shared by the tests, filled on first use. Being static, it outlives each sub-layer
// that keeps a pointer to it, and the lookup stops aperture 10 from being defined twice.
gbr_dcode_table& table() {
    static gbr_dcode_table t;
    if (!t.apertures().find(10)) {
        t.start(10, "C");
        t.add_circle(1, 0, 0, 0.05);
        t.commit();
    }
    return t;
}

// The drawing calls, each with the colour set last before it.
struct coloured_call {
    recorded_call call;
    int64_t colour;
};
// Replays the calls in order, dropping each setC and giving its colour to the calls that follow.
// The start value -2 stands for no colour set yet; it cannot equal a 32-bit colour held in 64
// bits.
std::vector<coloured_call> with_colours(const std::vector<recorded_call>& calls) {
    std::vector<coloured_call> out;
    int64_t colour = -2;
    for (const auto& c : calls) {
        if (c.entry == "setC")
            colour = c.value;
        else
            out.push_back({c, colour});
    }
    return out;
}

// One drawObjINTS call: the number of items handed over, the colour in force and the draw mode
// passed along.
struct batch_call {
    uint32_t count;
    int64_t colour;
    int64_t mode;
};
std::vector<batch_call> batches(const std::vector<recorded_call>& calls) {
    std::vector<batch_call> out;
    for (const auto& c : with_colours(calls))
        if (c.call.entry == "drawObjINTS") out.push_back({c.call.count, c.colour, c.call.value});
    return out;
}

size_t count_of(const std::vector<recorded_call>& calls, const std::string& entry) {
    size_t n = 0;
    for (const auto& c : calls) n += c.entry == entry;
    return n;
}

// Ten items are still too few for batching, even with the switch on; RunsOfPolarityGoInOneCallEach
// shows that eleven are enough.
TEST(GbrSublayerDraw, TenItemsGoOneByOne) {
    recording_boardpaint paint;
    gbr_sublayer s("l", &table());
    fill(s, "dddddccccc");
    s.draw(recording_boardpaint::handle(), 0x0000FF, 0);
    EXPECT_EQ(count_of(paint.calls(), "drawObjINTS"), 0u);
    EXPECT_EQ(count_of(paint.calls(), "drawObjFlash"), 5u);
    EXPECT_EQ(count_of(paint.calls(), "drawObjLine"), 5u);

    // The switch off: eleven items also go one by one.
    scoped_setting<bool> off(batched_draw_enabled, false);
    // The eleventh item passes the count limit, so only the switch can keep drawing item by item.
    // The recorder is cleared first, as its counts would otherwise add up over both draws.
    fill(s, "d");
    paint.calls().clear();
    s.draw(recording_boardpaint::handle(), 0x0000FF, 0);
    EXPECT_EQ(count_of(paint.calls(), "drawObjINTS"), 0u);
    EXPECT_EQ(count_of(paint.calls(), "drawObjFlash"), 6u);
}

TEST(GbrSublayerDraw, RunsOfPolarityGoInOneCallEach) {
    const uint32_t given = 0x00AA00;
    struct row {
        const char* name;
        int32_t mode;
        uint32_t colour;
        int64_t clear_colour;
    };
    // Clear runs are painted in 0 only when shapes are filled and an ordinary colour is given.
    // Outline and centre-line modes keep the given colour, and so does the selection colour
    // 0xFFFFFFFF even when filled.
    const row rows[] = {
        {"filled", DRAW_FILLED, given, 0},
        {"outline", DRAW_OUTLINE, given, given},
        {"centre line", DRAW_CENTRELINE, given, given},
        {"selection colour", DRAW_FILLED, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        recording_boardpaint paint;
        scoped_setting<int32_t> mode(current_draw_mode, r.mode);
        gbr_sublayer s("l", &table());
        fill(s, "tdddcccddd");  // a text first, then runs dark, clear, dark
        // The extra dark flash lifts the list to eleven items and joins the last run, making it 3
        // + 1 = 4. Runs depend on neighbouring polarity, not on which call added the items.
        fill(s, "d");
        ASSERT_EQ(s.items.size(), 11u);
        s.draw(recording_boardpaint::handle(), r.colour, 0);
        const auto b = batches(paint.calls());
        ASSERT_EQ(b.size(), 3u);
        // The leading text belongs to no run, so the first batch has 3 items and not 4.
        EXPECT_EQ(b[0].count, 3u);
        EXPECT_EQ(b[1].count, 3u);
        EXPECT_EQ(b[2].count, 4u);
        EXPECT_EQ(b[0].colour, r.colour);
        EXPECT_EQ(b[1].colour, r.clear_colour);
        EXPECT_EQ(b[2].colour, r.colour);
        for (const batch_call& c : b) EXPECT_EQ(c.mode, r.mode);
        // No item drew itself; the text came after every run.
        EXPECT_EQ(count_of(paint.calls(), "drawObjFlash"), 0u);
        EXPECT_EQ(count_of(paint.calls(), "drawObjLine"), 0u);
        ASSERT_EQ(count_of(paint.calls(), "drawObjText"), 1u);
        EXPECT_EQ(paint.calls().back().entry, "drawObjText");
    }
}

TEST(GbrSublayerDraw, TextsOnlyMakeNoBatch) {
    recording_boardpaint paint;
    gbr_sublayer s("l", &table());
    // Thirteen items are above the limit, yet with nothing but texts no empty batch may be sent.
    fill(s, "ttttttttttttt");
    s.draw(recording_boardpaint::handle(), 0xFF, 0);
    EXPECT_EQ(count_of(paint.calls(), "drawObjINTS"), 0u);
    EXPECT_EQ(count_of(paint.calls(), "drawObjText"), 13u);
}

TEST(GbrSublayerDraw, SelectionAndHighlightDrawOver) {
    recording_boardpaint paint;
    gbr_sublayer s("l", &table());
    fill(s, "dc");
    // The selected and highlighted lists hold plain pointers into the items, which stay owned by
    // the sub-layer. The first item is in both, so it is drawn three times.
    s.selected.push_back(s.items[0].get());
    s.highlighted.push_back(s.items[0].get());
    s.highlighted.push_back(s.items[1].get());  // clear: the item's own rule erases it
    s.draw(recording_boardpaint::handle(), 0x123456, 0);
    std::vector<std::pair<std::string, int64_t>> seen;
    for (const auto& c : with_colours(paint.calls())) seen.push_back({c.call.entry, c.colour});
    // The order is the point: all items first, then the selection in 0xFFFFFFFF, then the
    // highlights in 0xEEEEEEEE, so later passes lie on top. The highlighted clear line comes out
    // in 0 instead of the highlight colour.
    const std::vector<std::pair<std::string, int64_t>> want = {
        {"drawObjFlash", 0x123456}, {"drawObjLine", 0}, {"drawObjFlash", 0xFFFFFFFF}, {"drawObjFlash", 0xEEEEEEEE},
        {"drawObjLine", 0}};
    EXPECT_EQ(seen, want);
}

TEST(GbrSublayerDraw, PreviewsAndLabelsLeaveTheItems) {
    recording_boardpaint paint;
    gbr_sublayer s("l", &table());
    fill(s, "dd");
    s.selected.push_back(s.items[1].get());
    s.draw_moved(recording_boardpaint::handle(), 0x10, 0x10, 90, {5, 0});
    const auto all = paint.flashes();
    // Both items are previewed although only one is selected; draw_moved ignores the selection.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_NEAR(all[0].position.x, 5, 1e-12);  // (1, 0) turned to (0, 1), then moved
    EXPECT_NEAR(all[0].position.y, 1, 1e-12);
    paint.calls().clear();
    // Now only the selected flash is drawn, shifted from (2, 0) to y = 3. The offset starts from
    // the stored position, so the earlier preview has left no trace.
    s.draw_selected_moved(recording_boardpaint::handle(), 0, {0, 3});
    ASSERT_EQ(paint.flashes().size(), 1u);
    EXPECT_NEAR(paint.flashes()[0].position.y, 3, 1e-12);
    // The flash is still at x = 2 with radius 0.05 / 2 = 0.025.
    EXPECT_DOUBLE_EQ(s.items[1]->bounds.x1, 2 - 0.025);  // unchanged
}

TEST(GbrSublayerDraw, SelectedLabelsOnlyInInspectionMode) {
    recording_boardpaint paint;
    dova::test::fake_outliner outliner;
    gbr_sublayer s("l", &table());
    s.add_xy_record(1, 1, 0, "R1", "", 0, 0);
    s.add_xy_record(2, 1, 0, "R2", "", 0, 0);
    // Only the second record is selected, so a position of x = 1 would reveal that the first was
    // drawn as well.
    s.selected.push_back(s.items[1].get());
    struct row {
        const char* name;
        int32_t mode;
        bool with_handle;
        bool draws;
    };
    // Both conditions are needed: inspection mode and a draw object. The last row passes a null
    // handle, which has to be ignored quietly.
    const row rows[] = {{"main mode", app_mode_main, true, false},
                        {"inspection", app_mode_inspection, true, true},
                        {"inspection, no draw object", app_mode_inspection, false, false}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        scoped_setting<int32_t> mode(app_mode, r.mode);
        paint.calls().clear();
        s.draw_selected_labels(r.with_handle ? recording_boardpaint::handle() : nullptr);
        const auto flashes = paint.flashes();
        EXPECT_EQ(!flashes.empty(), r.draws);
        // This loop checks nothing when no flash was recorded, so the expectation before it is
        // what proves that something was drawn.
        for (const auto& f : flashes) EXPECT_DOUBLE_EQ(f.position.x, 2);  // the selected flash only
        if (r.draws) {
            // The colour has to be set before the first shape, because drawing calls use whichever
            // colour was set last.
            EXPECT_EQ(paint.calls().front().entry, "setC");
            EXPECT_EQ(paint.calls().front().value, 0xFFFFFFFF);
        }
    }
}

}  // namespace

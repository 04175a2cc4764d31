/*
 * Pins the main window's layout arithmetic and two small lookups to worked values. The layout
 * tests build an input for a given client size and compare the rectangles from LayoutPanels and
 * LayoutAll with exact pixels. The remaining tests check the first window geometry, the unit
 * button's text and layer name matching. They share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "shell/layers/layer_names.h"
#include "shell/window/main_layout.h"

namespace {

// The panel width is fixed at 230, and the expected numbers rely on it: a 1000-wide client puts
// the panel's left edge at 1000 - 230 = 770.
layout_input window(int32_t w, int32_t h, int32_t layers, bool left = true, bool top = true) {
    layout_input in;
    in.client = {0, 0, w, h};
    in.panel_width = 230;
    in.left_buttons = left;
    in.top_buttons = top;
    in.layer_count = layers;
    return in;
}

TEST(MainLayout, LayerListHoldsFiveRowsAtLeastAndStopsAboveTheStatusRow) {
    // Few layers still lay out five rows.
    const panel_layout three = LayoutPanels(window(1000, 700, 3));
    EXPECT_EQ(three.list_area, (pixel_rect{770, 58, 230, 5 * 28 + 58}));
    EXPECT_EQ(three.list_window.height, 5 * 28 + 58 - 30);
    // Many layers on a short window stop at B - T - 82.
    const panel_layout forty = LayoutPanels(window(1000, 400, 40));
    // Forty rows would need 40 * 28 + 58 = 1178 pixels, so the cap of 400 - 82 = 318 decides.
    EXPECT_EQ(forty.list_area.height, 400 - 82);
    EXPECT_EQ(forty.list_window.height, 400 - 82 - 30);
    // The buttons below follow the list's bottom.
    EXPECT_EQ(forty.below[0], (pixel_rect{772, 58 + 318 - 28, 30, 26}));
    EXPECT_EQ(forty.below[4], (pixel_rect{772 + 168, 58 + 318 - 28, 30, 26}));
    EXPECT_EQ(forty.above[3], (pixel_rect{770 + 147, 32, 62, 26}));
}

TEST(MainLayout, WorkAreaStartsAfterTheLeftToolbarOnlyWhenItHasButtons) {
    const full_layout with = LayoutAll(window(1276, 676, 0, true, true));
    const full_layout without = LayoutAll(window(1276, 676, 0, false, true));
    EXPECT_EQ(with.view.x, 31);
    EXPECT_EQ(without.view.x, 0);
    EXPECT_EQ(with.horizontal_scroll.x, 31);
    // Rules with L, T, R, B = 0, 0, 1276, 676 and P = 230: x1 = 1026, y1 = 663.
    EXPECT_EQ(with.vertical_scroll, (pixel_rect{1026, 31, 20, 676 - 74}));
    EXPECT_EQ(with.horizontal_scroll, (pixel_rect{31, 631, 995, 20}));
    EXPECT_EQ(with.view, (pixel_rect{31, 30, 995, 663 - 30 - 42}));
    // The width is a multiple of 4 below the view's 995; the height, 585, is not rounded that way.
    EXPECT_EQ(with.panels.view_size, (pixel_size{988, 663 - 30 - 48}));
    EXPECT_EQ(without.panels.view_size.width, 1020);
    EXPECT_EQ(with.panels.status_top, 648);
    EXPECT_EQ(with.panels.unit_button, (pixel_rect{236, 648, 48, 28}));
    EXPECT_EQ(with.panels.status_text_right, (pixel_rect{291, 648, 988, 28}));
}

TEST(MainLayout, PanelViewSizeIncludesTheScrollBarStrips) {
    const layout_input in = window(1276, 676, 0);
    const pixel_size all = LayoutAll(in).panels.view_size;
    const pixel_size panels = LayoutPanels(in).view_size;
    // LayoutPanels gives 988 + 20 = 1008 here; 20 is itself a multiple of 4, so the width stays
    // one.
    EXPECT_EQ(panels.width, all.width + 20);
    EXPECT_EQ(panels.height, all.height + 20);
    EXPECT_EQ(panels.width % 4, 0);
}

TEST(MainLayout, FirstGeometryIsTwoThirdsCentredOrTheWholeSmallScreen) {
    // 1920 * 2 / 3 = 1280, which leaves (1920 - 1280) / 2 = 320 on each side.
    EXPECT_EQ(FirstWindowGeometry({1920, 1080}), (pixel_rect{320, 180, 1280, 720}));
    EXPECT_EQ(FirstWindowGeometry({800, 600}), (pixel_rect{0, 0, 800, 600}));
    EXPECT_EQ(FirstWindowGeometry({1024, 599}), (pixel_rect{0, 0, 1024, 599}));
}

TEST(MainLayout, UnitButtonTextFollowsTheUnitFactor) {
    EXPECT_STREQ(UnitButtonText(1.0), "Inch");
    // The factor need not be exactly 1000 to read as mil.
    EXPECT_STREQ(UnitButtonText(1000.05), "mil");
    EXPECT_STREQ(UnitButtonText(25.4), "mm");
    // An unknown factor gives an empty string, not null: EXPECT_STREQ tells the two apart.
    EXPECT_STREQ(UnitButtonText(10.0), "");
}

TEST(LayerNames, MatchLayerNameTakesPrefixesAndExtensionsInAnyCase) {
    struct row {
        const char* name;
        bool match;
    };
    const row rows[] = {
        {"board.GTL", true},   // after the dot, any case
        {"gtlANYTHING", true},  // a prefix
        {"GtL", true},
        {"ab.g", true},        // the name ends inside the pattern
        {"abc", false},        // three other letters
        {"gt", false},         // shorter than the pattern
        {"board.gbl", false},
        {"board.", false},     // a last-character dot is not searched
        {"x.gtx.gtl", true},   // any dot
    };
    for (const row& r : rows) EXPECT_EQ(MatchLayerName(r.name, "gtl"), r.match) << r.name;
    // An empty pattern matches nothing, though every name could be said to start with it.
    EXPECT_FALSE(MatchLayerName("gtl", ""));
}

}  // namespace

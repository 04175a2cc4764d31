// Item collectors of a layer: what each gathers over the sub-layers, in
// which order, what a selection that lists an item twice gives, the marks
// they leave, and the copies of the selection among the other items.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "model/gbr_item_trace.h"
#include "model/gbr_layer.h"
#include "model/gbr_sublayer.h"
#include "round_pad_table.h"

using namespace dova::boardcore;

namespace {

using items = std::vector<gbr_item*>;

// Each layer in these tests refers to this one shared table, and the traces are made without a
// dcode.
gbr_dcode_table& table() { return dova::test::round_pad_table(); }

// The shape is filled in directly, so the bounds have to be brought up to date before the item
// joins the sub-layer. The sub-layer's list keeps the item alive; the returned pointer is a plain
// one for comparing and selecting.
gbr_item* add_trace(gbr_sublayer& s, const std::function<void(shape_value&)>& make) {
    auto t = std::make_shared<gbr_item_trace>(polarity_dark, nullptr, 0);
    make(t->shape);
    t->update_bounds();
    s.items.push_back(t);
    return t.get();
}

// Relies on the sub-layer appending the new flash, so that the last item is the one just made.
gbr_item* add_flash(gbr_sublayer& s, geo_point p) {
    s.add_flash(10, polarity_dark, p.x, p.y, 0);
    return s.items.back().get();
}

const geo_point square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const arc_vertex arcs[] = {{0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 0}};

// Two sub-layers: f0 t0 p0 f1 | f2 t1 x1.
struct two_sublayers {
    // Members are initialised in the order they are declared, and that order is the item order the
    // tests expect. Moving a member changes the lists, and the layer has to come before the
    // references into it.
    gbr_layer layer{"L", &table()};
    gbr_sublayer& s0 = layer.add_sublayer("a");
    gbr_item* f0 = add_flash(s0, {0, 0});
    gbr_item* t0 = add_trace(s0, [](shape_value& v) { v.set_track(0.01, 0, {0, 0}, {1, 0}, 0); });
    gbr_item* p0 = add_trace(s0, [](shape_value& v) { v.set_polygon(square, 4); });
    gbr_item* f1 = add_flash(s0, {1, 0});
    gbr_sublayer& s1 = layer.add_sublayer("b");
    gbr_item* f2 = add_flash(s1, {2, 0});
    gbr_item* t1 = add_trace(s1, [](shape_value& v) { v.set_track(0.0, 0, {0, 1}, {1, 1}, 0); });
    // The lambda uses s1 through this, so it must stay below the declaration of s1.
    gbr_item* x1 = [this] {
        text_record r;
        r.height = 0.1;
        r.char_width = 0.1;
        r.text = "X";
        s1.add_text(r);
        return s1.items.back().get();
    }();

    // Marks come out in item order over both sub-layers, so index 4 is f2, the one item the
    // selection test leaves unselected.
    std::vector<int32_t> marks() const {
        std::vector<int32_t> out;
        for (gbr_item* i : {f0, t0, p0, f1, f2, t1, x1}) out.push_back(i->mark);
        return out;
    }
    void set_marks(int32_t value) {
        for (gbr_item* i : {f0, t0, p0, f1, f2, t1, x1}) i->mark = value;
    }
};

}  // namespace

TEST(LayerCollectors, WholeListsInSublayerAndItemOrderAppended) {
    two_sublayers l;
    // The collectors below write 0, 1 or 2 when they mark, so a 7 that survives proves that a mark
    // was not touched.
    l.set_marks(7);
    items out{nullptr};  // collectors append to what the caller holds
    l.layer.collect_items(out);
    EXPECT_EQ(out, (items{nullptr, l.f0, l.t0, l.p0, l.f1, l.f2, l.t1, l.x1}));
    // The list is not emptied in between: the three flashes follow the eight entries already
    // there.
    l.layer.collect_flashes(out);
    EXPECT_EQ(out, (items{nullptr, l.f0, l.t0, l.p0, l.f1, l.f2, l.t1, l.x1, l.f0, l.f1, l.f2}));
    EXPECT_EQ(l.marks(), std::vector<int32_t>(7, 7));

    // With no sub-layers, each of these collectors has to leave the list as it was.
    gbr_layer empty("E", &table());
    items none;
    empty.collect_items(none);
    empty.collect_flashes(none);
    empty.collect_selected_items(none);
    empty.collect_unselected_items(none);
    empty.collect_saved_selection(none);
    EXPECT_TRUE(none.empty());
}

// A selection that lists f1 and t0 twice: the set collector takes each
// once, the entry collectors take every entry, the once collector neither.
TEST(LayerCollectors, SelectionListingAnItemTwice) {
    two_sublayers l;
    // The selection runs in another order than the items, which tells collectors that walk the
    // items from those that walk the selection.
    l.s0.selected = {l.f1, l.t0, l.f0, l.f1, l.t0, l.p0};
    l.s1.selected = {l.t1, l.x1};

    l.set_marks(7);
    items selected;
    l.layer.collect_selected_items(selected);
    // Item order, not selection order: f0 leads although f1 was selected first. Selected items are
    // left with mark 1, and f2 with 0.
    EXPECT_EQ(selected, (items{l.f0, l.t0, l.p0, l.f1, l.t1, l.x1}));
    EXPECT_EQ(l.marks(), (std::vector<int32_t>{1, 1, 1, 1, 0, 1, 1}));

    l.set_marks(7);
    items once;
    l.layer.collect_selected_once(once);
    // The marks act as counts here: f1 and t0 reach 2 and drop out, while items with exactly 1 are
    // taken.
    EXPECT_EQ(once, (items{l.f0, l.p0, l.t1, l.x1}));
    EXPECT_EQ(l.marks(), (std::vector<int32_t>{1, 2, 1, 2, 0, 1, 1}));

    l.set_marks(7);
    items flashes;
    l.layer.collect_selected_flashes(flashes);
    // Selection order with repeats: f1, f0, f1 are the flashes among the six entries of s0. f2 is
    // a flash too, but is not selected.
    EXPECT_EQ(flashes, (items{l.f1, l.f0, l.f1}));
    items stroked;
    l.layer.collect_stroked_traces(stroked);
    EXPECT_EQ(stroked, (items{l.t0, l.t0, l.t1}));  // the polygon and the text are not stroked
    EXPECT_EQ(l.marks(), std::vector<int32_t>(7, 7));

    items unselected;
    // The marks are the reverse of those of collect_selected_items: 1 on the unselected f2, 0 on
    // the selected items.
    l.layer.collect_unselected_items(unselected);
    EXPECT_EQ(unselected, (items{l.f2}));
    EXPECT_EQ(l.marks(), (std::vector<int32_t>{0, 0, 0, 0, 1, 0, 0}));

    // The saved selection is handed out as it stands, repeats and all.
    l.s0.highlighted = {l.p0, l.p0};
    // The saved selection is read from highlighted, apart from selected: f2 comes out although it
    // is not selected.
    l.s1.highlighted = {l.f2};
    items saved;
    l.layer.collect_saved_selection(saved);
    EXPECT_EQ(saved, (items{l.p0, l.p0, l.f2}));
}

TEST(LayerCollectors, StrokedTracesByShape) {
    struct row {
        const char* name;
        std::function<void(shape_value&)> make;
        bool stroked;
    };
    // The kind of shape decides, not the pen width: the zero-width track and the arc polyline of
    // width 0 count as stroked. The last row leaves the shape unset, which must give no entry.
    const std::vector<row> rows{
        {"track", [](shape_value& v) { v.set_track(0.02, 0, {0, 0}, {1, 0}, 0); }, true},
        {"zero-width track", [](shape_value& v) { v.set_track(0, 0, {0, 0}, {1, 0}, 0); }, true},
        {"arc", [](shape_value& v) { v.set_arc(0.01, {0, 0}, 1, 0, 90); }, true},
        {"polyline", [](shape_value& v) { v.set_polyline(square, 4, 0.01, 0, 0); }, true},
        {"arc polyline", [](shape_value& v) { v.set_arc_polyline(arcs, 3, 0.0); }, true},
        {"polygon", [](shape_value& v) { v.set_polygon(square, 4); }, false},
        {"arc polygon", [](shape_value& v) { v.set_arc_polygon(arcs, 3); }, false},
        {"circle", [](shape_value& v) { v.set_circle({0, 0}, 1); }, false},
        {"rectangle", [](shape_value& v) { v.set_rect({0, 0, 1, 1}); }, false},
        {"no shape", [](shape_value&) {}, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        gbr_layer layer("L", &table());
        gbr_sublayer& s = layer.add_sublayer(nullptr);
        // The collector looks at selected items only, so without this line even the stroked rows
        // would give nothing.
        s.selected = {add_trace(s, r.make)};
        items out;
        layer.collect_stroked_traces(out);
        EXPECT_EQ(out.size(), r.stroked ? 1u : 0u);
    }
}

TEST(LayerCollectors, CopiesOfTheSelectionAmongTheOtherItems) {
    gbr_layer layer("L", &table());
    gbr_sublayer& s = layer.add_sublayer(nullptr);
    gbr_item* a = add_flash(s, {0, 0});
    // The pair to look for is a flash with a 0.5 long track starting at its centre. The next two
    // items repeat it, moved by (3, 1).
    gbr_item* b = add_trace(s, [](shape_value& v) { v.set_track(0.01, 0, {0, 0}, {0.5, 0}, 0); });
    add_flash(s, {3, 1});
    add_trace(s, [](shape_value& v) { v.set_track(0.01, 0, {3, 1}, {3.5, 1}, 0); });
    add_flash(s, {-2, 4});  // a flash alone is no copy of the pair
    // No copy either: this track is 0.6 long and has no flash at its start.
    add_trace(s, [](shape_value& v) { v.set_track(0.01, 0, {5, 5}, {5.6, 5}, 0); });
    // The track comes first and is listed twice; neither the order nor the repeat may hide the
    // copy or report it twice.
    s.selected = {b, a, b};

    // The entry put in beforehand has to stay, so the one copy found is offsets[1]. Its offset
    // leads from the copy back to the selection: (0, 0) less (3, 1) is (-3, -1).
    std::vector<geo_point> offsets{{9, 9}};
    layer.find_selection_copies(offsets);
    ASSERT_EQ(offsets.size(), 2u);
    EXPECT_NEAR(offsets[1].x, -3, 1e-9);
    EXPECT_NEAR(offsets[1].y, -1, 1e-9);
}

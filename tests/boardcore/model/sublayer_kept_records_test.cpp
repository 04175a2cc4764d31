// Kept draw records through the built boardpaint.so: after each kind of
// change, the next batched draw paints what freshly made records paint, and
// the change shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "document/bindings/boardpaint_binding.h"
#include "document/work/settings.h"
#include "fake_outliner.h"
#include "recording_boardpaint.h"
#include "model/drawing_generation.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_sublayer.h"
#include "scoped_setting.h"

using namespace dova::boardcore;
using dova::test::recorded_call;
using dova::test::recording_boardpaint;
using dova::test::scoped_setting;

namespace {

constexpr int32_t canvas_px = 120;

// Thirteen items (enough for the batched path): six flashes of aperture
// 10, an off-centre rectangle so that turning and mirroring show, the last
// one turned (its records point into the aperture's rotated outlines); five
// tracks of aperture 11; a flash of aperture 13, a rectangle bitten by a
// clear circle, whose filled outline differs from its primitives; one flash
// of number 12, which the table lacks.
struct board {
    gbr_dcode_table table;
    gbr_sublayer sub{"kept", &table};

    board() {
        table.start(10, "R");
        table.add_rect(1, 0.02, 0.01, 0.06, 0.03);
        table.commit();
        table.start(11, "C");
        table.add_circle(1, 0, 0, 0.02);
        table.commit();
        table.start(13, "bitten");
        table.add_rect(1, 0, 0, 0.16, 0.08);
        table.add_circle(0, 0.08, 0, 0.08);
        table.commit();
        for (int32_t i = 0; i < 6; ++i) sub.add_flash(10, polarity_dark, 0.1 + 0.15 * i, 0.2, i == 5 ? 30.0 : 0.0);
        for (int32_t i = 0; i < 5; ++i) sub.add_line(11, polarity_dark, {0.1 + 0.15 * i, 0.5}, {0.2 + 0.15 * i, 0.7});
        sub.add_flash(13, polarity_dark, 0.2, 0.9, 0);
        sub.add_flash(12, polarity_dark, 0.5, 0.9, 0);
    }
    gbr_dcode& aperture(int32_t number) { return *table.apertures().find(number); }
    gbr_item_flash& flash(size_t i) { return static_cast<gbr_item_flash&>(*sub.items[i]); }
};

// A sub-layer of the same items and selection, so of freshly made records.
struct fresh_copy {
    gbr_sublayer sub;
    explicit fresh_copy(const gbr_sublayer& s) : sub(s.name.c_str(), s.dcode_table) {
        sub.items = s.items;
        sub.selected = s.selected;
        sub.highlighted = s.highlighted;
    }
};

std::vector<uint8_t> paint(const boardpaint_table& t, boardpaint_api::draw_handle o, gbr_sublayer& s) {
    t.clearImage(o);
    s.draw(o, 0x00C0FF, 0x00C0FF);
    const raster_canvas* c = t.getWinBmp(o);
    return std::vector<uint8_t>(c->bits, c->bits + static_cast<size_t>(c->stride) * c->height);
}

TEST(SublayerKeptRecords, EveryChangeIsDrawnAsFreshRecordsDrawIt) {
    ASSERT_EQ(bind_boardpaint(), 0);
    const boardpaint_table& t = boardpaint_entries();
    boardpaint_api::draw_handle o = t.getDrawObj(canvas_px, canvas_px);
    ASSERT_NE(o, nullptr);
    t.setLogicRec(o, -0.05, -0.05, 1.1, 1.1);
    t.setBkColor(o, 0);
    t.setDrawMode(o, DRAW_FILLED);
    ASSERT_TRUE(batched_draw_enabled.load());

    struct row {
        const char* name;
        std::function<void(board&)> change;
        std::function<void(board&)> prepare = [](board&) {};  // before the first drawing
    };
    const row rows[] = {
        {"flash added", [](board& b) { b.sub.add_flash(10, polarity_dark, 0.9, 0.9, 0); }},
        {"sub-layer moved", [](board& b) { b.sub.move({0.05, 0.03}); }},
        {"one flash turned in place",
         [](board& b) {
             const geo_point p = b.flash(2).pos;
             b.flash(2).rotate(90.0);  // about the origin
             b.flash(2).move({p.x - b.flash(2).pos.x, p.y - b.flash(2).pos.y});
         }},
        {"aperture reshaped",
         [](board& b) {
             dcode_primitive_list p;
             shape_value s;
             s.set_center_rect({0, 0}, 0.1, 0.1);
             p.emplace_back(std::move(s), 1);
             b.aperture(10).set_primitives(std::move(p));
         }},
        {"aperture mirrored", [](board& b) { b.aperture(10).mirror_x(); }},
        {"pen of the tracks' aperture widened",
         [](board& b) {
             dcode_primitive_list p;
             shape_value s;
             s.set_circle({0, 0}, 0.06);
             p.emplace_back(std::move(s), 1);
             b.aperture(11).set_primitives(std::move(p));
         }},
        {"unknown number bound later",
         [](board& b) {
             b.table.start(12, "C");
             b.table.add_circle(1, 0, 0, 0.08);
             b.table.commit();
             b.sub.resolve_apertures();
         }},
        {"polarity flipped",
         [](board& b) {
             b.sub.items[3]->polarity = polarity_clear;
             b.sub.items[3]->update_bounds();
         }},
        {"items dropped from the list", [](board& b) { b.sub.items.resize(8); }},
        // The sub-layer's edit operations.
        {"selected item taken out",
         [](board& b) {
             item_list out;
             b.sub.select_item(b.sub.items[1].get());
             b.sub.extract_selected(nullptr, out);
         }},
        {"items removed", [](board& b) { b.sub.remove_items(nullptr, std::span(b.sub.items).subspan(7, 2)); }},
        {"selected replaced",
         [](board& b) {
             item_list out;
             const item_ptr added[] = {b.sub.items[0]->clone()};
             added[0]->move({0.3, 0.35});
             b.sub.select_item(b.sub.items[0].get());
             b.sub.replace_selected(nullptr, out, added);
         }},
        {"selected polarity inverted",
         [](board& b) {
             b.sub.select_item(b.sub.items[3].get());
             b.sub.invert_selected_polarity();
             b.sub.selected.clear();  // drawn over in the selection colour it would hide the change
         }},
        {"traces put before flashes", [](board& b) { b.sub.traces_before_flashes(); },
         // A clear track over the first flash, drawn after it.
         [](board& b) { b.sub.add_line(11, polarity_clear, {0.05, 0.2}, {0.2, 0.21}); }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        board b;
        r.prepare(b);
        const std::vector<uint8_t> before = paint(t, o, b.sub);
        EXPECT_EQ(paint(t, o, b.sub), before) << "kept records draw the same";
        r.change(b);
        const std::vector<uint8_t> after = paint(t, o, b.sub);
        fresh_copy f(b.sub);
        const std::vector<uint8_t> fresh = paint(t, o, f.sub);
        EXPECT_NE(fresh, before) << "the change shows";
        EXPECT_EQ(after, fresh);
    }

    // Settings the records depend on.
    {
        SCOPED_TRACE("draw mode");
        board b;
        const std::vector<uint8_t> before = paint(t, o, b.sub);
        scoped_setting<int32_t> outline(current_draw_mode, DRAW_OUTLINE);
        t.setDrawMode(o, DRAW_OUTLINE);
        const std::vector<uint8_t> after = paint(t, o, b.sub);
        EXPECT_NE(after, before);
        fresh_copy f(b.sub);
        EXPECT_EQ(after, paint(t, o, f.sub));
        t.setDrawMode(o, DRAW_FILLED);
    }
    t.DestroyDrawObj(o);
}

// Label strokes have no width, so the real painter shows none of them:
// their records are compared as the recording stand-in receives them.
struct record_view {
    int32_t shape_type;
    geo_point position;
    int64_t positioned;
    std::vector<geo_point> points;
    bool operator==(const record_view& o) const {
        return shape_type == o.shape_type && position.x == o.position.x && position.y == o.position.y &&
               positioned == o.positioned && points.size() == o.points.size() &&
               std::equal(points.begin(), points.end(), o.points.begin(),
                          [](geo_point a, geo_point b) { return a.x == b.x && a.y == b.y; });
    }
};

std::vector<record_view> drawn_records(gbr_sublayer& s) {
    recording_boardpaint paint;
    s.draw(recording_boardpaint::handle(), 0x00C0FF, 0x00C0FF);
    std::vector<record_view> out;
    for (const recorded_call& c : paint.calls())
        for (const recorded_call& r : c.records) out.push_back({r.shape_type, r.position, r.value, r.points});
    return out;
}

// The records of the next draw after a change against those of a fresh
// sub-layer.
void expect_fresh(gbr_sublayer& s, const std::vector<record_view>& before) {
    const std::vector<record_view> after = drawn_records(s);
    fresh_copy f(s);
    const std::vector<record_view> fresh = drawn_records(f.sub);
    EXPECT_FALSE(fresh == before) << "the change shows";
    EXPECT_TRUE(after == fresh);
}

TEST(SublayerKeptRecords, LabelChangesMakeNewRecords) {
    scoped_setting<double> size(flash_label_size, flash_label_size_default);
    board b;
    b.flash(0).set_label("A");
    std::vector<record_view> before = drawn_records(b.sub);
    {
        SCOPED_TRACE("outliner installed");
        dova::test::fake_outliner outliner;
        expect_fresh(b.sub, before);
        before = drawn_records(b.sub);
        {
            SCOPED_TRACE("label size");
            flash_label_size.store(2 * flash_label_size_default);
            expect_fresh(b.sub, before);
        }
        before = drawn_records(b.sub);
        SCOPED_TRACE("second label");
        b.flash(1).set_label("B");
        expect_fresh(b.sub, before);
    }
}

// Large lists are collected in slices on several threads. Their records,
// each with the colour it is drawn in, must be those of one walk over the
// items: here the same items in sub-layers small enough to be walked
// whole, drawn in order on a second, equal table. The flashes are turned
// to angles closer than the cache's tolerance, so a thread taking them out
// of item order would reuse other entries; clear runs cross the slices.
constexpr int32_t large_list_items = 40000;

void equal_apertures(gbr_dcode_table& table) {
    table.start(11, "C");
    table.add_circle(1, 0, 0, 0.02);
    table.commit();
    table.start(13, "two");  // two records per flash
    table.add_rect(1, 0, 0, 0.16, 0.08);
    table.add_circle(1, 0.08, 0, 0.08);
    table.commit();
    for (int32_t n = 20; n < 28; ++n) {
        table.start(n, "R");
        table.add_rect(1, 0.01 * (n - 19), 0.01, 0.02 + 0.005 * (n - 20), 0.03);
        table.commit();
    }
}

void add_mixed_items(gbr_sublayer& s, int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) {
        const uint8_t polarity = (i / 3001) % 3 == 2 ? polarity_clear : polarity_dark;
        const double x = 0.01 * (i % 100), y = 0.01 * (i / 100 % 100);
        if (i % 5 == 4) {
            s.add_line(11, polarity, {x, y}, {x + 0.02, y});
            continue;
        }
        const double angle = i % 4 == 0 ? 0.0 : 15.0 * (i % 7) + 0.0004 * (i / 7 % 3);
        s.add_flash(i % 3 == 0 ? 13 : 20 + i % 8, polarity, x, y, angle);
    }
}

struct coloured_record {
    int64_t colour;
    record_view record;
    bool operator==(const coloured_record& o) const { return colour == o.colour && record == o.record; }
};

std::vector<coloured_record> coloured_records(std::span<gbr_sublayer* const> subs) {
    recording_boardpaint paint;
    for (gbr_sublayer* s : subs) s->draw(recording_boardpaint::handle(), 0x00C0FF, 0x00C0FF);
    std::vector<coloured_record> out;
    int64_t colour = -2;
    for (const recorded_call& c : paint.calls()) {
        if (c.entry == "setC") colour = c.value;
        // A text as its characters and place.
        if (!c.text.empty())
            out.push_back({colour, {-1, {c.text_rec.x, c.text_rec.y}, static_cast<int64_t>(std::hash<std::string>{}(c.text)), {}}});
        for (const recorded_call& r : c.records) out.push_back({colour, {r.shape_type, r.position, r.value, r.points}});
    }
    return out;
}

TEST(SublayerKeptRecords, LargeListsGiveTheRecordsOfOneWalk) {
    gbr_dcode_table large_table, walked_table;
    equal_apertures(large_table);
    equal_apertures(walked_table);
    gbr_sublayer large("large", &large_table);
    add_mixed_items(large, 0, large_list_items);
    std::vector<std::unique_ptr<gbr_sublayer>> pieces;
    for (int32_t from = 0; from < large_list_items; from += 10000) {
        pieces.push_back(std::make_unique<gbr_sublayer>("piece", &walked_table));
        add_mixed_items(*pieces.back(), from, from + 10000);
    }
    // Texts among the last piece's items, in the middle and at the ends of
    // the slices there: drawn after the runs, in item order (the walked
    // pieces draw their texts after their own runs, so the last piece's
    // come after all of them too).
    for (const size_t at : {30000, 31234, 34999, 35000, 36666, 39999}) {
        const text_record t{0.05, 0.04, 0.01, 0, 0.1 * static_cast<double>(at % 7), 0.3, 0, 0, "T", 0};
        const auto insert = [&t](gbr_sublayer& s, size_t where) {
            s.add_text(t);
            std::rotate(s.items.begin() + static_cast<std::ptrdiff_t>(where), s.items.end() - 1, s.items.end());
            s.bounds = geo_rect_empty;
        };
        insert(large, at);
        insert(*pieces[at / 10000], at % 10000);
    }
    std::vector<gbr_sublayer*> walked;
    for (auto& p : pieces) walked.push_back(p.get());
    gbr_sublayer* const large_only[] = {&large};

    const std::vector<coloured_record> expected = coloured_records(walked);
    ASSERT_GT(expected.size(), static_cast<size_t>(large_list_items));
    const std::vector<coloured_record> sliced = coloured_records(large_only);
    EXPECT_TRUE(sliced == expected);
    EXPECT_EQ(std::count_if(sliced.begin(), sliced.end(), [](const coloured_record& r) { return r.record.shape_type == -1; }),
              6);
    EXPECT_EQ(large_table.apertures().find(20)->rotated_cache_size(),
              walked_table.apertures().find(20)->rotated_cache_size());

    // A labelled flash is collected on the calling thread: the whole list
    // then is, with the same records.
    scoped_setting<double> size(flash_label_size, flash_label_size_default);
    dova::test::fake_outliner outliner;
    static_cast<gbr_item_flash&>(*large.items[20001]).set_label("L");
    static_cast<gbr_item_flash&>(*pieces[2]->items[1]).set_label("L");
    const std::vector<coloured_record> labelled = coloured_records(walked);
    EXPECT_FALSE(labelled == expected);
    EXPECT_TRUE(coloured_records(large_only) == labelled);
}

}  // namespace

// After a change, kept records are mended where the change allows it and
// made whole otherwise; either way the next draw gives, record by record
// and colour by colour, what a full collection of the items gives (a
// fresh sub-layer of the same items on the same table), and so does the
// draw after a further removal, still mended. The list is large
// enough to be collected in slices, and the changed items sit in clear and
// dark runs, at slice boundaries and among turned flashes.
TEST(SublayerKeptRecords, MendedRecordsEqualThoseOfAFullCollection) {
    struct row {
        const char* name;
        std::function<void(gbr_sublayer& large, gbr_sublayer& other)> change;
        bool mended;  // no full collection
    };
    auto flip = [](gbr_item& item) {
        item.polarity = item.polarity == polarity_clear ? polarity_dark : polarity_clear;
        item.update_bounds();
    };
    auto flash_at = [](gbr_sublayer& s, size_t i) -> gbr_item_flash& { return static_cast<gbr_item_flash&>(*s.items[i]); };
    const row rows[] = {
        {"nothing of this list changed",
         [](gbr_sublayer&, gbr_sublayer& other) {
             other.items[0]->move({0.1, 0.1});
             other.add_flash(20, polarity_dark, 0.5, 0.5, 0);
             other.remove_items(nullptr, std::span(other.items).first(1));
         },
         true},
        {"items appended",
         [](gbr_sublayer& large, gbr_sublayer&) {
             large.add_flash(13, polarity_dark, 0.3, 0.3, 0);
             large.add_flash(21, polarity_dark, 0.3, 0.4, 33.0);
             large.add_line(11, polarity_clear, {0.3, 0.3}, {0.4, 0.3});
             const item_ptr more[] = {large.items[5]->clone(), large.items[6]->clone()};
             large.add_items(more);
         },
         true},
        {"mended twice",  // after the draw that followed the first edit below
         [](gbr_sublayer& large, gbr_sublayer&) {
             large.add_flash(22, polarity_clear, 0.1, 0.1, 0);
             large.remove_items(nullptr, std::span(large.items).subspan(2, 1));  // before the one removed first
         },
         true},
        {"flash and track moved",
         [](gbr_sublayer& large, gbr_sublayer&) {
             large.items[9999]->move({0.05, 0.0});  // a two-record flash at a slice boundary
             large.items[4]->move({0.0, 0.05});     // a track
             large.items[6002]->move({0.02, 0.02});  // a turned flash in a clear run
         },
         true},
        {"flash turned", [&](gbr_sublayer& large, gbr_sublayer&) {
             flash_at(large, 7).angle = 47.0;
             flash_at(large, 7).update_bounds();
         }, true},
        {"polarity flipped in the middle and at the ends of runs",
         [&](gbr_sublayer& large, gbr_sublayer&) {
             flip(*large.items[100]);
             flip(*large.items[101]);
             flip(*large.items[6002]);   // first of a clear run
             flip(*large.items[9002]);   // last of a clear run
             flip(*large.items[39999]);  // the last item
             flip(*large.items[101]);    // and back
         },
         true},
        {"items removed here and there",
         [](gbr_sublayer& large, gbr_sublayer&) {
             const item_ptr gone[] = {large.items[0], large.items[2001], large.items[2002], large.items[6002],
                                      large.items[9999], large.items[10000], large.items[39999]};
             large.remove_items(nullptr, gone);
         },
         true},
        // The list's start and end where they were: the end's notes moved
        // as a block, texts and slice starts among them.
        {"one item removed in the middle",
         [](gbr_sublayer& large, gbr_sublayer&) { large.remove_items(nullptr, std::span(large.items).subspan(13333, 1)); },
         true},
        {"a few items removed close together, then one appended",
         [](gbr_sublayer& large, gbr_sublayer&) {
             const item_ptr gone[] = {large.items[4095], large.items[4097], large.items[4100], large.items[6003]};
             large.remove_items(nullptr, gone);
             large.add_flash(13, polarity_dark, 0.25, 0.25, 0);
         },
         true},
        {"the items of a whole slice removed but its first",
         [](gbr_sublayer& large, gbr_sublayer&) {
             large.items.erase(large.items.begin() + 2501, large.items.begin() + 5000);
             large.bounds = geo_rect_empty;
         },
         true},
        // Every later item is then new: too many to mend.
        {"an item replaced by a copy in its place",
         [](gbr_sublayer& large, gbr_sublayer&) {
             large.items[20000] = large.items[20000]->clone();
             large.bounds = geo_rect_empty;
         },
         false},
        {"a block removed across a slice boundary, an item moved, a flash appended",
         [](gbr_sublayer& large, gbr_sublayer&) {
             large.items.erase(large.items.begin() + 9000, large.items.begin() + 21000);
             large.bounds = geo_rect_empty;
             large.items[5]->move({0.01, 0});
             large.add_flash(13, polarity_clear, 0.2, 0.2, 0);
         },
         true},
        {"another record count",
         [&](gbr_sublayer& large, gbr_sublayer&) {
             flash_at(large, 1).dcode = large.dcode_table->apertures().find(13);
             flash_at(large, 1).update_bounds();
         },
         false},
        {"polarity inverted and moved to the end",
         [](gbr_sublayer& large, gbr_sublayer&) {
             large.select_item(large.items[10].get());
             large.invert_selected_polarity();
             large.selected.clear();
         },
         true},
        {"a text removed, one moved, one appended",
         [](gbr_sublayer& large, gbr_sublayer&) {
             large.remove_items(nullptr, std::span(large.items).subspan(100, 1));
             large.items[9998]->move({0.02, 0.0});
             text_record t{0.05, 0.04, 0.01, 0, 0.4, 0.4, 0, 0, "U", 0};
             large.add_text(t);
         },
         true},
        {"everything reordered", [](gbr_sublayer& large, gbr_sublayer&) { large.traces_before_flashes(); }, false},
        // Made whole over the earlier records: each must be written where it
        // differs, and those past the new end dropped.
        {"every item moved", [](gbr_sublayer& large, gbr_sublayer&) { large.move({0.01, -0.02}); }, false},
        {"a block cut out, then a change nothing can be mended from",
         [](gbr_sublayer& large, gbr_sublayer&) {
             large.items.erase(large.items.begin() + 1000, large.items.begin() + 14000);
             large.bounds = geo_rect_empty;
             note_drawing_change();
         },
         false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        gbr_dcode_table table;
        equal_apertures(table);
        gbr_sublayer large("large", &table);
        add_mixed_items(large, 0, large_list_items);
        // Texts among them, drawn after the runs in item order.
        for (const size_t at : {100, 9999, 30000}) {
            text_record t{0.05, 0.04, 0.01, 0, 0.1 * static_cast<double>(at % 7), 0.3, 0, 0, "T", 0};
            large.add_text(t);
            std::rotate(large.items.begin() + static_cast<std::ptrdiff_t>(at), large.items.end() - 1, large.items.end());
        }
        large.bounds = geo_rect_empty;
        gbr_sublayer other("other", &table);
        add_mixed_items(other, 0, 20);
        gbr_sublayer* const both[] = {&large, &other};
        coloured_records(both);
        if (std::string(r.name) == "mended twice") {
            large.add_line(11, polarity_dark, {0.2, 0.2}, {0.3, 0.2});
            large.remove_items(nullptr, std::span(large.items).subspan(3, 1));
            coloured_records(both);
        }
        const uint64_t collections = large.draw_record_collections();
        r.change(large, other);
        gbr_sublayer* const large_only[] = {&large};
        const std::vector<coloured_record> drawn = coloured_records(large_only);
        EXPECT_EQ(large.draw_record_collections(), collections + (r.mended ? 0 : 1));
        fresh_copy f(large);
        gbr_sublayer* const fresh[] = {&f.sub};
        EXPECT_TRUE(drawn == coloured_records(fresh));
        // The notes kept for the next change point at the items where they
        // now stand: an item taken out near the start is mended again.
        const uint64_t before_second = large.draw_record_collections();
        large.remove_items(nullptr, std::span(large.items).subspan(1, 1));
        const std::vector<coloured_record> again = coloured_records(large_only);
        EXPECT_EQ(large.draw_record_collections(), before_second);
        fresh_copy g(large);
        gbr_sublayer* const fresh_again[] = {&g.sub};
        EXPECT_TRUE(again == coloured_records(fresh_again));
    }
}

// A sub-layer with clear items spread through it comes to boardpaint as
// many short runs, drawn in one call when boardpaint has the entry for it:
// the picture is the one the runs give drawn one by one.
TEST(SublayerKeptRecords, SpreadClearItemsPaintAsTheirRunsOneByOne) {
    ASSERT_EQ(bind_boardpaint(), 0);
    const boardpaint_table& t = boardpaint_entries();
    ASSERT_NE(t.drawObjINTS_runs, nullptr);
    boardpaint_api::draw_handle o = t.getDrawObj(400, 400);
    ASSERT_NE(o, nullptr);
    t.setLogicRec(o, -0.05, -0.05, 2.1, 2.1);
    t.setBkColor(o, 0);
    t.setDrawMode(o, DRAW_FILLED);
    board b;
    // Overlapping flashes and tracks over the board, every tenth clear.
    for (int32_t i = 0; i < 4000; ++i) {
        const double x = 0.02 * (i % 100), y = 0.05 * (i / 100);
        const uint8_t polarity = i % 10 == 9 ? polarity_clear : polarity_dark;
        if (i % 2)
            b.sub.add_flash(10, polarity, x, y, i % 3 ? 0.0 : 15.0);
        else
            b.sub.add_line(11, polarity, {x, y}, {x + 0.03, y + 0.04});
    }
    const std::vector<uint8_t> in_one_call = paint(t, o, b.sub);
    boardpaint_table run_by_run = t;
    run_by_run.drawObjINTS_runs = nullptr;
    const boardpaint_table earlier = install_boardpaint_entries(run_by_run);
    const std::vector<uint8_t> one_by_one = paint(run_by_run, o, b.sub);
    install_boardpaint_entries(earlier);
    EXPECT_GT(std::count_if(one_by_one.begin(), one_by_one.end(), [](uint8_t v) { return v != 0; }), 20000);
    EXPECT_TRUE(in_one_call == one_by_one);
    t.DestroyDrawObj(o);
}

namespace {

// What the painter was asked to draw after a collection that drew slices
// as it made them.
struct made_calls {
    static inline boardpaint_api::drawObjINTS_made_fn made = nullptr;
    static inline boardpaint_api::drawObjINTS_fn ints = nullptr;
    static inline boardpaint_api::drawObjINTS_runs_fn runs = nullptr;
    static inline int32_t made_draws = 0;
    static inline int32_t later_draws = 0;
    static inline bool last_first = false;
    static void count_made(boardpaint_api::draw_handle o, uint32_t pieces, ints_piece_maker make, void* context,
                           int32_t mode) noexcept {
        ++made_draws;
        if (!last_first) return made(o, pieces, make, context, mode);
        // The order a busy machine may give: later slices drawn first.
        struct painter {
            boardpaint_api::draw_handle o;
            int32_t mode;
        } p{o, mode};
        const ints_piece_drawer draw = [](void* at, const ints_item* items, uint32_t count) noexcept {
            const auto& q = *static_cast<painter*>(at);
            ints(q.o, items, count, q.mode);
        };
        for (uint32_t piece = pieces; piece-- > 0;) make(context, piece, draw, &p);
    }
    static void count_ints(boardpaint_api::draw_handle o, const ints_item* items, uint32_t count, int32_t mode) noexcept {
        ++later_draws;
        ints(o, items, count, mode);
    }
    static void count_runs(boardpaint_api::draw_handle o, const ints_run* r, uint32_t count, int32_t mode) noexcept {
        ++later_draws;
        runs(o, r, count, mode);
    }
};

// Flashes of several apertures (every fourth turned when asked) and round
// tracks on a 100 x 100 grid that the list covers four times, so later
// items lie over earlier ones; items [clear_from, clear_to) clear.
void add_grid_items(gbr_sublayer& s, int32_t clear_from, int32_t clear_to, bool turned = false) {
    for (int32_t i = 0; i < large_list_items; ++i) {
        const uint8_t polarity = i >= clear_from && i < clear_to ? polarity_clear : polarity_dark;
        const double x = 0.01 * (i % 100), y = 0.01 * (i / 100 % 100);
        if (i % 5 == 4)
            s.add_line(11, polarity, {x, y}, {x + 0.02, y + 0.01});
        else
            s.add_flash(i % 3 == 0 ? 13 : 20 + i % 8, polarity, x, y, turned && i % 4 == 1 ? 30.0 : 0.0);
    }
}

}  // namespace

// A long list collected whole is drawn by the painter a few records at a
// time as each slice is collected; the picture is, bit for bit, that of
// the records drawn in order once all are collected. Slices of one colour are
// not drawn again; with a clear run among them, or slices the painter
// could not be given (turned flashes, a label), the runs are drawn in
// order afterwards.
TEST(SublayerKeptRecords, ALayerDrawnWhileCollectedPaintsWhatItsRecordsPaintAfterwards) {
    ASSERT_EQ(bind_boardpaint(), 0);
    // A copy: the table in use is replaced below.
    const boardpaint_table t = boardpaint_entries();
    ASSERT_NE(t.drawObjINTS_made, nullptr);
    boardpaint_api::draw_handle o = t.getDrawObj(400, 400);
    ASSERT_NE(o, nullptr);
    t.setLogicRec(o, -0.05, -0.05, 1.15, 1.15);
    t.setBkColor(o, 0);
    scoped_setting<double> size(flash_label_size, flash_label_size_default);
    dova::test::fake_outliner outliner;

    struct row {
        const char* name;
        std::function<void(gbr_sublayer&)> fill;
        int32_t mode;
        bool drawn_while_collected;  // nothing drawn afterwards
        bool last_first = false;     // slices made and drawn from the last
    };
    const row rows[] = {
        {"dark flashes and tracks", [](gbr_sublayer& s) { add_grid_items(s, 0, 0); }, DRAW_FILLED, true},
        {"a clear block that later dark items cover", [](gbr_sublayer& s) { add_grid_items(s, 5000, 8000); },
         DRAW_FILLED, false},
        {"the same, the later slices made first", [](gbr_sublayer& s) { add_grid_items(s, 5000, 8000); },
         DRAW_FILLED, false, true},
        {"the same outlined: one colour", [](gbr_sublayer& s) { add_grid_items(s, 5000, 8000); }, DRAW_OUTLINE, true},
        {"turned flashes", [](gbr_sublayer& s) { add_grid_items(s, 0, 0, true); }, DRAW_FILLED, false},
        {"turned flashes among clear runs", [](gbr_sublayer& s) { add_mixed_items(s, 0, large_list_items); },
         DRAW_FILLED, false},
        {"a labelled flash",
         [](gbr_sublayer& s) {
             add_grid_items(s, 0, 0);
             static_cast<gbr_item_flash&>(*s.items[20001]).set_label("L");
         },
         DRAW_FILLED, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        scoped_setting<int32_t> mode(current_draw_mode, r.mode);
        t.setDrawMode(o, r.mode);
        gbr_dcode_table table;
        equal_apertures(table);
        gbr_sublayer s("drawn", &table);
        r.fill(s);

        boardpaint_table counted = t;
        made_calls::made = t.drawObjINTS_made;
        made_calls::ints = t.drawObjINTS;
        made_calls::runs = t.drawObjINTS_runs;
        counted.drawObjINTS_made = made_calls::count_made;
        counted.drawObjINTS = made_calls::count_ints;
        counted.drawObjINTS_runs = made_calls::count_runs;
        made_calls::made_draws = made_calls::later_draws = 0;
        made_calls::last_first = r.last_first;
        const boardpaint_table earlier = install_boardpaint_entries(counted);
        note_drawing_change();
        const std::vector<uint8_t> while_collected = paint(t, o, s);
        EXPECT_EQ(made_calls::made_draws, 1);
        EXPECT_EQ(made_calls::later_draws == 0, r.drawn_while_collected);

        boardpaint_table afterwards = t;
        afterwards.drawObjINTS_made = nullptr;
        install_boardpaint_entries(afterwards);
        const uint64_t collections = s.draw_record_collections();
        note_drawing_change();
        const std::vector<uint8_t> after_collection = paint(t, o, s);
        install_boardpaint_entries(earlier);
        EXPECT_EQ(s.draw_record_collections(), collections + 1);
        EXPECT_GT(std::count_if(after_collection.begin(), after_collection.end(), [](uint8_t v) { return v != 0; }),
                  20000);
        EXPECT_TRUE(while_collected == after_collection);
    }
    t.DestroyDrawObj(o);
}

namespace {

// Every kind of item the collection meets, in clear and dark runs: flashes
// of one and of two shapes, turned, at a non-finite angle, of a missing
// aperture, holding an empty label; round tracks, arcs and texts.
void add_every_kind(gbr_sublayer& s, int32_t count) {
    const text_record text{0.05, 0.04, 0.01, 0, 0.0, 0.3, 0, 0, "T", 0};
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t polarity = i % 997 < 5 ? polarity_clear : polarity_dark;
        const double x = 0.01 * (i % 100), y = 0.01 * (i / 100 % 100);
        switch (i % 10) {
            case 0: s.add_flash(11, polarity, x, y, 0); break;
            case 1: s.add_flash(13, polarity, x, y, 0); break;
            case 2: s.add_flash(20 + i % 8, polarity, x, y, 30.0); break;
            case 3: s.add_flash(20 + i % 8, polarity, x, y, std::numeric_limits<double>::quiet_NaN()); break;
            case 4: s.add_flash(12, polarity, x, y, 0); break;
            case 5:
                s.add_flash(13, polarity, x, y, 0);
                static_cast<gbr_item_flash&>(*s.items.back()).set_label("");
                break;
            case 6: s.add_arc(11, polarity, {x, y}, 0.04, 10, 200); break;
            case 7:
                if (i % 1000 == 7) {
                    s.add_text(text);
                    break;
                }
                [[fallthrough]];
            default: s.add_line(11, polarity, {x, y}, {x + 0.02, y + 0.01}); break;
        }
    }
}

}  // namespace

// A collection writes the records of upright flashes and traces itself:
// they must be, in item order, those each item gives, in every draw mode,
// for a list walked whole and one collected in slices.
TEST(SublayerKeptRecords, CollectedRecordsAreThoseEachItemGives) {
    for (const int32_t mode : {DRAW_FILLED, DRAW_OUTLINE})
        for (const int32_t count : {300, 20000}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << count << " items");
            scoped_setting<int32_t> draw_mode(current_draw_mode, mode);
            gbr_dcode_table table;
            equal_apertures(table);
            gbr_sublayer s("every kind", &table);
            add_every_kind(s, count);
            recording_boardpaint paint;
            s.draw(recording_boardpaint::handle(), 0x00C0FF, 0x00C0FF);
            std::vector<recorded_call> drawn;
            for (const recorded_call& c : paint.calls()) drawn.insert(drawn.end(), c.records.begin(), c.records.end());

            std::vector<ints_item> expected;
            for (const item_ptr& item : s.items) item->collect_draw_shapes(expected);
            ASSERT_EQ(drawn.size(), expected.size());
            size_t differing = 0;
            for (size_t i = 0; i < expected.size(); ++i)
                if (drawn[i].shape != expected[i].shape || drawn[i].position.x != expected[i].position.x ||
                    drawn[i].position.y != expected[i].position.y || drawn[i].value != expected[i].positioned)
                    ++differing;
            EXPECT_EQ(differing, 0u);
        }
}

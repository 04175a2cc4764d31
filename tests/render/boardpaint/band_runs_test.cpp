// Runs of records shared out by canvas rows: the picture of the runs drawn
// one after the other on one thread, and the rows a record may ink.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "band_rows.h"
#include "common/draw_records.h"
#include "dynlib/dynlib.h"
#include "fixture_board.h"
#include "test_support.h"
#include "workers.h"

using namespace dova::paint;

namespace {

const raster_entry_table& raster() {
    static raster_entry_table table;
    static const int32_t loaded = load_raster_file(dova::platform::program_folder() / "rasterpaint.so", table);
    EXPECT_EQ(loaded, 0);
    return table;
}

const dova::test::fixture_board& clockblock() {
    static const dova::test::fixture_board board(dova::test::fixture("gerber/boards/clockblock/clockblock-F_Cu.gbr"));
    return board;
}

// The palette and every pixel.
std::vector<uint8_t> picture_of(const raster_canvas& c) {
    return {c.info + raster_palette_offset, c.bits + static_cast<std::size_t>(c.stride) * c.height};
}

// Shapes the board lacks, and a pour over the whole board drawn among its
// runs in a third colour.
struct extra_shapes {
    geo_point point{0.4, 0.3};
    geo_rect rect{0.2, 0.5, 0.6, 0.55};
    shape_track rect_pen{0.01, 0.12, 0.3, 0.8, 0.9, 0.85, 1, 0};
    shape_arc wide_arc{0.1, 1.0, 1.0, 0.5, 10.0, 250.0};
    std::vector<geo_point> line_points{{0.1, 0.1}, {0.5, 0.9}, {0.9, 0.2}};
    shape_polyline line{0.02, 0.06, 3, 0, line_points.data(), 1, 0};
    std::vector<arc_vertex> path_vertices{{0.0, 1.2, 0.4, 0.0, 0, 0}, {0.0, 1.4, 0.6, 0.3, 0.0, 180.0}};
    shape_arc_polyline path{2, 0, 0.03, path_vertices.data()};
    shape_center_rect pad{0.05, 0.0, 0.2, 0.06};
    shape_entry pad_entry{SHAPE_CENTER_RECT, 0, &pad};
    turned_rect_record turned_pad{&pad_entry, 0.8090169943749475, 0.5877852522924731};  // 36 degrees
    std::vector<geo_point> pour_points;
    shape_polygon pour{};
    std::vector<shape_entry> entries;
    std::vector<ints_item> items;  // all but the pour

    explicit extra_shapes(const geo_rect& board) {
        pour_points = {{board.x1, board.y1}, {board.x2, board.y1}, {board.x2, board.y2}, {board.x1, board.y2}};
        pour = {4, 0, pour_points.data()};
        entries = {{SHAPE_POINT, 0, &point},     {SHAPE_RECT, 0, &rect},       {SHAPE_TRACK, 0, &rect_pen},
                   {SHAPE_ARC, 0, &wide_arc},    {SHAPE_POLYLINE, 0, &line},   {SHAPE_ARC_POLYLINE, 0, &path},
                   {DRAW_SHAPE_TURNED_RECT, 0, &turned_pad}, {SHAPE_POLYGON, 0, &pour}};
        // Placed on the board: positioned at its corner.
        for (std::size_t i = 0; i + 1 < entries.size(); ++i) items.push_back({&entries[i], {board.x1, board.y1}, 1});
    }
    ints_item pour_item() const { return {&entries.back(), {}, 0}; }
};

// The board's dark records in runs of `dark_run`, each followed by one of
// its clear records (as a layer with clear items spread through it), the
// extra shapes in the middle and the pour a third of the way in.
struct spread_layer {
    std::vector<ints_item> pour;
    std::vector<ints_run> runs;

    spread_layer(const dova::test::fixture_board& b, const extra_shapes& extra, std::size_t dark_run) {
        pour = {extra.pour_item()};
        const std::vector<ints_item>& dark = b.dark();
        const std::vector<ints_item>& clear = b.clear();
        std::size_t next_clear = 0;
        for (std::size_t first = 0; first < dark.size(); first += dark_run) {
            const auto count = static_cast<uint32_t>(std::min(dark_run, dark.size() - first));
            runs.push_back({dark.data() + first, count, 0x0000c0});
            if (runs.size() == 30) runs.push_back({pour.data(), 1, 0x208020});
            if (runs.size() == 61) runs.push_back({extra.items.data(), static_cast<uint32_t>(extra.items.size()), 0xc0c000});
            if (!clear.empty()) runs.push_back({clear.data() + next_clear++ % clear.size(), 1, 0});
        }
    }
};

}  // namespace

// The clockblock copper at 1000 dpi as 1 % clear items give it: hundreds
// of short runs, clear ones in the background colour. Shared out by bands,
// every pixel, the palette and the colour left selected are those of the
// runs drawn in turn on the calling thread, in every mode and through the
// temporary layer.
TEST(BandDrawing, RunsOnBandsPaintWhatOneThreadPaintsRunByRun) {
    const raster_entry_table& table = raster();
    const dova::test::fixture_board& board = clockblock();
    ASSERT_TRUE(board.ok());
    const geo_rect b = board.bounds();
    constexpr double dpi = 1000, margin_in = 0.1;
    const auto w = static_cast<int32_t>((b.x2 - b.x1 + 2 * margin_in) * dpi);
    const auto h = static_cast<int32_t>((b.y2 - b.y1 + 2 * margin_in) * dpi);
    const extra_shapes extra(b);
    const spread_layer layer(board, extra, 6);
    ASSERT_GT(layer.runs.size(), 100u);
    for (int32_t mode : {DRAW_FILLED, DRAW_OUTLINE, DRAW_CENTRELINE}) {
        for (bool temporary : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << (temporary ? ", temporary layer" : ""));
            std::vector<uint8_t> pictures[2];
            uint32_t colours[2] = {};
            for (int i = 0; i < 2; ++i) {
                draw_pool pool(i == 0 ? 1 : 8);
                auto o = make_draw_object(table, w, h);
                ASSERT_TRUE(o);
                set_logic_rect(*o, b.x1 - margin_in, b.y1 - margin_in, b.x2 - b.x1 + 2 * margin_in,
                               b.y2 - b.y1 + 2 * margin_in);
                table._setC(o->canvas, 0x404040);
                if (temporary) table._tmp_buf_draw_start(o->canvas);
                pool.draw_runs(*o, layer.runs.data(), static_cast<uint32_t>(layer.runs.size()), mode);
                EXPECT_EQ(pool.drew_on_bands(), i == 1);
                colours[i] = table._getC(o->canvas);
                if (temporary) table._tmp_buf_draw_end(o->canvas);
                pictures[i] = picture_of(*o->canvas);
                if (i == 1 && mode == DRAW_FILLED && temporary) {
                    std::filesystem::create_directories(DOVA_SCREENSHOTS_DIR);
                    table._saveBp(o->canvas, DOVA_SCREENSHOTS_DIR "/boardpaint_clockblock_fcu_bands.bmp");
                }
                destroy_draw_object(std::move(o));
            }
            const auto inked = std::count_if(pictures[0].begin() + 4 * raster_palette_entries, pictures[0].end(),
                                             [](uint8_t v) { return v != 0; });
            EXPECT_GT(inked, static_cast<long>(pictures[0].size() / 100));
            EXPECT_EQ(colours[0], colours[1]);
            const auto differ = std::mismatch(pictures[0].begin(), pictures[0].end(), pictures[1].begin());
            EXPECT_TRUE(differ.first == pictures[0].end())
                << "first difference at byte " << (differ.first - pictures[0].begin());
        }
    }
}

// A few long runs are left to draw(), which shares each run by itself.
TEST(BandDrawing, FewLongRunsAreDrawnOneAfterTheOther) {
    const raster_entry_table& table = raster();
    const dova::test::fixture_board& board = clockblock();
    ASSERT_TRUE(board.ok());
    const auto count = static_cast<uint32_t>(board.dark().size());
    ASSERT_GE(count, 512u);
    const ints_run runs[2] = {{board.dark().data(), count, 0x0000c0}, {board.dark().data(), count, 0}};
    draw_pool pool(8);
    auto o = make_draw_object(table, 400, 300);
    ASSERT_TRUE(o);
    set_logic_rect(*o, 0, 0, 3, 2);
    pool.draw_runs(*o, runs, 2, DRAW_FILLED);
    EXPECT_FALSE(pool.drew_on_bands());
    EXPECT_EQ(table._getC(o->canvas), 0u);
    destroy_draw_object(std::move(o));
}

// Every row a record inks, drawn alone in each mode, lies within the rows
// record_rows gives it, for every record of a real board and shapes it
// lacks, at square and stretched pixels; and the rows are close to those
// inked, not the whole canvas.
TEST(BandRows, EveryInkedRowLiesWithinTheRecordsRows) {
    const raster_entry_table& table = raster();
    const dova::test::fixture_board& board = clockblock();
    ASSERT_TRUE(board.ok());
    const geo_rect b = board.bounds();
    const extra_shapes extra(b);
    std::vector<ints_item> records = board.dark();
    records.insert(records.end(), board.clear().begin(), board.clear().end());
    records.insert(records.end(), extra.items.begin(), extra.items.end());
    records.push_back(extra.pour_item());
    draw_pool pool(1);
    auto o = make_draw_object(table, 300, 240);
    ASSERT_TRUE(o);
    const raster_canvas& c = *o->canvas;
    for (bool stretched : {false, true}) {
        if (stretched)
            set_logic_rect_exact(*o, b.x1 - 0.1, b.y1 - 0.3, (b.x2 - b.x1) / 2, b.y2 - b.y1 + 0.5);
        else
            set_logic_rect(*o, b.x1 - 0.1, b.y1 - 0.1, b.x2 - b.x1 + 0.2, b.y2 - b.y1 + 0.2);
        std::size_t inking = 0, close = 0;
        for (int32_t mode : {DRAW_FILLED, DRAW_OUTLINE, DRAW_CENTRELINE}) {
            for (std::size_t k = 0; k < records.size(); ++k) {
                table._eraseAll(o->canvas);
                table._setC(o->canvas, 0xffffff);
                pool.draw(*o, &records[k], 1, mode);
                int32_t lo = INT32_MAX, hi = INT32_MIN;
                for (int32_t y = 0; y < c.height; ++y) {
                    const uint8_t* row = c.row_table[y];
                    if (std::any_of(row, row + c.width, [](uint8_t v) { return v != 0; })) {
                        lo = std::min(lo, y);
                        hi = std::max(hi, y);
                    }
                }
                if (lo > hi) continue;
                ++inking;
                const row_span rows = record_rows(o->view, records[k]);
                EXPECT_LE(rows.lo, lo) << "record " << k << ", mode " << mode << (stretched ? ", stretched" : "");
                EXPECT_GE(rows.hi, hi) << "record " << k << ", mode " << mode << (stretched ? ", stretched" : "");
                if (rows.hi - rows.lo <= hi - lo + 12) ++close;
            }
        }
        EXPECT_GT(inking, records.size());
        EXPECT_GE(close * 10, inking * 9);
    }
    destroy_draw_object(std::move(o));
}

// Numbers that are not finite give every row; a record without a shape
// none.
TEST(BandRows, UnreadableRecordsGiveEveryRowOrNone) {
    view_transform v;
    v.canvas_height = 100;
    v.scale = v.scale_x = v.scale_y = 0.01;
    shape_circle nan_circle{0.5, std::numeric_limits<double>::quiet_NaN(), 0.1};
    shape_entry nan_entry{SHAPE_CIRCLE, 0, &nan_circle};
    shape_entry unknown{42, 0, &nan_circle};
    shape_polygon empty{0, 0, nullptr};
    shape_entry no_points{SHAPE_POLYGON, 0, &empty};
    for (const shape_entry* e : {&nan_entry, &unknown, &no_points}) {
        const row_span rows = record_rows(v, {e, {}, 0});
        EXPECT_LT(rows.lo, 0) << e->type;
        EXPECT_GE(rows.hi, 100) << e->type;
    }
    const row_span none = record_rows(v, {nullptr, {}, 0});
    EXPECT_GT(none.lo, none.hi);
}

// Sharing an array's drawing between the workers and the calling thread.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <span>
#include <vector>

#include "dynlib/dynlib.h"
#include "fixture_board.h"
#include "test_support.h"
#include "recording_raster.h"
#include "workers.h"

using namespace dova::paint;
using dova::test::recorded_calls;
using dova::test::recording_object;

namespace {

// Item i is a triangle whose first point lies at x = i pixels (scale 1).
struct numbered_items {
    // Each level points into the one before it: items to entries, entries to polygons, polygons to
    // points. A copy of the struct would still point into the source's vectors, so it is built in
    // place and used there.
    std::vector<std::vector<geo_point>> points;
    std::vector<shape_polygon> polygons;
    std::vector<shape_entry> entries;
    std::vector<ints_item> items;

    // All vectors get their full size before any address is taken. Growing them later could move
    // the elements and leave the stored pointers dangling.
    explicit numbered_items(uint32_t count) : points(count), polygons(count), entries(count), items(count) {
        for (uint32_t i = 0; i < count; ++i) {
            // With scale 1 and the origin at pixel 0, the first x handed to the raster library is
            // the item's own number, which is how the log tells the items apart.
            points[i] = {{double(i), 0}, {double(i) + 1, 0}, {double(i), 1}};
            polygons[i] = {3, 0, points[i].data()};
            entries[i] = {SHAPE_POLYGON, 0, &polygons[i]};
            items[i] = {&entries[i], {}, 0};
        }
    }
};

// Thread index that drew each item.
std::map<int32_t, int32_t> threads_by_item() {
    // An item drawn twice takes one key here, so the map's size alone can't show a double draw.
    // The tests therefore compare the number of calls with the count as well.
    std::map<int32_t, int32_t> out;
    for (const auto& c : recorded_calls("_xxd")) out[c.points[0]] = c.thread;
    return out;
}

}  // namespace

// The workers are one fewer than the processors, at most 31, as the calling thread draws too.
// Splitting needs at least 512 items and more than one worker. The chunks here follow count / (16
// * threads), capped at 4096: with 8 threads, 5000 / 128 gives 39, while 1000000 / 128 = 7812 is
// cut to 4096.
TEST(DrawingWorkers, SplitPlans) {
    struct row {
        int32_t processors;
        uint32_t count;
        bool split;
        // Stays 0 for an array that is not split.
        uint32_t chunk;
        int32_t workers;
    } rows[] = {
        {8, 511, false, 0, 7},     {8, 512, true, 4, 7},        {8, 5000, true, 39, 7},
        {8, 100000, true, 781, 7}, {8, 1000000, true, 4096, 7}, {2, 10000, false, 0, 1},
        {1, 10000, false, 0, 1},   {40, 511, false, 0, 31},     {40, 512, true, 1, 31},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.processors << " processors, " << r.count << " items");
        const split_plan p = plan_split(r.processors, r.count);
        EXPECT_EQ(p.split, r.split);
        EXPECT_EQ(p.chunk, r.chunk);
        EXPECT_EQ(p.workers, r.workers);
    }
}

TEST(DrawingWorkers, WorkersStartedAheadDrawAsWorkersStartedAtTheFirstDraw) {
    {
        // Ended while its start may still be under way: no hang, no
        // thread left joinable.
        draw_pool idle(8);
        // The pool is destroyed right after this call, so its destructor has to cope with workers
        // that may not be running yet.
        idle.start_workers_ahead();
    }
    draw_pool pool(8);
    pool.start_workers_ahead();
    pool.start_workers_ahead();  // asked again: no second set of workers
    recording_object o(1);
    numbered_items items(5000);
    dova::test::clear_recorded_calls();
    pool.draw(*o, items.items.data(), 5000, 0);
    EXPECT_EQ(pool.running_workers(), 7);
    // 5000 calls and 5000 different items together mean that each item was drawn exactly once.
    EXPECT_EQ(recorded_calls("_xxd").size(), 5000u);
    EXPECT_EQ(threads_by_item().size(), 5000u);
    pool.start_workers_ahead();  // after the first draw: nothing more starts
    EXPECT_EQ(pool.running_workers(), 7);
}

TEST(DrawingWorkers, EightProcessorsShareArraysByThreadIndex) {
    draw_pool pool(8);
    recording_object o(1);
    numbered_items none(0);
    pool.draw(*o, none.items.data(), 0, 0);
    EXPECT_EQ(pool.running_workers(), 0);  // no pool before the first item

    // One item below the split limit: the workers are started all the same, but the calling
    // thread, which has index 0, draws the whole array.
    numbered_items small(511);
    pool.draw(*o, small.items.data(), 511, 0);
    EXPECT_EQ(pool.running_workers(), 7);
    auto drawn = threads_by_item();
    ASSERT_EQ(drawn.size(), 511u);
    for (auto [item, thread] : drawn) EXPECT_EQ(thread, 0) << "item " << item;

    // Split arrays: every item drawn once, by one of the eight thread
    // indices, whichever took its chunk.
    for (uint32_t count : {512u, 5000u, 20000u}) {
        SCOPED_TRACE(count);
        dova::test::clear_recorded_calls();
        numbered_items items(count);
        pool.draw(*o, items.items.data(), count, 0);
        EXPECT_EQ(recorded_calls("_xxd").size(), count);
        drawn = threads_by_item();
        ASSERT_EQ(drawn.size(), count);
        // Only the range of the index is checked. Which thread takes a chunk depends on
        // scheduling, so an even share or a part for each worker can't be expected.
        for (auto [item, thread] : drawn) {
            EXPECT_GE(thread, 0) << "item " << item;
            EXPECT_LE(thread, 7) << "item " << item;
        }
    }
}

// Long runs (as a layer collected in slices gives them): the runs of one
// colour in a row are shared out together, one colour selection for them,
// hand-outs reaching across their ends and over empty runs; every item is
// drawn once, and the colours follow in the runs' order.
TEST(DrawingWorkers, RunsOfOneColourInARowAreSharedOutTogether) {
    draw_pool pool(8);
    recording_object o(1);
    numbered_items items(4100);
    const ints_item* at = items.items.data();
    constexpr uint32_t red = 0x0000ff, blue = 0xff0000;
    // The runs hold items 0 to 2999 in red, 3000 to 3599 in blue and 3600 to 4099 in red again.
    // The second run has a count of 5 but no items: it must be skipped without being read, and it
    // must not break the red sequence around it.
    const ints_run runs[] = {{at, 700, red},         {nullptr, 5, red},          {at + 700, 3, red},
                             {at + 703, 2297, red},  {at + 3000, 600, blue},    {at + 3600, 500, red}};
    dova::test::clear_recorded_calls();
    pool.draw_runs(*o, runs, 6, DRAW_FILLED);
    EXPECT_FALSE(pool.drew_on_bands());
    std::vector<uint32_t> colours;
    // The position in the log serves as the time of drawing. -1 means not drawn yet, which is also
    // how a second drawing of the same item is noticed.
    std::vector<int32_t> drawn_at(items.items.size(), -1);  // call index per item
    // The function returns its log by value. Binding it to a const reference keeps that one copy
    // alive for the whole test.
    const auto& calls = recorded_calls();
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].name == "_setC") colours.push_back(static_cast<uint32_t>(calls[i].ints.at(0)));
        if (calls[i].name != "_xxd") continue;
        const int32_t item = calls[i].points[0];
        ASSERT_GE(item, 0);
        ASSERT_LT(item, 4100);
        EXPECT_EQ(drawn_at[static_cast<size_t>(item)], -1) << "item " << item << " drawn twice";
        drawn_at[static_cast<size_t>(item)] = static_cast<int32_t>(i);
    }
    // Six runs need just three selections: the first four share one. The last run needs its own,
    // because blue came in between.
    EXPECT_THAT(colours, testing::ElementsAre(red, blue, red));
    EXPECT_EQ(std::count(drawn_at.begin(), drawn_at.end(), -1), 0);
    // Views a range of items, end excluded, without copying their call indices.
    const auto part = [&](size_t from, size_t to) { return std::span(drawn_at).subspan(from, to - from); };
    const auto last_of = [&](size_t from, size_t to) { return std::ranges::max(part(from, to)); };
    const auto first_of = [&](size_t from, size_t to) { return std::ranges::min(part(from, to)); };
    // Within one colour the order is free, but the last call of a colour must come before the
    // first call of the next. Otherwise an item of an earlier run could end up on top of a later
    // one.
    EXPECT_LT(last_of(0, 3000), first_of(3000, 3600));
    EXPECT_LT(last_of(3000, 3600), first_of(3600, 4100));
}

TEST(DrawingWorkers, ModesChooseThePainters) {
    draw_pool pool(2);
    recording_object o(1);
    shape_circle c{0, 0, 4};
    shape_entry e{SHAPE_CIRCLE, 0, &c};
    // The same circle twice: the first item is drawn where its shape lies, the second, flagged
    // with 1, at position (10, 10).
    const ints_item items[2] = {{&e, {}, 0}, {&e, {10, 10}, 1}};
    std::vector<std::string> names;
    for (int32_t mode : {0, 1, 7}) {
        dova::test::clear_recorded_calls();
        // Two items are far below the split limit, so one thread draws them and the call order is
        // fixed. That is what allows the names to be compared as one string.
        pool.draw(*o, items, 2, mode);
        std::string line;
        for (const auto& call : recorded_calls())
            if (call.name != "_xxa") line += call.name + " ";
        names.push_back(line);
    }
    // Mode 7: centre lines for plain and positioned items alike, which for
    // circles are their outlines (they have no thinner form).
    EXPECT_THAT(names, testing::ElementsAre("_colidC _colidC ", "_sideC _sideC ", "_sideC _sideC "));
}

namespace {

// A mix of every filled shape, many of them overlapping.
struct busy_board {
    std::vector<shape_circle> circles;
    std::vector<shape_center_rect> rects;
    std::vector<shape_track> tracks;
    std::vector<std::vector<geo_point>> polys;
    std::vector<shape_polygon> polygons;
    std::vector<shape_entry> entries;
    std::vector<ints_item> items;

    // Every reserve is needed: the entries keep the address of back(), and a reallocation during
    // the loop would invalidate those taken before. Each round adds four entries, hence 4 * n.
    explicit busy_board(int n) {
        circles.reserve(n);
        rects.reserve(n);
        tracks.reserve(n);
        polys.reserve(n);
        polygons.reserve(n);
        entries.reserve(4 * n);
        for (int i = 0; i < n; ++i) {
            // Multiplying and taking the remainder scatters the shapes in a repeatable way, x from
            // 0 to 29.9 and y from 0 to 19.9. For i = 10, 370 % 300 gives x = 7.0 and 530 % 200
            // gives y = 13.0.
            const double x = (i * 37 % 300) / 10.0, y = (i * 53 % 200) / 10.0;
            circles.push_back({x, y, 0.3 + (i % 5) * 0.2});
            rects.push_back({y, x / 1.5, 0.5, 0.2 + (i % 3) * 0.3});
            tracks.push_back({0.1, 0, x, y, x + 1.3, y + (i % 7) * 0.2 - 0.6, 0, 0});
            polys.push_back({{x, y}, {x + 0.8, y + 0.1}, {x + 0.3, y + 0.9}, {x + 0.4, y + 0.3}});
            polygons.push_back({4, 0, polys.back().data()});
            entries.push_back({SHAPE_CIRCLE, 0, &circles.back()});
            entries.push_back({SHAPE_CENTER_RECT, 0, &rects.back()});
            entries.push_back({SHAPE_TRACK, 0, &tracks.back()});
            entries.push_back({SHAPE_POLYGON, 0, &polygons.back()});
        }
        // Every fifth item is flagged as positioned, and the x offsets cycle through 0, 0.05 and
        // 0.1. As 5 and 4 share no factor, each of the four shapes occurs both plain and
        // positioned.
        for (std::size_t i = 0; i < entries.size(); ++i)
            items.push_back({&entries[i], {0.05 * (i % 3), 0}, static_cast<uint8_t>(i % 5 == 0)});
    }
};

// Copies whole rows by their stride, so any padding bytes are compared too. The cast comes before
// the multiplication to keep a large canvas from overflowing 32 bits.
std::vector<uint8_t> pixels_of(const draw_object& o) {
    const raster_canvas& c = *o.canvas;
    return {c.bits, c.bits + static_cast<std::size_t>(c.stride) * c.height};
}

}  // namespace

// A pool for one processor has no workers and gives the reference picture. 500 rounds make 2000
// items, enough to be split among eight threads in chunks of 15. One colour covers the whole
// array, so overlapping shapes must give the same bytes in whatever order the chunks finish.
TEST(DrawingWorkers, SplitDrawingEqualsSingleThreadDrawingByteForByte) {
    raster_entry_table table;
    ASSERT_EQ(load_raster_file(dova::platform::program_folder() / "rasterpaint.so", table), 0);
    busy_board board(500);
    std::vector<uint8_t> pictures[2];
    for (int32_t mode : {0, 1}) {
        for (int i = 0; i < 2; ++i) {
            draw_pool pool(i == 0 ? 1 : 8);
            auto o = make_draw_object(table, 640, 480);
            ASSERT_TRUE(o);
            // 32 / 640 and 24 / 480 are both 0.05, so the rectangle fills the canvas without side
            // margins.
            set_logic_rect(*o, 0, 0, 32, 24);
            table._setC(o->canvas, 0x00ff00);
            pool.draw(*o, board.items.data(), static_cast<uint32_t>(board.items.size()), mode);
            pictures[i] = pixels_of(*o);
            destroy_draw_object(std::move(o));
        }
        // Two blank canvases would be equal as well, so the reference must first show a fair
        // amount of ink.
        EXPECT_GT(std::count_if(pictures[0].begin(), pictures[0].end(), [](uint8_t v) { return v != 0; }), 1000) << "mode " << mode;
        // Compared inside EXPECT_TRUE so that a mismatch doesn't print both pictures byte by byte.
        EXPECT_TRUE(pictures[0] == pictures[1]) << "mode " << mode;
    }
}

TEST(DrawingWorkers, ANewDrawObjectAfterAResizeIsDrawnSafely) {
    raster_entry_table table;
    ASSERT_EQ(load_raster_file(dova::platform::program_folder() / "rasterpaint.so", table), 0);
    busy_board board(100);
    // The pool outlives all three draw objects, so its threads must not hold on to the canvas or
    // the planes of one that is already destroyed.
    draw_pool pool(8);
    std::vector<uint8_t> last;
    for (int32_t size : {300, 500, 300}) {
        auto o = make_draw_object(table, size, size);
        ASSERT_TRUE(o);
        set_logic_rect(*o, 0, 0, 30, 30);
        table._setC(o->canvas, 0x0000ff);
        pool.draw(*o, board.items.data(), static_cast<uint32_t>(board.items.size()), 0);
        // 100 rounds make 400 items, too few to split, yet the new object must already have planes
        // for all eight thread indices.
        EXPECT_GE(o->thread_planes, 8);
        // The first and the third canvas have the same size and must match byte for byte. Anything
        // carried over from the 500-pixel canvas in between would show up here.
        if (size == 300) {
            if (!last.empty()) {
                EXPECT_TRUE(pixels_of(*o) == last);
            }
            last = pixels_of(*o);
        }
        destroy_draw_object(std::move(o));
    }
}

// A real board's copper at 1000 dpi: every pad, track and pour that the
// workers draw lands where the calling thread alone puts it, clear items
// drawn over dark ones in a second array.
TEST(DrawingWorkers, ARealBoardDrawnByAllWorkersEqualsOneThread) {
    raster_entry_table table;
    ASSERT_EQ(load_raster_file(dova::platform::program_folder() / "rasterpaint.so", table), 0);
    const dova::test::fixture_board board(dova::test::fixture("gerber/boards/clockblock/clockblock-F_Cu.gbr"));
    ASSERT_TRUE(board.ok());
    const geo_rect b = board.bounds();
    constexpr double dpi = 1000, margin_in = 0.1;
    // The canvas covers the board plus a margin on both sides, at 1000 pixels per inch. The same
    // rectangle is fitted below, so the scale comes out at about 1 / dpi. The cast drops a
    // fraction of a pixel.
    const auto w = static_cast<int32_t>((b.x2 - b.x1 + 2 * margin_in) * dpi);
    const auto h = static_cast<int32_t>((b.y2 - b.y1 + 2 * margin_in) * dpi);
    std::vector<uint8_t> pictures[2];
    for (int i = 0; i < 2; ++i) {
        draw_pool pool(i == 0 ? 1 : 8);
        auto o = make_draw_object(table, w, h);
        ASSERT_TRUE(o);
        set_logic_rect(*o, b.x1 - margin_in, b.y1 - margin_in, b.x2 - b.x1 + 2 * margin_in, b.y2 - b.y1 + 2 * margin_in);
        table._setC(o->canvas, 0x0000c0);
        // draw() must have finished every dark item before it returns. The clear items follow in
        // another colour, and a dark one drawn late would cover them.
        pool.draw(*o, board.dark().data(), static_cast<uint32_t>(board.dark().size()), 0);
        table._setC(o->canvas, 0x404040);
        pool.draw(*o, board.clear().data(), static_cast<uint32_t>(board.clear().size()), 0);
        pictures[i] = pixels_of(*o);
        // Only the workers' picture is saved, as the other one has to be identical.
        if (i == 1) {
            std::filesystem::create_directories(DOVA_SCREENSHOTS_DIR);
            table._saveBp(o->canvas, DOVA_SCREENSHOTS_DIR "/boardpaint_clockblock_fcu_workers.bmp");
        }
        destroy_draw_object(std::move(o));
    }
    // At least one byte in twenty must be non-zero, so that an empty or barely drawn board can't
    // pass the comparison below. Both colours count, as neither is black.
    EXPECT_GT(std::count_if(pictures[0].begin(), pictures[0].end(), [](uint8_t v) { return v != 0; }),
              static_cast<long>(pictures[0].size() / 20));
    EXPECT_TRUE(pictures[0] == pictures[1]);
}

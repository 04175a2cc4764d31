// The manager's view services: snapping, the repaint order, the marks, the
// backgrounds and zooming.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "common/draw_obj_record.h"
#include "tool_fixture.h"

namespace dova::test {
namespace {

using tools::tool_id;
using X = boardcore_export;

// ---- Snapping ----

struct snap_row {
    const char* name;
    // An x here is mirrored by the test before it reaches the manager, so one table serves both
    // board sides.
    device_point event;  // in the view's own pixels (before the bottom-side mirror)
    bool grid_snap;
    double grid_step;
    // Board point of the previous snap. It is tried before the stored points and wins even when
    // one of those is nearer.
    geo_point last_snap;
    // Tried in list order. The first one within reach is taken, not the nearest.
    std::vector<geo_point> stored;
    geo_point board;      // expected
    // The snapped board point's pixel, truncated rather than rounded: 102.7 gives 102 and 98.5
    // gives 98.
    device_point device;  // expected, view's own pixels
};

// Board length of one view pixel, 1/128 here: pixel 100 lies at 0.78125. Multiplying by it lets
// the rows below state board points in pixels, fractions included.
constexpr double p = tool_fixture::px;

// The rows fix the order of precedence: last snap, stored points, grid, raw point. For the plain
// grid row, pixel (100, 50) is board (0.78125, 0.390625), which a step of 0.1 rounds to (0.8,
// 0.4), that is pixel (102.4, 51.2), truncated to (102, 51). In the edge row x rounds to 0, and a
// grid point at pixel column 0 is already refused, so the raw point stays.
std::vector<snap_row> snap_rows() {
    // Out of reach of every event in the table, so rows using it as the last snap test the later
    // rules alone.
    const geo_point far{-50, -50};
    return {
        {"raw point", {101, 50}, false, 0.1, far, {}, {101 * p, 50 * p}, {101, 50}},
        {"last snap within 2.8 px beats a stored point", {100, 50}, false, 0.1, {102.7 * p, 50 * p},
         {{101 * p, 51 * p}}, {102.7 * p, 50 * p}, {102, 50}},
        {"last snap beyond 2.8 px is out of reach", {100, 50}, false, 0.1, {102.85 * p, 50 * p}, {},
         {100 * p, 50 * p}, {100, 50}},
        {"first stored point within reach wins", {100, 50}, false, 0.1, far,
         {{110 * p, 50 * p}, {98.5 * p, 52 * p}, {101 * p, 49 * p}}, {98.5 * p, 52 * p}, {98, 52}},
        {"stored point beats the grid", {100, 50}, true, 0.1, far, {{101 * p, 49 * p}}, {101 * p, 49 * p}, {101, 49}},
        {"grid when nothing stored is near", {100, 50}, true, 0.1, far, {{104 * p, 50 * p}}, {0.8, 0.4}, {102, 51}},
        {"grid point off the view keeps the raw point", {100, 50}, true, 10.0, far, {}, {100 * p, 50 * p}, {100, 50}},
        {"grid point on the view's edge keeps the raw point", {2, 50}, true, 0.25, far, {}, {2 * p, 50 * p}, {2, 50}},
    };
}

// The first parameter is the bottom-side mirror, the second whether the table offers _DtoL1. All
// four combinations must give the same board points.
class snap_test : public tool_fixture, public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(snap_test, the_parts_cases_in_screen_coordinates) {
    const auto [mirrored, with_pixel_export] = GetParam();
    host.bottom_side = mirrored;
    // Without this export the manager has to work out the conversion itself, with the same
    // results.
    if (!with_pixel_export) table._DtoL1 = nullptr;
    const int32_t w = host.view.width;
    for (const snap_row& row : snap_rows()) {
        SCOPED_TRACE(row.name);
        // One manager serves all rows, so each row sets every snapping input; otherwise a row
        // would inherit state from the one before.
        manager.grid_snap = row.grid_snap;
        manager.grid_step_x = manager.grid_step_y = row.grid_step;
        manager.last_snap_point = row.last_snap;
        manager.snap_points = row.stored;
        device_point device;
        geo_point board;
        // The mirror is w - x, not w - 1 - x: on a view 400 wide, event column 101 arrives as 299.
        const int32_t screen_x = mirrored ? w - row.event.x : row.event.x;
        manager.SnapMousePoint(screen_x, row.event.y, device, board);
        // The board point is compared unmirrored: the flag changes where a point shows, not where
        // it lies on the board.
        EXPECT_DOUBLE_EQ(board.x, row.board.x);
        EXPECT_DOUBLE_EQ(board.y, row.board.y);
        EXPECT_EQ(device.x, mirrored ? w - row.device.x : row.device.x);
        EXPECT_EQ(device.y, row.device.y);
        // The device point is where the board point shows on screen.
        EXPECT_EQ(manager.to_device(board), device);
    }
}

INSTANTIATE_TEST_SUITE_P(views, snap_test, ::testing::Combine(::testing::Bool(), ::testing::Bool()));

TEST_F(tool_fixture, image_mode_rounds_to_half_an_image_pixel_on_either_side) {
    host.image_mode = true;
    // At 600 dpi half an image pixel is 1/1200 inch, hence the factor 1200 in the checks below.
    settings.img_dpi = 600;
    fake.work(&work_token).view.offset_x = -0.3;  // board points not on a pixel grid of their own
    fake.work(&work_token).view.scale = 0.0013;
    // Stored and last snap points do not count in image mode.
    manager.last_snap_point = {0.26, 0.065};
    for (bool mirrored : {false, true}) {
        host.bottom_side = mirrored;
        for (int32_t x : {1, 17, 200, 399}) {
            for (int32_t y : {3, 50, 299}) {
                SCOPED_TRACE(std::to_string(mirrored) + " " + std::to_string(x) + "," + std::to_string(y));
                device_point device;
                geo_point board;
                manager.SnapMousePoint(x, y, device, board);
                // The same screen pixel converted without snapping, with the mirror taken into
                // account, as the reference for how far the snap moved the point.
                const geo_point raw = manager.to_board({x, y});
                // A multiple of 1/1200 becomes a whole number when scaled by 1200; the tolerance
                // only absorbs floating-point error.
                EXPECT_NEAR(board.x * 1200, std::round(board.x * 1200), 1e-6);
                EXPECT_NEAR(board.y * 1200, std::round(board.y * 1200), 1e-6);
                // Rounding to the nearest multiple moves a coordinate by at most half a step,
                // 1/2400 inch. A larger distance would mean that something other than rounding
                // chose the point.
                EXPECT_LE(std::abs(board.x - raw.x), 0.5 / 1200 + 1e-12);
                EXPECT_LE(std::abs(board.y - raw.y), 0.5 / 1200 + 1e-12);
                EXPECT_EQ(device, manager.to_device(board));
            }
        }
    }
}

TEST_F(tool_fixture, an_unsnapped_event_keeps_its_pixel_at_any_scale) {
    // With this scale and offset, pixel to board and back can land just below a whole number, and
    // truncation would then lose a pixel. The event's own pixel must come back regardless.
    fake.work(&work_token).view = {400, 300, 0.001, -0.3, 7.0};  // board to pixel is inexact
    for (int32_t x = 1; x < 400; ++x) {
        device_point device;
        geo_point board;
        manager.SnapMousePoint(x, 150, device, board);
        // Stops at the first wrong column instead of reporting hundreds of them.
        ASSERT_EQ(device, (device_point{x, 150}));
        EXPECT_NEAR(board.x, (x + 0.3) * 0.001, 1e-15);
    }
}

TEST_F(tool_fixture, zero_resolution_and_zero_grid_steps_still_round) {
    // A resolution of 0 counts as 1 dpi, so the step is half an inch and no division by zero
    // occurs.
    settings.img_dpi = 0;
    host.image_mode = true;
    device_point device;
    geo_point board;
    manager.SnapMousePoint(100, 60, device, board);  // 0.78125, 0.46875 at half-inch steps
    EXPECT_EQ(board.x, 1.0);
    EXPECT_EQ(board.y, 0.5);

    host.image_mode = false;
    manager.grid_snap = true;
    // Zero and negative steps are both replaced by 0.00001, so 101/128 = 0.7890625 becomes 0.78906
    // and 61/128 = 0.4765625 becomes 0.47656.
    manager.grid_step_x = 0;
    manager.grid_step_y = -1;
    manager.SnapMousePoint(101, 61, device, board);
    EXPECT_NEAR(board.x, 0.78906, 1e-12);  // 101/128 to 1e-5
    EXPECT_NEAR(board.y, 0.47656, 1e-12);

    // A negative reach is raised to 1 pixel, just as the zero resolution set above reads back as
    // 1.
    settings.snap_pixs = -4;
    EXPECT_EQ(manager.snap_pixels(), 1);
    EXPECT_EQ(manager.image_dpi(), 1);
}

// ---- Repaint ----

call_journal* grid_journal = nullptr;
// The export table holds plain function pointers, which cannot capture, so the journal is reached
// through grid_journal. That must be set before the slot is called.
void journal_grid(void*, double x, double y) {
    // std::to_string writes six decimals, which is why the expected entry reads 0.100000.
    grid_journal->push_back("_draw_grid_xydis(" + std::to_string(x) + "," + std::to_string(y) + ")");
}

TEST_F(tool_fixture, repaint_runs_background_view_scroll_bars_marks_overlay_then_image_markers) {
    grid_journal = &journal;
    // Puts the grid call into the same journal as the host's calls; otherwise its place relative
    // to PaintBoardView() could not be compared.
    table._draw_grid_xydis = journal_grid;
    manager.replace_tool(tool_id::select, std::make_unique<recording_tool>(manager, journal));
    manager.grid_visible = true;
    manager.snap_points = {board_of(50, 50)};
    host.image_mode = true;
    host.markers.points = {board_of(100, 100), board_of(200, 120)};
    // An index into the points: the second marker, at (200, 120), gets the larger cross.
    host.markers.selected = 1;

    manager.Redraw();

    const std::size_t grid = position(journal, "_draw_grid_xydis(0.100000,0.100000)");
    const std::size_t paint = position(journal, "PaintBoardView()");
    const std::size_t bars = position(journal, "UpdateScrollBars()");
    const std::size_t edit_centre = position(journal, "DrawEditCentreObjects()");
    // First stroke of the mark at pixel (50, 50). It runs from 50 - 6 to 50 + 7 because a line
    // leaves out its end pixel, so it covers 44 to 56, symmetric about 50.
    const std::size_t snap_mark = position(journal, "line(44,44)(57,57)");
    const std::size_t overlay_ = position(journal, "recording_tool.DrawOverlay()");
    const std::size_t red = position(journal, "set_pen(255,copy,1)");
    const std::size_t white = position(journal, "set_pen(16777215,invert,1)");
    EXPECT_LT(grid, paint);
    EXPECT_LT(paint, bars);
    EXPECT_LT(bars, edit_centre);
    EXPECT_LT(edit_centre, snap_mark);
    EXPECT_LT(snap_mark, overlay_);
    EXPECT_LT(overlay_, red);
    EXPECT_LT(red, white);
    // The positions rise strictly up to this one, so this bound puts the whole chain inside the
    // journal. It also guards the iterator arithmetic below.
    ASSERT_LT(white, journal.size());
    // Two crosses of 18 pixels in copy mode, one of 30 at the selected marker.
    EXPECT_EQ(call_journal(journal.begin() + red + 1, journal.end()),
              (call_journal{"line(82,100)(118,100)", "line(100,82)(100,118)", "line(182,120)(218,120)",
                            "line(200,102)(200,138)", "set_pen(16777215,invert,1)", "line(170,120)(230,120)",
                            "line(200,90)(200,150)"}));
}

TEST_F(tool_fixture, nothing_is_repainted_while_repaint_is_off) {
    manager.replace_tool(tool_id::select, std::make_unique<recording_tool>(manager, journal));
    manager.grid_visible = true;
    manager.snap_points = {board_of(50, 50)};
    host.repaint_enabled = false;
    manager.Redraw();
    manager.ZoomInAt({10, 10});
    // The zoom itself still happens and the tool still hears of it; only clearing and drawing the
    // picture are left out.
    EXPECT_EQ(journal, call_journal{"recording_tool.OnViewChanged()"});
    EXPECT_EQ(fake.log(), std::vector<std::string>{"_zoom(ptr,0.5,10,10)"});

    journal.clear();
    fake.clear_log();
    manager.RedrawBoard();
    EXPECT_TRUE(fake.log().empty());
    // The layer list is brought up to date even though the board is not drawn.
    EXPECT_EQ(journal, call_journal{"SyncLayerList()"});
}

// Only its address matters: it gives the callback a non-null value that can be recognised in the
// recorded arguments.
void see_through_stand_in() {}

TEST_F(tool_fixture, the_board_picture_gets_the_see_through_callback_only_with_that_view) {
    host.see_through_callback = see_through_stand_in;
    manager.draw_mode = 2;
    for (bool see_through : {false, true}) {
        SCOPED_TRACE(see_through);
        manager.see_through = see_through;
        fake.clear_log();
        journal.clear();
        manager.RedrawBoard();
        EXPECT_EQ(fake.log(), (std::vector<std::string>{"_clearImage(ptr)", see_through ? "_draw(ptr,2,ptr)" : "_draw(ptr,2,null)"}));
        // The log shows a pointer only as ptr or null, so the recorded third argument is compared
        // to prove that it is this very callback.
        EXPECT_EQ(std::get<2>(*fake.last_args<X::_draw>()), see_through ? see_through_stand_in : nullptr);
        EXPECT_EQ(journal.front(), "ResetSeeThroughCounter()");
        EXPECT_EQ(journal.back(), "SyncLayerList()");
    }
}

// ---- Marks ----

TEST_F(tool_fixture, snap_points_on_one_pixel_draw_one_mark) {
    // Marks are drawn by inverting, so a second mark on the same pixel would wipe out the first.
    // Points must therefore be merged by pixel, not by board position.
    manager.snap_points.assign(1000, board_of(80.25, 40.5));
    manager.snap_points.push_back(board_of(80.75, 40.25));  // the same pixel
    manager.DrawMarks();
    EXPECT_EQ(overlay.live(), (std::vector<std::string>{
                                  "line(74,34)(87,47)", "line(74,46)(87,33)", "line(76,36)(84,36)",
                                  "line(76,44)(76,36)", "line(84,36)(84,44)", "line(84,44)(76,44)",
                              }));
    // Pins that the mark is drawn once: 1001 inverted copies, an odd number, would leave the same
    // picture.
    EXPECT_EQ(overlay.lines.size(), 6u);
    // With the bottom-side flag the mark moves to the mirrored pixel.
    overlay.lines.clear();
    host.bottom_side = true;
    manager.DrawMarks();
    ASSERT_EQ(overlay.lines.size(), 6u);
    // The pixel is truncated first and mirrored afterwards: 80.25 becomes 80, then 400 - 80 = 320,
    // and the stroke starts 6 to the left at 314. Mirroring first would give 319.75 and truncate
    // to 319.
    EXPECT_EQ(overlay.lines[0].first, (device_point{400 - 80 - 6, 34}));
}

// The arms of an arrow head at `tip`, worked out from the rule: 13 pixels
// towards the other end, truncated, turned ±30 degrees, rounded half up.
std::pair<device_point, device_point> expected_arms(device_point tip, device_point other) {
    // The two points must differ, as the length is a divisor below.
    const double len = std::hypot(other.x - tip.x, other.y - tip.y);
    const double qx = std::trunc(tip.x + 13 * (other.x - tip.x) / len);
    const double qy = std::trunc(tip.y + 13 * (other.y - tip.y) / len);
    // Rotates the truncated point about the tip. As y grows downwards, a positive angle turns
    // clockwise on screen.
    auto turned = [&](double degrees) {
        const double c = std::cos(degrees * M_PI / 180), s = std::sin(degrees * M_PI / 180);
        const double x = tip.x + (qx - tip.x) * c - (qy - tip.y) * s;
        const double y = tip.y + (qx - tip.x) * s + (qy - tip.y) * c;
        // floor(v + 0.5) sends halves upwards for negative values too, whereas std::round would
        // send them away from zero.
        return device_point{static_cast<int32_t>(std::floor(x + 0.5)), static_cast<int32_t>(std::floor(y + 0.5))};
    };
    return {turned(30), turned(-30)};
}

TEST_F(tool_fixture, measured_segments_end_in_arrow_heads) {
    const std::pair<device_point, device_point> segments[] = {
        {{100, 100}, {200, 150}},
        {{50, 120}, {50, 20}},
        {{300, 20}, {10, 290}},
    };
    // Points are stored flat, two entries to a segment, so the order of these pushes matters.
    for (auto [a, b] : segments) {
        manager.measure_segments.push_back(board_of(a.x, a.y));
        manager.measure_segments.push_back(board_of(b.x, b.y));
    }
    manager.measure_segments.push_back(board_of(5, 5));  // no partner: not drawn
    manager.DrawMarks();

    std::vector<std::pair<device_point, device_point>> expected;
    // Five lines per segment in drawing order: the shaft, the two arms at its start, then the two
    // at its end, with +30 degrees before -30.
    for (auto [a, b] : segments) {
        expected.push_back({a, b});
        const auto at_a = expected_arms(a, b);
        const auto at_b = expected_arms(b, a);
        expected.push_back({a, at_a.first});
        expected.push_back({a, at_a.second});
        expected.push_back({b, at_b.first});
        expected.push_back({b, at_b.second});
    }
    // Must stop the test on a mismatch, since the loop indexes both lists by the same i. It also
    // shows that the unpaired point added nothing.
    ASSERT_EQ(overlay.lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(overlay.lines[i].first, expected[i].first);
        EXPECT_EQ(overlay.lines[i].second, expected[i].second);
    }
    // (100, 100)-(200, 150): 13 px along is (111.6, 105.8), truncated (111, 105).
    EXPECT_EQ(overlay.lines[1].second, (device_point{107, 110}));
    // The truncated offset (11, 5) turned by -30 degrees is about (12.03, -1.17), which added to
    // the tip rounds to (112, 99).
    EXPECT_EQ(overlay.lines[2].second, (device_point{112, 99}));
}

TEST_F(tool_fixture, a_segment_on_one_pixel_draws_only_its_line) {
    // The ends differ on the board but both truncate to pixel (60, 70), which leaves no direction
    // for an arrow head.
    manager.measure_segments = {board_of(60.1, 70.1), board_of(60.9, 70.8)};
    manager.DrawMarks();
    EXPECT_EQ(overlay.live(), std::vector<std::string>{"line(60,70)(60,70)"});
}

TEST_F(tool_fixture, print_frames_are_painted_in_copy_mode) {
    // Frame points are taken in pairs: the second and third coincide because one line ends where
    // the next begins, and the fifth has no partner and is not drawn.
    host.frames = {{10 * p, 10 * p, 0}, {90 * p, 10 * p, 0}, {90 * p, 10 * p, 0}, {90 * p, 80 * p, 0},
                   {1 * p, 1 * p, 0}};
    manager.DrawMarks();
    // The pen must return to invert mode afterwards, as the other marks rely on it to cancel when
    // drawn again.
    EXPECT_EQ(journal, (call_journal{"DrawEditCentreObjects()", "set_pen(16777215,copy,1)",
                                     "line(10,10)(90,10)", "line(90,10)(90,80)", "set_pen(16777215,invert,1)"}));
    EXPECT_TRUE(overlay.live().empty());
}

TEST_F(tool_fixture, a_measure_segment_sets_the_array_copy_steps_and_shows_its_angle_in_image_mode) {
    manager.measure_segments = {{9, 9}, {9, 9}, {8, 8}, {8, 8}};
    manager.SetMeasureSegment({1, 2}, {0.5, 3});
    // The new segment replaces the whole list; the two old segments do not stay beside it.
    EXPECT_EQ(manager.measure_segments.size(), 2u);
    // The steps are absolute differences: x goes from 1 to 0.5 and still gives 0.5.
    EXPECT_EQ(journal, call_journal{"SetArrayCopySteps(0.5,1)"});
    host.image_mode = true;
    journal.clear();
    manager.SetMeasureSegment({1, 2}, {0.5, 3});
    EXPECT_EQ(journal, (call_journal{"SetArrayCopySteps(0.5,1)", "ShowLineAngle(1,2,0.5,3)"}));
}

// Inverts the pixels of each line as the view does: from the first point up
// to, not including, the second.
void invert_lines(QImage& image, const std::vector<std::pair<device_point, device_point>>& lines) {
    for (auto [a, b] : lines) {
        // Bresenham's line algorithm with dy kept negative, so a single error term serves all
        // slopes and directions.
        const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
        const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
        int err = dx + dy;
        // Stopping before b means a line whose ends coincide inverts nothing.
        for (device_point q = a; q != b;) {
            // The inversion flips the alpha byte as well, so it is set back to opaque; pixels
            // outside the image are skipped.
            if (image.valid(q.x, q.y)) image.setPixel(q.x, q.y, ~image.pixel(q.x, q.y) | 0xFF000000u);
            // Taken once before either test, because the first may change err. Both may pass in
            // one round, which makes a diagonal step.
            const int e2 = 2 * err;
            if (e2 >= dy) err += dy, q.x += sx;
            if (e2 <= dx) err += dx, q.y += sy;
        }
    }
}

TEST_F(tool_fixture, the_marks_drawn_twice_leave_the_view_as_it_was) {
    // Includes the awkward cases: the point added next shares pixel (40, 40) with the first one
    // here, and the last measured segment lies within a single pixel.
    for (int i = 0; i < 6; ++i) manager.snap_points.push_back(board_of(40 + 50 * i, 40 + 7 * i * i));
    manager.snap_points.push_back(board_of(40.5, 40.5));
    manager.measure_segments = {board_of(100, 100), board_of(200, 150), board_of(50, 280), board_of(50, 180),
                                board_of(380, 20), board_of(250, 260), board_of(300, 200), board_of(300.5, 200.5)};
    QImage view(400, 300, QImage::Format_RGB32);
    view.fill(QColor(40, 60, 90));
    const QImage before = view.copy();
    manager.DrawMarks();
    invert_lines(view, overlay.lines);
    const std::filesystem::path folder = DOVA_SCREENSHOTS_DIR;
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(view.save(QString::fromStdString((folder / "tool_marks.png").string())));
    // Without this the final comparison would also hold if nothing had been drawn.
    EXPECT_NE(view, before);
    // Only the second pass's lines may be inverted next; keeping the first pass's would apply
    // those a second time.
    overlay.lines.clear();
    manager.DrawMarks();
    invert_lines(view, overlay.lines);
    EXPECT_EQ(view, before);
}

// ---- Background and zoom ----

std::vector<draw_obj_record> drawn_objects;
int drawn_calls = 0;
void keep_draw_objs(void*, const draw_obj_record* records, int32_t n) {
    ++drawn_calls;
    // Copies the records, as the array belongs to the caller and need not outlive the call.
    drawn_objects.assign(records, records + n);
}

TEST_F(tool_fixture, five_in_a_row_stones_are_drawn_in_one_call) {
    table._draw_objs = keep_draw_objs;
    drawn_calls = 0;
    manager.gobang_mode = true;
    manager.grid_step_x = 0.25;
    // Differs from the x step on purpose, so the checks can tell which step places the stones.
    manager.grid_step_y = 0.5;
    host.stones = {{3, 4}, {-1, 7}};
    manager.DrawBackground();
    ASSERT_EQ(drawn_calls, 1);
    ASSERT_EQ(drawn_objects.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const draw_obj_record& r = drawn_objects[i];
        // Reads the record by byte offset instead of by member, which pins the binary layout
        // passed through the export table.
        unsigned char bytes[sizeof r];
        std::memcpy(bytes, &r, sizeof r);
        int32_t first, second, kind;
        double x, y, size;
        std::memcpy(&first, bytes + 0, 4);
        std::memcpy(&second, bytes + 4, 4);
        std::memcpy(&kind, bytes + 12, 4);
        std::memcpy(&x, bytes + 16, 8);
        std::memcpy(&y, bytes + 24, 8);
        std::memcpy(&size, bytes + 80, 8);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(second, 255);
        EXPECT_EQ(kind, 3);
        EXPECT_EQ(x, host.stones[i].column * 0.25);
        // Rows are spaced by the x step too, which keeps the stones' cells square: row 4 lies at
        // 1.0, not at the 2.0 that the y step would give.
        EXPECT_EQ(y, host.stones[i].row * 0.25);
        EXPECT_EQ(size, 0.25);
        // These places in the record must be written as zero and not left with whatever the memory
        // held.
        for (std::size_t k : {8, 32, 40, 48, 56, 64, 72, 88, 96})
            for (std::size_t j = k; j < k + 4; ++j) EXPECT_EQ(bytes[j], 0) << j;
    }
    // No game, no stones; the grid with both steps.
    manager.gobang_mode = false;
    manager.grid_visible = true;
    fake.clear_log();
    manager.DrawBackground();
    EXPECT_EQ(fake.log(), std::vector<std::string>{"_draw_grid_xydis(ptr,0.25,0.5)"});
    // The falling blocks take the place of the grid.
    manager.tetris_mode = true;
    fake.clear_log();
    manager.DrawBackground();
    EXPECT_TRUE(fake.log().empty());
    // The journal has not been cleared since the test began, so this also shows that the two
    // earlier backgrounds left no entry in it.
    EXPECT_EQ(journal, call_journal{"DrawTetrisBoard()"});
}

TEST_F(tool_fixture, zoom_at_a_point_rebuilds_the_picture_then_tells_the_tool) {
    manager.replace_tool(tool_id::select, std::make_unique<recording_tool>(manager, journal));
    std::string last_boardcore_call;
    host.on_call = [&](const std::string&) {};
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored);
        host.bottom_side = mirrored;
        fake.clear_log();
        journal.clear();
        manager.ZoomInAt({30, 40});
        manager.ZoomOutAt({390, 7});
        // boardcore is given the view's own pixel, so a mirrored zoom centre is converted first:
        // 400 - 30 = 370 and 400 - 390 = 10.
        const std::string x1 = mirrored ? "370" : "30";
        const std::string x2 = mirrored ? "10" : "390";
        // The clear and redraw must follow the zoom, or the picture would still show the old
        // scale.
        EXPECT_EQ(fake.log(), (std::vector<std::string>{"_zoom(ptr,0.5," + x1 + ",40)", "_clearImage(ptr)",
                                                        "_draw(ptr,0,null)", "_zoom(ptr,2," + x2 + ",7)",
                                                        "_clearImage(ptr)", "_draw(ptr,0,null)"}));
        // Unlike RedrawBoard(), a zoom does not sync the layer list. The tool is told last, after
        // the counter is reset for the new picture.
        EXPECT_EQ(journal, (call_journal{"ResetSeeThroughCounter()", "recording_tool.OnViewChanged()",
                                         "ResetSeeThroughCounter()", "recording_tool.OnViewChanged()"}));
    }
}

}  // namespace
}  // namespace dova::test

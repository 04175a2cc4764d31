// The print job on the recording printer (8 × 10.5 inches printable at 600
// dots per inch), with a stand-in for boardcore's host drawing that calls
// the six callbacks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "dialogs/checks/print_job.h"
#include "ui/recording_print_device.h"

using dova::tools::print_frame_point;
using kind = ui::recording_print_device::op_kind;

namespace {

constexpr int32_t dpi = 600;
constexpr uint32_t red = 0x0000FF;
constexpr uint32_t green = 0x00FF00;

std::vector<print_frame_point> frames_for(const print_job_request& r, double scale = 1.0) {
    const print_layout l = LayOutPages(
        {PaperOf(ui::recording_print_device().metrics()), r.margin, r.rotate, r.mode, scale, r.board}, {});
    return l.frames;
}

struct print_job : ::testing::Test {
    ui::recording_print_device device;
    print_job_request request;
    board_drawing_fn board;

    print_job() {
        request.board = {0, 0, 2, 1};
        request.mode = page_one_to_one;
        request.document = u"panel";
        request.min_line_px = 3;
    }
    print_job_result print(double scale = 1.0) { return PrintPages(device, frames_for(request, scale), request, board); }
    // The point a board point prints at on the single 1:1 page without
    // margins: the page is centred on the board.
    static ui::print_point at(double x, double y) {
        return {static_cast<int32_t>((x - (1 - 4)) * dpi), static_cast<int32_t>(6300 - (y - (0.5 - 5.25)) * dpi)};
    }
    std::vector<std::u16string> footers() const {
        std::vector<std::u16string> texts;
        for (const auto* o : device.of_kind(kind::text))
            if (o->points[0].y == device.metrics().vert_res - static_cast<int32_t>(request.margin * dpi) + 5)
                texts.push_back(o->text);
        return texts;
    }
};

TEST_F(print_job, OnePageHasNoDashedFrameAndItsFooterUnderTheMargin) {
    request.margin = 0.5;
    request.scale = u"1";
    request.scale_in_footer = true;
    request.note = u"top side";
    EXPECT_EQ(print(), print_job_result::printed);
    ASSERT_FALSE(device.ops.empty());
    EXPECT_EQ(device.ops.front().kind, kind::start_doc);
    EXPECT_EQ(device.ops.front().text, u"panel");
    EXPECT_EQ(device.ops.back().kind, kind::end_doc);
    EXPECT_EQ(device.of_kind(kind::start_page).size(), 1u);
    EXPECT_TRUE(device.of_kind(kind::line).empty()) << "a single page has no dashed frame";
    const auto texts = device.of_kind(kind::text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text, u"1   ( 1:1 )top side");
    EXPECT_EQ(texts[0]->points[0], (ui::print_point{300, 6300 - 300 + 5}));
    EXPECT_EQ(texts[0]->text_colour, 0u);
}

TEST_F(print_job, FootersOfSeveralPages) {
    struct row {
        const char* name;
        std::u16string scale;
        bool scale_in_footer;
        std::u16string note;
        int32_t page;
        std::u16string expected;
    };
    const row rows[] = {
        {"scale and note", u"2", true, u"Rev A", 3, u"3   ( 1:2 )Rev A"},
        {"scale off", u"2", false, u"Rev A", 3, u"3  Rev A"},
        {"empty scale field", u"", true, u"Rev A", 1, u"1  Rev A"},
        {"nothing more", u"2", false, u"", 12, u"12  "},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        request.scale = r.scale;
        request.scale_in_footer = r.scale_in_footer;
        request.note = r.note;
        EXPECT_EQ(PrintFooter(r.page, request), r.expected);
    }

    // Scale 2 over a board 20 × 22 inches: pages 16 × 21, two columns of two.
    request.board = {0, 0, 20, 22};
    request.mode = page_custom;
    request.scale = u"2";
    request.scale_in_footer = true;
    request.note = u"Rev A";
    EXPECT_EQ(print(2.0), print_job_result::printed);
    EXPECT_EQ(footers(), (std::vector<std::u16string>{u"1   ( 1:2 )Rev A", u"2   ( 1:2 )Rev A",
                                                       u"3   ( 1:2 )Rev A", u"4   ( 1:2 )Rev A"}));
    // Every page has its dashed frame: dashes 3 pixels long, one every 8,
    // in a 1-pixel black pen, the first at the corner.
    const auto lines = device.of_kind(kind::line);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0]->points[0], (ui::print_point{0, 0}));
    EXPECT_EQ(lines[0]->points[1], (ui::print_point{3, 0}));
    EXPECT_EQ(lines[1]->points[0], (ui::print_point{8, 0}));
    EXPECT_EQ(lines[0]->pen, (ui::print_pen{0, 1}));
    // Across 4800 pixels the last dash starts at 4792 (4800 - 4 would reach
    // the edge): 600 dashes across and 787 down, on each of the four pages.
    EXPECT_EQ(lines.size(), 4u * (2 * 600 + 2 * 787));
}

TEST_F(print_job, LinesFlashesAndPolygonsInDevicePixels) {
    request.colour = true;
    board = [](const print_callbacks& cb) {
        cb.layer_colour(static_cast<int32_t>(red), 0);
        cb.stroke(0, 0, 1, 0, 0.01);     // 6 pixels
        cb.stroke(0, 0, 1, 0, 0.001);    // 0.6 pixels: the least width
        cb.round_flash(1, 0.5, 0.0001);  // under a pixel
        cb.round_flash(1, 0.5, 0.25);    // 150 pixels across
        const geo_point square[] = {{0, 0}, {0.5, 0}, {0.5, 0.5}, {0, 0.5}};
        cb.filled_outline(square, 4);
        cb.layer_end();
    };
    EXPECT_EQ(print(), print_job_result::printed);
    const auto lines = device.of_kind(kind::line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->pen, (ui::print_pen{red, 6}));
    EXPECT_EQ(lines[1]->pen, (ui::print_pen{red, 3}));
    EXPECT_EQ(lines[0]->points[0], at(0, 0));
    EXPECT_EQ(lines[0]->points[1], at(1, 0));
    const auto flashes = device.of_kind(kind::ellipse);
    ASSERT_EQ(flashes.size(), 2u);
    const ui::print_point c = at(1, 0.5);
    EXPECT_EQ(flashes[0]->points, (std::vector<ui::print_point>{{c.x - 1, c.y - 1}, {c.x + 1, c.y + 1}}));
    EXPECT_EQ(flashes[1]->points, (std::vector<ui::print_point>{{c.x - 75, c.y - 75}, {c.x + 75, c.y + 75}}));
    EXPECT_EQ(flashes[1]->brush, red);
    EXPECT_EQ(flashes[1]->pen, (ui::print_pen{red, 1}));
    const auto polygons = device.of_kind(kind::polygon);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0]->points,
              (std::vector<ui::print_point>{at(0, 0), at(0.5, 0), at(0.5, 0.5), at(0, 0.5)}));

    // Points no pixel can hold stay on the page's plane.
    device.ops.clear();
    board = [](const print_callbacks& cb) {
        cb.layer_colour(0, 0);
        cb.round_flash(std::nan(""), 1e300, 0.1);
        cb.stroke(-1e300, 0, 1e300, 0, std::numeric_limits<double>::infinity());
        cb.layer_end();
    };
    print();
    ASSERT_EQ(device.of_kind(kind::ellipse).size(), 1u);
    EXPECT_EQ(device.of_kind(kind::ellipse)[0]->points[0].y, -1000000000);
    ASSERT_EQ(device.of_kind(kind::line).size(), 1u);
    EXPECT_EQ(device.of_kind(kind::line)[0]->points[0].x, -1000000000);
    EXPECT_EQ(device.of_kind(kind::line)[0]->pen.width, 1000000000);

    // A zero-width stroke with the least width at 1 still prints a pixel.
    device.ops.clear();
    request.min_line_px = 0;
    board = [](const print_callbacks& cb) {
        cb.layer_colour(static_cast<int32_t>(red), 0);
        cb.stroke(0, 0, 1, 0, 0.0);
        cb.layer_end();
    };
    print();
    ASSERT_EQ(device.of_kind(kind::line).size(), 1u);
    EXPECT_EQ(device.of_kind(kind::line)[0]->pen.width, 1);
}

TEST_F(print_job, ColourOffPrintsEveryLayerBlack) {
    board = [](const print_callbacks& cb) {
        cb.layer_colour(static_cast<int32_t>(red), 0);
        cb.round_flash(1, 0.5, 0.1);
        cb.layer_end();
        cb.layer_colour(static_cast<int32_t>(green), 1);
        cb.stroke(0, 0, 1, 0, 0.01);
        cb.layer_end();
    };
    for (const bool colour : {true, false}) {
        SCOPED_TRACE(colour ? "colour" : "black");
        device.ops.clear();
        request.colour = colour;
        print();
        const auto flashes = device.of_kind(kind::ellipse);
        const auto lines = device.of_kind(kind::line);
        ASSERT_EQ(flashes.size(), 1u);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(flashes[0]->brush, colour ? red : 0u);
        EXPECT_EQ(lines[0]->pen.colour, colour ? green : 0u);
        // The footer is black either way, and the printer gets its own pen
        // and brush back.
        EXPECT_EQ(device.of_kind(kind::text).back()->text_colour, 0u);
        EXPECT_EQ(device.pen(), (ui::print_pen{0, 1}));
        EXPECT_EQ(device.brush(), 0xFFFFFFu);
    }
}

// The recording printer's text of n units is n × h / 2 wide and h high;
// turned counter-clockwise about its corner by the font's escapement, its
// middle lands here.
ui::print_point text_middle(const ui::recording_print_device::op& t) {
    const double r = t.font.escapement / 10.0 * std::numbers::pi / 180;
    const double h = t.font.height, w = static_cast<double>(t.text.size()) * h / 2;
    return {static_cast<int32_t>(std::lround(t.points[0].x + w / 2 * std::cos(r) + h / 2 * std::sin(r))),
            static_cast<int32_t>(std::lround(t.points[0].y - w / 2 * std::sin(r) + h / 2 * std::cos(r)))};
}

TEST_F(print_job, TextsAreCentredOnTheirBoxAtAnyAngle) {
    struct row {
        double angle;
        bool rotate;
        int32_t escapement;  // on the page [tenths of a degree]
        ui::print_point centre;
    };
    // Turned a quarter clockwise, the text box's middle (1, 0.5) lies in the
    // middle of the page too; the text turns with the board.
    const row rows[] = {{0.0, false, 0, at(1, 0.5)},      {90.0, false, 900, at(1, 0.5)},
                        {30.0, false, 300, at(1, 0.5)},   {-45.0, false, -450, at(1, 0.5)},
                        {0.0, true, -900, {2400, 3150}},  {90.0, true, 0, {2400, 3150}}};
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.angle << (r.rotate ? " rotated" : ""));
        device.ops.clear();
        request.rotate = r.rotate;
        const double angle = r.angle;
        board = [angle](const print_callbacks& cb) {
            cb.layer_colour(static_cast<int32_t>(red), 0);
            cb.board_text(0.5, 0.25, 1.5, 0.75, "R12", angle);  // 0.5 inch high: 300 pixels
            cb.layer_end();
        };
        print();
        const auto texts = device.of_kind(kind::text);
        ASSERT_EQ(texts.size(), 2u);
        const auto& t = *texts[0];
        EXPECT_EQ(t.text, u"R12");
        EXPECT_EQ(t.font.height, 240);
        EXPECT_EQ(t.font.face, u"Arial");
        EXPECT_EQ(t.font.escapement, r.escapement);
        EXPECT_TRUE(t.transparent);
        // The footer is written in the printer's own font.
        EXPECT_EQ(texts[1]->font.height, 0);
        EXPECT_FALSE(texts[1]->transparent);
        const ui::print_point middle = text_middle(t);
        EXPECT_NEAR(middle.x, r.centre.x, 2);
        EXPECT_NEAR(middle.y, r.centre.y, 2);
    }
}

TEST_F(print_job, RotationFillsAPortraitPageWithAWideBoardAcrossItsHeight) {
    // A board 21 × 4 fitted: w = min(8 / 4, 10.5 / 21) = 0.5, so its length
    // spans the page's height.
    request.board = {0, 0, 21, 4};
    request.mode = page_fitted;
    request.rotate = true;
    board = [](const print_callbacks& cb) {
        cb.layer_colour(0, 0);
        cb.round_flash(0, 2, 0.25);   // left end, middle
        cb.round_flash(21, 2, 0.25);  // right end
        cb.round_flash(0, 0, 0.25);   // lower left corner
        cb.layer_end();
    };
    EXPECT_EQ(print(), print_job_result::printed);
    const auto flashes = device.of_kind(kind::ellipse);
    ASSERT_EQ(flashes.size(), 3u);
    const auto middle = [](const auto* o) {
        return ui::print_point{(o->points[0].x + o->points[1].x) / 2, (o->points[0].y + o->points[1].y) / 2};
    };
    // Turned a quarter clockwise: the board's left end at the top, its right
    // end at the bottom, its middle line down the page's middle and its
    // lower edge 2 board inches (600 pixels at w = 0.5) left of it.
    EXPECT_NEAR(middle(flashes[0]).y, 0, 1);
    EXPECT_NEAR(middle(flashes[1]).y, 6300, 1);
    EXPECT_NEAR(middle(flashes[0]).x, 2400, 1);
    EXPECT_NEAR(middle(flashes[1]).x, 2400, 1);
    EXPECT_NEAR(middle(flashes[2]).x, 1800, 1);
    EXPECT_NEAR(middle(flashes[2]).y, 0, 1);
}

TEST_F(print_job, MovedFramesMoveThePrint) {
    board = [](const print_callbacks& cb) {
        cb.layer_colour(0, 0);
        cb.round_flash(1, 0.5, 0.1);
        cb.layer_end();
    };
    std::vector<print_frame_point> frames = frames_for(request);
    PrintPages(device, frames, request, board);
    const ui::print_point before = device.of_kind(kind::ellipse)[0]->points[0];
    for (print_frame_point& f : frames) f.x += 0.5, f.y -= 0.25;
    device.ops.clear();
    PrintPages(device, frames, request, board);
    const ui::print_point after = device.of_kind(kind::ellipse)[0]->points[0];
    EXPECT_EQ(after.x, before.x - 300);
    EXPECT_EQ(after.y, before.y - 150);
}

TEST_F(print_job, FailuresEndTheJob) {
    // The document refuses to start: nothing is drawn.
    device.fail_start_doc = true;
    EXPECT_EQ(print(), print_job_result::doc_refused);
    EXPECT_TRUE(device.ops.empty());

    // The second page refuses: the document is given up, not left open.
    device.fail_start_doc = false;
    device.fail_page = 2;
    request.board = {0, 0, 20, 22};
    request.mode = page_custom;
    request.scale = u"2";
    EXPECT_EQ(print(2.0), print_job_result::page_refused);
    EXPECT_EQ(device.of_kind(kind::start_page).size(), 1u);
    EXPECT_EQ(device.of_kind(kind::abort_doc).size(), 1u);
    EXPECT_TRUE(device.of_kind(kind::end_doc).empty());
    EXPECT_EQ(device.pen(), (ui::print_pen{0, 1}));

    struct row {
        const char* name;
        geo_rect board;
        std::u16string scale;
        std::size_t frames;
    };
    const row nothing[] = {
        {"an empty board", {0, 0, 0, 0}, u"2", 8},
        {"a scale below the smallest", {0, 0, 20, 22}, u"0.0199", 8},
        {"no scale", {0, 0, 20, 22}, u"", 8},
        {"fewer than eight frame points", {0, 0, 20, 22}, u"2", 7},
    };
    device.fail_page = 0;
    for (const row& r : nothing) {
        SCOPED_TRACE(r.name);
        device.ops.clear();
        std::vector<print_frame_point> frames = frames_for(request, 2.0);
        frames.resize(r.frames);
        request.board = r.board;
        request.scale = r.scale;
        EXPECT_EQ(PrintPages(device, frames, request, board), print_job_result::nothing);
        EXPECT_TRUE(device.ops.empty());
        request.board = {0, 0, 20, 22};
    }
}

}  // namespace

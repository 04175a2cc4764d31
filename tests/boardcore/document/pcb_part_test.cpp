// Parts: placing package geometry, the parts' outlines, and their drawing
// (through a recording stand-in of boardpaint, and through the built
// boardpaint.so into a picture).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/raster_canvas.h"
#include "document/bindings/boardpaint_binding.h"
#include "document/parts/pcb_package.h"
#include "document/parts/pcb_part.h"
#include "document/work/settings.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_sublayer.h"
#include "recording_boardpaint.h"

using namespace dova::boardcore;
using dova::test::recorded_call;

namespace {

int32_t round_aperture(gbr_dcode_table& table, int32_t number, double diameter) {
    table.start(number, "C");
    EXPECT_TRUE(table.add_circle(1, 0, 0, diameter));
    return table.commit();
}

int32_t rect_aperture(gbr_dcode_table& table, int32_t number, double w, double h) {
    table.start(number, "R");
    EXPECT_TRUE(table.add_rect(1, 0, 0, w, h));
    return table.commit();
}

// The view settings as the test wants them, restored afterwards.
struct scoped_view {
    part_view_settings earlier = part_view;
    ~scoped_view() { part_view = earlier; }
};

// A text outliner that records the heights and texts it is asked for and
// answers with a placing line and one stroke.
std::vector<std::pair<double, std::string>> outlined;
const geo_point* recording_outliner(double height, const char* const* lines, int32_t count) {
    std::string text;
    for (int32_t i = 0; i < count; ++i) text += lines[i];
    outlined.emplace_back(height, text);
    static const geo_point stream[] = {{0, 0}, {1, 1}, {-100, 0}, {0, 0}, {1, 0}, {-100, 0}, {-100, 0}};
    return stream;
}

struct scoped_outliner {
    text_outline_fn earlier = text_outline_callback.exchange(recording_outliner);
    scoped_outliner() { outlined.clear(); }
    ~scoped_outliner() { text_outline_callback = earlier; }
};

}  // namespace

TEST(pcb_part, placing_package_points) {
    struct row {
        const char* name;
        double angle;
        int32_t mirror;
        geo_point placed;
    };
    // A pin pad at (0.5, 0) of a part at (1, 2).
    const row rows[] = {
        {"90", 90, 0, {1, 2.5}},
        {"90 mirrored", 90, 1, {1, 1.5}},
        {"1e-6 not applied", 1e-6, 0, {1.5, 2}},
        {"1e-5 not applied", 1e-5, 0, {1.5, 2}},
        {"180", 180, 0, {0.5, 2}},
        {"-90 mirrored", -90, 1, {1, 2.5}},
    };
    gbr_dcode_table table;
    const int32_t pad = round_aperture(table, 10, 0.1);
    pcb_package package("p", &table);
    package.pin_sublayer(1, nullptr).add_flash(pad, polarity_dark, 0.5, 0, 0);
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const geo_point p = place_package_point({0.5, 0}, r.mirror == 1, r.angle, {1, 2});
        EXPECT_NEAR(p.x, r.placed.x, 1e-12);
        EXPECT_NEAR(p.y, r.placed.y, 1e-12);
        // The part's outline places its pads by the same rule.
        pcb_part part("U1", 1, 2, r.angle, &package, r.mirror, 0, "", "", 0);
        Tbase_shapeEx outline;
        part.get_outline(outline);
        ASSERT_EQ(outline.size(), 1);
        geo_rect box;
        outline.get_bounds(box);
        EXPECT_NEAR((box.x1 + box.x2) / 2, r.placed.x, 1e-12);
        EXPECT_NEAR((box.y1 + box.y2) / 2, r.placed.y, 1e-12);
    }
}

TEST(pcb_part, made_from_a_package) {
    pcb_package package("p", nullptr);
    package.pins.push_back(std::make_unique<pcb_pin>(1, "", nullptr));
    package.set_pin_hole(1, {0, 0}, 0.03);
    const pcb_part plain("R1", 1, 2, 45, &package, 1);
    EXPECT_EQ(plain.value, 45);
    EXPECT_EQ(plain.mirror, 0);
    EXPECT_EQ(plain.mount_kind, mount_through_hole);
    EXPECT_EQ(plain.extra_int, 0);
    EXPECT_EQ(plain.extra_int2, -1);
    const pcb_part texts("R2", 0, 0, 0, nullptr, 1, "", "10k", 3.5);
    EXPECT_EQ(texts.text1, "R2");
    EXPECT_EQ(texts.text2, "10k");
    EXPECT_EQ(texts.mount_kind, mount_surface);
    const pcb_part mirrored("R3", 0, 0, 0, nullptr, 1, 2, "label", nullptr, 0);
    EXPECT_EQ(mirrored.mirror, 1);
    EXPECT_EQ(mirrored.side, 2);
    EXPECT_EQ(mirrored.text1, "label");
    EXPECT_EQ(mirrored.text2, "");

    // Without package a part has no outline and draws nothing.
    dova::test::recording_boardpaint paint;
    pcb_part lone("X", 0, 0, 0, nullptr, 0);
    lone.draw(paint.handle(), 0xFF);
    lone.draw_in_view_colours(paint.handle());
    lone.draw_pin(paint.handle(), 0);
    lone.draw_highlighted(paint.handle());
    EXPECT_TRUE(paint.calls().empty());
    Tbase_shapeEx outline;
    lone.get_outline(outline);
    EXPECT_EQ(outline.size(), 0);
}

TEST(pcb_part, pin_number_sizes) {
    struct row {
        const char* name;
        geo_rect box;
        double size;
    };
    const row rows[] = {
        {"square", {0, 0, 1, 1}, 0.8 * 0.88},
        {"long, same short side", {0, 0, 3, 1}, 0.8},
        {"tall", {0, 0, 1, 3}, 0.8},
        {"ratio 1.2 is not square", {0, 0, 1.2, 1}, 0.8},
        {"ratio 1.19 is", {0, 0, 1.19, 1}, 0.8 * 0.88},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_NEAR(pin_number_size(r.box), r.size, 1e-12);
    }
}

// Pin numbers through the text outliner: a pin numbered 0 is drawn in the
// centre-line mode and gets no number; a square pin box gives 0.88 of the
// size a long box of the same short side gives.
TEST(pcb_part, pin_numbers_and_centre_line_pins) {
    scoped_view view;
    part_view.switches = {1, 0, 1, 0, 1, 0};
    scoped_outliner outliner;
    gbr_dcode_table table;
    const int32_t square = rect_aperture(table, 10, 0.1, 0.1);
    const int32_t long_pad = rect_aperture(table, 11, 0.3, 0.1);
    pcb_package package("p", &table);
    package.pin_sublayer(1, nullptr).add_flash(square, polarity_dark, 0, 0, 0);
    package.pin_sublayer(2, nullptr).add_flash(long_pad, polarity_dark, 1, 0, 0);
    package.pin_sublayer(0, nullptr).add_flash(square, polarity_dark, 2, 0, 0);
    pcb_part part("U1", 0, 0, 0, &package, 0);

    dova::test::recording_boardpaint paint;
    paint.set_mode(DRAW_OUTLINE);
    part.draw(paint.handle(), 0xFF);
    ASSERT_EQ(outlined.size(), 2u) << "numbers for pins 1 and 2 only";
    EXPECT_EQ(outlined[0].second, "1");
    EXPECT_EQ(outlined[1].second, "2");
    EXPECT_NEAR(outlined[0].first / outlined[1].first, 0.88, 1e-12);

    // Each pad in the mode it was drawn in: the centre-line mode only for
    // the pin numbered 0 (at x = 2), the draw object's own mode otherwise.
    int64_t mode = paint.mode();
    std::vector<std::pair<double, int64_t>> pads;
    for (const auto& call : paint.calls()) {
        if (call.entry == "setDrawMode") mode = call.value;
        if (call.entry.rfind("drawObjFlash", 0) == 0 && (pads.empty() || pads.back().first != call.position.x))
            pads.emplace_back(call.position.x, mode);
    }
    ASSERT_EQ(pads.size(), 3u);
    EXPECT_EQ(pads[0], (std::pair<double, int64_t>{0.0, paint.mode()}));
    EXPECT_EQ(pads[1], (std::pair<double, int64_t>{1.0, paint.mode()}));
    EXPECT_EQ(pads[2], (std::pair<double, int64_t>{2.0, DRAW_CENTRELINE}));
    EXPECT_EQ(mode, paint.mode()) << "the mode is restored";

    // One pin highlighted: its number through boardpaint's stroke font,
    // none for the pin numbered 0, nothing for an index outside.
    paint.calls().clear();
    part.draw_pin(paint.handle(), 1);
    part.draw_pin(paint.handle(), 2);
    part.draw_pin(paint.handle(), 3);
    part.draw_pin(paint.handle(), -1);
    int texts = 0;
    for (const auto& call : paint.calls())
        if (call.entry == "text_01_angleFirst") ++texts;
    EXPECT_EQ(texts, 1);
}

// The name is scaled into 0.95 of the body box, centred on it, turned with
// the part, and rendered once.
TEST(pcb_part, name_fills_the_body_box) {
    scoped_view view;
    part_view.switches = {0, 0, 1, 1, 0, 0};
    scoped_outliner outliner;
    gbr_dcode_table table;
    const int32_t pad = rect_aperture(table, 10, 0.5, 0.5);
    pcb_package package("p", &table);
    package.pin_sublayer(1, nullptr).add_flash(pad, polarity_dark, 1.75, 0, 0);
    package.pin_sublayer(2, nullptr).add_flash(pad, polarity_dark, 0.25, 0, 0);
    // Pads' box x 0 .. 2, y -0.25 .. 0.25: centre (1, 0); mirrored (-1, 0).
    struct row {
        const char* name;
        int32_t mirror;
        double centre_y;  // after the turn by 90 degrees
    };
    const row rows[] = {{"plain", 0, 1.0}, {"mirrored", 1, -1.0}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        outlined.clear();
        pcb_part part("U1", 5, 5, 90, &package, r.mirror, 0, "", "", 0);
        dova::test::recording_boardpaint paint;
        part.draw(paint.handle(), 0xFF);
        part.draw(paint.handle(), 0xFF);
        EXPECT_EQ(outlined.size(), 1u) << "strokes made once";
        std::vector<recorded_call> lines;
        for (const auto& call : paint.flashes())
            if (!call.points.empty()) lines.push_back(call);
        ASSERT_EQ(lines.size(), 2u);
        const recorded_call& c = lines[0];
        EXPECT_EQ(c.position.x, 5.0);
        EXPECT_EQ(c.position.y, 5.0);
        // The stroke: as wide as 0.95 of the box, along y after the turn.
        geo_rect box = geo_rect_empty;
        for (geo_point p : c.points) box = {std::min(box.x1, p.x), std::min(box.y1, p.y), std::max(box.x2, p.x),
                                            std::max(box.y2, p.y)};
        EXPECT_NEAR(box.y2 - box.y1, 0.95 * 2, 1e-9);
        EXPECT_NEAR((box.y1 + box.y2) / 2, r.centre_y, 1e-9);
        EXPECT_NEAR(box.x1, 0.0, 1e-9);
        EXPECT_NEAR(box.x2, 0.0, 1e-9);
    }
}

TEST(pcb_part, mirrored_pads_and_body_drawn_at_their_places) {
    scoped_view view;
    part_view.switches = {1, 0, 1, 0, 0, 0};
    gbr_dcode_table table;
    const int32_t pad = round_aperture(table, 10, 0.1);
    pcb_package package("p", &table);
    package.pin_sublayer(1, nullptr).add_flash(pad, polarity_dark, 0.5, 0, 0);
    package.body = {{0, 0}, {1, 0}, {1, 1}};
    pcb_part part("U1", 1, 2, 90, &package, 1, 0, "", "", 0);
    dova::test::recording_boardpaint paint;
    part.draw(paint.handle(), 0xFF);
    bool pad_seen = false;
    for (const auto& call : paint.calls()) {
        if (call.entry == "drawObjFlash" && call.shape_type == SHAPE_CIRCLE) {
            // The shape is placed about the origin, the flash at the part.
            EXPECT_EQ(call.position.x, 1.0);
            EXPECT_EQ(call.position.y, 2.0);
            pad_seen = true;
        }
        if (call.entry == "drawObjLine") {
            ASSERT_EQ(call.points.size(), 3u);
            EXPECT_NEAR(call.points[1].x, 1.0, 1e-12);  // (1, 0) mirrored, turned, at the part
            EXPECT_NEAR(call.points[1].y, 1.0, 1e-12);
        }
    }
    EXPECT_TRUE(pad_seen);
}

// Through the built boardpaint.so: a part and its mirrored twin, each with a
// drilled round pad; pad pixels around a hole's filled pixels, where the
// placing rule puts them.
TEST(pcb_part, drawn_by_the_real_painter) {
    scoped_view view;
    part_view.switches = {1, 0, 1, 0, 0, 0};
    ASSERT_EQ(bind_boardpaint(), 0);
    const boardpaint_table& t = boardpaint_entries();
    gbr_dcode_table table;
    const int32_t pad = round_aperture(table, 10, 0.4);
    pcb_package package("p", &table);
    package.pin_sublayer(1, "A").add_flash(pad, polarity_dark, 0.5, 0, 0);
    package.set_pin_hole(1, {0.5, 0}, 0.15);
    package.pin_sublayer(2, "B").add_flash(pad, polarity_dark, -0.5, 0, 0);
    // A wide stroke on a pin numbered 0: drawn as a line, not filled.
    const int32_t pen = round_aperture(table, 11, 0.2);
    package.pin_sublayer(0, "mark").add_line(pen, polarity_dark, {-0.5, 0.3}, {0.5, 0.3});
    package.body = {{-1, -0.4}, {1, -0.4}, {1, 0.4}, {-1, 0.4}, {-1, -0.4}};
    std::vector<pcb_part> parts;
    parts.emplace_back("U1", 1, 2, 90, &package, 0, 0, "", "", 0);
    parts.emplace_back("U2", 3, 2, 90, &package, 1, 0, "", "", 0);

    boardpaint_api::draw_handle o = t.getDrawObj(200, 200);
    ASSERT_NE(o, nullptr);
    t.setLogicRec(o, 0, 0, 4, 4);
    t.setBkColor(o, 0xFFFFFF);
    t.clearImage(o);
    t.setDrawMode(o, DRAW_FILLED);
    for (pcb_part& p : parts) p.draw(o, 0xFF0000);
    const raster_canvas* canvas = t.getWinBmp(o);
    ASSERT_NE(canvas, nullptr);
    auto pixel = [&](geo_point p) {
        t.LPtoDPx(o, &p.x, 1);
        return canvas->row_table[static_cast<int>(p.y)][static_cast<int>(p.x)];
    };
    const auto background = pixel({0.05, 0.05});
    struct row {
        const char* name;
        geo_point hole;   // pin 1, drilled
        geo_point other;  // pin 2
        geo_point line;   // the middle of pin 0's stroke
    };
    const row rows[] = {{"U1 at 90", {1, 2.5}, {1, 1.5}, {0.7, 2}}, {"U2 at 90 mirrored", {3, 1.5}, {3, 2.5}, {2.7, 2}}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto hole = pixel(r.hole);
        const auto ring = pixel({r.hole.x + 0.15, r.hole.y});
        EXPECT_NE(ring, background) << "pad pixels around the hole";
        EXPECT_NE(hole, background) << "the hole is filled";
        EXPECT_NE(hole, ring);
        EXPECT_EQ(pixel(r.other), ring) << "the undrilled pad";
        EXPECT_EQ(pixel({r.hole.x + 0.6, r.hole.y}), background);
        // Pin 0's stroke is drawn in the centre-line mode: a line near it
        // (the painter puts it at a pen radius), not the filled width.
        int drawn = 0;
        for (double dx = -0.1; dx <= 0.1001; dx += 0.02) drawn += pixel({r.line.x + dx, r.line.y}) != background;
        EXPECT_GE(drawn, 1) << "pin 0's line";
        EXPECT_LE(drawn, 3) << "not its width";
    }
    std::filesystem::create_directories(DOVA_SCREENSHOTS_DIR);
    t.saveToBmpFile(o, DOVA_SCREENSHOTS_DIR "/parts_drilled_pads.bmp");
    t.DestroyDrawObj(o);
}

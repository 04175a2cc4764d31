// Host drawing and the origin shift on small boards built in code, through
// the real polycalc.so: what the host's callbacks receive and in which
// order, and what moves with the origin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "document/exports/check_exports.h"
#include "document/work/settings.h"
#include "model/gbr_item_flash.h"
#include "net_board.h"
#include "output/calc_switches.h"

using namespace dova::boardcore;
using dova::test::hole_aperture;
using dova::test::mm;
using dova::test::net_board;
using dova::test::pad_aperture;

namespace {

// Records what the host callbacks receive in globals, since the callbacks carry no context
// argument, and lets the tests check order, labels and area afterwards. The drawing tests build a
// board, call reset_records, draw through draw_via_host or the exported _bkdraw_pcb, and then read
// the records. The origin test needs no records: it places objects of several kinds at one point,
// moves the origin there and expects them at zero.
std::vector<std::string> events;
std::vector<std::string> labels;
double polygon_area = 0.0;  // [sq in], every polygon's own area summed
int polygons = 0;

void on_colour(int32_t, int32_t index) { events.push_back("colour " + std::to_string(index)); }
void on_circle(double, double, double) { events.push_back("circle"); }
void on_line(double, double, double, double, double) { events.push_back("line"); }
// Shoelace sum, with the modulo closing the outline from last point to first. A unit square gives
// twice = 2, so area 1; the absolute value makes the winding direction irrelevant.
void on_polygon(const geo_point* p, int32_t n) {
    double twice = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const geo_point& a = p[i];
        const geo_point& b = p[(i + 1) % n];
        twice += a.x * b.y - b.x * a.y;
    }
    polygon_area += std::fabs(twice) / 2;
    ++polygons;
    // A run of polygons leaves a single event, so the order checks do not depend on how many
    // pieces a shape is cut into; the counter still sees each one.
    if (events.empty() || events.back() != "polygon") events.push_back("polygon");
}
void on_end() { events.push_back("end"); }
void on_label(double, double, double, double, const char* text, double) {
    labels.push_back(text);
    events.push_back("label");
}
void other_label(double, double, double, double, const char*, double) {}

pcb_work::host_draw_callbacks all_callbacks() {
    pcb_work::host_draw_callbacks cb;
    cb.layer_colour = on_colour;
    cb.circle = on_circle;
    cb.line = on_line;
    cb.polygon = on_polygon;
    cb.layer_end = on_end;
    cb.label = on_label;
    return cb;
}

void reset_records() {
    events.clear();
    labels.clear();
    polygon_area = 0.0;
    polygons = 0;
}

TEST(HostDrawing, ClearHoleReachesTheHostAsTheRingInOrder) {
    net_board b;
    gbr_layer& hidden = b.layer(11, "hidden");
    // Hidden and first in the list, so the shown layer must report index 1, its place among all
    // layers rather than among the visible ones.
    hidden.visible = 0;
    net_board::pad(hidden, 0, 0);
    gbr_layer& shown = b.layer(11, "shown");
    net_board::pad(shown, 0, 0);
    shown.first_sublayer().add_flash(hole_aperture, polarity_clear, 0, 0, 0);
    net_board::pad(shown, 10, 0);
    auto& named = dynamic_cast<gbr_item_flash&>(*shown.first_sublayer().items.back());
    named.set_label("R1");
    net_board::pad(shown, 20, 0);
    // This label must not reach the host: R1 is the only one expected below.
    dynamic_cast<gbr_item_flash&>(*shown.first_sublayer().items.back()).set_label("dflg:D1");

    reset_records();
    // A receiver other than on_label, so that the check after drawing can tell a restored pointer
    // from a cleared or replaced one.
    host_text_callback = other_label;
    ASSERT_FALSE(calc_flatten_arcs.load());
    EXPECT_EQ(b.w->draw_via_host(all_callbacks()), 2);
    // Afterwards the switch and the label receiver are as before.
    EXPECT_FALSE(calc_flatten_arcs.load());
    EXPECT_EQ(host_text_callback.load(), &other_label);
    host_text_callback = nullptr;

    // Stops the test before front(), [1] and back() touch a list too short: colour, label, at
    // least one shape, end.
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events.front(), "colour 1") << "the hidden layer 0 calls nothing";
    EXPECT_EQ(events[1], "label");
    EXPECT_EQ(events.back(), "end");
    EXPECT_EQ(labels, std::vector<std::string>{"R1"});
    // Skips the colour and label at the start and the end event at the back; only shapes may lie
    // between.
    for (size_t i = 2; i + 1 < events.size(); ++i)
        EXPECT_TRUE(events[i] == "polygon" || events[i] == "circle") << events[i];
    // The ring, flattened, as hole-free pieces whose areas add up to the
    // ring's, never an outer outline plus its hole; the whole pads as
    // circles.
    const double r_pad = mm(1.5) / 2, r_hole = mm(0.8) / 2;
    // In mm the ring is pi * (0.5625 - 0.16) = 1.264 sq mm, about 0.00196 sq in. A hole sent as
    // its own outline would add its area and give about 0.00352.
    EXPECT_NEAR(polygon_area, std::numbers::pi * (r_pad * r_pad - r_hole * r_hole), 1e-6) << polygons << " polygons";
    EXPECT_EQ(std::count(events.begin(), events.end(), "circle"), 2);
}

TEST(HostDrawing, NothingForADocumentWithoutVisibleLayers) {
    net_board b;
    reset_records();
    EXPECT_EQ(b.w->draw_via_host(all_callbacks()), 0);
    gbr_layer& l = b.layer(11);
    net_board::pad(l, 0, 0);
    l.visible = 0;
    // The exported entry takes the callbacks as untyped pointers, hence the casts. It returns 1
    // for the one layer although that layer is hidden and draws nothing.
    EXPECT_EQ(_bkdraw_pcb(b.w.get(), 0, 1, reinterpret_cast<void*>(on_colour), reinterpret_cast<void*>(on_circle),
                          reinterpret_cast<void*>(on_line), reinterpret_cast<void*>(on_polygon),
                          reinterpret_cast<void*>(on_end), reinterpret_cast<void*>(on_label)),
              1);
    EXPECT_TRUE(events.empty());
    // Null callbacks are skipped.
    l.visible = 1;
    // The layer is visible now, so drawing has a pad to deliver while the default record holds no
    // receivers.
    EXPECT_EQ(b.w->draw_via_host({}), 1);
}

TEST(OriginShift, EverythingOnTheBoardMovesTogether) {
    net_board b;
    gbr_layer& shown = b.layer(11, "top");
    gbr_layer& hidden = b.layer(21, "bottom");
    hidden.visible = 0;
    net_board::pad(shown, 25.4, 50.8);  // (1, 2) in
    net_board::pad(hidden, 25.4, 50.8);
    pcb_package& p = b.package("ONE", {{0, 0}});
    b.part("U1", 25.4, 50.8, 0, p, 0);
    // Marks, origins and test points are given in inches, pads and parts in mm: (1, 2) here is the
    // same point as (25.4, 50.8) above.
    b.w->mark_list.push_back({"m", 1, 2, 0, 0, 0.1});
    b.w->origin_list.push_back({"o", 1, 2, 0});
    b.w->test_point_records.emplace_back().x = 1;
    b.w->test_point_records.back().y = 2;
    // An open step makes the history non-empty, so the zero count at the end shows that the shift
    // itself dropped it.
    b.w->history.begin_step();
    ASSERT_EQ(b.w->history.step_count(), 1u);

    const geo_point to{1, 2};
    _pcbLayerMoveLayerOrg(b.w.get(), &to);
    // The hidden layer must move as well, or the layers would no longer line up once it is shown.
    for (const gbr_layer* l : {&shown, &hidden}) {
        const auto& flash = dynamic_cast<const gbr_item_flash&>(*l->sublayers[0]->items[0]);
        EXPECT_NEAR(flash.pos.x, 0, 1e-12);
        EXPECT_NEAR(flash.pos.y, 0, 1e-12);
    }
    EXPECT_NEAR(b.w->parts[0].x, 0, 1e-12);
    EXPECT_NEAR(b.w->parts[0].y, 0, 1e-12);
    EXPECT_NEAR(b.w->mark_list[0].x, 0, 1e-12);
    EXPECT_NEAR(b.w->origin_list[0].y, 0, 1e-12);
    EXPECT_NEAR(b.w->test_point_records[0].x, 0, 1e-12);
    EXPECT_FALSE(b.w->history.can_undo());
    EXPECT_EQ(b.w->history.step_count(), 0u);
}

}  // namespace

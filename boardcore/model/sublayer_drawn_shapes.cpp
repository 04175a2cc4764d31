// The drawing tools' shapes: one trace per kind, or the modules of a QR code.
#include <algorithm>
#include <cmath>
#include <exception>

#include <qrcodegen/qrcodegen.hpp>

#include "geometry/shape.h"
#include "model/gbr_dcode_list.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_sublayer.h"
#include "model/sublayer_input_p.h"

namespace dova::boardcore {

// Turns the points of one drawing tool into traces that join the sub-layer, are drawn, and are
// handed back through the caller's list. add_drawn_shape looks up how much input a kind reads,
// checks it, and only then lets set_drawn_shape build the geometry in a fresh trace. A QR code
// takes a path of its own and yields one trace per dark module. Its box is not a parameter but
// this shared variable, which has to be set before the call.
qr_box qr_code_box;

namespace {

// How many geo_point values a kind reads (0: a list of any length, at
// least one; -1: an arc_vertex list of at least one).
int32_t points_read(int32_t kind) {
    // For kinds 11 and 12 the 2 is only a minimum: their path runs to the end of the list, so
    // add_drawn_shape checks them again over the full count.
    switch (kind) {
        case 1: case 2: case 3: case 4: case 11: case 12: return 2;
        case 5: case 7: case 8: case 17: return 3;
        case 6: return 0;
        case 9: case 15: return -1;
        default: return -2;  // reads nothing
    }
}

// The oblong in the box of a and b: a round-pen track as wide as the box's
// shorter side along its longer one.
void set_oblong(shape_value& shape, geo_point a, geo_point b) {
    // Built around the origin, then moved to the box's centre: corners (0, 0) and (10, 4) give a
    // 10 by 4 oblong shifted by (5, 2).
    shape = oblong_track(std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    shape.move_by({(a.x + b.x) / 2, (a.y + b.y) / 2});
}

// The rounded rectangle in the box of a and b with corner radius t.
void set_rounded_rect(shape_value& shape, geo_point a, geo_point b, double t) {
    const double x1 = std::min(a.x, b.x), x2 = std::max(a.x, b.x);
    const double y1 = std::min(a.y, b.y), y2 = std::max(a.y, b.y);
    // Corners that use up a side leave no straight edge there: with t = 1, a 10 by 2 box becomes
    // an oblong and a 10 by 4 box stays rounded.
    if (!(x2 - x1 > 2 * t && y2 - y1 > 2 * t)) {
        set_oblong(shape, a, b);
        return;
    }
    const double d = 2 * t;
    const arc_vertex corners[4] = {
        {0.0, x2 - t, y2 - t, d, 0.0, 90.0},
        {0.0, x1 + t, y2 - t, d, 90.0, 180.0},
        {0.0, x1 + t, y1 + t, d, 180.0, 270.0},
        {0.0, x2 - t, y1 + t, d, 270.0, 360.0},
    };
    shape.set_arc_polygon(corners, 4);
}

// p and v are the same buffer seen as two types. The kind decides which one may be read, and the
// caller must have checked it.
void set_drawn_shape(shape_value& shape, int32_t kind, const geo_point* p, const arc_vertex* v, int32_t count) {
    switch (kind) {
        case 1:
            shape.set_circle(p[0], 2 * std::hypot(p[1].x - p[0].x, p[1].y - p[0].y));
            break;
        case 2:
            shape.set_center_rect({(p[0].x + p[1].x) / 2, (p[0].y + p[1].y) / 2}, std::fabs(p[1].x - p[0].x),
                                  std::fabs(p[1].y - p[0].y));
            break;
        case 3: shape.set_circle(p[0], 2 * p[1].x); break;
        case 4: set_oblong(shape, p[0], p[1]); break;
        case 5: shape.set_track(p[2].x, p[2].x, p[0], p[1], 0); break;
        case 6: shape.set_polygon(p, count); break;
        case 7: set_rounded_rect(shape, p[0], p[1], p[2].x); break;
        case 8: shape.set_arc(p[2].x, p[0], p[2].y, p[1].x, p[1].y); break;
        case 9: shape.set_arc_polygon(v, count); break;
        // p[0] carries stroke parameters, not a place, so the path starts at p[1]: five points
        // make a path of four.
        case 11: shape.set_polyline(p + 1, count - 1, p[0].x, 0, p[0].y); break;
        case 12: shape.set_polyline(p + 1, count - 1, p[0].x, 1, p[0].x); break;
        case 15: shape.set_arc_polyline(v, count, v[0].width); break;
        case 17: shape.set_arc(p[1].y, p[0], p[1].x, p[2].x, p[2].y); break;
        default: break;  // the trace stays empty
    }
}

}  // namespace

int32_t gbr_sublayer::add_drawn_shape(item_list& new_items, draw_handle o, uint32_t colour, const void* points,
                                      int32_t count_in, int32_t kind, uint8_t polarity) {
    if (kind == drawn_kind_qr_code) {
        const auto* text = static_cast<const char*>(points);
        const qr_box box = qr_code_box;
        if (!text || !all_finite({box.x1, box.y1, box.x2, box.y2})) return count();
        // Gathered apart from the item list, so a failed encoding leaves the sub-layer and
        // new_items untouched.
        std::vector<item_ptr> modules;
        try {
            const auto code = qrcodegen::QrCode::encodeText(text, qrcodegen::QrCode::Ecc::MEDIUM);
            const int n = code.getSize();
            const double w = (box.x2 - box.x1) / n;
            const double h = (box.y2 - box.y1) / n;
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j) {
                    if (!code.getModule(j, i)) continue;
                    auto trace = std::make_shared<gbr_item_trace>(polarity_dark, nullptr, 0);
                    // Module row 0 is the top one while y grows upwards, hence n - i - 1: with 21
                    // rows of height 1, row 0 is centred at y1 + 20.5.
                    trace->shape.set_center_rect({box.x1 + j * w + w / 2, box.y1 + (n - i - 1) * h + h / 2}, w, h);
                    modules.push_back(std::move(trace));
                }
            }
        } catch (const std::exception&) {
            return count();  // a text too long for any symbol
        }
        new_items.insert(new_items.end(), modules.begin(), modules.end());
        for (item_ptr& m : modules) {
            append(m);
            m->draw(o, colour, colour);
        }
        return count();
    }

    const int32_t reads = points_read(kind);
    const auto* p = static_cast<const geo_point*>(points);
    const auto* v = static_cast<const arc_vertex*>(points);
    // Surplus points are neither checked nor read. A kind that reads nothing passes all four
    // checks and adds an empty trace.
    if (reads > 0 && !points_usable(p, std::min(count_in, reads), reads)) return count();
    if (reads == 0 && !points_usable(p, count_in, 1)) return count();
    if (reads == -1 && !vertices_usable(v, count_in, 1)) return count();
    if ((kind == 11 || kind == 12) && !points_usable(p, count_in, 2)) return count();

    auto trace = std::make_shared<gbr_item_trace>(polarity, nullptr, 0);
    set_drawn_shape(trace->shape, kind, p, v, count_in);
    const int32_t n = append(trace);
    trace->draw(o, colour, colour);
    new_items.push_back(std::move(trace));
    return n;
}

}  // namespace dova::boardcore

#pragma once

// A small board for the output writers, every kind of item they meet on
// one copper layer, with negative coordinates: round, rectangle and obround
// flashes, tracks of a round and of a rectangular pen, a stroked arc, a
// rounded rectangle as an arc polygon, a clear circle on a dark rectangle;
// a hidden layer; and pads on the first layer. Lengths in inches.

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "arc_paths.h"
#include "common/gerber_out.h"
#include "document/work/pcb_work.h"
#include "model/gbr_dcode.h"
#include "model/gbr_dcode_table.h"

namespace dova::test {

using namespace dova::boardcore;

constexpr double mm = 1.0 / 25.4;
// The side of the process's draw object and of every picture window [px].
constexpr int canvas_px = 2000;

// Where the fixture puts what the tests probe.
struct fixture_places {
    static constexpr geo_point clear_centre{-0.4, -0.675};  // the clear circle, 0.1 across
    static constexpr geo_point dark_around{-0.55, -0.6};    // inside the dark rectangle, off the circle
    static constexpr geo_point arc_polygon_centre{0.25, -0.3};
    static constexpr geo_point square_pen_second{0.35, -0.7};  // on the bend's second segment
};

inline int32_t round_dcode(gbr_layer& l, double d) { return l.dcode_table->find_or_make_round(d)->number(); }

inline void add_flash(gbr_layer& l, int32_t number, geo_point p, uint8_t polarity = polarity_dark) {
    l.first_sublayer().add_flash(number, polarity, p.x, p.y, 0.0);
}

// A rectangle pad of w x h centred on c on the layer (a flash of a
// rectangle aperture).
inline void add_rect_pad(gbr_layer& l, geo_point c, double w, double h) {
    add_flash(l, l.dcode_table->find_or_make_rect(w, h)->number(), c);
}

// Fills the copper layer of the fixture.
inline void fill_copper(gbr_layer& l) {
    gbr_sublayer& s = l.first_sublayer();
    add_flash(l, round_dcode(l, 0.1), {-0.5, 0.5});
    add_flash(l, l.dcode_table->find_or_make_rect(0.12, 0.08)->number(), {-0.2, 0.5});
    add_flash(l, l.dcode_table->find_or_make_oblong(0.16, 0.08)->number(), {0.1, 0.5});
    s.add_line(round_dcode(l, 0.02), polarity_dark, {-0.6, 0.2}, {0.0, 0.2});
    s.add_line(l.dcode_table->find_or_make_rect(0.03, 0.03)->number(), polarity_dark, {0.1, 0.2}, {0.4, 0.3});
    s.add_arc(round_dcode(l, 0.02), polarity_dark, {-0.3, -0.3}, 0.3, 0.0, 135.0);
    const std::vector<arc_vertex> rounded = rounded_rect_path(fixture_places::arc_polygon_centre, 0.3, 0.2, 0.05);
    s.add_arc_polygon(polarity_dark, rounded.data(), static_cast<int32_t>(rounded.size()));
    const geo_point box[] = {{-0.6, -0.8}, {-0.2, -0.8}, {-0.2, -0.55}, {-0.6, -0.55}};
    s.add_polygon(polarity_dark, box, 4);
    add_flash(l, round_dcode(l, 0.1), fixture_places::clear_centre, polarity_clear);
}

// A track of a 0.03 square pen along three points, bent at a right angle
// (not in the board: the outputs that handle it add it).
inline void add_square_pen_bend(gbr_layer& l) {
    const geo_point bend[] = {{0.2, -0.6}, {0.35, -0.6}, {0.35, -0.75}};
    l.first_sublayer().add_polyline(l.dcode_table->find_or_make_rect(0.03, 0.03)->number(), polarity_dark, bend, 3);
}

// The board: layer 0 "PADS" (a 2 x 1 mm and a 1.5 x 1 mm rectangle and a
// round pad of 1.2 mm), 1 "ReadyPads" (empty), 2 "top" (the copper items),
// 3 "hidden" (one round flash, not visible).
struct fixture_board {
    // A document that draws (its draw object is the process's) or, with
    // detached, one without drawing.
    explicit fixture_board(bool detached = false)
        : work(detached ? pcb_work::init_detached() : std::make_unique<pcb_work>(canvas_px, canvas_px)) {
        const int32_t top = work->add_layer("top", 11);
        copper = top;
        fill_copper(*work->layer(top));
        hidden = work->add_layer("hidden", 15);
        gbr_layer& h = *work->layer(hidden);
        add_flash(h, round_dcode(h, 0.08), {0.5, -0.6});
        h.visible = 0;
        gbr_layer& pads = *work->layer(0);
        add_rect_pad(pads, {-0.2, 0.9}, 2 * mm, 1 * mm);
        add_rect_pad(pads, {0.0, 0.9}, 1.5 * mm, 1 * mm);
        add_flash(pads, round_dcode(pads, 1.2 * mm), {0.2, 0.9});
    }
    pcb_work& operator*() const { return *work; }
    pcb_work* operator->() const { return work.get(); }

    std::unique_ptr<pcb_work> work;
    int32_t copper = -1;
    int32_t hidden = -1;
};

// The plain coordinate formatter the program hands the Gerber writer:
// value times scale times multiplier rounded half up, zero-padded to
// int + dec digits, '-' for negative values, zeros below 1e-6 inch.
inline int32_t plain_gerber_coords(char* out, int32_t int_digits, int32_t dec_digits, const double* point,
                                   double scale, int32_t multiplier) {
    auto one = [&](double v) {
        char text[64];
        if (std::abs(v) < 1e-6) v = 0.0;
        const long long n = static_cast<long long>(std::floor(std::abs(v) * scale * multiplier + 0.5));
        std::snprintf(text, sizeof text, "%s%0*lld", v < 0 ? "-" : "", int_digits + dec_digits, n);
        return std::string(text);
    };
    std::snprintf(out, gerber_coord_text_size, "X%sY%s", one(point[0]).c_str(), one(point[1]).c_str());
    return 1;
}

// The record the program fills for one file.
struct gerber_record {
    gerber_record(const std::string& file, bool metric, int32_t int_digits, int32_t dec_digits)
        : path(file), copy(file) {
        params = {path.c_str(), copy.c_str(), 1, metric ? 1 : 0, 0, int_digits, dec_digits, 0};
    }
    gerber_record(const gerber_record&) = delete;
    gerber_record& operator=(const gerber_record&) = delete;
    std::string path, copy;
    gerber_out_params params{};
};

}  // namespace dova::test

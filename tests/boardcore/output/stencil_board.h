#pragma once

// A board for the stencil job tests, on the output writers' fixture: at
// index 1 a ready-pads layer of 1000 identical pads, 10 distinct ones, a pad
// smaller than the kerf and a concave pad too thin for its lead-in; a mark
// layer whose round mark lies three laser diameters below a pad; outline,
// text and corner-line layers; and the 48 configuration texts with five
// slots. Lengths in inches.

#include <array>
#include <string>
#include <vector>

#include "common/stencil_job_params.h"
#include "fixture_board.h"

namespace dova::test {

struct stencil_places {
    static constexpr double kerf = 0.001;     // laser_dia
    static constexpr double lead_in = 0.002;  // stick_len
    static constexpr geo_point grid_origin{1.0, 1.0};
    static constexpr double grid_pitch = 0.04;
    static constexpr int grid_columns = 40;
    static constexpr int grid_pads = 1000;
    static constexpr double grid_w = 0.02, grid_h = 0.012;
    static constexpr geo_point distinct_origin{1.0, 0.5};
    static constexpr double distinct_pitch = 0.06;
    static constexpr int distinct_pads = 10;
    static constexpr double distinct_h = 0.015;
    static double distinct_w(int k) { return 0.02 + 0.002 * k; }
    static constexpr geo_point tiny_pad{0.9, 0.5};
    static constexpr double tiny_side = 0.0008;  // below the kerf
    static constexpr geo_point concave_corner{0.8, 0.5};
    // An L whose arms are shorter than the lead-in: no pierce point inside
    // it reaches a corner without crossing its notch.
    static constexpr double concave_arm = 0.0015;
    static constexpr double concave_length = 0.0025;
    // The mark: a round 0.04 flash whose top lies three kerfs below the
    // first distinct pad.
    static constexpr double mark_diameter = 0.04;
    static constexpr double mark_gap = 3 * kerf;
    static constexpr geo_point mark_centre{1.0, 0.5 - 0.0075 - 3 * 0.001 - 0.02};
};

// The concave pad: an L of two arms of concave_arm.
inline std::vector<geo_point> concave_pad() {
    const geo_point c = stencil_places::concave_corner;
    const double a = stencil_places::concave_arm, l = stencil_places::concave_length;
    return {{c.x, c.y}, {c.x + l, c.y}, {c.x + l, c.y + a}, {c.x + a, c.y + a}, {c.x + a, c.y + l}, {c.x, c.y + l}};
}

// The 48 texts: generator, four header texts, three empty, then the five
// slots (laytype, names 1 to 7).
struct stencil_config {
    std::array<std::string, 48> texts;
    std::array<const char*, 48> pointers{};

    stencil_config() {
        texts[0] = "DOVA test generator";
        const char* roles[5] = {"readypads", "outline", "text", "cornerline", "mark"};
        for (int k = 0; k < 5; ++k) set_slot(k, roles[k]);
        refresh();
    }
    // Slot k (0-based): laytype and names "<laytype> n" for n = 1..7.
    void set_slot(int k, const std::string& laytype) {
        texts[static_cast<size_t>(8 + 8 * k)] = laytype;
        for (int n = 1; n < 8; ++n) texts[static_cast<size_t>(8 + 8 * k + n)] = laytype + " " + std::to_string(n);
    }
    void refresh() {
        for (size_t i = 0; i < texts.size(); ++i) pointers[i] = texts[i].c_str();
    }
    const char* const* get() {
        refresh();
        return pointers.data();
    }
};

inline stencil_job_params stencil_params(int32_t calc_path = 1) {
    stencil_job_params p;
    p.layer_index = 1;
    p.laser_dia = stencil_places::kerf;
    p.stick_len = stencil_places::lead_in;
    p.line_gap = 0.005;
    p.large_pad_area = 1.0;
    p.mark_type = 0;
    p.calc_path = calc_path;
    return p;
}

// The ready pads of the fixture (layer 1).
inline void fill_ready_pads(gbr_layer& l) {
    using P = stencil_places;
    for (int i = 0; i < P::grid_pads; ++i)
        add_rect_pad(l, {P::grid_origin.x + P::grid_pitch * (i % P::grid_columns),
                         P::grid_origin.y + P::grid_pitch * (i / P::grid_columns)},
                     P::grid_w, P::grid_h);
    for (int k = 0; k < P::distinct_pads; ++k)
        add_rect_pad(l, {P::distinct_origin.x + P::distinct_pitch * k, P::distinct_origin.y}, P::distinct_w(k),
                     P::distinct_h);
    add_rect_pad(l, P::tiny_pad, P::tiny_side, P::tiny_side);
    const std::vector<geo_point> l_pad = concave_pad();
    l.first_sublayer().add_polygon(polarity_dark, l_pad.data(), static_cast<int32_t>(l_pad.size()));
}

struct stencil_board : fixture_board {
    stencil_board() : fixture_board(true) {
        fill_ready_pads(*work->layer(1));
        marks = work->add_layer("Mark", 71);
        add_flash(*work->layer(marks), round_dcode(*work->layer(marks), stencil_places::mark_diameter),
                  stencil_places::mark_centre);
        outline = work->add_layer("OutLine", 72);
        const geo_point frame[] = {{0.5, 0.2}, {3.0, 0.2}, {3.0, 2.2}, {0.5, 2.2}};
        work->layer(outline)->first_sublayer().add_polygon(polarity_dark, frame, 4);
        texts = work->add_layer("Text", 73);
        gbr_sublayer& t = work->layer(texts)->first_sublayer();
        // Three glyph-like triangles far apart, in an order a tour would change.
        for (const geo_point at : {geo_point{2.8, 0.3}, geo_point{0.6, 0.3}, geo_point{2.8, 2.1}}) {
            const geo_point glyph[] = {at, {at.x + 0.1, at.y}, {at.x + 0.05, at.y + 0.08}};
            t.add_polygon(polarity_dark, glyph, 3);
        }
        corners = work->add_layer("CornerLines", 74);
        const int32_t thin = round_dcode(*work->layer(corners), 0.002);
        work->layer(corners)->first_sublayer().add_line(thin, polarity_dark, {0.55, 0.25}, {0.65, 0.25});
        work->layer(corners)->first_sublayer().add_line(thin, polarity_dark, {0.55, 0.25}, {0.55, 0.35});
    }
    int32_t marks = -1, outline = -1, texts = -1, corners = -1;
};

}  // namespace dova::test

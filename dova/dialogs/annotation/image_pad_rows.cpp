/*
 * Turns pixel sizes into pad parameters in inches and back, and a point into a row of pads centred
 * on it. Shape code and count travel as doubles a little above their whole number, so cutting them
 * to int does not fall one short. The row is laid out along x around the origin, then turned, then
 * moved.
 */
#include "dialogs/annotation/image_pad_rows.h"

#include <algorithm>

#include "tools/plane_geometry.h"

namespace {

constexpr double count_round = 0.2;
constexpr double code_round = 0.1;
constexpr int other_size_px = 20;

}  // namespace

pad_size_keys PadSizeKeys(int type) {
    switch (type) {
    case 11: return {u"WW11", u"HH11", 60, 30};
    case 12: return {u"WW12", u"HH12", 60, 30};
    case 13: return {u"WW13", u"HH13", 35, 35};
    default: return {{}, {}, other_size_px, other_size_px};
    }
}

image_pad_params PadParamsForShape(int type, int dpi, int width_px, int height_px) {
    image_pad_params p;
    p.width = double(width_px) / dpi;
    p.height = double(height_px) / dpi;
    p.angle = 0;
    p.gap_total = p.width;
    p.count = 1.1;
    p.shape_code = type - 10 + code_round;
    return p;
}

std::array<int, 2> RememberedPadSize(const image_pad_params& params, int dpi) {
    return {int(dpi * params.width + 0.5), int(dpi * params.height + 0.5)};
}

std::vector<image_pad> ImagePadRow(const image_pad_params& params, geo_point at) {
    // The floor of 1 also keeps the division by n below from zero.
    const int n = std::max(1, int(params.count + count_round));
    const int k = int(params.shape_code + code_round);
    const int angle = int(params.angle + code_round);
    if (k < 1 || k > 3) return {};
    const double w = params.width, h = params.height;
    // With w 0.1, a gap total of 0.3 and n 3 the pitch is 0.2, so the centres lie at -0.2, 0 and
    // 0.2.
    const double pitch = w + params.gap_total / n;
    std::vector<image_pad> pads;
    for (int i = 0; i < n; ++i) {
        // Odd n: 0, ±p, ...; even n: ±p/2, ±3p/2, ...
        const double offset = (i - (n - 1) / 2.0) * pitch;
        std::vector<geo_point> pts;
        if (k == 1) {
            pts = {{offset - w / 2, -h / 2}, {offset - w / 2, h / 2}, {offset + w / 2, h / 2}, {offset + w / 2, -h / 2}};
        } else if (k == 2) {
            // The line stops half a stroke short of each end: 0.1 by 0.05 gives x from -0.025 to
            // 0.025, and the round ends of the 0.05 stroke fill it to 0.1.
            pts = w > h ? std::vector<geo_point>{{offset + h / 2 - w / 2, 0}, {offset + w / 2 - h / 2, 0}}
                        : std::vector<geo_point>{{offset, w / 2 - h / 2}, {offset, h / 2 - w / 2}};
        } else {
            pts = {{offset, 0}};
        }
        // Turned before the move, so the whole row swings about the given point.
        dova::tools::RotatePointsAbout(pts, {0, 0}, angle);
        for (geo_point& p : pts) p = {p.x + at.x, p.y + at.y};
        image_pad pad;
        if (k == 1) {
            pad.kind = 6;
            pad.count = 4;
            for (const geo_point p : pts) pad.data.insert(pad.data.end(), {p.x, p.y});
        } else if (k == 2) {
            const double stroke = w > h ? h : w;
            pad.kind = 5;
            pad.count = 3;
            pad.data = {pts[0].x, pts[0].y, pts[1].x, pts[1].y, stroke, stroke};
        } else {
            pad.kind = 1;
            pad.count = 2;
            // The second point lies w / 2 from the centre, so the height plays no part.
            pad.data = {pts[0].x, pts[0].y, pts[0].x, pts[0].y + w / 2};
        }
        pads.push_back(std::move(pad));
    }
    return pads;
}

int NextStepIndex(int index, std::size_t size) { return index + 1 >= int(size) ? 0 : index + 1; }

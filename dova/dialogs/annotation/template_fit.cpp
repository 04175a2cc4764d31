#include "dialogs/annotation/template_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/plane_geometry.h"

namespace {

constexpr double least_turn = 1e-5;     // [degrees]
constexpr int template_margin = 2;      // pixels around the mask box
constexpr std::uint8_t template_grey = 128;
constexpr std::uint8_t drawn = 255;
// A turn trial counts within this many hits of the best.
constexpr int turn_run_slack = 2;

bool black(const std::uint8_t* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }

// The shift from where the template was copied to the cursor [pixels, rows downwards].
struct fit_offsets {
    double col = 0.0;
    double row = 0.0;
    double pivot_x = 0.0;
    double pivot_y = 0.0;
};

fit_offsets Offsets(const template_fit_frame& f) {
    const double d = f.dpi;
    const double ht = f.image->height;
    return {d * f.cursor.x - d * f.origin.x, (ht - d * f.cursor.y) - (ht - d * f.origin.y), d * f.origin.x,
            ht - d * f.origin.y};
}

}  // namespace

void RotatePixelPoints(double px, double py, std::span<pixel_point> points, double angle) {
    if (std::abs(angle) <= least_turn) return;
    const double r = angle * dova::tools::deg_to_rad;
    const double c = std::cos(r), s = std::sin(r);
    // Rounded to the nearest pixel once: truncating the offsets and the
    // turned offsets pulls every point a pixel toward the pivot at any
    // turn but none, so the turned trials met a template shrunk by two
    // pixels each way and the unturned one stood apart.
    for (pixel_point& p : points) {
        const double dx = p[0] - px, dy = p[1] - py;
        p[0] = static_cast<int>(std::floor(c * dx - s * dy + px + 0.5));
        p[1] = static_cast<int>(std::floor(c * dy + s * dx + py + 0.5));
    }
}

std::vector<pixel_point> CollectTemplatePixels(image24& mask, const mask_box& box) {
    std::vector<pixel_point> points;
    const int y0 = std::max(box.min_y - template_margin, 0), y1 = std::min(box.max_y + template_margin, mask.height - 1);
    const int x0 = std::max(box.min_x - template_margin, 0), x1 = std::min(box.max_x + template_margin, mask.width - 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            std::uint8_t* p = mask.pixel(x, y);
            if (p[0] != drawn) continue;
            if (points.size() < template_pixel_cap) points.push_back({x, y});
            p[0] = p[1] = p[2] = template_grey;
        }
    return points;
}

shift_fit_result ShiftFit(const template_fit_frame& frame, std::span<const pixel_point> points) {
    shift_fit_result best;
    if (!frame.image || frame.dpi <= 0) return best;
    const image24& image = *frame.image;
    const fit_offsets o = Offsets(frame);
    // The turn is the same for every trial: the points are turned once.
    std::vector<pixel_point> turned(points.begin(), points.end());
    RotatePixelPoints(o.pivot_x, o.pivot_y, turned, -frame.angle);
    for (int jt = 0; jt < shift_fit_trials; ++jt) {
        const double j = -shift_fit_reach + jt * shift_fit_step;
        const double row_shift = 0.5 + j + o.row;
        for (int lt = 0; lt < shift_fit_trials; ++lt) {
            const double l = -shift_fit_reach + lt * shift_fit_step;
            const double col_shift = 0.5 + l + o.col;
            int count = 0;
            for (const pixel_point& p : turned) {
                const int col = static_cast<int>(p[0] + col_shift);
                const int row = static_cast<int>(p[1] + row_shift);
                if (row < 0 || row >= image.height || col < 0 || col >= image.width) continue;
                count += black(image.pixel(col, row));
            }
            if (count > best.count) {
                best.count = count;
                best.l = l;
                best.j = j;
            }
        }
    }
    const double d = frame.dpi;
    best.position = {frame.origin.x + (best.l + o.col) / d, frame.origin.y - (best.j + o.row) / d};
    return best;
}

turn_fit_result TurnFit(const template_fit_frame& frame, std::span<const pixel_point> points) {
    turn_fit_result r;
    r.angle = frame.angle;
    if (!frame.image || frame.dpi <= 0) return r;
    const image24& image = *frame.image;
    const fit_offsets o = Offsets(frame);
    std::printf("oldrr %.2f  %d\r\n", -frame.angle, int(points.size()));
    std::vector<pixel_point> turned;
    for (int t = 0; t < int(r.counts.size()); ++t) {
        turned.assign(points.begin(), points.end());
        RotatePixelPoints(o.pivot_x, o.pivot_y, turned, (t - turn_fit_reach) - frame.angle);
        int count = 0;
        for (const pixel_point& p : turned) {
            const double col = p[0] + o.col, row = p[1] + o.row;
            if (row < 1 || row >= image.height || col < 1 || col >= image.width) continue;
            count += black(image.pixel(static_cast<int>(col), static_cast<int>(row)));
        }
        r.counts[std::size_t(t)] = count;
        r.best = std::max(r.best, count);
    }
    // The longest run of trials near the best (the first of equal runs): a
    // pad symmetric about its turn hits about as well a degree either way.
    int run_first = 0, run_length = 0;
    for (int t = 0; t < int(r.counts.size());) {
        if (r.counts[std::size_t(t)] < r.best - turn_run_slack) {
            ++t;
            continue;
        }
        int end = t;
        while (end + 1 < int(r.counts.size()) && r.counts[std::size_t(end + 1)] >= r.best - turn_run_slack) ++end;
        if (end - t + 1 > run_length) {
            run_length = end - t + 1;
            run_first = t;
        }
        t = end + 1;
    }
    r.j = (run_first + (run_first + run_length - 1)) / 2 - turn_fit_reach;
    r.angle = frame.angle - r.j;
    std::printf("old   %.2f  %d\r\n", -r.angle, int(points.size()));
    return r;
}

#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "common/geo_types.h"
#include "dialogs/annotation/pad_image.h"

// Snapping a copied template onto the marked picture. The template is kept
// as the pad-mask pixels it covered when it was copied; a fit shifts or
// turns those pixels over the picture and counts how many land on pixels
// colour class A painted black.

using pixel_point = std::array<int, 2>;  // (column, row), rows counted from the top

// At most this many template pixels are kept.
inline constexpr std::size_t template_pixel_cap = 30000;
// The fits need more than this many template pixels.
inline constexpr std::size_t template_fit_min_points = 10;
// Shift trials: -11 to 11 pixels in half pixels, both ways; turn trials:
// -60 to 60 whole degrees.
inline constexpr double shift_fit_reach = 11.0;
inline constexpr double shift_fit_step = 0.5;
inline constexpr int shift_fit_trials = 45;
inline constexpr int turn_fit_reach = 60;

// Turns integer pixel points about (px, py) by angle [degrees], rounded to
// the nearest pixel; nothing for |angle| <= 1e-5.
void RotatePixelPoints(double px, double py, std::span<pixel_point> points, double angle);

// The pixels of the mask box widened by two that the template was drawn
// into (first byte 255), at most template_pixel_cap of them; every one is
// painted grey (128) in any case.
std::vector<pixel_point> CollectTemplatePixels(image24& mask, const mask_box& box);

// Where the fits stand: the picture, its DPI, the template origin, the
// cursor [board inches] and the template angle [degrees].
struct template_fit_frame {
    const image24* image = nullptr;
    int dpi = 600;
    geo_point origin{};
    geo_point cursor{};
    double angle = 0.0;
};

struct shift_fit_result {
    double l = 0.0;       // best column shift [pixels]
    double j = 0.0;       // best row shift [pixels, downwards]
    int count = 0;        // its hits
    geo_point position{};  // the fitted template position [board inches]
};
// The 45 x 45 trials; the first strictly best wins, nothing hit keeps 0, 0.
shift_fit_result ShiftFit(const template_fit_frame& frame, std::span<const pixel_point> points);

struct turn_fit_result {
    int j = 0;            // the chosen trial [degrees]
    int best = 0;         // the greatest count
    double angle = 0.0;   // the new template angle, the old one less j
    std::array<int, 2 * turn_fit_reach + 1> counts{};
};
// The 121 trials; the middle of the longest run within 2 of the best.
turn_fit_result TurnFit(const template_fit_frame& frame, std::span<const pixel_point> points);

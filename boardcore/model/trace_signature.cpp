/*
 * Scores how alike two pads or traces are, by flags first, then area, then size, and turns their
 * angle difference into the rotations to try. The two tolerances defined here are process-wide
 * atomics read at each use, so a changed value applies from the next comparison. The score grows
 * from 1 with the differences: it suits a threshold test, and a higher score is not a closer
 * match.
 */
#include "model/trace_signature.h"

#include <algorithm>
#include <cmath>

namespace dova::boardcore {

std::atomic<double> position_tolerance{position_tolerance_default};
std::atomic<double> measure_tolerance{measure_tolerance_default};

namespace {

// Weights of the likeness score: area differences count half as much as
// size differences; the score is 1 for equal signatures.
constexpr double measure_weight = 100000.0;
constexpr double size_weight = 200000.0;

}  // namespace

void set_pattern_tolerances(double v) {
    set_shape_match_tolerance(v);
    position_tolerance.store(v);
    measure_tolerance.store(v * angle_tolerance);
}

trace_signature& trace_signature::assign(const trace_signature& source) {
    if (this != &source) *this = source;
    return *this;
}

double trace_signature_compare(const trace_signature& a, const trace_signature& b, std::vector<double>& angles) {
    if (a.regular != b.regular || a.square != b.square || a.round != b.round) return 0.0;
    const double factor = measure_tolerance.load();
    // The larger sum of sides sets the area tolerance: sides 0.1 and 0.05 with a factor of 0.0001
    // allow 0.15 * 0.0001 * 2 = 0.00003.
    const double t = std::max((a.width + a.height) * factor, (b.width + b.height) * factor) * angle_tolerance;
    const double d_measure = std::fabs(a.measure - b.measure);
    // Written negated so that a NaN area is rejected too.
    if (!(d_measure < t)) return 0.0;
    const double d_height = std::fabs(a.height - b.height);
    const double d_width = std::fabs(a.width - b.width);
    const double size = match_tolerance();
    if (!(d_height < size) || !(d_width < size)) return 0.0;
    const double d = b.angle - a.angle;
    // Angles 30 and 90 append 60, 240, -120, 150 and 330; earlier entries stay, so callers clear
    // the list first.
    for (double turn : {0.0, 180.0, -180.0, 90.0, 270.0}) angles.push_back(d + turn);
    return d_measure * measure_weight + d_height * size_weight + d_width * size_weight + 1.0;
}

void take_pad_params(trace_signature& s, const pad_params& pad) {
    s.centre_x = pad.centre.x;
    s.centre_y = pad.centre.y;
    s.width = pad.width;
    s.height = pad.height;
    s.angle = pad.angle;
    s.measure = pad.area;
    s.regular = pad.rectangular;
    s.square = pad.square;
    s.round = pad.round;
}

trace_signature& trace_signature_copy(trace_signature& destination, trace_signature& made,
                                      const trace_signature& source) {
    destination.assign(source);
    made.assign(destination);
    return made;
}

}  // namespace dova::boardcore

/*
 * Turns arcs given by centre, diameter and start and end angles in degrees into chains of points,
 * and offers the box, outline and table cosine that go with them. Path elements are cut at
 * multiples of a step chosen from the radius, or of 2 degrees through a whole-degree cosine table;
 * shape arcs are divided into equal steps that stay under a degree until a cap on their number
 * applies. A positive sweep runs counter-clockwise, and the sign alone sets the direction. The
 * writers do not check the room in out, so the caller must provide it, for a path by asking for
 * the point count first. The one thing kept between calls is a scratch buffer per thread.
 */
#include "geometry/arc_flatten.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace dova::boardcore {

namespace {

constexpr double deg_to_rad = std::numbers::pi / 180.0;
constexpr double degenerate_below = 1e-10;  // sweep or diameter treated as zero
// The step ladder of the adaptive scheme [deg]; the ladder's 2 is also the
// factor that turns the half angle of the chord into the full step.
constexpr double step_ladder[] = {5.0, 2.0, 1.0, 0.5, 0.2};
// Used when no ladder step lies below the computed angle, so the grid never gets finer than this
// however large the radius is.
constexpr double step_smallest = 0.1;
constexpr double half_to_full = 2.0;

// Cosine of every whole degree, 15 decimals, exact at the quarter turns.
constexpr double cos_deg_table[360] = {
    1.000000000000000, 0.999847695156391, 0.999390827019096, 0.998629534754574, 0.997564050259824, 0.996194698091746,
    0.994521895368273, 0.992546151641322, 0.990268068741570, 0.987688340595138, 0.984807753012208, 0.981627183447664,
    0.978147600733806, 0.974370064785235, 0.970295726275996, 0.965925826289068, 0.961261695938319, 0.956304755963035,
    0.951056516295154, 0.945518575599317, 0.939692620785908, 0.933580426497202, 0.927183854566787, 0.920504853452440,
    0.913545457642601, 0.906307787036650, 0.898794046299167, 0.891006524188368, 0.882947592858927, 0.874619707139396,
    0.866025403784439, 0.857167300702112, 0.848048096156426, 0.838670567945424, 0.829037572555042, 0.819152044288992,
    0.809016994374947, 0.798635510047293, 0.788010753606722, 0.777145961456971, 0.766044443118978, 0.754709580222772,
    0.743144825477394, 0.731353701619170, 0.719339800338651, 0.707106781186548, 0.694658370458997, 0.681998360062498,
    0.669130606358858, 0.656059028990507, 0.642787609686539, 0.629320391049838, 0.615661475325658, 0.601815023152048,
    0.587785252292473, 0.573576436351046, 0.559192903470747, 0.544639035015027, 0.529919264233205, 0.515038074910054,
    0.500000000000000, 0.484809620246337, 0.469471562785891, 0.453990499739547, 0.438371146789077, 0.422618261740699,
    0.406736643075800, 0.390731128489274, 0.374606593415912, 0.358367949545300, 0.342020143325669, 0.325568154457157,
    0.309016994374947, 0.292371704722737, 0.275637355816999, 0.258819045102521, 0.241921895599668, 0.224951054343865,
    0.207911690817759, 0.190808995376545, 0.173648177666930, 0.156434465040231, 0.139173100960065, 0.121869343405147,
    0.104528463267653, 0.087155742747658, 0.069756473744125, 0.052335956242944, 0.034899496702501, 0.017452406437284,
    0.000000000000000, -0.017452406437283, -0.034899496702501, -0.052335956242944, -0.069756473744125, -0.087155742747658,
    -0.104528463267654, -0.121869343405147, -0.139173100960065, -0.156434465040231, -0.173648177666930, -0.190808995376545,
    -0.207911690817759, -0.224951054343865, -0.241921895599668, -0.258819045102521, -0.275637355816999, -0.292371704722737,
    -0.309016994374947, -0.325568154457157, -0.342020143325669, -0.358367949545300, -0.374606593415912, -0.390731128489274,
    -0.406736643075800, -0.422618261740699, -0.438371146789078, -0.453990499739547, -0.469471562785891, -0.484809620246337,
    -0.500000000000000, -0.515038074910054, -0.529919264233205, -0.544639035015027, -0.559192903470747, -0.573576436351046,
    -0.587785252292473, -0.601815023152048, -0.615661475325658, -0.629320391049837, -0.642787609686539, -0.656059028990507,
    -0.669130606358858, -0.681998360062498, -0.694658370458997, -0.707106781186547, -0.719339800338651, -0.731353701619170,
    -0.743144825477394, -0.754709580222772, -0.766044443118978, -0.777145961456971, -0.788010753606722, -0.798635510047293,
    -0.809016994374947, -0.819152044288992, -0.829037572555042, -0.838670567945424, -0.848048096156426, -0.857167300702112,
    -0.866025403784439, -0.874619707139396, -0.882947592858927, -0.891006524188368, -0.898794046299167, -0.906307787036650,
    -0.913545457642601, -0.920504853452440, -0.927183854566787, -0.933580426497202, -0.939692620785908, -0.945518575599317,
    -0.951056516295154, -0.956304755963036, -0.961261695938319, -0.965925826289068, -0.970295726275996, -0.974370064785235,
    -0.978147600733806, -0.981627183447664, -0.984807753012208, -0.987688340595138, -0.990268068741570, -0.992546151641322,
    -0.994521895368273, -0.996194698091746, -0.997564050259824, -0.998629534754574, -0.999390827019096, -0.999847695156391,
    -1.000000000000000, -0.999847695156391, -0.999390827019096, -0.998629534754574, -0.997564050259824, -0.996194698091746,
    -0.994521895368273, -0.992546151641322, -0.990268068741570, -0.987688340595138, -0.984807753012208, -0.981627183447664,
    -0.978147600733806, -0.974370064785235, -0.970295726275996, -0.965925826289068, -0.961261695938319, -0.956304755963035,
    -0.951056516295154, -0.945518575599317, -0.939692620785908, -0.933580426497202, -0.927183854566787, -0.920504853452440,
    -0.913545457642601, -0.906307787036650, -0.898794046299167, -0.891006524188368, -0.882947592858927, -0.874619707139396,
    -0.866025403784439, -0.857167300702112, -0.848048096156426, -0.838670567945424, -0.829037572555042, -0.819152044288992,
    -0.809016994374948, -0.798635510047293, -0.788010753606722, -0.777145961456971, -0.766044443118978, -0.754709580222772,
    -0.743144825477394, -0.731353701619171, -0.719339800338651, -0.707106781186548, -0.694658370458997, -0.681998360062499,
    -0.669130606358858, -0.656059028990507, -0.642787609686539, -0.629320391049838, -0.615661475325658, -0.601815023152048,
    -0.587785252292473, -0.573576436351046, -0.559192903470747, -0.544639035015027, -0.529919264233205, -0.515038074910054,
    -0.500000000000000, -0.484809620246337, -0.469471562785891, -0.453990499739547, -0.438371146789078, -0.422618261740699,
    -0.406736643075800, -0.390731128489274, -0.374606593415912, -0.358367949545301, -0.342020143325669, -0.325568154457157,
    -0.309016994374948, -0.292371704722737, -0.275637355816999, -0.258819045102521, -0.241921895599668, -0.224951054343865,
    -0.207911690817760, -0.190808995376545, -0.173648177666930, -0.156434465040231, -0.139173100960066, -0.121869343405147,
    -0.104528463267653, -0.087155742747658, -0.069756473744126, -0.052335956242944, -0.034899496702501, -0.017452406437283,
    0.000000000000000, 0.017452406437283, 0.034899496702501, 0.052335956242944, 0.069756473744125, 0.087155742747658,
    0.104528463267653, 0.121869343405148, 0.139173100960065, 0.156434465040231, 0.173648177666930, 0.190808995376545,
    0.207911690817759, 0.224951054343865, 0.241921895599667, 0.258819045102520, 0.275637355816999, 0.292371704722737,
    0.309016994374947, 0.325568154457156, 0.342020143325669, 0.358367949545300, 0.374606593415912, 0.390731128489273,
    0.406736643075800, 0.422618261740700, 0.438371146789077, 0.453990499739547, 0.469471562785890, 0.484809620246337,
    0.500000000000000, 0.515038074910054, 0.529919264233205, 0.544639035015027, 0.559192903470747, 0.573576436351046,
    0.587785252292473, 0.601815023152048, 0.615661475325659, 0.629320391049838, 0.642787609686539, 0.656059028990507,
    0.669130606358858, 0.681998360062499, 0.694658370458997, 0.707106781186547, 0.719339800338651, 0.731353701619171,
    0.743144825477394, 0.754709580222772, 0.766044443118978, 0.777145961456971, 0.788010753606722, 0.798635510047293,
    0.809016994374947, 0.819152044288992, 0.829037572555042, 0.838670567945424, 0.848048096156426, 0.857167300702112,
    0.866025403784438, 0.874619707139396, 0.882947592858927, 0.891006524188368, 0.898794046299167, 0.906307787036650,
    0.913545457642601, 0.920504853452440, 0.927183854566787, 0.933580426497202, 0.939692620785908, 0.945518575599317,
    0.951056516295154, 0.956304755963035, 0.961261695938319, 0.965925826289068, 0.970295726275996, 0.974370064785235,
    0.978147600733806, 0.981627183447664, 0.984807753012208, 0.987688340595138, 0.990268068741570, 0.992546151641322,
    0.994521895368273, 0.996194698091746, 0.997564050259824, 0.998629534754574, 0.999390827019096, 0.999847695156391,
};

geo_point on_circle(double cx, double cy, double r, double angle_deg) {
    const double a = angle_deg * deg_to_rad;
    return {cx + r * std::cos(a), cy + r * std::sin(a)};
}

// Compares each axis on its own with a strict limit, so this is a square test and not a distance.
// A NaN coordinate coincides with nothing, and such a point is therefore kept.
bool coincide(const geo_point& a, const geo_point& b) {
    return std::fabs(a.x - b.x) < flat_coincident_in && std::fabs(a.y - b.y) < flat_coincident_in;
}

// Step angle for a radius. A radius under half the sagitta makes the arc
// cosine undefined (NaN): every comparison fails and the smallest step is used.
double adaptive_step(double r) {
    // A chord whose middle lies chord_sagitta_in inside the circle spans twice acos((r - sagitta)
    // / r), which is the widest step that keeps to that sagitta.
    const double raw = half_to_full * std::acos((r - chord_sagitta_in) / r) / deg_to_rad;
    double step = step_smallest;
    // The ladder runs from coarse to fine, so the first step strictly below raw is the coarsest
    // one allowed: a raw angle of 3.1 skips 5 and takes 2. Reordering the ladder would change the
    // result.
    for (double s : step_ladder) {
        if (raw > s) {
            step = s;
            break;
        }
    }
    return std::trunc(step * 10.0) * 0.1;
}

// First grid angle after the start in the direction of travel.
double first_grid_angle(double start, double h, bool ccw) {
    // trunc rounds towards zero, so the two signs of start need different corrections. With h = 5,
    // a start of 7 gives t = 1 and yields 10 counter-clockwise or 5 clockwise; a start of -7 gives
    // t = -1 and yields -5 or -10. A start already on the grid and heading towards zero yields
    // itself (10 clockwise gives 10), and arc_vertex_to_points then drops the repeated point.
    const double t = std::trunc(start / h);
    if (ccw) return start >= -degenerate_below ? (t + 1.0) * h : t * h;
    return start > degenerate_below ? t * h : (t - 1.0) * h;
}

// Calls f(angle) for every grid angle strictly inside the element, at most
// adaptive_max_grid_points times. Angles are built by repeated addition.
template <class F> void for_each_grid_angle(const arc_vertex& v, F&& f) {
    // The counting and the writing of a path both come through here, so they visit the same angles
    // and the count holds for the points written.
    const double h = adaptive_step(v.diameter / 2.0);
    const bool ccw = v.end_angle - v.start_angle > 0.0;
    double a = first_grid_angle(v.start_angle, h, ccw);
    for (int32_t n = 0; n < adaptive_max_grid_points; ++n) {
        // The comparisons are negated so that a NaN end angle stops the loop at once instead of
        // running it to the cap.
        if (ccw ? !(a < v.end_angle) : !(a > v.end_angle)) break;
        f(a);
        a = ccw ? a + h : a - h;
    }
}

// Saturating conversion for angles read from files.
int64_t trunc_to_int(double v) {
    constexpr double lim = 1e15;
    // The negated test also catches NaN, which becomes the lower limit; casting NaN or an
    // out-of-range double to an integer is undefined.
    if (!(v > -lim)) return -static_cast<int64_t>(lim);
    if (!(v < lim)) return static_cast<int64_t>(lim);
    return static_cast<int64_t>(v);
}

// Reduces any whole angle to 0 ... 359. The remainder of a negative number is not positive in C++,
// so negative angles are counted back from the end: -1 gives 359 - 0 = 359, -90 gives 359 - 89 =
// 270 and -360 gives 359 - 359 = 0.
double cos_table(int64_t a) {
    const int64_t i = a >= 0 ? a % 360 : 359 - ((-a - 1) % 360);
    return cos_deg_table[i];
}

// The rule of first_grid_angle for a step of 2, in integers so that the results can index the
// cosine table. A start of 7 gives 8 counter-clockwise and 6 clockwise; -7 gives -6 and -8. An
// even start heading towards zero is returned itself, and arc_to_points_2deg skips it as a repeat.
int64_t first_grid_2deg(double start, bool ccw) {
    const int64_t t = trunc_to_int(start);
    if (ccw) return start >= -degenerate_below ? (t / 2 + 1) * 2 : (t / 2) * 2;
    return start > degenerate_below ? (t / 2) * 2 : (t / 2 - 1) * 2;
}

// Strict at the end angle, because the caller adds the exact end point itself.
bool grid_inside(double angle, double end, bool ccw) { return ccw ? angle < end : angle > end; }

// Steps of the uniform flattening of a sweep; 0 for a degenerate one.
int32_t uniform_steps(double sweep) {
    // Callers divide by the step count, so they must test for this 0 first.
    if (sweep > -degenerate_below && sweep < degenerate_below) return 0;
    // One step more than the whole degrees keeps each step under a degree as long as the cap is
    // not reached: a sweep of 90 takes 91 steps and one of 0.5 takes 1.
    const double whole = std::fabs(std::trunc(sweep));
    // Written so that a NaN sweep takes the cap instead of an undefined conversion.
    return whole + 1.0 < uniform_max_steps ? static_cast<int32_t>(whole) + 1 : uniform_max_steps;
}

// Uniform flattening of a circle arc of diameter d from start to end.
int32_t uniform_arc(double cx, double cy, double d, double start, double end, geo_point* out) {
    // Writes n + 1 points, both ends included, or nothing at all for a degenerate sweep. The
    // bounds code repeats the angle expression start + i * sweep / n and relies on getting the
    // same values, so the two must change together.
    const double sweep = end - start;
    const int32_t n = uniform_steps(sweep);
    if (n == 0) return 0;
    const double r = d / 2.0;
    for (int32_t i = 0; i <= n; ++i) out[i] = on_circle(cx, cy, r, start + i * sweep / n);
    return n + 1;
}

// Computes the points forwards and then turns the order round, so they are exactly the points
// uniform_arc gives; swapping start and end instead could round differently.
int32_t uniform_arc_reversed(double cx, double cy, double d, double start, double end, geo_point* out) {
    const int32_t n = uniform_arc(cx, cy, d, start, end, out);
    std::reverse(out, out + n);
    return n;
}

}  // namespace

// A negative diameter is taken as zero and so is degenerate. A NaN sweep fails both comparisons
// and does not count as degenerate by its sweep.
bool arc_is_degenerate(double diameter, double start, double end) {
    const double sweep = end - start;
    const double d = diameter < 0.0 ? 0.0 : diameter;
    return (sweep > -degenerate_below && sweep < degenerate_below) || (d > -degenerate_below && d < degenerate_below);
}

// Not the exact opposite of arc_is_degenerate: the absolute value makes a diameter of -1 with a
// sweep of 90 curved here, while that function calls it degenerate.
bool arc_vertex_is_curved(const arc_vertex& v) {
    return std::fabs(v.diameter) >= degenerate_below && std::fabs(v.end_angle - v.start_angle) >= degenerate_below;
}

// Writes the start, the grid angles and the exact end, then removes repeats at the two ends. out
// needs room for the points before that removal, up to adaptive_max_grid_points + 2. At least one
// point always remains.
int32_t arc_vertex_to_points(const arc_vertex& v, geo_point* out) {
    const double r = (v.diameter < 0.0 ? 0.0 : v.diameter) / 2.0;
    out[0] = on_circle(v.x, v.y, r, v.start_angle);
    // A plain vertex of diameter 0 gives its own x and y, since the radius is zero. An element
    // with a diameter but no sweep gives the point on the circle at start_angle, not the centre.
    if (arc_is_degenerate(v.diameter, v.start_angle, v.end_angle)) return 1;
    int32_t n = 1;
    for_each_grid_angle(v, [&](double a) { out[n++] = on_circle(v.x, v.y, r, a); });
    out[n++] = on_circle(v.x, v.y, r, v.end_angle);
    // The start is dropped and its neighbour kept, which also covers a first grid angle equal to
    // the start. There are at least two points here, because the end has just been added.
    if (coincide(out[0], out[1])) {
        std::copy(out + 1, out + n, out);
        --n;
    }
    // Here the end point goes and the one before it stays, so the chain may finish slightly short
    // of end_angle. The start and end of a full circle are not neighbours in the chain, so both
    // normally remain.
    if (n >= 2 && coincide(out[n - 1], out[n - 2])) --n;
    return n;
}

// An upper bound: it counts the points before repeats are removed, as arc_vertex_to_points writes
// them all first. Buffers must be sized by this and not by the number finally returned.
int64_t arc_path_point_count(const arc_vertex* vertices, int32_t count) {
    if (!vertices || count < 1) return 0;
    int64_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        const arc_vertex& v = vertices[i];
        if (arc_is_degenerate(v.diameter, v.start_angle, v.end_angle)) {
            total += 1;
            continue;
        }
        int32_t grid = 0;
        for_each_grid_angle(v, [&](double) { ++grid; });
        total += grid + 2;
    }
    return total;
}

// Each element starts right after the points kept from the one before. Repeats are removed within
// an element only, so the end of one and the start of the next may coincide.
int64_t arc_path_to_points(const arc_vertex* vertices, int32_t count, geo_point* out) {
    if (!vertices || count < 1) return 0;
    int64_t total = 0;
    for (int32_t i = 0; i < count; ++i) total += arc_vertex_to_points(vertices[i], out + total);
    return total;
}

void append_flattened_path(const arc_vertex* vertices, int32_t count, std::vector<geo_point>& out) {
    // A null or empty path gives 0 here and leaves out untouched.
    const int64_t room = arc_path_point_count(vertices, count);
    if (room < 1) return;
    const size_t base = out.size();
    out.resize(base + static_cast<size_t>(room));
    // The pointer is taken after the resize, which may move the storage. The second resize cuts
    // off the room that removed repeats left unused.
    const int64_t n = arc_path_to_points(vertices, count, out.data() + base);
    out.resize(base + static_cast<size_t>(n));
}

// The buffer is allocated on a thread's first call, handed out again on every later call and freed
// when the thread ends. Callers must not delete it, and a second use on the same thread overwrites
// the points of the first.
geo_point* arc_points_scratch() {
    thread_local std::unique_ptr<geo_point[]> scratch;
    if (!scratch) scratch.reset(new geo_point[arc_points_scratch_size]());
    return scratch.get();
}

int32_t shape_arc_to_points(const shape_arc& arc, geo_point* out) {
    return uniform_arc(arc.cx, arc.cy, arc.diameter, arc.start_angle, arc.end_angle, out);
}

// Takes the same steps as shape_arc_to_points but replaces most sine and cosine calls by a
// rotation of the previous direction. The points can therefore differ from that function's in the
// last digits.
int32_t shape_arc_to_points_turned(const shape_arc& arc, geo_point* out) {
    // Points between two taken exactly: the one before turned by one step.
    constexpr int32_t exact_every = 32;
    const double sweep = arc.end_angle - arc.start_angle;
    const int32_t n = uniform_steps(sweep);
    if (n == 0) return 0;
    const double r = arc.diameter / 2.0;
    const double step = sweep / n * deg_to_rad;
    const double turn_c = std::cos(step), turn_s = std::sin(step);
    double c = 0.0, s = 0.0;
    for (int32_t i = 0; i <= n; ++i) {
        // Starting afresh every 32 points limits rounding drift to at most 31 turns in a row. For
        // a sweep of 90 (91 steps) points 0, 32 and 64 are exact, and the end point comes from 27
        // turns after 64.
        if (i % exact_every == 0) {
            const double a = (arc.start_angle + i * sweep / n) * deg_to_rad;
            c = std::cos(a);
            s = std::sin(a);
        } else {
            // Held in a temporary because the next line still needs the old c.
            const double turned = c * turn_c - s * turn_s;
            s = s * turn_c + c * turn_s;
            c = turned;
        }
        out[i] = {arc.cx + r * c, arc.cy + r * s};
    }
    return n + 1;
}

namespace {

// Arcs with an angle beyond this [deg] are boxed from all their points; below
// it a point's angle is exact to far better than the step.
constexpr double boxed_from_near_points_below_deg = 1e6;

// The box value must stay the first argument: std::min and std::max return the first when the
// comparison fails, so a NaN coordinate leaves the box as it is.
void take_in(geo_rect& box, geo_point p) {
    box.x1 = std::min(box.x1, p.x);
    box.y1 = std::min(box.y1, p.y);
    box.x2 = std::max(box.x2, p.x);
    box.y2 = std::max(box.y2, p.y);
}

}  // namespace

// The box of the points shape_arc_to_points would give, not of the true circle arc, and without
// the width. A degenerate sweep returns geo_rect_empty unchanged.
geo_rect shape_arc_centre_line_bounds(const shape_arc& arc) {
    const double cx = arc.cx, cy = arc.cy, d = arc.diameter, start = arc.start_angle, end = arc.end_angle;
    const double sweep = end - start;
    geo_rect box = geo_rect_empty;
    if (sweep > -degenerate_below && sweep < degenerate_below) return box;
    const double whole = std::fabs(std::trunc(sweep));
    // The short way needs finite values and steps under a degree. Once the step count reaches its
    // cap the steps may be wider, so those arcs go through all their points; NaN angles fail the
    // comparisons and go there too.
    const bool near_points_suffice = std::isfinite(cx) && std::isfinite(cy) && std::isfinite(d) &&
                                     std::fabs(start) < boxed_from_near_points_below_deg &&
                                     std::fabs(end) < boxed_from_near_points_below_deg &&
                                     whole + 1.0 < uniform_max_steps;
    if (!near_points_suffice) {
        geo_point points[uniform_max_points];
        const int32_t n = shape_arc_to_points(arc, points);
        for (int32_t i = 0; i < n; ++i) take_in(box, points[i]);
        return box;
    }
    // The n + 1 points are start + i * sweep / n, under a degree apart and
    // at least half a degree once there are more than two. Along x and y a
    // point's coordinate grows monotonically towards the nearest quarter
    // turn, so the extremes are the ends or the points on either side of a
    // quarter turn; the next points differ from those by far more than
    // rounding, so the box is exactly the box of all points.
    const int32_t n = static_cast<int32_t>(whole) + 1;
    const double r = d / 2.0;
    const auto point_at = [&](int32_t i) {
        // Indices outside 0 ... n are ignored, so the loop below may ask for neighbours beyond
        // either end.
        if (i >= 0 && i <= n) take_in(box, on_circle(cx, cy, r, start + i * sweep / n));
    };
    point_at(0);
    point_at(n);
    constexpr double quarter = 90.0;
    const double lo = std::min(start, end), hi = std::max(start, end);
    // Starts a quarter turn early and ends one late, so rounding at the ends of the sweep cannot
    // lose a quarter turn.
    for (double turn = (std::floor(lo / quarter) - 1.0) * quarter; turn <= hi + quarter; turn += quarter) {
        // The index of the last point at or before this quarter turn. From 0 to 180 there are 181
        // steps, and the turn at 90 gives 90 / 180 * 181 = 90.5, so 90, and points 89 ... 92 are
        // taken in. A negative sweep works too, since both differences change sign.
        const double at = std::floor((turn - start) / sweep * n);
        // Keeps just the indices whose window i - 1 ... i + 2 can reach 0 ... n. This has to come
        // before the cast: with a sweep of 1e-9 a turn 90 degrees away gives 9e10, too large for
        // int32_t.
        if (at < -2.0 || at > n + 1.0) continue;
        const auto i = static_cast<int32_t>(at);
        for (int32_t k = i - 1; k <= i + 2; ++k) point_at(k);
    }
    return box;
}

// Traces the band of a counter-clockwise arc as one closed chain: the inner edge from start to
// end, the cap round the end, the outer edge back, and the cap round the start. Points where two
// pieces meet appear twice. With no sweep both edges give nothing and the two half circles form a
// round dot.
int32_t shape_arc_outline_points(const shape_arc& arc, geo_point* out) {
    const double w = arc.width;
    const double d = arc.diameter;
    const double s = arc.start_angle;
    const double e = arc.end_angle;
    int32_t n = uniform_arc(arc.cx, arc.cy, d - w, s, e, out);
    // Below this width only the single line of diameter d - w is returned, which is an open chain.
    if (w < flat_coincident_in) return n;
    const geo_point end_pt = on_circle(arc.cx, arc.cy, d / 2.0, e);
    const geo_point start_pt = on_circle(arc.cx, arc.cy, d / 2.0, s);
    // Reversed, the cap runs from e + 180, on the inner edge, to e, on the outer edge, and so
    // continues where the inner edge stopped.
    n += uniform_arc_reversed(end_pt.x, end_pt.y, w, e, e + 180.0, out + n);
    n += uniform_arc_reversed(arc.cx, arc.cy, d + w, s, e, out + n);
    // Runs from s on the outer edge to s - 180 on the inner one, which is back at the first point
    // of the outline.
    n += uniform_arc_reversed(start_pt.x, start_pt.y, w, s - 180.0, s, out + n);
    return n;
}

double cos_int_deg(int angle) { return cos_table(angle); }
// sin(a) = cos(a - 90): 30 looks up -60, which is entry 300, or 0.5. Widening first keeps the
// subtraction from overflowing for the lowest int values.
double sin_int_deg(int angle) { return cos_table(static_cast<int64_t>(angle) - 90); }

// An upper bound for arc_to_points_2deg: one grid angle inside the sweep is enough to ask for the
// full grid2_max_points, and otherwise only the two ends are possible.
int32_t arc_point_count_2deg(const arc_vertex& v) {
    if (arc_is_degenerate(v.diameter, v.start_angle, v.end_angle)) return 1;
    const bool ccw = v.end_angle - v.start_angle > 0.0;
    const int64_t j = first_grid_2deg(v.start_angle, ccw);
    return grid_inside(static_cast<double>(j), v.end_angle, ccw) ? grid2_max_points : 2;
}

// angles runs parallel to out and needs the same room. It holds degrees as travelled, not reduced
// to one turn: from 350 to 370 it reads 350, 352 ... 368, 370.
int32_t arc_to_points_2deg(const arc_vertex& v, geo_point* out, double* angles) {
    const double r = std::max(v.diameter, 0.0) / 2.0;
    out[0] = on_circle(v.x, v.y, r, v.start_angle);
    angles[0] = v.start_angle;
    if (arc_is_degenerate(v.diameter, v.start_angle, v.end_angle)) return 1;
    const bool ccw = v.end_angle - v.start_angle > 0.0;
    // Two places are set aside for the start and end points, so the total cannot pass
    // grid2_max_points.
    constexpr int32_t max_grid_kept = grid2_max_points - 2;
    // A tiny radius drops every grid point as a repeat; the visit cap keeps
    // huge sweeps from files bounded (the output repeats after a turn anyway).
    constexpr int32_t max_grid_visits = max_grid_kept * 180;
    int32_t n = 1;
    int64_t j = first_grid_2deg(v.start_angle, ccw);
    for (int32_t visits = 0; visits < max_grid_visits && n - 1 < max_grid_kept; ++visits) {
        if (!grid_inside(static_cast<double>(j), v.end_angle, ccw)) break;
        // The table is exact at quarter turns, so a point at 90 degrees gets exactly the centre's
        // x.
        const geo_point p{v.x + r * cos_table(j), v.y + r * cos_table(j - 90)};
        // Compared with the last point kept, not the last one visited, so tiny steps add up until
        // they are worth a point.
        if (!coincide(p, out[n - 1])) {
            out[n] = p;
            angles[n] = static_cast<double>(j);
            ++n;
        }
        j += ccw ? 2 : -2;
    }
    const geo_point end_pt = on_circle(v.x, v.y, r, v.end_angle);
    if (!coincide(end_pt, out[n - 1])) {
        out[n] = end_pt;
        angles[n] = v.end_angle;
        ++n;
    }
    return n;
}

// The two half circles form a closed counter-clockwise path whose straight joins are the sides of
// the track. From (0, 0) to (1, 0) theta is 90: the first arc runs 90 ... 270 round the start, the
// second 270 ... 450 round the end. A track of zero length gives theta = 90 as well, and the
// halves make a full circle.
void make_track_end_arcs(double x1, double y1, double x2, double y2, double width, arc_vertex out[2]) {
    const double theta = std::atan2(y2 - y1, x2 - x1) / deg_to_rad + 90.0;
    out[0] = arc_vertex{0.0, x1, y1, width, theta, theta + 180.0};
    out[1] = arc_vertex{0.0, x2, y2, width, theta + 180.0, theta + 360.0};
}

}  // namespace dova::boardcore

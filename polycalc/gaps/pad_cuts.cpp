/*
 * Unions the shapes, then splits each outer contour at the bend that turns most within a given
 * length and appends the pieces to a list. The cutter measures edge lengths and turns per vertex,
 * grows a window around each vertex to find the bend, then walks outward from it to place two cut
 * points. cut_pads gathers the finished shapes and their tags first and fills the list only after
 * the walk over the union's result.
 */
#include "gaps/pad_cuts.h"

#include <cmath>

#include "frame/clip_ops.h"
#include "list/primitives.h"

namespace polycalc {

namespace {

double distance(geo_point a, geo_point b) { return std::hypot(b.x - a.x, b.y - a.y); }

// A length of 0 gives back from instead of dividing by 0.
geo_point toward(geo_point from, geo_point to, double along, double length) {
    const double f = length > 0 ? along / length : 0.0;
    return {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f};
}

}  // namespace

void cut_contour_at_bend(std::span<const double> xy, std::vector<clip_fragment>& fragments, double length) {
    const size_t n = xy.size() / 2;
    if (n == 0) return;
    auto next = [n](size_t i) { return (i + 1) % n; };
    auto prev = [n](size_t i) { return (i + n - 1) % n; };

    std::vector<geo_point> p(n);
    // Measuring uses whole clip units scaled by 1e-6, the unit length is compared in; vertices
    // copied into fragments come from xy itself.
    for (size_t i = 0; i < n; ++i) p[i] = {std::trunc(xy[2 * i]) * 1e-6, std::trunc(xy[2 * i + 1]) * 1e-6};
    std::vector<double> edge(n), turn(n);
    for (size_t i = 0; i < n; ++i) {
        // edge[i] is the edge arriving at vertex i, turn[i] the change of direction there, within
        // -180 to 180. Directions 350 then 10 give 370 - 350 = 20; 10 then 350 give 340, hence
        // -20.
        edge[i] = distance(p[prev(i)], p[i]);
        const double a = vector_angle_deg(p[prev(i)], p[i]);
        double b = vector_angle_deg(p[i], p[next(i)]);
        while (b < a) b += 360;
        double t = b - a;
        while (t > 180) t -= 360;
        turn[i] = t;
    }

    // The window of largest turn within the length; a later window wins only
    // when it turns more and is shorter.
    double best_turn = 0, best_length = 1e7;
    bool found = false;
    size_t start = 0, end = 0;
    // A window ends before a vertex that bends the other way, exceeds the length or takes the turn
    // past about half a circle. The product leaves room for noise: at s = 90 a turn of -0.001
    // passes, -0.002 stops.
    auto stops = [&](size_t k, double w, double s) {
        return turn[k] * s < -0.1 || w + edge[k] > length || turn[k] + s > 181;
    };
    for (size_t i = 0; i < n; ++i) {
        double w = edge[i], s = turn[i];
        size_t first = i, last = i;
        for (size_t j = next(i); j != i && !stops(j, w, s); j = next(j)) {
            w += edge[j];
            s += turn[j];
            last = j;
        }
        // Stopping at last keeps a vertex from being counted twice when the forward walk has gone
        // most of the way round.
        for (size_t k = prev(i); k != last && !stops(k, w, s); k = prev(k)) {
            w += edge[k];
            s += turn[k];
            first = k;
        }
        if (s > best_turn && w < best_length) {
            best_turn = s;
            best_length = w;
            start = first;
            end = last;
            found = true;
        }
    }
    const clip_fragment whole(xy.begin(), xy.end());
    if (!found) {
        fragments.push_back(whole);
        return;
    }

    // How far the outline inside the window bulges from its chord; a window
    // of one vertex measures every other vertex from it.
    double depth = 0;
    for (size_t k = next(start); k != end; k = next(k))
        depth = std::max(depth, point_segment_dist(p[k], p[start], p[end]));
    // What the bulge leaves of the length is the distance walked outward from the bend.
    const double budget = length - depth;
    if (budget < 0) return;

    geo_point forward = p[end];
    size_t forward_index = end;
    double sum = 0;
    // With a budget of 5 and edges of 3 and 4 after the bend, the cut falls 2 along the second
    // edge. forward_index is the first vertex beyond the cut, where the copy below stops.
    for (size_t j = next(end); j != start; j = next(j)) {
        if (sum + edge[j] > budget) {
            forward = toward(p[prev(j)], p[j], budget - sum, edge[j]);
            forward_index = j;
            break;
        }
        sum += edge[j];
    }
    geo_point backward = p[start];
    size_t backward_index = start;
    sum = 0;
    // Walking back, edge[c] leads from c to its predecessor, so a cut on it leaves c as the first
    // vertex to copy.
    for (size_t c = start; c != end; c = prev(c)) {
        if (sum + edge[c] > budget) {
            backward = toward(p[c], p[prev(c)], budget - sum, edge[c]);
            backward_index = c;
            break;
        }
        sum += edge[c];
    }

    clip_fragment stretch{backward.x * 1e6, backward.y * 1e6};
    for (size_t k = backward_index; k != forward_index; k = next(k)) {
        stretch.push_back(xy[2 * k]);
        stretch.push_back(xy[2 * k + 1]);
    }
    stretch.push_back(forward.x * 1e6);
    stretch.push_back(forward.y * 1e6);
    fragments.push_back(std::move(stretch));
    fragments.push_back(whole);
    // An odd count gives the second half the extra vertex: 5 points split into 2 and 3.
    const size_t half = n / 2;
    fragments.emplace_back(xy.begin(), xy.begin() + 2 * static_cast<std::ptrdiff_t>(half));
    fragments.emplace_back(xy.begin() + 2 * static_cast<std::ptrdiff_t>(half), xy.end());
}

bool cut_pads(shape_set shapes, calc_list& dest, double length) {
    if (shapes.empty()) return true;
    const polyclip_table* clip = outside().polyclip();
    if (!clip) return false;
    // Used by the union and again when fragments become shapes, so it must outlive the walk.
    arc_registry registry;
    void* result = union_outlines(*clip, shapes, &registry);
    if (!result) return false;
    // Releases the union's result on every return from here on.
    clip_handle guard(result, clip->destroy_ex);

    std::vector<shape_ptr> made;
    std::vector<int32_t> tags;
    std::vector<arc_vertex> scratch;
    std::vector<clip_fragment> fragments;
    for_each_result_polygon(*clip, result, [&](std::span<const double> xy, int32_t k, bool hole) {
        const size_t n = xy.size() / 2;
        // Counting from 1 lets the sign mark holes even for k = 0: outer contour 1, hole -1.
        // Fragments of one contour share its tag.
        const int32_t tag = (hole && n >= 3) ? -(k + 1) : k + 1;
        fragments.clear();
        if (hole)
            fragments.emplace_back(xy.begin(), xy.end());
        else
            cut_contour_at_bend(xy, fragments, length);
        for (const clip_fragment& f : fragments) {
            shape_ptr s = result_polygon_shape(f, &registry, scratch);
            // Drops polygons too small to enclose an area, such as the halves of a triangle with 1
            // and 2 points.
            if (s->type == CALC_POLYGON && f.size() / 2 <= 2) continue;
            made.push_back(std::move(s));
            tags.push_back(tag);
        }
    });
    for (size_t i = 0; i < made.size(); ++i) {
        // The append call takes no tag, so it is set on the list beforehand.
        dest.tag = tags[i];
        calc_list_append(dest, std::move(made[i]));
    }
    return true;
}

}  // namespace polycalc

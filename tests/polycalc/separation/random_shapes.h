/*
 * Supplies test input and an independent answer to check it against. random_shapes builds a
 * repeatable list of mixed shapes, and reference_components joins them by union-find, from exact
 * contacts and from equal neighbouring tags. The two share only the shapes, so a separation result
 * can be compared with the roots returned here. Roots are arbitrary indices: compare them for
 * equality, not by value.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "list/calc_list.h"
#include "list/primitives.h"

namespace polycalc::test {

// Seeded scatter of every kind of shape, dense enough for groups of all
// sizes; about one shape in six repeats the tag of the one before it.
inline calc_list random_shapes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // The side grows with the square root of n, so the density, and with it the mix of group
    // sizes, stays alike for small and large lists.
    const double side = std::sqrt(static_cast<double>(n)) * 0.045;
    calc_list list;
    int32_t tag = 0;
    for (size_t i = 0; i < n; ++i) {
        // Braces fix the order of the two draws, x before y. As function arguments their order
        // would be open and a seed could give different lists.
        const geo_point c{unit(rng) * side, unit(rng) * side};
        const double size = 0.005 + unit(rng) * 0.035;
        shape_ptr s;
        switch (rng() % 6) {
        case 0: s = make_round(c, size); break;
        case 1: s = make_rect(c.x, c.y, c.x + size, c.y + size * unit(rng)); break;
        case 2: s = make_line(c, {c.x + (unit(rng) - 0.5) * 0.1, c.y + (unit(rng) - 0.5) * 0.1}, size / 4); break;
        case 3: {
            const geo_point tri[] = {c, {c.x + size, c.y + size * 0.3}, {c.x + size * 0.2, c.y + size}};
            s = make_polygon(tri);
            break;
        }
        // The two angles are drawn independently, so the end may lie below the start and the arc
        // runs clockwise.
        case 4: s = make_arc({size / 5, c.x, c.y, size * 2, unit(rng) * 360, unit(rng) * 360}); break;
        default: {
            const arc_vertex path[] = {{0, c.x, c.y, 0, 0, 0},
                                       {0, c.x + size, c.y, size, 180, 0},
                                       {0, c.x + size * 1.5, c.y + size, 0, 0, 0}};
            s = make_arc_polygon(path);
        }
        }
        // A new tag is the index plus one, so a repeated tag occurs only in neighbouring shapes.
        // The first shape takes a tag without a draw, as it has no predecessor.
        if (i == 0 || rng() % 6 != 0) tag = static_cast<int32_t>(i + 1);
        calc_list_append_tagged(list, std::move(s), tag);
    }
    return list;
}

// Connected components by the plain definition: every pair whose boxes
// overlap, tested exactly, and consecutive shapes with equal tags.
inline std::vector<size_t> reference_components(const std::vector<calc_shape*>& shapes) {
    const size_t n = shapes.size();
    std::vector<size_t> parent(n);
    std::iota(parent.begin(), parent.end(), size_t{0});
    // Follows parents to the root and shortens the path on the way, which keeps long chains cheap.
    auto find = [&](size_t x) {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    };
    auto unite = [&](size_t a, size_t b) { parent[find(a)] = find(b); };
    std::vector<calc_box> boxes(n);
    for (size_t i = 0; i < n; ++i) boxes[i] = calc_shape_box(*shapes[i]);
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    // With boxes sorted by left edge, the inner loop below can stop at the first box starting
    // right of the current one. The comparison there includes equality, so boxes that merely meet
    // are still tested.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return boxes[a].xmin < boxes[b].xmin; });
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n && boxes[order[j]].xmin <= boxes[order[i]].xmax; ++j)
            if (calc_shapes_touch(*shapes[order[i]], *shapes[order[j]])) unite(order[i], order[j]);
    for (size_t k = 1; k < n; ++k)
        if (shapes[k]->tag == shapes[k - 1]->tag) unite(k, k - 1);
    std::vector<size_t> root(n);
    // Parents may still point to inner nodes, so each entry is resolved to its final root.
    for (size_t i = 0; i < n; ++i) root[i] = find(i);
    return root;
}

}  // namespace polycalc::test

/*
 * Turns a list of shapes into a short laser route by treating each shape as one city, its start
 * point, and adding a home city. order_by_tour gathers the start points, has tour_block lay them
 * out in one byte buffer, and runs the annealing over that buffer through block_view. The annealed
 * order is a closed ring, so it is then read from the home city onward and mapped back to source
 * shapes. Each early exit leaves destination holding the kept shapes in source order.
 */
#include "output/laser/shape_tour.h"

#include <cstring>
#include <new>
#include <vector>

#include "output/laser/tour_anneal.h"
#include "output/laser/tour_anneal_p.h"

namespace dova::boardcore {

namespace {

constexpr double home_margin = 0.2;  // [in] below and left of the shapes' bounds
constexpr int32_t fewest_cities_to_anneal = 4;

// The block's order and cities as the annealing run reads them.
struct block_view {
    tour_block& block;
    int32_t order(int32_t p) const { return block.order(p); }
    void set_order(int32_t p, int32_t c) { block.set_order(p, c); }
    // Start and end coincide because a city is a single point, so only travel between cities can
    // add length.
    geo_point start(int32_t c) const { return block.city(c); }
    geo_point end(int32_t c) const { return block.city(c); }
};

}  // namespace

bool start_point(const shape_value& shape, geo_point& out) {
    if (const auto* r = shape.payload_as<geo_rect>()) {
        out = {r->x1, r->y1};
        return true;
    }
    if (const auto* r = shape.payload_as<shape_center_rect>()) {
        out = {r->cx - r->width / 2, r->cy - r->height / 2};
        return true;
    }
    if (const auto* c = shape.payload_as<shape_circle>()) {
        out = {c->cx, c->cy - c->diameter / 2};
        return true;
    }
    if (const auto* t = shape.payload_as<shape_track>()) {
        out = {t->x1, t->y1};
        return true;
    }
    if (const auto* p = shape.payload_as<shape_polyline>()) {
        if (p->count < 1 || !p->points) return false;
        out = p->points[0];
        return true;
    }
    if (const auto* p = shape.payload_as<shape_polygon>()) {
        if (p->count < 1 || !p->points) return false;
        out = p->points[0];
        return true;
    }
    if (const auto* p = shape.payload_as<shape_arc_polygon>()) {
        if (p->count < 1 || !p->vertices) return false;
        // A vertex with a diameter stores its arc's centre, not a point on the path, so the start
        // must be worked out.
        out = arc_vertex_start_point(p->vertices[0]);
        return true;
    }
    return false;
}

tour_block::tour_block(std::span<const geo_point> starts, geo_point home) {
    const size_t n = starts.size();
    // Keeps 5n + 10 within int32_t; a larger n leaves bytes_ null, which ok() reports.
    if (n > (static_cast<size_t>(INT32_MAX) - 10) / 5) return;
    const size_t size = (n * 5 + 10) * 4 + tail_bytes;
    bytes_.reset(new (std::nothrow) std::byte[size]());
    if (!bytes_) return;
    size_ = size;
    // Must be set before any set_order call, since order_offset() is computed from it.
    cities_ = static_cast<int32_t>(n) + 1;
    const int32_t head = static_cast<int32_t>(n) + 2;
    std::memcpy(bytes_.get(), &head, sizeof head);
    const auto put_city = [&](size_t k, geo_point p) {
        std::memcpy(bytes_.get() + header_bytes + 16 * k, &p.x, sizeof p.x);
        std::memcpy(bytes_.get() + header_bytes + 16 * k + 8, &p.y, sizeof p.y);
    };
    for (size_t k = 1; k <= n; ++k) put_city(k, starts[k - 1]);
    put_city(n + 1, home);
    for (int32_t k = 1; k <= cities_; ++k) set_order(k, k);
}

geo_point tour_block::city(int32_t k) const {
    geo_point p;
    const std::byte* at = bytes_.get() + header_bytes + 16 * static_cast<size_t>(k);
    std::memcpy(&p.x, at, sizeof p.x);
    std::memcpy(&p.y, at + 8, sizeof p.y);
    return p;
}

int32_t tour_block::order(int32_t k) const {
    int32_t c = 0;
    std::memcpy(&c, bytes_.get() + order_offset() + 4 * static_cast<size_t>(k), sizeof c);
    return c;
}

void tour_block::set_order(int32_t k, int32_t city) {
    std::memcpy(bytes_.get() + order_offset() + 4 * static_cast<size_t>(k), &city, sizeof city);
}

void anneal_tour_single(tour_block& block) {
    if (!block.ok() || block.city_count() < fewest_cities_to_anneal) return;
    block_view v{block};
    tour_detail::run_single(v, block.city_count());
}

void order_by_tour(const Tbase_shapeEx& source, geo_point& home, Tbase_shapeEx& destination) {
    // Source must be a different list from destination, or this would empty it before it is read.
    destination.clear();
    std::vector<geo_point> starts;
    std::vector<int32_t> shapes;
    for (int32_t i = 0; i < source.size(); ++i) {
        geo_point s;
        if (!start_point(source.at(i), s)) continue;
        destination.add_lent(source.at(i));
        starts.push_back(s);
        shapes.push_back(i);
    }
    geo_rect box;
    destination.get_bounds(box);
    home = {box.x1 - home_margin, box.y1 - home_margin};
    const auto n = static_cast<int32_t>(starts.size());
    // Counts shapes without the home city, whereas anneal_tour_single counts cities with it.
    if (n < fewest_cities_to_anneal) return;
    tour_block block(starts, home);
    if (!block.ok()) return;
    anneal_tour_single(block);

    const int32_t home_city = n + 1;
    int32_t j = 1;
    while (j <= n + 1 && block.order(j) != home_city) ++j;
    if (j > n + 1) return;
    // Built apart so that a bad entry can return with destination intact.
    Tbase_shapeEx ordered;
    for (int32_t k = 1; k <= n; ++k) {
        // Steps round the ring from the home slot j and never lands on it: with n = 4 and j = 3, p
        // runs 4, 5, 1, 2.
        const int32_t p = 1 + (j - 1 + k) % (n + 1);
        const int32_t c = block.order(p);
        if (c < 1 || c > n) return;  // not a permutation: keep the source order
        // Cities number only the kept shapes: if source shape 1 was skipped, city 2 is shapes[1],
        // source index 2.
        ordered.add_lent(source.at(shapes[static_cast<size_t>(c) - 1]));
    }
    destination = std::move(ordered);
}

}  // namespace dova::boardcore

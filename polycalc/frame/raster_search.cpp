/*
 * Offers candidate pairs of nearby shapes to a callback by drawing the shapes into a grid instead
 * of testing each against all others. A search lays out its grid once and then keeps one of two
 * engines: a gapraster grid, or buckets of bounding boxes when no such grid can be had. Shapes
 * pass through gapraster as ids made from their addresses, and relay turns these back into
 * pointers, so the shapes must stay in place while a search lives. Mode and distance are set
 * before the draws they govern, and the order of passes decides which sets meet.
 */
#include "frame/raster_search.h"

#include <algorithm>
#include <cmath>

#include "list/arc_flatten.h"
#include "list/primitives.h"

namespace polycalc {
namespace {

// Flattened arcs lie inside the true stroke by at most this [inch]; strokes
// are drawn this much wider on each side.
constexpr double chord_slack_in = 2e-5;
// Cell coordinates are kept well inside 32 bits.
constexpr double max_cell_coordinate = 1 << 30;
// Buckets of the box search used when gapraster is missing.
constexpr double bucket_target = 4096;
constexpr double no_distance = 1e-8;

// NaN becomes 0 and the rest is clamped to 2^30 either way before the cast, because converting a
// double outside the int32 range is undefined behaviour.
int32_t to_cell_int(double v) {
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -max_cell_coordinate, max_cell_coordinate));
}

double round_half_away(double v) { return std::trunc(v > 0 ? v + 0.5 : v - 0.5); }

uint64_t id_of(const calc_shape& s) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&s)); }

bool boxes_meet(const calc_box& a, const calc_box& b) {
    return !(a.xmin > b.xmax || b.xmin > a.xmax || a.ymin > b.ymax || b.ymin > a.ymax);
}

bool finite_box(const calc_box& b) {
    return std::isfinite(b.xmin) && std::isfinite(b.xmax) && std::isfinite(b.ymin) && std::isfinite(b.ymax);
}

// The stroke a shape is drawn as when it is not an area: its points and width.
struct stroke_chain {
    std::vector<geo_point> own;  // for arcs, flattened here
    std::span<const geo_point> points;
    double width = 0.0;
};

std::optional<stroke_chain> chain_of(const calc_shape& s) {
    stroke_chain c;
    switch (s.type) {
    case CALC_ARC:
        arc_vertex_flatten(s.arc, c.own);
        // points is a view of own. Moving the chain keeps the vector's storage and so the view,
        // but a copy would still look into the original's vector.
        c.points = c.own;
        c.width = std::max(s.arc.width, 0.0) + 2 * chord_slack_in;
        return c;
    case CALC_ARC_POLYLINE:
        c.points = s.points;
        if (!s.vertices.empty()) c.width = std::max(s.vertices.front().width, 0.0) + 2 * chord_slack_in;
        return c;
    case CALC_POLYGON:
    case CALC_ARC_POLYGON:
        if (s.points.size() >= 3) return std::nullopt;
        c.points = s.points;
        return c;
    default:
        return std::nullopt;
    }
}

}  // namespace

calc_box shapes_bounds(std::span<calc_shape* const> shapes) {
    calc_box b;
    for (const calc_shape* s : shapes) b.add(calc_shape_box(*s));
    return b;
}

// Starts with a provisional scale that raster_grid_set_window replaces. The buffer is two points
// longer than the stated capacity (1024 against 1022), and raster_grid_points keeps that gap when
// it grows. The table is kept by pointer and must outlive the grid.
bool raster_grid_create(raster_grid& g, const gapraster_table& api, int32_t columns, int32_t rows) {
    g.columns = std::max(columns, raster_grid_min_side);
    g.rows = std::max(rows, raster_grid_min_side);
    g.last_column = g.columns - 1;
    g.scale = g.scale_x = g.scale_y = std::max(10.0 / g.columns, 10.0 / g.rows);
    g.origin_x = g.origin_y = 0;
    g.point_buffer.assign(1024, geo_point{});
    g.point_capacity = 1022;
    g.api = &api;
    g.handle = api.create(g.columns, g.rows);
    return g.handle != nullptr;
}

// raster_grid has no destructor, so its owner has to make this call. Clearing the handle means a
// second call destroys nothing. Swapping with empty vectors gives the memory back, which clear()
// would not do.
void raster_grid_release(raster_grid& g) {
    if (g.handle && g.api) g.api->destroy(g.handle);
    g.handle = nullptr;
    std::vector<geo_point>().swap(g.point_buffer);
    std::vector<int32_t>().swap(g.packed);
    g.point_capacity = 0;
}

void raster_grid_set_window(raster_grid& g, double x0, double y0, double width, double height) {
    const double s = std::max(width / g.columns, height / g.rows);
    if (!(s > 0) || !std::isfinite(s)) return;  // keeps the previous transform
    g.scale = g.scale_x = g.scale_y = s;
    // The origin is the cell offset added after scaling. With x0 = -10 and s = 0.5 it is 20, so
    // world x = -10 lands in cell -20 + 20 = 0.
    g.origin_x = to_cell_int(std::trunc(-x0 / s));
    g.origin_y = to_cell_int(std::trunc(-y0 / s));
}

void raster_grid_to_pixels(const raster_grid& g, std::span<geo_point> points) {
    for (auto& p : points) {
        p.x = std::clamp(round_half_away(p.x / g.scale_x + g.origin_x), -max_cell_coordinate, max_cell_coordinate);
        p.y = std::clamp(round_half_away(p.y / g.scale_y + g.origin_y), -max_cell_coordinate, max_cell_coordinate);
    }
}

int32_t raster_grid_size_px(const raster_grid& g, double size) {
    // At 0.5 units per cell a size of 1.5 is 3 cells and gives trunc(4.5) = 4. Zero stays 0, and
    // so does NaN, which fails both tests.
    const double v = size / g.scale;
    if (v > 0) return to_cell_int(std::trunc(v + 1.5));
    if (v < 0) return to_cell_int(std::trunc(v - 0.5));
    return 0;
}

geo_point* raster_grid_points(raster_grid& g, size_t n) {
    // Growing replaces the buffer's contents, so callers ask for room first, fill in the points
    // afterwards and do not keep an older pointer.
    if (n > static_cast<size_t>(g.point_capacity)) {
        g.point_buffer.assign(n + 10, geo_point{});
        g.point_capacity = static_cast<int32_t>(n + 8);
    }
    return g.point_buffer.data();
}

// Converts the buffer's first n points and packs them as n (x, y) int32 pairs.
static const int32_t* pack_points(raster_grid& g, size_t n) {
    std::span<geo_point> pts(g.point_buffer.data(), n);
    raster_grid_to_pixels(g, pts);
    g.packed.resize(2 * n);
    for (size_t i = 0; i < n; ++i) {
        g.packed[2 * i] = static_cast<int32_t>(pts[i].x);
        g.packed[2 * i + 1] = static_cast<int32_t>(pts[i].y);
    }
    return g.packed.data();
}

void raster_grid_line(raster_grid& g, uint64_t id, geo_point p1, geo_point p2, double width) {
    geo_point* buf = raster_grid_points(g, 2);
    buf[0] = p1;
    buf[1] = p2;
    raster_grid_polyline(g, id, 2, width);
}

void raster_grid_polyline(raster_grid& g, uint64_t id, size_t n, double width) {
    if (n == 0) return;
    const int32_t w = raster_grid_size_px(g, width);
    g.api->band_round(id, g.handle, pack_points(g, n), static_cast<int32_t>(n), w);
}

void raster_grid_round(raster_grid& g, uint64_t id, double x, double y, double radius) {
    geo_point c{x, y};
    raster_grid_to_pixels(g, std::span(&c, 1));
    g.api->disc(id, g.handle, to_cell_int(c.x), to_cell_int(c.y), raster_grid_size_px(g, radius));
}

void raster_grid_rect(raster_grid& g, uint64_t id, double x1, double y1, double x2, double y2) {
    geo_point c[2] = {{x1, y1}, {x2, y2}};
    raster_grid_to_pixels(g, c);
    g.api->rect(id, g.handle, to_cell_int(c[0].x), to_cell_int(c[0].y), to_cell_int(c[1].x), to_cell_int(c[1].y));
}

void raster_grid_polygon(raster_grid& g, uint64_t id, size_t n) {
    if (n == 0) return;
    g.api->polygon(id, g.handle, pack_points(g, n), static_cast<int32_t>(n));
}

void raster_grid_set_distance(raster_grid& g, double d) {
    g.api->set_distance(g.handle, std::max(raster_grid_size_px(g, d), 1));
}

std::optional<grid_layout> layout_grid(calc_box box, double target_cells, int32_t margin) {
    if (box.is_empty() || !finite_box(box) || !(target_cells >= 1)) return std::nullopt;
    double w = box.xmax - box.xmin, h = box.ymax - box.ymin;
    // A box 10 wide and 0 high gets least = 0.01: ymin moves down by 0.005 and the height becomes
    // 0.01. The box stays centred, and the cell size below cannot come out as zero.
    const double least = std::max(std::max(w, h) * 1e-3, 1e-6);
    if (w < least) {
        box.xmin -= (least - w) / 2;
        w = least;
    }
    if (h < least) {
        box.ymin -= (least - h) / 2;
        h = least;
    }
    grid_layout l;
    // A 20 by 10 box with 200 target cells and a margin of 1 gets cells of sqrt(200 / 200) = 1,
    // trunc(21.2) + 2 = 23 columns and 13 rows. The added 1.2 makes the columns cover slightly
    // more than the box.
    l.cell = std::sqrt(w * h / target_cells);
    l.columns = static_cast<int32_t>(std::trunc(w / l.cell + 1.2)) + 2 * margin;
    l.rows = static_cast<int32_t>(std::trunc(h / l.cell + 1.2)) + 2 * margin;
    l.x0 = box.xmin - margin * l.cell;
    l.y0 = box.ymin - margin * l.cell;
    l.width = w + 2 * margin * l.cell;
    l.height = h + 2 * margin * l.cell;
    return l;
}

// The search without gapraster: boxes (grown by the distance) in coarse
// buckets. Every pair whose boxes meet is offered, which holds every pair in
// contact or within the distance.
class contact_search::box_buckets {
public:
    box_buckets(const grid_layout& l, contact_callback callback, void* context)
        : layout_(l), cells_(static_cast<size_t>(l.columns) * static_cast<size_t>(l.rows)),
          callback_(callback), context_(context) {}

    void set_mode(grid_mode mode) { mode_ = mode; }
    void set_distance(double d) { distance_ = std::max(d, 0.0); }

    void draw(calc_shape& shape, calc_box box) {
        if (box.is_empty() || !finite_box(box)) return;
        // Reporting comes before storing, so a shape does not meet the entry that this same draw
        // adds.
        if (mode_ != GRID_STORE_ONLY) report(shape, box);
        if (mode_ != GRID_REPORT_ONLY) {
            const auto index = static_cast<uint32_t>(entries_.size());
            // The box is stored without the search distance; report adds it to the drawn shape
            // instead, so it counts once per pair.
            entries_.push_back({box, &shape, 0});
            for_cells(box, [&](std::vector<uint32_t>& cell) { cell.push_back(index); });
        }
    }

private:
    struct entry {
        calc_box box;
        calc_shape* shape;
        // Serial of the last report that looked at this entry. It keeps an entry lying in several
        // buckets from being offered more than once per drawn shape.
        uint32_t seen;
    };

    // Calls f for each bucket the box overlaps. Boxes beyond the layout are clamped into the edge
    // buckets; clamping keeps the order of coordinates, so two boxes that meet still share a
    // bucket.
    template <class F>
    void for_cells(const calc_box& b, F&& f) {
        auto col = [&](double x) {
            return std::clamp(static_cast<int64_t>(std::floor((x - layout_.x0) / layout_.cell)), int64_t{0},
                              int64_t{layout_.columns - 1});
        };
        auto row = [&](double y) {
            return std::clamp(static_cast<int64_t>(std::floor((y - layout_.y0) / layout_.cell)), int64_t{0},
                              int64_t{layout_.rows - 1});
        };
        const double lo = -1e15, hi = 1e15;  // keeps the casts defined
        const int64_t c0 = col(std::clamp(b.xmin, lo, hi)), c1 = col(std::clamp(b.xmax, lo, hi));
        const int64_t r0 = row(std::clamp(b.ymin, lo, hi)), r1 = row(std::clamp(b.ymax, lo, hi));
        for (int64_t r = r0; r <= r1; ++r)
            for (int64_t c = c0; c <= c1; ++c) f(cells_[static_cast<size_t>(r * layout_.columns + c)]);
    }

    void report(calc_shape& shape, calc_box box) {
        box.grow(distance_);
        // When the 32-bit serial wraps to 0, old marks could equal new serials, so all are cleared
        // and counting restarts at 1.
        if (++serial_ == 0) {
            for (auto& e : entries_) e.seen = 0;
            serial_ = 1;
        }
        for_cells(box, [&](std::vector<uint32_t>& cell) {
            for (const uint32_t i : cell) {
                entry& e = entries_[i];
                if (e.seen == serial_) continue;
                e.seen = serial_;
                // The callback must not store shapes in this search, since that could reallocate
                // the bucket or the entries being walked here.
                if (boxes_meet(e.box, box)) callback_(context_, e.shape, &shape);
            }
        });
    }

    grid_layout layout_;
    std::vector<std::vector<uint32_t>> cells_;
    std::vector<entry> entries_;
    contact_callback callback_;
    void* context_;
    grid_mode mode_ = GRID_STORE_AND_REPORT;
    double distance_ = 0.0;
    uint32_t serial_ = 0;
};

contact_search::contact_search(const calc_box& box, double target_cells, int32_t margin, contact_callback callback,
                               void* context, outside_binder& libraries)
    : layout_(layout_grid(box, target_cells, margin)), callback_(callback), context_(context), libraries_(libraries) {
    if (!layout_ || !callback_) return;
    if (const gapraster_table* api = libraries_.gapraster()) {
        auto g = std::make_unique<raster_grid>();
        if (raster_grid_create(*g, *api, layout_->columns, layout_->rows)) {
            raster_grid_set_window(*g, layout_->x0, layout_->y0, layout_->width, layout_->height);
            // relay receives this object's address, so the search must stay where it is; the
            // deleted copy constructor rules out moves as well.
            api->set_callback(g->handle, &contact_search::relay, this, 0);
            raster_ = std::move(g);
            return;
        }
        raster_grid_release(*g);
    }
    // The buckets get a coarser layout of their own, while layout() goes on describing the target
    // grid from which raster_pair_search derives its growth.
    if (auto buckets = layout_grid(box, bucket_target, 1))
        boxes_ = std::make_unique<box_buckets>(*buckets, callback_, context_);
}

contact_search::~contact_search() {
    if (raster_) raster_grid_release(*raster_);
}

int32_t contact_search::relay(void* context, uint64_t stored, uint64_t drawn) {
    auto* self = static_cast<contact_search*>(context);
    return self->callback_(self->context_, reinterpret_cast<calc_shape*>(static_cast<uintptr_t>(stored)),
                           reinterpret_cast<calc_shape*>(static_cast<uintptr_t>(drawn)));
}

void contact_search::set_mode(grid_mode mode) {
    if (raster_) raster_->api->set_mode(raster_->handle, mode);
    if (boxes_) boxes_->set_mode(mode);
}

void contact_search::set_distance(double d) {
    if (raster_) raster_grid_set_distance(*raster_, std::max(d, 0.0));
    if (boxes_) boxes_->set_distance(d);
}

void contact_search::draw(calc_shape& shape) {
    if (raster_) draw_raster(shape, 0.0);
    if (boxes_) boxes_->draw(shape, calc_shape_box(shape));
}

void contact_search::draw_grown(calc_shape& shape, double g) {
    if (raster_) draw_raster(shape, g);
    if (boxes_) {
        calc_box b = calc_shape_box(shape);
        if (!b.is_empty()) b.grow(g);
        boxes_->draw(shape, b);
    }
}

void contact_search::draw_raster(calc_shape& s, double grow) {
    raster_grid& g = *raster_;
    const uint64_t id = id_of(s);
    if (auto chain = chain_of(s)) {
        const size_t n = chain->points.size();
        // Growing by grow on each side adds twice that to a width, but only once to a radius.
        const double width = chain->width + 2 * grow;
        if (n == 1) {
            raster_grid_round(g, id, chain->points[0].x, chain->points[0].y, width / 2);
        } else if (n > 1) {
            std::copy(chain->points.begin(), chain->points.end(), raster_grid_points(g, n));
            raster_grid_polyline(g, id, n, width);
        }
        return;
    }
    switch (s.type) {
    case CALC_ROUND:
        raster_grid_round(g, id, s.round.centre.x, s.round.centre.y, s.round.diameter / 2 + grow);
        return;
    case CALC_RECT:
        raster_grid_rect(g, id, s.rect.x1 - grow, s.rect.y1 - grow, s.rect.x2 + grow, s.rect.y2 + grow);
        return;
    case CALC_LINE:
        raster_grid_line(g, id, s.line.p1, s.line.p2, s.line.width + 2 * grow);
        return;
    case CALC_POLYGON:
    case CALC_ARC_POLYGON:
        break;
    default:
        return;
    }
    const size_t n = s.points.size();
    if (grow <= 0) {
        std::copy(s.points.begin(), s.points.end(), raster_grid_points(g, n));
        raster_grid_polygon(g, id, n);
        return;
    }
    // The polygon and a band of twice the growth along its closed outline:
    // together exactly the polygon grown by g with round corners, drawn as
    // one object in two pieces. (An offset through the clipper costs more
    // than the rest of a search and is no closer.)
    std::copy(s.points.begin(), s.points.end(), raster_grid_points(g, n));
    raster_grid_polygon(g, id, n);
    // The fill converted the buffer to cells in place, so the world points are copied in again;
    // asking for n + 1 may also have moved the buffer. The extra point repeats the first and
    // closes the outline.
    geo_point* ring = raster_grid_points(g, n + 1);
    std::copy(s.points.begin(), s.points.end(), ring);
    ring[n] = s.points.front();
    raster_grid_polyline(g, id, n + 1, 2 * grow);
}

// 5,000 shapes ask for 160,000 cells and get the minimum of 307,200; 100,000 shapes get 3,200,000;
// from 131,072 shapes on the cap of 4,194,304 holds.
double pair_search_cells(size_t shapes) {
    return std::clamp(pair_search_cells_per_shape * static_cast<double>(shapes), pair_search_target_cells,
                      pair_search_max_cells);
}

bool raster_pair_search(const raster_search_job& job, outside_binder& libraries) {
    if (!job.pair_callback) return true;
    calc_box box = shapes_bounds(job.first_set);
    box.add(shapes_bounds(job.second_set));
    box.add(shapes_bounds(job.third_set));
    if (box.is_empty()) return true;
    const double d = job.compare_distance;
    if (d > 0) box.grow(d);
    const size_t shapes = job.first_set.size() + job.second_set.size() + job.third_set.size();
    contact_search search(box, pair_search_cells(shapes), pair_search_margin_cells, job.pair_callback,
                          job.callback_context, libraries);
    if (!search.layout()) return true;
    const grid_layout& l = *search.layout();
    // The box width without margins, divided by all columns including the margins, so less than
    // one cell: 20 units in cells of 1 give 20 / (21 + 16) = 0.54.
    const double growth = (l.width - 2 * pair_search_margin_cells * l.cell) / l.columns;
    search.set_distance(std::max(d, 0.0));

    search.set_mode(GRID_STORE_ONLY);
    for (calc_shape* s : job.first_set) search.draw(*s);
    auto plain = [&](calc_shape& s) { search.draw(s); };
    auto grown = [&](calc_shape& s) { search.draw_grown(s, growth + d); };
    // The passes count as one run of work, so the caller's bar never moves
    // back between them.
    progress_relay relay(job.progress_callback);
    const bool with_distance = d >= no_distance;
    const size_t total = job.second_set.size() + job.third_set.size() * (with_distance ? 2 : 1);
    size_t done = 0;
    const auto pass = [&](std::span<calc_shape* const> set, grid_mode mode, auto& draw) {
        search.set_mode(mode);
        const bool go_on = draw_reporting(
            set, [&](int64_t i, int64_t) { return relay.report(done + static_cast<size_t>(i), total); }, draw);
        // The next pass reports from where this one ended: with 300 and 100 shapes and no
        // distance, the third set starts at 300 of 400.
        done += set.size();
        return go_on;
    };
    // The second set is drawn before any of the third is stored and is not stored itself, so it
    // meets only the first. Each third-set shape then meets the first set and the third-set shapes
    // before it. A stop in one pass skips the next through &&.
    if (!with_distance)
        return pass(job.second_set, GRID_REPORT_ONLY, plain) && pass(job.third_set, GRID_STORE_AND_REPORT, plain);
    // Here the whole third set is stored before it reports, so its shapes are checked against all
    // of the set, themselves included, and a pair can come in both orders.
    return pass(job.second_set, GRID_REPORT_ONLY, grown) && pass(job.third_set, GRID_STORE_ONLY, grown) &&
           pass(job.third_set, GRID_REPORT_ONLY, plain);
}

}  // namespace polycalc

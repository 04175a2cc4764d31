#include "geometry/shape_list.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#include "geometry/shape_io_p.h"

namespace dova::boardcore {

Tbase_shapeEx::Tbase_shapeEx(Tbase_shapeEx&& other) noexcept
    : shapes_(std::move(other.shapes_)),
      tags_(std::move(other.tags_)),
      lent_(std::move(other.lent_)),
      current_tag_(std::exchange(other.current_tag_, 0)) {
    other.shapes_.clear();
    other.tags_.clear();
    other.lent_.clear();
}

Tbase_shapeEx& Tbase_shapeEx::operator=(Tbase_shapeEx&& other) noexcept {
    if (this != &other) {
        clear();
        shapes_ = std::move(other.shapes_);
        tags_ = std::move(other.tags_);
        lent_ = std::move(other.lent_);
        current_tag_ = std::exchange(other.current_tag_, 0);
        other.shapes_.clear();
        other.tags_.clear();
        other.lent_.clear();
    }
    return *this;
}

Tbase_shapeEx::~Tbase_shapeEx() { clear(); }

void Tbase_shapeEx::truncate(size_t shapes, size_t tags) {
    for (size_t i = shapes; i < shapes_.size(); ++i)
        if (lent_[i]) shapes_[i].release();
    shapes_.resize(std::min(shapes, shapes_.size()));
    lent_.resize(shapes_.size());
    tags_.resize(std::min(tags, tags_.size()));
}

void Tbase_shapeEx::clear() {
    truncate(0, 0);
    current_tag_ = 0;
}

void Tbase_shapeEx::forget_all() { clear(); }

void Tbase_shapeEx::push(shape_value&& shape, bool lent) {
    // Room first in all three arrays, so the appends below cannot throw
    // half-way and leave them out of step.
    const auto room = [](auto& v) {
        if (v.size() == v.capacity()) v.reserve(v.size() * 2 + 8);
    };
    try {
        room(shapes_);
        room(lent_);
        room(tags_);
    } catch (...) {
        if (lent) shape.release();  // a borrowed pair must not be freed on the way out
        throw;
    }
    shapes_.push_back(std::move(shape));
    lent_.push_back(lent ? 1 : 0);
    tags_.push_back(current_tag_);
}

void Tbase_shapeEx::own(size_t i) {
    if (!lent_[i]) return;
    shape_value copy = shapes_[i].clone();
    shapes_[i].release();
    shapes_[i] = std::move(copy);
    lent_[i] = 0;
}

void Tbase_shapeEx::replace(size_t i, shape_value&& shape) {
    if (lent_[i]) shapes_[i].release();
    shapes_[i] = std::move(shape);
    lent_[i] = 0;
}

void Tbase_shapeEx::remove_empty() {
    const size_t tag_count = tags_.size();
    size_t kept = 0;
    for (size_t i = 0; i < shapes_.size(); ++i) {
        if (!shapes_[i].has_payload()) continue;
        if (kept != i) {
            shapes_[kept] = std::move(shapes_[i]);
            lent_[kept] = lent_[i];
            lent_[i] = 0;
            if (i < tag_count) tags_[kept] = tags_[i];
        }
        ++kept;
    }
    shapes_.resize(kept);
    lent_.resize(kept);
    tags_.resize(std::min(kept, tag_count));
}

void Tbase_shapeEx::add_rect(geo_point a, geo_point b) {
    shape_value s;
    s.set_rect({a.x, a.y, b.x, b.y});
    push(std::move(s), false);
}

void Tbase_shapeEx::add_center_rect(geo_point centre, double width, double height) {
    shape_value s;
    s.set_center_rect(centre, width, height);
    push(std::move(s), false);
}

void Tbase_shapeEx::add_circle(geo_point centre, double diameter) {
    shape_value s;
    s.set_circle(centre, diameter);
    push(std::move(s), false);
}

void Tbase_shapeEx::add_track(double width, geo_point start, geo_point end, int32_t rect_pen) {
    shape_value s;
    s.set_track(width, width, start, end, rect_pen);
    push(std::move(s), false);
}

void Tbase_shapeEx::add_arc(geo_point centre, double diameter, double start, double end) {
    shape_value s;
    s.set_arc(0.0, centre, diameter, start, end);
    push(std::move(s), false);
}

void Tbase_shapeEx::add_polyline(const geo_point* points, int32_t count, double width) {
    shape_value s;
    s.set_polyline(points, count, width, 0, 0.0);
    push(std::move(s), false);
}

void Tbase_shapeEx::add_polygon(const geo_point* points, int32_t count) {
    shape_value s;
    s.set_polygon(points, count);
    push(std::move(s), false);
}

void Tbase_shapeEx::add_arc_polyline(const arc_vertex* vertices, int32_t count, double width) {
    shape_value s;
    s.set_arc_polyline(vertices, count, width);
    push(std::move(s), false);
}

void Tbase_shapeEx::add_arc_polygon(const arc_vertex* vertices, int32_t count) {
    shape_value s;
    s.set_arc_polygon(vertices, count);
    push(std::move(s), false);
}

void Tbase_shapeEx::add_shape(shape_value&& shape) { push(std::move(shape), false); }

void Tbase_shapeEx::add_lent(const shape_value& shape) {
    // The pair is copied, not the payload; the entry is released, never
    // freed, when the list lets it go.
    push(shape_value::from_entry(shape.entry()), true);
}

void Tbase_shapeEx::rotate(double angle) {
    for (size_t i = 0; i < shapes_.size(); ++i) {
        own(i);
        shapes_[i].rotate(angle);
    }
}

void Tbase_shapeEx::mirror_x() {
    for (size_t i = 0; i < shapes_.size(); ++i) {
        own(i);
        shapes_[i].mirror_x();
    }
}

void Tbase_shapeEx::rotate_as_copies(double angle) {
    for (size_t i = 0; i < shapes_.size(); ++i) {
        shape_value copy;
        shapes_[i].copy_rotated_to(angle, copy);
        replace(i, std::move(copy));
    }
}

void Tbase_shapeEx::move_as_copies(geo_point offset) {
    for (size_t i = 0; i < shapes_.size(); ++i) {
        shape_value copy;
        shapes_[i].copy_moved_to(offset, copy);
        replace(i, std::move(copy));
    }
}

void arc_path_push_unique(std::vector<arc_vertex>& path, const arc_vertex& v) {
    constexpr double repeat_in = 1e-8;  // consecutive plain vertices this close are one
    if (!path.empty()) {
        const arc_vertex& last = path.back();
        if (arc_vertex_is_plain(v) && arc_vertex_is_plain(last) && std::hypot(v.x - last.x, v.y - last.y) < repeat_in)
            return;
    }
    path.push_back(v);
}

void Tbase_shapeEx::append_path_of(int32_t index, std::vector<arc_vertex>& path, bool reversed) const {
    if (index < 0 || index >= size() || !shapes_[static_cast<size_t>(index)].has_payload()) return;
    const shape_value& s = shapes_[static_cast<size_t>(index)];
    const auto plain = [](geo_point p) { return arc_vertex{0.0, p.x, p.y, 0.0, 0.0, 0.0}; };
    if (const auto* t = s.payload_as<shape_track>()) {
        const arc_vertex a = plain({t->x1, t->y1}), b = plain({t->x2, t->y2});
        arc_path_push_unique(path, reversed ? b : a);
        arc_path_push_unique(path, reversed ? a : b);
    } else if (const auto* a = s.payload_as<shape_arc>()) {
        arc_vertex v{a->width, a->cx, a->cy, a->diameter, a->start_angle, a->end_angle};
        if (reversed) std::swap(v.start_angle, v.end_angle);
        arc_path_push_unique(path, v);
    } else if (const auto* l = s.payload_as<shape_polyline>()) {
        for (int32_t k = 0; k < l->count; ++k) arc_path_push_unique(path, plain(l->points[reversed ? l->count - 1 - k : k]));
    } else if (const auto* p = s.payload_as<shape_arc_polyline>()) {
        for (int32_t k = 0; k < p->count; ++k) {
            arc_vertex v = p->vertices[reversed ? p->count - 1 - k : k];
            if (reversed) std::swap(v.start_angle, v.end_angle);
            arc_path_push_unique(path, v);
        }
    }
}

namespace {

// One end of an open path during joining.
struct path_end_record {
    int32_t shape = 0;
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    int32_t partner = -1;
    double partner_distance = 1e100;
    bool used = false;
};

// Start, end and stroke width of a joinable entry: a round-pen track, arc,
// polyline or arc polyline with at least one point.
bool path_ends(const shape_value& s, geo_point& start, geo_point& end, double& width) {
    if (const auto* t = s.payload_as<shape_track>()) {
        if (t->rect_pen) return false;
        start = {t->x1, t->y1};
        end = {t->x2, t->y2};
        width = t->w;
        return true;
    }
    if (const auto* a = s.payload_as<shape_arc>()) {
        const arc_vertex v{a->width, a->cx, a->cy, a->diameter, a->start_angle, a->end_angle};
        start = arc_vertex_start_point(v);
        end = arc_vertex_end_point(v);
        width = a->width;
        return true;
    }
    if (const auto* l = s.payload_as<shape_polyline>()) {
        if (l->rect_pen || l->count < 1) return false;
        start = l->points[0];
        end = l->points[l->count - 1];
        width = l->w;
        return true;
    }
    if (const auto* p = s.payload_as<shape_arc_polyline>()) {
        if (p->count < 1) return false;
        start = arc_vertex_start_point(p->vertices[0]);
        end = arc_vertex_end_point(p->vertices[p->count - 1]);
        width = p->width;
        return true;
    }
    return false;
}

// Sort key of an end: NaN sorts last, so the order stays strict.
double sort_x(double x) { return std::isnan(x) ? std::numeric_limits<double>::infinity() : x; }

// Path ends in columns one tolerance wide, sorted by column, then y: the
// ends closer than the tolerance to a point lie in its own column and the
// two beside it, within the tolerance in y, so three binary searches find
// them in flat arrays. Ends that cannot lie closer than the tolerance to
// any other (a coordinate not finite, or a column index beyond 2^52) and a
// tolerance that is not positive and finite leave the columns empty: such
// ends pair with nothing.
class end_columns {
public:
    end_columns(const std::vector<path_end_record>& ends, double tolerance) : tolerance_(tolerance) {
        if (!(tolerance > 0.0) || !std::isfinite(tolerance)) return;
        entries_.reserve(ends.size());
        for (size_t i = 0; i < ends.size(); ++i) {
            int64_t c = 0;
            if (column_of(ends[i].x, c) && std::isfinite(ends[i].y))
                entries_.push_back({c, ends[i].y, static_cast<int32_t>(i)});
        }
        std::sort(entries_.begin(), entries_.end(), [](const entry& a, const entry& b) {
            return a.column != b.column ? a.column < b.column : a.y != b.y ? a.y < b.y : a.end < b.end;
        });
    }
    // Every end closer than the tolerance to (x, y), and some a little
    // further, appended in no particular order.
    void collect_near(double x, double y, std::vector<int32_t>& out) const {
        int64_t c = 0;
        if (entries_.empty() || !column_of(x, c) || !std::isfinite(y)) return;
        for (int64_t column = c - 1; column <= c + 1; ++column) {
            auto it = std::lower_bound(entries_.begin(), entries_.end(), std::pair(column, y - tolerance_),
                                       [](const entry& e, const std::pair<int64_t, double>& key) {
                                           return e.column != key.first ? e.column < key.first : e.y < key.second;
                                       });
            for (; it != entries_.end() && it->column == column && it->y <= y + tolerance_; ++it) out.push_back(it->end);
        }
    }

private:
    struct entry {
        int64_t column;
        double y;
        int32_t end;
    };
    bool column_of(double x, int64_t& out) const {
        constexpr double largest_column = 4503599627370496.0;  // 2^52: neighbours stay exact
        const double c = std::floor(x / tolerance_);
        if (!(std::fabs(c) < largest_column)) return false;
        out = static_cast<int64_t>(c);
        return true;
    }
    double tolerance_;
    std::vector<entry> entries_;
};

}  // namespace

bool Tbase_shapeEx::join_paths(double tolerance) {
    std::vector<path_end_record> rec;
    rec.reserve(2 * shapes_.size());
    std::vector<uint8_t> joinable(shapes_.size(), 0);
    for (size_t i = 0; i < shapes_.size(); ++i) {
        geo_point a, b;
        double w = 0.0;
        if (!shapes_[i].has_payload() || !path_ends(shapes_[i], a, b, w)) continue;
        joinable[i] = 1;
        rec.push_back({static_cast<int32_t>(i), a.x, a.y, w});
        rec.push_back({static_cast<int32_t>(i), b.x, b.y, w});
    }
    if (rec.size() < 3) return false;

    // Match ends in x order: each end is paired with the ends after it in
    // that order that lie closer than the tolerance. Ties in x are broken by
    // creation order. The ends near one end are found by column and y
    // (ends stacked at one x would make a scan of the x window quadratic);
    // they are visited in x order all the same, so that which partners win
    // does not depend on the search.
    std::vector<int32_t> order(rec.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        const double xa = sort_x(rec[a].x), xb = sort_x(rec[b].x);
        return xa < xb || (xa == xb && a < b);
    });
    std::vector<int32_t> position(rec.size());
    for (size_t i = 0; i < order.size(); ++i) position[static_cast<size_t>(order[i])] = static_cast<int32_t>(i);
    const end_columns grid(rec, tolerance);
    std::vector<int32_t> near;
    for (size_t i = 0; i < order.size(); ++i) {
        path_end_record& p = rec[order[i]];
        near.clear();
        grid.collect_near(p.x, p.y, near);
        std::erase_if(near, [&](int32_t k) { return position[static_cast<size_t>(k)] <= static_cast<int32_t>(i); });
        std::sort(near.begin(), near.end(),
                  [&](int32_t a, int32_t b) { return position[static_cast<size_t>(a)] < position[static_cast<size_t>(b)]; });
        for (const int32_t k : near) {
            path_end_record& q = rec[static_cast<size_t>(k)];
            if (q.shape == p.shape || std::fabs(q.width - p.width) > shape_equal_tolerance) continue;
            const double d = std::hypot(q.x - p.x, q.y - p.y);
            if (d < tolerance && d < p.partner_distance && d < q.partner_distance) {
                p.partner = k;
                q.partner = order[i];
                p.partner_distance = d;
                q.partner_distance = d;
            }
        }
    }

    struct joined {
        std::vector<arc_vertex> vertices;
        int32_t first_shape;
    };
    std::vector<joined> paths;
    const auto sibling = [](int32_t j) { return j % 2 == 0 ? j + 1 : j - 1; };
    const int32_t n = static_cast<int32_t>(rec.size());
    // Follows mutual links from the record far, appending each entry met.
    const auto follow = [&](int32_t j, int32_t far, std::vector<arc_vertex>& path) {
        int32_t k = rec[far].partner;
        while (k >= 0 && k != j && rec[k].partner == far && !rec[k].used) {
            append_path_of(rec[k].shape, path, k % 2 == 1);
            rec[k].used = rec[sibling(k)].used = true;
            far = sibling(k);
            k = rec[far].partner;
        }
    };
    for (int32_t j = 0; j < n; j += 2) {  // paths from free ends
        if (rec[j].used || (rec[j].partner >= 0 && rec[j + 1].partner >= 0)) continue;
        joined path{{}, rec[j].shape};
        const bool forwards = rec[j].partner < 0;
        append_path_of(rec[j].shape, path.vertices, !forwards);
        rec[j].used = rec[j + 1].used = true;
        follow(j, forwards ? j + 1 : j, path.vertices);
        paths.push_back(std::move(path));
    }
    for (int32_t j = 0; j < n; j += 2) {  // closed loops
        if (rec[j].used) continue;
        joined path{{}, rec[j].shape};
        append_path_of(rec[j].shape, path.vertices, false);
        rec[j].used = rec[j + 1].used = true;
        follow(j, j + 1, path.vertices);
        paths.push_back(std::move(path));
    }

    std::vector<shape_value> shapes;
    std::vector<int32_t> tags;
    std::vector<uint8_t> lent;
    for (const auto& p : paths) {
        shape_value s;
        double width = 0.0;
        geo_point a, b;
        path_ends(shapes_[static_cast<size_t>(p.first_shape)], a, b, width);
        s.set_arc_polyline(p.vertices.data(), static_cast<int32_t>(p.vertices.size()), width);
        shapes.push_back(std::move(s));
        tags.push_back(tag_of(static_cast<size_t>(p.first_shape)));
        lent.push_back(0);
    }
    std::vector<shape_value> kept;
    std::vector<int32_t> kept_tags;
    std::vector<uint8_t> kept_lent;
    for (size_t i = 0; i < shapes_.size(); ++i) {
        if (joinable[i] || !shapes_[i].has_payload()) {
            if (lent_[i]) shapes_[i].release();
            continue;
        }
        kept.push_back(std::move(shapes_[i]));
        kept_tags.push_back(tag_of(i));
        kept_lent.push_back(lent_[i]);
    }
    for (size_t i = 0; i < shapes.size(); ++i) {
        kept.push_back(std::move(shapes[i]));
        kept_tags.push_back(tags[i]);
        kept_lent.push_back(lent[i]);
    }
    shapes_ = std::move(kept);  // the old entries left are moved-from or empty
    tags_ = std::move(kept_tags);
    lent_ = std::move(kept_lent);
    return true;
}

bool Tbase_shapeEx::write(std::ostream& out) const {
    if (!put(out, current_tag_) || !put(out, static_cast<int32_t>(tags_.size()))) return false;
    for (int32_t t : tags_)
        if (!put(out, t)) return false;
    if (!put(out, size())) return false;
    for (const auto& s : shapes_)
        if (!s.write(out)) return false;
    return true;
}

bool Tbase_shapeEx::read(std::istream& in) {
    const size_t old_shapes = shapes_.size();
    const size_t old_tags = tags_.size();
    const int32_t old_current = current_tag_;
    const auto fail = [&] {
        truncate(old_shapes, old_tags);
        current_tag_ = old_current;
        return false;
    };
    // A count is plausible when it is within the cap and its smallest possible
    // size (4 bytes per tag or shape record) fits in what remains.
    const int64_t end = stream_end(in);
    const auto plausible = [&](int32_t count) {
        if (count > record_max_items) return false;
        const int64_t left = stream_bytes_left(in, end);
        return left < 0 || static_cast<int64_t>(count) * 4 <= left;
    };
    int32_t current = 0, tag_count = 0, shape_count = 0;
    if (!get(in, current) || !get(in, tag_count) || !plausible(tag_count)) return fail();
    for (int32_t i = 0; i < tag_count; ++i) {
        int32_t t = 0;
        if (!get(in, t)) return fail();
        tags_.push_back(t);
    }
    if (!get(in, shape_count) || !plausible(shape_count)) return fail();
    for (int32_t i = 0; i < shape_count; ++i) {
        shape_value s;
        if (!read_shape_record(in, end, s)) return fail();
        shapes_.push_back(std::move(s));
        lent_.push_back(0);
    }
    current_tag_ = current;
    return true;
}

bool Tbase_shapeEx::write_flat(std::ostream& out) const {
    if (!put(out, size())) return false;
    for (const auto& s : shapes_)
        if (!put(out, int32_t{1}) || !put(out, int32_t{0}) || !put(out, int32_t{0}) || !s.write_flat(out)) return false;
    return true;
}

}  // namespace dova::boardcore

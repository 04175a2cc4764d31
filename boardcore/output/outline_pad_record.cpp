/*
 * Reduces a set of outline shapes to the description of one pad. Both public functions start in
 * largest_piece, which unites the shapes with polycalc and keeps the piece with the biggest
 * bounding box; they differ in the adder that feeds the union. outline_to_pad_record then
 * classifies the piece and, for a polygon in the main mode, moves its points into a frame of their
 * own, while outline_path_points sends the polygon through polycalc once more and returns bare
 * points. The polycalc table is shared state bound inside largest_piece, so that call has to
 * succeed before the offset step uses the table.
 */
#include "output/outline_pad_record.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <utility>

#include "document/reading/host_progress.h"
#include "document/bindings/polycalc_binding.h"
#include "document/work/settings.h"
#include "geometry/arc_flatten.h"
#include "geometry/hull.h"
#include "geometry/plane.h"
#include "geometry/shape_list.h"
#include "output/calc_list_handle.h"
#include "output/calc_outline.h"
#include "output/calc_shape_adders.h"
#include "output/point_distance_table.h"

namespace dova::boardcore {

namespace {

using shape_adder = int32_t (*)(polycalc_api::list, const shape_value&);

// Scratch room arc_path_to_points may use beyond its count.
constexpr int64_t flatten_spare_points = 6;
// Angles beyond this wrap to the turn below.
constexpr double full_turn_limit_deg = 359.99;

// Tested before largest_piece makes its first list; the union entry is tested beside it, the
// offset and insert entries only where outline_path_points needs them.
bool lists_bound(const polycalc_table& pc) { return pc.create && pc.destroy && pc.set_tag && pc.rewind && pc.read; }

// One bad value rejects the whole outline, not just the shape that holds it. An empty outline
// passes here and is stopped by outline_has_area.
bool outline_finite(const Tbase_shapeEx& outline) {
    for (int32_t i = 0; i < outline.size(); ++i)
        if (!shape_values_finite(outline.at(i))) return false;
    return true;
}

// Whether some shape covers an area. Asked of the outline, not of the
// union: polycalc gives even a point a sliver of area.
bool outline_has_area(const Tbase_shapeEx& outline) {
    for (int32_t i = 0; i < outline.size(); ++i)
        if (std::fabs(outline.at(i).get_area()) > 0.0) return true;
    return false;
}

// The shape an object of a union result stands for; no payload for kinds a
// piece cannot be.
shape_value shape_of(const calc_object& o) {
    shape_value s;
    switch (o.kind) {
    case polycalc_api::read_round:
        s.set_circle(o.a, o.va);
        break;
    case polycalc_api::read_polygon:
        // An empty polygon leaves s without payload, just as an unknown kind does, and
        // largest_piece skips both by that sign.
        if (o.data && o.count > 0) s.set_polygon(static_cast<const geo_point*>(o.data), o.count);
        break;
    case polycalc_api::read_rect:
        s.set_rect({o.a.x, o.a.y, o.b.x, o.b.y});
        break;
    case polycalc_api::read_line:
        s.set_track(o.va, o.va, o.a, o.b, 0);
        break;
    case polycalc_api::read_arc_polygon:
        if (o.data && o.count > 0) s.set_arc_polygon(static_cast<const arc_vertex*>(o.data), o.count);
        break;
    default:
        break;
    }
    return s;
}

double box_area(const geo_rect& b) { return (b.x2 - b.x1) * (b.y2 - b.y1); }

// The largest piece of the outline united: nothing when polycalc is not
// there or fails, when the outline holds a value that is not finite, and
// when no piece has an area. Arc polygons come back flattened.
std::optional<shape_value> largest_piece(const Tbase_shapeEx& outline, shape_adder add) {
    if (!outline_finite(outline) || !outline_has_area(outline)) return std::nullopt;
    if (bind_polycalc() != 0) return std::nullopt;
    const polycalc_table& pc = polycalc();
    const auto unite = reinterpret_cast<polycalc_api::side_polygons_fn>(pc.side_polygons);
    if (!lists_bound(pc) || !unite) return std::nullopt;
    const calc_list_handle shapes(pc), united(pc);
    if (!shapes.get() || !united.get()) return std::nullopt;
    pc.set_tag(shapes.get(), 1);
    int32_t added = 0;
    // The adder's results are summed, so shapes that add nothing are tolerated as long as one of
    // them adds something; a sum of 0 ends the work before the union.
    for (int32_t i = 0; i < outline.size(); ++i) added += add(shapes.get(), outline.at(i));
    if (added == 0 || unite(shapes.get(), united.get(), 0) != 1) return std::nullopt;

    pc.rewind(united.get());
    std::optional<shape_value> best;
    double best_area = 0.0;
    calc_object o;
    while (calc_read_next(united.get(), o)) {
        shape_value s = shape_of(o);
        if (!s.has_payload()) continue;
        // Pieces are ranked by bounding box, not by covered area: an L-shaped piece in a 2 x 2 box
        // counts 4 and beats a solid 1.9 x 1.9 rectangle with 3.61. Since the comparison is strict
        // and starts from 0, a piece with a flat box is never chosen and the first of equal ones
        // stays.
        const double area = box_area(s.get_bounds());
        if (area > best_area) {
            best_area = area;
            best = std::move(s);
        }
    }
    if (best && best->type() == SHAPE_ARC_POLYGON) {
        const shape_arc_polygon& path = *best->payload_as<shape_arc_polygon>();
        // path refers to the payload that set_polygon is about to replace, so the points go into a
        // buffer of their own first. The buffer is sized by the estimate plus the spare room, but
        // only the n points really written are taken over.
        std::vector<geo_point> flat(static_cast<size_t>(arc_path_point_count(path.vertices, path.count) +
                                                        flatten_spare_points));
        const int64_t n = arc_path_to_points(path.vertices, path.count, flat.data());
        best->set_polygon(flat.data(), static_cast<int32_t>(n));
    }
    return best;
}

// The polygon's points, thinned when there are more than the table allows.
std::vector<geo_point> piece_points(const shape_value& piece) {
    // The payload is read as a polygon without a test here, so callers check the type first.
    const shape_polygon& poly = *piece.payload_as<shape_polygon>();
    std::vector<geo_point> points(poly.points, poly.points + poly.count);
    if (points.size() > static_cast<size_t>(process_point_distance_table().max_points))
        thin_points_by_distance(points);
    return points;
}

// Puts a polygon record into its own frame: centred on the origin, turned
// so that its smallest enclosing rectangle lies along the axes, wider than
// high.
void to_own_frame(outline_pad_record& r) {
    const auto n = static_cast<int32_t>(r.points.size());
    const enclosing_rect box = points_min_area_rect(r.points.data(), n);
    r.width = box.w;
    r.height = box.h;
    r.angle = box.angle;
    r.centre = box.centre;
    for (geo_point& p : r.points) p = {p.x - box.centre.x, p.y - box.centre.y};
    // A box 1 wide and 3 high at 30 degrees becomes 3 x 1 at 120 degrees. At 300 degrees the sum
    // 390 wraps to 30; a sum just under a full turn, such as 359.995, becomes -0.005.
    if (r.width < r.height) {
        std::swap(r.width, r.height);
        r.angle += 90.0;
        if (r.angle > full_turn_limit_deg) r.angle -= 360.0;
    }
    // Turning back by the final angle, after any swap, is what lays the longer side along x. The
    // points must already be centred, because the rotation is about the origin.
    rotate_points(r.points.data(), n, -r.angle);
    r.area = polygon_area(n, r.points.data());
}

// Comparing bits makes 0.0 and -0.0 different and a NaN equal to the same NaN, unlike the == of
// doubles.
template <class T> bool same_bits(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

bool same_points(const std::vector<geo_point>& a, const std::vector<geo_point>& b) {
    // Empty lists are settled before memcmp, since data() of an empty vector may be null.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(geo_point)) == 0);
}

}  // namespace

bool operator==(const outline_pad_record& a, const outline_pad_record& b) {
    return same_bits(a.width, b.width) && same_bits(a.height, b.height) && same_bits(a.angle, b.angle) &&
           same_bits(a.centre, b.centre) && same_bits(a.area, b.area) && same_bits(a.reference, b.reference) &&
           same_points(a.points, b.points) && a.kind == b.kind && a.square == b.square && a.regular == b.regular &&
           same_points(a.second_points, b.second_points) && a.spare_pointer == b.spare_pointer &&
           same_bits(a.spare_words, b.spare_words);
}

bool outline_to_pad_record(const Tbase_shapeEx& outline, outline_pad_record& record) {
    const std::optional<shape_value> piece = largest_piece(outline, add_shape_to_calc_as_areas);
    if (!piece) return false;

    // Built in a local record and moved out at the end, so the early return above leaves the
    // caller's record untouched. The box values below are defaults for every kind: a box from (0,
    // 0) to (4, 2) gives centre (2, 1) and area 8. The polygon case overwrites some of them.
    outline_pad_record r;
    const geo_rect box = piece->get_bounds();
    r.width = box.x2 - box.x1;
    r.height = box.y2 - box.y1;
    r.centre = {(box.x1 + box.x2) / 2.0, (box.y1 + box.y2) / 2.0};
    r.reference = r.centre;
    r.area = r.width * r.height;
    switch (piece->type()) {
    case SHAPE_RECT:
        r.kind = pad_kind_rect;
        r.regular = 1;
        r.square = std::abs(r.width - r.height) < square_pad_tolerance_in ? 1 : 0;
        break;
    case SHAPE_CIRCLE:
        r.kind = pad_kind_round;
        r.square = r.regular = 1;
        // Width and height are both the diameter, so a circle 2 in across gives 2 * 2 * pi / 4 =
        // pi.
        r.area = r.width * r.height * std::numbers::pi / 4.0;
        break;
    case SHAPE_TRACK:
        r.kind = pad_kind_track;
        break;
    case SHAPE_POLYGON: {
        r.kind = pad_kind_polygon;
        r.points = piece_points(*piece);
        const auto n = static_cast<int32_t>(r.points.size());
        // The centroid is taken before to_own_frame shifts the points, so reference stays in the
        // outline's coordinates even when points does not.
        r.reference = polygon_centroid(n, r.points.data());
        r.area = polygon_area(n, r.points.data());
        if (app_mode.load() == app_mode_main) to_own_frame(r);
        break;
    }
    default:  // largest_piece gives no other type
        break;
    }
    record = std::move(r);
    return true;
}

bool outline_path_points(const Tbase_shapeEx& outline, std::vector<geo_point>& path) {
    // Cleared first and filled only after the last failing return, so no failure can leave old or
    // partial points behind.
    path.clear();
    const std::optional<shape_value> piece = largest_piece(outline, add_shape_to_calc);
    if (!piece) return false;
    if (piece->type() != SHAPE_POLYGON) return true;
    const std::vector<geo_point> points = piece_points(*piece);
    if (points.size() < 3) return true;

    // No binding is needed here: largest_piece gave a piece, so the table is bound and its list
    // entries are present. Only the two entries it did not test are left to check.
    const polycalc_table& pc = polycalc();
    const auto offset = reinterpret_cast<polycalc_api::offset_fn>(pc.offset);
    if (!offset || !pc.insert_polygon) return false;
    const calc_list_handle source(pc), cleaned(pc);
    if (!source.get() || !cleaned.get()) return false;
    pc.set_tag(source.get(), 1);
    pc.insert_polygon(source.get(), points.data(), static_cast<int32_t>(points.size()));
    if (offset(source.get(), cleaned.get(), -0.0, ignore_progress) != 1) return false;
    pc.rewind(cleaned.get());
    calc_object o;
    while (calc_read_next(cleaned.get(), o)) {
        if (o.kind != polycalc_api::read_polygon || o.tag < 0 || !o.data || o.count < 1) continue;
        const auto* p = static_cast<const geo_point*>(o.data);
        // Each accepted polygon replaces the one before it, so the path holds the last. If none is
        // accepted the path stays empty and the result is still true.
        path.assign(p, p + o.count);
    }
    return true;
}

}  // namespace dova::boardcore

// Read-only questions about the selection: areas, length, the measurement
// records of the selected items, a layer's pad list (and the selection it
// hands back), and the gap between two selected objects or one and a point.
#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_set>

#include "document/bindings/polycalc_binding.h"
#include "document/reading/host_progress.h"
#include "document/work/pcb_work.h"
#include "model/item_shapes.h"
#include "output/calc_list_handle.h"
#include "output/calc_shape_adders.h"
#include "output/calc_switches.h"
#include "output/worker_pool.h"

namespace dova::boardcore {

namespace {

bool active(const gbr_layer& l) { return l.visible && l.editable; }

double area_of(std::span<gbr_item* const> items) {
    double sum = 0.0;
    for (const gbr_item* item : items) sum += item->area();
    return sum;
}

// The stand-in for a point in the gap search: a circle this small [in]
// measures to the point within half its diameter.
constexpr double point_circle_diameter = 1e-7;
// The data tags of the two sides of a gap search.
constexpr int32_t side_a_tag = 1;
constexpr int32_t side_b_tag = 2;
constexpr size_t gap_points = 3;

geo_point centre_of(const geo_rect& b) { return {(b.x1 + b.x2) / 2.0, (b.y1 + b.y2) / 2.0}; }

double distance(geo_point a, geo_point b) {
    const double sq = (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
    return sq > 0.0 ? std::sqrt(sq) : 0.0;
}

std::array<geo_point, 4> corners(const geo_rect& b) {
    return {geo_point{b.x1, b.y1}, geo_point{b.x2, b.y1}, geo_point{b.x2, b.y2}, geo_point{b.x1, b.y2}};
}

// The largest distance between a corner of a and one of b: no two points of
// the boxes lie farther apart, so the nearest points of their shapes lie
// within it. (A search bounded by the centres' distance misses the ring
// around a point inside a hollow shape.)
double farthest_corners(const geo_rect& a, const geo_rect& b) {
    double far = 0.0;
    for (const geo_point p : corners(a))
        for (const geo_point q : corners(b)) far = std::max(far, distance(p, q));
    return far;
}

// Keeps the smallest gap polycalc reports: Q0 (gap, gap), Q1 on the first
// side, Q2 on the second.
int32_t keep_smallest_gap(int64_t context, uint32_t, uint32_t, const geo_point* first, const geo_point* second,
                          double gap) {
    auto& out = *reinterpret_cast<std::vector<geo_point>*>(context);
    if (!first || !second) return 1;
    if (out.size() >= gap_points) {
        if (!(gap < out[0].x)) return 1;
        out[0] = {gap, gap};
        out[1] = *first;
        out[2] = *second;
        return 1;
    }
    out = {{gap, gap}, *first, *second};
    return 1;
}

// One gap search of a against b; out holds Q0..Q2 after it, or fewer than
// three points when none was found (or polycalc could not run).
void smallest_gap(const polycalc_table& pc, const Tbase_shapeEx& a, const Tbase_shapeEx& b, double max_gap,
                  std::vector<geo_point>& out) {
    out.clear();
    calc_list_handle first(pc), second(pc), third(pc);
    if (!first.get() || !second.get() || !third.get()) return;
    {
        const calc_switch_guard flat(calc_flatten_arcs, true);
        pc.set_tag(first.get(), side_a_tag);
        for (int32_t i = 0; i < a.size(); ++i) add_shape_to_calc_true_size(first.get(), a.at(i));
        pc.set_tag(second.get(), side_b_tag);
        for (int32_t i = 0; i < b.size(); ++i) add_shape_to_calc_true_size(second.get(), b.at(i));
    }
    const auto search = reinterpret_cast<polycalc_api::gap_max_fn>(pc.gap_max);
    if (search(first.get(), second.get(), third.get(), max_gap, reinterpret_cast<int64_t>(&out), keep_smallest_gap,
               forward_progress_to_host) != 1)
        out.clear();
}

Tbase_shapeEx shapes_of(gbr_item* item) {
    Tbase_shapeEx shapes;
    items_to_shapes(std::span<gbr_item* const>(&item, 1), shapes);
    return shapes;
}

// A selected item and the index of its layer, as its records carry it.
struct measured_item {
    const gbr_item* item;
    double layer;
};

// Below this many items one walk on the calling thread is quicker than
// waking the pool; above it the items are taken in pieces of this many, so
// that the few long polygons of a board do not leave one thread working
// alone.
constexpr size_t shared_measures_min_items = 4096;
constexpr size_t measures_piece = 32;

// Writes the items' records from `to` on, one whole record per item; an
// item that gives another count (a trace whose shape has no measures) is
// left out, so that the records after it stay in step. The points written.
size_t write_measures(std::span<const measured_item> items, geo_point* to) {
    std::vector<geo_point> scratch;
    scratch.reserve(2 * measure_points);
    size_t written = 0;
    for (const measured_item& m : items) {
        scratch.clear();
        m.item->append_outline(scratch, m.layer);
        if (scratch.size() != measure_points) continue;
        std::copy(scratch.begin(), scratch.end(), to + written);
        written += measure_points;
    }
    return written;
}

// The items' records in their order. Each item's records depend on that
// item alone, so a long list is shared by the process's pool as a draw's
// record collection is (the host waits on the answer; nothing is changed):
// pieces are handed out in turn, each writing at its own place in out, and
// closed up in their order.
void measures_of(std::span<const measured_item> items, std::vector<geo_point>& out) {
    // Sized, not emptied first: a buffer kept from a call of about this
    // size is not filled with zeros again before it is written.
    out.resize(items.size() * measure_points);
    if (items.size() < shared_measures_min_items) {
        out.resize(write_measures(items, out.data()));
        return;
    }
    const size_t count = (items.size() + measures_piece - 1) / measures_piece;
    std::vector<size_t> written(count, 0);
    worker_pool& pool = start_worker_pool();
    // One job for each slot and one for the calling thread.
    run_pieces(pool, static_cast<size_t>(pool.slot_count()) + 1, count, [&](size_t i) {
        const size_t first = i * measures_piece;
        written[i] = write_measures(items.subspan(first, std::min(measures_piece, items.size() - first)),
                                    out.data() + first * measure_points);
    });
    size_t end = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t first = i * measures_piece * measure_points;
        if (first != end) std::copy(out.begin() + first, out.begin() + first + written[i], out.begin() + end);
        end += written[i];
    }
    out.resize(end);
}

Tbase_shapeEx point_circle(geo_point p) {
    Tbase_shapeEx shapes;
    shapes.add_circle(p, point_circle_diameter);
    return shapes;
}

}  // namespace

double pcb_work::selected_area(double* per_layer) {
    double total = 0.0;
    size_t k = 0;
    for (const layer_ptr& l : layers) {
        if (!active(*l)) continue;
        std::vector<gbr_item*> items;
        l->collect_selected_items(items);
        if (items.empty()) continue;
        const double s = area_of(items);
        if (per_layer && k < selected_area_entries) per_layer[k] = s;
        ++k;
        total += s;
    }
    return total;
}

double pcb_work::layer_area(int32_t index) const {
    const gbr_layer* l = layer(index);
    if (!l) return 0.0;
    std::vector<gbr_item*> items;
    l->collect_items(items);
    return area_of(items);
}

double pcb_work::selected_length() {
    double total = 0.0;
    for (const layer_ptr& l : layers) {
        if (!active(*l)) continue;
        std::vector<gbr_item*> items;
        l->collect_selected_items(items);
        for (const gbr_item* item : items) total += item->length();
    }
    return total;
}

void pcb_work::selected_measures(std::vector<geo_point>& out) {
    std::vector<measured_item> chosen;
    std::vector<gbr_item*> items;
    for (size_t i = 0; i < layers.size(); ++i) {
        items.clear();
        layers[i]->collect_selected_items(items);
        for (const gbr_item* item : items) chosen.push_back({item, static_cast<double>(i)});
    }
    measures_of(chosen, out);
}

void pcb_work::list_pads(int32_t index, std::vector<pad_info_record>& out) const {
    out.clear();
    const gbr_layer* l = layer(index);
    if (!l) return;
    std::vector<gbr_item*> items;
    l->collect_items(items);
    std::vector<geo_point> p;
    for (gbr_item* item : items) {
        p.clear();
        item->append_outline(p, 0.0);
        if (p.size() != measure_points) continue;
        pad_info_record r;
        r.index = static_cast<int32_t>(out.size());
        r.item = item;
        r.x = p[0].x;
        r.y = p[0].y;
        r.width = p[1].x;
        r.height = p[1].y;
        r.angle = p[2].x;
        r.area = p[2].y;
        // A class no int32 holds (never made here) reads as none.
        r.shape_class = std::isfinite(p[3].x) && std::fabs(p[3].x) < 2147483647.0 ? static_cast<int32_t>(p[3].x) : 0;
        r.value = p[4].y;
        out.push_back(r);
    }
}

void pcb_work::select_flagged_pads(int32_t index, std::span<const pad_info_record> rows) {
    gbr_layer* l = layer(index);
    if (!l) return;
    // A row whose item has left the layer is passed over: its pointer is
    // only compared with the items the layer holds now.
    std::vector<gbr_item*> items;
    l->collect_items(items);
    const std::unordered_set<const void*> present(items.begin(), items.end());
    std::vector<gbr_item*> wanted;
    for (const pad_info_record& r : rows) {
        // The packed pointer is read by value, never bound by reference.
        const void* item = r.item;
        if (r.flag == 0 || !present.contains(item)) continue;
        wanted.push_back(static_cast<gbr_item*>(const_cast<void*>(item)));
    }
    if (!wanted.empty()) l->select_listed_items(wanted);
}

bool pcb_work::object_distance(std::vector<geo_point>& out, const geo_point* point, int32_t mode) {
    out.clear();
    std::vector<gbr_item*> objects;
    for (const layer_ptr& l : layers) l->collect_selected_once(objects);
    const bool to_point = mode == distance_to_point;
    if (to_point ? (objects.empty() || !point) : objects.size() < 2) return false;
    if (to_point && !(std::isfinite(point->x) && std::isfinite(point->y))) return false;
    if (bind_polycalc() != 0) return false;
    const polycalc_table& pc = polycalc();
    if (!pc.create || !pc.destroy || !pc.set_tag || !pc.gap_max) return false;

    gbr_item* a = objects.front();
    const Tbase_shapeEx sa = shapes_of(a);
    std::vector<geo_point> found;
    if (to_point) {
        const geo_rect dot{point->x, point->y, point->x, point->y};
        smallest_gap(pc, sa, point_circle(*point), farthest_corners(a->bounds, dot), found);
        if (found.size() < gap_points) return false;
        out = std::move(found);
        return true;
    }
    gbr_item* b = objects.back();
    const geo_point ca = centre_of(a->bounds), cb = centre_of(b->bounds);
    const double d = distance(ca, cb);
    const double max_gap = farthest_corners(a->bounds, b->bounds);
    smallest_gap(pc, sa, shapes_of(b), max_gap, found);
    if (found.size() < gap_points) return false;
    found.resize(gap_points);
    found.push_back({d, d});
    found.push_back(ca);
    found.push_back(cb);
    if (mode == distance_with_centre) {
        // B's centre lies in B's box: the same bound holds.
        std::vector<geo_point> to_centre;
        smallest_gap(pc, sa, point_circle(cb), max_gap, to_centre);
        if (to_centre.size() < gap_points) return false;
        found.insert(found.end(), to_centre.begin(), to_centre.begin() + gap_points);
    }
    out = std::move(found);
    return true;
}

}  // namespace dova::boardcore

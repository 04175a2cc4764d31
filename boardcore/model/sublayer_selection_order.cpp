// Order of a sub-layer's selection: de-duplication, list intersection, the
// nearest-neighbour step and the reordering for inspection programs.
#include <algorithm>
#include <cmath>
#include <functional>

#include "model/gbr_sublayer.h"
#include "output/serpentine_order.h"

namespace dova::boardcore {

namespace {

// Orders a sub-layer's selection and frees it of repeats. The items' mark is scratch space here:
// dedupe_selection stores list positions in it, while nearest_to_selected has it set afresh to
// pass over the selected item. Sorting goes by the centres of the items' boxes and swaps in a
// rebuilt list at the end, so a request that is not accepted leaves the selection unchanged.
geo_point box_centre(const geo_rect& box) { return {(box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2}; }

// std::less orders pointers to unrelated objects, which a plain < does not guarantee.
void sort_by_address(std::vector<gbr_item*>& list) { std::sort(list.begin(), list.end(), std::less<gbr_item*>()); }

}  // namespace

int32_t gbr_sublayer::dedupe_selection() {
    const auto before = static_cast<int32_t>(selected.size());
    if (before < 2) return before;
    // A repeated item keeps its last position: for A, B, A the marks end as A 2 and B 1, and the
    // result is B, A.
    for (int32_t i = 0; i < before; ++i) selected[static_cast<size_t>(i)]->mark = i;
    sort_by_address(selected);
    // unique drops only neighbouring repeats, hence the sort by address before it.
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    // Each item's mark holds its last position, distinct for distinct items.
    std::sort(selected.begin(), selected.end(), [](const gbr_item* a, const gbr_item* b) { return a->mark < b->mark; });
    // The length before the removal is returned, not the new one.
    return before;
}

// Both lists are sorted and then emptied, and the result comes in address order. An item that b
// holds twice comes out twice; repeats in a have no effect.
std::vector<gbr_item*> intersect_item_lists(std::vector<gbr_item*>& a, std::vector<gbr_item*>& b) {
    sort_by_address(a);
    sort_by_address(b);
    std::vector<gbr_item*> out;
    auto ia = a.begin();
    for (gbr_item* item : b) {
        // b ascends, so each search can start where the last one ended.
        ia = std::lower_bound(ia, a.end(), item, std::less<gbr_item*>());
        if (ia == a.end()) break;
        if (*ia == item) out.push_back(item);
    }
    // Swapping with an empty vector also gives up the storage, which clear() would keep.
    std::vector<gbr_item*>().swap(a);
    std::vector<gbr_item*>().swap(b);
    return out;
}

int32_t gbr_sublayer::nearest_to_selected(draw_handle o, geo_point& midpoint, double distance[2],
                                          std::vector<gbr_item*>& out) {
    if (selected.size() != 1) return 0;
    mark_selection();
    const geo_point from = box_centre(selected.front()->bounds);
    gbr_item* nearest = nullptr;
    double best = 1e30;
    geo_point best_centre{};
    for (const auto& item : items) {
        if (item->mark != 0) continue;
        const geo_point c = box_centre(item->bounds);
        const double d = std::hypot(c.x - from.x, c.y - from.y);
        // The strict comparison leaves a tie to the item earlier in the list.
        if (d < best) {
            best = d;
            nearest = item.get();
            best_centre = c;
        }
    }
    if (!nearest) return 0;
    if (o) nearest->draw(o, selection_colour, selection_colour);
    out.push_back(nearest);
    // From (0, 0) to a nearest centre at (3, 4) the midpoint is (1.5, 2) and both distances are 5.
    midpoint = {(from.x + best_centre.x) / 2, (from.y + best_centre.y) / 2};
    distance[0] = distance[1] = best;
    // The selection now holds two items, so another call returns 0 until it is back to one.
    selected.push_back(nearest);
    return 1;
}

void gbr_sublayer::sort_selected(int32_t code, int32_t mode, geo_point point, uint64_t options) {
    if (selected.size() < 2) return;
    const size_t n = selected.size();
    if (code == sort_angle_ascending || code == sort_angle_descending) {
        geo_rect box = geo_rect_empty;
        for (const gbr_item* item : selected) unite_box(box, item->bounds);
        const geo_point centre = box_centre(box);
        struct entry {
            double angle;
            size_t index;
        };
        std::vector<entry> order;
        size_t start = 0;
        double start_key = 0;
        for (size_t i = 0; i < n; ++i) {
            const geo_point c = box_centre(selected[i]->bounds);
            const double dx = c.x - centre.x, dy = c.y - centre.y;
            // An item practically at the common centre has no meaningful direction, so it gets
            // angle 0.
            const double angle = (std::abs(dx) < 1e-5 && std::abs(dy) < 1e-5) ? 0.0 : std::atan2(dy, dx);
            order.push_back({angle, i});
            // The first item is the one nearest the given point in mode 1, otherwise the one
            // furthest to the lower left: offsets (-2, -1) give -3 and win over (1, -2) with -1.
            const double key = mode == 1 ? std::hypot(c.x - point.x, c.y - point.y) : dx + dy;
            if (i == 0 || key < start_key) {
                start_key = key;
                start = i;
            }
        }
        const bool ascending = code == sort_angle_ascending;
        std::sort(order.begin(), order.end(), [ascending](const entry& a, const entry& b) {
            if (a.angle != b.angle) return ascending ? a.angle < b.angle : a.angle > b.angle;
            // std::sort is not stable, so equal angles fall back on the selection order.
            return a.index < b.index;
        });
        const auto first = std::find_if(order.begin(), order.end(), [start](const entry& e) { return e.index == start; });
        // The turn keeps its direction and only begins elsewhere: a, b, c, d with c as the start
        // becomes c, d, a, b.
        std::rotate(order.begin(), first, order.end());
        std::vector<gbr_item*> reordered;
        reordered.reserve(n);
        for (const entry& e : order) reordered.push_back(selected[e.index]);
        selected.swap(reordered);
        return;
    }
    if (code != sort_rows || mode < 0 || mode > 3) return;
    std::vector<point_order_record> records;
    records.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const geo_point c = box_centre(selected[i]->bounds);
        records.push_back({c.x, c.y, static_cast<int32_t>(i)});
    }
    // options packs two values, the axis in the low 32 bits and one_way in the high 32:
    // 0x100000002 gives axis 2 and one_way 1.
    const auto axis = static_cast<int32_t>(options & 0xFFFFFFFFu);
    const auto one_way = static_cast<int32_t>(options >> 32);
    if (!order_points_serpentine(records, mode, axis, one_way, sort_rows_tolerance)) return;
    std::vector<gbr_item*> reordered;
    reordered.reserve(n);
    for (const auto& r : records) reordered.push_back(selected[static_cast<size_t>(r.index)]);
    selected.swap(reordered);
}

}  // namespace dova::boardcore

// Pad descriptors of the pattern search: comparison, and the classes of
// equal template pads with the candidates that equal them.
#include <algorithm>
#include <cmath>

#include "geometry/shape_measures.h"
#include "model/gbr_item_trace.h"
#include "model/trace_signature.h"
#include "output/cad/pad_pattern_search.h"

namespace dova::boardcore {

namespace {

// Angles of equal pads in the first pass differ by less than this [deg].
constexpr double same_angle_deg = 0.1;
// Candidates narrower than this describe no pad [in].
constexpr double least_width = 1e-18;

}  // namespace

bool pad_record::same_shape(const pad_record& q) const {
    // The three flags must agree exactly, so a round pad never equals a square one however close
    // their sizes are.
    if (rectangular != q.rectangular || square != q.square || round != q.round) return false;
    const double s = match_tolerance();
    const double a = match_area_tolerance.load();
    // To first order, 2 (w + h) a is the change in a rectangle's area when each edge moves by a.
    // For a 0.06 by 0.02 pad and a = 0.001 the band is 0.00016. Taking the larger of the two pads'
    // bands gives the same answer whichever pad is asked.
    const double band = 2.0 * std::max((width + height) * a, (q.width + q.height) * a);
    return std::fabs(area - q.area) < band && std::fabs(width - q.width) < s && std::fabs(height - q.height) < s;
}

bool pad_record::same_shape_and_angle(const pad_record& q) const {
    return same_shape(q) && std::fabs(angle - q.angle) < same_angle_deg;
}

bool pad_position_less(const pad_record& p, const pad_record& q) {
    // Exact comparison is needed because closeness within a tolerance does not carry over from
    // pair to pair, and std::sort requires an order that does. The index decides last, so pads on
    // one spot come out in a repeatable order.
    if (p.x != q.x) return p.x < q.x;
    if (p.y != q.y) return p.y < q.y;
    return p.index < q.index;
}

void pad_pattern_matcher::describe(std::vector<gbr_item*>& items, std::vector<pad_record>& out, bool skip_marked) {
    // One blank record per item, so that a record's position equals its item's index. prepare()
    // relies on this when it looks up candidate_records by a point's item.
    out.assign(items.size(), pad_record{});
    for (size_t i = 0; i < items.size(); ++i) {
        pad_record& r = out[i];
        r.index = static_cast<int32_t>(i);
        const gbr_item* item = items[i];
        // An item passed over here keeps its blank record with width 0, which the width test in
        // prepare() later drops from the candidates.
        if (!item || item->kind() != item_kind_trace) continue;
        if (skip_marked && item->mark != 0) continue;
        const shape_value* shape = item->own_shape();
        if (!shape) continue;
        pad_params p;
        get_shape_pad_params(*shape, p);
        r.x = p.centre.x;
        r.y = p.centre.y;
        r.width = p.width;
        r.height = p.height;
        r.angle = p.angle;
        r.area = p.area;
        r.rectangular = p.rectangular;
        r.square = p.square;
        r.round = p.round;
    }
}

void pad_pattern_matcher::prepare(bool with_angle) {
    const auto equal = [with_angle](const pad_record& p, const pad_record& q) {
        return with_angle ? p.same_shape_and_angle(q) : p.same_shape(q);
    };
    describe(template_items, template_records, false);
    // The pass without angles skips candidates already marked as matched; the pass with angles
    // describes them whatever their mark.
    describe(candidate_items, candidate_records, !with_angle);
    classes.clear();
    template_order.clear();

    // Classes of equal template pads, opened in position order.
    std::sort(template_records.begin(), template_records.end(), pad_position_less);
    for (size_t i = 0; i < template_records.size(); ++i) {
        if (template_records[i].class_index >= 0) continue;
        const int32_t k = static_cast<int32_t>(classes.size());
        pad_class& c = classes.emplace_back();
        // A position in the records as sorted now. They return to item order at the end, so it is
        // no subscript into them afterwards.
        c.first_template_index = static_cast<int32_t>(i);
        for (size_t j = i; j < template_records.size(); ++j) {
            // Pads are compared with the pad that opened the class, not with each other. With
            // widths w, w + 0.9 s and w + 1.8 s the third differs from the first by more than s
            // and opens a class of its own.
            if (template_records[j].class_index >= 0 || !equal(template_records[i], template_records[j])) continue;
            template_records[j].class_index = k;
            c.pads.push_back(template_records[j]);
        }
    }

    // Candidates join the first class whose first pad they equal, in
    // position order (as pad_position_less orders them), so that each
    // class's list runs in x.
    std::vector<candidate_point> by_position;
    by_position.reserve(candidate_records.size());
    for (const pad_record& r : candidate_records)
        if (r.width > least_width) by_position.push_back({r.x, r.y, r.index, r.index});
    std::sort(by_position.begin(), by_position.end(), [](const candidate_point& p, const candidate_point& q) {
        if (p.x != q.x) return p.x < q.x;
        if (p.y != q.y) return p.y < q.y;
        return p.index < q.index;
    });
    for (const candidate_point& point : by_position) {
        const pad_record& r = candidate_records[static_cast<size_t>(point.item)];
        for (pad_class& c : classes) {
            if (!equal(c.pads.front(), r)) continue;
            c.candidates.push_back({r.x, r.y, r.index, r.index});
            // A candidate within tolerance of two classes goes only to the one opened earlier, so
            // no pad is listed twice.
            break;
        }
    }

    // Rarest class first; equal counts keep the order of their first
    // template pad.
    std::vector<int32_t> order(classes.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int32_t>(k);
    std::stable_sort(order.begin(), order.end(), [this](int32_t p, int32_t q) {
        return classes[static_cast<size_t>(p)].candidates.size() < classes[static_cast<size_t>(q)].candidates.size();
    });
    std::vector<pad_class> sorted;
    sorted.reserve(classes.size());
    std::vector<int32_t> new_index(classes.size());
    // order lists old class numbers by new rank, and new_index is its inverse. Candidate counts 4,
    // 1, 4 give order 1, 0, 2 and new_index 1, 0, 2: old class 0 becomes 1, old class 1 becomes 0.
    for (size_t k = 0; k < order.size(); ++k) {
        new_index[static_cast<size_t>(order[k])] = static_cast<int32_t>(k);
        sorted.push_back(std::move(classes[static_cast<size_t>(order[k])]));
    }
    classes = std::move(sorted);
    for (pad_record& r : template_records) r.class_index = new_index[static_cast<size_t>(r.class_index)];
    for (size_t k = 0; k < classes.size(); ++k) {
        // The pads in a class are copies of the template records, so their class number has to be
        // renewed separately.
        for (pad_record& r : classes[k].pads) {
            r.class_index = static_cast<int32_t>(k);
            template_order.push_back(r);
        }
    }
    std::sort(template_records.begin(), template_records.end(),
              [](const pad_record& p, const pad_record& q) { return p.index < q.index; });
}

}  // namespace dova::boardcore

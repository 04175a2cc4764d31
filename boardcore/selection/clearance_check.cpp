// The clearance check's engine: a layer's regions or part groups as
// numbered objects, polycalc's pair search over them with the pairs kept in
// memory, and the marker and cut lines of the findings.
#include "selection/clearance_check.h"

#include <algorithm>
#include <cmath>

#include "document/bindings/polycalc_binding.h"
#include "geometry/stroke_outlines.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_layer.h"
#include "model/item_shapes.h"
#include "model/shape_traces.h"
#include "output/calc_shape_adders.h"

namespace dova::boardcore {

namespace {

// A cut line no longer than this is no line [in].
constexpr double shortest_cut = 1e-10;

// Ungrouped means 0 here: a kind other than trace and a negative group both give 0. The kind test
// comes first because the cast is only valid for a trace.
int32_t group_of(const gbr_item& item) {
    if (item.kind() != item_kind_trace) return 0;
    return std::max(0, static_cast<const gbr_item_trace&>(item).group);
}

// The farthest pair of corners over the valid markers, the first marker
// before the second and i before j; only a strictly longer pair replaces
// the one kept.
std::optional<clearance_line> cut_across(const geo_rect& first, const geo_rect& second,
                                         const clearance_gap_record& r, double gap) {
    geo_point markers[2][4];
    // Bit m of valid says whether markers[m] may be used: a value of 2 means only markers[1]
    // counts. The loop skips a marker whose bit is clear, so its corners are never read.
    const int32_t valid =
        segment_gap_markers(first, second, r.first_point, r.second_point, markers[0], markers[1], gap);
    double longest = 0.0;
    clearance_line line;
    for (int m = 0; m < 2; ++m) {
        if (!(valid & (1 << m))) continue;
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j) {
                const double d = std::hypot(markers[m][j].x - markers[m][i].x, markers[m][j].y - markers[m][i].y);
                if (d > longest) {
                    longest = d;
                    line = {markers[m][i], markers[m][j]};
                }
            }
    }
    // With no valid marker longest is still 0, so that case ends here too and line is never
    // returned unset.
    if (!(longest > shortest_cut)) return std::nullopt;
    return line;
}

}  // namespace

std::optional<int32_t> add_region_objects(gbr_layer& layer, polycalc_api::list list, clearance_objects& objects) {
    const polycalc_table& pc = polycalc();
    if (!pc.set_tag) return std::nullopt;
    layer.forget_regions();
    std::vector<outline_region*> regions;
    if (!layer.get_regions(regions)) return std::nullopt;
    for (const outline_region* r : regions) {
        // The number comes from the count of boxes, so each pass must push exactly one box before
        // the next number is asked for. With three boxes already held the region becomes object 4
        // and its box lands at index 3.
        const int32_t number = objects.next_number();
        pc.set_tag(list, number);
        geo_rect box = geo_rect_empty;
        r->contours.get_bounds(box);
        for (int32_t i = 0; i < r->contours.size(); ++i) add_shape_to_calc_true_size(list, r->contours.at(i));
        objects.boxes.push_back(box);
    }
    return static_cast<int32_t>(regions.size());
}

void touching_region_traces(gbr_layer& layer, item_list& out) {
    std::vector<outline_region*> regions;
    if (!layer.get_regions(regions)) return;
    Tbase_shapeEx touching;
    for (const outline_region* r : regions)
        if (r->contours.size() >= 2)
            for (int32_t i = 0; i < r->contours.size(); ++i) touching.add_lent(r->contours.at(i));
    if (touching.size() > 0) shapes_to_traces(touching, out);
}

std::vector<Tbase_shapeEx> part_groups(gbr_layer& layer) {
    std::vector<gbr_item*> items;
    layer.collect_items(items);
    bool grouped = false;
    for (gbr_item* item : items) {
        // Every item is marked before anything is decided, since the sort and the run search below
        // compare marks only.
        item->mark = group_of(*item);
        grouped = grouped || item->mark > 0;
    }
    if (!grouped) return {};
    // Ascending mark, list order kept among equals.
    std::stable_sort(items.begin(), items.end(), [](const gbr_item* a, const gbr_item* b) { return a->mark < b->mark; });
    std::vector<Tbase_shapeEx> groups;
    // Each pass takes one run of equal marks. Marks 0, 0, 2, 5 give the runs [0, 2), [2, 3) and
    // [3, 4), so three groups; end moves at least one step, so the loop ends.
    for (size_t start = 0; start < items.size();) {
        size_t end = start;
        while (end < items.size() && items[end]->mark == items[start]->mark) ++end;
        Tbase_shapeEx shapes;
        items_to_shapes(std::span<gbr_item* const>(items.data() + start, end - start), shapes);
        // Polarity is resolved inside one group at a time, so a clear shape cuts only the shapes
        // of its own group.
        shapes.resolve_polarity();
        groups.push_back(std::move(shapes));
        start = end;
    }
    return groups;
}

void add_group_objects(std::span<const Tbase_shapeEx> groups, polycalc_api::list list, clearance_objects& objects) {
    const polycalc_table& pc = polycalc();
    if (!pc.set_tag || !pc.set_attrs) return;
    int32_t group = 1;
    for (const Tbase_shapeEx& shapes : groups) {
        // The tag is the group's place in the span counted from 1, not the number its traces
        // carry: groups built from marks 0, 2 and 5 get the tags 1, 2 and 3.
        pc.set_tag(list, group++);
        for (int32_t i = 0; i < shapes.size(); ++i) {
            // Object numbers run on across groups while the tag changes. Starting from no boxes,
            // groups of three and two shapes use the numbers 1 to 3 and 4 to 5. The number has to
            // be taken before the box is pushed, or it would be one too high.
            const int32_t number = objects.next_number();
            objects.boxes.push_back(shapes.at(i).get_bounds());
            pc.set_attrs(list, 0, static_cast<uint32_t>(number));
            add_shape_to_calc_true_size(list, shapes.at(i));
        }
    }
}

std::optional<std::vector<clearance_gap_record>> search_clearance_pairs(
    polycalc_api::list first, polycalc_api::list second, polycalc_api::list third, double gap, int32_t layer_tag,
    bool by_attr2, polycalc_api::progress_fn progress) {
    const polycalc_table& pc = polycalc();
    // Both entries are called through one signature. An entry that is null stays null after the
    // cast and is caught by the next test.
    const auto query = reinterpret_cast<polycalc_api::gap_max_fn>(by_attr2 ? pc.gap_max_by_attr : pc.gap_max);
    if (!query || !first || !second || !third || !std::isfinite(gap)) return std::nullopt;
    clearance_gap_sink sink;
    sink.tag = layer_tag;
    // The sink's address travels through the query as an integer and the callback gets it back, so
    // the sink has to outlive the call. Any result but 1 drops the records gathered so far, which
    // keeps a partial search apart from an empty vector, the answer for no pairs.
    if (query(first, second, third, gap, reinterpret_cast<int64_t>(&sink), clearance_record_callback, progress) != 1)
        return std::nullopt;
    return std::move(sink.records);
}

clearance_marks plan_clearance_marks(std::span<const clearance_gap_record> records, std::span<const geo_rect> boxes,
                                     double gap, bool cuts_allowed) {
    clearance_marks marks;
    // Object n owns box n - 1, so with five boxes 1 to 5 pass while 0 and 6 do not. Testing n >= 1
    // first keeps a negative number from turning into a huge size_t.
    const auto in_range = [&](int32_t n) { return n >= 1 && static_cast<size_t>(n) <= boxes.size(); };
    for (const clearance_gap_record& r : records) {
        // A record with a negative tag2 draws nothing, neither marker nor cut.
        if (r.tag2 < 0) continue;
        marks.markers.push_back({r.first_point, r.second_point});
        // The marker is already stored at this point, so a record whose numbers have no box still
        // shows its marker and loses only the cut.
        if (!cuts_allowed || !in_range(r.first) || !in_range(r.second)) continue;
        // Set before the cut is worked out, so cut_layer can be true while cuts stays empty.
        marks.cut_layer = true;
        const std::optional<clearance_line> cut =
            cut_across(boxes[static_cast<size_t>(r.first - 1)], boxes[static_cast<size_t>(r.second - 1)], r, gap);
        if (cut) marks.cuts.push_back(*cut);
    }
    return marks;
}

}  // namespace dova::boardcore

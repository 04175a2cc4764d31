/*
 * Finds shapes of one list that lie inside or touch shapes of another, using a raster search to
 * propose pairs and exact tests to confirm them. The callbacks report through the shapes' mark
 * fields, so each search clears the marks it relies on first and reads them afterwards. The pad
 * search chains these steps: pick contained shapes, drop those touching either of two obstacle
 * lists, and copy the rest.
 */
#include "separation/pad_search.h"

#include "list/primitives.h"
#include "frame/raster_search.h"

namespace polycalc {
namespace {

constexpr double pick_target = 307200;
constexpr double touch_target = 102400;
constexpr int32_t search_margin = 5;
// Below this many shapes in either list the contact flags test all pairs.
constexpr size_t pairwise_flag_limit = 10;

// A shape's address is never 0, which leaves 0 free to mean that nothing has been found.
int64_t mark_of(const calc_shape* s) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(s)); }
calc_shape* shape_of_mark(int64_t m) { return reinterpret_cast<calc_shape*>(static_cast<intptr_t>(m)); }

// While the search runs, a query's mark refers to the largest stored shape
// found inside it so far.
int32_t keep_largest_contained(void*, calc_shape* s, calc_shape* q) {
    // The box test comes first because it is cheap; equal shapes count as contained.
    if (!calc_box_inside(*s, *q)) return 1;
    if (!calc_shapes_equal(*s, *q) && !calc_shape_inside(*s, *q)) return 1;
    // Set whatever the size of s, because a nonzero pick mode collects every contained shape. The
    // two lists must not share a shape, or this would overwrite a reference kept in a query's
    // mark.
    s->mark = 1;
    // The strict comparison keeps the earlier shape when areas are equal.
    if (q->mark == 0 || calc_shape_area(*s) > calc_shape_area(*shape_of_mark(q->mark))) q->mark = mark_of(s);
    return 1;
}

// The mark is tested first, so a candidate already known to touch costs no further geometry tests.
int32_t mark_if_touching(void*, calc_shape* z, calc_shape* c) {
    if (c->mark == 0 && calc_boxes_overlap(*z, *c) && calc_shapes_touch(*z, *c)) c->mark = 1;
    return 1;
}

int32_t mark_both_if_touching(void*, calc_shape* b, calc_shape* a) {
    if (calc_boxes_overlap(*b, *a) && calc_shapes_touch(*b, *a)) a->mark = b->mark = 1;
    return 1;
}

calc_box bounds_of(shape_set a, shape_set b) {
    calc_box box = shapes_bounds(a);
    box.add(shapes_bounds(b));
    return box;
}

// Stored set drawn silently, queries reported with progress.
void search_pairs(shape_set stored, shape_set queries, double target, contact_callback callback,
                  calc_progress_callback progress) {
    // The stored set has to be drawn before the mode changes, since the queries are compared with
    // what is already there. Callbacks get the stored shape first and the query second.
    contact_search search(bounds_of(stored, queries), target, search_margin, callback, nullptr);
    search.set_mode(GRID_STORE_ONLY);
    for (calc_shape* s : stored) search.draw(*s);
    search.set_mode(GRID_REPORT_ONLY);
    draw_with_progress(queries, progress, [&](calc_shape& q) { search.draw(q); });
}

}  // namespace

std::vector<calc_shape*> pick_contained_shapes(shape_set queries, shape_set stored, uint32_t pick_mode,
                                               calc_progress_callback progress) {
    std::vector<calc_shape*> picks;
    if (queries.empty() || stored.empty()) return picks;
    for (calc_shape* q : queries) q->mark = 0;
    for (calc_shape* s : stored) s->mark = 0;
    search_pairs(stored, queries, pick_target, keep_largest_contained, progress);
    if (pick_mode != 0) {
        for (calc_shape* s : stored)
            if (s->mark != 0) picks.push_back(s);
    } else {
        // Picks follow query order, and a stored shape that is the largest inside two queries is
        // listed twice; the other mode goes through the stored list instead.
        for (calc_shape* q : queries)
            if (q->mark != 0) picks.push_back(shape_of_mark(q->mark));
    }
    // References were scratch; the marks a caller reads are flags.
    for (calc_shape* q : queries) q->mark = q->mark != 0 ? 1 : 0;
    return picks;
}

std::vector<calc_shape*> drop_touching(std::span<calc_shape* const> candidates, shape_set obstacles,
                                       calc_progress_callback progress) {
    // Without obstacles all candidates pass, and their marks are not reset.
    if (candidates.empty() || obstacles.empty()) return {candidates.begin(), candidates.end()};
    for (calc_shape* c : candidates) c->mark = 0;
    search_pairs(obstacles, candidates, touch_target, mark_if_touching, progress);
    std::vector<calc_shape*> kept;
    for (calc_shape* c : candidates)
        if (c->mark == 0) kept.push_back(c);
    return kept;
}

// The second list holds the enclosing shapes; the copies come from the first. Progress is handed
// to three searches in turn and can therefore start over.
void find_contained_pads(shape_set first, shape_set second, shape_set third, shape_set fourth, calc_list& result,
                         uint32_t pick_mode, calc_progress_callback progress) {
    const std::vector<calc_shape*> picked = pick_contained_shapes(second, first, pick_mode, progress);
    const std::vector<calc_shape*> clear3 = drop_touching(picked, third, progress);
    const std::vector<calc_shape*> clear4 = drop_touching(clear3, fourth, progress);
    std::vector<shape_ptr> copies;
    copies.reserve(clear4.size());
    // Copies are made only of the survivors, and they are all complete before result changes.
    for (const calc_shape* c : clear4)
        if (auto copy = calc_shape_copy(*c)) copies.push_back(std::move(copy));
    result.shapes.reserve(result.shapes.size() + copies.size());
    for (auto& c : copies) result.shapes.push_back(std::move(c));
}

// If either list is empty, the marks keep their former values; otherwise both lists are cleared
// first, so flags from an earlier search do not linger.
void flag_touching_pairs(shape_set first, shape_set second, calc_progress_callback progress) {
    if (first.empty() || second.empty()) return;
    for (calc_shape* b : second) b->mark = 0;
    for (calc_shape* a : first) a->mark = 0;
    if (first.size() < pairwise_flag_limit || second.size() < pairwise_flag_limit) {
        for (calc_shape* a : first)
            for (calc_shape* b : second)
                if (calc_boxes_overlap(*a, *b) && calc_shapes_touch(*a, *b)) a->mark = b->mark = 1;
    }
    search_pairs(second, first, touch_target, mark_both_if_touching, progress);
}

}  // namespace polycalc

/*
 * Replaces each connected group of shapes by its outline. A sweep numbers the groups through the
 * shapes' attribute words, which are read out and restored before anything can fail. Each group
 * then takes the cheapest way that fits: a copy, a single enclosing circle, or a clipper union.
 * Output and its running tag build up in a local list that is moved to the destination at the end.
 */
#include "separation/group_sides.h"

#include <algorithm>

#include "frame/clip_ops.h"
#include "union/union.h"

namespace polycalc {

bool side_polygons_per_group(std::span<calc_shape* const> shapes, calc_list& dest) {
    if (shapes.empty()) return true;
    // The grouping numbers the shapes in attr1; the words are the caller's.
    std::vector<uint32_t> words(shapes.size());
    for (size_t i = 0; i < shapes.size(); ++i) words[i] = shapes[i]->attr1;
    std::vector<uint32_t> objects;
    separate_objects_sweep(shapes, objects);
    std::vector<uint32_t> number(shapes.size());
    for (size_t i = 0; i < shapes.size(); ++i) {
        number[i] = shapes[i]->attr1;
        shapes[i]->attr1 = words[i];
    }
    const uint32_t g_max = *std::max_element(number.begin(), number.end());
    std::vector<std::vector<calc_shape*>> groups(static_cast<size_t>(g_max) + 1);
    for (size_t i = 0; i < shapes.size(); ++i) groups[number[i]].push_back(shapes[i]);

    // Results gather apart so that a failure leaves dest as it was.
    calc_list out;
    // If every group is merely copied, the destination's tag thus stays the same.
    out.tag = dest.tag;
    const polyclip_table* clip = nullptr;
    for (const auto& group : groups) {
        // Numbers that no shape carries leave empty groups.
        if (group.empty()) continue;
        if (group.size() == 1) {
            if (auto copy = calc_shape_copy(*group[0])) out.shapes.push_back(std::move(copy));
            continue;
        }
        if (const calc_shape* circle = find_enclosing_circle(group)) {
            out.tag = circle->tag;
            calc_list_add_round_tagged(out, circle->tag, circle->round.centre, circle->round.diameter);
            continue;
        }
        // The clipper is fetched at the first group that needs a union, so input made only of lone
        // shapes and enclosing circles succeeds without it.
        if (!clip && !(clip = outside().polyclip())) return false;
        void* result = union_outlines(*clip, group, nullptr);
        if (!result) return false;
        clip_handle guard(result, clip->destroy_ex);
        int32_t k = 0;
        for_each_clip_polygon(*clip, result, [&](std::span<const geo_point> pts, bool hole) {
            // An outer polygon followed by its hole gets tags 1 and -2; the next group starts
            // again at 1.
            const int32_t tag = hole && pts.size() >= 3 ? -(k + 1) : k + 1;
            ++k;
            out.tag = tag;
            calc_list_add_polygon(out, tag, pts);
        });
    }
    dest.tag = out.tag;
    dest.shapes.reserve(dest.shapes.size() + out.shapes.size());
    for (auto& s : out.shapes) dest.shapes.push_back(std::move(s));
    return true;
}

}  // namespace polycalc

// Placing a library template among the pads: every place where the
// template's pads reappear on the first layer, turned and moved, is
// replaced by the template's drawing on the second layer, with a body
// rectangle and the template's name on the found-parts layer. The pad
// cache keeps the signatures of the first layer's pads between searches.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "common/draw_records.h"
#include "document/work/work_part_library_p.h"
#include "geometry/plane.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_sublayer.h"
#include "model/shape_traces.h"
#include "output/polycalc_operations.h"
#include "selection/trace_patterns.h"

namespace dova::boardcore {

namespace {

// Result of command 6 when it cannot run.
constexpr int64_t placement_refused = -1;
// Tolerances the caller gives are used when they lie strictly between these
// [in]: below, the search would find nothing; above, everything.
constexpr double tolerance_low = 1e-10;
constexpr double tolerance_high = 1.0;
// Extra patterns come only from file layers (kinds up to this one).
constexpr uint32_t extra_layer_kind_max = 70;
constexpr int32_t first_extra_layer = 2;
// The label's spacing and fourth value [in].
constexpr double label_gap = 0.001;
constexpr double label_size4 = 0.001;
constexpr int32_t label_centred = 1;
constexpr int32_t body_dcode = -1;

// Signatures of the items, one each, item_index their position.
trace_pattern signatures_of(std::span<const item_ptr> items) {
    trace_pattern p;
    p.signatures.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        p.signatures.push_back(item_signature(items[i].get(), static_cast<int32_t>(i)));
    return p;
}

bool same_item(const std::weak_ptr<gbr_item>& cached, const item_ptr& item) {
    // Control blocks are compared, not addresses: a freed item's block
    // lives as long as the cache's weak pointer, so no new item shares it.
    return !cached.owner_before(item) && !item.owner_before(cached);
}

// The searched items' signatures from the cache: the cache is walked once,
// each searched item looked for further on. False when an item is not in
// it (added since, or the cache is another layer's).
bool signatures_from_cache(const part_library_state& s, std::span<const item_ptr> searched, trace_pattern& out) {
    if (s.cached_items.size() < searched.size() || s.cached_pads.signatures.size() != s.cached_items.size())
        return false;
    out.signatures.clear();
    out.signatures.reserve(searched.size());
    size_t at = 0;
    for (size_t i = 0; i < searched.size(); ++i) {
        while (at < s.cached_items.size() && !same_item(s.cached_items[at], searched[i])) ++at;
        if (at == s.cached_items.size()) return false;
        trace_signature sig = s.cached_pads.signatures[at];
        sig.item_index = static_cast<int32_t>(i);
        out.signatures.push_back(std::move(sig));
        ++at;
    }
    return true;
}

std::vector<gbr_item*> raw(const item_list& items) {
    std::vector<gbr_item*> out;
    out.reserve(items.size());
    for (const item_ptr& item : items) out.push_back(item.get());
    return out;
}

geo_point turned(geo_point p, double angle) {
    rotate_points(&p, 1, angle);
    return p;
}

}  // namespace

void pcb_work::cache_pad_signatures() {
    part_library_state& s = part_library_of();
    s.cached_items.clear();
    s.cached_pads.signatures.clear();
    if (layers.empty()) return;
    const item_list items = selected_or_all_items(*layers.front());
    s.cached_items.reserve(items.size());
    s.cached_pads = signatures_of(items);
    for (size_t w = 0; w < items.size(); ++w) {
        items[w]->mark = static_cast<int32_t>(w);
        s.cached_items.push_back(items[w]);
    }
}

int64_t pcb_work::place_part_template(int32_t e, int32_t a4, int32_t a5, double* tolerance, const char** name_out) {
    if (tolerance) {
        if (*tolerance < 0) *tolerance = -*tolerance;
        if (*tolerance > tolerance_low && *tolerance < tolerance_high) set_pattern_tolerances(*tolerance);
    }
    if (layer_count() < 2) return placement_refused;
    for (const layer_ptr& l : layers)
        if (l->kind == layer_kind_net_objects) return placement_refused;
    const int64_t index = static_cast<int64_t>(part_templates.size()) - e - 1;
    if (e < 0 || index < 0 || index >= static_cast<int64_t>(part_templates.size())) return placement_refused;
    // A copy: the shared outlines stay alive whatever the search does.
    part_template t;
    t.assign(part_templates[static_cast<size_t>(index)]);
    if (name_out) *name_out = part_templates[static_cast<size_t>(index)].name.c_str();
    if (!t.outline_b) return placement_refused;

    gbr_layer& pads = *layers[0];
    const item_list searched = selected_or_all_items(pads);
    if (searched.empty()) return placement_refused;

    item_list template_items;
    shapes_to_traces(*t.outline_b, template_items);
    trace_pattern a = signatures_of(template_items);
    part_library_state& s = part_library_of();
    trace_pattern b;
    if (!signatures_from_cache(s, searched, b)) b = signatures_of(searched);
    a.group_similar(b);
    sort_signatures_by_class(a.signatures);

    std::vector<trace_pattern> extras;
    if (a5 >= first_extra_layer && a5 < layer_count() && t.outline_c &&
        layers[static_cast<size_t>(a5)]->kind <= extra_layer_kind_max) {
        item_list extra_items;
        shapes_to_traces(*t.outline_c, extra_items);
        if (!extra_items.empty()) {
            trace_pattern x;
            x.build(raw(extra_items));
            if (!s.extra_cached) {
                std::vector<gbr_item*> all;
                layers[static_cast<size_t>(a5)]->collect_items(all);
                s.extra_pattern = trace_pattern();
                s.extra_pattern.build(all);
                s.extra_cached = true;
            }
            x.group_similar(s.extra_pattern);
            extras.push_back(std::move(x));
            extras.push_back(s.extra_pattern);
        }
    }

    std::vector<trace_signature> matched;
    std::vector<geo_point> placements;
    if (!a.signatures.empty()) {
        if (a4 != 0) {
            // The strict search compares outlines through the kernel's
            // polygon operations.
            bind_polycalc_operations();
            a.find_placements_strict(b, matched, placements, raw(template_items), raw(searched), extras);
        } else {
            a.find_placements(b, matched, placements, 0.0, extras);
        }
    }

    // Matched pads leave the document for good: the history, which could
    // bring them back into a board that now holds their part, is reset.
    item_list taken;
    for (const trace_signature& sig : b.signatures)
        if (sig.match_mark >= 0 && sig.item_index >= 0 && static_cast<size_t>(sig.item_index) < searched.size())
            taken.push_back(searched[static_cast<size_t>(sig.item_index)]);
    if (!taken.empty()) {
        pads.remove_items(nullptr, taken);
        history.reset();
    }

    gbr_layer* found = find_parts_layer();
    gbr_sublayer* marks = nullptr;
    if (found) marks = found->sublayers.empty() ? &found->add_sublayer("") : found->sublayers.front().get();

    const size_t count = placements.size() / 3;
    if (count == 0) return 0;
    std::vector<geo_point> corners;
    geo_point c{};
    double w = 0.0, h = 0.0, body_angle = 0.0;
    t.outline_b->get_min_area_rect(corners, c, w, h, body_angle);
    item_list made;
    for (size_t p = 0; p < count; ++p) {
        const double angle = placements[p * 3].x;
        const geo_point o = placements[p * 3 + 1];
        const int32_t group = new_trace_group();
        Tbase_shapeEx drawing = t.outline_a ? copy_of(*t.outline_a) : Tbase_shapeEx();
        drawing.rotate(angle);
        drawing.move_by(o);
        if (marks) {
            geo_point body[5] = {{-w / 2, -h / 2}, {-w / 2, h / 2}, {w / 2, h / 2}, {w / 2, -h / 2}, {-w / 2, -h / 2}};
            rotate_points(body, 5, body_angle);
            for (geo_point& q : body) q = {q.x + c.x, q.y + c.y};
            rotate_points(body, 5, angle);
            for (geo_point& q : body) q = {q.x + o.x, q.y + o.y};
            marks->add_polyline(body_dcode, polarity_dark, body, 5);
            const geo_point at = turned(c, angle);
            text_record label;
            label.height = h / 2;
            label.char_width = w;
            label.gap = label_gap;
            label.size4 = label_size4;
            label.x = at.x + o.x;
            label.y = at.y + o.y;
            label.extra = 0;
            label.angle = angle + body_angle;
            label.text = t.name.c_str();
            label.style = label_centred;
            marks->add_text(label);
        }
        for (int32_t k = 0; k < drawing.size(); ++k) {
            std::shared_ptr<gbr_item_trace> trace = take_shape_as_trace(drawing, k);
            trace->group = group;
            made.push_back(std::move(trace));
        }
    }
    gbr_layer& ready = *layers[1];
    if (ready.sublayers.empty()) ready.add_sublayer(nullptr);
    ready.sublayers.front()->add_items(made);
    if (found) found->note_items_edited();
    ready.note_items_edited();
    pads.note_items_edited();
    return static_cast<int64_t>(count);
}

}  // namespace dova::boardcore

// Drawn copper made into real pads: clear items resolved away, the outline
// cut into connected pads, and each pad made a flash of an aperture shaped
// like it, one aperture per distinct pad shape.
#include <algorithm>
#include <cmath>
#include <compare>
#include <map>
#include <vector>

#include "document/reading/host_progress.h"
#include "document/bindings/polycalc_binding.h"
#include "document/work/settings.h"
#include "geometry/list_progress.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_layer.h"
#include "model/item_shapes.h"
#include "model/layer_calc_items_p.h"
#include "output/calc_list_handle.h"
#include "output/calc_outline.h"

namespace dova::boardcore {

namespace {

enum class flatten_result { unchanged, resolved, failed };

bool has_clear_item(std::span<gbr_item* const> items) {
    return std::any_of(items.begin(), items.end(),
                       [](const gbr_item* item) { return item->polarity == polarity_clear; });
}

// The dark area left of the items once the clear ones are cut away, as
// items in `into`; unchanged when no clear item gives a polycalc object.
flatten_result resolve_clear_items(std::span<gbr_item* const> items, gbr_dcode_table* table, gbr_sublayer& into) {
    if (!has_clear_item(items)) return flatten_result::unchanged;
    Tbase_shapeEx outline;
    items_to_shapes(items, outline);
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    const auto resolve = reinterpret_cast<polycalc_api::polarity_fn>(pc.polarity);
    if (!pc.create || !pc.destroy || !resolve) return flatten_result::failed;
    calc_list_handle source(pc);
    if (!source.get()) return flatten_result::failed;
    int32_t capacity = 0;
    bool has_clear = false;
    calc_list_add_outline(outline, source.get(), capacity, has_clear);
    if (!has_clear) return flatten_result::unchanged;
    calc_list_handle result(pc);
    if (!result.get()) return flatten_result::failed;
    if (resolve(source.get(), result.get(), forward_progress_to_host, 0.0) != 1) return flatten_result::failed;
    add_calc_list_items(into, table, result.get(), false);
    return flatten_result::resolved;
}

// The connected groups of the items' outline, one outline per group in
// group-number order; false when polycalc is missing or the separation
// failed (pads untouched).
bool split_items_into_pads(std::span<gbr_item* const> items, std::vector<Tbase_shapeEx>& pads) {
    Tbase_shapeEx outline;
    items_to_shapes(items, outline);
    if (outline.size() == 0) return true;
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    const auto separate = reinterpret_cast<polycalc_api::separate_fn>(pc.separate_spis);
    if (!pc.create || !pc.destroy || !separate) return false;

    std::vector<uint32_t> groups;
    int32_t kept = 0;
    {
        calc_list_handle list(pc);
        if (!list.get()) return false;
        int32_t capacity = 0;
        bool has_clear = false;
        kept = calc_list_add_outline_numbered(outline, list.get(), 0.0, capacity, has_clear);
        if (kept == 0) return true;
        // The separation writes one number per object run without a bound:
        // room for every object, never less than the loader's capacity.
        const int64_t objects = pc.size ? pc.size(list.get()) : 0;
        groups.assign(static_cast<size_t>(std::max<int64_t>(capacity, objects)) + 1, 0);
        if (separate(list.get(), groups.data(), 0) != 1) return false;
    }

    // Group numbers are dense from 1 in polycalc, but only their order
    // matters here: the distinct numbers of the kept shapes, ascending.
    std::vector<uint32_t> numbers(groups.begin(), groups.begin() + kept);
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::vector<Tbase_shapeEx> grouped(numbers.size());
    for (int32_t k = 0; k < kept; ++k) {
        report_list_progress(static_cast<size_t>(k) + 1, static_cast<size_t>(kept));
        const auto at = std::lower_bound(numbers.begin(), numbers.end(), groups[static_cast<size_t>(k)]);
        Tbase_shapeEx& pad = grouped[static_cast<size_t>(at - numbers.begin())];
        pad.add_shape(outline.is_lent(k) ? outline.at(k).clone() : std::move(outline.at(k)));
    }
    for (Tbase_shapeEx& pad : grouped) pads.push_back(std::move(pad));
    return true;
}

// Translated copies among the pads. A pad's copy candidates are the
// earlier master pads of its shape count and first shape type whose boxes
// have nearly its width and height: a moved copy's sizes agree within
// 1e-5, so its box sides agree within twice that, far inside this bucket.
constexpr double pad_bucket_in = 1e-3;

struct pad_bucket {
    int32_t shapes = 0;
    int32_t first_type = 0;
    int64_t w = 0;
    int64_t h = 0;
    auto operator<=>(const pad_bucket&) const = default;
};

int64_t bucket_cell(double size) {
    const double cell = std::floor(size / pad_bucket_in);
    // Damaged sizes share one far cell rather than overflowing.
    return std::isfinite(cell) && std::fabs(cell) < 1e15 ? static_cast<int64_t>(cell) : INT64_MAX / 2;
}

struct pad_match {
    int32_t master = -1;  // -1: the pad is a master
    geo_point offset{};   // this pad's position minus its master's
};

std::vector<pad_match> match_pad_copies(const std::vector<Tbase_shapeEx>& pads, const std::vector<geo_rect>& boxes) {
    const size_t n = pads.size();
    std::vector<pad_match> matches(n);
    std::map<pad_bucket, std::vector<int32_t>> masters;
    std::vector<int32_t> candidates;
    for (size_t a = 0; a < n; ++a) {
        if (a > 0) report_list_progress(a, n);
        const Tbase_shapeEx& pad = pads[a];
        const pad_bucket key{pad.size(), pad.size() > 0 ? pad.at(0).type() : 0, bucket_cell(boxes[a].x2 - boxes[a].x1),
                             bucket_cell(boxes[a].y2 - boxes[a].y1)};
        // The first master in pad order that this pad is a copy of, as a
        // scan over all earlier masters would find it.
        candidates.clear();
        for (int64_t dw = -1; dw <= 1; ++dw)
            for (int64_t dh = -1; dh <= 1; ++dh) {
                const auto it = masters.find({key.shapes, key.first_type, key.w + dw, key.h + dh});
                if (it != masters.end()) candidates.insert(candidates.end(), it->second.begin(), it->second.end());
            }
        std::sort(candidates.begin(), candidates.end());
        for (const int32_t c : candidates) {
            geo_point offset{};
            if (pad.is_moved_copy_of(pads[static_cast<size_t>(c)], offset)) {
                matches[a] = {c, offset};
                break;
            }
        }
        if (matches[a].master < 0) masters[key].push_back(static_cast<int32_t>(a));
    }
    return matches;
}

item_ptr flash_at(gbr_dcode* aperture, geo_point at) {
    auto flash = std::make_shared<gbr_item_flash>(polarity_dark, aperture, aperture->number(), at, 0.0);
    flash->update_bounds();
    return flash;
}

// One flash per pad: each master's outline, centred on its box, becomes
// an aperture of the table; its copies are flashed at their offsets.
item_list flashes_of_pads(std::vector<Tbase_shapeEx>& pads, gbr_dcode_table& table) {
    std::vector<geo_rect> boxes(pads.size());
    for (size_t i = 0; i < pads.size(); ++i) pads[i].get_bounds(boxes[i]);
    const std::vector<pad_match> matches = match_pad_copies(pads, boxes);
    std::vector<std::vector<size_t>> copies(pads.size());
    for (size_t l = 0; l < pads.size(); ++l)
        if (matches[l].master >= 0) copies[static_cast<size_t>(matches[l].master)].push_back(l);

    item_list flashes;
    flashes.reserve(pads.size());
    for (size_t j = 0; j < pads.size(); ++j) {
        if (matches[j].master >= 0) continue;
        const geo_rect& b = boxes[j];
        const geo_point centre{(b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2};
        Tbase_shapeEx& outline = pads[j];
        outline.move_by({-centre.x, -centre.y});
        outline.expand_rect_pen_strokes();
        gbr_dcode* aperture = table.apertures().find_or_add_outline(outline);
        flashes.push_back(flash_at(aperture, centre));
        for (const size_t l : copies[j]) {
            report_list_progress(flashes.size(), pads.size());
            flashes.push_back(flash_at(aperture, {centre.x + matches[l].offset.x, centre.y + matches[l].offset.y}));
        }
    }
    return flashes;
}

}  // namespace

bool gbr_layer::flatten_polarity() {
    std::vector<gbr_item*> items;
    collect_items(items);
    gbr_sublayer resolved("", dcode_table);
    switch (resolve_clear_items(items, dcode_table, resolved)) {
    case flatten_result::unchanged: return true;
    case flatten_result::failed: return false;
    case flatten_result::resolved: break;
    }
    sublayers.clear();
    add_sublayer(nullptr).add_items(resolved.items);
    return true;
}

bool gbr_layer::split_outline_into_pads(std::vector<Tbase_shapeEx>& pads) {
    reset_convert_marks();
    std::vector<gbr_item*> items;
    collect_items(items);
    return split_items_into_pads(items, pads);
}

bool gbr_layer::convert_pad_outlines_to_flashes(draw_handle o) {
    if (!dcode_table) return false;
    // Everything is worked out aside; the layer changes only at the end.
    std::vector<gbr_item*> items;
    collect_items(items);
    gbr_sublayer resolved("", dcode_table);
    const flatten_result flattened = resolve_clear_items(items, dcode_table, resolved);
    if (flattened == flatten_result::failed) return false;
    if (flattened == flatten_result::resolved) {
        items.clear();
        resolved.collect_items(items);
    }
    reset_convert_marks();
    std::vector<Tbase_shapeEx> pads;
    if (!split_items_into_pads(items, pads)) return false;
    const item_list flashes = flashes_of_pads(pads, *dcode_table);

    sublayers.clear();
    gbr_sublayer& sub = add_sublayer(nullptr);
    if (app_mode.load() == app_mode_inspection)
        sub.add_items(flashes);
    else
        sub.add_items_drawn(o, flashes, colour, colour2);
    return true;
}

}  // namespace dova::boardcore

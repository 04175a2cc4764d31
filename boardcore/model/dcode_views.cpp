// Aperture views: the first layer's flashes grouped by aperture with a
// tool path per group.
#include "model/dcode_views.h"

#include <cmath>
#include <unordered_map>

#include "document/bindings/boardpaint_binding.h"
#include "model/gbr_dcode_table.h"

namespace dova::boardcore {

namespace {

// The start point lies this far left of and below the lowest flash [in].
constexpr double start_margin_in = 1.0;
constexpr geo_point start_unset{1e10, 1e10};
// The view colours come from the first entries of the palette.
constexpr uint32_t view_colour_mask = 7;

// "START" at the start point of the selected tool path.
constexpr double start_text_size = 0.2;
constexpr double start_text_spacing = 0.02;
constexpr uint32_t highlight_colour = 0xFFFFFFFF;

// Board coordinates are far from overflow: the plain root, not hypot's
// slower guarded one.
double distance(geo_point a, geo_point b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

double path_length(geo_point start, const std::vector<geo_point>& points) {
    if (points.empty()) return 0.0;
    double sum = distance(start, points.front()) + distance(points.back(), start);
    for (size_t i = 1; i < points.size(); ++i) sum += distance(points[i - 1], points[i]);
    return sum;
}

void draw_line(const boardpaint_table& t, boardpaint_api::draw_handle o, geo_point a, geo_point b) {
    shape_value line;
    line.set_track(0.0, 0.0, a, b, 0);
    t.drawObjLine(o, &line.entry());
}

}  // namespace

int32_t gbr_dcode_list::build_views(std::vector<dcode_view>& views, const std::function<uint32_t()>& next_colour) {
    views.assign(items_.size(), dcode_view{});
    for (size_t i = 0; i < items_.size(); ++i) {
        gbr_dcode& d = *items_[i];
        dcode_view& v = views[i];
        v.dcode = &d;
        v.number = d.number();
        v.pad_width = d.pad_width;
        v.colour = static_cast<int32_t>(next_colour());
        d.view = &v;
    }
    return static_cast<int32_t>(views.size());
}

int32_t build_dcode_views(dcode_view_set& set, std::span<const layer_ptr> layers, const dcode_view*& first,
                          const palette_source& colour_source) {
    set.views.clear();
    // The groups keep their storage from one build to the next: the views
    // are built again whenever the host asks for them.
    for (dcode_view_set::group& g : set.groups) {
        g.flashes.clear();
        g.points.clear();
    }
    set.selected = -1;
    set.start = start_unset;
    first = nullptr;
    if (layers.empty() || !layers.front() || !layers.front()->dcode_table) return 0;
    const gbr_layer& layer = *layers.front();

    layer.dcode_table->apertures().build_views(
        set.views, [&] { return layer_palette[colour_source() & view_colour_mask]; });
    set.groups.resize(set.views.size());
    // Which aperture got which record is this build's own knowledge: an
    // aperture's view pointer may still name a record of an earlier build.
    std::unordered_map<const void*, size_t> record_of;
    record_of.reserve(set.views.size());
    for (size_t i = 0; i < set.views.size(); ++i) record_of.emplace(set.views[i].dcode, i);

    // The flashes of the sub-layers in order (as collect_flashes lists
    // them), each read once: boards hold millions.
    for (const std::unique_ptr<gbr_sublayer>& sub : layer.sublayers)
        for (const item_ptr& item : sub->items) {
            if (item->kind() != item_kind_flash || !item->dcode) continue;
            const geo_point p = item->ref_point();
            const auto it = record_of.find(item->dcode);
            if (it != record_of.end()) {
                set.groups[it->second].flashes.push_back(item.get());
                set.groups[it->second].points.push_back(p);
            }
            set.start.x = std::min(set.start.x, p.x);
            set.start.y = std::min(set.start.y, p.y);
        }
    set.start = {set.start.x - start_margin_in, set.start.y - start_margin_in};

    for (size_t i = 0; i < set.views.size(); ++i) {
        const dcode_view_set::group& g = set.groups[i];
        dcode_view& v = set.views[i];
        v.flash_count = static_cast<int32_t>(g.flashes.size());
        v.path_length = path_length(set.start, g.points);
        v.flashes = g.flashes.empty() ? nullptr : g.flashes.data();
        v.points = g.points.empty() ? nullptr : g.points.data();
        v.first_point = v.points;
    }
    first = set.views.empty() ? nullptr : set.views.data();
    return static_cast<int32_t>(set.views.size());
}

void draw_dcode_views(const dcode_view_set& set, boardpaint_api::draw_handle o) {
    const boardpaint_table& t = boardpaint_entries();
    if (!t.setC) return;
    for (size_t i = 0; i < set.views.size() && i < set.groups.size(); ++i) {
        const uint32_t colour = static_cast<uint32_t>(set.views[i].colour);
        t.setC(o, colour);
        for (void* f : set.groups[i].flashes) static_cast<gbr_item*>(f)->draw(o, colour, colour);
    }
    if (set.selected < 0 || static_cast<size_t>(set.selected) >= set.groups.size() || !t.drawObjLine ||
        !t.drawObjText)
        return;
    const std::vector<geo_point>& points = set.groups[static_cast<size_t>(set.selected)].points;
    if (points.empty()) return;
    t.setC(o, highlight_colour);
    for (size_t i = 1; i < points.size(); ++i) draw_line(t, o, points[i - 1], points[i]);
    draw_line(t, o, points.front(), set.start);
    draw_line(t, o, points.back(), set.start);
    text_record r;
    r.height = start_text_size;
    r.char_width = start_text_size;
    r.gap = start_text_spacing;
    r.size4 = start_text_spacing;
    r.x = set.start.x;
    r.y = set.start.y;
    r.text = "START";
    r.style = 1;
    t.drawObjText(o, &r);
}

}  // namespace dova::boardcore

// The document's edit codes on one layer: the selection moved to another
// layer, turned into outline lines or filled polygons, closed zero-width
// outlines filled, and a vertex deleted at a point. The edits given an edit
// step record exactly what undo needs: the very items taken out (op 1) and
// the new ones (op 2).
#include <cmath>
#include <limits>
#include <type_traits>

#include "document/history/edit_change.h"
#include "geometry/polygon_operations.h"
#include "geometry/shape_list.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_layer.h"
#include "model/item_shapes.h"
#include "model/shape_traces.h"
#include "model/sublayer_edit_p.h"

namespace dova::boardcore {

// The history names the model's item lists without including the model.
static_assert(std::is_same_v<edit_item_list, item_list>, "the history's item lists are the model's");

namespace {

// Which conversion the selection's outline takes.
enum class outline_conversion { outline_lines, regions };

void record(edit_step& step, const std::shared_ptr<gbr_layer>& layer, int32_t op, const item_list& items) {
    step.changes.push_back(op == edit_op_taken_out ? edit_change::taken_out(layer, items)
                                                   : edit_change::added(layer, items));
}

int32_t tag_at(const Tbase_shapeEx& list, int32_t i) {
    const std::vector<int32_t>& tags = list.tags();
    return static_cast<size_t>(i) < tags.size() ? tags[static_cast<size_t>(i)] : list.current_tag();
}

// A point well inside the shape: the start of a stroke's centre line, else
// its first outline point.
bool inner_point(const shape_value& s, geo_point& out) {
    std::vector<geo_point> points;
    s.get_path_points(points);
    if (points.empty()) s.get_outline_points(points);
    if (points.empty()) return false;
    out = points.front();
    return true;
}

// The outer contour of the union that holds p: the smallest by area whose
// outline contains it (an island inside a hole lies inside the contour
// around the hole too); -1 when none does.
int32_t enclosing_outer(const Tbase_shapeEx& united, const std::vector<int32_t>& outers, geo_point p) {
    int32_t best = -1;
    double best_area = std::numeric_limits<double>::infinity();
    for (const int32_t k : outers) {
        const shape_value& s = united.at(k);
        const geo_rect b = s.get_bounds();
        if (p.x < b.x1 || p.x > b.x2 || p.y < b.y1 || p.y > b.y2 || !s.contains_point(p)) continue;
        const double area = s.get_area();
        if (area < best_area) {
            best_area = area;
            best = k;
        }
    }
    return best;
}

// The fill of code 1009 on the grown lines O. The union of O's bands splits
// into connected groups, one outer contour each; a group with holes
// encloses areas, and its holes, grown back out to the centre lines, become
// the filled polygons (into filled); the bands of a group without holes are
// the lines themselves (into open_lines, to be shrunk back). False when the
// union could not run.
bool split_enclosed_areas(const Tbase_shapeEx& grown, Tbase_shapeEx& filled, Tbase_shapeEx& open_lines) {
    const polygon_operations* ops = installed_polygon_operations();
    if (!ops) return false;
    // Every band takes part as material, whatever the line's polarity.
    Tbase_shapeEx united;
    united.set_current_tag(1);
    for (int32_t i = 0; i < grown.size(); ++i) united.add_shape(grown.at(i).clone());
    if (!ops->unite(united)) return false;

    std::vector<int32_t> outers;
    std::vector<int32_t> holes;
    for (int32_t k = 0; k < united.size(); ++k) {
        if (!united.at(k).has_payload()) continue;
        (tag_at(united, k) > 0 ? outers : holes).push_back(k);
    }
    std::vector<uint8_t> has_hole(static_cast<size_t>(united.size()), 0);
    filled.set_current_tag(1);
    for (const int32_t k : holes) {
        geo_point p;
        if (!inner_point(united.at(k), p)) continue;
        const int32_t outer = enclosing_outer(united, outers, p);
        if (outer >= 0) has_hole[static_cast<size_t>(outer)] = 1;
        filled.add_shape(united.at(k).clone());
    }
    open_lines.set_current_tag(1);
    for (int32_t i = 0; i < grown.size(); ++i) {
        geo_point p;
        const int32_t outer = inner_point(grown.at(i), p) ? enclosing_outer(united, outers, p) : -1;
        if (outer < 0 || !has_hole[static_cast<size_t>(outer)]) open_lines.add_shape(grown.at(i).clone());
    }
    return true;
}

}  // namespace

void gbr_layer::move_selected_to_layer(draw_handle o, gbr_layer& target) {
    item_list moved;
    for (const auto& sub : sublayers) sub->extract_selected(o, moved);
    if (moved.empty()) return;
    // Not the default name: the target's sub-layer is the one that takes
    // in moved items.
    if (target.sublayers.empty()) target.add_sublayer("");
    const uint32_t c = target.visible ? target.colour : erase_colour;
    const uint32_t c2 = target.visible ? target.colour2 : erase_colour;
    target.sublayers.front()->add_items_drawn(o, moved, c, c2);
}

namespace {

void convert_selected(gbr_layer& layer, gbr_layer::draw_handle o, edit_step& step, outline_conversion how) {
    item_list taken;
    for (const auto& sub : layer.sublayers) sub->extract_selected(o, taken);
    if (taken.empty()) return;
    const std::shared_ptr<gbr_layer> self = layer.weak_from_this().lock();
    record(step, self, edit_op_taken_out, taken);

    // items_to_shapes copies the shapes: converting them leaves the taken
    // items as they were, for undo.
    Tbase_shapeEx outline;
    items_to_shapes(std::span<const item_ptr>(taken), outline);
    outline.remove_empty();
    for (int32_t k = 0; k < outline.size(); ++k) {
        shape_value& s = outline.at(k);
        if (how == outline_conversion::outline_lines) {
            if (s.type() >= SHAPE_RECT && s.type() <= SHAPE_ARC_POLYGON) s.to_outline_stroke(s.type() - SHAPE_RECT);
        } else {
            s.to_region();
        }
    }
    item_list made;
    take_shapes_as_traces(outline, made);
    layer.first_sublayer().add_items(made);
    record(step, self, edit_op_added, made);
}

}  // namespace

void gbr_layer::convert_selected_to_outline_lines(draw_handle o, edit_step& step) {
    convert_selected(*this, o, step, outline_conversion::outline_lines);
}

void gbr_layer::convert_selected_to_polygons(draw_handle o, edit_step& step) {
    convert_selected(*this, o, step, outline_conversion::regions);
}

int32_t gbr_layer::grow_merge_shrink_selected(edit_step& step, double d) {
    if (!(std::isfinite(d) && d > 0.0)) return 0;
    // The lines that would be taken, each once, in the order the
    // extraction takes them; the fill is computed before anything leaves,
    // so a union that cannot run leaves the layer as it was.
    item_list lines;
    for (const auto& sub : sublayers) {
        const int32_t ranked = rank_selection(*sub);
        for (const item_ptr& item : ranked_items(*sub, ranked))
            if (has_zero_width_stroke(*item)) lines.push_back(item);
    }
    if (lines.empty()) {
        clear_selection();
        return 0;
    }
    Tbase_shapeEx grown;
    items_to_shapes(std::span<const item_ptr>(lines), grown);
    grown.remove_empty();
    grown.grow_all(d);
    Tbase_shapeEx filled;
    Tbase_shapeEx open_lines;
    if (!split_enclosed_areas(grown, filled, open_lines)) return 0;
    // Each enclosed area out to the centre lines around it; the open lines
    // back to zero width.
    filled.grow_all(d);
    open_lines.shrink_all(d);

    item_list taken;
    for (const auto& sub : sublayers) sub->extract_zero_width_selected(taken);
    const std::shared_ptr<gbr_layer> self = weak_from_this().lock();
    record(step, self, edit_op_taken_out, taken);
    item_list made;
    take_shapes_as_traces(filled, made);
    take_shapes_as_traces(open_lines, made);
    first_sublayer().add_items(made);
    record(step, self, edit_op_added, made);
    return static_cast<int32_t>(made.size());
}

void gbr_layer::rebuild_traces_at_point(draw_handle o, geo_point p, double tolerance, item_list& removed,
                                        item_list& added) {
    for (const auto& sub : sublayers) {
        sub->selected.clear();
        for (const item_ptr& item : sub->items) {
            if (item->kind() != item_kind_trace) continue;
            item_ptr rebuilt = gbr_item_trace::from_delete_vertex(static_cast<const gbr_item_trace&>(*item), p,
                                                                  tolerance);
            if (!rebuilt) continue;
            sub->selected.push_back(item.get());
            sub->extract_selected(o, removed);
            added.push_back(rebuilt);
            sub->add_items(std::span<const item_ptr>(&rebuilt, 1));
            break;
        }
        if (o)
            for (const item_ptr& item : added) item->draw(o, colour, colour2);
        if (!removed.empty()) return;
    }
}

}  // namespace dova::boardcore

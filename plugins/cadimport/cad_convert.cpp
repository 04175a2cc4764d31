#include "cad_convert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <type_traits>

#include "cad_convert_p.h"
#include "cad_curves.h"
#include "cad_dashes.h"

namespace dova::cad {

namespace {

constexpr double turned_over_z = 1e-5;  // a z scale this close to -1 turns the block over
// An extrusion whose x and y are both below this lies along z: its plane's
// x axis is the drawing's x, or the drawing's -x when seen from below.
constexpr double along_z_limit = 1.0 / 64.0;

// Whether the entity's own plane is the drawing seen from below, so that
// its x runs along the drawing's -x (every DXF reader places it so).
bool seen_from_below(const dxf::dxf_point& extrusion) {
    return extrusion.z < 0.0 && std::abs(extrusion.x) < along_z_limit && std::abs(extrusion.y) < along_z_limit;
}

// The entity kinds whose coordinates lie in their own plane, and that
// draw through the transform stack.
template <class T>
constexpr bool in_own_plane = std::is_same_v<T, dxf::dxf_arc> || std::is_same_v<T, dxf::dxf_circle> ||
                              std::is_same_v<T, dxf::dxf_lwpolyline> || std::is_same_v<T, dxf::dxf_text> ||
                              std::is_same_v<T, dxf::dxf_insert> || std::is_same_v<T, dxf::dxf_hatch>;

// Mirrors in x everything converted while it lives, as the innermost
// placement: an entity drawn in a plane seen from below.
class plane_seen_from_below {
public:
    plane_seen_from_below(cad_transform_stack& stack, bool active) : stack_(active ? &stack : nullptr) {
        if (stack_) stack_->push({0.0, 0.0, 0.0, -1.0, 1.0});
    }
    ~plane_seen_from_below() {
        if (stack_) stack_->pop();
    }
    plane_seen_from_below(const plane_seen_from_below&) = delete;
    plane_seen_from_below& operator=(const plane_seen_from_below&) = delete;

private:
    cad_transform_stack* stack_;
};

void trace_line(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// The block's entities once per array cell. The pushed record maps a point p
// of the block to insertion + R(S·(p − base)) + R(column and row offset):
// the base point is subtracted and the array turns with the insert.
void expand_insert(cad_pass& pass, void* layer, const dxf::dxf_insert& e, const dx_ifaceBlock& block) {
    transform_record record{e.insertion.x, e.insertion.y, e.rotation, e.scale_x, e.scale_y};
    const geo_point base =
        turn_by_record(record, {e.scale_x * block.block.base.x, e.scale_y * block.block.base.y});
    pass.expanding.push_back(&block);
    pass.inherited.push_back({std::string(pass.drawing.entity_layer(e, pass.around())),
                              pass.drawing.line_type_of(e, pass.around())});
    pass.stack.push(record);
    for (int32_t c = 0; c < e.columns && !pass.stopped; ++c) {
        for (int32_t r = 0; r < e.rows; ++r) {
            if (!pass.charge()) break;
            const geo_point offset = turn_by_record(record, {c * e.column_spacing, r * e.row_spacing});
            pass.stack.top().x = e.insertion.x + offset.x - base.x;
            pass.stack.top().y = e.insertion.y + offset.y - base.y;
            convert_block(pass, block, layer);
        }
    }
    pass.stack.pop();
    pass.inherited.pop_back();
    pass.expanding.pop_back();
}

void convert_insert(cad_pass& pass, void* layer, const dxf::dxf_insert& e) {
    const dx_ifaceBlock* block = pass.drawing.find_block(e.block);
    if (!block || std::abs(-1.0 - e.scale_z) < turned_over_z) return;
    // A block being expanded is not expanded again inside itself.
    if (std::find(pass.expanding.begin(), pass.expanding.end(), block) != pass.expanding.end()) return;
    if (pass.expanding.size() >= max_insert_depth) {
        if (!pass.depth_noted) trace_line("DXF: inserts nested deeper than 256 levels skipped\n");
        pass.depth_noted = true;
        return;
    }
    // The whole array is charged before its first cell is drawn: an array
    // the budget cannot take is refused at once, not after hours of work.
    if (!pass.points_fit(saturating_mul(insert_cells(e), pass.block_points.points(*block)))) return;
    expand_insert(pass, layer, e, *block);
}

// An entity holding more points than one may is skipped, noted once.
bool oversized(cad_pass& pass, const dxf::dxf_entity& entity) {
    const uint64_t points = entity_points(entity);
    if (points <= max_entity_points) return false;
    if (pass.oversized_noted.insert(&entity).second) {
        const std::string_view kind = dxf::entity_kind(entity);
        std::printf("DXF: a %.*s of %llu points skipped: one entity may hold at most %llu\n",
                    static_cast<int>(kind.size()), kind.data(), static_cast<unsigned long long>(points),
                    static_cast<unsigned long long>(max_entity_points));
        std::fflush(stdout);
    }
    return true;
}

}  // namespace

bool cad_pass::charge() {
    if (stopped) return false;
    if (++sent <= limit) return true;
    stopped = true;
    std::printf("DXF: emission stopped after %llu entities\n", static_cast<unsigned long long>(limit));
    std::fflush(stdout);
    return false;
}

bool cad_pass::points_fit(uint64_t count) {
    if (stopped) return false;
    if (saturating_add(points_sent, count) <= point_limit) return true;
    stopped = true;
    std::printf("DXF: reading stopped: the drawing would hand more than %llu points to the board\n",
                static_cast<unsigned long long>(point_limit));
    std::fflush(stdout);
    return false;
}

bool cad_pass::charge_points(uint64_t count) {
    if (!points_fit(count)) return false;
    points_sent += count;
    return true;
}

int32_t width0_dcode(cad_pass& pass, void* layer) {
    return round_aperture_for_width(pass.cache, pass.stack, pass.host, layer, 0.0);
}

void send_arc_trace(cad_pass& pass, void* layer, int32_t dcode, std::vector<arc_vertex>& records) {
    const auto count = static_cast<int32_t>(records.size());
    if (!pass.charge_points(records.size())) return;
    if (pass.host.add_arc_trace)
        pass.host.add_arc_trace(layer, ignored_int, dcode, dark, records.data(), count);
    else
        default_arc_trace(pass.host.add_trace, layer, ignored_int, dcode, dark, records.data(), count);
}

std::vector<double> host_dash_pattern(const cad_pass& pass, const dxf::dxf_entity_common& e) {
    const std::vector<double>& pattern = pass.drawing.dash_pattern(e, pass.around());
    if (pattern.empty()) return {};
    const dxf::dxf_header_variable* ltscale = pass.drawing.header.find("$LTSCALE");
    const double drawing_scale = ltscale && ltscale->real > 0 ? ltscale->real : 1.0;
    const double k = std::fabs(pass.stack.transform_length(1.0)) * drawing_scale * e.line_type_scale;
    if (!(k > 0) || !std::isfinite(k)) return {};
    std::vector<double> scaled(pattern);
    for (double& d : scaled) d *= k;
    return scaled;
}

bool send_dashes(cad_pass& pass, void* layer, int32_t dcode, const std::vector<double>& pattern,
                 const std::vector<geo_point>& path) {
    if (pattern.empty() || path.size() < 2) return false;
    std::optional<std::vector<std::vector<geo_point>>> pieces = dash_path(path, pattern);
    if (!pieces) return false;
    if (!pass.host.add_trace) return true;
    uint64_t points = 0;
    for (const std::vector<geo_point>& piece : *pieces) points += piece.size();
    if (!pass.charge_points(points)) return true;
    for (std::vector<geo_point>& piece : *pieces)
        pass.host.add_trace(layer, ignored_int, dcode, dark, piece.data(), static_cast<int32_t>(piece.size()));
    return true;
}

void* entity_layer(cad_pass& pass, void* passed, const dxf::dxf_entity_common& entity) {
    // Inside a block, an entity of layer "0" (or of none) draws on the insert's layer.
    if (passed && (entity.layer.empty() || std::string_view(entity.layer.c_str()) == "0")) return passed;
    return pass.drawing.host_layer_for(entity.layer, pass.host.open_layer);
}

void convert_entity(cad_pass& pass, void* passed, const dxf::dxf_entity& entity) {
    if (!pass.charge()) return;
    // An insert of a block the drawing lacks is dropped before its layer is looked at.
    if (const auto* insert = std::get_if<dxf::dxf_insert>(&entity))
        if (!pass.drawing.find_block(insert->block)) return;
    if (oversized(pass, entity)) return;
    void* layer = entity_layer(pass, passed, dxf::entity_common(entity));
    if (!layer) return;
    std::visit(
        [&](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            bool below = false;
            if constexpr (in_own_plane<T>) below = seen_from_below(e.extrusion);
            const plane_seen_from_below plane(pass.stack, below);
            if constexpr (std::is_same_v<T, dxf::dxf_line>) convert_line(pass, layer, e);
            else if constexpr (std::is_same_v<T, dxf::dxf_circle>) convert_circle(pass, layer, e);
            else if constexpr (std::is_same_v<T, dxf::dxf_arc>) convert_arc(pass, layer, e);
            else if constexpr (std::is_same_v<T, dxf::dxf_ellipse>) convert_ellipse(pass, layer, e);
            else if constexpr (std::is_same_v<T, dxf::dxf_lwpolyline>) convert_lwpolyline(pass, layer, e);
            else if constexpr (std::is_same_v<T, dxf::dxf_polyline>) convert_polyline(pass, layer, e);
            else if constexpr (std::is_same_v<T, dxf::dxf_solid>) convert_solid(pass, layer, e);
            else if constexpr (std::is_same_v<T, dxf::dxf_spline>) convert_spline(pass, layer, e);
            else if constexpr (std::is_same_v<T, dxf::dxf_text>) convert_text(pass, layer, e);
            else if constexpr (std::is_same_v<T, dxf::dxf_mtext>) convert_mtext(pass, layer, e);
            else if constexpr (std::is_same_v<T, dxf::dxf_insert>) convert_insert(pass, layer, e);
            else if constexpr (std::is_same_v<T, dxf::dxf_hatch>) convert_hatch(pass, layer, e);
            // Dimensions, leaders, points, rays, images, TRACE, 3DFACE
            // and the rest draw nothing.
        },
        entity);
}

void convert_block(cad_pass& pass, const dx_ifaceBlock& block, void* layer) {
    for (const dxf::dxf_entity& e : block.entities) {
        if (pass.stopped) return;
        convert_entity(pass, layer, e);
    }
}

bool convert_model_space(cad_pass& pass) {
    for (const dxf::dxf_entity& e : pass.drawing.model_space().entities) {
        if (pass.stopped) break;
        convert_entity(pass, nullptr, e);
    }
    return !pass.stopped;
}

}  // namespace dova::cad

// DXF output. Two variants, chosen by the visible layers: with anything past
// the two pad layers visible, the merged export, where polycalc resolves
// every layer into rounds (INSERTs of circle blocks, each with its filled
// disc), strokes (wide POLYLINEs) and polygons (SOLIDs); otherwise the layer-by-layer export of
// the pad layers, every primitive one zero-width outline with bulges.
#include "output/writers/dxf_writer.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <set>

#include "document/bindings/polycalc_binding.h"
#include "document/reading/host_progress.h"
#include "document/work/pcb_work.h"
#include "fs/fs.h"
#include "output/calc_list_handle.h"
#include "output/calc_primitive.h"
#include "output/calc_shape_adders.h"
#include "output/writers/dxf_solids.h"

namespace dova::boardcore {

namespace {

// Layers before this position of the layer list are the pad layers.
constexpr size_t first_merged_layer = 2;
// Shorter sides count as no board [in].
constexpr double min_board_side = 1e-6;
// Round diameters closer than this share a block [in].
constexpr double same_diameter_in = 3e-6;
// Arc elements of at most this diameter [in] or sweep [degrees] are points.
constexpr double min_arc_diameter_in = 1e-5;
constexpr double min_arc_sweep_deg = 0.5;
// Lines narrower than this are written as hairlines [in].
constexpr double min_outline_width_in = 1e-5;
// Polygon points go onto the 1e-4 inch grid, in 1e-6 inch units.
constexpr double grid_steps_per_inch = 1e4;
constexpr int32_t units_per_grid_step = 100;
constexpr double max_grid_inch = 2.1e5 / grid_steps_per_inch;  // keeps the units in 32 bits
// The export's progress: the merged drawing's layers are gathered up to
// gathered_percent; the drawing is made up to written_percent, the file
// written in the rest.
constexpr int32_t gathered_percent = 60;
constexpr int32_t written_percent = 90;

double radians(double deg) { return deg * std::numbers::pi / 180.0; }

// The drawing's text, every line ended CR LF.
class dxf_text {
public:
    explicit dxf_text(double scale) : scale_(scale) {}
    void line(std::string_view s) {
        text_ += s;
        text_ += "\r\n";
    }
    void pair(int code, std::string_view value) {
        char c[8];
        std::snprintf(c, sizeof c, "%3d", code);
        line(c);
        line(value);
    }
    void length(int code, double inch) { number(code, inch * scale_); }
    void number(int code, double v) {
        char t[64];
        std::snprintf(t, sizeof t, "%.6f", v);
        pair(code, t);
    }
    void integer(int code, long long v) { pair(code, std::to_string(v)); }
    void zero(int code) { pair(code, "0.0000"); }
    std::string& text() { return text_; }
    double scale() const { return scale_; }

private:
    std::string text_;
    double scale_;
};

void write_header(dxf_text& t, const geo_rect& box, const std::vector<std::string>& names) {
    t.pair(0, "SECTION");
    t.pair(2, "HEADER");
    t.pair(9, "$ACADVER");
    t.pair(1, "AC1009");
    t.pair(9, "$DWGCODEPAGE");
    t.pair(3, "ANSI_936");
    t.pair(9, "$EXTMIN");
    t.length(10, box.x1);
    t.length(20, box.y1);
    t.zero(30);
    t.pair(9, "$EXTMAX");
    t.length(10, box.x2);
    t.length(20, box.y2);
    t.zero(30);
    t.pair(0, "ENDSEC");
    t.pair(0, "SECTION");
    t.pair(2, "TABLES");
    t.pair(0, "TABLE");
    t.pair(2, "LTYPE");
    t.pair(70, "3");
    for (const char* name : {"BYBLOCK", "BYLAYER", "CONTINUOUS"}) {
        t.pair(0, "LTYPE");
        t.pair(2, name);
        t.pair(70, "0");
        t.pair(3, std::string_view(name) == "CONTINUOUS" ? "Solid line" : "");
        t.pair(72, "65");
        t.pair(73, "0");
        t.zero(40);
    }
    t.pair(0, "ENDTAB");
    t.pair(0, "TABLE");
    t.pair(2, "LAYER");
    t.integer(70, static_cast<long long>(names.size()));
    t.pair(0, "LAYER");
    t.pair(2, "0");
    t.pair(70, "0");
    t.pair(62, "7");
    t.pair(6, "CONTINUOUS");
    for (size_t k = 0; k < names.size(); ++k) {
        t.pair(0, "LAYER");
        t.pair(2, names[k]);
        t.pair(70, "0");
        t.integer(62, dxf_layer_colour(k));
        t.pair(6, "CONTINUOUS");
    }
    t.pair(0, "ENDTAB");
    t.pair(0, "TABLE");
    t.pair(2, "STYLE");
    t.pair(70, "0");
    t.pair(0, "ENDTAB");
    t.pair(0, "ENDSEC");
}

// One polyline vertex; a bulge of 0 is left out.
struct dxf_vertex {
    geo_point p;
    double bulge = 0;
};

void write_polyline(dxf_text& t, std::string_view layer, double width, const std::vector<dxf_vertex>& vertices,
                    bool closed = false) {
    t.pair(0, "POLYLINE");
    t.pair(8, layer);
    t.pair(66, "1");
    t.zero(10);
    t.zero(20);
    t.zero(30);
    if (closed) t.pair(70, "1");
    t.length(40, width);
    t.length(41, width);
    for (const dxf_vertex& v : vertices) {
        t.pair(0, "VERTEX");
        t.pair(8, layer);
        t.length(10, v.p.x);
        t.length(20, v.p.y);
        t.zero(30);
        if (v.bulge != 0) t.number(42, v.bulge);
    }
    t.pair(0, "SEQEND");
}

const std::string& layer_of_tag(const std::vector<std::string>& names, int32_t tag) {
    const long long k = tag > 0 ? 2LL * tag - 2 : -2LL * tag - 1;
    return names[k >= 0 && static_cast<size_t>(k) < names.size() ? static_cast<size_t>(k) : 0];
}

bool polycalc_can_read() {
    if (bind_polycalc() != 0) return false;
    const polycalc_table& pc = polycalc();
    return pc.create && pc.destroy && pc.set_tag && pc.rewind && pc.read && pc.read_reduced;
}

// Every shape as its zero-growth outline primitives, under its own tag
// (dark when the tag list is short), reporting from to to percent; false
// once the host asked to stop.
bool add_outline(polycalc_api::list list, const Tbase_shapeEx& outline, int32_t from, int32_t to) {
    const polycalc_table& pc = polycalc();
    const std::vector<int32_t>& tags = outline.tags();
    const auto n = static_cast<size_t>(outline.size());
    for (int32_t i = 0; i < outline.size(); ++i) {
        if (!report_host_pass(static_cast<size_t>(i), n, from, to)) return false;
        pc.set_tag(list, static_cast<size_t>(i) < tags.size() ? tags[static_cast<size_t>(i)] : 1);
        add_grown_shape_to_calc(list, outline.at(i), 0.0);
    }
    return true;
}

bool to_grid(const geo_point& p, grid_point& out) {
    if (!(std::abs(p.x) < max_grid_inch && std::abs(p.y) < max_grid_inch)) return false;
    out = {static_cast<int32_t>(std::lround(p.x * grid_steps_per_inch)) * units_per_grid_step,
           static_cast<int32_t>(std::lround(p.y * grid_steps_per_inch)) * units_per_grid_step};
    return true;
}

struct round_record {
    geo_point centre;
    size_t block;
    int32_t tag;
};
struct line_record {
    geo_point a, b;
    double width;
    int32_t tag;
};
struct polygon_record {
    grid_contour points;
    int32_t tag;
};

// False when a polygon lies beyond the grid's reach or the host asked to
// stop. The layers are gathered in the first gathered_percent of the
// export's progress, the SOLIDs cut in the rest up to written_percent.
bool write_merged(dxf_text& t, std::vector<gbr_layer*>& draw, const std::vector<std::string>& names) {
    const polycalc_table& pc = polycalc();
    const calc_list_handle list(pc);
    if (!list.get()) return false;
    for (size_t j = 0; j < draw.size(); ++j) {
        const auto from = static_cast<int32_t>(gathered_percent * j / draw.size());
        const auto to = static_cast<int32_t>(gathered_percent * (j + 1) / draw.size());
        if (!report_host_progress_growing(from)) return false;
        Tbase_shapeEx outline;
        draw[j]->get_outline(outline);
        const int32_t layer_tag = static_cast<int32_t>(j + 1);
        const std::vector<int32_t>& tags = outline.tags();
        const auto n = static_cast<size_t>(outline.size());
        for (int32_t i = 0; i < outline.size(); ++i) {
            if (!report_host_pass(static_cast<size_t>(i), n, from, to)) return false;
            const bool dark = static_cast<size_t>(i) >= tags.size() || tags[static_cast<size_t>(i)] > 0;
            pc.set_tag(list.get(), dark ? layer_tag : -layer_tag);
            add_shape_to_calc_for_drawing(list.get(), outline.at(i));
        }
    }
    std::vector<double> diameters;
    std::vector<round_record> rounds;
    std::vector<line_record> lines;
    std::vector<polygon_record> polygons;
    pc.rewind(list.get());
    for (calc_primitive prim; read_calc_primitive(pc.read_reduced, list.get(), prim);) {
        const auto& [kind, a, b, va, vb, tag, count, data] = prim;
        if (kind == polycalc_api::read_round) {
            rounds.push_back({a, dxf_find_or_add_diameter(diameters, va), tag});
        } else if (kind == polycalc_api::read_line) {
            lines.push_back({a, b, va, tag});
        } else if (kind == polycalc_api::read_rect) {
            polygon_record r{grid_contour(4), tag};
            if (!to_grid(a, r.points[0]) || !to_grid(b, r.points[2])) return false;
            r.points[1] = {r.points[0].x, r.points[2].y};
            r.points[3] = {r.points[2].x, r.points[0].y};
            polygons.push_back(std::move(r));
        } else if (kind == polycalc_api::read_polygon && data && count > 2) {
            polygon_record r{grid_contour(static_cast<size_t>(count)), tag};
            const auto* points = static_cast<const geo_point*>(data);
            for (int32_t i = 0; i < count; ++i)
                if (!to_grid(points[i], r.points[static_cast<size_t>(i)])) return false;
            polygons.push_back(std::move(r));
        }
    }

    t.pair(0, "SECTION");
    t.pair(2, "BLOCKS");
    char block[32];
    for (size_t i = 0; i < diameters.size(); ++i) {
        std::snprintf(block, sizeof block, "ROUND_%zu", i + 1);
        t.pair(0, "BLOCK");
        t.pair(2, block);
        t.pair(3, block);
        t.pair(70, "64");
        t.zero(10);
        t.zero(20);
        t.zero(30);
        t.pair(0, "CIRCLE");
        t.pair(8, "0");
        t.zero(10);
        t.zero(20);
        t.zero(30);
        t.length(40, diameters[i] * 0.5);
        t.pair(0, "ENDBLK");
    }
    t.pair(0, "ENDSEC");
    t.pair(0, "SECTION");
    t.pair(2, "ENTITIES");
    for (const round_record& r : rounds) {
        std::snprintf(block, sizeof block, "ROUND_%zu", r.block + 1);
        const std::string& layer = layer_of_tag(names, r.tag);
        t.pair(0, "INSERT");
        t.pair(2, block);
        t.pair(8, layer);
        t.length(10, r.centre.x);
        t.length(20, r.centre.y);
        t.zero(30);
        t.pair(41, "1.0000");
        t.pair(42, "1.0000");
        t.pair(50, "0.0000");
        // A CIRCLE is an outline to every reader: the round's copper is the
        // disc, a closed polyline of two half circles at half the radius,
        // as wide as the radius.
        const double q = diameters[r.block] / 4;
        const geo_point c = r.centre;
        write_polyline(t, layer, 2 * q, {{{c.x - q, c.y}, 1.0}, {{c.x + q, c.y}, 1.0}}, true);
    }
    for (const line_record& l : lines) write_polyline(t, layer_of_tag(names, l.tag), l.width, {{l.a}, {l.b}});
    if (!report_host_progress_growing(gathered_percent)) return false;
    for (size_t k = 0; k < polygons.size(); ++k) {
        if (!report_host_pass(k, polygons.size(), gathered_percent, written_percent)) return false;
        polygon_record& p = polygons[k];
        const dxf_solid_cut cut = dxf_polygon_solids(std::move(p.points));
        // The trace the slab walk has always left for a polygon it had to
        // hand to the triangles.
        if (cut.few_heights) std::fputs("error of polygon\r\n", stdout);
        for (const dxf_solid& s : cut.solids) dxf_solid_record(t.text(), s, layer_of_tag(names, p.tag), t.scale());
    }
    return true;
}

geo_point on_circle(const arc_vertex& v, double deg) {
    return {v.x + v.diameter / 2 * std::cos(radians(deg)), v.y + v.diameter / 2 * std::sin(radians(deg))};
}

bool is_arc(const arc_vertex& v) {
    return v.diameter > min_arc_diameter_in && std::abs(v.end_angle - v.start_angle) > min_arc_sweep_deg;
}

// The vertices of an arc path: an arc element its start with the bulge and
// its end, a short arc its start on the circle, any other element its point.
std::vector<dxf_vertex> arc_path_vertices(std::span<const arc_vertex> path, bool closed) {
    std::vector<dxf_vertex> out;
    for (const arc_vertex& v : path) {
        if (is_arc(v)) {
            out.push_back({on_circle(v, v.start_angle), dxf_bulge(v.start_angle, v.end_angle)});
            out.push_back({on_circle(v, v.end_angle)});
        } else if (v.diameter > min_arc_diameter_in) {
            out.push_back({on_circle(v, v.start_angle)});
        } else {
            out.push_back({{v.x, v.y}});
        }
    }
    if (closed && !out.empty()) out.push_back({out.front().p});
    return out;
}

// False once the host asked to stop (the layer's outline is gathered in
// from to to percent of the export).
bool write_layer_outlines(dxf_text& t, const Tbase_shapeEx& outline, const std::string& dark,
                          const std::string& clear, int32_t from, int32_t to) {
    const polycalc_table& pc = polycalc();
    const calc_list_handle list(pc);
    if (!list.get()) return true;
    if (!add_outline(list.get(), outline, from, to)) return false;
    pc.rewind(list.get());
    for (calc_primitive prim; read_calc_primitive(pc.read, list.get(), prim);) {
        const auto& [kind, a, b, va, vb, tag, count, data] = prim;
        const std::string& layer = tag < 0 ? clear : dark;
        switch (kind) {
        case polycalc_api::read_round: {
            const double r = va / 2;
            const geo_point left{a.x - r, a.y}, right{a.x + r, a.y};
            write_polyline(t, layer, 0, {{left, 1.0}, {right}, {right, 1.0}, {left}});
            break;
        }
        case polycalc_api::read_polygon: {
            if (!data || count < 3) break;
            std::vector<dxf_vertex> v;
            const auto* p = static_cast<const geo_point*>(data);
            for (int32_t i = 0; i < count; ++i) v.push_back({p[i]});
            v.push_back({p[0]});
            write_polyline(t, layer, 0, v);
            break;
        }
        case polycalc_api::read_line: {
            if (va < min_outline_width_in) {
                write_polyline(t, layer, va, {{a}, {b}});
                break;
            }
            const double angle = std::atan2(b.y - a.y, b.x - a.x) + std::numbers::pi / 2, r = va / 2;
            const geo_point u{r * std::cos(angle), r * std::sin(angle)};
            const geo_point pa{a.x + u.x, a.y + u.y}, pb{a.x - u.x, a.y - u.y}, pc2{b.x - u.x, b.y - u.y},
                pd{b.x + u.x, b.y + u.y};
            write_polyline(t, layer, 0, {{pa, 1.0}, {pb}, {pb}, {pc2}, {pc2, 1.0}, {pd}, {pd}, {pa}});
            break;
        }
        case polycalc_api::read_rect:
            write_polyline(t, layer, 0, {{a}, {{a.x, b.y}}, {b}, {{b.x, a.y}}, {a}});
            break;
        case polycalc_api::read_arc_polygon:
            if (data && count > 0)
                write_polyline(t, layer, 0,
                               arc_path_vertices({static_cast<const arc_vertex*>(data), static_cast<size_t>(count)},
                                                 true));
            break;
        case polycalc_api::read_arc_polyline:
            if (data && count > 0) {
                const std::span path(static_cast<const arc_vertex*>(data), static_cast<size_t>(count));
                write_polyline(t, layer, path[0].width, arc_path_vertices(path, false));
            }
            break;
        case polycalc_api::read_arc:
            if (data) {
                const arc_vertex& arc = *static_cast<const arc_vertex*>(data);
                write_polyline(t, layer, arc.width, arc_path_vertices({&arc, 1}, false));
            }
            break;
        default:
            break;
        }
    }
    return true;
}

std::string cleaned_name(std::string name, bool merged) {
    static constexpr std::string_view refused = "<>/\\\":;?*|=`";
    for (char& c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || refused.find(c) != std::string_view::npos || (merged && c == '.')) c = '_';
    }
    return name;
}

}  // namespace

std::vector<std::string> dxf_layer_names(const std::vector<std::string>& board_names, bool merged) {
    std::vector<std::string> out;
    std::set<std::string> used{"0"};
    const auto take = [&](std::string name) {
        std::string unique = name;
        for (int n = 2; used.count(unique); ++n) unique = name + "_" + std::to_string(n);
        used.insert(unique);
        out.push_back(std::move(unique));
    };
    for (size_t i = 0; i < board_names.size(); ++i) {
        std::string dark = cleaned_name(board_names[i], merged);
        if (dark.empty()) dark = "L" + std::to_string(i + 1);
        take(dark);
        take(cleaned_name(board_names[i] + "_N", merged));
    }
    return out;
}

int32_t dxf_layer_colour(size_t k) { return static_cast<int32_t>(k % 7) + 1; }

double dxf_bulge(double start_deg, double end_deg) {
    if (start_deg < end_deg) return std::tan(radians(end_deg - start_deg) / 4);
    return -std::tan(radians(start_deg - end_deg) / 4);
}

size_t dxf_find_or_add_diameter(std::vector<double>& diameters, double diameter) {
    for (size_t i = 0; i < diameters.size(); ++i)
        if (std::abs(diameters[i] - diameter) < same_diameter_in) return i;
    diameters.push_back(diameter);
    return diameters.size() - 1;
}

int32_t pcb_work::write_dxf(double scale, const char* path) {
    if (!path || !std::isfinite(scale) || scale <= 0) return 0;
    const geo_rect box = get_visible_extents();
    const double w = box.x2 - box.x1, h = box.y2 - box.y1;
    if (!(w >= min_board_side && h >= min_board_side) || !std::isfinite(w) || !std::isfinite(h)) return 0;
    if (!polycalc_can_read()) return 0;
    bool merged = false;
    for (size_t i = first_merged_layer; i < layers.size(); ++i) merged = merged || layers[i]->visible;

    dxf_text t(scale);
    std::vector<std::string> board_names;
    if (merged) {
        std::vector<gbr_layer*> draw;
        list_layers_for_draw(draw);
        for (const gbr_layer* l : draw) board_names.push_back(l->name);
        const std::vector<std::string> names = dxf_layer_names(board_names, true);
        write_header(t, box, names);
        if (!write_merged(t, draw, names)) return 0;
    } else {
        std::vector<gbr_layer*> shown;
        for (const layer_ptr& l : layers)
            if (l->visible) shown.push_back(l.get());
        for (const gbr_layer* l : shown) board_names.push_back(l->name);
        const std::vector<std::string> names = dxf_layer_names(board_names, false);
        write_header(t, box, names);
        t.pair(0, "SECTION");
        t.pair(2, "BLOCKS");
        t.pair(0, "ENDSEC");
        t.pair(0, "SECTION");
        t.pair(2, "ENTITIES");
        for (size_t k = 0; k < shown.size(); ++k) {
            const auto from = static_cast<int32_t>(written_percent * k / shown.size());
            const auto to = static_cast<int32_t>(written_percent * (k + 1) / shown.size());
            if (!report_host_progress_growing(from)) return 0;
            Tbase_shapeEx outline;
            shown[k]->get_outline(outline);
            if (!write_layer_outlines(t, outline, names[2 * k], names[2 * k + 1], from, to)) return 0;
        }
    }
    t.pair(0, "ENDSEC");
    t.text() += "  0\r\nEOF";

    // The drawing is made in memory and replaces the file whole: a stop the
    // host answers up to the replace leaves an earlier file as it was.
    if (!report_host_progress_growing(written_percent)) return 0;
    platform::atomic_file file(platform::path_from_gbk(path));
    if (!file.ok()) return 0;
    const std::string& text = t.text();
    if (std::fwrite(text.data(), 1, text.size(), file.stream()) != text.size()) return 0;
    if (!report_host_progress_growing(100) || !file.commit()) return 0;
    return 1;
}

}  // namespace dova::boardcore

// CAM text output. Every layer is exported, visible or not; only the
// extents come from the visible ones. Layers with clear items get a second
// CAM layer "_ng" and a composite naming the pair.
#include "output/writers/cam_writer.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

#include "document/bindings/polycalc_binding.h"
#include "document/reading/host_progress.h"
#include "document/work/pcb_work.h"
#include "document/work/settings.h"
#include "fs/fs.h"
#include "geometry/stroke_outlines.h"

namespace dova::boardcore {

namespace {

// At this scale an int32 holds coordinates up to about 169 inches either way, or about 84.5 inches
// when cam_units doubles them.
constexpr double units_per_inch = 25.4e6 * 0.5;
constexpr double min_board_side = 1e-6;  // [in]
constexpr double same_width_in = 1e-6;
constexpr double short_line_in = 1e-8;   // a shorter two-point line is a pad
constexpr double open_polygon_in = 1e-6; // ends further apart get a closing point
constexpr int32_t first_aperture = 10;
constexpr std::uintmax_t max_template_bytes = 64u << 20;
constexpr int32_t points_per_line = 4;
// The share of the export's progress that gathering the layers stands for;
// the text and the file have the rest.
constexpr int32_t gathered_percent = 90;

// Positions count from 1, as the loop variable n in write_cam does. They are tied to the
// template's layout, so a line added to or removed from the template shifts every later
// replacement.
enum template_line : int32_t {
    line_database = 3,
    line_db_ext = 6,
    line_wnd_center = 12,
    line_wnd_ext = 13,
    line_composite_view = 77,
    line_layers = 506,
    line_from_to = 510,
    line_composites = 516,
    line_apertures = 531,
    line_after_apertures = 532,
    line_graphics = 538,
};

// The width a shape draws with: a circle's diameter, a round pen's width;
// rectangular pens and filled shapes 0.
double shape_width(const shape_value& s) {
    // A 0 returned here is a width like any other: write_cam gives it an entry in the width list,
    // and so an aperture of diameter 0.
    if (const auto* c = s.payload_as<shape_circle>()) return c->diameter;
    if (const auto* t = s.payload_as<shape_track>()) return t->rect_pen ? 0.0 : t->w;
    if (const auto* p = s.payload_as<shape_polyline>()) return p->rect_pen ? 0.0 : p->w;
    if (const auto* a = s.payload_as<shape_arc>()) return a->width;
    if (const auto* a = s.payload_as<shape_arc_polyline>()) return a->width;
    return 0.0;
}

// The index returned stays valid because entries are only appended. A width joins the first entry
// less than a millionth of an inch away: 0.0100005 shares the entry of 0.01, while 0.010002 gets
// its own.
size_t find_or_add_width(std::vector<double>& widths, double w) {
    for (size_t i = 0; i < widths.size(); ++i)
        if (std::abs(widths[i] - w) < same_width_in) return i;
    widths.push_back(w);
    return widths.size() - 1;
}

// The program folder's template is tried whenever the site's own cannot be read within the size
// limit, not just when it is absent. Nothing is returned when both reads fail.
std::optional<std::vector<std::string>> read_template() {
    std::string bytes;
    const std::filesystem::path site = platform::user_files_folder() / "userfiles" / "dfcam.cam";
    if (platform::read_file_bounded(site, max_template_bytes, bytes) != platform::bounded_read::ok &&
        platform::read_file_bounded(platform::path_from_gbk(program_dir) / "dfcam.cam", max_template_bytes, bytes) !=
            platform::bounded_read::ok)
        return std::nullopt;
    std::vector<std::string> lines;
    size_t at = 0;
    // A last line without a line break still counts, and a break at the very end adds no empty
    // line: "a\r\nb" and "a\r\nb\r\n" both give two lines. The numbering of the template depends
    // on this.
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        // The carriage return goes because cam_text::line puts its own CR LF after each line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        at = end + 1;
    }
    return lines;
}

// The shape is borrowed from write_cam's list of outlines, which must outlive this record and must
// not grow once the pointer is set.
struct cam_shape {
    const shape_value* shape;
    int32_t layer;  // 0-based CAM layer
    int32_t aperture_id;
};

class cam_text {
public:
    void line(std::string_view s) {
        text += s;
        text += "\r\n";
    }
    // snprintf cuts a record at 255 characters, so text without a length limit, such as layer and
    // file names, goes through line() instead.
    template <class... A> void format(const char* f, A... a) {
        char t[256];
        std::snprintf(t, sizeof t, f, a...);
        line(t);
    }
    // "LINE n" or "POLYGON n", four points a line, " 0" at the end.
    void points(const char* kind, const std::vector<geo_point>& p) {
        std::string s = std::string(kind) + " " + std::to_string(p.size());
        for (size_t i = 0; i < p.size(); ++i) {
            s += " " + std::to_string(cam_units(p[i].x)) + " " + std::to_string(cam_units(p[i].y));
            // The second condition keeps the closing " 0" on the last line of points: four points
            // stay on one line, while five break after the fourth and the next line begins with a
            // blank.
            if ((i + 1) % points_per_line == 0 && i + 1 < p.size()) {
                line(s);
                s.clear();
            }
        }
        line(s + " 0");
    }
    std::string text;
};

// write_graphics leaves out what this accepts and write_pads picks it up. Both must use the same
// test, or a tiny stroke would be written twice or lost.
bool is_short_line(const std::vector<geo_point>& p) {
    return p.size() == 2 && std::hypot(p[1].x - p[0].x, p[1].y - p[0].y) < short_line_in;
}

// The filled outlines of a shape: one per segment of a rectangular-pen
// polyline (its segments' outlines in one record would be one self-crossing
// polygon that a reader fills wrongly), else the shape's one outline.
std::vector<std::vector<geo_point>> filled_outlines(const shape_value& s) {
    std::vector<std::vector<geo_point>> out;
    if (const auto* l = s.payload_as<shape_polyline>(); l && l->rect_pen) {
        // A path of n points gives n - 1 outlines; a null point array or fewer than two points
        // gives none.
        for (int32_t i = 1; l->points && i < l->count; ++i) {
            geo_point sweep[6], a = l->points[i - 1], b = l->points[i];
            out.emplace_back(sweep, sweep + rect_pen_sweep_outline(sweep, a, b, l->w, l->h));
        }
        return out;
    }
    out.emplace_back();
    s.get_polygon_points(out.back());
    return out;
}

// Strokes come first and filled outlines second. The fill settings are written just once for each
// group, so mixing the two would leave strokes standing after FILL 1.
void write_graphics(cam_text& t, const std::vector<cam_shape>& shapes) {
    bool begun = false, first_line = true, first_polygon = true;
    // The section heading waits for the first record, so a board without strokes or outlines gets
    // neither heading nor end mark, just the blank line.
    const auto begin = [&] {
        if (!begun) t.line(""), t.line("*GRAPHIC");
        begun = true;
    };
    std::vector<geo_point> p;
    for (const cam_shape& s : shapes) {
        p.clear();
        s.shape->get_stroke_path(p);
        if (p.size() < 2 || is_short_line(p)) continue;
        begin();
        t.format("LAYER %d", s.layer);
        if (first_line) {
            t.line("WIDTH -1");
            t.format("APERID %d", s.aperture_id);
            t.line("FILL 0");
            t.line("GR_ID 0");
        } else {
            t.format("APERID %d", s.aperture_id);
        }
        first_line = false;
        t.points("LINE", p);
    }
    for (const cam_shape& s : shapes)
        for (std::vector<geo_point>& outline : filled_outlines(*s.shape)) {
            if (outline.size() < 2) continue;
            // An outline whose ends already meet within the tolerance is left alone, so its first
            // point is not doubled.
            if (std::hypot(outline.back().x - outline.front().x, outline.back().y - outline.front().y) > open_polygon_in)
                outline.push_back(outline.front());
            begin();
            t.format("LAYER %d", s.layer);
            if (first_polygon) {
                t.line("WIDTH 0");
                t.line("APERID -1");
                t.line("FILL 1");
            }
            first_polygon = false;
            t.points("POLYGON", outline);
        }
    if (begun) t.line("*END_GRAPHIC");
    t.line("");
}

// The rows are collected before anything is written because the heading carries their count. A
// circle is placed at its centre, any other shape at the first point of its short line.
void write_pads(cam_text& t, const std::vector<cam_shape>& shapes) {
    std::vector<std::string> pads;
    std::vector<geo_point> p;
    char row[128];
    for (const cam_shape& s : shapes) {
        geo_point at{};
        if (const auto* c = s.shape->payload_as<shape_circle>()) {
            at = {c->cx, c->cy};
        } else {
            p.clear();
            s.shape->get_stroke_path(p);
            if (!is_short_line(p)) continue;
            at = p[0];
        }
        std::snprintf(row, sizeof row, "%d %d %d %d 0 0", cam_units(at.x), cam_units(at.y), s.layer, s.aperture_id);
        pads.emplace_back(row);
    }
    t.format("*PADS1 %d", static_cast<int>(pads.size()));
    for (const std::string& r : pads) t.line(r);
}

}  // namespace

// Doubling comes before truncation, so an odd result is possible with twice. Half an inch gives
// 6350000, or 12700000 with twice.
int32_t cam_units(double inch, bool twice) {
    const double v = std::trunc(inch * units_per_inch * (twice ? 2.0 : 1.0));
    // Converting a double outside the int32 range is undefined, so such values become 0. NaN fails
    // the comparison and becomes 0 too.
    return std::abs(v) < 2147483647.0 ? static_cast<int32_t>(v) : 0;
}

// With 62 widths the numbers run to 71 and the order is 10 to 19, 70, 71, 20 to 69. The numbers
// moved forward are skipped at their own place, so each appears once. No widths give an empty
// list.
std::vector<int32_t> cam_aperture_order(size_t widths) {
    const int32_t last = first_aperture + static_cast<int32_t>(widths) - 1;
    std::vector<int32_t> order;
    const auto put = [&](int32_t n) {
        // With few widths the moved numbers do not exist: for 12 widths the last is 21, and 70 and
        // 71 are dropped here.
        if (n <= last) order.push_back(n);
    };
    for (int32_t n = first_aperture; n <= last; ++n) {
        if (n >= 70 && n <= 73) continue;
        if (n == 20) put(70), put(71);
        if (n == 30) put(72), put(73);
        put(n);
    }
    return order;
}

// This inverts cam_aperture_order. With 62 widths, entry 10 (number 20) gets position 12, because
// 70 and 71, entries 60 and 61, take positions 10 and 11.
std::vector<int32_t> cam_aperture_ids(size_t widths) {
    const std::vector<int32_t> order = cam_aperture_order(widths);
    std::vector<int32_t> ids(widths, 0);
    for (size_t pos = 0; pos < order.size(); ++pos)
        ids[static_cast<size_t>(order[pos] - first_aperture)] = static_cast<int32_t>(pos);
    return ids;
}

std::string cam_layer_name(std::string name) {
    // The cast matters where char is signed: bytes from 0x80 up, as in GBK names, would otherwise
    // compare as negative and turn into '_'.
    for (char& c : name)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) c = '_';
    return name;
}

// Works in two stages: the layers' shapes, names and widths are gathered first, then the template
// is walked and its numbered lines replaced. Returns 1 only when the file was saved; each refusal
// or stop by the host returns 0 before the save.
int32_t pcb_work::write_cam(const char* path) {
    if (!path) return 0;
    const geo_rect box = get_visible_extents();
    const double w = box.x2 - box.x1, h = box.y2 - box.y1;
    // Written as a negated "large enough" so that a NaN side is refused as well.
    if (!(w >= min_board_side && h >= min_board_side) || !std::isfinite(w) || !std::isfinite(h)) return 0;
    if (bind_polycalc() != 0) return 0;
    const std::optional<std::vector<std::string>> lines = read_template();
    if (!lines || lines->size() < static_cast<size_t>(cam_pads_line)) return 0;

    std::vector<std::string> names, composites;
    Tbase_shapeEx all;
    // shapes, width_of and the outlines in all run in parallel: index i means the same shape in
    // each, across all layers.
    std::vector<cam_shape> shapes;
    std::vector<double> widths;
    std::vector<size_t> width_of;
    int32_t clear_layers = 0;
    // The host sees the layers gathered and may stop the write until the
    // file is replaced, whole: a stop leaves an earlier file as it was.
    for (size_t k = 0; k < layers.size(); ++k) {
        // With three layers the shares are 0 to 30, 30 to 60 and 60 to 90.
        const auto share_from = static_cast<int32_t>(gathered_percent * k / layers.size());
        const auto share_to = static_cast<int32_t>(gathered_percent * (k + 1) / layers.size());
        if (!report_host_progress_growing(share_from)) return 0;
        const layer_ptr& l = layers[k];
        names.push_back(cam_layer_name(l->name));
        const int32_t dark = static_cast<int32_t>(names.size()) - 1;
        int32_t clear = -1;
        const int32_t from = all.size();
        l->get_outline(all);
        for (int32_t i = from; i < all.size(); ++i) {
            if (!report_host_pass(static_cast<size_t>(i - from), static_cast<size_t>(all.size() - from), share_from,
                                  share_to))
                return 0;
            // A shape without a tag counts as dark; a tag of zero or less makes it clear.
            const bool is_dark = static_cast<size_t>(i) >= all.tags().size() || all.tags()[static_cast<size_t>(i)] > 0;
            // The clear layer is created at the first clear shape, right after its dark one, so
            // CAM numbers can run ahead of the board's. If the first of two layers has clear
            // shapes, the names are 0 dark, 1 "_ng", 2 the second layer.
            if (!is_dark && clear < 0) {
                names.push_back(cam_layer_name(l->name + "_ng"));
                clear = static_cast<int32_t>(names.size()) - 1;
                char c[96];
                std::snprintf(c, sizeof c, "Composite %d CLEAR Composite_%d", clear_layers, clear_layers + 1);
                composites.emplace_back(c);
                std::snprintf(c, sizeof c, " %d DARK   %d CLEAR  ", dark, clear);
                composites.emplace_back(c);
                ++clear_layers;
            }
            // Pointer and aperture are filled in after the loop. The outline list is still
            // growing, and positions depend on the final number of widths: number 20 is at
            // position 10 with 60 widths but at 12 with 62.
            shapes.push_back({nullptr, is_dark ? dark : clear, 0});
            width_of.push_back(find_or_add_width(widths, shape_width(all.at(i))));
        }
    }
    const std::vector<int32_t> ids = cam_aperture_ids(widths.size());
    for (size_t i = 0; i < shapes.size(); ++i) {
        shapes[i].shape = &all.at(static_cast<int32_t>(i));
        shapes[i].aperture_id = ids[width_of[i]];
    }

    if (!report_host_progress_growing(gathered_percent)) return 0;
    std::string base(path);
    const size_t slash = base.find_last_of("/\\");
    if (slash != std::string::npos) base.erase(0, slash + 1);

    cam_text t;
    for (size_t n = 1; n <= lines->size(); ++n) {
        const std::string& line = (*lines)[n - 1];
        switch (static_cast<int32_t>(n)) {
        case line_database: t.line("DATABASE " + base); break;
        case line_db_ext:
            // Only the height is doubled: a board one inch square at the origin gives "DB_EXT 0 0
            // 12700000 25400000".
            t.format("DB_EXT %d %d %d %d", cam_units(box.x1), cam_units(box.y1), cam_units(w), cam_units(h, true));
            break;
        case line_wnd_center:
            t.format("WND_CENTER %d %d", cam_units((box.x1 + box.x2) / 2), cam_units((box.y1 + box.y2) / 2));
            break;
        case line_wnd_ext: t.format("WND_EXT %d %d", cam_units(box.x2), cam_units(box.y2, true)); break;
        case line_composite_view: t.line("COMPOSITE_VIEW 0"); break;
        case line_layers:
            for (size_t k = 0; k < names.size(); ++k) {
                // Colours cycle from 2 to 11, so layer 10 has the colour of layer 0 again.
                const int colour = static_cast<int>(k % 10 + 2);
                t.line(std::to_string(k) + " " + names[k] + " 4  " + std::to_string(colour) + "  " +
                       std::to_string(colour) + " 0 0 0 0");
            }
            break;
        case line_from_to:
            for (size_t k = 0; k < names.size(); ++k) t.format("FromTo %d %d ", static_cast<int>(k), static_cast<int>(k));
            break;
        case line_composites:
            t.line(line);
            for (const std::string& c : composites) t.line(c);
            break;
        case line_apertures:
            t.format("*APERTURES2 %d", static_cast<int>(widths.size()));
            // The list follows the same order that cam_aperture_ids counted positions in; changing
            // one without the other would make APERID name the wrong width.
            for (const int32_t a : cam_aperture_order(widths.size()))
                t.format("%d  Round d:%d", a, cam_units(widths[static_cast<size_t>(a - first_aperture)]));
            break;
        case line_after_apertures: break;
        case line_graphics: write_graphics(t, shapes); break;
        case cam_pads_line:
            write_pads(t, shapes);
            ++n;  // the template's next line is dropped
            break;
        default: t.line(line); break;
        }
    }
    // This is the host's last chance to stop, as the next step replaces the file.
    if (!report_host_progress_growing(100)) return 0;
    return platform::save_file_atomically(platform::path_from_gbk(path), t.text) ? 1 : 0;
}

}  // namespace dova::boardcore

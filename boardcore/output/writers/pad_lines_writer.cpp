// Pad scan-line Gerber output: every pad of the first layer filled with
// horizontal strokes of one small round pen, for machines that only follow
// lines. polycalc resolves the layer's polarity into hole-free dark pieces
// and flattens them; this file formats the whole Gerber text itself.
#include "output/writers/pad_lines_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "document/bindings/polycalc_binding.h"
#include "document/reading/host_progress.h"
#include "document/work/pcb_work.h"
#include "fs/fs.h"
#include "output/calc_list_handle.h"
#include "output/calc_shape_adders.h"

namespace dova::boardcore {

namespace {

constexpr double mm_per_inch = 25.4;
constexpr double units_per_mm = 1e5;  // 10 to the power of pad_lines_decimals
// Ring ends closer than this in x and y are one point [in].
constexpr double same_point_in = 1e-7;
// Edges lower than this cross no scan line [in].
constexpr double flat_edge_in = 1e-8;
// A scan line this close above the bottom line is left to it [in].
constexpr double bottom_line_gap_in = 1e-6;

long long units_of(double magnitude_in) { return static_cast<long long>(magnitude_in * mm_per_inch * units_per_mm); }

std::string coordinate_text(double v, int32_t int_digits) {
    char text[40];
    const int width = int_digits + pad_lines_decimals;
    if (v < 0)
        std::snprintf(text, sizeof text, "-%0*lld", width, units_of(-v));
    else
        std::snprintf(text, sizeof text, "%0*lld", width, units_of(v));
    return text;
}

// The polygons of the first layer's dark area, hole-free; false when
// polycalc is missing an entry or failed, or the host asked to stop. The
// resolution reports to the host as the first half of the export.
bool first_layer_pieces(const Tbase_shapeEx& outline, std::vector<std::vector<geo_point>>& pieces) {
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    const auto resolve = reinterpret_cast<polycalc_api::polarity_fn>(pc.polarity);
    if (!pc.create || !pc.destroy || !pc.set_tag || !pc.rewind || !pc.read_outline || !resolve) return false;
    const calc_list_handle source(pc), dark(pc);
    if (!source.get() || !dark.get()) return false;
    const std::vector<int32_t>& tags = outline.tags();
    for (int32_t i = 0; i < outline.size(); ++i) {
        pc.set_tag(source.get(), static_cast<size_t>(i) < tags.size() ? tags[static_cast<size_t>(i)] : 0);
        add_shape_to_calc(source.get(), outline.at(i));
    }
    {
        const host_progress_part first_half(0, 2);
        if (resolve(source.get(), dark.get(), forward_progress_to_host, 0.0) != 1 || host_asked_to_stop()) return false;
    }
    pc.rewind(dark.get());
    geo_point* points = nullptr;
    int32_t tag = 0;
    for (int32_t n; (n = pc.read_outline(dark.get(), &points, &tag)) > 0;)
        if (points) pieces.emplace_back(points, points + n);
    return true;
}

// The file's text, checked at every write.
class pad_lines_text {
public:
    explicit pad_lines_text(std::FILE* f) : f_(f) {}
    void put(std::string_view s) {
        if (ok_ && std::fwrite(s.data(), 1, s.size(), f_) != s.size()) ok_ = false;
    }
    bool ok() const { return ok_; }

private:
    std::FILE* f_;
    bool ok_ = true;
};

}  // namespace

int32_t pad_lines_int_digits(double extent) {
    if (!(std::abs(extent) * mm_per_inch * units_per_mm < 1e12)) return 0;  // also NaN
    const long long units = units_of(std::abs(extent));
    long long limit = 100000000;  // 10^(3 + 5)
    for (int32_t digits = pad_lines_min_int_digits; digits <= pad_lines_max_int_digits; ++digits, limit *= 10)
        if (units < limit) return digits;
    return 0;
}

std::string pad_line_coord_text(geo_point p, int32_t int_digits) {
    return "X" + coordinate_text(p.x, int_digits) + "Y" + coordinate_text(p.y, int_digits);
}

namespace {

// scan_line_strokes with the caller's buffer for the crossings, kept
// between the lines of a pad.
void strokes_at(std::span<const geo_point> ring, double y, double pen, std::vector<double>& crossings,
                std::vector<scan_stroke>& out) {
    crossings.clear();
    for (size_t i = 1; i < ring.size(); ++i) {
        geo_point low = ring[i - 1], high = ring[i];
        if (std::abs(high.x - low.x) < same_point_in && std::abs(high.y - low.y) < same_point_in) continue;
        if (high.y < low.y) std::swap(low, high);
        // Half-open, so that a vertex on the scan line counts once for the
        // two edges that meet there; flat edges are met by their neighbours.
        if (high.y - low.y <= flat_edge_in || y < low.y || y >= high.y) continue;
        crossings.push_back(low.x + (high.x - low.x) * (y - low.y) / (high.y - low.y));
    }
    std::sort(crossings.begin(), crossings.end());
    for (size_t k = 0; k + 1 < crossings.size(); k += 2)
        if (crossings[k + 1] - crossings[k] > pen) out.push_back({crossings[k] + pen / 2, crossings[k + 1] - pen / 2, y});
}

}  // namespace

void scan_line_strokes(std::span<const geo_point> ring, double y, double pen, std::vector<scan_stroke>& out) {
    std::vector<double> crossings;
    strokes_at(ring, y, pen, crossings, out);
}

void polygon_scan_strokes(std::span<const geo_point> polygon, double pen, std::vector<scan_stroke>& out) {
    if (polygon.size() < 3) return;
    std::vector<geo_point> ring(polygon.begin(), polygon.end());
    if (std::abs(ring.back().x - ring.front().x) > same_point_in ||
        std::abs(ring.back().y - ring.front().y) > same_point_in)
        ring.push_back(ring.front());
    double low = ring.front().y, high = ring.front().y;
    for (const geo_point& p : ring) low = std::min(low, p.y), high = std::max(high, p.y);
    const double bottom = low + pen / 2;
    double y = high - pen / 2;
    std::vector<double> crossings;
    for (; y > bottom + bottom_line_gap_in; y -= pen) strokes_at(ring, y, pen, crossings, out);
    // The last line sits pen/2 above the bottom, so that the pen reaches it
    // whatever the height (also when it is a whole multiple of the pen).
    strokes_at(ring, bottom, pen, crossings, out);
}

int32_t pcb_work::write_pad_lines_gerber(const char* path, double pen) {
    if (!std::isfinite(pen) || pen < pad_lines_min_pen) pen = pad_lines_min_pen;
    if (!path || layers.empty()) return 0;
    Tbase_shapeEx outline;
    layers.front()->get_outline(outline);
    if (outline.size() == 0) return 0;
    std::vector<std::vector<geo_point>> pieces;
    if (!first_layer_pieces(outline, pieces)) return 0;

    // Strokes lie inside the pieces, so the pieces' reach decides the format.
    double extent = 0.0;
    for (const std::vector<geo_point>& piece : pieces)
        for (const geo_point& p : piece) extent = std::max({extent, std::abs(p.x), std::abs(p.y)});
    const int32_t digits = std::isfinite(extent) ? pad_lines_int_digits(extent) : 0;
    if (digits == 0) return 0;

    platform::atomic_file file(platform::path_from_gbk(path));
    if (!file.ok()) return 0;
    pad_lines_text out(file.stream());
    char line[96];
    out.put("G04 Pad scan lines of DOVA*\n");
    std::snprintf(line, sizeof line, "%%FSTAX%d5Y%d5*%%\n", digits, digits);
    out.put(line);
    out.put("%MOMM*%\n%SFA1.000B1.000*%\n%MIA0B0*%\n%IPPOS*%\n");
    std::snprintf(line, sizeof line, "%%ADD10C,%.5f*%%\n", pen * mm_per_inch);
    out.put(line);
    out.put("%LNPADS*%\n%LPD*%\nG54D10*\n");
    std::vector<scan_stroke> strokes;
    // The strokes are the second half; a stop the host answers before the
    // file is whole writes nothing and leaves an earlier file as it was.
    for (size_t k = 0; k < pieces.size(); ++k) {
        if (!report_host_pass(k, pieces.size(), 50, 100)) return 0;
        const std::vector<geo_point>& piece = pieces[k];
        strokes.clear();
        polygon_scan_strokes(piece, pen, strokes);
        for (const scan_stroke& s : strokes) {
            out.put(pad_line_coord_text({s.x1, s.y}, digits) + "D02*\n");
            out.put("G01*" + pad_line_coord_text({s.x2, s.y}, digits) + "D01*\n");
        }
    }
    out.put("M02*\n");
    return out.ok() && report_host_progress_growing(100) && file.commit() ? 1 : 0;
}

}  // namespace dova::boardcore

/*
 * Turns the records of a document into tab-separated text lines and compares two such dumps field
 * by field. dump_lines writes the entities outside any block first, then each block with its own
 * entities, then the counts it gathered on the way; every entity passes through entity_line, which
 * picks the fields by the record's type. The order and number of fields are a format shared with
 * the script's dump, so a change here needs the same change there. first_difference takes the
 * lines apart again and compares numbers by value. The remaining helpers read a drawing, run the
 * script and load the lines it wrote.
 */
#include "dxf_dump.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <tuple>

#include "process/process.h"

namespace dova::dxf::test {
namespace {

// Joins fields with tabs. The tab is added only when the line already holds text, so an empty
// first field would vanish and shift the columns; callers therefore begin with a tag such as "E".
// Later empty fields are kept: an empty layer shows as two tabs in a row.
class line_builder {
public:
    line_builder& operator<<(std::string_view s) {
        if (!line_.empty()) line_ += '\t';
        line_ += s;
        return *this;
    }
    // Needed because a string literal would otherwise prefer the built-in conversion to bool and
    // be written as "1".
    line_builder& operator<<(const char* s) { return *this << std::string_view(s); }
    line_builder& operator<<(const std::string& s) { return *this << std::string_view(s); }
    line_builder& operator<<(double v) {
        char buf[32];
        // Seventeen significant digits let as_number get the same double back: 0.1 becomes
        // 0.10000000000000001. The longest finite value takes 24 characters, so 32 bytes are
        // enough.
        std::snprintf(buf, sizeof buf, "%.17g", v);
        return *this << std::string_view(buf);
    }
    line_builder& operator<<(int32_t v) { return *this << std::string_view(std::to_string(v)); }
    line_builder& operator<<(std::size_t v) { return *this << std::string_view(std::to_string(v)); }
    line_builder& operator<<(bool v) { return *this << (v ? std::string_view("1") : std::string_view("0")); }
    // Leaves z out, so a difference in z alone does not show in points written this way.
    line_builder& xy(const dxf_point& p) { return *this << p.x << p.y; }
    std::string str() const { return line_; }

private:
    std::string line_;
};

// Each list is preceded by its size, so two hatches with different numbers of loops, vertices or
// edges differ at the count itself. The style, the seeds and the associative flag are not part of
// the line.
void hatch_fields(line_builder& l, const dxf_hatch& h) {
    l << h.pattern << h.solid << h.loops.size();
    for (const auto& loop : h.loops) {
        l << loop.type;
        if (loop.is_polyline()) {
            l << loop.closed << loop.vertices.size();
            for (const auto& v : loop.vertices) l << v.x << v.y << v.bulge;
            continue;
        }
        l << loop.edges.size();
        for (const auto& e : loop.edges) {
            using k = dxf_hatch_edge::edge_kind;
            l << static_cast<int32_t>(e.type);
            // The fields depend on the edge's kind, whose number is already on the line; a value
            // outside these four would leave only that number.
            switch (e.type) {
            case k::line: l.xy(e.start).xy(e.end); break;
            case k::arc: l.xy(e.start) << e.radius << e.start_angle << e.end_angle << e.counter_clockwise; break;
            case k::ellipse:
                l.xy(e.start).xy(e.end) << e.radius << e.start_angle << e.end_angle << e.counter_clockwise;
                break;
            case k::spline:
                l << e.degree << e.knots.size();
                for (double k : e.knots) l << k;
                l << e.control_points.size();
                for (const auto& p : e.control_points) l.xy(p);
                break;
            }
        }
    }
}

// Visitor for std::visit that appends a record's own fields to the caller's builder, held by
// reference. A record type without an overload of its own falls to the last one, which takes the
// common part and adds nothing, so its line ends after the layer.
struct fields_of {
    line_builder& l;
    void operator()(const dxf_line& e) { l.xy(e.start).xy(e.end); }
    void operator()(const dxf_circle& e) { l.xy(e.centre) << e.radius << e.extrusion.x << e.extrusion.y; }
    void operator()(const dxf_arc& e) {
        l.xy(e.centre) << e.radius << e.start_angle << e.end_angle << e.extrusion.x << e.extrusion.y;
    }
    void operator()(const dxf_ellipse& e) {
        l.xy(e.centre).xy(e.major_axis) << e.ratio << e.start_param << e.end_param << e.extrusion.x << e.extrusion.y;
    }
    void operator()(const dxf_solid& e) {
        for (const auto& c : e.corners) l.xy(c);
        l << e.extrusion.z;
    }
    // Two vertices give 13 fields: flags, width and the count 2, then five for each vertex.
    void operator()(const dxf_lwpolyline& e) {
        l << e.flags << e.width << e.vertices.size();
        for (const auto& v : e.vertices) l << v.x << v.y << v.start_width << v.end_width << v.bulge;
    }
    void operator()(const dxf_polyline& e) {
        l << e.flags << e.start_width << e.vertices.size();
        // Only the first of a vertex's indices is written; the others do not take part in the
        // comparison.
        for (const auto& v : e.vertices)
            l.xy(v.position) << v.start_width << v.end_width << v.bulge << v.flags << v.indices[0];
    }
    void operator()(const dxf_spline& e) {
        l << e.flags << e.degree << e.knots.size();
        for (double k : e.knots) l << k;
        l << e.control_points.size();
        for (const auto& p : e.control_points) l.xy(p);
    }
    void operator()(const dxf_text& e) { l.xy(e.insertion) << e.height << e.angle << e.text; }
    void operator()(const dxf_mtext& e) { l.xy(e.insertion) << e.height << e.angle << e.text; }
    void operator()(const dxf_insert& e) {
        l << e.block;
        l.xy(e.insertion) << e.scale_x << e.scale_y << e.scale_z << e.rotation << e.columns << e.rows
                          << e.column_spacing << e.row_spacing;
    }
    void operator()(const dxf_hatch& e) { hatch_fields(l, e); }
    void operator()(const dxf_entity_common&) {}
};

// Matches the whole name regardless of case, on a copy that can be changed in place. A longer name
// such as "*Paper_Space0" does not match and is dumped like an ordinary block.
bool is_layout_block(std::string name) {
    // The parameter is unsigned char because toupper is undefined for the negative values a plain
    // char may hold.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    return name == "*MODEL_SPACE" || name == "*PAPER_SPACE" || name == "$MODEL_SPACE" || name == "$PAPER_SPACE";
}

// Keeps empty fields: "a", two tabs and "b" give three fields, and an empty string gives one. The
// views point into the caller's string, which must outlive them.
std::vector<std::string_view> split(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    while (true) {
        const std::size_t tab = s.find('\t', pos);
        out.push_back(s.substr(pos, tab == std::string_view::npos ? std::string_view::npos : tab - pos));
        if (tab == std::string_view::npos) return out;
        pos = tab + 1;
    }
}

// True only if the whole field is a number: "12" passes, while "12x" and an empty field fail.
// Layer names and texts that merely start with digits are thus compared as text.
bool as_number(std::string_view s, double& v) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

std::string entity_line(const std::string& space, const dxf_entity& e) {
    line_builder l;
    l << "E" << space << entity_kind(e) << entity_common(e).layer;
    std::visit(fields_of{l}, e);
    return l.str();
}

std::vector<std::string> dump_lines(const dxf_document& doc) {
    std::vector<std::string> lines;
    // The map sorts by space, kind and layer, so the COUNT lines come out in that order whatever
    // the order of the entities in the file.
    std::map<std::tuple<std::string, std::string, std::string>, std::size_t> counts;
    const auto entities = [&](const std::string& space, const std::deque<dxf_entity>& list) {
        for (const auto& e : list) {
            const auto& common = entity_common(e);
            // Paper space entities are neither written nor counted, in the same way as the layout
            // blocks skipped below.
            if (common.paper_space) continue;
            const std::string kind(entity_kind(e));
            ++counts[{space, kind, common.layer}];
            lines.push_back(entity_line(space, e));
        }
    };
    entities("*", doc.entities);
    for (const auto& b : doc.blocks) {
        if (is_layout_block(b.block.name)) continue;
        line_builder l;
        l << "BLOCK" << b.block.name << b.block.flags;
        l.xy(b.block.base);
        lines.push_back(l.str());
        entities(b.block.name, b.entities);
    }
    for (const auto& [key, n] : counts) {
        line_builder l;
        l << "COUNT" << std::get<0>(key) << std::get<1>(key) << std::get<2>(key) << n;
        lines.push_back(l.str());
    }
    return lines;
}

// Lines are paired by position, so one missing line is reported at the first pair it shifts. With
// a tolerance of 1e-9, 1000 and 1000.0000005 agree, because the allowed gap grows to about 1e-6;
// for values below 1 the gap stays 1e-9.
std::string first_difference(const std::vector<std::string>& ours, const std::vector<std::string>& theirs,
                             double tolerance) {
    const std::size_t n = std::min(ours.size(), theirs.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto a = split(ours[i]);
        const auto b = split(theirs[i]);
        bool same = a.size() == b.size();
        for (std::size_t f = 0; same && f < a.size(); ++f) {
            double x = 0, y = 0;
            // Equal text passes at once, which is the only way for fields that are not numbers to
            // agree.
            if (a[f] == b[f]) continue;
            same = as_number(a[f], x) && as_number(b[f], y) &&
                   std::fabs(x - y) <= tolerance * std::max({1.0, std::fabs(x), std::fabs(y)});
        }
        if (!same) return "line " + std::to_string(i + 1) + "\n ours:   " + ours[i] + "\n theirs: " + theirs[i];
    }
    // Reached only when all the common lines agree, so one dump is the start of the other.
    if (ours.size() != theirs.size())
        return "line counts differ: ours " + std::to_string(ours.size()) + ", theirs " + std::to_string(theirs.size());
    return {};
}

read_document read_file(const std::filesystem::path& path) {
    read_document r;
    // The builder fills r.doc while the file is read, so after a failed read the document still
    // holds what was delivered before the error.
    dxf_document_builder builder(r.doc);
    r.result = read_dxf_file(path, builder);
    return r;
}

bool run_ezdxf(const std::vector<std::string>& args, std::string& message) {
    std::vector<std::string> full{DXF_CHECK_SCRIPT};
    full.insert(full.end(), args.begin(), args.end());
    platform::process_options options;
    options.capture_output = true;
    // Debian's own interpreter: one found first on PATH may lack ezdxf.
    const auto r = platform::run_program("/usr/bin/python3", full, options);
    // Set on success too, so the caller can print what the script said in either case.
    message = r.output;
    return r.started && r.exit_code == 0;
}

// A file that cannot be opened gives no lines, the same as an empty one, so callers have to check
// the size if that matters. Carriage returns are kept as part of the line.
std::vector<std::string> file_lines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace dova::dxf::test

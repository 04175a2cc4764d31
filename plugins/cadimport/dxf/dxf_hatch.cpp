// HATCH: its groups reuse codes by context (10/20 is the elevation, a
// boundary vertex, an edge point or a seed point), so the parser tracks
// which part of the entity it is in. The counts the file gives (loops,
// edges, vertices, knots) are only read, never trusted: lists grow as their
// groups arrive.

#include "dxf_reader_p.h"

namespace dova::dxf::detail {
namespace {

// The parts run head, loop, sources, pattern, seeds. A further group 92 leads from sources back to
// loop, and nothing leads out of seeds.
enum class hatch_part { head, loop, sources, pattern, seeds };

class hatch_parser {
public:
    explicit hatch_parser(dxf_hatch& h) : h_(h) {}

    // Expects the entity's groups in file order, since the meaning of one depends on those before
    // it. pattern_name counts only for group 2 in the head.
    void group(const dxf_group& g, std::string pattern_name) {
        // Codes that move to another part, wherever they come.
        if (g.code == 92 && part_ != hatch_part::pattern && part_ != hatch_part::seeds) {
            // Growing the list can move the loops, so loop_ is taken anew each time. Clearing
            // edge_ keeps the new loop's fields out of the previous loop's last edge until a group
            // 72 comes.
            loop_ = &h_.loops.emplace_back();
            loop_->type = static_cast<int32_t>(g.integer);
            edge_ = nullptr;
            part_ = hatch_part::loop;
            return;
        }
        // Only a 330 after a loop has begun counts; one in the head goes to head(), which passes
        // over it.
        if (g.code == 330 && part_ == hatch_part::loop) part_ = hatch_part::sources;
        if (g.code == 75 && part_ != hatch_part::seeds) {
            h_.style = static_cast<int32_t>(g.integer);
            part_ = hatch_part::pattern;
            return;
        }
        switch (part_) {
        case hatch_part::head: head(g, std::move(pattern_name)); break;
        // loop_ is set here, because only the group 92 branch enters this part. Bit 2 of the type
        // decides: 7 (4 + 2 + 1) is read as a polyline, 1 as edges.
        case hatch_part::loop: loop_->is_polyline() ? polyline(g) : edges(g); break;
        case hatch_part::sources: break;
        case hatch_part::pattern: pattern(g); break;
        case hatch_part::seeds:
            // A 10 opens a point and the following 20 completes it: 10 = 5, 20 = 3 gives (5, 3,
            // 0). A 20 with no point before it is dropped.
            if (g.code == 10) h_.seeds.push_back({g.real, 0.0, 0.0});
            else if (g.code == 20 && !h_.seeds.empty()) h_.seeds.back().y = g.real;
            break;
        }
    }

private:
    void head(const dxf_group& g, std::string pattern_name) {
        switch (g.code) {
        case 10: h_.elevation.x = g.real; break;
        case 20: h_.elevation.y = g.real; break;
        case 30: h_.elevation.z = g.real; break;
        case 2: h_.pattern = std::move(pattern_name); break;
        case 70: h_.solid = g.integer != 0; break;
        case 71: h_.associative = g.integer != 0; break;
        default: break;
        }
    }

    // Group 10 starts a vertex; 20 and 42 fill in the latest one, so a vertex without a 42 keeps
    // bulge 0, a straight segment.
    void polyline(const dxf_group& g) {
        auto& v = loop_->vertices;
        switch (g.code) {
        case 73: loop_->closed = g.integer != 0; break;
        case 10: v.push_back({g.real, 0.0, 0.0, 0.0, 0.0}); break;
        case 20:
            if (!v.empty()) v.back().y = g.real;
            break;
        case 42:
            if (!v.empty()) v.back().bulge = g.real;
            break;
        default: break;
        }
    }

    void edges(const dxf_group& g) {
        using kind = dxf_hatch_edge::edge_kind;
        if (g.code == 72) {
            // An edge type outside 1..4 is not kept; its fields are passed over.
            edge_ = nullptr;
            if (g.integer >= 1 && g.integer <= 4) {
                // Adding an edge can move the earlier ones, so the pointer is renewed with every
                // addition.
                edge_ = &loop_->edges.emplace_back();
                edge_->type = static_cast<kind>(g.integer);
            }
            return;
        }
        // Holds back groups that come before the loop's first 72, such as an edge count, and the
        // fields of an edge whose type was refused.
        if (!edge_) return;
        dxf_hatch_edge& e = *edge_;
        switch (g.code) {
        case 10:
            // A spline repeats 10/20 for each control point, so its values are appended; the other
            // kinds have a single point, which is overwritten.
            if (e.type == kind::spline) e.control_points.push_back({g.real, 0.0, 0.0});
            else e.start.x = g.real;
            return;
        case 20:
            if (e.type != kind::spline) e.start.y = g.real;
            else if (!e.control_points.empty()) e.control_points.back().y = g.real;
            return;
        case 11:
            if (e.type == kind::spline) e.fit_points.push_back({g.real, 0.0, 0.0});
            else e.end.x = g.real;
            return;
        case 21:
            if (e.type != kind::spline) e.end.y = g.real;
            else if (!e.fit_points.empty()) e.fit_points.back().y = g.real;
            return;
        case 40:
            // For an ellipse this is the ratio of minor to major axis, kept in radius.
            if (e.type == kind::spline) e.knots.push_back(g.real);
            else e.radius = g.real;
            return;
        case 42:
            if (e.type == kind::spline) e.weights.push_back(g.real);
            return;
        case 50: e.start_angle = g.real; return;
        case 51: e.end_angle = g.real; return;
        case 73:
            // On a spline, 73 is not a direction, so the default stays.
            if (e.type != kind::spline) e.counter_clockwise = g.integer != 0;
            return;
        case 94: e.degree = static_cast<int32_t>(g.integer); return;
        default: return;
        }
    }

    void pattern(const dxf_group& g) {
        switch (g.code) {
        case 76: h_.pattern_type = static_cast<int32_t>(g.integer); break;
        case 52: h_.pattern_angle = g.real; break;
        case 41: h_.pattern_scale = g.real; break;
        // Only from here on do 10/20 mean seed points; in the pattern part they are ignored.
        case 98: part_ = hatch_part::seeds; break;
        default: break;
        }
    }

    dxf_hatch& h_;
    hatch_part part_ = hatch_part::head;
    dxf_hatch_loop* loop_ = nullptr;
    dxf_hatch_edge* edge_ = nullptr;
};

}  // namespace

bool reader::read_hatch() {
    dxf_hatch h;
    hatch_parser parser(h);
    // Only group 2 carries text the parser keeps, so nothing else is decoded. Layer, colour and
    // the other common fields are taken out before the parser sees a group. On false the
    // unfinished hatch is dropped.
    if (!entity_groups(h, [&](const dxf_group& g) { parser.group(g, g.code == 2 ? text(g) : std::string()); }))
        return false;
    out_.add_hatch(h);
    return true;
}

}  // namespace dova::dxf::detail

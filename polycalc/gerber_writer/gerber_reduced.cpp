// The reduced Gerber writer: one layer name per tag magnitude, lines chained
// without repeated moves, regions written point by point.
#include <cmath>
#include <cstdlib>

#include "gerber_writer/gerber_writer.h"
#include "gerber_writer/gerber_writer_p.h"

namespace polycalc {
namespace gerber {
namespace {

// A line starting this close to the last line's end continues it [inch].
constexpr double chained_in = 1e-7;
// Layers named after the body even when no shape reached them.
constexpr int64_t least_layers = 3;

// Writes one file body. The state in linear_, chain_ and chain_end_ lets write_line leave out a
// move or G01 that the previous statement already covers, so a method that writes a statement must
// also update these fields. write() resets the flags because render_with_fitting_format may run
// the same object twice, each time with a new body_writer.
class reduced_body {
public:
    // Keeps references to the list, table and indices, which must outlive the object. aperture_of
    // runs parallel to list.shapes: entry i belongs to shape i.
    reduced_body(const calc_list& list, std::span<const char* const> names, bool rect_regions,
                 const aperture_table& table, const std::vector<int32_t>& aperture_of)
        : list_(list), names_(names), rect_regions_(rect_regions), table_(table), aperture_of_(aperture_of) {}

    void write(body_writer& w) {
        w_ = &w;
        // The scale of 1.0 leaves aperture sizes in inches, matching the format chosen in
        // render_gerber_reduced.
        write_aperture_definitions(w, table_, 1.0);
        name(1);
        int64_t layer = 1;
        bool any = false;
        linear_ = false;
        chain_ = false;
        // Leading clear shapes (negative tags) are skipped, since there is nothing dark yet for
        // them to clear.
        size_t first = 0;
        while (first < list_.shapes.size() && list_.shapes[first]->tag < 0) ++first;
        for (size_t i = first; i < list_.shapes.size(); ++i) {
            if (aperture_of_[i] == dropped_shape) continue;
            const calc_shape& shape = *list_.shapes[i];
            const int64_t shape_layer = std::llabs(static_cast<int64_t>(shape.tag));
            if (shape_layer != layer) {
                // Layers that were passed over get their names too, so going from tag 1 to tag -4
                // writes names 2, 3 and 4. Layers beyond the name list are left unnamed.
                for (int64_t l = layer + 1; l <= shape_layer && l <= static_cast<int64_t>(names_.size()); ++l) name(l);
                layer = shape_layer;
                // Forces a polarity statement for the first shape of the new layer, even when the
                // sign of the tag has not changed.
                w.polarity_pending = true;
            }
            any = true;
            // A written polarity statement ends the chain, so a line after it gets its own move.
            if (w.polarity(shape.tag)) chain_ = false;
            write_shape(shape, aperture_of_[i]);
        }
        // Tops up the names to least_layers: when the last shape is on layer 1, names 2 and 3
        // follow; when it is on layer 5, none do.
        for (int64_t l = (any ? layer : 0) + 1; l <= least_layers; ++l) name(l);
    }

private:
    // Layers count from 1, names_ from 0. A layer without an entry writes nothing, and a null
    // entry is written as an empty name.
    void name(int64_t layer) {
        if (layer < 1 || layer > static_cast<int64_t>(names_.size())) return;
        const char* n = names_[static_cast<size_t>(layer - 1)];
        w_->put("%LN" + layer_name_text(n ? n : "") + "*%\n");
    }

    // Draws assume linear interpolation; after an arc (or at the start of
    // the file, where a reader may assume anything) the mode is set first.
    void linear_mode() {
        if (!linear_) w_->put("G01");
        linear_ = true;
    }

    void write_line(const primitive& p, int32_t aperture_index) {
        body_writer& w = *w_;
        // Selecting another aperture breaks the chain, so the line starts with a full move.
        if (w.select(aperture_index)) chain_ = false;
        // Without a chain both flags are false and the full start point is written. With one, only
        // the changed axis is written: after a line ending at (1, 2), a start at (1, 3) needs just
        // the Y, and a start at (1, 2) needs no move at all.
        const bool same_x = chain_ && std::abs(p.a.x - chain_end_.x) < chained_in;
        const bool same_y = chain_ && std::abs(p.a.y - chain_end_.y) < chained_in;
        if (!(same_x && same_y)) {
            if (same_x || same_y) {
                if (same_x)
                    w.axis('Y', p.a.y);
                else
                    w.axis('X', p.a.x);
            } else {
                w.full(p.a);
            }
            w.put("D02*\n");
        }
        linear_mode();
        // The pen is at p.a here, so an unchanged coordinate can be left out. A zero-length line
        // takes this first branch and still draws, with its Y alone.
        if (std::abs(p.b.x - p.a.x) < chained_in) {
            w.axis('Y', p.b.y);
        } else if (std::abs(p.b.y - p.a.y) < chained_in) {
            w.axis('X', p.b.x);
        } else {
            w.full(p.b);
        }
        w.put("D01*\n");
        chain_ = true;
        chain_end_ = p.b;
    }

    void write_region(const calc_shape& shape) {
        body_writer& w = *w_;
        std::vector<geo_point> p;
        calc_shape_outline_points(shape, p);
        if (p.empty()) return;
        // Repeating the first point closes the outline and guarantees that p[1] exists. Four
        // outline points give one move, one D01 draw and three bare coordinates that continue the
        // draw.
        p.push_back(p.front());
        w.putf("G54D%d*\n", 10);
        // D10 is written directly instead of through select(), so the current aperture has to be
        // recorded by hand or the next select() would compare against a stale index.
        w.current_aperture = 0;
        w.put("G36*\nG01");
        linear_ = true;
        w.full(p[0]);
        w.put("D02*\n");
        w.full(p[1]);
        w.put("D01*\n");
        for (size_t k = 2; k < p.size(); ++k) {
            w.full(p[k]);
            w.put("*\n");
        }
        w.put("G37*\n");
    }

    void write_arc_region(const calc_shape& shape) {
        body_writer& w = *w_;
        w.putf("G54D%d*\n", 10);
        w.current_aperture = 0;
        w.put("G36*\nG01");
        linear_ = true;
        for (size_t i = 0; i < shape.vertices.size(); ++i) {
            const arc_ends a = w.arc_endpoints(shape.vertices[i]);
            if (i == 0) {
                w.full(a.s);
                w.put("D02*\n");
            }
            // The previous vertex may have left the mode circular, so G01 is set again before the
            // straight connection to this arc's start, or to the vertex's end point when it has no
            // arc to draw.
            w.put("G01");
            linear_ = true;
            w.full(a.r == 0 ? a.e : a.s);
            w.put("D01*\n");
            if (a.r != 0) {
                w.arc(a, a.e);
                linear_ = false;
            }
        }
        w.put("G37*\n");
    }

    void write_shape(const calc_shape& shape, int32_t aperture_index) {
        body_writer& w = *w_;
        // The flags must equal those given to collect_apertures, or the primitive would not match
        // the aperture index.
        const primitive p = primitive_of(shape, false, rect_regions_);
        if (p.code == prim_line) {
            write_line(p, aperture_index);
            return;
        }
        // Whatever follows is not a line, so chain_end_ no longer describes where the pen is.
        chain_ = false;
        switch (p.code) {
        case prim_round_flash:
        case prim_rect_flash:
        case prim_obround_flash:
            w.flash(aperture_index, p.a);
            break;
        case prim_region:
            write_region(shape);
            break;
        case prim_arc_region:
            write_arc_region(shape);
            break;
        case prim_arc:
            w.select(aperture_index);
            // write_arc returns false when it wrote nothing, and then the interpolation mode is
            // unchanged.
            if (write_arc(w, shape.arc)) linear_ = false;
            break;
        case prim_arc_polyline: {
            w.select(aperture_index);
            // front() needs at least one vertex; primitive_of gives this code only to shapes that
            // have one.
            const arc_vertex& v = shape.vertices.front();
            if (v.diameter < arc_vertex_min_diameter_in) {
                w.full({v.x, v.y});
                w.put("D02*\n");
            } else if (write_arc(w, v)) {
                linear_ = false;
            }
            break;
        }
        default:
            break;
        }
    }

    const calc_list& list_;
    std::span<const char* const> names_;
    bool rect_regions_;
    const aperture_table& table_;
    const std::vector<int32_t>& aperture_of_;
    // Set at the start of write(); the helpers dereference it without a check, so they must not be
    // called before that.
    body_writer* w_ = nullptr;
    // True while G01 is known to be in force.
    bool linear_ = false;
    bool chain_ = false;  // the last thing written was a line ending at chain_end_
    // Meaningful only while chain_ is true.
    geo_point chain_end_{};
};

}  // namespace
}  // namespace gerber

gerber_text render_gerber_reduced(const calc_list& list, std::span<const char* const> layer_names,
                                  gerber_coord_formatter formatter, bool rect_regions) {
    using namespace gerber;
    aperture_table table;
    // The indices are computed once and stay valid for both possible passes, because aperture
    // sizes do not depend on the digit count.
    const std::vector<int32_t> aperture_of = collect_apertures(list, false, rect_regions, table);
    reduced_body body(list, layer_names, rect_regions, table, aperture_of);
    return render_with_fitting_format(make_format(2, 6, 1.0), false, formatter,
                                      [&](body_writer& w) { body.write(w); });
}

}  // namespace polycalc

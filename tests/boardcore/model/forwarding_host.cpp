/*
 * Turns a reader plug-in's slot calls into apertures and sub-layers of one process-wide current
 * host. Opening a layer returns a sub-layer pointer, which the plug-in passes back as an opaque
 * handle with its later calls. The handle leads to the sub-layer's adders and, through its table
 * pointer, to the layer's apertures. An aperture is started, filled and ended by separate calls,
 * and a region is bracketed by two marker counts. The host has to exist for as long as the plug-in
 * uses the handles, since it owns what they point at.
 */
#include "forwarding_host.h"

#include "model/gbr_dcode.h"
#include "common/progress_stop.h"

using dova::boardcore::gbr_sublayer;

namespace dova::test {

namespace {

forwarding_host* current = nullptr;

// Only 1 means dark; every other value becomes clear.
uint8_t polarity_of(int32_t p) { return p == 1 ? boardcore::polarity_dark : boardcore::polarity_clear; }

gbr_sublayer* sub_of(void* sub) { return static_cast<gbr_sublayer*>(sub); }

// A null handle and a sub-layer without a table both give null, so callers need just one test.
boardcore::gbr_dcode_table* table_of(void* sub) { return sub ? sub_of(sub)->dcode_table : nullptr; }

void* open_layer(void* work, const char* name, int32_t kind) {
    // The work pointer must be the current host itself, as work() returns it.
    if (!current || work != current->work()) return nullptr;
    if (name == new_sublayer_name) {
        // A further sub-layer needs a layer to join. It uses that layer's table, so apertures
        // defined earlier in the layer remain usable.
        if (current->layers.empty()) return nullptr;
        forwarded_layer& last = *current->layers.back();
        last.sublayers.push_back(std::make_unique<gbr_sublayer>((last.name + "_+1").c_str(), &last.table));
        return last.sublayers.back().get();
    }
    // The layer lives on the heap because its sub-layers keep the address of its table, which must
    // not move when the list of layers grows.
    auto layer = std::make_unique<forwarded_layer>();
    layer->name = name ? name : "";
    layer->kind = kind;
    // A layer named "top" starts with the sub-layer "top_+1".
    layer->sublayers.push_back(std::make_unique<gbr_sublayer>((layer->name + "_+1").c_str(), &layer->table));
    current->layers.push_back(std::move(layer));
    return current->layers.back()->sublayers.back().get();
}

void* begin_aperture(void* sub, int32_t dcode, const char* name) {
    boardcore::gbr_dcode_table* t = table_of(sub);
    if (!t) return nullptr;
    t->start(dcode, name ? name : "");
    return sub;
}

// Turns the table's answer into the slot's 1 or 0 and counts the refusals, including those for a
// missing table.
int32_t took(bool ok) {
    if (!ok && current) ++current->primitives_refused;
    return ok ? 1 : 0;
}

int32_t aperture_circle(void* sub, int32_t pol, double x, double y, double d) {
    boardcore::gbr_dcode_table* t = table_of(sub);
    return took(t && t->add_circle(polarity_of(pol), x, y, d));
}

int32_t aperture_rect(void* sub, int32_t pol, double x, double y, double w, double h) {
    boardcore::gbr_dcode_table* t = table_of(sub);
    return took(t && t->add_rect(polarity_of(pol), x, y, w, h));
}

int32_t aperture_polygon(void* sub, int32_t pol, geo_point* pts, int32_t n) {
    boardcore::gbr_dcode_table* t = table_of(sub);
    // The points are checked before the shape reads them; an empty polygon counts as a refused
    // primitive.
    if (!t || !pts || n < 1) return took(false);
    boardcore::shape_value shape;
    shape.set_polygon(pts, n);
    return took(t->add_primitive(boardcore::D_CODE_itm(std::move(shape), polarity_of(pol))));
}

int32_t aperture_track(void* sub, int32_t pol, double w, double x1, double y1, double x2, double y2) {
    boardcore::gbr_dcode_table* t = table_of(sub);
    return took(t && t->add_track(polarity_of(pol), w, x1, y1, x2, y2));
}

int32_t end_aperture(void* sub) {
    boardcore::gbr_dcode_table* t = table_of(sub);
    // The number returned can differ from the one given at the start, because the table may move a
    // colliding aperture.
    return t ? t->commit() : 0;
}

int32_t add_flash(void* sub, int32_t, int32_t dcode, int32_t pol, double x, double y, double angle) {
    return sub ? sub_of(sub)->add_flash(dcode, polarity_of(pol), x, y, angle) : 0;
}

int32_t add_flash_ex(void* sub, int32_t, int32_t dcode, int32_t pol, double x, double y, double angle,
                     int32_t contour) {
    return sub ? sub_of(sub)->add_flash_ex(dcode, polarity_of(pol), x, y, angle, contour) : 0;
}

int32_t add_trace(void* sub, int32_t, int32_t dcode, int32_t pol, geo_point* pts, int32_t n) {
    return sub ? sub_of(sub)->add_polyline(dcode, polarity_of(pol), pts, n) : 0;
}

// Counts region_begin_marker and region_end_marker bracket a region.
int32_t region_marker(gbr_sublayer& s, int32_t n) {
    if (n == region_begin_marker) {
        s.open_region();
        ++current->regions_opened;
    } else {
        s.merge_region_items();
    }
    return s.count();
}

int32_t add_region(void* sub, int32_t, int32_t pol, geo_point* pts, int32_t n) {
    if (!sub) return 0;
    // The markers are tested first, since n is then no number of points and pts is not read.
    if (n == region_begin_marker || n == region_end_marker) return region_marker(*sub_of(sub), n);
    return sub_of(sub)->add_polygon(polarity_of(pol), pts, n);
}

int32_t add_arc_region(void* sub, int32_t, int32_t pol, arc_vertex* v, int32_t n) {
    if (!sub) return 0;
    if (n == region_begin_marker || n == region_end_marker) return region_marker(*sub_of(sub), n);
    return sub_of(sub)->add_arc_polygon(polarity_of(pol), v, n);
}

int32_t add_arc(void* sub, int32_t, int32_t dcode, int32_t pol, double cx, double cy, double d, double a1,
                double a2) {
    return sub ? sub_of(sub)->add_arc(dcode, polarity_of(pol), {cx, cy}, d, a1, a2) : 0;
}

int32_t add_text(void* sub, int32_t, reader_text_record* r) { return sub && r ? sub_of(sub)->add_text(*r) : 0; }

int32_t add_polyline(void* sub, int32_t, int32_t dcode, int32_t pol, geo_point* pts, int32_t n, uint8_t closed) {
    return sub ? sub_of(sub)->add_polyline_arcs(dcode, polarity_of(pol), pts, n, closed != 0) : 0;
}

int32_t progress(int32_t) { return boardcore_progress_go_on; }

}  // namespace

forwarding_host::forwarding_host() { current = this; }
forwarding_host::~forwarding_host() {
    // A host created later has taken over as current, and destroying the older one must not unset
    // it.
    if (current == this) current = nullptr;
}

reader_callbacks forwarding_host::callbacks() const {
    reader_callbacks c;
    c.open_layer = open_layer;
    // Both slots share one function, because the name alone decides between a new layer and a
    // further sub-layer.
    c.next_layer = open_layer;
    c.begin_aperture = begin_aperture;
    c.aperture_circle = aperture_circle;
    c.aperture_rect = aperture_rect;
    c.aperture_polygon = aperture_polygon;
    c.aperture_track = aperture_track;
    c.end_aperture = end_aperture;
    c.add_flash = add_flash;
    c.add_flash_ex = add_flash_ex;
    c.add_trace = add_trace;
    c.add_region = add_region;
    c.add_arc_region = add_arc_region;
    c.add_arc = add_arc;
    c.add_text = add_text;
    c.add_polyline = add_polyline;
    c.progress = progress;
    return c;
}

}  // namespace dova::test

// The callbacks reader plug-ins call during a read: layers, apertures,
// items, packages, parts, test points, steps and the step chooser.
#include "document/reading/reader_host_table.h"

#include <cmath>
#include <string>
#include <string_view>

#include "document/work/pcb_work.h"
#include "document/reading/reader_plugin.h"
#include "document/work/settings.h"
#include "model/gbr_dcode.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_sublayer.h"

namespace dova::boardcore {

// Null until an ODB++ read stores its option pointer here, which happens before the plug-in is
// called; choose_step answers 0 while it is null.
host_choose_step_fn host_step_chooser = nullptr;

namespace {

// An aperture polygon narrower or lower than this has no area [in].
constexpr double polygon_min_extent = 1e-8;
// Slot 16's element kinds.
constexpr int64_t element_pin_pads = 1;
constexpr int64_t element_pin_hole = 3;
// The fewest points a filled region reads.
constexpr int32_t region_min_points = 2;

// The casts here are unchecked: a handle must be the very pointer the host gave out for that
// purpose. Null stays null, and the callbacks test for it.
pcb_work* work_of(void* work) { return static_cast<pcb_work*>(work); }
gbr_sublayer* sub_of(void* sub) { return static_cast<gbr_sublayer*>(sub); }
// Aperture callbacks reach the table through the sublayer they are given; a null sublayer gives a
// null table, which they turn into a null or 0 answer.
gbr_dcode_table* table_of(void* sub) { return sub ? sub_of(sub)->dcode_table : nullptr; }
// Only 1 means dark; 0, 2 or a negative number all give clear.
uint8_t polarity_of(int32_t p) { return p == 1 ? polarity_dark : polarity_clear; }

// Converts a length or coordinate with the factor last set by set_unit_scale. Angles must not pass
// through here.
void scale(double& v) { v *= reader_unit_scale; }
// Works in the caller's own array, so a plug-in that hands over the same buffer twice has it
// scaled twice: at factor 0.5 a 10 becomes 5, then 2.5.
void scale_points(geo_point* points, int32_t count) {
    if (!points) return;
    for (int32_t i = 0; i < count; ++i) {
        scale(points[i].x);
        scale(points[i].y);
    }
}
// Width and diameter are lengths like x and y, so they take the factor too.
void scale_segments(arc_vertex* segments, int32_t count) {
    if (!segments) return;
    for (int32_t i = 0; i < count; ++i) {
        scale(segments[i].width);
        scale(segments[i].x);
        scale(segments[i].y);
        scale(segments[i].diameter);
    }
}

// The part of a path after its last '/' or '\'.
std::string file_name_of(std::string_view path) {
    // "in/top.gbr" gives "top.gbr"; a path without a separator is kept whole, and one ending in a
    // separator gives an empty name.
    const size_t cut = path.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// Whether the points span more than polygon_min_extent both ways, all finite.
bool has_area(const geo_point* points, int32_t count) {
    // Measures the bounding box, not the enclosed surface: (0,0), (1,0), (2,0) fails for its zero
    // height, while (0,0), (1,1) passes. The points must already be scaled, since the limit is in
    // inches.
    if (!points || count < 1) return false;
    geo_rect box = geo_rect_empty;
    for (int32_t i = 0; i < count; ++i) {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return false;
        unite_box(box, geo_rect{points[i].x, points[i].y, points[i].x, points[i].y});
    }
    return box.x2 - box.x1 > polygon_min_extent && box.y2 - box.y1 > polygon_min_extent;
}

// --- Layers and apertures (slots 1 to 7).

void* open_layer(void* work, const char* name, int32_t kind) {
    pcb_work* w = work_of(work);
    if (!w) return nullptr;
    // The marker name asks for one more sublayer in the last layer instead of a new layer, so it
    // needs a layer to exist.
    if (name == new_sublayer_name) {
        if (w->layers.empty()) return nullptr;
        return &w->layers.back()->add_sublayer(nullptr);
    }
    if (!name) return nullptr;
    // A negative index means that no layer was added. The plug-in then gets null, and item
    // callbacks given that null as their sublayer add nothing.
    const int32_t index = w->add_layer(file_name_of(name).c_str(), kind);
    if (index < 0) return nullptr;
    return &w->layer(index)->add_sublayer(nullptr);
}

// Unlike open_layer, this takes the name as it is, without cutting a path, and turns a null name
// into an empty one.
void* next_layer(void* work, const char* name, int32_t kind) {
    pcb_work* w = work_of(work);
    return w ? w->add_layer_sharing_dcodes(name ? name : "", kind) : nullptr;
}

// Starts an aperture that the shape callbacks fill and end_aperture commits. Those callbacks take
// the sublayer again, not the pointer returned here, so one table has a single aperture in
// progress.
void* begin_aperture(void* sub, int32_t dcode, const char* name) {
    gbr_dcode_table* t = table_of(sub);
    if (!t) return nullptr;
    t->start(dcode, name);
    return t->pending();
}

int32_t aperture_circle(void* sub, int32_t polarity, double x, double y, double diameter) {
    // The parameters are copies, so scaling them before the null test changes nothing for the
    // plug-in.
    scale(x), scale(y), scale(diameter);
    gbr_dcode_table* t = table_of(sub);
    return t && t->add_circle(polarity_of(polarity), x, y, diameter) ? 1 : 0;
}

int32_t aperture_rect(void* sub, int32_t polarity, double x, double y, double width, double height) {
    scale(x), scale(y), scale(width), scale(height);
    gbr_dcode_table* t = table_of(sub);
    return t && t->add_rect(polarity_of(polarity), x, y, width, height) ? 1 : 0;
}

int32_t aperture_polygon(void* sub, int32_t polarity, geo_point* points, int32_t count) {
    // Scaling comes first because has_area compares with a limit in inches. A polygon without an
    // open aperture, with a point that is not finite or with a flat box is dropped with 0.
    scale_points(points, count);
    gbr_dcode_table* t = table_of(sub);
    if (!t || !t->has_pending() || !has_area(points, count)) return 0;
    shape_value shape;
    shape.set_polygon(points, count);
    return t->add_primitive(D_CODE_itm(std::move(shape), polarity_of(polarity))) ? 1 : 0;
}

int32_t aperture_track(void* sub, int32_t polarity, double width, double x1, double y1, double x2, double y2) {
    scale(width), scale(x1), scale(y1), scale(x2), scale(y2);
    gbr_dcode_table* t = table_of(sub);
    return t && t->add_track(polarity_of(polarity), width, x1, y1, x2, y2) ? 1 : 0;
}

int32_t end_aperture(void* sub) {
    gbr_dcode_table* t = table_of(sub);
    return t ? t->commit() : 0;
}

// --- Items (slots 8 to 12, 20, 26, 27 and the DXF reader's polylines).

int32_t add_flash_ex(void* sub, int32_t, int32_t dcode, int32_t polarity, double x, double y, double angle,
                     int32_t contour) {
    // The angle is left as it came; only the position depends on the unit.
    scale(x), scale(y);
    return sub ? sub_of(sub)->add_flash_ex(dcode, polarity_of(polarity), x, y, angle, contour) : 0;
}

int32_t add_flash(void* sub, int32_t ignored, int32_t dcode, int32_t polarity, double x, double y, double angle) {
    // Passes x and y on unscaled, because add_flash_ex scales them; scaling here as well would
    // apply the factor twice.
    return add_flash_ex(sub, ignored, dcode, polarity, x, y, angle, 0);
}

int32_t add_trace(void* sub, int32_t, int32_t dcode, int32_t polarity, geo_point* points, int32_t count) {
    scale_points(points, count);
    return sub ? sub_of(sub)->add_polyline(dcode, polarity_of(polarity), points, count) : 0;
}

int32_t add_polyline(void* sub, int32_t, int32_t dcode, int32_t polarity, geo_point* points, int32_t count,
                     uint8_t closed) {
    scale_points(points, count);
    return sub ? sub_of(sub)->add_polyline_arcs(dcode, polarity_of(polarity), points, count, closed != 0) : 0;
}

// Counts region_begin_marker and region_end_marker bracket the items of one
// region; true when count was one of them.
bool region_marker(gbr_sublayer& s, int32_t count) {
    // The begin marker opens a region on the sublayer, and the end marker merges the items added
    // since. An ordinary count changes nothing and gives false.
    if (count == region_begin_marker) {
        s.open_region();
        return true;
    }
    if (count == region_end_marker) {
        s.merge_region_items();
        return true;
    }
    return false;
}

int32_t add_region(void* sub, int32_t, int32_t polarity, geo_point* points, int32_t count) {
    if (count >= region_min_points) scale_points(points, count);
    // The marker test stands before the count and null tests, so a marker call may come with a
    // null points pointer. It adds no polygon of its own and returns 0.
    if (!sub || region_marker(*sub_of(sub), count)) return 0;
    if (count < region_min_points || !points) return 0;
    return sub_of(sub)->add_polygon(polarity_of(polarity), points, count);
}

int32_t add_arc_region(void* sub, int32_t, int32_t polarity, arc_vertex* segments, int32_t count) {
    // One segment is enough here, against two points for add_region, since a single arc segment
    // can describe an outline by itself.
    if (count >= 1) scale_segments(segments, count);
    if (!sub || region_marker(*sub_of(sub), count)) return 0;
    if (count < 1 || !segments) return 0;
    return sub_of(sub)->add_arc_polygon(polarity_of(polarity), segments, count);
}

int32_t add_arc_trace(void* sub, int32_t, int32_t dcode, int32_t polarity, arc_vertex* segments, int32_t count) {
    // Region markers have no meaning for a trace, so nothing but a positive count is taken.
    if (count < 1) return 0;
    scale_segments(segments, count);
    if (!sub || !segments) return 0;
    return sub_of(sub)->add_arc_polyline(dcode, polarity_of(polarity), segments, count);
}

int32_t add_arc(void* sub, int32_t, int32_t dcode, int32_t polarity, double centre_x, double centre_y,
                double diameter, double start, double end) {
    // The start and end angles stay unscaled; the centre and the diameter are lengths.
    scale(centre_x), scale(centre_y), scale(diameter);
    return sub ? sub_of(sub)->add_arc(dcode, polarity_of(polarity), {centre_x, centre_y}, diameter, start, end) : 0;
}

int32_t add_text(void* sub, int32_t, reader_text_record* text) {
    if (text) {
        // The record is packed: its doubles are read and written as members,
        // never bound to references.
        const double f = reader_unit_scale;
        text->height = text->height * f;
        text->char_width = text->char_width * f;
        text->gap = text->gap * f;
        text->size4 = text->size4 * f;
        text->x = text->x * f;
        text->y = text->y * f;
    }
    if (!sub) return 0;
    // A null record adds nothing and answers with the sublayer's present count.
    return text ? sub_of(sub)->add_text(*text) : sub_of(sub)->count();
}

// --- Packages, parts, test points (slots 15 to 18, 21, 23).

void* add_package(void* work, const char* name) {
    pcb_work* w = work_of(work);
    return w ? &w->packages.add_package(name) : nullptr;
}

// What data points to depends on kind: for pin pads it is a text, for a pin hole two doubles, x
// then y. Only the pads kind returns a handle, the pin's sublayer, which then serves the item
// callbacks; a hole gives null even when it was stored.
void* package_element(void* package, int64_t kind, int32_t pin, const void* data, const double* hole) {
    auto* p = static_cast<pcb_package*>(package);
    if (!p) return nullptr;
    if (kind == element_pin_pads) return &p->pin_sublayer(pin, static_cast<const char*>(data));
    if (kind == element_pin_hole && data && hole) {
        const auto* xy = static_cast<const double*>(data);
        p->set_pin_hole(pin, {xy[0], xy[1]}, *hole);
    }
    return nullptr;
}

// The package must be a handle that add_package gave for the same document, because
// centre_packages later finds a package's parts by comparing this pointer.
int32_t add_part_ex(void* work, const char* name, double x, double y, double angle, int32_t mirror, int32_t side,
                    void* package, const char* text1, const char* text2, double value) {
    scale(x), scale(y);
    pcb_work* w = work_of(work);
    if (!w) return 0;
    w->parts.emplace_back(name, x, y, angle, static_cast<pcb_package*>(package), mirror, side, text1, text2, value);
    return 1;
}

int32_t add_part_texts(void* work, const char* name, double x, double y, double angle, int32_t side, void* package,
                       const char* text1, const char* text2, double value) {
    // Adds the part with mirror 0 and leaves the scaling of x and y to add_part_ex.
    return add_part_ex(work, name, x, y, angle, 0, side, package, text1, text2, value);
}

int32_t add_part(void* work, const char* name, double x, double y, double angle, int32_t side, void* package) {
    // Scales for itself, since it builds the part directly and not through add_part_ex. In this
    // shorter argument list side follows the package, where the longer one has mirror first.
    scale(x), scale(y);
    pcb_work* w = work_of(work);
    if (!w) return 0;
    w->parts.emplace_back(name, x, y, angle, static_cast<pcb_package*>(package), side);
    return 1;
}

double set_unit_scale(double factor) {
    // Counts for the values that arrive from now on; items already added keep their size. A
    // plug-in therefore sets its unit before it sends geometry.
    reader_unit_scale = factor;
    return factor;
}

int32_t add_test_points(void* work, const void* records, int32_t count) {
    pcb_work* w = work_of(work);
    // An empty list may come with a null pointer and succeeds. A negative count is refused, as the
    // cast to size_t would turn -1 into an enormous length.
    if (!w || count < 0 || (count > 0 && !records)) return 0;
    w->add_test_points({static_cast<const reader_test_point*>(records), static_cast<size_t>(count)});
    return 1;
}

// --- Steps (slots 24, 25, 28).

void close_step(void* work, const reader_step_record* step) {
    // Either pointer being null makes the call do nothing, and the plug-in is not told.
    if (pcb_work* w = work_of(work); w && step) w->close_step(*step);
}

int32_t repeat_step(void* work, const void* record) {
    pcb_work* w = work_of(work);
    if (!w || !record) return 0;
    return w->repeat_step(*static_cast<const reader_repeat_record*>(record));
}

int32_t choose_step(const char* step_names) { return host_step_chooser ? host_step_chooser(step_names) : 0; }

}  // namespace

// Starts from the callbacks the register form covers, then sets the others by hand; these
// assignments must follow, as the first statement fills the whole record. A null progress is
// replaced by no_host_progress, so the plug-in always gets a function to call.
reader_callbacks host_callbacks(host_progress_fn progress) {
    reader_callbacks c = reader_callbacks_from_register(
        open_layer, begin_aperture, aperture_circle, aperture_rect, aperture_polygon, aperture_track, end_aperture,
        add_flash, add_trace, add_region, add_arc, add_text, progress ? progress : no_host_progress, add_package,
        package_element, add_part, add_part_texts);
    c.add_polyline = add_polyline;
    c.add_arc_region = add_arc_region;
    c.add_arc_trace = add_arc_trace;
    c.next_layer = next_layer;
    c.set_unit_scale = set_unit_scale;
    c.add_flash_ex = add_flash_ex;
    c.add_part_ex = add_part_ex;
    c.add_test_points = add_test_points;
    c.close_step = close_step;
    c.repeat_step = repeat_step;
    c.choose_step = choose_step;
    return c;
}

// Lays the same callbacks out as a table for plug-ins that have the RBK_NW1 entry. It holds no
// document: the work pointer travels with the calls, so a table serves any document.
reader_host_table make_reader_host_table(host_progress_fn progress) {
    reader_host_table t;
    reader_table_from_callbacks(host_callbacks(progress), t.data());
    return t;
}

}  // namespace dova::boardcore

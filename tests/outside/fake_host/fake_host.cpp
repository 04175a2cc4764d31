/*
 * Plays the host program in reader tests: free functions with the reader's callback signatures
 * write what a reader sends into vectors on a fake_host, which tests then inspect. The callbacks
 * receive no fake_host pointer, so they find their target through one file-wide pointer set by the
 * constructor. A reader opens a layer, passes the returned handle to the aperture and drawing
 * calls, and puts an aperture's primitives between begin_aperture and end_aperture. Artwork
 * positions and sizes are multiplied by the current unit scale on arrival, so a later scale change
 * leaves stored items alone.
 */
#include "fake_host.h"
#include "common/progress_stop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dova::test {

namespace {

// The host constructed last. A second fake_host takes over from the first, and destroying the
// second leaves this null instead of bringing the first back, so tests should keep one alive at a
// time.
fake_host* the_host = nullptr;

// Handles are the layer index plus one, so layer 0 becomes handle 1 and never looks like the null
// that means refusal. layer_of undoes this.
void* sub_of(int layer) { return reinterpret_cast<void*>(static_cast<intptr_t>(layer + 1)); }

// Package handles lie far from the sub-layer handles, so a mixed-up handle
// is refused rather than taken for the other kind.
constexpr intptr_t package_handle_base = intptr_t{1} << 30;
// Package 0 gets handle 2^30. Read as a layer handle that would be index 2^30 - 1, which layer_of
// rejects as past the end of the list.
void* package_handle(int index) { return reinterpret_cast<void*>(package_handle_base + index); }

// The scale of slot 19 in force for the current host.
double scale() {
    const fake_host* h = fake_host::current();
    return h ? h->unit_scale : 1.0;
}

// Writes the scaled values back into the caller's array. A caller that sends the same array twice
// at a scale of 2 has its points stored at 2 times and then at 4 times their first values.
void scale_points(geo_point* pts, int32_t n) {
    const double k = scale();
    for (int32_t i = 0; i < n; ++i) pts[i].x *= k, pts[i].y *= k;
}

// Changes the caller's segments in place, as scale_points does. Start and end angles are left
// alone because a uniform scale does not turn anything.
void scale_segments(arc_vertex* seg, int32_t n) {
    const double k = scale();
    for (int32_t i = 0; i < n; ++i) {
        seg[i].width *= k;
        seg[i].x *= k;
        seg[i].y *= k;
        seg[i].diameter *= k;
    }
}

// Cuts after the last slash or backslash, so "a/b\c.drl" gives "c.drl". A name ending in a
// separator gives an empty string, and so does null.
std::string leaf_name(const char* name) {
    std::string s = name ? name : "";
    const std::size_t p = s.find_last_of("/\\");
    return p == std::string::npos ? s : s.substr(p + 1);
}

// A name equal to new_sublayer_name adds nothing: the caller gets the handle of the last layer in
// the list again, or null when there is none. Other names add a layer. refuse_layers lets a test
// make this call fail, and next_layer does not look at it.
void* open_layer(void* work, const char* name, int32_t kind) {
    fake_host* h = fake_host::current();
    if (!h || work != h->work() || h->refuse_layers) return nullptr;
    if (name == new_sublayer_name) return h->layers.empty() ? nullptr : sub_of(static_cast<int>(h->layers.size()) - 1);
    h->layers.push_back({leaf_name(name), kind, false});
    return sub_of(static_cast<int>(h->layers.size()) - 1);
}

// Always appends a layer when the host and work pointer match. The third field, true here and
// false in open_layer, records which of the two calls made the layer.
void* next_layer(void* work, const char* name, int32_t kind) {
    fake_host* h = fake_host::current();
    if (!h || work != h->work()) return nullptr;
    h->layers.push_back({leaf_name(name), kind, true});
    return sub_of(static_cast<int>(h->layers.size()) - 1);
}

// Starts a new pending aperture and drops one that was begun but not ended. The aperture joins
// h->apertures, and gets its final number, in end_aperture.
void* begin_aperture(void* sub, int32_t dcode, const char* name) {
    fake_host* h = fake_host::current();
    if (!h || h->layer_of(sub) < 0) return nullptr;
    h->pending_storage.assign(1, host_aperture{dcode, 0, name ? name : "", {}});
    // Points into pending_storage, so that vector must not be resized or reassigned while the
    // aperture is open.
    h->open = &h->pending_storage.front();
    return h->open;
}

// Shared last step of the aperture_ callbacks. A primitive sent with a valid layer but no open
// aperture is refused and counted in calls_out_of_order, so a test can detect the wrong order; a
// bad layer handle is refused without being counted.
int32_t add_primitive(void* sub, host_primitive p) {
    fake_host* h = fake_host::current();
    if (!h || h->layer_of(sub) < 0) return 0;
    if (!h->open) {
        ++h->calls_out_of_order;
        return 0;
    }
    h->open->primitives.push_back(std::move(p));
    return 1;
}

int32_t aperture_circle(void* sub, int32_t pol, double x, double y, double d) {
    const double k = scale();
    host_primitive p;
    // Polarity 1 is dark and any other value counts as clear; the other callbacks that take a
    // polarity read it the same way.
    p.dark = pol == 1;
    p.x = x * k, p.y = y * k, p.size = d * k;
    return add_primitive(sub, std::move(p));
}

int32_t aperture_rect(void* sub, int32_t pol, double x, double y, double w, double hgt) {
    const double k = scale();
    host_primitive p;
    p.type = host_primitive::shape::rect;
    p.dark = pol == 1;
    p.x = x * k, p.y = y * k, p.size = w * k, p.height = hgt * k;
    return add_primitive(sub, std::move(p));
}

// The points are scaled before the layer and the open aperture are checked, so the caller's array
// is changed even when add_primitive then refuses the polygon.
int32_t aperture_polygon(void* sub, int32_t pol, geo_point* pts, int32_t n) {
    if (!pts || n < 1) return 0;
    scale_points(pts, n);
    host_primitive p;
    p.type = host_primitive::shape::polygon;
    p.dark = pol == 1;
    p.points.assign(pts, pts + n);
    return add_primitive(sub, std::move(p));
}

int32_t aperture_track(void* sub, int32_t pol, double w, double x1, double y1, double x2, double y2) {
    const double k = scale();
    host_primitive p;
    p.type = host_primitive::shape::track;
    p.dark = pol == 1;
    p.size = w * k, p.x = x1 * k, p.y = y1 * k, p.x2 = x2 * k, p.y2 = y2 * k;
    return add_primitive(sub, std::move(p));
}

bool number_taken(const fake_host& h, int32_t n) {
    return std::any_of(h.apertures.begin(), h.apertures.end(), [&](const host_aperture& a) { return a.number == n; });
}

// The host's aperture equality: same primitives in the same order, same
// exposures, values within 1e-5; name and number do not count.
bool same_primitive(const host_primitive& a, const host_primitive& b) {
    constexpr double tol = 1e-5;
    const auto near = [](double u, double v) { return std::abs(u - v) <= tol; };
    // Comparing the point counts here is what allows the loop below to index both point lists with
    // one counter.
    if (a.type != b.type || a.dark != b.dark || a.points.size() != b.points.size()) return false;
    if (!near(a.x, b.x) || !near(a.y, b.y) || !near(a.x2, b.x2) || !near(a.y2, b.y2) || !near(a.size, b.size) ||
        !near(a.height, b.height))
        return false;
    for (std::size_t i = 0; i < a.points.size(); ++i)
        if (!near(a.points[i].x, b.points[i].x) || !near(a.points[i].y, b.points[i].y)) return false;
    return true;
}

const host_aperture* equal_aperture(const fake_host& h, const host_aperture& a) {
    for (const host_aperture& other : h.apertures) {
        // std::equal is given no end for the second range, so unequal lengths must be ruled out
        // first or it could read past the end of other.primitives.
        if (other.primitives.size() != a.primitives.size()) continue;
        if (std::equal(a.primitives.begin(), a.primitives.end(), other.primitives.begin(), same_primitive))
            return &other;
    }
    return nullptr;
}

// With 10 and 12 taken this returns 11: gaps are filled before the numbering grows.
int32_t lowest_free_number(const fake_host& h) {
    int32_t n = 10;
    while (number_taken(h, n)) ++n;
    return n;
}

// Closes the pending aperture and returns the number that drawing calls must use as their D-code,
// which may differ from the requested one. With default numbering, a request for 10 when 10 is
// taken gets 11 if that is free.
int32_t end_aperture(void* sub) {
    fake_host* h = fake_host::current();
    if (!h || h->layer_of(sub) < 0) return 0;
    if (!h->open) {
        ++h->calls_out_of_order;
        return 0;
    }
    host_aperture a = std::move(*h->open);
    // Cleared before numbering, so a second end_aperture without a new begin counts as out of
    // order.
    h->open = nullptr;
    // As the host's table: kept numbers go in as given; -1 reuses an equal
    // aperture; a free given number is kept, else the lowest free from 10.
    int32_t n = a.requested;
    if (h->renumber_from) {
        // Numbers follow the table position: with renumber_from at 100, the third aperture becomes
        // 102 whatever was requested. Since -1 is not treated specially here, equal apertures are
        // not merged.
        n = h->renumber_from + static_cast<int32_t>(h->apertures.size());
    } else if (h->keep_numbers) {
        // appended as it is, numbers may repeat
    } else if (n == -1) {
        // Returns without appending, so the table does not grow and the new aperture's name is
        // dropped.
        if (const host_aperture* same = equal_aperture(*h, a)) return same->number;
        n = lowest_free_number(*h);
    } else if (number_taken(*h, n)) {
        n = lowest_free_number(*h);
    }
    a.number = n;
    h->apertures.push_back(std::move(a));
    return n;
}

// Appends an item with the common fields set and returns a pointer for the caller to fill in the
// rest. The pointer goes stale at the next push to items, so it must be used at once. Null means
// there is no host or the layer handle is unknown.
host_item* new_item(void* sub, host_item::kind k, int32_t dcode, int32_t pol) {
    fake_host* h = fake_host::current();
    if (!h) return nullptr;
    const int layer = h->layer_of(sub);
    if (layer < 0) return nullptr;
    host_item it;
    it.type = k;
    it.layer = layer;
    it.dcode = dcode;
    it.dark = pol == 1;
    h->items.push_back(std::move(it));
    return &h->items.back();
}

// The count just after an append is the new item's position counted from 1, so success is never
// confused with the 0 of a refusal. It uses the host unchecked, so it may be called only after
// new_item has succeeded.
int32_t item_count() { return static_cast<int32_t>(fake_host::current()->items.size()); }

int32_t add_flash(void* sub, int32_t, int32_t dcode, int32_t pol, double x, double y, double angle) {
    const double k = scale();
    host_item* it = new_item(sub, host_item::kind::flash, dcode, pol);
    if (!it) return 0;
    it->x = x * k, it->y = y * k, it->angle = angle;
    // Records which of the two flash callbacks the reader used, since both produce the same kind
    // of item.
    it->slot = slot_add_flash;
    return item_count();
}

int32_t add_flash_ex(void* sub, int32_t, int32_t dcode, int32_t pol, double x, double y, double angle,
                     int32_t contour) {
    const double k = scale();
    host_item* it = new_item(sub, host_item::kind::flash, dcode, pol);
    if (!it) return 0;
    it->x = x * k, it->y = y * k, it->angle = angle;
    it->contour = contour != 0;
    it->slot = slot_add_flash_ex;
    return item_count();
}

// One point is enough for a trace, whereas add_region needs at least two. The array is scaled in
// place before the layer is checked.
int32_t add_trace(void* sub, int32_t, int32_t dcode, int32_t pol, geo_point* pts, int32_t n) {
    if (!pts || n < 1) return 0;
    scale_points(pts, n);
    host_item* it = new_item(sub, host_item::kind::trace, dcode, pol);
    if (!it) return 0;
    it->points.assign(pts, pts + n);
    return item_count();
}

void note_marker(int32_t n) {
    fake_host* h = fake_host::current();
    if (h && n == region_begin_marker) ++h->regions_begun;
}

int32_t add_region(void* sub, int32_t, int32_t pol, geo_point* pts, int32_t n) {
    // Counted before the argument checks, so a begin marker raises regions_begun even if the call
    // is then refused and stores no item.
    note_marker(n);
    if (!pts || n < 2) return 0;
    scale_points(pts, n);
    host_item* it = new_item(sub, host_item::kind::region, 0, pol);
    if (!it) return 0;
    it->points.assign(pts, pts + n);
    return item_count();
}

int32_t add_arc(void* sub, int32_t, int32_t dcode, int32_t pol, double cx, double cy, double d, double a0, double a1) {
    const double k = scale();
    host_item* it = new_item(sub, host_item::kind::arc, dcode, pol);
    if (!it) return 0;
    // After this, start is never greater than end: an arc sent as 180 to 90 is stored as 90 to
    // 180. Tests therefore cannot read the drawing direction from the stored angles.
    if (a0 > a1) std::swap(a0, a1);  // as the host does
    it->x = cx * k, it->y = cy * k, it->diameter = d * k, it->start = a0, it->end = a1;
    return item_count();
}

// Scales six lengths in the caller's record in place, then keeps just the position, angle and
// text. The item has D-code 0 and is stored as dark.
int32_t add_text(void* sub, int32_t, reader_text_record* rec) {
    if (!rec) return 0;
    const double k = scale();
    for (double* v : {&rec->height, &rec->char_width, &rec->gap, &rec->size4, &rec->x, &rec->y}) *v *= k;
    host_item* it = new_item(sub, host_item::kind::text, 0, 1);
    if (!it) return 0;
    it->x = rec->x, it->y = rec->y, it->angle = rec->angle;
    it->text = rec->text ? rec->text : "";
    return item_count();
}

int32_t report_progress(int32_t percent) {
    fake_host* h = fake_host::current();
    if (!h) return boardcore_progress_go_on;
    // Recorded before the answer is chosen, so after a stop the last entry is the percentage that
    // caused it. With stop_at_percent at 30, a report of 29 goes on and 30 stops; a negative
    // setting never stops.
    h->progress.push_back(percent);
    return h->stop_at_percent >= 0 && percent >= h->stop_at_percent ? boardcore_progress_stop
                                                                     : boardcore_progress_go_on;
}

int32_t add_arc_region(void* sub, int32_t, int32_t pol, arc_vertex* seg, int32_t n) {
    note_marker(n);
    if (!seg || n < 1) return 0;
    scale_segments(seg, n);
    host_item* it = new_item(sub, host_item::kind::arc_region, 0, pol);
    if (!it) return 0;
    it->segments.assign(seg, seg + n);
    return item_count();
}

int32_t add_arc_trace(void* sub, int32_t, int32_t dcode, int32_t pol, arc_vertex* seg, int32_t n) {
    if (!seg || n < 1) return 0;
    scale_segments(seg, n);
    host_item* it = new_item(sub, host_item::kind::arc_trace, dcode, pol);
    if (!it) return 0;
    it->segments.assign(seg, seg + n);
    return item_count();
}

// Replaces the factor and does not multiply it into the old one: 2 followed by 3 leaves 3, not 6.
// It applies to calls made from now on.
double set_unit_scale(double factor) {
    if (fake_host* h = fake_host::current()) h->unit_scale = factor;
    return factor;
}

void* add_package(void* work, const char* name) {
    fake_host* h = fake_host::current();
    if (!h || work != h->work()) return nullptr;
    h->packages.push_back({name ? name : "", {}});
    return package_handle(static_cast<int>(h->packages.size()) - 1);
}

// Kind 1: the pin's sub-layer (made, or renamed when the number exists);
// kind 3: two doubles x, y and a hole size for every pin of that number.
void* package_element(void* package, int64_t kind, int32_t pin, const void* data, const double* hole) {
    fake_host* h = fake_host::current();
    if (!h) return nullptr;
    const int p = h->package_of(package);
    if (p < 0) return nullptr;
    if (kind == 1) {
        const char* label = static_cast<const char*>(data);
        for (int i : h->packages[p].pins) {
            if (h->layers[i].pin != pin) continue;
            h->layers[i].name = label ? label : "";
            return sub_of(i);
        }
        host_layer l;
        l.name = label ? label : "";
        l.package = p;
        l.pin = pin;
        // Pin layers share the list with board layers, so the returned handle works in the same
        // aperture and drawing calls. The package index set above is what lets board_layer_count
        // leave them out.
        h->layers.push_back(std::move(l));
        const int index = static_cast<int>(h->layers.size()) - 1;
        h->packages[p].pins.push_back(index);
        return sub_of(index);
    }
    if (kind == 3 && data && hole && *hole > 1e-5) {
        const auto* xy = static_cast<const double*>(data);
        for (int i : h->packages[p].pins) {
            if (h->layers[i].pin != pin) continue;
            h->layers[i].hole = *hole;
            h->layers[i].hole_x = xy[0];
            h->layers[i].hole_y = xy[1];
        }
    }
    return nullptr;
}

// Common body of the three part callbacks; slot keeps which one was called. Null texts are stored
// as empty strings, and an unknown or null package handle as index -1, without refusing the part.
int32_t record_part(int slot, void* work, const char* name, double x, double y, double angle, int32_t mirror,
                    int32_t side, void* package, const char* text1, const char* text2, double value) {
    fake_host* h = fake_host::current();
    if (!h || work != h->work()) return 0;
    const double k = scale();
    host_part part;
    part.slot = slot;
    part.name = name ? name : "";
    part.x = x * k, part.y = y * k, part.angle = angle;
    part.mirror = mirror, part.side = side;
    part.package = h->package_of(package);
    part.text1 = text1 ? text1 : "";
    part.text2 = text2 ? text2 : "";
    part.value = value;
    h->parts.push_back(std::move(part));
    return 1;
}

int32_t add_part(void* work, const char* name, double x, double y, double angle, int32_t side, void* package) {
    return record_part(slot_add_part, work, name, x, y, angle, 0, side, package, nullptr, nullptr, 0);
}

int32_t add_part_texts(void* work, const char* name, double x, double y, double angle, int32_t side, void* package,
                       const char* text1, const char* text2, double value) {
    return record_part(slot_add_part_texts, work, name, x, y, angle, 0, side, package, text1, text2, value);
}

int32_t add_part_ex(void* work, const char* name, double x, double y, double angle, int32_t mirror, int32_t side,
                    void* package, const char* text1, const char* text2, double value) {
    return record_part(slot_add_part_ex, work, name, x, y, angle, mirror, side, package, text1, text2, value);
}

int32_t add_test_points(void* work, const void* records, int32_t count) {
    fake_host* h = fake_host::current();
    if (!h || work != h->work() || !records || count < 1) return 0;
    // Keeps the records as raw bytes for the test to decode. The count check above rules out
    // negative values, which would turn into huge sizes here, and widening before the
    // multiplication avoids 32-bit overflow.
    h->test_points.append(static_cast<const char*>(records), static_cast<std::size_t>(count) * reader_test_point_bytes);
    return 1;
}

void close_step(void* work, const reader_step_record* step) {
    fake_host* h = fake_host::current();
    if (!h || work != h->work() || !step) return;
    h->steps.push_back({step->name ? step->name : "", step->datum_x, step->datum_y, step->origin_a, step->origin_b});
}

int32_t repeat_step(void* work, const void* record) {
    fake_host* h = fake_host::current();
    if (!h || work != h->work() || !record) return 0;
    ++h->repeats;
    return 1;
}

// Logs the offered names and answers with chosen_step, which the test sets beforehand.
int32_t choose_step(const char* names) {
    fake_host* h = fake_host::current();
    if (!h) return 0;
    h->step_choices.push_back(names ? names : "");
    return h->chosen_step;
}

// Can only enlarge r, so the caller must start from a rectangle that the first point replaces on
// all four sides.
void merge(geo_rect& r, double x, double y, double margin) {
    r.x1 = std::min(r.x1, x - margin);
    r.y1 = std::min(r.y1, y - margin);
    r.x2 = std::max(r.x2, x + margin);
    r.y2 = std::max(r.y2, y + margin);
}

// Largest distance of the aperture's ink from its origin.
double aperture_reach(const host_aperture* a) {
    if (!a) return 0;
    double r = 0;
    for (const host_primitive& p : a->primitives) {
        switch (p.type) {
        // A circle of diameter 2 centred at (3, 4) reaches 5 + 1 = 6.
        case host_primitive::shape::circle: r = std::max(r, std::hypot(p.x, p.y) + p.size / 2); break;
        // Taking absolute values mirrors the rectangle so that its farthest corner is centre plus
        // half size. A 3 by 4 rectangle at the origin reaches hypot(1.5, 2) = 2.5.
        case host_primitive::shape::rect: r = std::max(r, std::hypot(std::abs(p.x) + p.size / 2, std::abs(p.y) + p.height / 2)); break;
        case host_primitive::shape::track:
            // No point on a straight line is farther from the origin than the farther of its two
            // ends, so checking the ends and adding half the width is enough.
            r = std::max(r, std::max(std::hypot(p.x, p.y), std::hypot(p.x2, p.y2)) + p.size / 2);
            break;
        case host_primitive::shape::polygon:
            for (const geo_point& q : p.points) r = std::max(r, std::hypot(q.x, q.y));
            break;
        }
    }
    return r;
}

}  // namespace

fake_host::fake_host() { the_host = this; }
fake_host::~fake_host() {
    // The check keeps an older host from clearing the pointer when a newer one has already taken
    // over.
    if (the_host == this) the_host = nullptr;
}

fake_host* fake_host::current() { return the_host; }

// Inverse of sub_of, giving -1 for anything that is not a current layer. Null becomes -1 after the
// subtraction and fails the lower bound.
int fake_host::layer_of(void* sub) const {
    const intptr_t v = reinterpret_cast<intptr_t>(sub) - 1;
    return v >= 0 && v < static_cast<intptr_t>(layers.size()) ? static_cast<int>(v) : -1;
}

int fake_host::package_of(void* package) const {
    const intptr_t v = reinterpret_cast<intptr_t>(package) - package_handle_base;
    return v >= 0 && v < static_cast<intptr_t>(packages.size()) ? static_cast<int>(v) : -1;
}

int fake_host::board_layer_count() const {
    return static_cast<int>(std::count_if(layers.begin(), layers.end(), [](const host_layer& l) { return l.package < 0; }));
}

// The functions act on the current host and not on the object this was called on, so the two must
// be the same when the table is used.
reader_callbacks fake_host::callbacks() const {
    reader_callbacks c;
    c.open_layer = open_layer;
    c.begin_aperture = begin_aperture;
    c.aperture_circle = aperture_circle;
    c.aperture_rect = aperture_rect;
    c.aperture_polygon = aperture_polygon;
    c.aperture_track = aperture_track;
    c.end_aperture = end_aperture;
    c.add_flash = add_flash;
    c.add_trace = add_trace;
    c.add_region = add_region;
    c.add_arc = add_arc;
    c.add_text = add_text;
    c.add_polyline = record_polyline;
    c.progress = report_progress;
    c.add_arc_region = add_arc_region;
    c.add_arc_trace = add_arc_trace;
    c.next_layer = next_layer;
    c.add_package = add_package;
    c.package_element = package_element;
    c.add_part = add_part;
    c.add_part_texts = add_part_texts;
    c.set_unit_scale = set_unit_scale;
    c.add_flash_ex = add_flash_ex;
    c.add_part_ex = add_part_ex;
    c.add_test_points = add_test_points;
    c.close_step = close_step;
    c.repeat_step = repeat_step;
    c.choose_step = choose_step;
    return c;
}

std::vector<void*> fake_host::table() const {
    // Starts with null in all slots, so a slot the conversion does not fill stays null.
    std::vector<void*> t(reader_host_table_size, nullptr);
    reader_table_from_callbacks(callbacks(), t.data());
    return t;
}

// The first match wins, which matters when keep_numbers lets numbers repeat. The pointer is into
// the apertures vector and goes stale when another aperture is added.
const host_aperture* fake_host::aperture(int32_t number) const {
    for (const host_aperture& a : apertures)
        if (a.number == number) return &a;
    return nullptr;
}

int fake_host::count(host_item::kind k) const {
    return static_cast<int>(std::count_if(items.begin(), items.end(), [&](const host_item& i) { return i.type == k; }));
}

// Gives a box that may be larger than the artwork. An arc counts as its full circle: centre (2,
// 0), diameter 2 and a round 0.1 aperture give x from 0.95 to 3.05, whatever the angles are.
geo_rect fake_host::bounds() const {
    geo_rect r = geo_rect_empty;
    for (const host_item& it : items) {
        // The reach is a radius, so a flash's rotation angle does not have to be considered.
        const double reach = aperture_reach(aperture(it.dcode));
        switch (it.type) {
        case host_item::kind::flash:
        case host_item::kind::text: merge(r, it.x, it.y, reach); break;
        case host_item::kind::trace:
        case host_item::kind::polyline:
        case host_item::kind::region:
            for (const geo_point& p : it.points) merge(r, p.x, p.y, reach);
            break;
        case host_item::kind::arc: merge(r, it.x, it.y, it.diameter / 2 + reach); break;
        case host_item::kind::arc_region:
        case host_item::kind::arc_trace:
            for (const arc_vertex& v : it.segments) merge(r, v.x, v.y, v.diameter / 2 + reach);
            break;
        }
    }
    return r;
}

bool fake_host::numbers_within(double limit) const {
    // A NaN compares false and so fails this test like a value that is too large. Angles are not
    // held to the limit and need only be finite.
    const auto in = [limit](double v) { return std::abs(v) <= limit; };
    const auto point_in = [&in](const geo_point& q) { return in(q.x) && in(q.y); };
    for (const host_aperture& a : apertures)
        for (const host_primitive& p : a.primitives)
            if (!in(p.x) || !in(p.y) || !in(p.x2) || !in(p.y2) || !in(p.size) || !in(p.height) ||
                !std::all_of(p.points.begin(), p.points.end(), point_in))
                return false;
    for (const host_item& i : items) {
        if (!in(i.x) || !in(i.y) || !in(i.diameter) || !std::isfinite(i.angle) || !std::isfinite(i.start) ||
            !std::isfinite(i.end) || !std::all_of(i.points.begin(), i.points.end(), point_in))
            return false;
        for (const arc_vertex& v : i.segments)
            if (!in(v.x) || !in(v.y) || !in(v.diameter) || !std::isfinite(v.start_angle) ||
                !std::isfinite(v.end_angle))
                return false;
    }
    return true;
}

// Defined outside the unnamed namespace, so it has external linkage, unlike the callbacks above.
// Like add_trace it accepts a single point and scales the caller's array in place.
int32_t record_polyline(void* sub, int32_t, int32_t dcode, int32_t pol, geo_point* pts, int32_t n, uint8_t closed) {
    if (!pts || n < 1) return 0;
    scale_points(pts, n);
    host_item* it = new_item(sub, host_item::kind::polyline, dcode, pol);
    if (!it) return 0;
    it->points.assign(pts, pts + n);
    it->closed = closed != 0;
    return item_count();
}

}  // namespace dova::test

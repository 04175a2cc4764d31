/*
 * These callbacks stand in for the program while a reader runs: they test each argument they name,
 * trap on the first bad one and store no geometry. checking_host() fills the callback table and
 * resets the state, and checking_host_work() gives the work pointer to pass along with it. The
 * limit, the open-aperture flag and the item counter are shared by the whole process, so reads
 * must run one at a time, each after its own checking_host() call.
 */
#include "checking_host.h"
#include "common/progress_stop.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace dova::test {

namespace {

double limit = 0;
bool aperture_open = false;
int32_t items = 0;  // per read; wraps rather than overflow on a huge one
int layer_tag = 0;  // what the sub-layer handles point at
int work_tag = 0;

// Traps in every build, where an assert would vanish under NDEBUG.
void require(bool ok) {
    if (!ok) __builtin_trap();
}
void length(double v) { require(std::abs(v) <= limit); }  // false for NaN
void angle(double v) { require(std::isfinite(v)); }
void text(const char* s) { require(s != nullptr && std::strlen(s) < (1u << 20)); }
void sub_layer(void* sub) { require(sub == &layer_tag); }
// A null array passes only with a count of 0. Reading each point also touches the whole claimed
// array, so a count that is too large reads past its end.
void points(const geo_point* p, int32_t n) {
    require(n >= 0 && (n == 0 || p != nullptr));
    for (int32_t i = 0; i < n; ++i) length(p[i].x), length(p[i].y);
}
void segments(const arc_vertex* s, int32_t n) {
    require(n >= 0 && (n == 0 || s != nullptr));
    for (int32_t i = 0; i < n; ++i) {
        length(s[i].width), length(s[i].x), length(s[i].y), length(s[i].diameter);
        angle(s[i].start_angle), angle(s[i].end_angle);
    }
}
// Starts again at 1 after INT32_MAX, so a number handed out is never 0 or negative.
int32_t next_item() {
    items = items == INT32_MAX ? 1 : items + 1;
    return items;
}
int32_t primitive(void* sub) {
    sub_layer(sub);
    require(aperture_open);
    return 1;
}

void* open_layer(void* work, const char* name, int32_t) {
    require(work == &work_tag);
    if (name != new_sublayer_name) text(name);
    return &layer_tag;
}
// Returns the same handle as a sub-layer, so the pointer cannot tell the two apart; aperture_open
// is what lets primitive() refuse a shape outside an aperture.
void* begin_aperture(void* sub, int32_t, const char* name) {
    sub_layer(sub);
    text(name);
    aperture_open = true;
    return &layer_tag;
}
int32_t circle(void* sub, int32_t, double x, double y, double d) {
    length(x), length(y), length(d);
    return primitive(sub);
}
int32_t rect(void* sub, int32_t, double x, double y, double w, double h) {
    length(x), length(y), length(w), length(h);
    return primitive(sub);
}
int32_t polygon(void* sub, int32_t, geo_point* p, int32_t n) {
    points(p, n);
    return primitive(sub);
}
int32_t track(void* sub, int32_t, double w, double x1, double y1, double x2, double y2) {
    length(w), length(x1), length(y1), length(x2), length(y2);
    return primitive(sub);
}
// Codes stay within 10 to 1009: item 1 gives 11, item 999 gives 1009 and item 1000 gives 10, so
// they repeat in a long read.
int32_t end_aperture(void* sub) {
    sub_layer(sub);
    require(aperture_open);
    aperture_open = false;
    return 10 + next_item() % 1000;
}
int32_t flash(void* sub, int32_t, int32_t, int32_t, double x, double y, double a) {
    sub_layer(sub);
    length(x), length(y), angle(a);
    return next_item();
}
int32_t trace(void* sub, int32_t, int32_t, int32_t, geo_point* p, int32_t n) {
    sub_layer(sub);
    points(p, n);
    return next_item();
}
// The counts -100 and -101 must return before points(), which traps on any negative count; they
// use up no item number.
int32_t region(void* sub, int32_t, int32_t, geo_point* p, int32_t n) {
    sub_layer(sub);
    if (n == -100 || n == -101) return 0;
    points(p, n);
    return next_item();
}
int32_t arc(void* sub, int32_t, int32_t, int32_t, double cx, double cy, double d, double a0, double a1) {
    sub_layer(sub);
    length(cx), length(cy), length(d), angle(a0), angle(a1);
    return next_item();
}
int32_t arc_region(void* sub, int32_t, int32_t, arc_vertex* s, int32_t n) {
    sub_layer(sub);
    if (n == -100 || n == -101) return 0;
    segments(s, n);
    return next_item();
}
int32_t arc_trace(void* sub, int32_t, int32_t, int32_t, arc_vertex* s, int32_t n) {
    sub_layer(sub);
    segments(s, n);
    return next_item();
}
int32_t progress(int32_t percent) {
    require(percent >= 0 && percent <= 100);
    return boardcore_progress_go_on;
}
void* next_layer(void* work, const char* name, int32_t) {
    require(work == &work_tag);
    text(name);
    return &layer_tag;
}

}  // namespace

// Clearing aperture_open matters when the previous read ended inside an aperture.
reader_callbacks checking_host(double max_length) {
    limit = max_length;
    aperture_open = false;
    items = 0;
    reader_callbacks c;
    c.open_layer = open_layer;
    c.begin_aperture = begin_aperture;
    c.aperture_circle = circle;
    c.aperture_rect = rect;
    c.aperture_polygon = polygon;
    c.aperture_track = track;
    c.end_aperture = end_aperture;
    c.add_flash = flash;
    c.add_trace = trace;
    c.add_region = region;
    c.add_arc = arc;
    c.progress = progress;
    c.add_arc_region = arc_region;
    c.add_arc_trace = arc_trace;
    c.next_layer = next_layer;
    return c;
}

void* checking_host_work() { return &work_tag; }

}  // namespace dova::test
